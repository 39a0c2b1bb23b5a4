/*
 * Builds the left preview panel into the main window's own widget pointers and handles its input.
 * A size box writes its factor into the document first; the edit view and the frame cube are then
 * refreshed from there, so the document stays the one source of the sizes. The frame check box and
 * the splitter width are stored in the document's settings. The strip shares stripCollapsed_ with
 * the width saving and the strip's painting, which both depend on it. Build has to run before the
 * strip, splitter and check box handlers, as they use the widgets without testing them.
 */
#include "preview_panel_controls.h"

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

#include "main_window.h"
#include "preview_pane.h"
#include "range_spin_box.h"

namespace zolt::app {

namespace {

constexpr int kStripWidth = 9;

QLabel* ColouredLabel(const QString& text, const QString& colour, QWidget* parent) {
  auto* l = new QLabel(text, parent);
  l->setStyleSheet("color: " + colour + ";");
  return l;
}

}  // namespace

// The strip stands beside the column of controls in row0, not inside it, so it keeps its place
// when StripClick hides the rest.
void PreviewPanelControls::Build() {
  // ---- Left panel: Texture menu, strip, preview, size, frame.
  w_.PreviewPanel = new QWidget(w_.PaneSplitter);
  w_.PreviewPanel->setObjectName("PreviewPanel");
  auto* l0 = new QVBoxLayout(w_.PreviewPanel);
  l0->setContentsMargins(0, 0, 0, 0);
  l0->setSpacing(0);
  w_.TextureMenuBar = new QMenuBar(w_.PreviewPanel);
  w_.TextureMenuBar->setNativeMenuBar(false);
  l0->addWidget(w_.TextureMenuBar);
  auto* row0 = new QHBoxLayout;
  row0->setContentsMargins(0, 0, 0, 0);
  row0->setSpacing(0);
  l0->addLayout(row0, 1);
  w_.CollapseStrip = new QWidget(w_.PreviewPanel);
  w_.CollapseStrip->setObjectName("CollapseStrip");
  w_.CollapseStrip->setFixedWidth(kStripWidth);
  w_.CollapseStrip->setCursor(Qt::PointingHandCursor);
  w_.CollapseStrip->setAttribute(Qt::WA_Hover);  // drawn lighter under the pointer
  w_.CollapseStrip->setToolTip(tr("Hide preview"));
  // The strip is a plain QWidget without handlers of its own, so its events go through the
  // window's event filter.
  w_.CollapseStrip->installEventFilter(&w_);
  row0->addWidget(w_.CollapseStrip);
  auto* previewCol = new QVBoxLayout;
  previewCol->setContentsMargins(0, 0, 0, 0);
  previewCol->setSpacing(2);
  row0->addLayout(previewCol, 1);
  w_.Preview3D = new PreviewPane(w_.PreviewPanel);
  w_.Preview3D->setMinimumSize(10, 10);
  // The object faces the camera as the GRAVON tab shows its front: the
  // view's right is +y, its up +z, and +x (the relief) points at the camera.
  w_.Preview3D->SetObjectPlacement(QMatrix4x4(0, 1, 0, 0,  //
                                                0, 0, 1, 0,  //
                                                1, 0, 0, 0,  //
                                                0, 0, 0, 1));
  // Stretch 1 gives the preview all spare height; the size and check box rows keep their natural
  // height.
  previewCol->addWidget(w_.Preview3D, 1);
  auto* sizeRow = new QHBoxLayout;
  sizeRow->setContentsMargins(4, 2, 4, 2);
  const char* names[3] = {"X:", "Y:", "Z:"};
  const char* colours[3] = {"#ff0000", "#00c000", "#0000ff"};
  for (int k = 0; k < 3; ++k) {
    w_.LBSize[k] = ColouredLabel(names[k], colours[k], w_.PreviewPanel);
    auto* size = new RangeSpinBox(w_.PreviewPanel);
    size->SetLimits(0.01, 10, 0.01, 2);
    w_.SizeBox[k] = size;
    w_.SizeBox[k]->setValue(1);
    w_.SizeBox[k]->setProperty("tag", k);
    sizeRow->addWidget(w_.LBSize[k]);
    sizeRow->addWidget(w_.SizeBox[k], 1);
    // Connected after setValue(1), so the starting value does not reach SpinEditChange and
    // overwrite the document's factor.
    connect(w_.SizeBox[k], &QDoubleSpinBox::valueChanged, this, [this, k](double v) { SpinEditChange(k, v); });
  }
  previewCol->addLayout(sizeRow);
  w_.DisplayFrameBox = new QCheckBox(tr("Display Frame"), w_.PreviewPanel);
  auto* cubeRow = new QHBoxLayout;
  cubeRow->setContentsMargins(4, 0, 4, 4);
  cubeRow->addWidget(w_.DisplayFrameBox);
  previewCol->addLayout(cubeRow);
  // clicked comes from the user and not from setChecked, so code that sets the box must also call
  // SetFrameVisible itself.
  connect(w_.DisplayFrameBox, &QCheckBox::clicked, this, &PreviewPanelControls::DisplayFrameClicked);

}

void PreviewPanelControls::RefreshPreviewFrame() {
  if (w_.Preview3D)
    w_.Preview3D->SetFrameSize(w_.doc_->sizeFactor[0], w_.doc_->sizeFactor[1], w_.doc_->sizeFactor[2]);
}

// The tag is the axis, 0 to 2 for x, y and z. The factor must be stored before the refreshes,
// because RefreshPreviewFrame reads it back from the document.
void PreviewPanelControls::SpinEditChange(int tag, double value) {
  w_.doc_->sizeFactor[tag] = value;
  w_.RefreshEditView();
  RefreshPreviewFrame();
  w_.isMesh = true;
}

void PreviewPanelControls::DisplayFrameClicked(bool checked) {
  w_.doc_->settings.CubeOnPreview = checked;
  w_.Preview3D->SetFrameVisible(checked);
}

void PreviewPanelControls::SplitterMoved() {
  // A collapsed panel is only as wide as the strip; saving that would lose the width StripClick
  // restores.
  if (!w_.stripCollapsed_) w_.doc_->settings.PreViewWidth = w_.PreviewPanel->width();
}

void PreviewPanelControls::StripClick() {
  QList<int> sizes = w_.PaneSplitter->sizes();
  // The two panes share this total in both directions: sizes 300 and 700 collapse to 9 and 991,
  // and a saved width of 300 brings back 300 and 700.
  const int total = sizes.value(0) + sizes.value(1);
  const bool collapse = !w_.stripCollapsed_;
  for (QWidget* w : std::initializer_list<QWidget*>{w_.Preview3D, w_.SizeBox[0], w_.SizeBox[1], w_.SizeBox[2],
                                                    w_.LBSize[0], w_.LBSize[1], w_.LBSize[2], w_.DisplayFrameBox, w_.TextureMenuBar})
    w->setVisible(!collapse);
  // Switched before the sizes change, so that SplitterMoved, should it run meanwhile, already goes
  // by the new state.
  w_.stripCollapsed_ = collapse;
  w_.CollapseStrip->setToolTip(collapse ? tr("Show preview") : tr("Hide preview"));
  w_.CollapseStrip->update();
  if (collapse) {
    w_.PreviewPanel->setMinimumWidth(kStripWidth);
    w_.PaneSplitter->setSizes({kStripWidth, total - kStripWidth});
  } else {
    const int w = w_.doc_->settings.PreViewWidth;
    // A saved width beyond the total, say 900 of 800, gives the other pane 0 instead of a negative
    // size.
    w_.PaneSplitter->setSizes({w, std::max(0, total - w)});
  }
}

// Must run inside the strip's paint event, since Qt lets a widget be painted only then.
void PreviewPanelControls::PaintStrip() {
  // A handle in the button colour with an arrow that points the way the
  // pane moves on a click: left to hide it, right to show it again.
  QPainter p(w_.CollapseStrip);
  const QPalette& pal = w_.CollapseStrip->palette();
  const QRect r = w_.CollapseStrip->rect();
  p.fillRect(r, w_.CollapseStrip->underMouse() ? pal.color(QPalette::Midlight) : pal.color(QPalette::Button));
  p.setPen(pal.color(QPalette::Mid));
  p.drawLine(r.topRight(), r.bottomRight());
  p.drawLine(r.topLeft(), r.bottomLeft());
  p.setRenderHint(QPainter::Antialiasing);
  const double cx = r.width() / 2.0, cy = r.height() / 2.0, half = 3.0;
  // The tip lies at cx + 3 * dir and the base opposite: in the 9 pixel strip a collapsed panel
  // gets its tip at 7.5 and its base at 1.5, pointing right.
  const double dir = w_.stripCollapsed_ ? 1 : -1;
  QPainterPath arrow;
  for (const double y : {cy - 24, cy + 24}) {  // two arrows around the middle
    arrow.moveTo(cx + dir * half, y);
    arrow.lineTo(cx - dir * half, y - 2 * half);
    arrow.lineTo(cx - dir * half, y + 2 * half);
    arrow.closeSubpath();
  }
  // The arrows reach from 18 to 30 pixels off the middle and the dots below only to 13, so they do
  // not touch.
  p.fillPath(arrow, pal.color(QPalette::ButtonText));
  // Grip dots between the arrows.
  for (int k = -2; k <= 2; ++k) p.fillRect(QRectF(cx - 1, cy + 6 * k - 1, 2, 2), pal.color(QPalette::Dark));
}

}  // namespace zolt::app
