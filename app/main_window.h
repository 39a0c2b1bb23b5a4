#pragma once
// The editor window: the only document window of the program.
//
// It owns the document (grid, heights, undo ring, texture images, settings)
// and the five relief editors, routes the user's input to the active editor
// or to an action, keeps the flags that say what must be refreshed, and
// serves the deferred refreshes (preview mesh, preview texture, owed texture
// update) one per pass of the event loop.
//
//   +-- PreviewPanel ------+-+-- EditPanel ---------------------------+
//   | Texture menu         | | File Edit View Help                    |
//   |#|                    | | [GRAVON][ZOLT][Bitmap]                 |
//   |#|   3-D preview      | |  +---------------------------------+^| |
//   |#|                    | |  |  edit view (EditArea)           || |
//   |#|                    | |  +---------------------------------+v| |
//   |#| X: [ ] Y: [ ] Z: []| |  <-------------------------------->    |
//   |#| [ ] Display Frame  | |  bottom row: Edit Level, thickness,    |
//   |                      | |  pens, Side, read-outs                 |
//   +----------------------+-+----------------------------------------+
//   | Type: | Ratio: | Sculpted Prim: | Texture: | progress           |
//   +-----------------------------------------------------------------+
//   (# = the 9-pixel strip CollapseStrip that collapses and restores the pane)
//
// The window only assembles its parts, each of its own file: the edit panel
// (EditPanelControls: tabs, control rows, scroll bars, mouse and key
// routing), the preview panel (PreviewPanelControls), the status bar
// (StatusBarPanels), the action handlers of File, Edit and View (each
// owning its QActions), and the deferred redraws (RedrawScheduler). The
// commands run the project operations (project_operations.h); what they
// changed becomes redraws in Apply.
//
// No exception crosses the event loop: every handler that calls the engine
// catches and shows the message in an error box (or drops it where a
// failure is harmless), and the document stays as the operation left it.
#include <QMainWindow>
#include <QString>
#include <QKeySequence>
#include <QTimer>
#include <functional>
#include <memory>

#include "document.h"
#include "edit_input.h"
#include "project.h"
#include "project_operations.h"
#include "preview_mesh.h"
#include "project_type.h"

class QAction;
class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QLabel;
class QMenu;
class QMenuBar;
class QProgressBar;
class QPushButton;
class QScrollBar;
class QSlider;
class QSplitter;
class QTabBar;
class QToolButton;
class QButtonGroup;

namespace zolt {
class SettingsStore;
}

namespace zolt::app {

class EditViewWidget;
class EditActions;
class EditPanelControls;
class FileActions;
class PreviewPanelControls;
class RedrawScheduler;
class StatusBarPanels;
class ViewActions;
class PreviewPane;

constexpr int kNoteMilliseconds = 30000;  // how long a note stays in the status bar

// A refresh flag of the window: setting it arms the deferred-job timer, so
// that whoever raises a flag also gets the job served.
class IdleFlag {
 public:
  IdleFlag& operator=(bool v) {
    v_ = v;
    if (v && arm_) arm_();
    return *this;
  }
  operator bool() const { return v_; }
  void OnRaise(std::function<void()> arm) { arm_ = std::move(arm); }

