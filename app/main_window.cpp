#include "main_window.h"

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

#include "edit_view.h"
#include "error.h"
#include "edit_actions.h"
#include "file_actions.h"
#include "view_actions.h"
#include "file_util.h"
#include "preview_pane.h"
#include "qt_canvas.h"
#include "qt_settings_store.h"
#include "range_spin_box.h"
#include "resources.h"
#include "rounding.h"
#include "preview_mesh.h"
#include "sculpt_load.h"
#include "sculpt_map_view.h"
#include "settings.h"
#include "lod_preview.h"
#include "texture.h"
#include "undo_ring.h"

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
  return e->modifiers().testAnyFlags(Qt::ControlModifier | Qt::KeypadModifier);
}

// A status bar panel that shows what fits: the caption before the first
// ":" stays, the rest (a file name) loses its middle to an ellipsis. The
// full text stays the label's text; the window puts the full path in the
// tooltip.
class StatusLabel : public QLabel {
 public:
  using QLabel::QLabel;

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    drawFrame(&p);
    const QRect r = contentsRect().adjusted(3, 0, -3, 0);
    const QString all = text();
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

MainWindow::MainWindow(MainWindowOptions options) : QMainWindow(nullptr), opts_(std::move(options)) {
  InitResources();
  host_ = opts_.host ? std::move(opts_.host) : NewDialogHost();
  doc_ = NewDocument();

  // 1. Flags; raising a refresh flag arms the deferred-job timer.
  idleTimer_.setSingleShot(true);
  idleTimer_.setInterval(0);
  connect(&idleTimer_, &QTimer::timeout, this, &MainWindow::IdleJob);
  for (IdleFlag* f : {&isTxPaint, &isMesh, &isInitTx}) f->OnRaise([this] { RequestIdle(); });
  isTxPaint = false;
  isMesh = false;
  MouseDown = isDrawing = false;
  isFirst = true;
  isScrollBarChange = true;

  // 2. Settings.
  store_ = opts_.settingsFile.isEmpty() ? OpenUserSettingsStore()
                                        : OpenSettingsStoreAt(opts_.settingsFile.toStdString());
  LoadSettingsFromStore();

  BuildLayout();
  BuildMenus();

  // 3. The five editors; 4. the start-up project; 5. the first undo state.
  ops_ = std::make_unique<ProjectOperations>(*doc_);
  ops_->SetProgress([this](int pos, int max) { Progress(pos, max); });
  BuildDesktop();
  ProjectInit(ntSphere, true, kDefaultCells + 1, kDefaultCells + 1);

  // 6. The file named on the command line.
  if (!opts_.openFile.isEmpty() && QFileInfo(opts_.openFile).isFile()) OpenStartFile(opts_.openFile);
  SetModified(false);

  // 7. The preview pane at the width the user left it (dragged in an earlier
  // run), else at its initial width, which "PreView Width" then takes.
  if (store_->Read("Setup", "PreView Width")) {
    const int w = doc_->settings.PreViewWidth;
    PaneSplitter->setSizes({w, std::max(0, width() - w)});
  } else {
    doc_->settings.PreViewWidth = kPanel0Width;
  }

  // 9. The frame cube.
  CBCubeDisp->setChecked(doc_->settings.CubeOnPreview);
  if (Preview3D) Preview3D->SetFrameVisible(doc_->settings.CubeOnPreview);
  BMDSpinEditSet();

  // 10. The thickness bars.
  ThicknessSlider->setValue(RoundEven(doc_->settings.ScThickness0 / 2 * 255));
  ReliefHeightSlider->setValue(RoundEven(doc_->settings.ScThickness1 / 2 * 255));

  // 11. The save dialog asks before overwriting only when the program
  // itself does not rename.
  setProperty("zoltOverwritePrompt", doc_->settings.FileOverWrite);
  // 12. The window's state; 13. scroll bars and the tab's controls.
  if (doc_->settings.MaximizedWindow) setWindowState(windowState() | Qt::WindowMaximized);
  ScrollBarSet();
  EditPaneUpdate();

  qApp->installEventFilter(this);
}

MainWindow::~MainWindow() {
  qApp->removeEventFilter(this);
  UndoClear(*doc_);
  StoreSettings();
}

void MainWindow::LoadSettingsFromStore() {
  try {
    LoadSettings(doc_->settings, *store_);
  } catch (const std::exception&) {
    // An unreadable store leaves the defaults.
  }
}

void MainWindow::StoreSettings() {
  try {
    SaveSettings(doc_->settings, *store_, isMaximized());
  } catch (const std::exception&) {
  }
}

bool MainWindow::Guard(const std::function<void()>& f, bool quiet) {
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

void MainWindow::ShowError(const QString& text) { host_->Message(this, MainWindowHost::boxError, "ZOLT", text); }

// ---------------------------------------------------------------------------
// Layout

void MainWindow::BuildLayout() {
  setWindowTitle("ZOLT 4 - relief sculpted prim editor[*]");
  resize(900, 602 + 22);

  PaneSplitter = new QSplitter(Qt::Horizontal, this);
  PaneSplitter->setChildrenCollapsible(false);
  PaneSplitter->setHandleWidth(4);
  setCentralWidget(PaneSplitter);

  // ---- Left panel: Texture menu, strip, preview, size, frame.
  PreviewPanel = new QWidget(PaneSplitter);
  PreviewPanel->setObjectName("PreviewPanel");
  auto* l0 = new QVBoxLayout(PreviewPanel);
  l0->setContentsMargins(0, 0, 0, 0);
  l0->setSpacing(0);
  TextureMenuBar = new QMenuBar(PreviewPanel);
  TextureMenuBar->setNativeMenuBar(false);
  l0->addWidget(TextureMenuBar);
  auto* row0 = new QHBoxLayout;
  row0->setContentsMargins(0, 0, 0, 0);
  row0->setSpacing(0);
  l0->addLayout(row0, 1);
  CollapseStrip = new QWidget(PreviewPanel);
  CollapseStrip->setObjectName("CollapseStrip");
  CollapseStrip->setFixedWidth(kStripWidth);
  CollapseStrip->setCursor(Qt::PointingHandCursor);
  CollapseStrip->setAttribute(Qt::WA_Hover);  // drawn lighter under the pointer
  CollapseStrip->setToolTip(tr("Hide preview"));
  CollapseStrip->installEventFilter(this);
  row0->addWidget(CollapseStrip);
  auto* previewCol = new QVBoxLayout;
  previewCol->setContentsMargins(0, 0, 0, 0);
  previewCol->setSpacing(2);
  row0->addLayout(previewCol, 1);
  Preview3D = new PreviewPane(PreviewPanel);
  Preview3D->setMinimumSize(10, 10);
  // The object faces the camera as the GRAVON tab shows its front: the
  // view's right is +y, its up +z, and +x (the relief) points at the camera.
  Preview3D->SetObjectPlacement(QMatrix4x4(0, 1, 0, 0,  //
                                                0, 0, 1, 0,  //
                                                1, 0, 0, 0,  //
                                                0, 0, 0, 1));
  previewCol->addWidget(Preview3D, 1);
  auto* sizeRow = new QHBoxLayout;
  sizeRow->setContentsMargins(4, 2, 4, 2);
  const char* names[3] = {"X:", "Y:", "Z:"};
  const char* colours[3] = {"#ff0000", "#00c000", "#0000ff"};
  for (int k = 0; k < 3; ++k) {
    LBSize[k] = ColouredLabel(names[k], colours[k], PreviewPanel);
    auto* size = new RangeSpinBox(PreviewPanel);
    size->SetLimits(0.01, 10, 0.01, 2);
    BMDSpinEdit[k] = size;
    BMDSpinEdit[k]->setValue(1);
    BMDSpinEdit[k]->setProperty("tag", k);
    sizeRow->addWidget(LBSize[k]);
    sizeRow->addWidget(BMDSpinEdit[k], 1);
    connect(BMDSpinEdit[k], &QDoubleSpinBox::valueChanged, this, [this, k](double v) { SpinEditChange(k, v); });
  }
  previewCol->addLayout(sizeRow);
  CBCubeDisp = new QCheckBox(tr("Display Frame"), PreviewPanel);
  auto* cubeRow = new QHBoxLayout;
  cubeRow->setContentsMargins(4, 0, 4, 4);
  cubeRow->addWidget(CBCubeDisp);
  previewCol->addLayout(cubeRow);
  connect(CBCubeDisp, &QCheckBox::clicked, this, &MainWindow::CubeDispClick);

  // ---- Right panel: menus, tabs, edit view, bottom row.
  EditPanel = new QWidget(PaneSplitter);
  EditPanel->setObjectName("EditPanel");
  EditPanel->setFocusPolicy(Qt::StrongFocus);
  auto* l1 = new QVBoxLayout(EditPanel);
  l1->setContentsMargins(0, 0, 0, 0);
  l1->setSpacing(0);
  MainMenuBar = new QMenuBar(EditPanel);
  MainMenuBar->setNativeMenuBar(false);
  l1->addWidget(MainMenuBar);
  TabBar = new QTabBar(EditPanel);
  TabBar->addTab("GRAVON");
  TabBar->addTab("ZOLT");
  TabBar->addTab("Bitmap");
  TabBar->setExpanding(false);
  TabBar->setFocusPolicy(Qt::NoFocus);
  l1->addWidget(TabBar);
  TabArea = new QWidget(EditPanel);
  TabArea->setObjectName("TabArea");
  TabArea->installEventFilter(this);
  l1->addWidget(TabArea, 1);
  EditArea = new EditViewWidget(TabArea);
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
  connect(EditArea, &EditViewWidget::mousePressed, this, &MainWindow::ImageMouseDown);
  connect(EditArea, &EditViewWidget::mouseMoved, this, &MainWindow::ImageMouseMove);
  connect(EditArea, &EditViewWidget::mouseReleased, this, &MainWindow::ImageMouseUp);
  connect(EditArea, &EditViewWidget::pixelScaleChanged, this, &MainWindow::ImageDisp);
  connect(TabBar, &QTabBar::currentChanged, this, &MainWindow::TabChange);

  auto* bottom = new QWidget(EditPanel);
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
  LBThickness = new QLabel(tr("Overall Thickness"), bottom);
  ThicknessSlider = slider(0, 255);
  LBReliefHeight = new QLabel(tr("Relief Height"), bottom);
  ReliefHeightSlider = slider(0, 255);
  SideButton = new QPushButton("Side\n0", bottom);
  SideButton->setFocusPolicy(Qt::NoFocus);
  // One row of controls per tab; only the current tab's row shows.
  QHBoxLayout* rows[3];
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
  t0->addWidget(LBThickness);
  t0->addWidget(ThicknessSlider);
  rows[tabGravon]->addLayout(t0, 1);
  auto* t1 = new QVBoxLayout;
  t1->addWidget(LBReliefHeight);
  t1->addWidget(ReliefHeightSlider);
  rows[tabGravon]->addLayout(t1, 1);
  rows[tabGravon]->addWidget(SideButton);
  // ZOLT: pen height, width, type.
  LBPenHeight = new QLabel(bottom);
  PenHeightSlider = slider(0, 255);
  LBPenWidth = new QLabel(bottom);
  PenWidthSlider = slider(1, 127);
  auto* p0 = new QVBoxLayout;
  p0->addWidget(LBPenHeight);
  p0->addWidget(PenHeightSlider);
  rows[tabZolt]->addLayout(p0, 1);
  auto* p1 = new QVBoxLayout;
  p1->addWidget(LBPenWidth);
  p1->addWidget(PenWidthSlider);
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
    PenGroup->addButton(SpeedButton[k], k);
    pens->addWidget(SpeedButton[k]);
  }
  rows[tabZolt]->addLayout(pens);
  // Bitmap: the three read-outs.
  LBCellX = ColouredLabel("000", "#ff0000", bottom);
  LBCellY = ColouredLabel("000", "#00c000", bottom);
  LBCellZ = ColouredLabel("000", "#0000ff", bottom);
  for (QLabel* l : {LBCellX, LBCellY, LBCellZ}) {
    QFont f = l->font();
    f.setPointSize(f.pointSize() + 4);
    f.setBold(true);
    l->setFont(f);
    l->setMinimumWidth(48);
    rows[tabBitmap]->addWidget(l);
  }
  rows[tabBitmap]->addStretch(1);
  bottom->setMinimumHeight(52);

  connect(ThicknessSlider, &QSlider::valueChanged, this, &MainWindow::TrackBarThicknessChange);
  connect(ReliefHeightSlider, &QSlider::valueChanged, this, &MainWindow::TrackBarThicknessChange);
  connect(PenHeightSlider, &QSlider::valueChanged, this, [this] { TrackBarPenChange(2); });
  connect(PenWidthSlider, &QSlider::valueChanged, this, [this] { TrackBarPenChange(3); });
  connect(CBEv, &QComboBox::activated, this, &MainWindow::CBEvChange);
  connect(SideButton, &QPushButton::clicked, this, &MainWindow::SideClick);
  connect(PenGroup, &QButtonGroup::idClicked, this, [this](int id) {
    doc_->settings.PenType = id;
    DrawTypeDisp();
  });
  connect(PaneSplitter, &QSplitter::splitterMoved, this, &MainWindow::SplitterMoved);
  // The keyboard goes back to the edit view once a size is confirmed with
  // Enter (or a bar is released: the window's event filter), so that the
  // shortcuts, arrows and Space reach it.
  for (QDoubleSpinBox* box : BMDSpinEdit)
    if (auto* edit = box->findChild<QLineEdit*>())
      connect(edit, &QLineEdit::returnPressed, EditPanel, [this] { EditPanel->setFocus(); });

  PaneSplitter->addWidget(PreviewPanel);
  PaneSplitter->addWidget(EditPanel);
  PaneSplitter->setStretchFactor(0, 0);
  PaneSplitter->setStretchFactor(1, 1);
  PaneSplitter->setSizes({kPanel0Width, 900 - kPanel0Width});

  // ---- Status bar: four panels and the progress bar after them.
  // Each panel at least as wide as its longest value (type names, grid
  // sizes up to 256x256); the file panels elide their names.
  const QStringList longest[4] = {{"Type:Plane with border", "Type:Half Cylinder"}, {"Ratio:", "256x256"}, {}, {}};
  for (int k = 0; k < 4; ++k) {
    StatusPanel[k] = new StatusLabel(this);
    StatusPanel[k]->setFrameStyle(QFrame::Panel | QFrame::Sunken);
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
  ProgressBar = new QProgressBar(this);
  ProgressBar->setTextVisible(false);
  ProgressBar->setRange(0, 100);
  ProgressBar->setValue(0);
  statusBar()->addWidget(ProgressBar, 1);
  SlLodStatus = new QLabel(this);
  SlLodStatus->setObjectName("SlLodStatus");
  SlLodStatus->hide();
  statusBar()->addPermanentWidget(SlLodStatus);
  statusBar()->setSizeGripEnabled(true);
}

void MainWindow::BuildMenus() {
  MenuTexture = TextureMenuBar->addMenu(tr("&Texture"));
  MenuFile = MainMenuBar->addMenu(tr("&File"));
  MenuEdit = MainMenuBar->addMenu(tr("&Edit"));
  MenuView = MainMenuBar->addMenu(tr("&View"));
  MenuHelp = MainMenuBar->addMenu(tr("&Help"));
  PopupScroll = new QMenu(this);
  PopupEdit = new QMenu(this);
  PopupPen = new QMenu(this);
  BuildActions();
}

int MainWindow::TabIndex() const { return TabBar->currentIndex(); }
void MainWindow::SetTabIndex(int index) { TabBar->setCurrentIndex(index); }
QString MainWindow::StatusText(int panel) const {
  return panel >= 0 && panel < 4 ? StatusPanel[panel]->text() : QString();
}

void MainWindow::resizeEvent(QResizeEvent* e) {
  QMainWindow::resizeEvent(e);
  LayoutStatusBar();
}

void MainWindow::LayoutStatusBar() {
  // The progress bar takes what the panels leave (stretch), nothing when
  // four pixels or fewer remain.
  int used = 2;
  for (const QLabel* l : StatusPanel) used += l->width();
  // The Second Life level's words come first when they are shown.
  if (SlLodStatus && !SlLodStatus->isHidden()) used += SlLodStatus->sizeHint().width() + 8;
  ProgressBar->setVisible(statusBar()->width() - used - 15 > 4);
}

void MainWindow::LayoutTabArea() {
  const int w = TabArea->width(), h = TabArea->height();
  const int sb = style()->pixelMetric(QStyle::PM_ScrollBarExtent);
  const int iw = std::max(0, w - sb - 4), ih = std::max(0, h - sb - 4);
  EditArea->setGeometry(0, 0, iw, ih);
  ScrollBarH->setGeometry(0, ih, iw, sb);
  ScrollBarV->setGeometry(iw, 0, sb, ih);
  ImageDisp();
}

// ---------------------------------------------------------------------------
// Project and texture operations

void MainWindow::Apply(const CommandResult& r) {
  const unsigned c = r.changed;
  if (c & kTexturePainted) isInitTx = false;
  if (c & kTextureOwed) isInitTx = true;
  if (c & kChangedTexture) {
    ProgressBar->setValue(0);
    PreviewRecompose();
    isTxPaint = true;
  }
  if (c & kChangedMesh) isMesh = true;
  if (c & kChangedProject) {
    ZoltTypeDisp();
    RotateBtnDisp();
  }
  if (c & kChangedView) ImageDisp();
  if (c & kChangedHistory) ModifiedDisp();
  // Once per project: an edit gives a white texture until a picture is loaded.
  if (r.blankTexture && !blankTextureNoted_) {
    blankTextureNoted_ = true;
    statusBar()->showMessage(BlankTextureText(), kNoteMilliseconds);
  }
}

void MainWindow::ShowInitialStatus() {
  blankTextureNoted_ = false;
  StatusPanel[2]->setText("Sculpted Prim:Initial Data");
  StatusPanel[2]->setToolTip(QString());
  StatusPanel[3]->setText("Texture:Initial Data");
  StatusPanel[3]->setToolTip(QString());
}

void MainWindow::ProjectInit(ProjectType type, bool isHDInit, int width, int height) {
  // The editor refuses a grid too small for the type before it changes anything.
  Apply(ops_->NewProject(type, width, height, isHDInit));
  ShowInitialStatus();
}

bool MainWindow::ParentLoad(const QString& fn) {
  CommandResult r;
  QString why;
  bool loaded = false;
  {
    // Decoding a large picture takes a while: a busy cursor and a message
    // until it is done, shown before the work starts.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const QString earlier = statusBar()->currentMessage();  // put back afterwards
    statusBar()->showMessage(tr("Reading the picture %1 ...").arg(FileNameOf(fn)));
    statusBar()->repaint();
    try {
      r = ops_->LoadBasePicture(fn.toStdString());
      loaded = true;
    } catch (const std::exception& e) {
      why = QString::fromStdString(e.what());  // the reader's own message
    }
    if (earlier.isEmpty())
      statusBar()->clearMessage();
    else
      statusBar()->showMessage(earlier, 8000);
    QApplication::restoreOverrideCursor();
  }
  if (loaded) {
    StatusPanel[2]->setText("Sculpted Prim:" + FileNameOf(fn));
    StatusPanel[3]->setText("Texture:" + FileNameOf(fn));
    StatusPanel[2]->setToolTip(FullPathOf(fn));
    StatusPanel[3]->setToolTip(FullPathOf(fn));
    Apply(r);
  } else {
    ShowError(why);
  }
  ZoltTypeDisp();
  ImageDisp();
  return loaded;
}

void MainWindow::TxInit() {
  Guard([&] { Apply(ops_->ResetTexture()); });
  StatusPanel[3]->setText("Texture:Initial Data");
  StatusPanel[3]->setToolTip(QString());
}

bool MainWindow::TxLoad(const QString& fn) {
  CommandResult r;
  if (!Guard([&] { r = ops_->LoadTexture(fn.toStdString()); })) return false;
  Apply(r);
  StatusPanel[3]->setText("Texture:" + FileNameOf(fn));
  StatusPanel[3]->setToolTip(FullPathOf(fn));
  return true;
}

void MainWindow::TxUpdate(bool) { Apply(ops_->UpdateTexture()); }

void MainWindow::TxUpdateAuto() { Apply(ops_->AutoUpdateTexture()); }

QString MainWindow::BlankTextureText() const {
  return tr("The texture takes its colours from a picture, and none is loaded: load a base picture (File > "
            "Load Base Picture) or a texture (Texture > Load).");
}

void MainWindow::Progress(int pos, int max) {
  if (max <= 0) return;
  ProgressBar->setValue(static_cast<int>(100.0 * pos / max));
}

void MainWindow::PreviewRecompose() {
  Guard(
      [&] {
        TextureImages& im = doc_->images;
        QImage bmp = WrapBitmap(im.PreviewBitmap);
        QImage alpha = WrapAlpha(im.PreviewAlpha);
        QtCanvas bc(bmp);
        QtCanvas ac(alpha);
        RefreshPreviewImage(*doc_, doc_->grid, bc, ac);
      },
      true);
}

// Every change of the project records an undo state; the project counts as
// changed while the undo position is not the one of the last save or load.
void MainWindow::UndoPush() { Apply(ops_->RecordStep()); }

void MainWindow::UndoPushIfChanged() { Apply(ops_->RecordStepIfChanged()); }

void MainWindow::NewHistory() { Apply(ops_->StartHistory()); }

void MainWindow::ShowReadProject() { Guard([&] { Apply(ops_->ShowReadProject()); }); }

bool MainWindow::IsModified() const { return UndoModified(*doc_); }

bool MainWindow::MayDiscardChanges() { return fileActions_->MayDiscardChanges(); }

bool MainWindow::SaveProject() { return fileActions_->SaveProject(); }

void MainWindow::MarkSaved() {
  UndoMarkSaved(*doc_);
  ModifiedDisp();
}

bool MainWindow::SculptLoad(const QString& fn) {
  const bool picture = QFileInfo(fn).suffix().toLower() != "obj" && QFileInfo(fn).suffix().toLower() != "txt";
  CommandResult r;
  try {
    r = ops_->LoadSculptedPrim(fn.toStdString());
  } catch (const std::exception& e) {
    // Nothing was read: the project stays as it was (grid, texture, type,
    // history and modified mark).
    QString why = QString::fromStdString(e.what());
    if (picture) why += "\n\n" + tr("To start a relief from a picture, use File > Load Base Picture.");
    ShowError(why);
    EditPaneUpdate();
    return false;
  }
  if (!r.done) {
    EditPaneUpdate();
    return false;
  }
  Apply(r);
  for (const std::string& failure : r.failures) ShowError(QString::fromStdString(failure));
  if (r.isObj) {
    StatusPanel[3]->setText(r.texture.empty() ? QString("Texture:Initial Data")
                                              : "Texture:" + FileNameOf(QString::fromStdString(r.texture)));
    StatusPanel[3]->setToolTip(r.texture.empty() ? QString() : FullPathOf(QString::fromStdString(r.texture)));
  }
  if (r.type != ntNone) {
    StatusPanel[2]->setText("Sculpted Prim:" + FileNameOf(fn));
    StatusPanel[2]->setToolTip(FullPathOf(fn));
    AddRecentFile(fn);
  } else {
    ShowInitialStatus();  // a fresh project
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

void MainWindow::ZoltTypeDisp() {
  static const char* names[] = {"Type:none", "Type:Normal", "Type:Plane", "Type:Plane with border",
                                "Type:Half Cylinder", "Type:Half Sphere"};
  const int t = static_cast<int>(ZoltType());
  StatusPanel[0]->setText(names[t >= 0 && t <= 5 ? t : 0]);
  StatusPanel[1]->setText(QString::number(doc_->grid.CPMaxI - 1) + "x" + QString::number(doc_->grid.CPMaxJ - 1));
}

void MainWindow::ImageDisp() {
  if (!EditArea || !ops_) return;
  Guard(
      [&] {
        Project().SetPixelScale(EditArea->PixelScale());
        Canvas& c = EditArea->ViewCanvas();
        if (TabIndex() == tabBitmap) {
          DrawSculptMapView(*doc_, doc_->grid, c);
        } else {
          ReliefEditor& ed = Editor();
          if (ed.FullRedraw) (ed.*ed.FullRedraw)(doc_->grid, c);
          if (TabIndex() == tabGravon)
            CBLBSet();
          else
            ed.DrawInit(EditArea);
        }
        EditArea->Present();
      },
      true);
}

void MainWindow::EditPaneUpdate() {
  const int tab = TabIndex();
  if (tab != tabBitmap) Guard([&] { Editor().Setup(doc_->grid); }, true);
  const bool gravon = tab == tabGravon, zolt = tab == tabZolt, bitmap = tab == tabBitmap;
  for (QWidget* w : std::initializer_list<QWidget*>{LBThickness, LBReliefHeight, ThicknessSlider, ReliefHeightSlider, LBEv, CBEv, SideButton})
    w->setVisible(gravon);
  SideButton->setEnabled(ZoltType() == ntHCylin || ZoltType() == ntHSpher);
  RotateBtnDisp();
  for (QWidget* w : std::initializer_list<QWidget*>{SpeedButton[0], SpeedButton[1], SpeedButton[2], PenHeightSlider,
                                                    PenWidthSlider, LBPenHeight, LBPenWidth})
    w->setVisible(zolt);
  if (zolt) {
    DrawTypeDisp();
    DrawLbelDisp();
  }
  for (QWidget* w : std::initializer_list<QWidget*>{LBCellX, LBCellY, LBCellZ}) w->setVisible(bitmap);
  for (int k = 0; k < 3; ++k) BottomRow[k]->setVisible(k == tab);
  ImageDisp();
}

void MainWindow::DrawTypeDisp() {
  Settings& s = doc_->settings;
  const int t = std::clamp(s.PenType, 0, 2);
  SpeedButton[t]->setChecked(true);
  const QSignalBlocker b2(PenHeightSlider), b3(PenWidthSlider);
  switch (t) {
    case 0: PenHeightSlider->setRange(0, 255); break;
    case 1: PenHeightSlider->setRange(-127, 127); break;
    default: PenHeightSlider->setRange(0, 30); break;
  }
  PenHeightSlider->setValue(s.PenDepth[t]);
  PenWidthSlider->setValue(s.PenWidth[t]);
  DrawTBarDisp();
}

void MainWindow::DrawTBarDisp() {
  const Settings& s = doc_->settings;
  const int t = std::clamp(s.PenType, 0, 2);
  if (t < 2)
    LBPenHeight->setText("Pen Height:" + QString::number(s.PenDepth[t]));
  else
    LBPenHeight->setText("Degree:" + QString::number(s.PenDepth[t] / 10.0, 'f', 1));
}

void MainWindow::DrawLbelDisp() {
  const Settings& s = doc_->settings;
  LBPenWidth->setText("Pen Width:" + QString::number(s.PenWidth[std::clamp(s.PenType, 0, 2)]));
}

void MainWindow::CBLBSet() {
  const int lv = doc_->settings.EditLevel;
  const QSignalBlocker b(CBEv);
  CBEv->setCurrentIndex(lv == 1 ? 0 : lv == 4 ? 2 : 1);
}

void MainWindow::RotateBtnDisp() { SideButton->setText("Side\n" + QString::number(Editor().HDIndex)); }

void MainWindow::BMDSpinEditSet() {
  if (Preview3D)
    Preview3D->SetFrameSize(doc_->sizeFactor[0], doc_->sizeFactor[1], doc_->sizeFactor[2]);
}

// ---------------------------------------------------------------------------
// Bottom-row controls

void MainWindow::TrackBarThicknessChange() {
  Settings& s = doc_->settings;
  if (!isFirst) {
    s.ScThickness0 = ThicknessSlider->value() / 255.0 * 2;
    s.ScThickness1 = ReliefHeightSlider->value() / 255.0 * 2;
    EditPanel->setFocus();
  }
  if (s.ScThickness0 > s.ScThickness1) {
    s.ScThickness1 = s.ScThickness0;
    const QSignalBlocker b(ReliefHeightSlider);
    ReliefHeightSlider->setValue(ThicknessSlider->value());
  }
  CommandResult r;
  Guard([&] { r = ops_->ThicknessChanged(); });
  r.changed |= kChangedMesh;
  if (isFirst) r.changed &= ~kChangedView;  // the window draws once it is shown
  Apply(r);
}

void MainWindow::TrackBarPenChange(int which) {
  Settings& s = doc_->settings;
  const int t = std::clamp(s.PenType, 0, 2);
  if (which == 2) {
    s.PenDepth[t] = PenHeightSlider->value();
    EditPanel->setFocus();
    DrawTBarDisp();
  } else {
    s.PenWidth[t] = PenWidthSlider->value();
    EditPanel->setFocus();
    DrawLbelDisp();
  }
}

void MainWindow::CBEvChange(int index) {
  static const int levels[3] = {1, 2, 4};
  doc_->settings.EditLevel = levels[std::clamp(index, 0, 2)];
  EditPanel->setFocus();
}

void MainWindow::SpinEditChange(int tag, double value) {
  doc_->sizeFactor[tag] = value;
  ImageDisp();
  BMDSpinEditSet();
  isMesh = true;
}

void MainWindow::CubeDispClick(bool checked) {
  doc_->settings.CubeOnPreview = checked;
  Preview3D->SetFrameVisible(checked);
}

void MainWindow::SplitterMoved() {
  if (!stripCollapsed_) doc_->settings.PreViewWidth = PreviewPanel->width();
}

void MainWindow::StripClick() {
  QList<int> sizes = PaneSplitter->sizes();
  const int total = sizes.value(0) + sizes.value(1);
  const bool collapse = !stripCollapsed_;
  for (QWidget* w : std::initializer_list<QWidget*>{Preview3D, BMDSpinEdit[0], BMDSpinEdit[1], BMDSpinEdit[2],
                                                    LBSize[0], LBSize[1], LBSize[2], CBCubeDisp, TextureMenuBar})
    w->setVisible(!collapse);
  stripCollapsed_ = collapse;
  CollapseStrip->setToolTip(collapse ? tr("Show preview") : tr("Hide preview"));
  CollapseStrip->update();
  if (collapse) {
    PreviewPanel->setMinimumWidth(kStripWidth);
    PaneSplitter->setSizes({kStripWidth, total - kStripWidth});
  } else {
    const int w = doc_->settings.PreViewWidth;
    PaneSplitter->setSizes({w, std::max(0, total - w)});
  }
}

void MainWindow::PaintStrip() {
  // A handle in the button colour with an arrow that points the way the
  // pane moves on a click: left to hide it, right to show it again.
  QPainter p(CollapseStrip);
  const QPalette& pal = CollapseStrip->palette();
  const QRect r = CollapseStrip->rect();
  p.fillRect(r, CollapseStrip->underMouse() ? pal.color(QPalette::Midlight) : pal.color(QPalette::Button));
  p.setPen(pal.color(QPalette::Mid));
  p.drawLine(r.topRight(), r.bottomRight());
  p.drawLine(r.topLeft(), r.bottomLeft());
  p.setRenderHint(QPainter::Antialiasing);
  const double cx = r.width() / 2.0, cy = r.height() / 2.0, half = 3.0;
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

void MainWindow::TabChange(int) {
  EditPaneUpdate();
  ScrollBarUpdate();
}

void MainWindow::SideClick() {
  // Rotate Object: the two-sided types turn to their other side.
  // A switch that moves nothing is no undo step and no change.
  CommandResult r;
  if (!Guard([&] { r = ops_->Side(); })) return;
  Apply(r);
  EditPanel->setFocus();
}

// ---------------------------------------------------------------------------
// Scroll bars

void MainWindow::ScrollBarSet() {
  isScrollBarChange = false;
  for (QScrollBar* sb : {ScrollBarH, ScrollBarV}) {
    if (doc_->settings.SmartScrollBar) {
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

void MainWindow::ScrollBarUpdate() {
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

void MainWindow::ScrollBarChange(bool horizontal, int value) {
  if (!isScrollBarChange) return;
  if (doc_->settings.SmartScrollBar) {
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
      SetSculptMapScroll(*doc_, doc_->grid, horizontal ? SculptMapAxis::I : SculptMapAxis::J, value);
    else if (horizontal)
      Editor().Scroll1H(value);
    else
      Editor().Scroll1V(value);
  });
  ImageDisp();
}

void MainWindow::ScrollStep(int dx, int dy) {
  Guard([&] {
    const QSize size = EditArea->DeviceSize();
    if (TabIndex() == tabBitmap)
      ScrollSculptMapView(*doc_, dx, dy, dx != 0 ? size.width() : size.height());
    else
      Editor().Scroll0(dx, dy, size.width(), size.height());
  });
  ImageDisp();
}

// ---------------------------------------------------------------------------
// Mouse, wheel and keys

void MainWindow::ImageMouseDown(Qt::MouseButton button, ShiftState shift, int x, int y, QPoint global) {
  shift.space = spaceDown_;
  const int tab = TabIndex();
  if (button == Qt::LeftButton) {
    if (tab == tabBitmap) {
      Guard([&] { SculptMapViewDown(*doc_, EditArea, x, y); });
    } else {
      if (isDrawing) return;
      isDrawing = true;
      Guard([&] {
        if (tab == tabGravon)
          Editor().MouseDown(doc_->grid, EditArea, mbLeft, shift, x, y);
        else
          Editor().DrawDown(doc_->grid, EditArea, shift, x, y);
      });
      isDrawing = false;
    }
    MouseDown = true;
  } else if (button == Qt::RightButton) {
    pm = global;
    if (tab == tabGravon && PopupEdit)
      PopupEdit->popup(global);
    else if (tab == tabZolt && PopupPen)
      PopupPen->popup(global);
  }
}

void MainWindow::ImageMouseMove(Qt::MouseButtons, ShiftState shift, int x, int y) {
  shift.space = spaceDown_;
  const int tab = TabIndex();
  if (MouseDown) {
    if (tab == tabBitmap) {
      Guard([&] { SculptMapViewMove(*doc_, EditArea, x, y); });
      return;
    }
    if (isDrawing) return;  // a move while the editor still works is dropped
    isDrawing = true;
    Guard([&] {
      if (tab == tabGravon)
        Editor().MouseDrag(doc_->grid, EditArea, shift, x, y);
      else
        Editor().DrawDrag(doc_->grid, EditArea, shift, x, y);
    });
    isDrawing = false;
    return;
  }
  if (tab == tabGravon) {
    Guard([&] {
      if (auto c = Editor().MouseHover(doc_->grid, shift, x, y)) EditArea->SetCursor(*c);
    });
  } else if (tab == tabZolt) {
    Guard([&] { Editor().DrawHover(doc_->grid, EditArea, shift, x, y); });
  } else {
    int r = 0, g = 0, b = 0;
    if (SculptMapPixelAt(*doc_, doc_->grid, x, y, r, g, b)) {
      LBCellX->setText(QString("%1").arg(r, 3, 10, QChar('0')));
      LBCellY->setText(QString("%1").arg(g, 3, 10, QChar('0')));
      LBCellZ->setText(QString("%1").arg(b, 3, 10, QChar('0')));
    } else {
      LBCellX->setText("---");
      LBCellY->setText("---");
      LBCellZ->setText("---");
    }
  }
}

void MainWindow::ImageMouseUp(Qt::MouseButton button, ShiftState shift, int x, int y) {
  shift.space = spaceDown_;
  if (button != Qt::LeftButton || !MouseDown) {
    if (button == Qt::LeftButton) MouseDown = false;
    return;
  }
  const int tab = TabIndex();
  if (tab == tabGravon) {
    bool band = false;
    Guard([&] { band = Editor().MouseUp(doc_->grid, EditArea, shift, x, y); });
    isTxPaint = band;
    if (band) PreviewRecompose();
    TxUpdateAuto();
    isMesh = true;
  } else if (tab == tabZolt) {
    Guard([&] { Editor().DrawUp(doc_->grid, EditArea, shift, x, y); });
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
  UndoPushIfChanged();
  EditArea->setCursor(Qt::ArrowCursor);
  MouseDown = false;
}

void MainWindow::WheelAt(QPoint globalPos, int delta) {
  const QPoint inSplitter = PaneSplitter->mapFromGlobal(globalPos);
  const int splitX = EditPanel->geometry().left() - PaneSplitter->handleWidth();
  if (inSplitter.x() >= splitX) {
    if (TabIndex() == tabBitmap) return;
    Guard([&] { Editor().ZoomWheel(delta); });
    ImageDisp();
    ScrollBarUpdate();
  } else {
    try {
      Preview3D->WheelZoom(delta, doc_->settings.PreViewPaneScaleFactor);
    } catch (...) {
    }
  }
}

void MainWindow::wheelEvent(QWheelEvent* e) {
  WheelAt(e->globalPosition().toPoint(), e->angleDelta().y());
  e->accept();
}

void MainWindow::GravonKey(int key, Qt::KeyboardModifiers mods) {
  EditPanel->setFocus();
  int dx = 0, dy = 0;
  switch (key) {
    case Qt::Key_Left: dx = -1; break;
    case Qt::Key_Up: dy = -1; break;
    case Qt::Key_Right: dx = 1; break;
    case Qt::Key_Down: dy = 1; break;
    default: return;
  }
  Guard([&] { Editor().MouseKey(doc_->grid, dx, dy, ShiftStateOf(mods, spaceDown_)); });
  isMesh = true;
  ImageDisp();
  UndoPushIfChanged();
}


bool MainWindow::eventFilter(QObject* watched, QEvent* event) {
  auto* w = qobject_cast<QWidget*>(watched);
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
        UpdateActions();
      }
      break;
    case QEvent::Wheel:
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
      if (ke->key() == Qt::Key_Space && !ke->isAutoRepeat()) {
        spaceDown_ = event->type() == QEvent::KeyPress;
        if (TabIndex() != tabBitmap) return true;
        break;
      }
      const int k = ke->key();
      const bool arrow = k == Qt::Key_Left || k == Qt::Key_Right || k == Qt::Key_Up || k == Qt::Key_Down;
      if (TabIndex() == tabGravon && arrow) {
        // The keys act on release, once per press (auto-repeat releases are dropped).
        if (event->type() == QEvent::KeyRelease && !ke->isAutoRepeat() && !MouseDown) GravonKey(k, ke->modifiers());
        return true;
      }
      break;
    }
    case QEvent::Paint:
      if (watched == CollapseStrip) {
        PaintStrip();
        return true;
      }
      break;
    case QEvent::MouseButtonRelease:
      if (watched == CollapseStrip && static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
        StripClick();
        return true;
      }
      if (watched == ThicknessSlider || watched == ReliefHeightSlider || watched == PenHeightSlider || watched == PenWidthSlider)
        QTimer::singleShot(0, EditPanel, [this] { EditPanel->setFocus(); });  // after the bar's own release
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

bool MainWindow::IdlePending() const { return isMesh || isTxPaint || isInitTx; }

void MainWindow::RequestIdle() {
  if (IdlePending() && !idleTimer_.isActive()) idleTimer_.start();
}

void MainWindow::IdleJob() {
  if (isMesh) {
    isMesh = false;
    Guard(
        [&] {
          PreviewMesh mesh;
          const int slLevel = doc_->settings.ViewSlLevel;
          if (slLevel >= 0) {
            // What the Second Life viewer builds from the map the save writes.
            LodPreviewInfo info;
            BuildSlPreviewMesh(*doc_, slLevel, mesh, info);
            SlLodStatus->setText(QString::fromStdString(SlPreviewStatus(info)));
          } else {
            BuildPreviewMesh(*doc_, doc_->grid, mesh);
            SlLodStatus->clear();
          }
          SlLodStatus->setVisible(slLevel >= 0);
          SlLodStatus->setToolTip(SlLodStatus->text());
          LayoutStatusBar();
          Preview3D->SetMesh(std::move(mesh));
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
          Preview3D->SwapTexture(previewTexture_);
        },
        true);
    ++textureSends_;
  } else if (isInitTx) {
    isInitTx = false;
    if (!doc_->settings.ManualTextureUpdate) TxUpdate(false);  // owed, not asked for: no note
  }
  UpdateActions();
  emit idleJobDone();
  if (IdlePending()) idleTimer_.start();
}

// ---------------------------------------------------------------------------
// Showing and closing

void MainWindow::showEvent(QShowEvent* e) {
  QMainWindow::showEvent(e);
  if (!isFirst) return;
  isFirst = false;
  LayoutTabArea();
  LayoutStatusBar();
  EditPanel->setFocus();  // the keyboard starts in the edit view
  QTimer::singleShot(0, this, [this] {
    OfferRestore();
    if (opts_.showDirections && doc_->settings.ShowDirectionsDlg) ShowDirections();
  });
}

void MainWindow::closeEvent(QCloseEvent* e) {
  if (!MayDiscardChanges()) {
    e->ignore();
    return;
  }
  // Closing after the question (or with nothing to lose) discards the changes.
  SetModified(false);
  UndoClear(*doc_);
  StoreSettings();
  e->accept();
}

}  // namespace zolt::app
