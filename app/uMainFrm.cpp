/*
 * Runs the main window: it routes mouse, wheel, keys and controls to the current editor or the
 * sculpt map view, and keeps the tab's picture, the 3D preview and the undo history in step with
 * the project. The shared state is doc_, with the grid, images and settings; the editors change it
 * and the window refreshes from it. ImageDisp redraws the tab at once, while preview work is
 * requested through isMesh, isTxPaint and isInitTx and done later by IdleJob, one job per pass of
 * the event loop. The constructor's order matters: document, settings, widgets, project, and the
 * application-wide event filter last.
 */
#include "uMainFrm.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QDoubleSpinBox>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextEdit>
#include <QMenu>
#include <QMatrix4x4>
#include <QMenuBar>
#include <QPainter>
#include <QPainterPath>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollBar>
#include <QSettings>
#include <QSlider>
#include <QSplitter>
#include <QStatusBar>
#include <QTabBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWheelEvent>
#include <cmath>

#include "uEditView.h"
#include "uError.h"
#include "uFileUtil.h"
#include "uPreviewGL.h"
#include "uQtCanvas.h"
#include "uQtSettingsStore.h"
#include "uRangeSpinBox.h"
#include "uResources.h"
#include "uRound.h"
#include "uScPrim.h"
#include "uSculptLoad.h"
#include "uSculptMapView.h"
#include "uSettings.h"
#include "uSlPreview.h"
#include "uTexture.h"
#include "uUBuf.h"

namespace zolt::app {

namespace {

constexpr int kPanel0Width = 337;
constexpr int kStripWidth = 9;
const int kStatusWidths[4] = {150, 50, 250, 250};
constexpr int kNoteMilliseconds = 30000;  // how long a note stays in the status bar

QString FileNameOf(const QString& fn) { return QFileInfo(fn).fileName(); }
QString FullPathOf(const QString& fn) { return QDir::toNativeSeparators(QFileInfo(fn).absoluteFilePath()); }

// Controls that take typed text: the keys they use are theirs.
bool IsTextBox(const QWidget* w) {
  // Walks up the parents because the focus may sit on an inner part, such as the line edit of a
  // spin box or the viewport of a text edit. The walk ends at the window itself, and a combo box
  // counts as a text box only when it is editable.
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
  if (k != Qt::Key_Equal && k != Qt::Key_Plus && k != Qt::Key_Minus) return false;
  // A plain "-" or "+" from the main key block fails this test and stays ordinary typing; the same
  // key with Ctrl, or from the keypad, passes.
  return e->modifiers().testAnyFlags(Qt::ControlModifier | Qt::KeypadModifier);
}

// A status bar panel that shows what fits: the caption before the first
// ":" stays, the rest (a file name) loses its middle to an ellipsis. The
// full text stays the label's text; the window puts the full path in the
// tooltip.
class TStatusPanel : public QLabel {
 public:
  using QLabel::QLabel;

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    drawFrame(&p);
    const QRect r = contentsRect().adjusted(3, 0, -3, 0);
    const QString all = text();
    // "Texture:oak.png" has its colon at index 7, so the head is the 8 characters "Texture:" and
    // "oak.png" gets the width that is left. A text without a colon, such as "32x32", has an empty
    // head and is elided as a whole.
    const int colon = all.indexOf(':');
    const QString head = colon < 0 ? QString() : all.left(colon + 1);
    const QFontMetrics fm = fontMetrics();
    const QString tail = fm.elidedText(all.mid(head.size()), Qt::ElideMiddle, std::max(0, r.width() - fm.horizontalAdvance(head)));
    p.setPen(palette().color(QPalette::WindowText));
    p.drawText(r, Qt::AlignLeft | Qt::AlignVCenter, head + tail);
  }
};

QLabel* ColouredLabel(const QString& text, const QString& colour, QWidget* parent) {
  auto* l = new QLabel(text, parent);
  l->setStyleSheet("color: " + colour + ";");
  return l;
}

}  // namespace

// ---------------------------------------------------------------------------
// Creation and destruction

TMainFrm::TMainFrm(TMainFrmOptions options) : QMainWindow(nullptr), opts_(std::move(options)) {
  InitResources();
  host_ = opts_.host ? std::move(opts_.host) : NewDialogHost();
  // The settings are part of the document, so it has to exist before they are loaded below.
  doc_ = NewDocument();

  // 1. Flags; raising a refresh flag arms the deferred-job timer.
  idleTimer_.setSingleShot(true);
  // A zero-interval single shot fires once the event loop has dealt with what is waiting, so
  // several requests made in one handler end in one start of IdleJob.
  idleTimer_.setInterval(0);
  connect(&idleTimer_, &QTimer::timeout, this, &TMainFrm::IdleJob);
  for (TIdleFlag* f : {&isTxPaint, &isMesh, &isInitTx}) f->OnRaise([this] { RequestIdle(); });
  isTxPaint = false;
  isMesh = false;
  MouseDown = isDrawing = false;
  // Stays true until the first showEvent. Meanwhile TrackBarThicknessChange leaves the loaded
  // thickness settings alone instead of reading them back from the bars.
  isFirst = true;
  isScrollBarChange = true;

  // 2. Settings.
  store_ = opts_.settingsFile.isEmpty() ? OpenUserSettingsStore()
                                        : OpenSettingsStoreAt(opts_.settingsFile.toStdString());
  LoadSettingsFromStore();

  BuildLayout();
  BuildMenus();

  // 3. The five editors; 4. the start-up project; 5. the first undo state.
  project_ = std::make_unique<ZoltProject>(*doc_);
  BuildDesktop();
  ProjectInit(ntSphere, true, 33, 33);
  // Starts the history at the finished start-up project, after ProjectInit has pushed states of
  // its own.
  NewHistory();

  // 6. The file named on the command line.
  if (!opts_.openFile.isEmpty() && QFileInfo(opts_.openFile).isFile()) OpenStartFile(opts_.openFile);
  SetModified(false);

  // 7. The preview pane at the width the user left it (dragged in an earlier
  // run), else at its initial width, which "PreView Width" then takes.
  if (store_->Read("Setup", "PreView Width")) {
    // The stored width goes to the left pane and the rest to the editor: 337 in a window 900 wide
    // gives 337 and 563. A stored width larger than the window leaves 0 for the right side instead
    // of a negative size.
    const int w = doc_->settings.PreViewWidth;
    Splitter1->setSizes({w, std::max(0, width() - w)});
  } else {
    doc_->settings.PreViewWidth = kPanel0Width;
  }

  // 9. The frame cube.
  CBCubeDisp->setChecked(doc_->settings.CubeOnPreview);
  if (GLSceneViewer1) GLSceneViewer1->SetFrameVisible(doc_->settings.CubeOnPreview);
  BMDSpinEditSet();

  // 10. The thickness bars.
  TrackBar0->setValue(RoundEven(doc_->settings.ScThickness0 / 2 * 255));
  TrackBar1->setValue(RoundEven(doc_->settings.ScThickness1 / 2 * 255));

  // 11. The save dialog asks before overwriting only when the program
  // itself does not rename.
  setProperty("zoltOverwritePrompt", doc_->settings.FileOverWrite);
  // 12. The window's state; 13. scroll bars and the tab's controls.
  if (doc_->settings.MaximizedWindow) setWindowState(windowState() | Qt::WindowMaximized);
  ScrollBarSet();
  EditPaneUpdate();

  // Installed last because the filter sees the events of the whole application and uses the
  // editors, bars and panels built above.
  qApp->installEventFilter(this);
}

TMainFrm::~TMainFrm() {
  // Removed first: the filter would otherwise still be called while the document and the child
  // widgets it uses are being torn down.
  qApp->removeEventFilter(this);
  UBufFree(*doc_);
  StoreSettings();
}

void TMainFrm::LoadSettingsFromStore() {
  try {
    LoadSettings(doc_->settings, *store_);
  } catch (const std::exception&) {
    // An unreadable store leaves the defaults.
  }
}