 private:
  bool v_ = false;
  std::function<void()> arm_;
};

// Tab indexes of TabBar.
enum EditTab { tabGravon = 0, tabZolt = 1, tabBitmap = 2 };
// The status bar's panels (StatusPanel, StatusText): the project type, the
// grid's cells, the sculpted prim's file, the texture's file.
enum StatusField { statusType = 0, statusRatio = 1, statusPrim = 2, statusTexture = 3 };

// How the window asks for file names and shows messages; the tests answer
// these without showing a dialog.
class MainWindowHost {
 public:
  virtual ~MainWindowHost() = default;
  // Open / save dialogs: title, Qt name filter list ("TGA File (*.tga);;..."),
  // the file to start from, the preselected filter index (0-based). Return
  // the chosen file (empty when cancelled) and the chosen filter index.
  virtual QString OpenFile(QWidget* parent, const QString& title, const QString& filters,
                           const QString& start, int& filterIndex) = 0;
  virtual QString SaveFile(QWidget* parent, const QString& title, const QString& filters,
                           const QString& start, int& filterIndex) = 0;
  enum Box { boxError, boxWarning, boxInformation };
  virtual void Message(QWidget* parent, Box kind, const QString& title, const QString& text) = 0;
  // A yes/no question; true for the affirmative answer.
  virtual bool Ask(QWidget* parent, const QString& title, const QString& text, const QString& yes,
                   const QString& no) = 0;
  // The question before unsaved changes are lost: Save (the default
  // button), Discard or Cancel (also Escape and closing the box). The
  // default asks Ask()'s question with Discard and Cancel only.
  enum Unsaved { unsavedSave, unsavedDiscard, unsavedCancel };
  virtual Unsaved AskUnsaved(QWidget* parent, const QString& title, const QString& text);
  // A small menu of choices at a screen position; the index chosen, -1 when
  // none. The default shows a popup menu.
  virtual int Choose(QWidget* parent, QPoint globalPos, const QStringList& choices);
  // The modal dialogs of the file commands; the defaults (dialog_host.cpp)
  // run the real ones.
  // New Project: type index and size in cells in; on OK, true with the chosen
  // type index and the size in points (cells + 1).
  virtual bool NewProject(QWidget* parent, Settings& settings, int& type, int& width, int& height);
  // Collada Option: true when confirmed (the settings then hold the choice).
  virtual bool ColladaOptions(QWidget* parent, Settings& settings);
  // The dialog's Second Life estimate of the current project for the
  // dialog's choices (set by the file commands before they ask).
  std::function<QString(const Settings&)> colladaEstimate;
  // Setup: true when confirmed with OK (the settings then hold the choice).
  virtual bool Setup(QWidget* parent, Settings& settings);
};

// The real dialogs: Qt's own (non-native) file dialogs and message boxes.
std::unique_ptr<MainWindowHost> NewDialogHost();

struct MainWindowOptions {
  QString settingsFile;  // an INI file of its own (tests); empty: the user's settings
  QString openFile;      // the file named on the command line
  QString stateDir;      // folder of the autosave; empty: the user's (AppLocalDataLocation/autosave)
  int autosaveSeconds = 120;
  bool showDirections = true;  // the Directions dialog at the first showing, as the settings say
  std::unique_ptr<MainWindowHost> host;  // null: the real dialogs
};

class MainWindow : public QMainWindow {
  Q_OBJECT
  // The parts the window is assembled from work on its state.
  friend class EditActions;
  friend class EditPanelControls;
  friend class FileActions;
  friend class PreviewPanelControls;
  friend class RedrawScheduler;
  friend class StatusBarPanels;
  friend class ViewActions;

 public:
  explicit MainWindow(MainWindowOptions options = {});
  ~MainWindow() override;

  // ---- Window operations called by the actions ----
  void ProjectInit(ProjectType type, bool resetHeights, int width, int height);
  // The three loads return true when the file was read.
  bool LoadBasePicture(const QString& fn);
  bool SculptLoad(const QString& fn);
  void ClearTexture();
  bool OpenTexture(const QString& fn);
  void UpdateTexture(bool isInit);
  void AutoUpdateTexture();
  // What to load when the texture has no picture to take colours from.
  QString BlankTextureText() const;
  void EditPaneUpdate();
  void RefreshTypePanels();
  void RefreshEditView();
  void RefreshPenType();
  void RefreshPenHeightLabel();
  void RefreshPenWidthLabel();
  void RefreshEditLevelBox();
  void RefreshSideButton();
  void RefreshPreviewFrame();
  // The preview texture recomposed from the texture (with the grid overlay
  // when it is shown).
  void PreviewRecompose();
  // Records one undo state of the grid and the active height layer.
  void UndoPush();
  // After a press and release or a key: records an undo state when the
  // grid's points, locks or heights changed; a change of the selection alone
  // goes into the current state without a new undo step.
  void UndoPushIfChanged();
  // Starts a fresh undo history with the current state as its only one,
  // counted as saved (a new or loaded project).
  void NewHistory();
  // A project read from a file or from the autosave goes on screen: the
  // editor's backup positions, the texture, the preview and the type shown,
  // and a history of its own (Undo never brings back a grid of the project
  // before it).
  void ShowReadProject();

  // ---- State, for the actions and the tests ----
  Document& Doc() { return *doc_; }
  ZoltProject& Project() { return ops_->Project(); }
  ReliefEditor& Editor() { return ops_->Editor(); }
  // The project operations every command runs.
  ProjectOperations& Operations() { return *ops_; }
  ProjectType ZoltType() const { return ops_->Type(); }
  int TabIndex() const;
  void SetTabIndex(int index);
  EditViewWidget* EditView() const { return EditArea; }
  PreviewPane* PreviewView() const { return Preview3D; }
  QString StatusText(int panel) const;
  // The texture panel: the file and, for a painted texture, " (painted)".
  void TextureStatus(const QString& fn);
  // True while a deferred job (mesh, texture, owed update) is waiting.
  bool IdlePending() const;
  // Counters of the deferred jobs served (tests watch them).
  int MeshBuilds() const { return meshBuilds_; }
  int TextureSends() const { return textureSends_; }
  // The settings written to the store (also done when the window closes).
  void StoreSettings();

