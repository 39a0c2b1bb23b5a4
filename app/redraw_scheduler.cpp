#include "redraw_scheduler.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMatrix4x4>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QPainterPath>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollBar>
#include <QSlider>
#include <QSplitter>
#include <QStatusBar>
#include <QStyle>
#include <QTabBar>
#include <QTextEdit>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWheelEvent>
#include <algorithm>

#include "lod_preview.h"
#include "main_window.h"
#include "preview_mesh.h"
#include "preview_normal_map.h"
#include "preview_pane.h"

namespace zolt::app {

namespace {


}  // namespace

// The lit preview bends its light by the normal map a save would make ("View
// Shaded" with "Save Normal Map"); otherwise it has none.
void RedrawScheduler::UpdateNormalMap(const PreviewMesh& mesh) {
  const Settings& s = w_.doc_->settings;
  if (s.ViewShaded && s.SaveNormalMap)
    w_.Preview3D->SetNormalMap(BakePreviewNormalMap(*w_.doc_, w_.doc_->grid, mesh));
  else if (w_.Preview3D->HasNormalMap())
    w_.Preview3D->ClearNormalMap();
}

bool RedrawScheduler::IdlePending() const { return w_.isMesh || w_.isTexturePaint || w_.isTextureReset; }
void RedrawScheduler::RequestIdle() {
  if (IdlePending() && !w_.idleTimer_.isActive()) w_.idleTimer_.start();
}

void RedrawScheduler::IdleJob() {
  if (w_.isMesh) {
    w_.isMesh = false;
    w_.Guard(
        [&] {
          PreviewMesh mesh;
          const int slLevel = w_.doc_->settings.ViewSlLevel;
          if (slLevel >= 0) {
            // What the Second Life viewer builds from the map the save writes.
            LodPreviewInfo info;
            BuildSlPreviewMesh(*w_.doc_, slLevel, mesh, info);
            w_.SlLodStatus->setText(QString::fromStdString(SlPreviewStatus(info)));
          } else {
            BuildPreviewMesh(*w_.doc_, w_.doc_->grid, mesh);
            w_.SlLodStatus->clear();
          }
          w_.SlLodStatus->setVisible(slLevel >= 0);
          w_.SlLodStatus->setToolTip(w_.SlLodStatus->text());
          w_.LayoutStatusBar();
          UpdateNormalMap(mesh);
          w_.Preview3D->SetMesh(std::move(mesh));
        },
        true);
    ++w_.meshBuilds_;
  } else if (w_.isTexturePaint) {
    w_.isTexturePaint = false;
    w_.Guard(
        [&] {
          // The buffer goes back and forth between the window and the pane:
          // no 64 MiB allocation per job.
          SendPreviewTexture(*w_.doc_, w_.previewTexture_);
          w_.Preview3D->SwapTexture(w_.previewTexture_);
          UpdateNormalMap(w_.Preview3D->Mesh());  // the detail comes from the texture
        },
        true);
    ++w_.textureSends_;
  } else if (w_.isTextureReset) {
    w_.isTextureReset = false;
    if (!w_.doc_->settings.ManualTextureUpdate) w_.UpdateTexture(false);  // owed, not asked for: no note
  }
  w_.UpdateActions();
  emit w_.idleJobDone();
  if (IdlePending()) w_.idleTimer_.start();
}

}  // namespace zolt::app
