#include "main_window.h"

#include <QAction>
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
#include <QMatrix4x4>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QPainterPath>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollBar>
#include <QSettings>
#include <QSlider>
#include <QSplitter>
#include <QStatusBar>
#include <QTabBar>
#include <QTextEdit>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWheelEvent>
#include <cmath>

#include "about_dialog.h"
#include "background_reading.h"
#include "directions_dialog.h"
#include "edit_actions.h"
#include "edit_panel_controls.h"
#include "edit_view.h"
#include "error.h"
#include "file_actions.h"
#include "file_util.h"
#include "lod_preview.h"
#include "preview_mesh.h"
#include "preview_pane.h"
#include "preview_panel_controls.h"
#include "project_text.h"
#include "qt_canvas.h"
#include "qt_settings_store.h"
#include "range_spin_box.h"
#include "redraw_scheduler.h"
#include "resources.h"
#include "rounding.h"
#include "sculpt_load.h"
#include "sculpt_map_view.h"
#include "settings.h"
#include "status_bar_panels.h"
#include "texture.h"
#include "undo_ring.h"
#include "view_actions.h"

namespace zolt::app {

namespace {

constexpr int kPanel0Width = 337;

QString FileNameOf(const QString& fn) { return QFileInfo(fn).fileName(); }
QString FullPathOf(const QString& fn) { return QDir::toNativeSeparators(QFileInfo(fn).absoluteFilePath()); }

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
  for (IdleFlag* f : {&isTexturePaint, &isMesh, &isTextureReset}) f->OnRaise([this] { RequestIdle(); });
  isTexturePaint = false;
  isMesh = false;
  MouseDown = isDrawing = false;
  isFirst = true;
  isScrollBarChange = true;

  // 2. Settings.
  store_ = opts_.settingsFile.isEmpty() ? OpenUserSettingsStore()
                                        : OpenSettingsStoreAt(opts_.settingsFile.toStdString());
  LoadSettingsFromStore();

  // The parts of the window, then its layout and menus.
  editPanel_ = std::make_unique<EditPanelControls>(*this);
  previewPanel_ = std::make_unique<PreviewPanelControls>(*this);
  statusPanels_ = std::make_unique<StatusBarPanels>(*this);
  redraw_ = std::make_unique<RedrawScheduler>(*this);
  BuildLayout();
  BuildMenus();

  // 3. The five editors; 4. the start-up project; 5. the first undo state.
  ops_ = std::make_unique<ProjectOperations>(*doc_);
  // Base pictures and textures are read off the GUI thread: the window
  // repaints meanwhile, and Escape gives the reading up.
  auto* reading = new BackgroundReading(this);
  doc_->readFile = [reading](const std::function<void()>& work) { reading->Run(work); };
  ops_->SetProgress([this](int pos, int max) { Progress(pos, max); });
  BuildDesktop();
  ProjectInit(ntSphere, true, kDefaultCells + 1, kDefaultCells + 1);

  // 6. The file named on the command line.
  // A folder, FIFO or device is refused before anything opens it, with the
  // box a file that cannot be read gets.
  if (!opts_.openFile.isEmpty() && !SpecialFileKind(opts_.openFile.toStdString()).empty()) {
    try {
      CheckRegularFile(opts_.openFile.toStdString());
    } catch (const std::exception& e) {
      host_->Message(this, MainWindowHost::boxError, "ZOLT", QString::fromStdString(e.what()));
    }
  } else if (!opts_.openFile.isEmpty() && QFileInfo(opts_.openFile).isFile()) {
    OpenStartFile(opts_.openFile);
  }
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
  DisplayFrameBox->setChecked(doc_->settings.CubeOnPreview);
  if (Preview3D) Preview3D->SetFrameVisible(doc_->settings.CubeOnPreview);
  if (Preview3D) Preview3D->SetShaded(doc_->settings.ViewShaded);
  RefreshPreviewFrame();