  // ---- Actions (one QAction per command; main_window_file.cpp, main_window_edit.cpp) ----
  // Every action's enabled, checked and visible state from the document;
  // run after every user event.
  void UpdateActions();
  // Whether the project changed since it was last saved or loaded: the undo
  // position differs from the one at the last save or load.
  bool IsModified() const;
  // After a successful save (or load) of the project: the state on screen is
  // the saved one. The title loses its mark and the autosave is removed.
  void MarkSaved();
  // false: MarkSaved; true: no undo position counts as saved any more.
  void SetModified(bool modified);
  // When the project has unsaved changes, asks whether to save them: true
  // when there are none, they were saved, or the user discards them; false
  // (the action stops) on Cancel or when the save was cancelled or failed.
  bool MayDiscardChanges();
  // Saves the project to its own file (ProjectFile) without a dialog when it
  // has one, otherwise as Save Sculpted Prim / Collada does; true when
  // saved.
  bool SaveProject();
  // The file the project was loaded from or last saved to when ZOLT can
  // write it back as it was read (a project text, an OBJ, or a sculpt map
  // ZOLT wrote); empty otherwise.
  QString ProjectFile() const { return QString::fromStdString(doc_->projectFile); }
  // The Directions dialog.
  void ShowDirections();

  // ---- Desktop (main_window_desktop.cpp) ----
  // Opens a dropped file as Load Sculpted Prim or Load Base Picture does.
  void OpenDroppedFile(const QString& fn, QPoint globalPos);
  // Opens the file named on the command line: a project text, an OBJ or a
  // sculpt map as Load Sculpted Prim does, a photograph (.jpg, .jpeg, .psd,
  // or a .tga, .png, .bmp of no sculpt map's size) as Load Base Picture does;
  // any other kind leaves the fresh project and says what ZOLT opens.
  void OpenStartFile(const QString& fn);
  // The recent sculpted prims and projects, newest first (at most 8).
  QStringList RecentFiles() const { return recent_; }
  void AddRecentFile(const QString& fn);
  void ClearRecentFiles();
  // The autosave folder, and one autosave now (false when nothing was due
  // or it could not be written).
  QString AutosaveDir() const { return autosaveDir_; }
  bool AutosaveNow();
  // The session ends (SIGTERM, SIGHUP): unsaved work goes into the autosave,
  // offered at the next start, and the program ends without a question.
  void EndSession();
  // Offers the autosave found at start-up, if any.
  void OfferRestore();
  QMenu* RecentMenu() const { return MenuRecent_; }
  // Looks up an action by its object name ("ActEditUndo", ...).
  QAction* Action(const char* name) const;

  // Shows an engine error the user must see.
  void ShowError(const QString& text);
  MainWindowHost& Host() { return *host_; }

  // Controls (named as in the layout sketch; public for the actions and tests).
  QWidget* PreviewPanel = nullptr;
  QWidget* EditPanel = nullptr;
  QWidget* CollapseStrip = nullptr;
  QMenuBar* TextureMenuBar = nullptr;  // the left panel's: Texture
  QMenuBar* MainMenuBar = nullptr;  // the right panel's: File, Edit, View, Help
  QMenu* MenuTexture = nullptr;
  QMenu* MenuFile = nullptr;
  QMenu* MenuEdit = nullptr;
  QMenu* MenuView = nullptr;
  QMenu* MenuHelp = nullptr;
  PreviewPane* Preview3D = nullptr;
  QDoubleSpinBox* SizeBox[3] = {};
  QLabel* LBSize[3] = {};
  QCheckBox* DisplayFrameBox = nullptr;
  QSplitter* PaneSplitter = nullptr;
  QTabBar* TabBar = nullptr;
  QWidget* TabArea = nullptr;
  EditViewWidget* EditArea = nullptr;
  QScrollBar* ScrollBarH = nullptr;
  QScrollBar* ScrollBarV = nullptr;
  QWidget* BottomRow[3] = {};  // the controls under the tabs, one row per tab
  QLabel* EditLevelLabel = nullptr;
  QComboBox* EditLevelBox = nullptr;
  QLabel* LBThickness = nullptr;
  QLabel* LBReliefHeight = nullptr;
  QSlider* ThicknessSlider = nullptr;
  QSlider* ReliefHeightSlider = nullptr;
  QLabel* LBPenHeight = nullptr;
  QLabel* LBPenWidth = nullptr;
  QSlider* PenHeightSlider = nullptr;
  QSlider* PenWidthSlider = nullptr;
  QToolButton* SpeedButton[3] = {};
  QButtonGroup* PenGroup = nullptr;
  QPushButton* SideButton = nullptr;
  QLabel* LBCellX = nullptr;
  QLabel* LBCellY = nullptr;
  QLabel* LBCellZ = nullptr;
  QLabel* StatusPanel[4] = {};
  QLabel* SlLodStatus = nullptr;  // what the Second Life level shown is, when one is
  QProgressBar* ProgressBar = nullptr;
  QMenu* PopupScroll = nullptr;  // the scroll bars' context menu
  QMenu* PopupEdit = nullptr;    // GRAVON
  QMenu* PopupPen = nullptr;     // ZOLT

