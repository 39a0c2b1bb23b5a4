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
#include "main_window.h"
#include "settings.h"
#include "undo_ring.h"

namespace zolt::app {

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

QAction* MainWindow::Action(const char* name) const { return findChild<QAction*>(name, Qt::FindDirectChildrenOnly); }

void MainWindow::BuildActions() {
  BuildEditActions();
  BuildFileActions();  // after the View menu's own entries: the height data ends it
  // The actions' states follow the document: before a menu opens, and before
  // every key reaches the shortcuts (the window's event filter), so that a
  // disabled command's shortcut does nothing.
  for (QMenu* m : {MenuTexture, MenuFile, MenuEdit, MenuView, MenuHelp, PopupScroll, PopupEdit, PopupPen})
    connect(m, &QMenu::aboutToShow, this, &MainWindow::UpdateActions);
}

void MainWindow::UpdateActions() {
  if (!ops_) return;
  UpdateFileActions();
  UpdateEditActions();
}

void MainWindow::ShowDirections() {
  DirectionsDialog dlg(doc_->settings, this);
  dlg.exec();
}

void MainWindow::BuildEditActions() {
  const int C = Qt::CTRL, S = Qt::SHIFT, A = Qt::ALT;

  // Runs an edit command; what it changed is redrawn.
  auto run = [this](EditCommand c) {
    return [this, c] {
      CommandResult r;
      if (Guard([&] { r = ops_->Edit(c); })) Apply(r);
    };
  };
  auto history = [this](CommandResult (ProjectOperations::*step)()) {
    return [this, step] {
      CommandResult r;
      if (Guard([&] { r = (*ops_.*step)(); })) Apply(r);
    };
  };
  using E = EditCommand;

  // ---- Edit menu.
  QAction* undo = NewAction("ActEditUndo", tr("&Undo"), QKeySequence(C | Qt::Key_Z));
  connect(undo, &QAction::triggered, this, history(&ProjectOperations::Undo));
  QAction* redo = NewAction("ActEditRedo", tr("&Redo"), QKeySequence(C | Qt::Key_Y));
  connect(redo, &QAction::triggered, this, history(&ProjectOperations::Redo));
  QAction* alignH = NewAction("ActEditAlignHorizontal", tr("&Horizontal Align"), QKeySequence(C | Qt::Key_W));
  connect(alignH, &QAction::triggered, this, run(E::AlignHorizontal));
  QAction* alignV = NewAction("ActEditAlignVertical", tr("&Vertical Align"), QKeySequence(C | Qt::Key_E));
  connect(alignV, &QAction::triggered, this, run(E::AlignVertical));
  QAction* eqCol = NewAction("ActEditEqualColumns", tr("&Equal Columns"), QKeySequence(C | A | Qt::Key_D));
  connect(eqCol, &QAction::triggered, this, run(E::EqualColumns));
  QAction* eqInt = NewAction("ActEditEqualIntervals", tr("E&qual Intervals"), QKeySequence(C | Qt::Key_D));
  connect(eqInt, &QAction::triggered, this, run(E::EqualIntervals));
  QAction* eqDist = NewAction("ActEditEqualDistance", tr("Equ&al Distance"), QKeySequence(S | C | Qt::Key_D));
  connect(eqDist, &QAction::triggered, this, run(E::EqualDistance));

  QAction* lock = NewAction("ActEditLock", tr("&Lock"), QKeySequence(C | Qt::Key_L));
  connect(lock, &QAction::triggered, this, run(E::Lock));
  QAction* unlock = NewAction("ActEditUnlock", tr("&Unlock"), QKeySequence(S | C | Qt::Key_L));
  connect(unlock, &QAction::triggered, this, run(E::Unlock));
  QAction* lockRev = NewAction("ActEditLockReverse", tr("&Reverse"));
  connect(lockRev, &QAction::triggered, this, run(E::LockReverse));
  QAction* unlockAll = NewAction("ActEditUnlockAll", tr("U&nlock All"));
  connect(unlockAll, &QAction::triggered, this, run(E::UnlockAll));
  QAction* selAll = NewAction("ActSelectAll", tr("&All"), QKeySequence(C | Qt::Key_A));
  connect(selAll, &QAction::triggered, this, run(E::SelectAll));
  QAction* selNone = NewAction("ActSelectNone", tr("&None"), QKeySequence(C | Qt::Key_N));
  connect(selNone, &QAction::triggered, this, run(E::SelectNone));
  QAction* selRev = NewAction("ActSelectReverse", tr("&Reverse"));
  connect(selRev, &QAction::triggered, this, run(E::SelectReverse));

  // Ctrl+F belongs to Flip Height Data alone; Gauss Smooth is reached
  // through the menus (one key cannot run two commands).
  QAction* gauss = NewAction("ActEditSmoothGauss", tr("&Gauss Smooth"));
  connect(gauss, &QAction::triggered, this, run(E::SmoothGauss));
  QAction* sm1 = NewAction("ActEditSmooth1", tr("&Moving Average"), QKeySequence(S | C | Qt::Key_F));
  connect(sm1, &QAction::triggered, this, run(E::SmoothMovingAverage));
  QAction* sm2 = NewAction("ActEditSmooth2", tr("&Horizontal Moving Average"));
  connect(sm2, &QAction::triggered, this, run(E::SmoothHorizontal));
  QAction* sm3 = NewAction("ActEditSmooth3", tr("&Vertical Moving Average"));
  connect(sm3, &QAction::triggered, this, run(E::SmoothVertical));
  QAction* magnet = NewAction("ActEditMagnet", tr("&Magnet"), QKeySequence(C | Qt::Key_B));
  connect(magnet, &QAction::triggered, this, run(E::Magnet));
  QAction* flip = NewAction("ActEditFlipHeightData", tr("&Flip Height Data"), QKeySequence(C | Qt::Key_F));
  connect(flip, &QAction::triggered, this, run(E::FlipHeightData));
  QAction* wrap = NewAction("ActEditWrap", tr("&Wrap"));
  connect(wrap, &QAction::triggered, this, run(E::Wrap));
  QAction* rotate = NewAction("ActEditRotateObject", tr("R&otate Object"));
  connect(rotate, &QAction::triggered, this, &MainWindow::SideClick);

  QMenu* m = MenuEdit;
  m->addAction(undo);
  m->addAction(redo);
  m->addSeparator();
  QMenu* align = m->addMenu(tr("Al&ign"));
  align->menuAction()->setObjectName("ActEditAlign");
  align->addActions({alignH, alignV});
  m->addActions({eqCol, eqInt, eqDist});
  QMenu* lockMenu = m->addMenu(tr("&Lock / Unlock"));
  lockMenu->addActions({lock, unlock, lockRev, unlockAll});
  QMenu* sel = m->addMenu(tr("Sele&ct"));
  sel->addActions({selAll, selNone, selRev});
  QMenu* smooth = m->addMenu(tr("&Smooth"));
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
    caption.remove(QRegularExpression("&(?!&)"));
    auto* p = new QAction(caption, this);
    p->setObjectName(a->objectName() + "Popup");
    p->setEnabled(a->isEnabled());
    connect(p, &QAction::triggered, a, &QAction::trigger);
    connect(a, &QAction::changed, p, [a, p] { p->setEnabled(a->isEnabled()); });
    return p;
  };
  auto plainAll = [&](std::initializer_list<QAction*> as) {
    QList<QAction*> out;
    for (QAction* a : as) out << plain(a);
    return out;
  };
  QMenu* pAlign = PopupEdit->addMenu(tr("Align"));
  pAlign->menuAction()->setObjectName("ActEditAlign");
  pAlign->addActions(plainAll({alignH, alignV}));
  QMenu* pLock = PopupEdit->addMenu(tr("Lock / Unlock"));
  pLock->addActions(plainAll({lock, unlock, unlockAll, lockRev}));
  QMenu* pSel = PopupEdit->addMenu(tr("Select"));
  pSel->addActions(plainAll({selAll, selNone, selRev}));
  PopupEdit->addActions(plainAll({eqCol, eqInt, eqDist}));
  QMenu* pSmooth = PopupEdit->addMenu(tr("Smooth"));
  pSmooth->menuAction()->setObjectName("ActEditSmooth");
  pSmooth->addActions(plainAll({gauss, sm1, sm2, sm3}));
  PopupEdit->addAction(plain(magnet));