  // 10. The thickness bars.
  ThicknessSlider->setValue(RoundEven(doc_->settings.OverallThickness / 2 * 255));
  ReliefHeightSlider->setValue(RoundEven(doc_->settings.ReliefHeight / 2 * 255));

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
  // The filter goes first, so that no event is handled by a window already being taken apart.
  // Clearing the undo states and storing the settings also happen in closeEvent; doing them here
  // covers a window destroyed without being closed.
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
    // The maximized state is passed separately because it belongs to the window, not to the
    // settings object. Errors end here: this also runs from the destructor, where an escaping
    // exception would terminate the program.
    SaveSettings(doc_->settings, *store_, isMaximized());
  } catch (const std::exception&) {
  }
}

// Runs f and turns exceptions into a false result, since they must not pass through Qt's event
// loop. It undoes nothing: what f did before it threw stays done. quiet drops the message, which
// suits redraws and deferred jobs that would otherwise repeat it again and again.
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

  previewPanel_->Build();

  editPanel_->Build();

  PaneSplitter->addWidget(PreviewPanel);
  PaneSplitter->addWidget(EditPanel);
  PaneSplitter->setStretchFactor(0, 0);
  PaneSplitter->setStretchFactor(1, 1);
  PaneSplitter->setSizes({kPanel0Width, 900 - kPanel0Width});

  statusPanels_->Build();
}

void MainWindow::BuildMenus() {
  MenuTexture = TextureMenuBar->addMenu(tr("&Texture"));
  MenuFile = MainMenuBar->addMenu(tr("&File"));
  MenuEdit = MainMenuBar->addMenu(tr("&Edit"));
  MenuView = MainMenuBar->addMenu(tr("&View"));
  MenuHelp = MainMenuBar->addMenu(tr("&Help"));
  // The menus start out empty; BuildActions fills them, so they must all exist before it runs.
  PopupScroll = new QMenu(this);
  PopupEdit = new QMenu(this);
  PopupPen = new QMenu(this);
  BuildActions();
}

int MainWindow::TabIndex() const { return TabBar->currentIndex(); }
void MainWindow::SetTabIndex(int index) { TabBar->setCurrentIndex(index); }
// Gives the label's full text, even where the panel shows it shortened, and an empty string for a
// panel outside 0 to 3.
QString MainWindow::StatusText(int panel) const {
  return panel >= 0 && panel < 4 ? StatusPanel[panel]->text() : QString();
}

void MainWindow::resizeEvent(QResizeEvent* e) {
  QMainWindow::resizeEvent(e);
  LayoutStatusBar();
}



// ---------------------------------------------------------------------------
// Project and texture operations

void MainWindow::Apply(const CommandResult& r) {
  const unsigned c = r.changed;
  if (c & kTexturePainted) isTextureReset = false;
  if (c & kTextureOwed) isTextureReset = true;
  if (c & kChangedTexture) {
    ProgressBar->setValue(0);
    PreviewRecompose();
    isTexturePaint = true;
  }
  if (c & kChangedMesh) isMesh = true;
  if (c & kChangedProject) {
    RefreshTypePanels();
    RefreshSideButton();
  }
  if (c & kChangedView) RefreshEditView();
  if (c & kChangedHistory) RefreshModified();
  // Once per project: an edit gives a white texture until a picture is loaded.
  if (r.blankTexture && !blankTextureNoted_) {
    blankTextureNoted_ = true;
    statusBar()->showMessage(BlankTextureText(), kNoteMilliseconds);
  }
}


void MainWindow::ProjectInit(ProjectType type, bool resetHeights, int width, int height) {
  // The editor refuses a grid too small for the type before it changes anything.
  Apply(ops_->NewProject(type, width, height, resetHeights));
  ShowInitialStatus();
}

