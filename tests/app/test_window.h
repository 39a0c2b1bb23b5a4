#pragma once
// Opening the editor window in a test: settings and state (autosave) in a
// folder of the test's own, no Directions dialog, dialogs answered by a host
// of the test's choice.
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMouseEvent>
#include <QSize>
#include <QString>
#include <QTest>
#include <memory>
#include <utility>

#include "main_window.h"

namespace zolt::app {

// Options with settings.ini and the state folder in `dir`, and a host of
// type H made here; *host receives it (the window owns it).
template <class H>
MainWindowOptions TestWindowOptions(const QString& dir, H** host = nullptr) {
  MainWindowOptions o;
  o.settingsFile = dir + "/settings.ini";
  o.stateDir = dir + "/state";
  o.showDirections = false;
  auto h = std::make_unique<H>();
  if (host) *host = h.get();
  o.host = std::move(h);
  return o;
}

// The window shown at `size` (none: as it comes); null when it never showed.
// `active`: waits until it is the active window too (shortcuts need that).
inline std::unique_ptr<MainWindow> ShowTestWindow(MainWindowOptions o, bool active = false,
                                                QSize size = QSize(1000, 700)) {
  auto w = std::make_unique<MainWindow>(std::move(o));
  if (size.isValid()) w->resize(size);
  w->show();
  if (active) {
    w->activateWindow();
    if (!QTest::qWaitForWindowActive(w.get())) return nullptr;
  } else if (!QTest::qWaitForWindowExposed(w.get())) {
    return nullptr;
  }
  return w;
}

// A mouse move without a button, delivered straight to the widget (the
// cursor's own position plays no part).
inline void Hover(QWidget* w, QPoint at) {
  QMouseEvent e(QEvent::MouseMove, at, w->mapToGlobal(at), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
  QApplication::sendEvent(w, &e);
}

// Empties a test's folder (the folder itself stays), so each test case
// starts from nothing.
inline void EmptyFolder(const QString& dir) {
  for (const QFileInfo& fi : QDir(dir).entryInfoList(QDir::NoDotAndDotDot | QDir::AllEntries))
    if (fi.isDir())
      QDir(fi.filePath()).removeRecursively();
    else
      QFile::remove(fi.filePath());
}

}  // namespace zolt::app