void TMainFrm::StoreSettings() {
  try {
    // Stores the settings with the window's maximized state. A store that cannot be written is
    // passed over silently, because this also runs from the destructor, where an exception would
    // end the program.
    SaveSettings(doc_->settings, *store_, isMaximized());
  } catch (const std::exception&) {
  }
}

bool TMainFrm::Guard(const std::function<void()>& f, bool quiet) {
  // Runs f and turns any exception into a return value of false, so that none escapes into Qt's
  // event loop. What f changed before it threw is not rolled back. With quiet set no message
  // appears, which the refreshes use because they run often and would repeat the same message.
  try {
    f();
    return true;
  } catch (const std::exception& e) {
    if (!quiet) ShowError(QString::fromStdString(e.what()));
  } catch (...) {
    if (!quiet) ShowError(tr("An unexpected error stopped the operation."));
  }
  return false;
}

void TMainFrm::ShowError(const QString& text) { host_->Message(this, TMainFrmHost::boxError, "ZOLT", text); }

// ---------------------------------------------------------------------------
// Layout

void TMainFrm::BuildLayout() {
  setWindowTitle("ZOLT 4 - relief sculpted prim editor[*]");
  resize(900, 602 + 22);

  Splitter1 = new QSplitter(Qt::Horizontal, this);
  Splitter1->setChildrenCollapsible(false);
  Splitter1->setHandleWidth(4);
  setCentralWidget(Splitter1);

  // ---- Left panel: Texture menu, strip, preview, size, frame.
  Panel0 = new QWidget(Splitter1);
  Panel0->setObjectName("Panel0");
  auto* l0 = new QVBoxLayout(Panel0);
  l0->setContentsMargins(0, 0, 0, 0);
  l0->setSpacing(0);
  MenuBar0 = new QMenuBar(Panel0);
  // On platforms with a global menu bar Qt would move the menus out of the pane; here each pane
  // keeps its own menu bar, and StripClick can hide this one together with the preview.
  MenuBar0->setNativeMenuBar(false);
  l0->addWidget(MenuBar0);
  auto* row0 = new QHBoxLayout;
  row0->setContentsMargins(0, 0, 0, 0);
  row0->setSpacing(0);
  l0->addLayout(row0, 1);
  Panel2 = new QWidget(Panel0);
  Panel2->setObjectName("Panel2");
  Panel2->setFixedWidth(kStripWidth);
  Panel2->setCursor(Qt::PointingHandCursor);
  Panel2->setAttribute(Qt::WA_Hover);  // drawn lighter under the pointer
  Panel2->setToolTip(tr("Hide preview"));
  Panel2->installEventFilter(this);
  row0->addWidget(Panel2);
  auto* previewCol = new QVBoxLayout;
  previewCol->setContentsMargins(0, 0, 0, 0);
  previewCol->setSpacing(2);
  row0->addLayout(previewCol, 1);
  GLSceneViewer1 = new TPreviewGL(Panel0);
  GLSceneViewer1->setMinimumSize(10, 10);
  // The object faces the camera as the GRAVON tab shows its front: the
  // view's right is +y, its up +z, and +x (the relief) points at the camera.
  GLSceneViewer1->SetObjectPlacement(QMatrix4x4(0, 1, 0, 0,  //
                                                0, 0, 1, 0,  //
                                                1, 0, 0, 0,  //
                                                0, 0, 0, 1));
  previewCol->addWidget(GLSceneViewer1, 1);
  auto* sizeRow = new QHBoxLayout;
  sizeRow->setContentsMargins(4, 2, 4, 2);
  const char* names[3] = {"X:", "Y:", "Z:"};
  const char* colours[3] = {"#ff0000", "#00c000", "#0000ff"};
  for (int k = 0; k < 3; ++k) {
    LBSize[k] = ColouredLabel(names[k], colours[k], Panel0);
    auto* size = new TRangeSpinBox(Panel0);
    size->SetLimits(0.01, 10, 0.01, 2);
    BMDSpinEdit[k] = size;
    // Set before the signal is connected, so that building the box does not run SpinEditChange and
    // write a size into the document.
    BMDSpinEdit[k]->setValue(1);
    BMDSpinEdit[k]->setProperty("tag", k);
    sizeRow->addWidget(LBSize[k]);
    sizeRow->addWidget(BMDSpinEdit[k], 1);
    connect(BMDSpinEdit[k], &QDoubleSpinBox::valueChanged, this, [this, k](double v) { SpinEditChange(k, v); });
  }
  previewCol->addLayout(sizeRow);
  CBCubeDisp = new QCheckBox(tr("Display Frame"), Panel0);
  auto* cubeRow = new QHBoxLayout;
  cubeRow->setContentsMargins(4, 0, 4, 4);
  cubeRow->addWidget(CBCubeDisp);
  previewCol->addLayout(cubeRow);
  connect(CBCubeDisp, &QCheckBox::clicked, this, &TMainFrm::CubeDispClick);

  // ---- Right panel: menus, tabs, edit view, bottom row.
  Panel1 = new QWidget(Splitter1);
  Panel1->setObjectName("Panel1");
  // Panel1 holds the keyboard focus on behalf of the edit view, since Image1 and the tab bar take
  // none. This is why so many handlers end with Panel1->setFocus().
  Panel1->setFocusPolicy(Qt::StrongFocus);
  auto* l1 = new QVBoxLayout(Panel1);
  l1->setContentsMargins(0, 0, 0, 0);
  l1->setSpacing(0);
  MenuBar1 = new QMenuBar(Panel1);
  MenuBar1->setNativeMenuBar(false);
  l1->addWidget(MenuBar1);
  TabControl1 = new QTabBar(Panel1);
  TabControl1->addTab("GRAVON");
  TabControl1->addTab("ZOLT");
  TabControl1->addTab("Bitmap");
  TabControl1->setExpanding(false);
  TabControl1->setFocusPolicy(Qt::NoFocus);
  l1->addWidget(TabControl1);
  TabArea = new QWidget(Panel1);
  TabArea->setObjectName("TabArea");
  // The area has no layout; its Resize event reaches eventFilter, which calls LayoutTabArea to
  // place the picture and the two scroll bars by hand.
  TabArea->installEventFilter(this);
  l1->addWidget(TabArea, 1);
  Image1 = new TEditImage(TabArea);
  ScrollBarH = new QScrollBar(Qt::Horizontal, TabArea);
  ScrollBarV = new QScrollBar(Qt::Vertical, TabArea);
  for (QScrollBar* sb : {ScrollBarH, ScrollBarV}) {
    sb->setContextMenuPolicy(Qt::CustomContextMenu);
    sb->setFocusPolicy(Qt::NoFocus);
    connect(sb, &QScrollBar::customContextMenuRequested, this,
            [this, sb](const QPoint& p) { if (PopupScroll) PopupScroll->popup(sb->mapToGlobal(p)); });
  }
  connect(ScrollBarH, &QScrollBar::valueChanged, this, [this](int v) { ScrollBarChange(true, v); });
  connect(ScrollBarV, &QScrollBar::valueChanged, this, [this](int v) { ScrollBarChange(false, v); });
  connect(Image1, &TEditImage::mousePressed, this, &TMainFrm::ImageMouseDown);
  connect(Image1, &TEditImage::mouseMoved, this, &TMainFrm::ImageMouseMove);
  connect(Image1, &TEditImage::mouseReleased, this, &TMainFrm::ImageMouseUp);
  connect(Image1, &TEditImage::pixelScaleChanged, this, &TMainFrm::ImageDisp);
  // Connected after the tabs are added: the first addTab already changes the current index, and
  // TabChange would then refresh bottom-row controls and an editor that do not exist yet.
  connect(TabControl1, &QTabBar::currentChanged, this, &TMainFrm::TabChange);

  auto* bottom = new QWidget(Panel1);
  auto* lb = new QHBoxLayout(bottom);
  lb->setContentsMargins(4, 2, 4, 2);
  lb->setSpacing(6);
  l1->addWidget(bottom);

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
  LBEv = new QLabel(tr("Edit Level"), bottom);
  CBEv = new QComboBox(bottom);
  CBEv->addItems({"Near", "Middle", "Far"});
  CBEv->setCurrentIndex(1);
  LBTrack0 = new QLabel(tr("Overall Thickness"), bottom);
  TrackBar0 = slider(0, 255);
  LBTrack1 = new QLabel(tr("Relief Height"), bottom);
  TrackBar1 = slider(0, 255);
  BitBtn1 = new QPushButton("Side\n0", bottom);
  BitBtn1->setFocusPolicy(Qt::NoFocus);
  // One row of controls per tab; only the current tab's row shows.
  QHBoxLayout* rows[3];
  // The rows are indexed by tab number, the same number EditPaneUpdate compares with TabIndex() to
  // show one of them.
  for (int k = 0; k < 3; ++k) {
    BottomRow[k] = new QWidget(bottom);
    rows[k] = new QHBoxLayout(BottomRow[k]);
    rows[k]->setContentsMargins(0, 0, 0, 0);
    rows[k]->setSpacing(6);
    lb->addWidget(BottomRow[k], 1);
  }
  auto* evBox = new QVBoxLayout;
  evBox->addWidget(LBEv);
  evBox->addWidget(CBEv);
  rows[tabGravon]->addLayout(evBox);
  auto* t0 = new QVBoxLayout;
  t0->addWidget(LBTrack0);
  t0->addWidget(TrackBar0);
  rows[tabGravon]->addLayout(t0, 1);
  auto* t1 = new QVBoxLayout;
  t1->addWidget(LBTrack1);
  t1->addWidget(TrackBar1);
  rows[tabGravon]->addLayout(t1, 1);
  rows[tabGravon]->addWidget(BitBtn1);
  // ZOLT: pen height, width, type.
  LBPenHeight = new QLabel(bottom);
  TrackBar2 = slider(0, 255);
  LBPenWidth = new QLabel(bottom);
  TrackBar3 = slider(1, 127);
  auto* p0 = new QVBoxLayout;
  p0->addWidget(LBPenHeight);
  p0->addWidget(TrackBar2);
  rows[tabZolt]->addLayout(p0, 1);
  auto* p1 = new QVBoxLayout;
  p1->addWidget(LBPenWidth);
  p1->addWidget(TrackBar3);
  rows[tabZolt]->addLayout(p1, 1);
  PenGroup = new QButtonGroup(this);
  PenGroup->setExclusive(true);
  const char* penText[3] = {"Abs", "Rel", "Blur"};
  const char* penHint[3] = {"Absolute Height", "Relative Height", "Gaussian Blur"};
  auto* pens = new QHBoxLayout;
  pens->setSpacing(2);
  for (int k = 0; k < 3; ++k) {
    SpeedButton[k] = new QToolButton(bottom);
    SpeedButton[k]->setText(penText[k]);
    SpeedButton[k]->setToolTip(penHint[k]);
    SpeedButton[k]->setCheckable(true);
    SpeedButton[k]->setMinimumSize(40, 32);
    SpeedButton[k]->setFocusPolicy(Qt::NoFocus);
    // The button's id is the pen type itself, so idClicked can store it in PenType and
    // DrawTypeDisp can use it as an index.
    PenGroup->addButton(SpeedButton[k], k);
    pens->addWidget(SpeedButton[k]);
  }
  rows[tabZolt]->addLayout(pens);
  // Bitmap: the three read-outs.
  LBX2 = ColouredLabel("000", "#ff0000", bottom);
  LBY2 = ColouredLabel("000", "#00c000", bottom);
  LBZ2 = ColouredLabel("000", "#0000ff", bottom);
  for (QLabel* l : {LBX2, LBY2, LBZ2}) {
    QFont f = l->font();
    f.setPointSize(f.pointSize() + 4);
    f.setBold(true);
    l->setFont(f);
    l->setMinimumWidth(48);
    rows[tabBitmap]->addWidget(l);
  }
  rows[tabBitmap]->addStretch(1);
  bottom->setMinimumHeight(52);

  // Connected only after the ranges are set. slider(1, 127) already moves TrackBar3 from 0 to 1,
  // and with the signal connected that 1 would be stored as a pen width.
  connect(TrackBar0, &QSlider::valueChanged, this, &TMainFrm::TrackBarThicknessChange);
  connect(TrackBar1, &QSlider::valueChanged, this, &TMainFrm::TrackBarThicknessChange);
  connect(TrackBar2, &QSlider::valueChanged, this, [this] { TrackBarPenChange(2); });
  connect(TrackBar3, &QSlider::valueChanged, this, [this] { TrackBarPenChange(3); });
  connect(CBEv, &QComboBox::activated, this, &TMainFrm::CBEvChange);
  connect(BitBtn1, &QPushButton::clicked, this, &TMainFrm::SideClick);
  connect(PenGroup, &QButtonGroup::idClicked, this, [this](int id) {
    doc_->settings.PenType = id;
    DrawTypeDisp();
  });
  connect(Splitter1, &QSplitter::splitterMoved, this, &TMainFrm::SplitterMoved);
  // The keyboard goes back to the edit view once a size is confirmed with
  // Enter (or a bar is released: the window's event filter), so that the
  // shortcuts, arrows and Space reach it.
  for (QDoubleSpinBox* box : BMDSpinEdit)
    if (auto* edit = box->findChild<QLineEdit*>())
      connect(edit, &QLineEdit::returnPressed, Panel1, [this] { Panel1->setFocus(); });

  Splitter1->addWidget(Panel0);
  Splitter1->addWidget(Panel1);
  // Stretch 0 against 1: when the window is resized, the editor side takes the difference and the
  // preview keeps its width.
  Splitter1->setStretchFactor(0, 0);
  Splitter1->setStretchFactor(1, 1);
  Splitter1->setSizes({kPanel0Width, 900 - kPanel0Width});

  // ---- Status bar: four panels and the progress bar after them.
  // Each panel at least as wide as its longest value (type names, grid
  // sizes up to 256x256); the file panels elide their names.
  const QStringList longest[4] = {{"Type:Plane with border", "Type:Half Cylinder"}, {"Ratio:", "256x256"}, {}, {}};
  for (int k = 0; k < 4; ++k) {
    StatusPanel[k] = new TStatusPanel(this);
    StatusPanel[k]->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    // The table gives the smallest width. A text 160 pixels wide in a frame of width 1 needs 160 +
    // 2 + 10 = 172, so the first panel grows from 150 to 172; 6 of the 10 are the side margins
    // that paintEvent leaves.
    int width = kStatusWidths[k];
    for (const QString& t : longest[k])
      width = std::max(width, StatusPanel[k]->fontMetrics().horizontalAdvance(t) + 2 * StatusPanel[k]->frameWidth() + 10);
    StatusPanel[k]->setFixedWidth(width);
    statusBar()->addWidget(StatusPanel[k]);
  }
  StatusPanel[0]->setText("Type:");
  StatusPanel[1]->setText("Ratio:");
  StatusPanel[2]->setText("Sculpted Prim:Initial");
  StatusPanel[3]->setText("Texture:Initial");
  ProgressBar1 = new QProgressBar(this);
  ProgressBar1->setTextVisible(false);
  ProgressBar1->setRange(0, 100);
  ProgressBar1->setValue(0);
  statusBar()->addWidget(ProgressBar1, 1);
  SlLodStatus = new QLabel(this);
  SlLodStatus->setObjectName("SlLodStatus");
  SlLodStatus->hide();
  statusBar()->addPermanentWidget(SlLodStatus);
  statusBar()->setSizeGripEnabled(true);
}