bool MainWindow::LoadBasePicture(const QString& fn) {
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
    StatusPanel[statusPrim]->setText("Sculpted Prim:" + FileNameOf(fn));
    StatusPanel[statusTexture]->setText("Texture:" + FileNameOf(fn));
    StatusPanel[statusPrim]->setToolTip(FullPathOf(fn));
    StatusPanel[statusTexture]->setToolTip(FullPathOf(fn));
    Apply(r);
  } else {
    ShowError(why);
  }
  RefreshTypePanels();
  RefreshEditView();
  return loaded;
}

void MainWindow::ClearTexture() {
  Guard([&] { Apply(ops_->ResetTexture()); });
  StatusPanel[statusTexture]->setText("Texture:Initial Data");
  StatusPanel[statusTexture]->setToolTip(QString());
}

bool MainWindow::OpenTexture(const QString& fn) {
  CommandResult r;
  if (!Guard([&] { r = ops_->LoadTexture(fn.toStdString()); })) return false;
  Apply(r);
  TextureStatus(fn);
  return true;
}

void MainWindow::TextureStatus(const QString& fn) {
  // Which kind of texture is on: a painted one stays on its cells, a base
  // picture follows the points.
  const bool painted = doc_->textureKind == TextureKind::Painted;
  StatusPanel[statusTexture]->setText("Texture:" + FileNameOf(fn) + (painted ? tr(" (painted)") : QString()));
  StatusPanel[statusTexture]->setToolTip(
      FullPathOf(fn) + "\n" +
      (painted ? tr("A painted texture: it stays on the cells it was loaded onto.")
               : tr("A base picture: every texture update projects it through the points.")));
}

void MainWindow::UpdateTexture(bool) { Apply(ops_->UpdateTexture()); }

void MainWindow::AutoUpdateTexture() { Apply(ops_->AutoUpdateTexture()); }

QString MainWindow::BlankTextureText() const {
  return tr("The texture takes its colours from a picture, and none is loaded: load a base picture (File > "
            "Load Base Picture) or a texture (Texture > Load).");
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
  RefreshModified();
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
    const bool cancelled = dynamic_cast<const ReadingCancelled*>(&e) != nullptr;
    if (picture && !cancelled) why += "\n\n" + tr("To start a relief from a picture, use File > Load Base Picture.");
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
    if (r.texture.empty()) {
      StatusPanel[statusTexture]->setText(QString("Texture:Initial Data"));
      StatusPanel[statusTexture]->setToolTip(QString());
    } else {
      TextureStatus(QString::fromStdString(r.texture));
    }
  }
  // A project text's texture pictures: restored, or a note why not.
  if (!picture && !r.isObj && r.type != ntNone) {
    if (doc_->textureKind == TextureKind::Blank) {
      StatusPanel[statusTexture]->setText(QString("Texture:Initial Data"));
      StatusPanel[statusTexture]->setToolTip(QString());
    } else {
      const std::string name = fn.toStdString();
      TextureStatus(QString::fromStdString(doc_->textureKind == TextureKind::Painted ? ProjectTextureName(name)
                                                                                     : ProjectSourceName(name)));
    }
  }
  QStringList notes;
  for (const std::string& note : r.notes) notes << QString::fromStdString(note);
  if (r.type != ntNone) {
    StatusPanel[statusPrim]->setText("Sculpted Prim:" + FileNameOf(fn));
    StatusPanel[statusPrim]->setToolTip(FullPathOf(fn));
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
  if (!notes.isEmpty()) {
    // After what the status bar says already (the note of a drop of several files).
    const QString earlier = statusBar()->currentMessage();
    statusBar()->showMessage((earlier.isEmpty() ? QString() : earlier + "  ") + notes.join(" "), kNoteMilliseconds);
  }
  return r.type != ntNone;
}

// ---------------------------------------------------------------------------
// Display refreshes










// ---------------------------------------------------------------------------
// Bottom-row controls











// ---------------------------------------------------------------------------
// Scroll bars





// ---------------------------------------------------------------------------
// Mouse, wheel and keys





