// The window's Edit commands: the Edit menu and its context menu on GRAVON,
// the pen menu on ZOLT with the three pen buttons. One QAction per command,
// created once; the menus, context menus and buttons share them, and Update
// sets their enabled and checked states from the document after every event.
#include "edit_actions.h"

#include <QAction>
#include <QButtonGroup>
#include <QMenu>
#include <QRegularExpression>
#include <algorithm>

#include "edit_view.h"
#include "main_window.h"
#include "undo_ring.h"

namespace zolt::app {

// Creates the actions, connects them and fills the menus. It needs the window's MenuEdit,
// PopupEdit, PopupPen and PenGroup to exist, and must run before Update, which uses the pointers
// set here. A second call would add every menu entry again.
void EditActions::Build() {
  // Plain ints, so that modifiers and a key combine into one int key code: S | C | Qt::Key_D is
  // Ctrl+Shift+D.
  const int C = Qt::CTRL, S = Qt::SHIFT, A = Qt::ALT;

  // Runs an edit command; what it changed is redrawn.
  auto run = [this](EditCommand c) {
    // The returned slot outlives Build, so the command is captured by value. ops_ is looked up
    // through the window at each click, not fixed here.
    return [this, c] {
      CommandResult r;
      // If Guard returns false, the result is not applied.
      if (w_.Guard([&] { r = w_.ops_->Edit(c); })) w_.Apply(r);
    };
  };
  // Undo and Redo are methods of ProjectOperations rather than EditCommand values, so they come in
  // as member pointers; the rest works as in run.
  auto history = [this](CommandResult (ProjectOperations::*step)()) {
    return [this, step] {
      CommandResult r;
      // The outer parentheses are needed, since a call binds more tightly than the member pointer
      // operator.
      if (w_.Guard([&] { r = (*w_.ops_.*step)(); })) w_.Apply(r);
    };
  };
  using E = EditCommand;

  // ---- Edit menu.
  undo = w_.NewAction("ActEditUndo", tr("&Undo"), QKeySequence(C | Qt::Key_Z));
  connect(undo, &QAction::triggered, this, history(&ProjectOperations::Undo));
  redo = w_.NewAction("ActEditRedo", tr("&Redo"), QKeySequence(C | Qt::Key_Y));
  connect(redo, &QAction::triggered, this, history(&ProjectOperations::Redo));
  alignH = w_.NewAction("ActEditAlignHorizontal", tr("&Horizontal Align"), QKeySequence(C | Qt::Key_W));
  connect(alignH, &QAction::triggered, this, run(E::AlignHorizontal));
  alignV = w_.NewAction("ActEditAlignVertical", tr("&Vertical Align"), QKeySequence(C | Qt::Key_E));
  connect(alignV, &QAction::triggered, this, run(E::AlignVertical));
  // The three spacing commands share the D key and differ by modifier: Ctrl+Alt for columns, Ctrl
  // for intervals, Ctrl+Shift for distance.
  eqCol = w_.NewAction("ActEditEqualColumns", tr("&Equal Columns"), QKeySequence(C | A | Qt::Key_D));
  connect(eqCol, &QAction::triggered, this, run(E::EqualColumns));
  eqInt = w_.NewAction("ActEditEqualIntervals", tr("E&qual Intervals"), QKeySequence(C | Qt::Key_D));
  connect(eqInt, &QAction::triggered, this, run(E::EqualIntervals));
  eqDist = w_.NewAction("ActEditEqualDistance", tr("Equ&al Distance"), QKeySequence(S | C | Qt::Key_D));
  connect(eqDist, &QAction::triggered, this, run(E::EqualDistance));

  lock = w_.NewAction("ActEditLock", tr("&Lock"), QKeySequence(C | Qt::Key_L));
  connect(lock, &QAction::triggered, this, run(E::Lock));
  unlock = w_.NewAction("ActEditUnlock", tr("&Unlock"), QKeySequence(S | C | Qt::Key_L));
  connect(unlock, &QAction::triggered, this, run(E::Unlock));
  lockRev = w_.NewAction("ActEditLockReverse", tr("&Reverse"));
  connect(lockRev, &QAction::triggered, this, run(E::LockReverse));
  unlockAll = w_.NewAction("ActEditUnlockAll", tr("U&nlock All"));
  connect(unlockAll, &QAction::triggered, this, run(E::UnlockAll));
  selAll = w_.NewAction("ActSelectAll", tr("&All"), QKeySequence(C | Qt::Key_A));
  connect(selAll, &QAction::triggered, this, run(E::SelectAll));
  selNone = w_.NewAction("ActSelectNone", tr("&None"), QKeySequence(C | Qt::Key_N));
  connect(selNone, &QAction::triggered, this, run(E::SelectNone));
  selRev = w_.NewAction("ActSelectReverse", tr("&Reverse"));
  connect(selRev, &QAction::triggered, this, run(E::SelectReverse));

  // Ctrl+F belongs to Flip Height Data alone; Gauss Smooth is reached
  // through the menus (one key cannot run two commands).
  gauss = w_.NewAction("ActEditSmoothGauss", tr("&Gauss Smooth"));
  connect(gauss, &QAction::triggered, this, run(E::SmoothGauss));
  sm1 = w_.NewAction("ActEditSmoothMovingAverage", tr("&Moving Average"), QKeySequence(S | C | Qt::Key_F));
  connect(sm1, &QAction::triggered, this, run(E::SmoothMovingAverage));
  sm2 = w_.NewAction("ActEditSmoothHorizontal", tr("&Horizontal Moving Average"));
  connect(sm2, &QAction::triggered, this, run(E::SmoothHorizontal));
  sm3 = w_.NewAction("ActEditSmoothVertical", tr("&Vertical Moving Average"));
  connect(sm3, &QAction::triggered, this, run(E::SmoothVertical));
  magnet = w_.NewAction("ActEditMagnet", tr("&Magnet"), QKeySequence(C | Qt::Key_B));
  connect(magnet, &QAction::triggered, this, run(E::Magnet));
  flip = w_.NewAction("ActEditFlipHeightData", tr("&Flip Height Data"), QKeySequence(C | Qt::Key_F));
  connect(flip, &QAction::triggered, this, run(E::FlipHeightData));
  wrap = w_.NewAction("ActEditWrap", tr("&Wrap"));
  connect(wrap, &QAction::triggered, this, run(E::Wrap));
  rotate = w_.NewAction("ActEditRotateObject", tr("R&otate Object"));
  // Goes straight to the window's own slot, without Guard or Apply around it here.
  connect(rotate, &QAction::triggered, &w_, &MainWindow::SideClick);

  // The menu holds the actions themselves, so states set later by Update show here without further
  // work.
  QMenu* m = w_.MenuEdit;
  m->addAction(undo);
  m->addAction(redo);
  m->addSeparator();
  // This submenu and Smooth are kept in members because Update also enables or greys the submenu
  // entries.
  align = m->addMenu(tr("Al&ign"));
  align->menuAction()->setObjectName("ActEditAlign");
  align->addActions({alignH, alignV});
  m->addActions({eqCol, eqInt, eqDist});
  QMenu* lockMenu = m->addMenu(tr("&Lock / Unlock"));
  lockMenu->addActions({lock, unlock, lockRev, unlockAll});
  QMenu* sel = m->addMenu(tr("Sele&ct"));
  sel->addActions({selAll, selNone, selRev});
  smooth = m->addMenu(tr("&Smooth"));
  smooth->menuAction()->setObjectName("ActEditSmooth");
  smooth->addActions({gauss, sm1, sm2, sm3});
  m->addAction(magnet);
  m->addSeparator();
  m->addActions({flip, wrap, rotate});

  // GRAVON's context menu: the same commands with plain captions (no
  // accelerator letters, no shortcut texts). Each entry runs its command and
  // follows its enabled state.
  auto plain = [this](QAction* a) {
    QString caption = a->text();
    // Drops the accelerator marks: "E&qual Intervals" becomes "Equal Intervals".
    caption.remove(QRegularExpression("&(?!&)"));
    auto* p = new QAction(caption, &w_);
    p->setObjectName(a->objectName() + "Popup");
    // The changed signal reports later changes only, so the present state is copied once.
    p->setEnabled(a->isEnabled());
    // Triggering the original keeps each command connected in one place, and a disabled original
    // ignores the trigger.
    connect(p, &QAction::triggered, a, &QAction::trigger);
    // With p as context the connection ends when p is destroyed. Only the enabled state follows; a
    // caption changed later would not.
    connect(a, &QAction::changed, p, [a, p] { p->setEnabled(a->isEnabled()); });
    return p;
  };
  auto plainAll = [&](std::initializer_list<QAction*> as) {
    QList<QAction*> out;
    for (QAction* a : as) out << plain(a);
    return out;
  };
  popupAlign = w_.PopupEdit->addMenu(tr("Align"));
  // The same object name as the submenu in the Edit menu, so a search by name alone can match
  // either.
  popupAlign->menuAction()->setObjectName("ActEditAlign");
  popupAlign->addActions(plainAll({alignH, alignV}));
  QMenu* pLock = w_.PopupEdit->addMenu(tr("Lock / Unlock"));
  pLock->addActions(plainAll({lock, unlock, unlockAll, lockRev}));
  QMenu* pSel = w_.PopupEdit->addMenu(tr("Select"));
  pSel->addActions(plainAll({selAll, selNone, selRev}));
  w_.PopupEdit->addActions(plainAll({eqCol, eqInt, eqDist}));
  popupSmooth = w_.PopupEdit->addMenu(tr("Smooth"));
  popupSmooth->menuAction()->setObjectName("ActEditSmooth");
  popupSmooth->addActions(plainAll({gauss, sm1, sm2, sm3}));
  w_.PopupEdit->addAction(plain(magnet));


  // ---- Pens: the ZOLT context menu and the three buttons.
  const char* pmNames[3] = {"ActDrawAbsoluteHeight", "ActDrawRelativeHeight", "ActDrawGaussianBlur"};
  const char* sbNames[3] = {"ActDrawSBAbsoluteHeight", "ActDrawSBRelativeHeight", "ActDrawSBGaussianBlur"};
  const char* penCaptions[3] = {"Absolute Height", "Relative Height", "Gaussian Blur"};
  for (int k = 0; k < 3; ++k) {
    // k is captured by value, because the slot runs long after the loop has ended.
    auto setPen = [this, k] {
      w_.doc_->settings.PenType = k;
      w_.RefreshPenType();
    };
    penMenu[k] = w_.NewAction(pmNames[k], tr(penCaptions[k]));
    penMenu[k]->setCheckable(true);
    // Update compares this number with PenType to place the tick.
    penMenu[k]->setData(k);
    connect(penMenu[k], &QAction::triggered, this, setPen);
    w_.PopupPen->addAction(penMenu[k]);
    // Not added to a menu; the pen button group below triggers it by index.
    penButton[k] = w_.NewAction(sbNames[k], tr(penCaptions[k]));
    penButton[k]->setData(k);
    connect(penButton[k], &QAction::triggered, this, setPen);
  }
  // Removes the connections from the group to the main window, so that a click on a pen button is
  // handled by the one below and not twice.
  disconnect(w_.PenGroup, nullptr, &w_, nullptr);
  // The clamp keeps the array index valid for any button id: -2, the first id Qt assigns by
  // itself, becomes 0, and 7 becomes 2.
  connect(w_.PenGroup, &QButtonGroup::idClicked, this, [this](int id) { penButton[std::clamp(id, 0, 2)]->trigger(); });
  pick = w_.NewAction("ActDrawHeightPick", tr("Height Pick"));
  connect(pick, &QAction::triggered, this, [this] {
    // pm is a global position; it is mapped first into the edit area and then to the device
    // coordinates that the picker is given.
    const QPoint p = w_.EditArea->ToDevice(w_.EditArea->mapFromGlobal(QPointF(w_.pm)));
    w_.Guard([&] {
      // The height is read before anything is assigned, so a picker that throws leaves both the
      // depth and the pen type as they were.
      w_.doc_->settings.PenDepth[0] = w_.Editor().HeightPicker(p.x(), p.y());
      // The picked height went to slot 0, and pen 0, Absolute Height, is selected along with it.
      w_.doc_->settings.PenType = 0;
    });
    w_.RefreshPenType();
  });
  w_.PopupPen->addAction(pick);

}

// Derives the states from the current tab, grid, editor and settings and changes none of them, so
// it can be called as often as needed. Commands not named here, such as Lock or Select All, keep
// the state Build gave them.
void EditActions::Update() {
  const int tab = w_.TabIndex();
  const bool gravon = tab == tabGravon, zolt = tab == tabZolt;
  const ControlGrid& g = w_.doc_->grid;
  const int count = g.Count;
  ReliefEditor& ed = w_.Editor();
  undo->setEnabled(CanUndo(*w_.doc_));
  redo->setEnabled(CanRedo(*w_.doc_));
  // With a Count of 1 all six are grey, with 2 they are available. The plain copies in the context
  // menu follow through their changed connection.
  for (QAction* a : {alignH, alignV, gauss, sm1, sm2, sm3}) a->setEnabled(gravon && count > 1);
  // The two submenus, in the Edit menu and in GRAVON's context menu alike.
  for (QMenu* menu : {align, popupAlign}) menu->menuAction()->setEnabled(gravon && count > 1);
  for (QMenu* menu : {smooth, popupSmooth}) menu->menuAction()->setEnabled(gravon && count > 0);
  // The editor decides from the grid whether each spacing command applies; off the GRAVON tab it
  // is not asked at all.
  eqCol->setEnabled(gravon && ed.EditEQColumnCan(g));
  eqInt->setEnabled(gravon && ed.EditEQLineCan(g));
  eqDist->setEnabled(gravon && ed.EditEQDistCan(g));
  // Needs one more than aligning: a Count of 2 leaves it grey, 3 enables it.
  magnet->setEnabled(gravon && count > 2);
  flip->setEnabled(gravon || zolt);
  // Depends on the type alone, not on the tab shown.
  rotate->setEnabled(w_.ZoltType() == ntHCylin || w_.ZoltType() == ntHSpher);
  // The pens are not in an action group, so clicking the ticked one would untick it; this loop
  // puts the tick back. setChecked does not emit triggered, so PenType is not written again.
  for (QAction* a : penMenu) a->setChecked(a->data().toInt() == w_.doc_->settings.PenType);
}

}  // namespace zolt::app