void TMainFrm::BuildMenus() {
  MenuTexture = MenuBar0->addMenu(tr("&Texture"));
  MenuFile = MenuBar1->addMenu(tr("&File"));
  MenuEdit = MenuBar1->addMenu(tr("&Edit"));
  MenuView = MenuBar1->addMenu(tr("&View"));
  MenuHelp = MenuBar1->addMenu(tr("&Help"));
  PopupScroll = new QMenu(this);
  PopupEdit = new QMenu(this);
  PopupPen = new QMenu(this);
  BuildActions();
}

int TMainFrm::TabIndex() const { return TabControl1->currentIndex(); }
void TMainFrm::SetTabIndex(int index) { TabControl1->setCurrentIndex(index); }
QString TMainFrm::StatusText(int panel) const {
  // A panel number outside 0 to 3 gives an empty text.
  return panel >= 0 && panel < 4 ? StatusPanel[panel]->text() : QString();
}

void TMainFrm::resizeEvent(QResizeEvent* e) {
  QMainWindow::resizeEvent(e);
  LayoutStatusBar();
}

void TMainFrm::LayoutStatusBar() {
  // The progress bar takes what the panels leave (stretch), nothing when
  // four pixels or fewer remain.
  int used = 2;
  for (const QLabel* l : StatusPanel) used += l->width();
  // The Second Life level's words come first when they are shown.
  if (SlLodStatus && !SlLodStatus->isHidden()) used += SlLodStatus->sizeHint().width() + 8;
  ProgressBar1->setVisible(statusBar()->width() - used - 15 > 4);
}