void MainWindow::wheelEvent(QWheelEvent* e) {
  WheelAt(e->globalPosition().toPoint(), e->angleDelta().y());
  e->accept();
}



bool MainWindow::eventFilter(QObject* watched, QEvent* event) {
  if (editPanel_ && editPanel_->FilterEvent(watched, event)) return true;
  return QMainWindow::eventFilter(watched, event);
}

// ---------------------------------------------------------------------------
// Idle processing: one deferred job per pass of the event loop, mesh first.




// ---------------------------------------------------------------------------
// Showing and closing

void MainWindow::showEvent(QShowEvent* e) {
  QMainWindow::showEvent(e);
  // Everything below belongs to the first showing; restoring a minimized window must not repeat
  // the offers.
  if (!isFirst) return;
  // From now on moving a thickness bar writes the settings and redraws.
  isFirst = false;
  LayoutTabArea();
  LayoutStatusBar();
  EditPanel->setFocus();  // the keyboard starts in the edit view
  // Put off until the event loop runs, so the dialogs don't open from inside the show event. The
  // offer to restore comes first, then the directions.
  QTimer::singleShot(0, this, [this] {
    OfferRestore();
    if (opts_.showDirections && doc_->settings.ShowDirectionsDlg) ShowDirections();
  });
}

void MainWindow::closeEvent(QCloseEvent* e) {
  if (!MayDiscardChanges()) {
    // Refusing the event keeps the window open, with the project and its undo states as they were.
    e->ignore();
    return;
  }
  // Closing after the question (or with nothing to lose) discards the changes.
  SetModified(false);
  UndoClear(*doc_);
  StoreSettings();
  e->accept();
}

// ---------------------------------------------------------------------------
// Actions: one QAction per command, each owned by its handler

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


// ---------------------------------------------------------------------------
// The parts' functions, for the actions, the tests and each other

void MainWindow::LayoutTabArea() { editPanel_->LayoutTabArea(); }
void MainWindow::RefreshEditView() { editPanel_->RefreshEditView(); }
void MainWindow::EditPaneUpdate() { editPanel_->EditPaneUpdate(); }
void MainWindow::RefreshPenType() { editPanel_->RefreshPenType(); }
void MainWindow::RefreshPenHeightLabel() { editPanel_->RefreshPenHeightLabel(); }
void MainWindow::RefreshPenWidthLabel() { editPanel_->RefreshPenWidthLabel(); }
void MainWindow::RefreshEditLevelBox() { editPanel_->RefreshEditLevelBox(); }
void MainWindow::RefreshSideButton() { editPanel_->RefreshSideButton(); }
void MainWindow::SideClick() { editPanel_->SideClick(); }
void MainWindow::ScrollBarSet() { editPanel_->ScrollBarSet(); }
void MainWindow::ScrollBarUpdate() { editPanel_->ScrollBarUpdate(); }
void MainWindow::WheelAt(QPoint globalPos, int delta) { editPanel_->WheelAt(globalPos, delta); }
void MainWindow::RefreshPreviewFrame() { previewPanel_->RefreshPreviewFrame(); }
void MainWindow::SplitterMoved() { previewPanel_->SplitterMoved(); }
void MainWindow::StripClick() { previewPanel_->StripClick(); }
void MainWindow::PaintStrip() { previewPanel_->PaintStrip(); }
void MainWindow::LayoutStatusBar() { statusPanels_->LayoutStatusBar(); }
void MainWindow::RefreshTypePanels() { statusPanels_->RefreshTypePanels(); }
void MainWindow::ShowInitialStatus() { statusPanels_->ShowInitialStatus(); }
void MainWindow::Progress(int pos, int max) { statusPanels_->Progress(pos, max); }
bool MainWindow::IdlePending() const { return redraw_->IdlePending(); }
void MainWindow::RequestIdle() { redraw_->RequestIdle(); }
void MainWindow::IdleJob() { redraw_->IdleJob(); }

}  // namespace zolt::app
