// The window's View commands: zoom and position of the edit view, the view
// grid, the level of detail of the preview, the preview's mesh overlay, and
// Help. One QAction per command; Update sets their enabled and checked
// states from the document.
#include "view_actions.h"

#include <QAction>
#include <QActionGroup>
#include <QCoreApplication>
#include <QDesktopServices>
#include <QFileInfo>
#include <QMenu>
#include <QUrl>

#include "about_dialog.h"
#include "main_window.h"
#include "preview_pane.h"
#include "settings.h"

namespace zolt::app {

void ViewActions::Build() {
  const int C = Qt::CTRL;

  // ---- View menu.
  // Zoom In and Zoom Out act on the key press wherever the keyboard is,
  // except in a text box, which keeps its own keys (the window's event
  // filter); Ctrl+= is Ctrl++ without Shift, as every desktop reads it.
  zoomUp = w_.NewAction("ActViewZoomUp", tr("Zoom &In"), QKeySequence(C | Qt::Key_Equal));
  zoomUp->setShortcuts({QKeySequence(C | Qt::Key_Equal), QKeySequence(C | Qt::Key_Plus),
                        QKeySequence(Qt::KeypadModifier | Qt::Key_Plus),
                        QKeySequence(C | Qt::KeypadModifier | Qt::Key_Plus)});
  connect(zoomUp, &QAction::triggered, this, [this] {
    w_.Guard([&] { w_.Editor().Zoom(1); });
    w_.RefreshEditView();
    w_.ScrollBarUpdate();
  });
  zoomDown = w_.NewAction("ActViewZoomDown", tr("Zoom &Out"), QKeySequence(C | Qt::Key_Minus));
  zoomDown->setShortcuts({QKeySequence(C | Qt::Key_Minus), QKeySequence(Qt::KeypadModifier | Qt::Key_Minus),
                          QKeySequence(C | Qt::KeypadModifier | Qt::Key_Minus)});
  connect(zoomDown, &QAction::triggered, this, [this] {
    w_.Guard([&] { w_.Editor().Zoom(-1); });
    w_.RefreshEditView();
    w_.ScrollBarUpdate();
  });
  resetZoom = w_.NewAction("ActViewResetZoom", tr("R&eset Zoom"));
  connect(resetZoom, &QAction::triggered, this, [this] {
    w_.Guard([&] { w_.Editor().DefaultZoom(); });
    w_.RefreshEditView();
    w_.ScrollBarUpdate();
  });
  resetPos = w_.NewAction("ActViewResetPosition", tr("&Reset Position"));
  connect(resetPos, &QAction::triggered, this, [this] {
    w_.Guard([&] { w_.Editor().DefaultPos(); });
    w_.RefreshEditView();
    w_.ScrollBarUpdate();
  });
  QMenu* zoom = w_.MenuView->addMenu(tr("&Zoom"));
  zoom->addActions({zoomUp, zoomDown});
  w_.MenuView->addSeparator();
  w_.MenuView->addActions({resetZoom, resetPos});
  QMenu* gridMenu = w_.MenuView->addMenu(tr("&Grid"));
  auto* gridGroup = new QActionGroup(&w_);
  const std::pair<const char*, int> grids[] = {
      {"ActViewGrid0", 0}, {"ActViewGrid1", 1}, {"ActViewGrid4", 4}, {"ActViewGrid8", 8}};
  const char* gridCaptions[] = {"&None", "&1", "&4", "&8"};
  for (int k = 0; k < 4; ++k) {
    QAction* a = gridSteps[k] = w_.NewAction(grids[k].first, tr(gridCaptions[k]));
    a->setCheckable(true);
    a->setData(grids[k].second);
    gridGroup->addAction(a);
    gridMenu->addAction(a);
    connect(a, &QAction::triggered, this, [this, step = grids[k].second] {
      SetViewGridStep(w_.doc_->settings, step);
      w_.RefreshEditView();
    });
  }
  QMenu* lod = w_.MenuView->addMenu(tr("&Level of Detail"));
  auto* lodGroup = new QActionGroup(&w_);
  const std::pair<const char*, int> lods[] = {{"ActViewLOD1", 1}, {"ActViewLOD2", 2}, {"ActViewLOD4", 4}};
  const char* lodCaptions[] = {"&Near", "&Middle", "&Far"};
  for (int k = 0; k < 3; ++k) {
    QAction* a = levels[k] = w_.NewAction(lods[k].first, tr(lodCaptions[k]));
    a->setCheckable(true);
    a->setData(lods[k].second);
    lodGroup->addAction(a);
    lod->addAction(a);
    connect(a, &QAction::triggered, this, [this, level = lods[k].second] {
      w_.doc_->settings.ViewLevel = level;
      w_.doc_->settings.ViewSlLevel = -1;
      w_.RefreshEditView();
      w_.isMesh = true;
    });
  }
  // The Second Life viewer's own levels, highest first; one group with the
  // three above, so that one item of the seven is checked.
  lod->addSeparator();
  const char* slNames[4] = {"ActViewSLLowest", "ActViewSLLow", "ActViewSLMedium", "ActViewSLHigh"};
  const char* slCaptions[4] = {"Second Life: Lo&west", "Second Life: L&ow", "Second Life: M&edium",
                               "Second Life: &High"};
  for (int level = 3; level >= 0; --level) {
    QAction* a = slLevels[level] = w_.NewAction(slNames[level], tr(slCaptions[level]));
    a->setCheckable(true);
    a->setData(level);
    lodGroup->addAction(a);
    lod->addAction(a);
    connect(a, &QAction::triggered, this, [this, level] {
      w_.doc_->settings.ViewSlLevel = level;
      w_.RefreshEditView();
      w_.isMesh = true;
    });
  }
  dispMesh = w_.NewAction("ActViewDispMesh", tr("&Disp Mesh"));
  dispMesh->setCheckable(true);
  connect(dispMesh, &QAction::triggered, this, [this] {
    w_.doc_->ShowMeshOverlay = !w_.doc_->ShowMeshOverlay;
    w_.PreviewRecompose();
    w_.isTexturePaint = true;
  });
  w_.MenuView->addAction(dispMesh);
  // The preview lit as Second Life lights it; its normal map follows the
  // shown mesh, so the mesh is built again.
  shaded = w_.NewAction("ActViewShaded", tr("S&haded"));
  shaded->setCheckable(true);
  connect(shaded, &QAction::triggered, this, [this] {
    w_.doc_->settings.ViewShaded = !w_.doc_->settings.ViewShaded;
    if (w_.Preview3D) w_.Preview3D->SetShaded(w_.doc_->settings.ViewShaded);
    w_.isMesh = true;
  });
  w_.MenuView->addAction(shaded);
  w_.PopupScroll->addActions({resetPos, resetZoom});


  // ---- Help.
  about = w_.NewAction("ActHelpAbout", tr("&About ..."));
  connect(about, &QAction::triggered, this, [this] {
    AboutDialog dlg(&w_);
    dlg.exec();
  });
  // F1: the user guide, installed beside the program (or in the source
  // tree of a build that is not installed).
  guide = w_.NewAction("ActHelpGuide", tr("&User Guide"), QKeySequence(Qt::Key_F1));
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
      w_.host_->Message(&w_, MainWindowHost::boxInformation, "ZOLT",
                     tr("The user guide could not be opened. It is the README.md file of ZOLT%1.")
                         .arg(path.isEmpty() ? QString() : " (" + path + ")"));
  });
  w_.MenuHelp->addAction(guide);
  w_.MenuHelp->addSeparator();
  w_.MenuHelp->addAction(about);
}

void ViewActions::Update() {
  const int tab = w_.TabIndex();
  const bool edit = tab == tabGravon || tab == tabZolt;
  resetZoom->setEnabled(edit);
  resetPos->setEnabled(edit);
  const Settings& s = w_.doc_->settings;
  for (QAction* a : gridSteps) a->setChecked(a->data().toInt() == s.ViewGridStep);
  for (QAction* a : levels) a->setChecked(s.ViewSlLevel < 0 && a->data().toInt() == s.ViewLevel);
  for (QAction* a : slLevels) a->setChecked(a->data().toInt() == s.ViewSlLevel);
  dispMesh->setChecked(w_.doc_->ShowMeshOverlay);
  shaded->setChecked(s.ViewShaded);
}

}  // namespace zolt::app