void TMainFrm::LayoutTabArea() {
  const int w = TabArea->width(), h = TabArea->height();
  const int sb = style()->pixelMetric(QStyle::PM_ScrollBarExtent);
  // The scroll bars lie along the right and bottom edges, with 4 pixels to spare. An area of 560 x
  // 460 with bars 16 wide leaves a picture of 540 x 440, and a very small area stops at 0.
  const int iw = std::max(0, w - sb - 4), ih = std::max(0, h - sb - 4);
  Image1->setGeometry(0, 0, iw, ih);
  ScrollBarH->setGeometry(0, ih, iw, sb);
  ScrollBarV->setGeometry(iw, 0, sb, ih);
  // A new size gives Image1 a fresh white picture, so the tab has to be drawn again here.
  ImageDisp();
}

// ---------------------------------------------------------------------------
// Project and texture operations

void TMainFrm::ProjectInit(TZoltType type, bool isHDInit, int width, int height) {
  // The editor refuses a grid too small for the type before it changes anything.
  project_->ProjectInit(type, isHDInit, width, height);
  ZoltType_ = project_->ZoltType();
  // A new project may show the note about the missing picture once more.
  blankTextureNoted_ = false;
  StatusPanel[2]->setText("Sculpted Prim:Initial Data");
  StatusPanel[2]->setToolTip(QString());
  TxInit();
  isMesh = true;
  ZoltTypeDisp();
  UndoPush();
}

bool TMainFrm::ParentLoad(const QString& fn) {
  // Stays -1 when the loader throws, so an exception ends in the same error branch as a failed
  // read.
  int r = -1;
  std::string why;
  {
    // Decoding a large picture takes a while: a busy cursor and a message
    // until it is done, shown before the work starts.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const QString earlier = statusBar()->currentMessage();  // put back afterwards
    statusBar()->showMessage(tr("Reading the picture %1 ...").arg(FileNameOf(fn)));
    // Painted at once with repaint(), because the loading below blocks the event loop and an
    // ordinary update would appear only after it.
    statusBar()->repaint();
    try {
      // The reader's own message when the picture cannot be read.
      r = ParentLoadPicture(*doc_, Editor().HDIndex, fn.toStdString(), &why);
    } catch (const std::exception& e) {
      why = e.what();
    }
    // A message that was showing before comes back for 8 seconds; without one the bar is cleared.
    if (earlier.isEmpty())
      statusBar()->clearMessage();
    else
      statusBar()->showMessage(earlier, 8000);
    QApplication::restoreOverrideCursor();
  }
  if (r == 0) {
    Guard([&] { Editor().ScThicknessMod(doc_->grid); });
    StatusPanel[2]->setText("Sculpted Prim:" + FileNameOf(fn));
    StatusPanel[3]->setText("Texture:" + FileNameOf(fn));
    StatusPanel[2]->setToolTip(FullPathOf(fn));
    StatusPanel[3]->setToolTip(FullPathOf(fn));
    TxUpdate(false);
    // The texture has just been built, so a build still owed from TxInit is withdrawn; otherwise
    // IdleJob would do the same work again.
    isInitTx = false;
    isMesh = true;
    UndoPush();
  } else {
    ShowError(why.empty() ? fn + tr(": the picture could not be loaded.") : QString::fromStdString(why));
  }
  ZoltTypeDisp();
  ImageDisp();
  return r == 0;
}

void TMainFrm::TxInit() {
  Guard([&] { Editor().TxInit(); });
  PreviewRecompose();
  StatusPanel[3]->setText("Texture:Initial Data");
  StatusPanel[3]->setToolTip(QString());
  // Owes a second build: TxUpdate(true) makes the initial texture now, and IdleJob later runs
  // TxUpdate(false) unless the texture is updated by hand.
  isInitTx = true;
  TxUpdate(true);
  UndoPush();
}

bool TMainFrm::TxLoad(const QString& fn) {
  // A texture that cannot be read returns here after the message, with no undo state pushed and
  // the status panel unchanged.
  if (!Guard([&] { Editor().PBitmapSet(doc_->grid, fn.toStdString()); })) return false;
  TxUpdate(false);
  isInitTx = false;
  ImageDisp();
  StatusPanel[3]->setText("Texture:" + FileNameOf(fn));
  StatusPanel[3]->setToolTip(FullPathOf(fn));
  UndoPush();
  return true;
}

void TMainFrm::TxUpdate(bool isInit) {
  // A texture that cannot be built keeps the previous one.
  Guard([&] { Editor().TxCreate(doc_->grid, isInit, [this](int pos, int max) { Progress(pos, max); }); },
        true);
  ProgressBar1->setValue(0);
  PreviewRecompose();
  // Only asks for the transfer; IdleJob sends the finished texture to the 3D pane, once even when
  // several builds came before it.
  isTxPaint = true;
}

void TMainFrm::TxUpdateAuto() {
  // With manual updates the texture stays as it is after an edit, and the note below is not shown
  // either.
  if (doc_->settings.ManualTextureUpdate) return;
  TxUpdate(false);
  // Once per project: an edit gives a white texture until a picture is loaded.
  if (!blankTextureNoted_ && doc_->txSource.IsBlank()) {
    blankTextureNoted_ = true;
    statusBar()->showMessage(BlankTextureText(), kNoteMilliseconds);
  }
}

QString TMainFrm::BlankTextureText() const {
  return tr("The texture takes its colours from a picture, and none is loaded: load a base picture (File > "
            "Load Base Picture) or a texture (Texture > Load).");
}

void TMainFrm::Progress(int pos, int max) {
  // Guards the division. A position of 3 out of 8 gives 37.5, shown as 37.
  if (max <= 0) return;
  ProgressBar1->setValue(static_cast<int>(100.0 * pos / max));
}

void TMainFrm::PreviewRecompose() {
  Guard(
      [&] {
        TextureImages& im = doc_->images;
        QImage bmp = WrapBitmap(im.PreviewBitmap);
        QImage alpha = WrapAlpha(im.PreviewAlpha);
        // The canvases are declared after the pictures they draw into, so they are destroyed
        // before them when the block ends.
        TQtCanvas bc(bmp);
        TQtCanvas ac(alpha);
        RefreshPreviewImage(*doc_, doc_->grid, bc, ac);
      },
      true);
}

// Every change of the project records an undo state; the project counts as
// changed while the undo position is not the one of the last save or load.
void TMainFrm::UndoPush() {
  UBufPush(*doc_, Editor().HDIndex);
  ModifiedDisp();
}

void TMainFrm::UndoPushIfChanged() {
  // Called after each gesture and arrow key. When the grid still has the shape of the current undo
  // state, that state is amended instead of a new one being added, so a click that only selects
  // something does not become an undo step. A changed shape goes to UndoPush.
  if (UBufSameShape(*doc_, Editor().HDIndex))
    Guard([&] { UBufAmend(*doc_, Editor().HDIndex); }, true);
  else
    UndoPush();
}