  // ---- View menu.
  // Zoom In and Zoom Out act on the key press wherever the keyboard is,
  // except in a text box, which keeps its own keys (the window's event
  // filter); Ctrl+= is Ctrl++ without Shift, as every desktop reads it.
  QAction* zoomUp = NewAction("ActViewZoomUp", tr("Zoom &In"), QKeySequence(C | Qt::Key_Equal));
  zoomUp->setShortcuts({QKeySequence(C | Qt::Key_Equal), QKeySequence(C | Qt::Key_Plus),
                        QKeySequence(Qt::KeypadModifier | Qt::Key_Plus),
                        QKeySequence(C | Qt::KeypadModifier | Qt::Key_Plus)});
  connect(zoomUp, &QAction::triggered, this, [this] {
    Guard([&] { Editor().Zoom(1); });
    ImageDisp();
    ScrollBarUpdate();
  });
  QAction* zoomDown = NewAction("ActViewZoomDown", tr("Zoom &Out"), QKeySequence(C | Qt::Key_Minus));
  zoomDown->setShortcuts({QKeySequence(C | Qt::Key_Minus), QKeySequence(Qt::KeypadModifier | Qt::Key_Minus),
                          QKeySequence(C | Qt::KeypadModifier | Qt::Key_Minus)});
  connect(zoomDown, &QAction::triggered, this, [this] {
    Guard([&] { Editor().Zoom(-1); });
    ImageDisp();
    ScrollBarUpdate();
  });
  QAction* resetZoom = NewAction("ActPop1ResetZoom", tr("R&eset Zoom"));
  connect(resetZoom, &QAction::triggered, this, [this] {
    Guard([&] { Editor().DefaultZoom(); });
    ImageDisp();
    ScrollBarUpdate();
  });
  QAction* resetPos = NewAction("ActPop1ResetPosition", tr("&Reset Position"));
  connect(resetPos, &QAction::triggered, this, [this] {
    Guard([&] { Editor().DefaultPos(); });
    ImageDisp();
    ScrollBarUpdate();
  });
  QMenu* zoom = MenuView->addMenu(tr("&Zoom"));
  zoom->addActions({zoomUp, zoomDown});
  MenuView->addSeparator();
  MenuView->addActions({resetZoom, resetPos});
  QMenu* grid = MenuView->addMenu(tr("&Grid"));
  auto* gridGroup = new QActionGroup(this);
  const std::pair<const char*, int> grids[] = {
      {"ActViewGrid0", 0}, {"ActViewGrid1", 1}, {"ActViewGrid4", 4}, {"ActViewGrid8", 8}};
  const char* gridCaptions[] = {"&None", "&1", "&4", "&8"};
  for (int k = 0; k < 4; ++k) {
    QAction* a = NewAction(grids[k].first, tr(gridCaptions[k]));
    a->setCheckable(true);
    a->setData(grids[k].second);
    gridGroup->addAction(a);
    grid->addAction(a);
    connect(a, &QAction::triggered, this, [this, step = grids[k].second] {
      SetViewGridStep(doc_->settings, step);
      ImageDisp();
    });
  }
  QMenu* lod = MenuView->addMenu(tr("&Level of Detail"));
  auto* lodGroup = new QActionGroup(this);
  const std::pair<const char*, int> lods[] = {{"ActViewLOD1", 1}, {"ActViewLOD2", 2}, {"ActViewLOD4", 4}};
  const char* lodCaptions[] = {"&Near", "&Middle", "&Far"};
  for (int k = 0; k < 3; ++k) {
    QAction* a = NewAction(lods[k].first, tr(lodCaptions[k]));
    a->setCheckable(true);
    a->setData(lods[k].second);
    lodGroup->addAction(a);
    lod->addAction(a);
    connect(a, &QAction::triggered, this, [this, level = lods[k].second] {
      doc_->settings.ViewLevel = level;
      doc_->settings.ViewSlLevel = -1;
      ImageDisp();
      isMesh = true;
    });
  }
  // The Second Life viewer's own levels, highest first; one group with the
  // three above, so that one item of the seven is checked.
  lod->addSeparator();
  const char* slNames[4] = {"ActViewSLLowest", "ActViewSLLow", "ActViewSLMedium", "ActViewSLHigh"};
  const char* slCaptions[4] = {"Second Life: Lo&west", "Second Life: L&ow", "Second Life: M&edium",
                               "Second Life: &High"};
  for (int level = 3; level >= 0; --level) {
    QAction* a = NewAction(slNames[level], tr(slCaptions[level]));
    a->setCheckable(true);
    a->setData(level);
    lodGroup->addAction(a);
    lod->addAction(a);
    connect(a, &QAction::triggered, this, [this, level] {
      doc_->settings.ViewSlLevel = level;
      ImageDisp();
      isMesh = true;
    });
  }
  QAction* dispMesh = NewAction("ActViewDispMesh", tr("&Disp Mesh"));
  dispMesh->setCheckable(true);
  connect(dispMesh, &QAction::triggered, this, [this] {
    doc_->ShowMeshOverlay = !doc_->ShowMeshOverlay;
    PreviewRecompose();
    isTxPaint = true;
  });
  MenuView->addAction(dispMesh);
  PopupScroll->addActions({resetPos, resetZoom});

