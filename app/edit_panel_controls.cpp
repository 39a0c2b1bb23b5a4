/*
 * Builds the right-hand panel's widgets in code, stores them in the main window's fields, and
 * turns their signals into changes of the document's settings or calls on the active editor. A
 * mouse event comes from the edit view as a signal, goes by the current tab to an editor or to the
 * sculpt map functions, and the release pushes the undo step. Keys, the wheel and the resizing of
 * the tab area arrive through the event filter instead. The handlers share flags kept in the main
 * window: one mutes the scroll bars while code moves them, one drops input while an editor is
 * busy, one marks a running left-button gesture. Build must run before the refresh methods, since
 * most of them use its widgets without a null check.
 */
#include "edit_panel_controls.h"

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

#include "edit_view.h"
#include "main_window.h"
#include "preview_pane.h"
#include "sculpt_map_view.h"

namespace zolt::app {

namespace {

// Controls that take typed text: the keys they use are theirs.
bool IsTextBox(const QWidget* w) {
  // Climbs the parents because the focus may sit in an inner child of a control. The first combo
  // box met decides by being editable, and the climb stops at the window, so a text box beyond it
  // has no say.
  for (; w; w = w->parentWidget()) {
    if (qobject_cast<const QLineEdit*>(w) || qobject_cast<const QAbstractSpinBox*>(w) ||
        qobject_cast<const QTextEdit*>(w) || qobject_cast<const QPlainTextEdit*>(w))
      return true;
    if (auto* c = qobject_cast<const QComboBox*>(w)) return c->isEditable();
    if (w->isWindow()) break;
  }
  return false;
}

// The keys of Zoom In and Zoom Out: Ctrl with "=", "+" or "-", or the
// keypad's plus and minus.
bool IsZoomKey(const QKeyEvent* e) {
  const int k = e->key();
  // Either modifier is enough: Ctrl with "-" passes, and so does the keypad's minus alone, while a
  // bare "-" on the main keys fails and stays ordinary typing.
  if (k != Qt::Key_Equal && k != Qt::Key_Plus && k != Qt::Key_Minus) return false;
  return e->modifiers().testAnyFlags(Qt::ControlModifier | Qt::KeypadModifier);
}

QLabel* ColouredLabel(const QString& text, const QString& colour, QWidget* parent) {
  auto* l = new QLabel(text, parent);
  l->setStyleSheet("color: " + colour + ";");
  return l;
}

}  // namespace

// Creates the widgets top to bottom, then connects them. The splitter and the size boxes must
// exist already: the panel becomes a child of the splitter, and the size boxes are searched for
// their line edits at the end. The widgets are owned by their Qt parents; the window's fields just
// point at them.
void EditPanelControls::Build() {
  // ---- Right panel: menus, tabs, edit view, bottom row.
  w_.EditPanel = new QWidget(w_.PaneSplitter);
  w_.EditPanel->setObjectName("EditPanel");
  // The panel itself can hold the keyboard focus. The handlers below hand it back here after a
  // control was used, so that arrows and Space go to the editor and not to that control.
  w_.EditPanel->setFocusPolicy(Qt::StrongFocus);
  auto* l1 = new QVBoxLayout(w_.EditPanel);
  l1->setContentsMargins(0, 0, 0, 0);
  l1->setSpacing(0);
  w_.MainMenuBar = new QMenuBar(w_.EditPanel);
  // Keeps the menu bar inside the panel on platforms that would otherwise move it to the top of
  // the screen.
  w_.MainMenuBar->setNativeMenuBar(false);
  l1->addWidget(w_.MainMenuBar);
  w_.TabBar = new QTabBar(w_.EditPanel);
  w_.TabBar->addTab("GRAVON");
  w_.TabBar->addTab("ZOLT");
  w_.TabBar->addTab("Bitmap");
  w_.TabBar->setExpanding(false);
  w_.TabBar->setFocusPolicy(Qt::NoFocus);
  l1->addWidget(w_.TabBar);
  w_.TabArea = new QWidget(w_.EditPanel);
  w_.TabArea->setObjectName("TabArea");
  // The tab area has no layout of its own; its resize events reach FilterEvent, which places the
  // view and the scroll bars by hand.
  w_.TabArea->installEventFilter(&w_);
  l1->addWidget(w_.TabArea, 1);
  w_.EditArea = new EditViewWidget(w_.TabArea);
  w_.ScrollBarH = new QScrollBar(Qt::Horizontal, w_.TabArea);
  w_.ScrollBarV = new QScrollBar(Qt::Vertical, w_.TabArea);
  for (QScrollBar* sb : {w_.ScrollBarH, w_.ScrollBarV}) {
    // The menu pointer is tested when the menu is requested, so the popup may be created after
    // this runs.
    sb->setContextMenuPolicy(Qt::CustomContextMenu);
    sb->setFocusPolicy(Qt::NoFocus);
    connect(sb, &QScrollBar::customContextMenuRequested, this,
            [this, sb](const QPoint& p) { if (w_.PopupScroll) w_.PopupScroll->popup(sb->mapToGlobal(p)); });
  }
  connect(w_.ScrollBarH, &QScrollBar::valueChanged, this, [this](int v) { ScrollBarChange(true, v); });
  connect(w_.ScrollBarV, &QScrollBar::valueChanged, this, [this](int v) { ScrollBarChange(false, v); });
  connect(w_.EditArea, &EditViewWidget::mousePressed, this, &EditPanelControls::ImageMouseDown);
  connect(w_.EditArea, &EditViewWidget::mouseMoved, this, &EditPanelControls::ImageMouseMove);
  connect(w_.EditArea, &EditViewWidget::mouseReleased, this, &EditPanelControls::ImageMouseUp);
  connect(w_.EditArea, &EditViewWidget::pixelScaleChanged, this, &EditPanelControls::RefreshEditView);
  // Connected after the tabs were added: adding the first tab already emits currentChanged, and
  // TabChange would then use bottom controls that do not exist yet.
  connect(w_.TabBar, &QTabBar::currentChanged, this, &EditPanelControls::TabChange);

  auto* bottom = new QWidget(w_.EditPanel);
  auto* lb = new QHBoxLayout(bottom);
  lb->setContentsMargins(4, 2, 4, 2);
  lb->setSpacing(6);
  l1->addWidget(bottom);

  // Ranges are set here before any valueChanged is connected, so a range that moves the starting
  // value, such as 1 to 127 lifting 0 to 1, writes nothing into the settings.
  auto slider = [&](int lo, int hi) {
    auto* s = new QSlider(Qt::Horizontal, bottom);
    s->setRange(lo, hi);
    s->setPageStep(4);
    s->setTickInterval(4);
    s->setTickPosition(QSlider::TicksBelow);
    s->setMinimumWidth(90);
    return s;
  };
  // GRAVON: Edit Level, thickness, Side.
  w_.EditLevelLabel = new QLabel(tr("Edit Level"), bottom);
  w_.EditLevelBox = new QComboBox(bottom);
  w_.EditLevelBox->addItems({"Near", "Middle", "Far"});
  w_.EditLevelBox->setCurrentIndex(1);
  w_.LBThickness = new QLabel(tr("Overall Thickness"), bottom);
  w_.ThicknessSlider = slider(0, 255);
  w_.LBReliefHeight = new QLabel(tr("Relief Height"), bottom);
  w_.ReliefHeightSlider = slider(0, 255);
  w_.SideButton = new QPushButton("Side\n0", bottom);
  w_.SideButton->setFocusPolicy(Qt::NoFocus);
  // One row of controls per tab; only the current tab's row shows.
  QHBoxLayout* rows[3];
  // The row's index is the tab's index. The tab constants pick the row here and EditPaneUpdate
  // compares them with the same index, so the order of the tabs above and these constants must
  // agree.
  for (int k = 0; k < 3; ++k) {
    w_.BottomRow[k] = new QWidget(bottom);
    rows[k] = new QHBoxLayout(w_.BottomRow[k]);
    rows[k]->setContentsMargins(0, 0, 0, 0);
    rows[k]->setSpacing(6);
    lb->addWidget(w_.BottomRow[k], 1);
  }
  // A caption over its control, as one column of a tab's row.
  auto column = [&](int tab, QWidget* caption, QWidget* control, int stretch) {
    auto* box = new QVBoxLayout;
    box->addWidget(caption);
    box->addWidget(control);
    rows[tab]->addLayout(box, stretch);
  };
  column(tabGravon, w_.EditLevelLabel, w_.EditLevelBox, 0);
  column(tabGravon, w_.LBThickness, w_.ThicknessSlider, 1);
  column(tabGravon, w_.LBReliefHeight, w_.ReliefHeightSlider, 1);
  rows[tabGravon]->addWidget(w_.SideButton);
  // ZOLT: pen height, width, type.
  w_.LBPenHeight = new QLabel(bottom);
  w_.PenHeightSlider = slider(0, 255);
  w_.LBPenWidth = new QLabel(bottom);
  w_.PenWidthSlider = slider(1, 127);
  column(tabZolt, w_.LBPenHeight, w_.PenHeightSlider, 1);
  column(tabZolt, w_.LBPenWidth, w_.PenWidthSlider, 1);
  w_.PenGroup = new QButtonGroup(&w_);
  w_.PenGroup->setExclusive(true);
  // The order is that of the pen types: a button's position becomes its group id, and the id is
  // stored as PenType.
  const char* penText[3] = {"Abs", "Rel", "Blur"};
  const char* penHint[3] = {"Absolute Height", "Relative Height", "Gaussian Blur"};
  auto* pens = new QHBoxLayout;
  pens->setSpacing(2);
  for (int k = 0; k < 3; ++k) {
    w_.SpeedButton[k] = new QToolButton(bottom);
    w_.SpeedButton[k]->setText(penText[k]);
    w_.SpeedButton[k]->setToolTip(penHint[k]);
    w_.SpeedButton[k]->setCheckable(true);
    w_.SpeedButton[k]->setMinimumSize(40, 32);
    w_.SpeedButton[k]->setFocusPolicy(Qt::NoFocus);
    w_.PenGroup->addButton(w_.SpeedButton[k], k);
    pens->addWidget(w_.SpeedButton[k]);
  }
  rows[tabZolt]->addLayout(pens);
  // Bitmap: the three read-outs.
  w_.LBCellX = ColouredLabel("000", "#ff0000", bottom);
  w_.LBCellY = ColouredLabel("000", "#00c000", bottom);
  w_.LBCellZ = ColouredLabel("000", "#0000ff", bottom);
  // One minimum width for the three read-outs, so that they hold their place when digits change to
  // dashes.
  for (QLabel* l : {w_.LBCellX, w_.LBCellY, w_.LBCellZ}) {
    QFont f = l->font();
    f.setPointSize(f.pointSize() + 4);
    f.setBold(true);
    l->setFont(f);
    l->setMinimumWidth(48);
    rows[tabBitmap]->addWidget(l);
  }
  rows[tabBitmap]->addStretch(1);
  bottom->setMinimumHeight(52);

  // Both sliders share one handler because the two values limit each other and must be read
  // together.
  connect(w_.ThicknessSlider, &QSlider::valueChanged, this, &EditPanelControls::TrackBarThicknessChange);
  connect(w_.ReliefHeightSlider, &QSlider::valueChanged, this, &EditPanelControls::TrackBarThicknessChange);
  connect(w_.PenHeightSlider, &QSlider::valueChanged, this, [this] { TrackBarPenChange(2); });
  connect(w_.PenWidthSlider, &QSlider::valueChanged, this, [this] { TrackBarPenChange(3); });
  // activated comes from a choice by the user, not from setCurrentIndex, so refreshing the box
  // from the settings does not write back.
  connect(w_.EditLevelBox, &QComboBox::activated, this, &EditPanelControls::CBEvChange);
  connect(w_.SideButton, &QPushButton::clicked, this, &EditPanelControls::SideClick);
  // idClicked fires on a click but not on setChecked, so RefreshPenType may check a button without
  // coming back here. PenType must be stored first, since the refresh reads it.
  connect(w_.PenGroup, &QButtonGroup::idClicked, this, [this](int id) {
    w_.doc_->settings.PenType = id;
    RefreshPenType();
  });
  connect(w_.PaneSplitter, &QSplitter::splitterMoved, this, [this] { w_.SplitterMoved(); });
  // The keyboard goes back to the edit view once a size is confirmed with
  // Enter (or a bar is released: the window's event filter), so that the
  // shortcuts, arrows and Space reach it.
  for (QDoubleSpinBox* box : w_.SizeBox)
    if (auto* edit = box->findChild<QLineEdit*>())
      connect(edit, &QLineEdit::returnPressed, w_.EditPanel, [this] { w_.EditPanel->setFocus(); });

}

// Places the view and the bars by hand and redraws. With a width of 600 and a bar extent of 16,
// the view is 580 wide, the vertical bar covers 580 to 596 and 4 pixels stay free. An area smaller
// than the bars gives a size of 0, not a negative one.
void EditPanelControls::LayoutTabArea() {
  const int w = w_.TabArea->width(), h = w_.TabArea->height();
  const int sb = w_.style()->pixelMetric(QStyle::PM_ScrollBarExtent);
  const int iw = std::max(0, w - sb - 4), ih = std::max(0, h - sb - 4);
  w_.EditArea->setGeometry(0, 0, iw, ih);
  w_.ScrollBarH->setGeometry(0, ih, iw, sb);
  w_.ScrollBarV->setGeometry(iw, 0, sb, ih);
  RefreshEditView();
}

void EditPanelControls::RefreshEditView() {
  // Resize events can arrive while the window is still being built; until the view and the
  // operations exist there is nothing to draw with.
  if (!w_.EditArea || !w_.ops_) return;
  w_.Guard(
      [&] {
        // The ratio is passed on before anything is drawn, because the canvas is measured in
        // device pixels and the drawing below must match it.
        w_.Project().SetPixelScale(w_.EditArea->PixelScale());
        Canvas& c = w_.EditArea->ViewCanvas();
        if (w_.TabIndex() == tabBitmap) {
          DrawSculptMapView(*w_.doc_, w_.doc_->grid, c);
        } else {
          ReliefEditor& ed = w_.Editor();
          // The redraw routine is a member pointer held by the editor; while it is null the
          // picture is not redrawn at this step.
          if (ed.FullRedraw) (ed.*ed.FullRedraw)(w_.doc_->grid, c);
          if (w_.TabIndex() == tabGravon)
            RefreshEditLevelBox();
          else
            ed.DrawInit(w_.EditArea);
        }
        // Drawing goes into the canvas's picture; this shows it, so it comes last.
        w_.EditArea->Present();
      },
      true);
}

// Brings the panel in line with the current tab and project: sets the editor up for the grid,
// shows the tab's controls, reloads their values and redraws. It leaves the scroll bars alone, so
// a caller that needs them moved calls ScrollBarUpdate afterwards.
void EditPanelControls::EditPaneUpdate() {
  const int tab = w_.TabIndex();
  if (tab != tabBitmap) w_.Guard([&] { w_.Editor().Setup(w_.doc_->grid); }, true);
  const bool gravon = tab == tabGravon, zolt = tab == tabZolt, bitmap = tab == tabBitmap;
  for (QWidget* w : std::initializer_list<QWidget*>{w_.LBThickness, w_.LBReliefHeight, w_.ThicknessSlider, w_.ReliefHeightSlider, w_.EditLevelLabel, w_.EditLevelBox, w_.SideButton})
    w->setVisible(gravon);
  // Just the two-sided types have another side to turn to.
  w_.SideButton->setEnabled(w_.ZoltType() == ntHCylin || w_.ZoltType() == ntHSpher);
  RefreshSideButton();
  for (QWidget* w : std::initializer_list<QWidget*>{w_.SpeedButton[0], w_.SpeedButton[1], w_.SpeedButton[2], w_.PenHeightSlider,
                                                    w_.PenWidthSlider, w_.LBPenHeight, w_.LBPenWidth})
    w->setVisible(zolt);
  if (zolt) {
    RefreshPenType();
    RefreshPenWidthLabel();
  }
  for (QWidget* w : std::initializer_list<QWidget*>{w_.LBCellX, w_.LBCellY, w_.LBCellZ}) w->setVisible(bitmap);
  for (int k = 0; k < 3; ++k) w_.BottomRow[k]->setVisible(k == tab);
  RefreshEditView();
}

// Checks the button of the current pen and loads that pen's stored depth and width into the
// sliders.
void EditPanelControls::RefreshPenType() {
  Settings& s = w_.doc_->settings;
  const int t = std::clamp(s.PenType, 0, 2);
  w_.SpeedButton[t]->setChecked(true);
  // Without the blockers a new range would corrupt the settings: going from a depth of 200 to the
  // blur pen, the range 0 to 30 cuts the slider to 30, and TrackBarPenChange would store 30 as the
  // blur's depth, because PenType has already changed.
  const QSignalBlocker b2(w_.PenHeightSlider), b3(w_.PenWidthSlider);
  switch (t) {
    case penAbsolute: w_.PenHeightSlider->setRange(0, 255); break;
    case penRelative: w_.PenHeightSlider->setRange(-127, 127); break;
    default: w_.PenHeightSlider->setRange(0, 30); break;  // the blur's degree in tenths
  }
  w_.PenHeightSlider->setValue(s.PenDepth[t]);
  w_.PenWidthSlider->setValue(s.PenWidth[t]);
  // The blocked slider signal cannot update this caption, so it is set here.
  RefreshPenHeightLabel();
}

// The blur's depth is stored in tenths and shown as a decimal: 15 reads "Degree:1.5". The other
// pens show the stored number.
void EditPanelControls::RefreshPenHeightLabel() {
  const Settings& s = w_.doc_->settings;
  const int t = std::clamp(s.PenType, 0, 2);
  if (t != penBlur)
    w_.LBPenHeight->setText("Pen Height:" + QString::number(s.PenDepth[t]));
  else
    w_.LBPenHeight->setText("Degree:" + QString::number(s.PenDepth[t] / 10.0, 'f', 1));
}

void EditPanelControls::RefreshPenWidthLabel() {
  const Settings& s = w_.doc_->settings;
  w_.LBPenWidth->setText("Pen Width:" + QString::number(s.PenWidth[std::clamp(s.PenType, 0, 2)]));
}

// The inverse of CBEvChange's table; a level that is neither near nor far shows as the middle
// entry.
void EditPanelControls::RefreshEditLevelBox() {
  const int lv = w_.doc_->settings.EditLevel;
  const QSignalBlocker b(w_.EditLevelBox);
  w_.EditLevelBox->setCurrentIndex(lv == levelNear ? 0 : lv == levelFar ? 2 : 1);
}

void EditPanelControls::RefreshSideButton() { w_.SideButton->setText("Side\n" + QString::number(w_.Editor().side)); }
// Turns slider positions 0 to 255 into sizes 0 to 2, so 128 gives about 1.004. While isFirst is
// set, the settings are kept and the sliders are not read.
void EditPanelControls::TrackBarThicknessChange() {
  Settings& s = w_.doc_->settings;
  if (!w_.isFirst) {
    s.OverallThickness = w_.ThicknessSlider->value() / 255.0 * 2;
    s.ReliefHeight = w_.ReliefHeightSlider->value() / 255.0 * 2;
    w_.EditPanel->setFocus();
  }
  // The relief height may not be less than the overall thickness. With thickness at 150, dragging
  // the relief slider to 100 sets the relief back to 150 / 255 * 2, about 1.18, and its slider to
  // 150. The blocker keeps that move from calling this handler again.
  if (s.OverallThickness > s.ReliefHeight) {
    s.ReliefHeight = s.OverallThickness;
    const QSignalBlocker b(w_.ReliefHeightSlider);
    w_.ReliefHeightSlider->setValue(w_.ThicknessSlider->value());
  }
  CommandResult r;
  w_.Guard([&] { r = w_.ops_->ThicknessChanged(); });
  // The mesh is marked as changed whatever ThicknessChanged reported.
  r.changed |= kChangedMesh;
  if (w_.isFirst) r.changed &= ~kChangedView;  // the window draws once it is shown
  w_.Apply(r);
}

// A value of 2 means the depth slider, anything else the width slider. Values are stored per pen
// type, so switching pens brings back the numbers last used with that pen.
void EditPanelControls::TrackBarPenChange(int which) {
  Settings& s = w_.doc_->settings;
  const int t = std::clamp(s.PenType, 0, 2);
  if (which == 2) {
    s.PenDepth[t] = w_.PenHeightSlider->value();
    w_.EditPanel->setFocus();
    RefreshPenHeightLabel();
  } else {
    s.PenWidth[t] = w_.PenWidthSlider->value();
    w_.EditPanel->setFocus();
    RefreshPenWidthLabel();
  }
}

void EditPanelControls::CBEvChange(int index) {
  const EditLevel levels[3] = {levelNear, levelMiddle, levelFar};  // the list's order
  w_.doc_->settings.EditLevel = levels[std::clamp(index, 0, 2)];
  w_.EditPanel->setFocus();
}

void EditPanelControls::TabChange(int) {
  // This comes first because it sets up the editor of the new tab, which ScrollBarUpdate then asks
  // for its position.
  EditPaneUpdate();
  ScrollBarUpdate();
}

void EditPanelControls::SideClick() {
  // Rotate Object: the two-sided types turn to their other side.
  // A switch that moves nothing is no undo step and no change.
  CommandResult r;
  if (!w_.Guard([&] { r = w_.ops_->Side(); })) return;
  w_.Apply(r);
  w_.EditPanel->setFocus();
}

// Sets the bars to one of two modes. Smart bars have five positions and rest at 2, so a move away
// from the centre is a relative step; plain bars hold a position from 0 to 100. The flag is off
// meanwhile, because new ranges and values emit valueChanged and would scroll the picture.
void EditPanelControls::ScrollBarSet() {
  w_.isScrollBarChange = false;
  for (QScrollBar* sb : {w_.ScrollBarH, w_.ScrollBarV}) {
    if (w_.doc_->settings.SmartScrollBar) {
      sb->setRange(0, 4);
      sb->setPageStep(1);
      sb->setSingleStep(1);
      sb->setValue(2);
    } else {
      sb->setRange(0, 100);
      sb->setPageStep(10);
      sb->setSingleStep(1);
    }
  }
  w_.isScrollBarChange = true;
  ScrollBarUpdate();
}

void EditPanelControls::ScrollBarUpdate() {
  // Smart bars rest at the centre and show no position, so there is nothing to update.
  if (w_.doc_->settings.SmartScrollBar) return;
  w_.isScrollBarChange = false;
  // The middle is the starting value handed to the calls below, which take both numbers as output.
  int x = 50, y = 50;
  if (w_.TabIndex() == tabBitmap)
    GetSculptMapScroll(*w_.doc_, w_.doc_->grid, x, y);
  else
    w_.Editor().Scroll1Update(x, y);
  w_.ScrollBarH->setValue(x);
  w_.ScrollBarV->setValue(y);
  w_.isScrollBarChange = true;
}

// Smart mode turns the distance from the centre into a step: an arrow click moves 2 to 3, the bar
// is put back to 2 and ScrollStep gets 1. In plain mode the value is an absolute position for the
// tab's view. Changes made by code are dropped through the flag.
void EditPanelControls::ScrollBarChange(bool horizontal, int value) {
  if (!w_.isScrollBarChange) return;
  if (w_.doc_->settings.SmartScrollBar) {
    const int d = value - 2;
    if (d == 0) return;
    // The bar is recentred before scrolling, so the next click has room to move again. The flag
    // mutes the signal this setValue sends.
    w_.isScrollBarChange = false;
    (horizontal ? w_.ScrollBarH : w_.ScrollBarV)->setValue(2);
    w_.isScrollBarChange = true;
    if (horizontal)
      ScrollStep(d, 0);
    else
      ScrollStep(0, d);
    return;
  }
  w_.Guard([&] {
    if (w_.TabIndex() == tabBitmap)
      SetSculptMapScroll(*w_.doc_, w_.doc_->grid, horizontal ? SculptMapAxis::I : SculptMapAxis::J, value);
    else if (horizontal)
      w_.Editor().Scroll1H(value);
    else
      w_.Editor().Scroll1V(value);
  });
  RefreshEditView();
}

// Scrolls by relative steps. The view's size goes along in device pixels, the unit the picture is
// drawn in; the sculpt map takes one extent, the width when the step is horizontal.
void EditPanelControls::ScrollStep(int dx, int dy) {
  w_.Guard([&] {
    const QSize size = w_.EditArea->DeviceSize();
    if (w_.TabIndex() == tabBitmap)
      ScrollSculptMapView(*w_.doc_, dx, dy, dx != 0 ? size.width() : size.height());
    else
      w_.Editor().Scroll0(dx, dy, size.width(), size.height());
  });
  RefreshEditView();
}

// Starts a gesture with the left button or opens the tab's context menu with the right one; Bitmap
// has no such menu. Space is not among Qt's modifiers, so its state is filled in from the window's
// own tracking.
void EditPanelControls::ImageMouseDown(Qt::MouseButton button, ShiftState shift, int x, int y, QPoint global) {
  shift.space = w_.spaceDown_;
  const int tab = w_.TabIndex();
  if (button == Qt::LeftButton) {
    if (tab == tabBitmap) {
      w_.Guard([&] { SculptMapViewDown(*w_.doc_, w_.EditArea, x, y); });
    } else {
      // An editor call may let further events in before it returns; a press arriving then is
      // dropped and starts no gesture.
      if (w_.isDrawing) return;
      w_.isDrawing = true;
      w_.Guard([&] {
        if (tab == tabGravon)
          w_.Editor().MouseDown(w_.doc_->grid, w_.EditArea, mbLeft, shift, x, y);
        else
          w_.Editor().DrawDown(w_.doc_->grid, w_.EditArea, shift, x, y);
      });
      w_.isDrawing = false;
    }
    // From here moves count as drags until ImageMouseUp clears the flag.
    w_.MouseDown = true;
  } else if (button == Qt::RightButton) {
    w_.pm = global;
    if (tab == tabGravon && w_.PopupEdit)
      w_.PopupEdit->popup(global);
    else if (tab == tabZolt && w_.PopupPen)
      w_.PopupPen->popup(global);
  }
}

// With a gesture running, the move is a drag for the tab's editor or map. Otherwise it is a hover:
// GRAVON may change the cursor, ZOLT lets its editor follow the pointer, and Bitmap shows the
// colour under it.
void EditPanelControls::ImageMouseMove(Qt::MouseButtons, ShiftState shift, int x, int y) {
  shift.space = w_.spaceDown_;
  const int tab = w_.TabIndex();
  if (w_.MouseDown) {
    if (tab == tabBitmap) {
      w_.Guard([&] { SculptMapViewMove(*w_.doc_, w_.EditArea, x, y); });
      return;
    }
    if (w_.isDrawing) return;  // a move while the editor still works is dropped
    w_.isDrawing = true;
    w_.Guard([&] {
      if (tab == tabGravon)
        w_.Editor().MouseDrag(w_.doc_->grid, w_.EditArea, shift, x, y);
      else
        w_.Editor().DrawDrag(w_.doc_->grid, w_.EditArea, shift, x, y);
    });
    w_.isDrawing = false;
    return;
  }
  if (tab == tabGravon) {
    w_.Guard([&] {
      // An empty result leaves the cursor as it is.
      if (auto c = w_.Editor().MouseHover(w_.doc_->grid, shift, x, y)) w_.EditArea->SetCursor(*c);
    });
  } else if (tab == tabZolt) {
    w_.Guard([&] { w_.Editor().DrawHover(w_.doc_->grid, w_.EditArea, shift, x, y); });
  } else {
    int r = 0, g = 0, b = 0;
    // Values are padded to three digits, 7 reading "007"; where the lookup finds no pixel, dashes
    // replace the numbers.
    if (SculptMapPixelAt(*w_.doc_, w_.doc_->grid, x, y, r, g, b)) {
      w_.LBCellX->setText(QString("%1").arg(r, 3, 10, QChar('0')));
      w_.LBCellY->setText(QString("%1").arg(g, 3, 10, QChar('0')));
      w_.LBCellZ->setText(QString("%1").arg(b, 3, 10, QChar('0')));
    } else {
      w_.LBCellX->setText("---");
      w_.LBCellY->setText("---");
      w_.LBCellZ->setText("---");
    }
  }
}

void EditPanelControls::ImageMouseUp(Qt::MouseButton button, ShiftState shift, int x, int y) {
  shift.space = w_.spaceDown_;
  // Releasing another button during a left-button gesture leaves the gesture running; a left
  // release without a recorded press does no editing.
  if (button != Qt::LeftButton || !w_.MouseDown) {
    if (button == Qt::LeftButton) w_.MouseDown = false;
    return;
  }
  const int tab = w_.TabIndex();
  if (tab == tabGravon) {
    bool band = false;
    // The editor's answer decides whether the preview is recomposed here; the texture update
    // follows in either case.
    w_.Guard([&] { band = w_.Editor().MouseUp(w_.doc_->grid, w_.EditArea, shift, x, y); });
    w_.isTexturePaint = band;
    if (band) w_.PreviewRecompose();
    w_.AutoUpdateTexture();
    w_.isMesh = true;
  } else if (tab == tabZolt) {
    w_.Guard([&] { w_.Editor().DrawUp(w_.doc_->grid, w_.EditArea, shift, x, y); });
    w_.isMesh = true;
  } else {
    w_.Guard([&] {
      SculptMapViewUp(*w_.doc_, w_.doc_->grid, nullptr, shift.shift, x, y);
      // The map's release handler can change the selection, so the editor's count is renewed
      // before the view and the preview are drawn again.
      w_.Editor().CountSelected(w_.doc_->grid);
    });
    RefreshEditView();
    w_.PreviewRecompose();
    w_.isTexturePaint = true;
  }
  // Called at the release and not during the moves, so a whole drag makes one undo step at most,
  // and none if nothing changed.
  w_.UndoPushIfChanged();
  w_.EditArea->setCursor(Qt::ArrowCursor);
  w_.MouseDown = false;
}

// Chooses the target by where the pointer is, not by which widget has the focus. The splitter's
// handle counts as the edit side: with the panel starting at 500 and a handle of 6, x from 494 on
// zooms the editor and anything left of it zooms the preview. Bitmap ignores the wheel.
void EditPanelControls::WheelAt(QPoint globalPos, int delta) {
  const QPoint inSplitter = w_.PaneSplitter->mapFromGlobal(globalPos);
  const int splitX = w_.EditPanel->geometry().left() - w_.PaneSplitter->handleWidth();
  if (inSplitter.x() >= splitX) {
    if (w_.TabIndex() == tabBitmap) return;
    w_.Guard([&] { w_.Editor().ZoomWheel(delta); });
    RefreshEditView();
    // Zooming can change the visible part, so plain bars are moved to match.
    ScrollBarUpdate();
  } else {
    try {
      w_.Preview3D->WheelZoom(delta, w_.doc_->settings.PreViewPaneScaleFactor);
    } catch (...) {
    }
  }
}

// Turns an arrow into a unit step for the editor, Up being negative y. Another key just returns
// the focus to the panel. An undo step is pushed per call if something changed.
void EditPanelControls::GravonKey(int key, Qt::KeyboardModifiers mods) {
  w_.EditPanel->setFocus();
  int dx = 0, dy = 0;
  switch (key) {
    case Qt::Key_Left: dx = -1; break;
    case Qt::Key_Up: dy = -1; break;
    case Qt::Key_Right: dx = 1; break;
    case Qt::Key_Down: dy = 1; break;
    default: return;
  }
  w_.Guard([&] { w_.Editor().MouseKey(w_.doc_->grid, dx, dy, ShiftStateOf(mods, w_.spaceDown_)); });
  w_.isMesh = true;
  RefreshEditView();
  w_.UndoPushIfChanged();
}

// Returning true ends the event here, so the watched widget does not get it; false lets it go on.
bool EditPanelControls::FilterEvent(QObject* watched, QEvent* event) {
  auto* w = qobject_cast<QWidget*>(watched);
  // isAncestorOf holds within one window, so widgets in separate dialogs are not counted and keep
  // their keys and wheel.
  const bool mine = w && (w == &w_ || w_.isAncestorOf(w));
  switch (event->type()) {
    case QEvent::ShortcutOverride:
      if (mine) {
        // A text box keeps the zoom keys ("-" and "+" are its own); taking
        // the override delivers them to it as a plain key press.
        if (IsTextBox(w) && IsZoomKey(static_cast<QKeyEvent*>(event))) {
          event->accept();
          return true;
        }
        // Qt sends this event before it looks for a matching shortcut, so the actions have their
        // current enabled state when the lookup happens.
        w_.UpdateActions();
      }
      break;
    case QEvent::Wheel:
      // The wheel is taken from the controls too, so rolling over a slider or a combo box zooms
      // and does not change its value. Menus keep theirs.
      if (mine && !qobject_cast<QMenu*>(w)) {
        auto* we = static_cast<QWheelEvent*>(event);
        WheelAt(we->globalPosition().toPoint(), we->angleDelta().y());
        return true;
      }
      break;
    case QEvent::KeyPress:
    case QEvent::KeyRelease: {
      if (!mine || qobject_cast<QMenu*>(w)) break;
      auto* ke = static_cast<QKeyEvent*>(event);
      // Space acts as a held modifier for the mouse gestures. Auto-repeats are skipped, since they
      // would report releases while the key is still down. Off the Bitmap tab the event ends here,
      // so the focused control does not react to it.
      if (ke->key() == Qt::Key_Space && !ke->isAutoRepeat()) {
        w_.spaceDown_ = event->type() == QEvent::KeyPress;
        if (w_.TabIndex() != tabBitmap) return true;
        break;
      }
      const int k = ke->key();
      const bool arrow = k == Qt::Key_Left || k == Qt::Key_Right || k == Qt::Key_Up || k == Qt::Key_Down;
      // Presses are swallowed as well as releases, so a focused slider or text box does not move
      // with the arrows on GRAVON. A release during a mouse gesture does nothing.
      if (w_.TabIndex() == tabGravon && arrow) {
        // The keys act on release, once per press (auto-repeat releases are dropped).
        if (event->type() == QEvent::KeyRelease && !ke->isAutoRepeat() && !w_.MouseDown) GravonKey(k, ke->modifiers());
        return true;
      }
      break;
    }
    case QEvent::Paint:
      // The window paints the strip itself; returning true keeps the widget's own painting from
      // following.
      if (watched == w_.CollapseStrip) {
        w_.PaintStrip();
        return true;
      }
      break;
    case QEvent::MouseButtonRelease:
      if (watched == w_.CollapseStrip && static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
        w_.StripClick();
        return true;
      }
      if (watched == w_.ThicknessSlider || watched == w_.ReliefHeightSlider || watched == w_.PenHeightSlider || watched == w_.PenWidthSlider)
        QTimer::singleShot(0, w_.EditPanel, [this] { w_.EditPanel->setFocus(); });  // after the bar's own release
      break;
    case QEvent::Resize:
      if (watched == w_.TabArea) LayoutTabArea();
      break;
    default: break;
  }
  return false;
}

}  // namespace zolt::app