void TMainFrm::NewHistory() {
  Guard([&] { UBufInit(*doc_, Editor().HDIndex); }, true);
  ModifiedDisp();
}

bool TMainFrm::IsModified() const { return UBufModified(*doc_); }

void TMainFrm::MarkSaved() {
  UBufMarkSaved(*doc_);
  ModifiedDisp();
}

bool TMainFrm::SculptLoad(const QString& fn) {
  SculptLoadResult r;
  // An exception from the loader is shown by Guard and ends the load with the project's window
  // state untouched.
  if (!Guard([&] { r = SculptLoadFile(*project_, fn.toStdString()); })) return false;
  if (r.status == SculptLoadResult::Ignored) {
    EditPaneUpdate();
    return false;
  }
  // Anything that is neither an OBJ nor a text file counts as a picture. The suffix is compared in
  // lower case, so "MAP.TXT" is a text file too.
  const bool picture = !r.isObj && QFileInfo(fn).suffix().toLower() != "txt";
  if (r.status == SculptLoadResult::Failed) {
    // Nothing was read: the project stays as it was (grid, texture, type,
    // history and modified mark).
    QString why = QString::fromStdString(r.error);
    if (picture) why += "\n\n" + tr("To start a relief from a picture, use File > Load Base Picture.");
    ShowError(why);
    EditPaneUpdate();
    return false;
  }
  if (r.isObj) {
    // An OBJ brings its texture along when it names one; otherwise the initial texture is made. If
    // TxLoad fails it has already shown its message, and the load of the shape goes on.
    if (!r.texture.empty())
      TxLoad(QString::fromStdString(r.texture));
    else
      TxInit();
  }
  ZoltType_ = r.type;
  if (ZoltType_ != ntNone) {
    StatusPanel[2]->setText("Sculpted Prim:" + FileNameOf(fn));
    StatusPanel[2]->setToolTip(FullPathOf(fn));
    Guard([&] { Editor().ScBKBackUp(doc_->grid); });
    TxUpdate(false);
    // The 3D pane gets the new shape later from IdleJob, not inside this call.
    isMesh = true;
    ZoltTypeDisp();
    // A loaded project has a history of its own: Undo never brings back a
    // grid of the project before it.
    NewHistory();
    AddRecentFile(fn);
    // Written back without a dialog only when saving gives the same kind of
    // file: never over a picture ZOLT did not write (it may be a photograph).
    projectFile_ = !picture || (r.zoltWritten && QFileInfo(fn).suffix().toLower() != "bmp") ? fn : QString();
    // A plain re-save replaces the files the project came from.
    const std::string file = fn.toStdString();
    // Loading "boat.obj" with a texture lists boat.obj, boat.mtl and the texture file. A text file
    // or a picture lists just itself.
    doc_->ownFiles = {file};
    if (r.isObj) {
      doc_->ownFiles.push_back(ChangeFileExt(file, ".mtl"));
      if (!r.texture.empty()) doc_->ownFiles.push_back(r.texture);
    }
  } else {
    // No usable type was read. The message comes first, then a fresh sphere replaces the project;
    // its history starts only if ProjectInit succeeded.
    if (!r.error.empty()) ShowError(QString::fromStdString(r.error));
    // A fresh project: nothing in it to lose, nothing before it to undo.
    if (Guard([&] { ProjectInit(ntSphere, false, 33, 33); })) NewHistory();
    projectFile_.clear();
  }
  EditPaneUpdate();
  // Any picture of a map's size reads as a sculpt map; one ZOLT did not
  // write may be a photograph, whose relief Load Base Picture makes.
  if (picture && !r.zoltWritten)
    statusBar()->showMessage(tr("Read \"%1\" as a sculpt map (its size is one). To start a relief from it, use "
                                "File > Load Base Picture.")
                                 .arg(FileNameOf(fn)),
                             kNoteMilliseconds);
  return r.type != ntNone;
}

// ---------------------------------------------------------------------------
// Display refreshes

void TMainFrm::ZoltTypeDisp() {
  static const char* names[] = {"Type:none", "Type:Normal", "Type:Plane", "Type:Plane with border",
                                "Type:Half Cylinder", "Type:Half Sphere"};
  // The enum's value is the index into the names; a value outside 0 to 5 falls back to
  // "Type:none".
  const int t = static_cast<int>(ZoltType_);
  StatusPanel[0]->setText(names[t >= 0 && t <= 5 ? t : 0]);
  // Counts the cells between the grid points, not the points: with CPMaxI and CPMaxJ at 33 the
  // panel reads "32x32".
  StatusPanel[1]->setText(QString::number(doc_->grid.CPMaxI - 1) + "x" + QString::number(doc_->grid.CPMaxJ - 1));
}

void TMainFrm::ImageDisp() {
  // Signals can ask for a redraw while the window is still being built; without the picture or the
  // project there is nothing to draw.
  if (!Image1 || !project_) return;
  Guard(
      [&] {
        // The scale is passed on before drawing, since Canvas() counts in device pixels and the
        // lines and handles have to suit the screen's ratio.
        project_->SetPixelScale(Image1->PixelScale());
        TCanvas& c = Image1->Canvas();
        if (TabIndex() == tabBitmap) {
          DrawSculptMapView(*doc_, doc_->grid, c);
        } else {
          TScZoltBase& ed = Editor();
          // Disp points to one of the editor's own display methods and may be null, in which case
          // this step is skipped.
          if (ed.Disp) (ed.*ed.Disp)(doc_->grid, c);
          if (TabIndex() == tabGravon)
            CBLBSet();
          else
            ed.DrawInit(Image1);
        }
        // Until this call the new drawing exists only in the picture in memory; Present() asks Qt
        // to paint it on the screen.
        Image1->Present();
      },
      true);
}

void TMainFrm::EditPaneUpdate() {
  const int tab = TabIndex();
  // The Bitmap tab shows the sculpt map and has no editor to set up. For the other two Setup comes
  // before ImageDisp at the end, so the drawing already uses the state it prepared.
  if (tab != tabBitmap) Guard([&] { Editor().Setup(doc_->grid); }, true);
  const bool gravon = tab == tabGravon, zolt = tab == tabZolt, bitmap = tab == tabBitmap;
  for (QWidget* w : std::initializer_list<QWidget*>{LBTrack0, LBTrack1, TrackBar0, TrackBar1, LBEv, CBEv, BitBtn1})
    w->setVisible(gravon);
  // Only the half cylinder and the half sphere have another side to turn to.
  BitBtn1->setEnabled(ZoltType_ == ntHCylin || ZoltType_ == ntHSpher);
  RotateBtnDisp();
  for (QWidget* w : std::initializer_list<QWidget*>{SpeedButton[0], SpeedButton[1], SpeedButton[2], TrackBar2,
                                                    TrackBar3, LBPenHeight, LBPenWidth})
    w->setVisible(zolt);
  if (zolt) {
    DrawTypeDisp();
    DrawLbelDisp();
  }
  for (QWidget* w : std::initializer_list<QWidget*>{LBX2, LBY2, LBZ2}) w->setVisible(bitmap);
  for (int k = 0; k < 3; ++k) BottomRow[k]->setVisible(k == tab);
  ImageDisp();
}

void TMainFrm::DrawTypeDisp() {
  Settings& s = doc_->settings;
  // PenType comes from the settings, so it is limited to 0..2 before it is used as an index.
  const int t = std::clamp(s.PenType, 0, 2);
  SpeedButton[t]->setChecked(true);
  // Without the blockers a new range could overwrite a setting: going from a height of 200 to the
  // blur pen limits the bar to 30, and TrackBarPenChange would store that 30 as the blur pen's own
  // value.
  const QSignalBlocker b2(TrackBar2), b3(TrackBar3);
  switch (t) {
    case 0: TrackBar2->setRange(0, 255); break;
    case 1: TrackBar2->setRange(-127, 127); break;
    default: TrackBar2->setRange(0, 30); break;
  }
  TrackBar2->setValue(s.PenDepth[t]);
  TrackBar3->setValue(s.PenWidth[t]);
  DrawTBarDisp();
}

