// The window's command table beyond the file operations: the Edit menu and
// its context menu on GRAVON, the View menu, the pen menu on ZOLT with the
// three pen buttons, and Help. One QAction per command, created once; the
// menus, context menus and buttons share them, and UpdateEditActions sets
// their enabled and checked states from the document after every event.
#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QButtonGroup>
#include <QCoreApplication>
#include <QDesktopServices>
#include <QFileInfo>
#include <QUrl>
#include <QMenu>
#include <QMessageBox>
#include <QRegularExpression>
#include <QToolButton>

#include "about_dialog.h"
#include "directions_dialog.h"
#include "edit_view.h"
#include "edit_actions.h"
#include "file_actions.h"
#include "view_actions.h"
#include "main_window.h"
#include "settings.h"
#include "undo_ring.h"

namespace zolt::app {

// The object name is the key under which Action() and the state updates find the command again, so
// it must be unique among the window's own actions. The window is the parent and deletes the
// action. An empty key sequence leaves the command without a shortcut.
QAction* MainWindow::NewAction(const char* name, const QString& caption, const QKeySequence& shortcut) {
  auto* a = new QAction(caption, this);
  a->setObjectName(name);
  if (!shortcut.isEmpty()) {
    a->setShortcut(shortcut);
    a->setShortcutContext(Qt::WindowShortcut);
  }
  addAction(a);  // shortcuts work wherever the focus is in the window
  return a;
}

// The search stops at the window's direct children, which is where NewAction puts its actions. The
// entry of a submenu belongs to its QMenu and is not found this way, even when it has an object
// name. An unknown name gives null, so callers test the result before using it.
QAction* MainWindow::Action(const char* name) const { return findChild<QAction*>(name, Qt::FindDirectChildrenOnly); }

void MainWindow::BuildActions() {
  editActions_ = std::make_unique<EditActions>(*this);
  editActions_->Build();
  viewActions_ = std::make_unique<ViewActions>(*this);
  viewActions_->Build();
  fileActions_ = std::make_unique<FileActions>(*this);
  fileActions_->Build();  // after the View menu's own entries: the height data ends it
  // The actions' states follow the document: before a menu opens, and before
  // every key reaches the shortcuts (the window's event filter), so that a
  // disabled command's shortcut does nothing.
  for (QMenu* m : {MenuTexture, MenuFile, MenuEdit, MenuView, MenuHelp, PopupScroll, PopupEdit, PopupPen})
    connect(m, &QMenu::aboutToShow, this, &MainWindow::UpdateActions);
}

void MainWindow::UpdateActions() {
  if (!ops_) return;
  fileActions_->Update();
  editActions_->Update();
  viewActions_->Update();
}

void MainWindow::ShowDirections() {
  DirectionsDialog dlg(doc_->settings, this);
  dlg.exec();
}

}  // namespace zolt::app