  // ---- Pens: the ZOLT context menu and the three buttons.
  const char* pmNames[3] = {"ActDrawPMAbsoluteHeight", "ActDrawPMRelativeHeight", "ActDrawPMGaussianBlur"};
  const char* sbNames[3] = {"ActDrawSBAbsoluteHeight", "ActDrawSBRelativeHeight", "ActDrawSBGaussianBlur"};
  const char* penCaptions[3] = {"Absolute Height", "Relative Height", "Gaussian Blur"};
  for (int k = 0; k < 3; ++k) {
    auto setPen = [this, k] {
      doc_->settings.PenType = k;
      DrawTypeDisp();
    };
    QAction* pmA = NewAction(pmNames[k], tr(penCaptions[k]));
    pmA->setCheckable(true);
    pmA->setData(k);
    connect(pmA, &QAction::triggered, this, setPen);
    PopupPen->addAction(pmA);
    QAction* sbA = NewAction(sbNames[k], tr(penCaptions[k]));
    sbA->setData(k);
    connect(sbA, &QAction::triggered, this, setPen);
  }
  disconnect(PenGroup, nullptr, this, nullptr);
  connect(PenGroup, &QButtonGroup::idClicked, this, [this, sbNames](int id) {
    if (QAction* a = Action(sbNames[std::clamp(id, 0, 2)])) a->trigger();
  });
  QAction* pick = NewAction("ActDrawPMHeightPicker", tr("Height Pick"));
  connect(pick, &QAction::triggered, this, [this] {
    const QPoint p = EditArea->ToDevice(EditArea->mapFromGlobal(QPointF(pm)));
    Guard([&] {
      doc_->settings.PenDepth[0] = Editor().HeightPicker(p.x(), p.y());
      doc_->settings.PenType = 0;
    });
    DrawTypeDisp();
  });
  PopupPen->addAction(pick);