void TMainFrm::DrawTBarDisp() {
  const Settings& s = doc_->settings;
  const int t = std::clamp(s.PenType, 0, 2);
  if (t < 2)
    LBPenHeight->setText("Pen Height:" + QString::number(s.PenDepth[t]));
  else
    LBPenHeight->setText("Degree:" + QString::number(s.PenDepth[t] / 10.0, 'f', 1));
}

void TMainFrm::DrawLbelDisp() {
  const Settings& s = doc_->settings;
  LBPenWidth->setText("Pen Width:" + QString::number(s.PenWidth[std::clamp(s.PenType, 0, 2)]));
}

void TMainFrm::CBLBSet() {
  const int lv = doc_->settings.EditLevel;
  const QSignalBlocker b(CBEv);
  // Turns the levels 1, 2 and 4 into the entries Near, Middle and Far, the reverse of the table in
  // CBEvChange. Any other level shows as Middle.
  CBEv->setCurrentIndex(lv == 1 ? 0 : lv == 4 ? 2 : 1);
}

void TMainFrm::RotateBtnDisp() { BitBtn1->setText("Side\n" + QString::number(Editor().HDIndex)); }

void TMainFrm::BMDSpinEditSet() {
  if (GLSceneViewer1)
    GLSceneViewer1->SetFrameSize(doc_->sizeFactor[0], doc_->sizeFactor[1], doc_->sizeFactor[2]);
}

// ---------------------------------------------------------------------------
// Bottom-row controls

void TMainFrm::TrackBarThicknessChange() {
  Settings& s = doc_->settings;
  // During construction the bars are being filled from the settings one after the other. Reading
  // both back at that point would replace the stored values with rounded ones, and the relief
  // height with 0 because its bar is not set yet.
  if (!isFirst) {
    s.ScThickness0 = TrackBar0->value() / 255.0 * 2;
    s.ScThickness1 = TrackBar1->value() / 255.0 * 2;
    Panel1->setFocus();
  }
  // Keeps the relief height at least as large as the overall thickness. Raising the thickness to
  // 0.8 over a height of 0.4 lifts the height to 0.8, and a relief bar dragged below the other
  // jumps back up to it.
  if (s.ScThickness0 > s.ScThickness1) {
    s.ScThickness1 = s.ScThickness0;
    // Blocked because setValue would otherwise call this method again from within itself.
    const QSignalBlocker b(TrackBar1);
    TrackBar1->setValue(TrackBar0->value());
  }
  Guard([&] {
    Editor().ScBKBackUp(doc_->grid);
    Editor().ScThicknessMod(doc_->grid);
  });
  isMesh = true;
  if (!isFirst) ImageDisp();
}

void TMainFrm::TrackBarPenChange(int which) {
  Settings& s = doc_->settings;
  // Each pen type has a depth and a width of its own, so a moved bar changes the values of the
  // current pen alone.
  const int t = std::clamp(s.PenType, 0, 2);
  if (which == 2) {
    s.PenDepth[t] = TrackBar2->value();
    Panel1->setFocus();
    DrawTBarDisp();
  } else {
    s.PenWidth[t] = TrackBar3->value();
    Panel1->setFocus();
    DrawLbelDisp();
  }
}

void TMainFrm::CBEvChange(int index) {
  static const int levels[3] = {1, 2, 4};
  // The list position is not the level: entry 2, Far, stores 4. An index of -1 is limited to 0 and
  // stores 1.
  doc_->settings.EditLevel = levels[std::clamp(index, 0, 2)];
  Panel1->setFocus();
}

void TMainFrm::SpinEditChange(int tag, double value) {
  doc_->sizeFactor[tag] = value;
  ImageDisp();
  BMDSpinEditSet();
  // The mesh is left to IdleJob, so a held spin button raises the same flag again instead of
  // rebuilding the mesh for each step inside the handler.
  isMesh = true;
}

void TMainFrm::CubeDispClick(bool checked) {
  doc_->settings.CubeOnPreview = checked;
  GLSceneViewer1->SetFrameVisible(checked);
}

void TMainFrm::SplitterMoved() {
  // While the preview is collapsed the pane is just the strip; storing that width would lose the
  // one to return to.
  if (!stripCollapsed_) doc_->settings.PreViewWidth = Panel0->width();
}

void TMainFrm::StripClick() {
  QList<int> sizes = Splitter1->sizes();
  // The sum is kept, so only the division moves: 337 and 559 make 896, collapsed this becomes 9
  // and 887, and shown again it returns to 337 and 559.
  const int total = sizes.value(0) + sizes.value(1);
  const bool collapse = !stripCollapsed_;
  for (QWidget* w : std::initializer_list<QWidget*>{GLSceneViewer1, BMDSpinEdit[0], BMDSpinEdit[1], BMDSpinEdit[2],
                                                    LBSize[0], LBSize[1], LBSize[2], CBCubeDisp, MenuBar0})
    w->setVisible(!collapse);
  stripCollapsed_ = collapse;
  Panel2->setToolTip(collapse ? tr("Show preview") : tr("Hide preview"));
  Panel2->update();
  if (collapse) {
    Panel0->setMinimumWidth(kStripWidth);
    Splitter1->setSizes({kStripWidth, total - kStripWidth});
  } else {
    const int w = doc_->settings.PreViewWidth;
    Splitter1->setSizes({w, std::max(0, total - w)});
  }
}

void TMainFrm::PaintStrip() {
  // A handle in the button colour with an arrow that points the way the
  // pane moves on a click: left to hide it, right to show it again.
  QPainter p(Panel2);
  const QPalette& pal = Panel2->palette();
  const QRect r = Panel2->rect();
  p.fillRect(r, Panel2->underMouse() ? pal.color(QPalette::Midlight) : pal.color(QPalette::Button));
  p.setPen(pal.color(QPalette::Mid));
  p.drawLine(r.topRight(), r.bottomRight());
  p.drawLine(r.topLeft(), r.bottomLeft());
  p.setRenderHint(QPainter::Antialiasing);
  const double cx = r.width() / 2.0, cy = r.height() / 2.0, half = 3.0;
  // The tip lies at cx + dir * half and the base on the opposite side. On a strip 9 wide cx is
  // 4.5, so a collapsed pane has its tip at 7.5, pointing right, and an open one at 1.5, pointing
  // left.
  const double dir = stripCollapsed_ ? 1 : -1;
  QPainterPath arrow;
  for (const double y : {cy - 24, cy + 24}) {  // two arrows around the middle
    arrow.moveTo(cx + dir * half, y);
    arrow.lineTo(cx - dir * half, y - 2 * half);
    arrow.lineTo(cx - dir * half, y + 2 * half);
    arrow.closeSubpath();
  }
  p.fillPath(arrow, pal.color(QPalette::ButtonText));
  // Grip dots between the arrows.
  for (int k = -2; k <= 2; ++k) p.fillRect(QRectF(cx - 1, cy + 6 * k - 1, 2, 2), pal.color(QPalette::Dark));
}

void TMainFrm::TabChange(int) {
  EditPaneUpdate();
  // In plain mode the bars show the position of the view in front, so they are read again after a
  // change of tab.
  ScrollBarUpdate();
}

void TMainFrm::SideClick() {
  // Rotate Object: the two-sided types turn to their other side.
  if (!Guard([&] { project_->RotateObject(); })) return;
  PreviewRecompose();
  UndoPush();
  isMesh = isTxPaint = true;
  ImageDisp();
  RotateBtnDisp();
  Panel1->setFocus();
}

// ---------------------------------------------------------------------------
// Scroll bars

