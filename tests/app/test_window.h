#pragma once
// Opening the editor window in a test: settings and state (autosave) in a
// folder of the test's own, no Directions dialog, dialogs answered by a host
// of the test's choice.
#include <QAction>
#include <QApplication>
#include <QByteArray>
#include <QColor>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>
#include <QSize>
#include <QString>
#include <QTest>
#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <utility>

#include "main_window.h"

namespace zolt::app {

// A host that asks nothing of the user: no file chosen, messages dropped,
// every question answered yes.
class QuietHost : public MainWindowHost {
 public:
  QString OpenFile(QWidget*, const QString&, const QString&, const QString&, int&) override { return {}; }
  QString SaveFile(QWidget*, const QString&, const QString&, const QString&, int&) override { return {}; }
  void Message(QWidget*, Box, const QString&, const QString&) override {}
  bool Ask(QWidget*, const QString&, const QString&, const QString&, const QString&) override { return true; }
};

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

// Triggers a window action, checking first that it exists and is enabled.
inline void Trigger(MainWindow& w, const char* action) {
  QAction* a = w.Action(action);
  QVERIFY2(a, action);
  w.UpdateActions();
  QVERIFY2(a->isEnabled(), action);
  a->trigger();
}

// The largest coordinate difference of two grids; infinity when their sizes differ.
inline double MaxDiff(const ControlGrid& a, const ControlGrid& b) {
  if (a.columns != b.columns || a.rows != b.rows) return std::numeric_limits<double>::infinity();
  double d = 0;
  for (int i = 0; i < a.columns; ++i)
    for (int j = 0; j < a.rows; ++j)
      for (int k = 0; k < 3; ++k) d = std::max(d, std::abs(a.P(i, j)[k] - b.P(i, j)[k]));
  return d;
}

// A photograph-like picture: a sky gradient, a bright disc and a dark band.
inline QImage Photo(int w, int h) {
  QImage img(w, h, QImage::Format_RGB32);
  QPainter p(&img);
  QLinearGradient g(0, 0, 0, h);
  g.setColorAt(0, QColor(40, 90, 200));
  g.setColorAt(1, QColor(230, 200, 120));
  p.fillRect(img.rect(), g);
  p.setBrush(QColor(250, 250, 240));
  p.setPen(Qt::NoPen);
  p.drawEllipse(QPoint(w / 2, h / 2), w / 4, h / 4);
  p.setBrush(QColor(30, 60, 20));
  p.drawRect(0, h * 3 / 4, w, h / 10);
  return img;
}

// A file's bytes; empty when it cannot be read.
inline QByteArray ReadAll(const QString& fn) {
  QFile f(fn);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

}  // namespace zolt::app