  // ---- Help.
  QAction* about = NewAction("HelpAbout", tr("&About ..."));
  connect(about, &QAction::triggered, this, [this] {
    AboutDialog dlg(this);
    dlg.exec();
  });
  // F1: the user guide, installed beside the program (or in the source
  // tree of a build that is not installed).
  QAction* guide = NewAction("ActHelpGuide", tr("&User Guide"), QKeySequence(Qt::Key_F1));
  connect(guide, &QAction::triggered, this, [this] {
    const QString installed =
        QCoreApplication::applicationDirPath() + "/../share/doc/zolt/README.md";
    QString path;
    for (const QString& c : {installed, QString(ZOLT_SOURCE_README)})
      if (QFileInfo(c).isFile()) {
        path = QFileInfo(c).canonicalFilePath();
        break;
      }
    if (path.isEmpty() || !QDesktopServices::openUrl(QUrl::fromLocalFile(path)))
      host_->Message(this, MainWindowHost::boxInformation, "ZOLT",
                     tr("The user guide could not be opened. It is the README.md file of ZOLT%1.")
                         .arg(path.isEmpty() ? QString() : " (" + path + ")"));
  });
  MenuHelp->addAction(guide);
  MenuHelp->addSeparator();
  MenuHelp->addAction(about);
}