void TMainFrm::ScrollBarSet() {
  // setRange and setValue emit valueChanged; with this flag off ScrollBarChange ignores them and
  // the view does not move.
  isScrollBarChange = false;
  for (QScrollBar* sb : {ScrollBarH, ScrollBarV}) {
    if (doc_->settings.SmartScrollBar) {
      // In smart mode the bar is a spring-back control, not a position: it rests at 2, and a value
      // of 0 to 4 means a step of -2 to 2.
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
  isScrollBarChange = true;
  ScrollBarUpdate();
}

void TMainFrm::ScrollBarUpdate() {
  // A smart bar always rests in its middle and has no position to show.
  if (doc_->settings.SmartScrollBar) return;
  isScrollBarChange = false;
  int x = 50, y = 50;
  if (TabIndex() == tabBitmap)
    GetSculptMapScroll(*doc_, doc_->grid, x, y);
  else
    Editor().Scroll1Update(x, y);
  ScrollBarH->setValue(x);
  ScrollBarV->setValue(y);
  isScrollBarChange = true;
}

void TMainFrm::ScrollBarChange(bool horizontal, int value) {
  if (!isScrollBarChange) return;
  if (doc_->settings.SmartScrollBar) {
    // A click on the right arrow gives the value 3, so d is 1 and ScrollStep(1, 0) follows. Before
    // that the bar is put back to 2 with the flag off, or the return would count as a step the
    // other way.
    const int d = value - 2;
    if (d == 0) return;
    isScrollBarChange = false;
    (horizontal ? ScrollBarH : ScrollBarV)->setValue(2);
    isScrollBarChange = true;
    if (horizontal)
      ScrollStep(d, 0);
    else
      ScrollStep(0, d);
    return;
  }
  Guard([&] {
    if (TabIndex() == tabBitmap)
      SetSculptMapScroll(*doc_, doc_->grid, horizontal ? TSculptMapAxis::I : TSculptMapAxis::J, value);
    else if (horizontal)
      Editor().Scroll1H(value);
    else
      Editor().Scroll1V(value);
  });
  ImageDisp();
}

void TMainFrm::ScrollStep(int dx, int dy) {
  Guard([&] {
    // Taken in device pixels, the unit in which the picture is drawn. The map view scrolls along
    // one axis per call and gets the extent of that axis.
    const QSize size = Image1->DeviceSize();
    if (TabIndex() == tabBitmap)
      ScrollSculptMapView(*doc_, dx, dy, dx != 0 ? size.width() : size.height());
    else
      Editor().Scroll0(dx, dy, size.width(), size.height());
  });
  ImageDisp();
}

// ---------------------------------------------------------------------------
// Mouse, wheel and keys

void TMainFrm::ImageMouseDown(Qt::MouseButton button, TShiftState shift, int x, int y, QPoint global) {
  // The picture reports the space bar as not pressed; its real state is tracked by eventFilter and
  // filled in here.
  shift.space = spaceDown_;
  const int tab = TabIndex();
  if (button == Qt::LeftButton) {
    if (tab == tabBitmap) {
      Guard([&] { SculptMapViewDown(*doc_, Image1, x, y); });
    } else {
      // A press that arrives while the editor is still working is dropped, so an editor method is
      // not entered a second time from within itself.
      if (isDrawing) return;
      isDrawing = true;
      Guard([&] {
        if (tab == tabGravon)
          Editor().MouseDown(doc_->grid, Image1, mbLeft, shift, x, y);
        else
          Editor().DrawDown(doc_->grid, Image1, shift, x, y);
      });
      // Reached after a failure as well, since Guard stops the editor's exceptions; a flag left at
      // true would block all further drawing.
      isDrawing = false;
    }
    // Marks the gesture as begun: moves now count as drags instead of hovering, and the release is
    // accepted.
    MouseDown = true;
  } else if (button == Qt::RightButton) {
    pm = global;
    if (tab == tabGravon && PopupEdit)
      PopupEdit->popup(global);
    else if (tab == tabZolt && PopupPen)
      PopupPen->popup(global);
  }
}

void TMainFrm::ImageMouseMove(Qt::MouseButtons, TShiftState shift, int x, int y) {
  shift.space = spaceDown_;
  const int tab = TabIndex();
  if (MouseDown) {
    if (tab == tabBitmap) {
      Guard([&] { SculptMapViewMove(*doc_, Image1, x, y); });
      return;
    }
    if (isDrawing) return;  // a move while the editor still works is dropped
    isDrawing = true;
    Guard([&] {
      if (tab == tabGravon)
        Editor().MouseDrag(doc_->grid, Image1, shift, x, y);
      else
        Editor().DrawDrag(doc_->grid, Image1, shift, x, y);
    });
    isDrawing = false;
    return;
  }
  if (tab == tabGravon) {
    Guard([&] {
      // An empty result leaves the cursor as it is.
      if (auto c = Editor().MouseHover(doc_->grid, shift, x, y)) Image1->SetCursor(*c);
    });
  } else if (tab == tabZolt) {
    Guard([&] { Editor().DrawHover(doc_->grid, Image1, shift, x, y); });
  } else {
    int r = 0, g = 0, b = 0;
    // The read-outs have three digits with leading zeros, so a red of 7 shows as "007". Outside
    // the map they show "---".
    if (SculptMapPixelAt(*doc_, doc_->grid, x, y, r, g, b)) {
      LBX2->setText(QString("%1").arg(r, 3, 10, QChar('0')));
      LBY2->setText(QString("%1").arg(g, 3, 10, QChar('0')));
      LBZ2->setText(QString("%1").arg(b, 3, 10, QChar('0')));
    } else {
      LBX2->setText("---");
      LBY2->setText("---");
      LBZ2->setText("---");
    }
  }
}

void TMainFrm::ImageMouseUp(Qt::MouseButton button, TShiftState shift, int x, int y) {
  shift.space = spaceDown_;
  // A left release without a press on the picture, for example after a press elsewhere, must not
  // end a gesture that never began or touch the undo history.
  if (button != Qt::LeftButton || !MouseDown) {
    if (button == Qt::LeftButton) MouseDown = false;
    return;
  }
  const int tab = TabIndex();
  if (tab == tabGravon) {
    bool band = false;
    Guard([&] { band = Editor().MouseUp(doc_->grid, Image1, shift, x, y); });
    isTxPaint = band;
    if (band) PreviewRecompose();
    TxUpdateAuto();
    isMesh = true;
  } else if (tab == tabZolt) {
    Guard([&] { Editor().DrawUp(doc_->grid, Image1, shift, x, y); });
    isMesh = true;
  } else {
    Guard([&] {
      SculptMapViewUp(*doc_, doc_->grid, nullptr, shift.shift, x, y);
      Editor().ScCount(doc_->grid);
    });
    ImageDisp();
    PreviewRecompose();
    isTxPaint = true;
  }
  // Comes after the editor has finished its gesture, so the undo state holds the final grid.
  UndoPushIfChanged();
  Image1->setCursor(Qt::ArrowCursor);
  MouseDown = false;
}

void TMainFrm::WheelAt(QPoint globalPos, int delta) {
  const QPoint inSplitter = Splitter1->mapFromGlobal(globalPos);
  // The place of the pointer decides which view zooms, not the focus. The splitter handle counts
  // with the editor: with Panel1 starting at 341 and a handle of 4, everything from x = 337 on
  // goes to the editor and the rest to the 3D pane.
  const int splitX = Panel1->geometry().left() - Splitter1->handleWidth();
  if (inSplitter.x() >= splitX) {
    if (TabIndex() == tabBitmap) return;
    Guard([&] { Editor().ZoomWheel(delta); });
    ImageDisp();
    // Zooming changes how much of the grid is in view, so the plain bars have to follow.
    ScrollBarUpdate();
  } else {
    try {
      GLSceneViewer1->WheelZoom(delta, doc_->settings.PreViewPaneScaleFactor);
    } catch (...) {
    }
  }
}

void TMainFrm::wheelEvent(QWheelEvent* e) {
  WheelAt(e->globalPosition().toPoint(), e->angleDelta().y());
  e->accept();
}

void TMainFrm::GravonKey(int key, Qt::KeyboardModifiers mods) {
  Panel1->setFocus();
  int dx = 0, dy = 0;
  switch (key) {
    case Qt::Key_Left: dx = -1; break;
    case Qt::Key_Up: dy = -1; break;
    case Qt::Key_Right: dx = 1; break;
    case Qt::Key_Down: dy = 1; break;
    // A key other than an arrow changes nothing except the focus set above.
    default: return;
  }
  // Moves by one step in the picture's directions, where up is dy = -1. The shift state is built
  // from the key event with the tracked space bar, as for the mouse.
  Guard([&] { Editor().MouseKey(doc_->grid, dx, dy, ShiftStateOf(mods, spaceDown_)); });
  isMesh = true;
  ImageDisp();
  UndoPushIfChanged();
}


bool TMainFrm::eventFilter(QObject* watched, QEvent* event) {
  auto* w = qobject_cast<QWidget*>(watched);
  // Limits the wheel and key handling to widgets inside this window. isAncestorOf stops at window
  // borders, so dialogs keep their own wheel and keys; an object that is not a widget gives a null
  // w and passes through.
  const bool mine = w && (w == this || isAncestorOf(w));
  switch (event->type()) {
    case QEvent::ShortcutOverride:
      if (mine) {
        // A text box keeps the zoom keys ("-" and "+" are its own); taking
        // the override delivers them to it as a plain key press.
        if (IsTextBox(w) && IsZoomKey(static_cast<QKeyEvent*>(event))) {
          event->accept();
          return true;
        }
        // This event arrives before Qt looks for a matching shortcut, so the actions are brought
        // up to date just in time for the key.
        UpdateActions();
      }
      break;
    case QEvent::Wheel:
      if (mine && !qobject_cast<QMenu*>(w)) {
        auto* we = static_cast<QWheelEvent*>(event);
        // Taken here, before the widget under the pointer sees it, so a spin box or slider does
        // not change its value when the wheel is meant to zoom.
        WheelAt(we->globalPosition().toPoint(), we->angleDelta().y());
        return true;
      }
      break;
    case QEvent::KeyPress:
    case QEvent::KeyRelease: {
      if (!mine || qobject_cast<QMenu*>(w)) break;
      auto* ke = static_cast<QKeyEvent*>(event);
      if (ke->key() == Qt::Key_Space && !ke->isAutoRepeat()) {
        // The first press sets the state and the final release clears it; auto-repeat events leave
        // it alone. On the first two tabs the key ends here, so it does not also press a focused
        // button or check box, while on the Bitmap tab it goes on to the control.
        spaceDown_ = event->type() == QEvent::KeyPress;
        if (TabIndex() != tabBitmap) return true;
        break;
      }
      const int k = ke->key();
      const bool arrow = k == Qt::Key_Left || k == Qt::Key_Right || k == Qt::Key_Up || k == Qt::Key_Down;
      // Both press and release are consumed on this tab, so an arrow does not move a focused
      // slider or spin box as well. While the mouse is held the key does nothing.
      if (TabIndex() == tabGravon && arrow) {
        // The keys act on release, once per press (auto-repeat releases are dropped).
        if (event->type() == QEvent::KeyRelease && !ke->isAutoRepeat() && !MouseDown) GravonKey(k, ke->modifiers());
        return true;
      }
      break;
    }
    case QEvent::Paint:
      // A QPainter may work on a widget only during that widget's paint event, which is why
      // PaintStrip is called from here. Returning true replaces the panel's own painting.
      if (watched == Panel2) {
        PaintStrip();
        return true;
      }
      break;
    case QEvent::MouseButtonRelease:
      if (watched == Panel2 && static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
        // Panel2 has this filter twice, directly and through the application. The application's
        // filter runs first and returning true ends the delivery, so one click toggles the strip
        // once and not back again.
        StripClick();
        return true;
      }
      if (watched == TrackBar0 || watched == TrackBar1 || watched == TrackBar2 || watched == TrackBar3)
        QTimer::singleShot(0, Panel1, [this] { Panel1->setFocus(); });  // after the bar's own release
      break;
    case QEvent::Resize:
      if (watched == TabArea) LayoutTabArea();
      break;
    default: break;
  }
  return QMainWindow::eventFilter(watched, event);
}

// ---------------------------------------------------------------------------
// Idle processing: one deferred job per pass of the event loop, mesh first.

bool TMainFrm::IdlePending() const { return isMesh || isTxPaint || isInitTx; }

void TMainFrm::RequestIdle() {
  // A running timer is left alone, as one start serves all raised flags.
  if (IdlePending() && !idleTimer_.isActive()) idleTimer_.start();
}

void TMainFrm::IdleJob() {
  if (isMesh) {
    // Cleared before the work, so that a change made during the job raises the flag again and is
    // not lost.
    isMesh = false;
    Guard(
        [&] {
          TPreviewMesh mesh;
          const int slLevel = doc_->settings.ViewSlLevel;
          // A negative level shows ZOLT's own mesh and hides the level's words in the status bar.
          if (slLevel >= 0) {
            // What the Second Life viewer builds from the map the save writes.
            TSlPreviewInfo info;
            BuildSlPreviewMesh(*doc_, slLevel, mesh, info);
            SlLodStatus->setText(QString::fromStdString(SlPreviewStatus(info)));
          } else {
            BuildPreviewMesh(*doc_, doc_->grid, mesh);
            SlLodStatus->clear();
          }
          SlLodStatus->setVisible(slLevel >= 0);
          SlLodStatus->setToolTip(SlLodStatus->text());
          // The label has just appeared, vanished or changed its text, which changes the room left
          // for the progress bar.
          LayoutStatusBar();
          GLSceneViewer1->SetMesh(std::move(mesh));
        },
        true);
    ++meshBuilds_;
  } else if (isTxPaint) {
    isTxPaint = false;
    Guard(
        [&] {
          // The buffer goes back and forth between the window and the pane:
          // no 64 MiB allocation per job.
          SendPreviewTexture(*doc_, previewTexture_);
          GLSceneViewer1->SwapTexture(previewTexture_);
        },
        true);
    ++textureSends_;
  } else if (isInitTx) {
    isInitTx = false;
    // TxUpdate raises isTxPaint again. A new project with automatic updates therefore takes four
    // passes: mesh, initial texture, the owed build, and the texture from that build.
    if (!doc_->settings.ManualTextureUpdate) TxUpdate(false);  // owed, not asked for: no note
  }
  UpdateActions();
  emit idleJobDone();
  // Each pass does one job, so input and painting are handled between them; the timer is started
  // again until no flag is left.
  if (IdlePending()) idleTimer_.start();
}

// ---------------------------------------------------------------------------
// Showing and closing

void TMainFrm::showEvent(QShowEvent* e) {
  QMainWindow::showEvent(e);
  // The steps below belong to the first showing; a window that is shown again after being hidden
  // keeps its layout and asks nothing.
  if (!isFirst) return;
  isFirst = false;
  LayoutTabArea();
  LayoutStatusBar();
  Panel1->setFocus();  // the keyboard starts in the edit view
  // Put off until this event has been handled, so that the questions come up after the show event
  // is complete.
  QTimer::singleShot(0, this, [this] {
    OfferRestore();
    if (opts_.showDirections && doc_->settings.ShowDirectionsDlg) ShowDirections();
  });
}

void TMainFrm::closeEvent(QCloseEvent* e) {
  // The user may still keep the window open here; nothing has been freed or stored up to this
  // point.
  if (!MayDiscardChanges()) {
    e->ignore();
    return;
  }
  // Closing after the question (or with nothing to lose) discards the changes.
  SetModified(false);
  UBufFree(*doc_);
  // Stored while the window is still open, so its maximized state is the one the user sees. The
  // destructor stores again, which covers a window destroyed without a close event.
  StoreSettings();
  e->accept();
}

}  // namespace zolt::app