  // Flags: the deferred redraws (IdleFlag, redraw_scheduler.h), the mouse
  // gesture in progress and its last position.
  bool isFirst = true;
  IdleFlag isTexturePaint;
  IdleFlag isMesh;
  bool MouseDown = false;
  bool isDrawing = false;
  IdleFlag isTextureReset;
  bool isScrollBarChange = true;
  int mx = 0, my = 0;
  QPoint pm;

 signals:
  // After every deferred job served (tests wait on it).
  void idleJobDone();

 protected:
  void showEvent(QShowEvent*) override;
  void closeEvent(QCloseEvent*) override;
  void wheelEvent(QWheelEvent*) override;
  bool eventFilter(QObject* watched, QEvent* event) override;
  void resizeEvent(QResizeEvent*) override;
  void dragEnterEvent(QDragEnterEvent*) override;
  void dropEvent(QDropEvent*) override;

 private:
  void BuildDesktop();
  void RebuildRecentMenu();
  void LoadRecent();
  void StoreRecent();
  void BuildLayout();
  void BuildMenus();
  void BuildActions();
  // What a command changed, turned into redraws: the one place that does.
  void Apply(const CommandResult& result);
  // The status bar of a fresh project: no file for the prim or the texture.
  void ShowInitialStatus();
  // The title's modified mark from the undo position; the autosave goes when
  // nothing is left to lose.
  void RefreshModified();
  // A new QAction named `name` (its object name) with caption and shortcut.
  QAction* NewAction(const char* name, const QString& caption, const QKeySequence& shortcut = {});
  void LoadSettingsFromStore();
  // Runs f; an exception is shown in an error box (or dropped when quiet).
  bool Guard(const std::function<void()>& f, bool quiet = false);

  // The parts' functions that the other parts call; each part
  // (edit_panel_controls.h, preview_panel_controls.h, status_bar_panels.h,
  // redraw_scheduler.h) says what they do.
  void WheelAt(QPoint globalPos, int delta);
  void StripClick();
  void PaintStrip();
  void SplitterMoved();
  void SideClick();
  void ScrollBarSet();
  void ScrollBarUpdate();
  void RequestIdle();
  void IdleJob();
  void LayoutTabArea();
  void LayoutStatusBar();
  void Progress(int pos, int max);  // of a texture build

  std::unique_ptr<Document> doc_;
  std::unique_ptr<ProjectOperations> ops_;
  std::unique_ptr<FileActions> fileActions_;
  std::unique_ptr<EditActions> editActions_;
  std::unique_ptr<ViewActions> viewActions_;
  std::unique_ptr<EditPanelControls> editPanel_;
  std::unique_ptr<PreviewPanelControls> previewPanel_;
  std::unique_ptr<StatusBarPanels> statusPanels_;
  std::unique_ptr<RedrawScheduler> redraw_;
  std::unique_ptr<SettingsStore> store_;
  std::unique_ptr<MainWindowHost> host_;
  MainWindowOptions opts_;
  QTimer idleTimer_;
  bool spaceDown_ = false;
  bool stripCollapsed_ = false;
  int meshBuilds_ = 0;
  int textureSends_ = 0;
  PreviewTexture previewTexture_;  // the texture buffer the pane does not hold
  QStringList recent_;
  QMenu* MenuRecent_ = nullptr;
  QTimer autosaveTimer_;
  QString autosaveDir_;
  bool restorePending_ = false;
  bool autosaveFailedShown_ = false;
  bool blankTextureNoted_ = false;  // the automatic update said there is no picture
};

}  // namespace zolt::app