void MainWindow::UpdateEditActions() {
  const int tab = TabIndex();
  const bool gravon = tab == tabGravon, zolt = tab == tabZolt;
  const ControlGrid& g = doc_->grid;
  const int count = g.Count;
  ReliefEditor& ed = Editor();
  auto set = [this](const char* name, bool enabled) {
    if (QAction* a = Action(name)) a->setEnabled(enabled);
  };
  set("ActEditUndo", CanUndo(*doc_));
  set("ActEditRedo", CanRedo(*doc_));
  for (const char* n : {"ActEditAlignHorizontal", "ActEditAlignVertical", "ActEditSmoothGauss", "ActEditSmooth1",
                        "ActEditSmooth2", "ActEditSmooth3"})
    set(n, gravon && count > 1);
  // The two submenus, in the Edit menu and in GRAVON's context menu alike.
  for (QMenu* menu : {MenuEdit, PopupEdit})
    for (QAction* a : menu->actions()) {
      if (a->objectName() == "ActEditAlign") a->setEnabled(gravon && count > 1);
      if (a->objectName() == "ActEditSmooth") a->setEnabled(gravon && count > 0);
    }
  set("ActEditEqualColumns", gravon && ed.EditEQColumnCan(g));
  set("ActEditEqualIntervals", gravon && ed.EditEQLineCan(g));
  set("ActEditEqualDistance", gravon && ed.EditEQDistCan(g));
  set("ActEditMagnet", gravon && count > 2);
  set("ActEditFlipHeightData", gravon || zolt);
  set("ActEditRotateObject", ZoltType() == ntHCylin || ZoltType() == ntHSpher);
  set("ActPop1ResetZoom", gravon || zolt);
  set("ActPop1ResetPosition", gravon || zolt);
  const Settings& s = doc_->settings;
  for (const char* n : {"ActViewGrid0", "ActViewGrid1", "ActViewGrid4", "ActViewGrid8"})
    if (QAction* a = Action(n)) a->setChecked(a->data().toInt() == s.ViewGridStep);
  for (const char* n : {"ActViewLOD1", "ActViewLOD2", "ActViewLOD4"})
    if (QAction* a = Action(n)) a->setChecked(s.ViewSlLevel < 0 && a->data().toInt() == s.ViewLevel);
  for (const char* n : {"ActViewSLLowest", "ActViewSLLow", "ActViewSLMedium", "ActViewSLHigh"})
    if (QAction* a = Action(n)) a->setChecked(a->data().toInt() == s.ViewSlLevel);
  if (QAction* a = Action("ActViewDispMesh")) a->setChecked(doc_->ShowMeshOverlay);
  for (const char* n : {"ActDrawPMAbsoluteHeight", "ActDrawPMRelativeHeight", "ActDrawPMGaussianBlur"})
    if (QAction* a = Action(n)) a->setChecked(a->data().toInt() == s.PenType);
}

}  // namespace zolt::app
