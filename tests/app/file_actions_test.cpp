// The File menu, the Texture menu and the height-data commands driven from
// the window: the names they propose and write, the files they remember,
// their enabling rules, what a broken file or an unwritable folder does, the
// question before unsaved changes are lost, a whole session from a
// photograph to every kind of file and back, and one real file dialog.
#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QImage>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPainter>
#include <QRegularExpression>
#include <QScrollBar>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QtEndian>
#include <QXmlStreamReader>
#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <memory>
#include <optional>
#include <vector>

#include "edit_view.h"
#include "main_window.h"
#include "prim_size.h"
#include "project.h"
#include "sculpt_map_writer.h"
#include "test_window.h"

using namespace zolt;
using namespace zolt::app;

namespace {

// The line a single sculpt map's save box ends with: the prim size from the
// points' box (Auto Maximize, the default).
QString PrimSizeNote(const Document& doc) {
  // Measures the whole grid as one tile starting at point 0, 0. The text depends on the points as
  // they are at the time of the call, so ask for it after the last change to the grid.
  Vec3 lo{}, hi{};
  SculptTileBox(doc.grid, 0, 0, doc.grid.columns, doc.grid.rows, lo, hi);
  return QString::fromStdString("Set the prim size in Second Life to " +
                                PrimSizeText(SculptPrimSize(lo, hi, doc.sizeFactor)) + ".");
}

// One file dialog as the window asked for it. The filter is the index the window proposed, not the
// one the fake answer put in its place: with nextFilter 4, a call that proposed 0 is still
// recorded as 0.
struct DialogCall {
  bool save = false;
  QString title, filters, start;
  int filter = 0;  // the preselected filter
};

// Answers the window's dialogs without showing any and records what it was asked.
class FakeHost : public MainWindowHost {
 public:
  // Open and save dialogs in the order they came, cancelled ones included, so its size tells
  // whether a command asked for a file at all.
  QList<DialogCall> calls;
  QString nextFile;     // the answer of the next file dialog ("" cancels)
  int nextFilter = -1;  // its filter; -1 keeps the preselected one
  QStringList messages;
  // Runs parallel to messages: the same index is the same box. Clear both together, or Errors()
  // goes on counting boxes whose texts are gone.
  QList<Box> kinds;
  int asked = 0;
  bool answer = true;  // Discard
  int newCalls = 0;
  bool newOk = true;
  int newType = 0, newWidth = 33, newHeight = 33;  // points
  int colladaCalls = 0;
  bool colladaOk = true;
  // Changes the settings as a user would in the options dialog. It runs before colladaOk is
  // returned, so the changes are made even when the dialog is cancelled.
  std::function<void(Settings&)> colladaSet;
  int setupCalls = 0;
  bool setupOk = false;
  std::function<void(Settings&)> setupSet;

  QString OpenFile(QWidget*, const QString& t, const QString& f, const QString& s, int& fi) override {
    return Answer(false, t, f, s, fi);
  }
  QString SaveFile(QWidget*, const QString& t, const QString& f, const QString& s, int& fi) override {
    return Answer(true, t, f, s, fi);
  }
  void Message(QWidget*, Box kind, const QString&, const QString& text) override {
    messages << text;
    kinds << kind;
  }
  bool Ask(QWidget*, const QString&, const QString&, const QString&, const QString&) override {
    ++asked;
    return answer;
  }
  // The answer to the unsaved-changes question; unset: asked as Ask() is.
  std::optional<Unsaved> unsaved;
  // Counts the unsaved-changes questions, whichever way they are answered. With no answer set, the
  // base class passes the question on to Ask(), so the same question then raises asked too.
  int askedUnsaved = 0;
  Unsaved AskUnsaved(QWidget* parent, const QString& title, const QString& text) override {
    ++askedUnsaved;
    return unsaved ? *unsaved : MainWindowHost::AskUnsaved(parent, title, text);
  }
  // On cancel the type and size are left as the caller passed them; the number of calls goes up in
  // either case.
  bool NewProject(QWidget*, Settings&, int& type, int& w, int& h) override {
    ++newCalls;
    if (!newOk) return false;
    type = newType;
    w = newWidth;
    h = newHeight;
    return true;
  }
  bool ColladaOptions(QWidget*, Settings& s) override {
    ++colladaCalls;
    if (colladaSet) colladaSet(s);
    return colladaOk;
  }
  bool Setup(QWidget*, Settings& s) override {
    // As with the Collada options, the settings are changed before the result is known, so a test
    // can pair changed settings with Cancel.
    ++setupCalls;
    if (setupSet) setupSet(s);
    return setupOk;
  }
  // Counts error boxes only; warnings and notices still show up in messages.
  int Errors() const { return static_cast<int>(kinds.count(boxError)); }
  QString AllMessages() const { return messages.join("\n"); }

 private:
  QString Answer(bool save, const QString& t, const QString& f, const QString& s, int& fi) {
    // Recorded before the filter is replaced below, because the tests check which filter the
    // window had preselected.
    calls << DialogCall{save, t, f, s, fi};
    if (nextFilter >= 0) fi = nextFilter;
    // The answer is not used up: it serves each further dialog until a test sets another one.
    return nextFile;
  }
};

// Opening for writing cuts an existing file to nothing first. Empty bytes are a valid input: they
// leave an empty file and return true, since 0 bytes were asked for and 0 were written.
bool WriteAll(const QString& fn, const QByteArray& bytes) {
  QFile f(fn);
  return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

// A name with blanks, letters beyond ASCII, "&", quotes and several dots.
const QString kOddStem = QString::fromUtf8("Fleur d'\xC3\xA9t\xC3\xA9 & \"co\" v1.2");

}  // namespace

// Runs the file commands of a real main window while a FakeHost answers the dialogs in place of a
// user. A test sets the answers on host_, runs the command by its action name and compares the
// files in the temporary folder, the remembered paths in the settings, the status bar, the
// modified mark and the recorded boxes. Tests with a _data partner run once for each row. The last
// test leaves the fake out and operates Qt's own file dialog.
class FileActionsTest : public QObject {
  Q_OBJECT

  QTemporaryDir dir_;
  // A borrowed pointer: the options own the host and are moved into the start of the window. It
  // refers to the window of the latest Open(), and it is null when the real dialogs are used, so
  // Run() and NewProject() cannot be used then.
  FakeHost* host_ = nullptr;

  QString Path(const QString& name) const { return dir_.filePath(name); }

  std::unique_ptr<MainWindow> Open(bool fakeHost = true) {
    host_ = nullptr;
    // Hands out the address of host_, so that the tests can reach the host they no longer own.
    MainWindowOptions o = TestWindowOptions(dir_.path(), &host_);
    if (!fakeHost) {
      // This destroys the fake host, so the pointer to it has to be cleared as well.
      o.host.reset();  // the real dialogs
      host_ = nullptr;
    }
    auto w = ShowTestWindow(std::move(o));
    // Brings the actions in line with the fresh project before a test triggers or reads one. A
    // window that failed to open is passed on as null for the test's own QVERIFY.
    if (w) w->UpdateActions();
    return w;
  }

  // Answers the next file dialog with `file` (and filter) and runs the command.
  void Run(MainWindow& w, const char* action, const QString& file, int filter = -1) {
    host_->nextFile = file;
    // Set on each run, so that a filter chosen for an earlier command does not carry over: without
    // an argument it goes back to -1, which keeps the preselected filter.
    host_->nextFilter = filter;
    Trigger(w, action);
  }

  // Sizes are in points, one more than the cells: 33 x 17 points are 32 x 16 cells. If the project
  // has unsaved changes the window asks first, and the host's default answer, Discard, lets the
  // command go on.
  void NewProject(MainWindow& w, int type, int width, int height) {
    host_->newType = type;
    host_->newWidth = width;
    host_->newHeight = height;
    Trigger(w, "ActFileNewProject");
  }

  // A point dragged on GRAVON with the mouse.
  void DragPoint(MainWindow& w, int i, int j, QPoint by) {
    // The tab comes first: the point's place on the screen is worked out from the editor's view,
    // and the mouse events go to the edit view as it is shown there.
    w.SetTabIndex(tabGravon);
    EditViewWidget* v = w.EditView();
    const Point s = w.Editor().ViewPosToScreen(w.Doc().ed.viewPos[CellIndex(i, j)]);
    const QPoint p(s.x, s.y);
    QTest::mousePress(v, Qt::LeftButton, Qt::NoModifier, p);
    // A drag is a press on the point, moves with the button held and a release. The halfway step
    // gives the editor more than one move, as a hand would, and the release is at the full
    // distance.
    QTest::mouseMove(v, p + by / 2);
    QTest::mouseMove(v, p + by);
    QTest::mouseRelease(v, Qt::LeftButton, Qt::NoModifier, p + by);
  }

  // Takes a pointer to a member, so one helper reads whichever text setting a test names, such as
  // &Settings::SclpFile.
  QString Setting(MainWindow& w, std::string Settings::*field) { return QString::fromStdString(w.Doc().settings.*field); }

  // A photograph as a base picture.
  void LoadPhoto(MainWindow& w) {
    const QString photo = Path("photo.png");
    // A check that fails in here marks the test as failed but returns from this helper only, not
    // from the test that called it.
    QVERIFY(Photo(300, 200).save(photo));
    Run(w, "ActFileLoadBasePicture", photo);
    QCOMPARE(host_->Errors(), 0);
  }

 private slots:
  // Every save says in the status bar what it wrote; the sculpted prim's
  // panel follows a save of the project.
  void savesSayWhatTheyDid_data() {
    // The filter numbers index the list of the dialog that the action opens. For the sculpted prim
    // they are 0 TGA, 1 PNG, 2 OBJ, 3 Collada, 4 project text and 5 glTF; the texture dialog has
    // PNG first and TGA second.
    QTest::addColumn<QString>("action");
    QTest::addColumn<QString>("file");
    QTest::addColumn<int>("filter");
    QTest::addColumn<QString>("says");
    QTest::addColumn<QString>("prim");  // empty: the panel as it was
    QTest::newRow("sculpt map") << "ActFileSaveObject" << "s.tga" << 0 << "Saved s.tga" << "Sculpted Prim:s.tga";
    // With a base picture loaded the text has two companions. In sculptSaveWritesByFilter, where
    // no picture is loaded, it is written alone.
    QTest::newRow("project text") << "ActFileSaveObject" << "s.txt" << 4 << "Saved s.txt with 2 more files"
                                  << "Sculpted Prim:s.txt";
    QTest::newRow("OBJ") << "ActFileSaveObject" << "s.obj" << 2 << "Saved s.obj with 2 more files"
                         << "Sculpted Prim:s.obj";
    QTest::newRow("texture") << "ActTextureSave" << "t.png" << 0 << "Saved t.png" << "";
    QTest::newRow("height data") << "ActViewSaveHeightData" << "h.tga" << 0 << "Saved h.tga" << "";
  }
  void savesSayWhatTheyDid() {
    QFETCH(QString, action);
    QFETCH(QString, file);
    QFETCH(int, filter);
    QFETCH(QString, says);
    QFETCH(QString, prim);
    auto w = Open();
    QVERIFY(w);
    LoadPhoto(*w);
    // Read after the photograph is loaded and just before the save, so that a difference later can
    // come from the save alone.
    const QString before = w->StatusText(2);
    Run(*w, action.toUtf8().constData(), Path(file), filter);
    QCOMPARE(host_->Errors(), 0);
    QCOMPARE(w->statusBar()->currentMessage(), says);
    QCOMPARE(w->StatusText(2), prim.isEmpty() ? before : prim);
  }

  // After one tile of a divided map was loaded, Save in the unsaved-changes
  // question asks for a name instead of writing the project over the tile;
  // a single map of its own is saved back without a dialog.
  void unsavedQuestionAfterATileAsksForAName() {
    auto w = Open();
    QVERIFY(w);
    // 65 x 33 points are 64 x 32 = 2048 cells, two maps of 1024 cells each. The save therefore
    // writes big-01.tga, big-02.tga and the text that holds the project together.
    NewProject(*w, 0, 65, 33);
    Run(*w, "ActFileSaveObject", Path("big.tga"), 0);
    QVERIFY(QFile::exists(Path("big-02.tga")) && QFile::exists(Path("big.txt")));
    Run(*w, "ActFileLoadObject", Path("big-01.tga"));
    const QByteArray tile = ReadAll(Path("big-01.tga"));
    DragPoint(*w, 16, 16, {10, 10});
    QVERIFY(w->IsModified());
    host_->unsaved = MainWindowHost::unsavedSave;
    host_->nextFile.clear();  // the save dialog cancelled
    const int dialogs = static_cast<int>(host_->calls.size());
    // Save was chosen but its dialog was cancelled, so nothing is on disk and the changes must not
    // be given up. True here would let the caller throw them away.
    QVERIFY(!w->MayDiscardChanges());
    QCOMPARE(host_->askedUnsaved, 1);
    QCOMPARE(static_cast<int>(host_->calls.size()), dialogs + 1);
    QVERIFY(host_->calls.last().save);
    QCOMPARE(ReadAll(Path("big-01.tga")), tile);

    // Saved as a file of its own, the project has a place that Save can write back to, which is
    // the other half of the rule.
    Run(*w, "ActFileSaveObject", Path("one.tga"), 0);
    const QByteArray one = ReadAll(Path("one.tga"));
    DragPoint(*w, 10, 10, {10, 10});
    const int now = static_cast<int>(host_->calls.size());
    // The answer is still Save, but now it succeeds without a dialog: the file's bytes change and
    // the modified mark goes.
    QVERIFY(w->MayDiscardChanges());
    QCOMPARE(static_cast<int>(host_->calls.size()), now);  // no dialog
    QVERIFY(ReadAll(Path("one.tga")) != one);
    QVERIFY(!w->IsModified());
  }

  // Drag a point, Texture > Save, Texture > Load that file, drag again, save
  // COLLADA: its texture is the one loaded, with automatic and manual update.
  void paintedTextureIsSavedAsLoaded() {
    for (bool automatic : {true, false}) {
      auto w = Open();
      QVERIFY(w);
      w->Doc().settings.ManualTextureUpdate = !automatic;
      LoadPhoto(*w);
      DragPoint(*w, 16, 16, {12, 8});
      // With manual update the texture waits for this command after a drag, so it has to run
      // before the texture is saved.
      if (!automatic) Trigger(*w, "ActTextureUpdate");
      Run(*w, "ActTextureSave", Path("t.png"), 0);
      const Bitmap shown = w->Doc().images.TextureCopy;  // what the preview shows
      Run(*w, "ActTextureLoad", Path("t.png"));
      QCOMPARE(w->Doc().textureKind, TextureKind::Painted);
      const Bitmap& now = w->Doc().images.TextureCopy;
      QCOMPARE(now.Width(), shown.Width());
      // Compares the picture as one block of four bytes a pixel. The widths are compared first,
      // since the length is taken from the new picture and the old one is read just as far.
      QVERIFY(std::equal(now.ScanLine(0), now.ScanLine(0) + std::size_t(now.Width()) * now.Height() * 4,
                         shown.ScanLine(0)));  // the preview does not change
      QVERIFY(w->StatusText(3).endsWith("(painted)"));
      // A second drag would change a texture made from the base picture. A painted one has to stay
      // as it was loaded, which the comparison of the saved files shows.
      DragPoint(*w, 10, 20, {-9, 6});
      if (!automatic) Trigger(*w, "ActTextureUpdate");
      Run(*w, "ActFileSaveObject", Path("c.dae"), 3);
      QCOMPARE(host_->Errors(), 0);
      // Both pictures are brought to one format without alpha, so that the comparison is about
      // colours and not about how each file stores them.
      const QImage loaded = QImage(Path("t.png")).convertToFormat(QImage::Format_RGB32);
      const QImage saved = QImage(Path("c-tx.png")).convertToFormat(QImage::Format_RGB32);
      QVERIFY(!loaded.isNull());
      QCOMPARE(saved, loaded);
      // init() does not run between the two rounds. Files left from the first would meet the same
      // names in the second, and a Collada set whose name is taken may be saved under a new one.
      EmptyFolder(dir_.path());
    }
  }

  // Side twice on a fresh Half Sphere or Half Cylinder changes nothing, not
  // even the modified mark; Undo and Redo across a side switch edit the side
  // of each step.
  void sideTwiceAndUndoAcrossASideSwitch_data() {
    // Indexes into the type list of New Project, not values of the project type. Elsewhere in
    // these tests 0 is the normal sphere and 1 the plane.
    QTest::addColumn<int>("type");  // the New Project type index
    QTest::newRow("Half Sphere") << 3;
    QTest::newRow("Half Cylinder") << 4;
  }
  void sideTwiceAndUndoAcrossASideSwitch() {
    QFETCH(int, type);
    auto w = Open();
    QVERIFY(w);
    NewProject(*w, type, 33, 33);
    QVERIFY(!w->IsModified());
    auto before = std::make_unique<ControlGrid>(w->Doc().grid);
    Trigger(*w, "ActEditRotateObject");
    Trigger(*w, "ActEditRotateObject");
    QVERIFY(!w->IsModified());
    // QCOMPARE allows a relative error between doubles, but relative to 0.0 nothing is left of it:
    // the points must be exactly the same.
    QCOMPARE(MaxDiff(*before, w->Doc().grid), 0.0);
    QCOMPARE(w->Editor().side, 0);

    DragPoint(*w, 8, 16, {6, 0});   // a front step
    Trigger(*w, "ActEditRotateObject");
    DragPoint(*w, 24, 16, {6, 0});  // a back step
    QCOMPARE(w->Editor().side, 1);
    // Two drags and one side switch came before, yet two undo steps lead back to the fresh
    // project: the switch makes no step of its own. It marks the state it leaves with the new
    // side, so the first undo stays on side 1 and the second returns to side 0.
    Trigger(*w, "ActEditUndo");
    QCOMPARE(w->Editor().side, 1);  // the step before the back one was switched to the back
    Trigger(*w, "ActEditUndo");
    QCOMPARE(w->Editor().side, 0);  // the fresh project, on its front
    QCOMPARE(MaxDiff(*before, w->Doc().grid), 0.0);
    // Redo goes forward through the same two states and has to end on the back, where the last
    // drag was made.
    Trigger(*w, "ActEditRedo");
    Trigger(*w, "ActEditRedo");
    QCOMPARE(w->Editor().side, 1);
  }

  void init() {
    // QTest calls init() before each test and each data row. The settings file is removed by
    // itself because emptying the folder leaves it, and old settings would change the remembered
    // paths and options that a test starts from.
    QFile::remove(Path("settings.ini"));
    // Every test starts from an empty folder (the settings file apart).
    EmptyFolder(dir_.path());
  }

  // ---- The command table.

  void menusHoldTheCommandsInOrder_data() {
    // Entries that open a submenu are left out of these lists, and their separators are not. The
    // View row describes only the end of its menu and starts with the separator before the
    // height-data commands.
    QTest::addColumn<QString>("menu");
    QTest::addColumn<QStringList>("entries");  // object names, "-" for a separator
    QTest::newRow("File") << "File"
                          << QStringList{"ActFileNewProject", "ActFileResetPoints", "ActFileLoadBasePicture", "-",
                                         "ActFileLoadObject", "ActFileSaveObject", "-", "ActFileSetup", "-",
                                         "ActFileExit"};
    QTest::newRow("Texture") << "Texture"
                             << QStringList{"ActTextureReset", "ActTextureUpdate", "ActTextureLoad",
                                            "ActTextureSave", "ActTextureDividedSave"};
    QTest::newRow("View's end") << "View" << QStringList{"-", "ActViewLoadHeightData", "ActViewSaveHeightData"};
  }
  void menusHoldTheCommandsInOrder() {
    QFETCH(QString, menu);
    QFETCH(QStringList, entries);
    auto w = Open();
    QVERIFY(w);
    QMenu* m = menu == "File" ? w->MenuFile : menu == "Texture" ? w->MenuTexture : w->MenuView;
    QStringList got;
    for (QAction* a : m->actions())
      if (!a->menu()) got << (a->isSeparator() ? QString("-") : a->objectName());  // submenus are not ours
    // Keeps as many entries from the end as the row lists, here three, so that changes further up
    // in the View menu do not matter to this test.
    if (menu == "View") got = got.mid(got.size() - entries.size());
    QCOMPARE(got, entries);
  }

  // The captions include the "&" before the access key. Several shortcuts of one command are
  // joined by "; " in the order the action holds them, as in "Ctrl+X; Ctrl+Q", so their order is
  // checked too.
  void captionsAndShortcuts_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QString>("shortcuts");
    QTest::newRow("new") << "ActFileNewProject" << "&New Project ..." << "";
    QTest::newRow("reset") << "ActFileResetPoints" << "&Reset Points" << "";
    QTest::newRow("base") << "ActFileLoadBasePicture" << "&Load Base Picture ..." << "";
    QTest::newRow("load") << "ActFileLoadObject" << "L&oad Sculpted Prim ..." << "";
    QTest::newRow("save") << "ActFileSaveObject" << "&Save Sculpted Prim / Collada ..." << "Ctrl+Alt+S";
    QTest::newRow("setup") << "ActFileSetup" << "S&etup ..." << "";
    QTest::newRow("exit") << "ActFileExit" << "E&xit" << "Ctrl+X; Ctrl+Q";
    QTest::newRow("tx reset") << "ActTextureReset" << "&Reset" << "";
    QTest::newRow("tx update") << "ActTextureUpdate" << "&Update" << "";
    QTest::newRow("tx load") << "ActTextureLoad" << "&Load ..." << "";
    QTest::newRow("tx save") << "ActTextureSave" << "&Save ..." << "";
    QTest::newRow("tx divided") << "ActTextureDividedSave" << "&Divided Save ..." << "";
    QTest::newRow("hd load") << "ActViewLoadHeightData" << "L&oad Height Data ..." << "";
    QTest::newRow("hd save") << "ActViewSaveHeightData" << "&Save Height Data ..." << "";
  }
  void captionsAndShortcuts() {
    QFETCH(QString, name);
    QFETCH(QString, caption);
    QFETCH(QString, shortcuts);
    auto w = Open();
    QVERIFY(w);
    QAction* a = w->Action(qPrintable(name));
    QVERIFY(a);
    QCOMPARE(a->text(), caption);
    QStringList keys;
    // The portable form reads the same on each platform and in each language, which keeps the
    // expected texts fixed.
    for (const QKeySequence& k : a->shortcuts()) keys << k.toString(QKeySequence::PortableText);
    QCOMPARE(keys.join("; "), shortcuts);
  }

  // One map holds 32 x 32 = 1024 cells. 65 x 17 points are 64 x 16 = 1024 cells and still fit,
  // while 65 x 33 are 64 x 32 = 2048 and need two maps. The shape does not decide, the number of
  // cells does.
  void dividedSaveNeedsMoreThanOneMap_data() {
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("height");
    QTest::addColumn<bool>("enabled");
    QTest::newRow("65 x 17: 1024 cells") << 65 << 17 << false;
    QTest::newRow("65 x 33: 2048 cells") << 65 << 33 << true;
    QTest::newRow("33 x 33") << 33 << 33 << false;
    QTest::newRow("129 x 129") << 129 << 129 << true;
  }
  void dividedSaveNeedsMoreThanOneMap() {
    QFETCH(int, width);
    QFETCH(int, height);
    QFETCH(bool, enabled);
    auto w = Open();
    QVERIFY(w);
    NewProject(*w, 1, width, height);
    QCOMPARE(w->Doc().grid.columns, width);
    QCOMPARE(w->Doc().grid.rows, height);
    w->UpdateActions();
    QCOMPARE(w->Action("ActTextureDividedSave")->isEnabled(), enabled);
  }

  void textureUpdateShowsOnlyForManualUpdates() {
    auto w = Open();
    QVERIFY(w);
    // Goes on, off and on again, so that hiding the command and bringing it back are both seen in
    // one window.
    for (bool manual : {true, false, true}) {
      w->Doc().settings.ManualTextureUpdate = manual;
      w->UpdateActions();
      QCOMPARE(w->Action("ActTextureUpdate")->isVisible(), manual);
    }
  }

  void heightDataOnlyOnGravonAndZolt() {
    auto w = Open();
    QVERIFY(w);
    // GRAVON comes again after Bitmap to show that the commands are enabled again and do not stay
    // off.
    for (int tab : {tabGravon, tabZolt, tabBitmap, tabGravon}) {
      w->SetTabIndex(tab);
      w->UpdateActions();
      QCOMPARE(w->Action("ActViewLoadHeightData")->isEnabled(), tab != tabBitmap);
      QCOMPARE(w->Action("ActViewSaveHeightData")->isEnabled(), tab != tabBitmap);
    }
  }

  void shortcutsRunTheirCommands() {
    auto w = Open();
    QVERIFY(w);
    w->activateWindow();
    // Qt delivers shortcuts to the active window, so the keys below would be lost before the
    // window system has activated this one.
    QVERIFY(QTest::qWaitForWindowActive(w.get()));
    host_->nextFile.clear();  // the save dialog is cancelled
    QTest::keyClick(w.get(), Qt::Key_S, Qt::ControlModifier | Qt::AltModifier);
    // Exactly one dialog: the shortcut must reach one command and run it once.
    QCOMPARE(host_->calls.size(), 1);
    QVERIFY(host_->calls[0].save);
    QCOMPARE(host_->calls[0].title, QString("Save Sculpted Prim / Collada"));
    QVERIFY(w->isVisible());
    QTest::keyClick(w.get(), Qt::Key_Q, Qt::ControlModifier);  // nothing changed: no question
    QTRY_VERIFY(!w->isVisible());
    QCOMPARE(host_->asked, 0);
  }

  // ---- Dialog titles, filters, starting files, remembered paths.

  void dialogsStartAtTheRememberedFile_data() {
    QTest::addColumn<QString>("action");
    QTest::addColumn<bool>("save");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("filters");
    QTest::addColumn<QString>("start");  // the file set in the setting the dialog starts from
    QTest::addColumn<int>("preselected");
    const QString pictures =
        "All Files (*.tga *.TGA *.jpg *.JPG *.jpeg *.JPEG *.png *.PNG *.bmp *.BMP *.psd *.PSD);;"
        "TGA File (*.tga *.TGA);;JPEG File (*.jpg *.JPG *.jpeg *.JPEG);;PNG File (*.png *.PNG);;"
        "BMP File (*.bmp *.BMP);;PSD File (*.psd *.PSD)";
    // The order of this list gives the filter numbers used with ActFileSaveObject throughout these
    // tests, from 0 for TGA to 5 for glTF. Moving an entry changes what those numbers select.
    const QString sculpt = "TGA File (*.tga);;PNG File (*.png);;OBJ File (*.obj);;Collada File (*.dae);;"
                           "ZOLT Text File (*.txt);;glTF Binary File (*.glb)";
    // The start column names a setting and a file, divided by a colon: "BaseFile:a/b.jpg" puts
    // a/b.jpg in the temporary folder into BaseFile. The file need not exist, since the dialog is
    // merely asked to start there.
    QTest::newRow("base picture") << "ActFileLoadBasePicture" << false << "Load Base Picture" << pictures
                                  << "BaseFile:a/b.jpg" << 0;
    QTest::newRow("sculpted prim")
        << "ActFileLoadObject" << false << "Load Sculpted Prim Picture / ZOLT Template"
        << "All Files (*.tga *.TGA *.png *.PNG *.bmp *.BMP *.obj *.OBJ *.txt *.TXT);;TGA File (*.tga *.TGA);;"
           "PNG File (*.png *.PNG);;BMP File (*.bmp *.BMP);;OBJ File (*.obj *.OBJ);;ZOLT Template File (*.txt *.TXT)"
        << "SclpFile:x.tga" << 0;
    // The save dialog takes its filter from the extension of the remembered file. Case does not
    // matter (x.Png gives 1), the last extension counts (x.y.obj gives 2), and one that the list
    // lacks, such as .jpg, falls back to 0.
    QTest::newRow("save tga") << "ActFileSaveObject" << true << "Save Sculpted Prim / Collada" << sculpt
                              << "SclpFile:x.TGA" << 0;
    QTest::newRow("save png") << "ActFileSaveObject" << true << "Save Sculpted Prim / Collada" << sculpt
                              << "SclpFile:x.Png" << 1;
    QTest::newRow("save obj") << "ActFileSaveObject" << true << "Save Sculpted Prim / Collada" << sculpt
                              << "SclpFile:x.y.obj" << 2;
    QTest::newRow("save dae") << "ActFileSaveObject" << true << "Save Sculpted Prim / Collada" << sculpt
                              << "SclpFile:x.dae" << 3;
    QTest::newRow("save txt") << "ActFileSaveObject" << true << "Save Sculpted Prim / Collada" << sculpt
                              << "SclpFile:x.txt" << 4;
    QTest::newRow("save glb") << "ActFileSaveObject" << true << "Save Sculpted Prim / Collada" << sculpt
                              << "SclpFile:x.GLB" << 5;
    QTest::newRow("save other") << "ActFileSaveObject" << true << "Save Sculpted Prim / Collada" << sculpt
                                << "SclpFile:x.jpg" << 0;
    QTest::newRow("texture load") << "ActTextureLoad" << false << "Load Texture" << pictures << "TxtrFile:t.png"
                                  << 0;
    QTest::newRow("texture save") << "ActTextureSave" << true << "Save Texture"
                                  << "PNG File (*.png);;TGA File (*.tga)" << "TxtrFile:t.png" << 0;
    QTest::newRow("height load") << "ActViewLoadHeightData" << false << "Load Height Data Picture"
                                 << "All Files (*.tga *.TGA *.jpg *.JPG *.jpeg *.JPEG *.png *.PNG *.bmp *.BMP "
                                    "*.psd *.PSD *.raw *.RAW);;TGA File (*.tga *.TGA);;"
                                    "JPEG File (*.jpg *.JPG *.jpeg *.JPEG);;PNG File (*.png *.PNG);;"
                                    "BMP File (*.bmp *.BMP);;PSD File (*.psd *.PSD);;Terrain File (*.raw *.RAW)"
                                 << "HighFile:h.raw" << 0;
    QTest::newRow("height save") << "ActViewSaveHeightData" << true << "Save Height Data"
                                 << "TGA File (*.tga);;PNG File (*.png)" << "HighFile:h.tga" << 0;
  }
  void dialogsStartAtTheRememberedFile() {
    QFETCH(QString, action);
    QFETCH(bool, save);
    QFETCH(QString, title);
    QFETCH(QString, filters);
    QFETCH(QString, start);
    QFETCH(int, preselected);
    auto w = Open();
    QVERIFY(w);
    Settings& s = w->Doc().settings;
    const QString key = start.section(':', 0, 0);
    const std::string file = Path(start.section(':', 1)).toStdString();
    // Picks the member that the row names. The last branch stands for HighFile and also takes a
    // misspelt name.
    std::string* field = key == "BaseFile" ? &s.BaseFile : key == "SclpFile" ? &s.SclpFile
                         : key == "TxtrFile" ? &s.TxtrFile : &s.HighFile;
    *field = file;
    // Copied after the row's file is set, so the comparisons below cover that field as well as the
    // three the test did not touch.
    const Settings before = s;
    Run(*w, qPrintable(action), "");  // cancelled
    QCOMPARE(host_->calls.size(), 1);
    const DialogCall& c = host_->calls[0];
    QCOMPARE(c.save, save);
    QCOMPARE(c.title, title);
    QCOMPARE(c.filters, filters);
    QCOMPARE(c.start, QString::fromStdString(file));
    QCOMPARE(c.filter, preselected);
    // A cancelled dialog changes nothing, not even the remembered files.
    QCOMPARE(s.BaseFile, before.BaseFile);
    QCOMPARE(s.SclpFile, before.SclpFile);
    QCOMPARE(s.TxtrFile, before.TxtrFile);
    QCOMPARE(s.HighFile, before.HighFile);
    QVERIFY(host_->messages.isEmpty());
    // Looks for files of the kinds the dialogs could have written. The settings file has another
    // extension and so does not disturb the check.
    QVERIFY(QDir(dir_.path()).entryList(QDir::Files).filter(QRegularExpression("\\.(tga|png|obj|dae|txt|glb)$")).isEmpty());
  }

  // The proposed names replace the last extension only: a.b.c.bmp keeps "a.b.c" and gets "_sp.tga"
  // for the map and "_tx.png" for the texture.
  void baseSavesAreProposedBesideThePicture_data() {
    QTest::addColumn<QString>("picture");
    QTest::addColumn<QString>("sculpt");
    QTest::addColumn<QString>("texture");
    QTest::newRow("flower.jpg") << "flower.jpg" << "flower_sp.tga" << "flower_tx.png";
    QTest::newRow("odd name") << kOddStem + ".png" << kOddStem + "_sp.tga" << kOddStem + "_tx.png";
    QTest::newRow("several dots") << "a.b.c.bmp" << "a.b.c_sp.tga" << "a.b.c_tx.png";
  }
  void baseSavesAreProposedBesideThePicture() {
    QFETCH(QString, picture);
    QFETCH(QString, sculpt);
    QFETCH(QString, texture);
    auto w = Open();
    QVERIFY(w);
    // The picture lies in a folder below the temporary one, so that proposals made beside the
    // picture differ from proposals in the folder the test started with.
    QDir(dir_.path()).mkpath("a");
    const QString fn = Path("a/" + picture);
    const char* format = picture.endsWith(".jpg") ? "JPG" : picture.endsWith(".bmp") ? "BMP" : "PNG";
    QVERIFY(Photo(200, 150).save(fn, format));
    Run(*w, "ActFileLoadBasePicture", fn);
    QVERIFY2(host_->messages.isEmpty(), qPrintable(host_->AllMessages()));
    QCOMPARE(Setting(*w, &Settings::BaseFile), fn);
    QCOMPARE(Setting(*w, &Settings::SclpFile), Path("a/" + sculpt));
    QCOMPARE(Setting(*w, &Settings::TxtrFile), Path("a/" + texture));
    QCOMPARE(w->StatusText(3), "Texture:" + picture);
  }

  // While a base picture is read the window shows a busy cursor and says
  // what it reads; afterwards both are gone and the earlier message is back.
  void basePictureReadingIsShown() {
    auto w = Open();
    QVERIFY(w);
    QVERIFY(Photo(200, 150).save(Path("p.png"), "PNG"));
    w->statusBar()->showMessage("earlier");
    QStringList shown;
    bool busy = false;
    // The command runs to its end before Run() returns, and by then the message and the cursor are
    // gone. Listening to the status bar is the way to see them while the picture is being read.
    const auto c = connect(w->statusBar(), &QStatusBar::messageChanged, [&](const QString& m) {
      shown << m;
      if (m.startsWith("Reading"))
        busy = QApplication::overrideCursor() && QApplication::overrideCursor()->shape() == Qt::WaitCursor;
    });
    Run(*w, "ActFileLoadBasePicture", Path("p.png"));
    // The lambda refers to local variables that are destroyed before the window is, so it must not
    // be called by messages that come later.
    disconnect(c);
    QVERIFY2(host_->messages.isEmpty(), qPrintable(host_->AllMessages()));
    QVERIFY2(shown.contains("Reading the picture p.png ..."), qPrintable(shown.join("|")));
    QVERIFY(busy);
    // The busy cursor must be taken back as often as it was set; a forgotten one would stay over
    // the whole application.
    QVERIFY(!QApplication::overrideCursor());
    QCOMPARE(w->statusBar()->currentMessage(), QString("earlier"));
  }

  // ---- The save flows by filter.

  void sculptSaveWritesByFilter_data() {
    // The written column is the complete content of the folder after the save, settings apart, so
    // an extra file fails a row just as a missing one does. The remembered column is the name the
    // next dialog starts from.
    QTest::addColumn<int>("filter");
    QTest::addColumn<QString>("chosen");
    QTest::addColumn<QStringList>("written");
    QTest::addColumn<QString>("remembered");
    QTest::newRow("tga") << 0 << "map" << QStringList{"map.tga"} << "map.tga";
    // A typed extension of the dialog's list wins over the selected filter.
    QTest::newRow("tga filter, typed png") << 0 << "map.png" << QStringList{"map.png"} << "map.png";
    QTest::newRow("png filter, typed tga") << 1 << "map.tga" << QStringList{"map.tga"} << "map.tga";
    // The save dialog has no JPEG, so "map.jpg" is not taken as a choice of format: its extension
    // gives way to that of the PNG filter.
    QTest::newRow("png replaces another extension") << 1 << "map.jpg" << QStringList{"map.png"} << "map.png";
    QTest::newRow("png, several dots") << 1 << "my.map.v2.png" << QStringList{"my.map.v2.png"} << "my.map.v2.png";
    QTest::newRow("obj") << 2 << "mesh" << QStringList{"mesh.obj", "mesh.mtl", "mesh.png"} << "mesh.obj";
    // Collada names lose their blanks, in the document and in its texture alike, and the
    // remembered name is the changed one.
    QTest::newRow("collada") << 3 << "my prim.dae" << QStringList{"my_prim.dae", "my_prim-tx.png"} << "my_prim.dae";
    // A stem that already ends in "-tx" does not get it twice: the picture is my_prim-tx.png and
    // not my_prim-tx-tx.png.
    QTest::newRow("collada -tx") << 3 << "my_prim-tx.dae" << QStringList{"my_prim-tx.dae", "my_prim-tx.png"}
                                 << "my_prim-tx.dae";
    QTest::newRow("collada odd") << 3 << kOddStem + ".dae"
                                 << QStringList{QString(kOddStem).replace(' ', '_') + ".dae",
                                                QString(kOddStem).replace(' ', '_') + "-tx.png"}
                                 << QString(kOddStem).replace(' ', '_') + ".dae";
    // glTF keeps blanks and dots: a .glb refers to no other file.
    QTest::newRow("glb") << 5 << "my prim" << QStringList{"my prim.glb"} << "my prim.glb";
    QTest::newRow("glb odd") << 5 << kOddStem + ".glb" << QStringList{kOddStem + ".glb"} << kOddStem + ".glb";
    QTest::newRow("txt") << 4 << "project" << QStringList{"project.txt"} << "project.txt";
    QTest::newRow("txt odd") << 4 << kOddStem + ".txt" << QStringList{kOddStem + ".txt"} << kOddStem + ".txt";
  }
  void sculptSaveWritesByFilter() {
    QFETCH(int, filter);
    QFETCH(QString, chosen);
    QFETCH(QStringList, written);
    QFETCH(QString, remembered);
    auto w = Open();
    QVERIFY(w);
    // Levels, physics and the second OBJ would add files to the set. With them switched off the
    // expected lists hold the main file and what belongs to it.
    host_->colladaSet = [](Settings& s) {
      s.SaveLOD = false;
      s.SaveCubePhisics = false;
      s.SaveOBJ2 = false;
    };
    // Without an edit the project would be unmodified from the start, and the check that the save
    // clears the mark would prove nothing.
    DragPoint(*w, 16, 16, {12, 8});
    QVERIFY(w->IsModified());
    Run(*w, "ActFileSaveObject", Path(chosen), filter);
    QVERIFY2(host_->Errors() == 0, qPrintable(host_->AllMessages()));
    QStringList files = QDir(dir_.path()).entryList(QDir::Files);
    files.removeAll("settings.ini");
    files.sort();
    // Both lists are sorted, since the rows name their files in the order of importance and not by
    // the alphabet.
    written.sort();
    QCOMPARE(files, written);
    QCOMPARE(Setting(*w, &Settings::SclpFile), Path(remembered));
    QVERIFY(!w->IsModified());
    // The export options are asked for once with Collada and glTF, and not at all with the other
    // filters.
    QCOMPARE(host_->colladaCalls, filter == 3 || filter == 5 ? 1 : 0);
  }

  // The glTF filter with levels and physics: the set of five files, each a
  // glTF 2 binary; cancelling the options writes nothing.
  void glbSaveWritesTheLevelSet() {
    auto w = Open();
    QVERIFY(w);
    // Cancels first, in the folder that is used again below, so the same name shows that the
    // options alone decide whether files appear.
    host_->colladaOk = false;
    Run(*w, "ActFileSaveObject", Path("relief.glb"), 5);
    QCOMPARE(host_->colladaCalls, 1);
    QVERIFY(!QFileInfo::exists(Path("relief-high.glb")));
    host_->colladaOk = true;
    host_->colladaSet = [](Settings& s) {
      s.SaveLOD = true;
      s.SaveCubePhisics = true;
    };
    DragPoint(*w, 16, 16, {12, 8});
    Run(*w, "ActFileSaveObject", Path("relief"), 5);
    QVERIFY2(host_->messages.isEmpty(), qPrintable(host_->AllMessages()));
    QStringList files = QDir(dir_.path()).entryList({"*.glb"}, QDir::Files);
    files.sort();
    QCOMPARE(files, (QStringList{"relief-high.glb", "relief-low.glb", "relief-lowest.glb", "relief-medium.glb",
                                 "relief-physics.glb"}));
    for (const QString& f : files) {
      QFile file(Path(f));
      QVERIFY(file.open(QIODevice::ReadOnly));
      // A binary glTF file starts with a 12-byte header: the letters "glTF", the version and, from
      // byte 8, the total length as a little-endian number. A length that differs from the file's
      // size would mean a file cut short or padded wrongly.
      const QByteArray head = file.read(12);
      QCOMPARE(head.left(4), QByteArray("glTF"));
      QCOMPARE(qFromLittleEndian<quint32>(head.constData() + 8), quint32(file.size()));
    }
    // The name that was chosen is remembered, though no relief.glb exists beside the five files,
    // so the next save can start from the plain name and not from that of one level.
    QCOMPARE(Setting(*w, &Settings::SclpFile), Path("relief.glb"));
    QVERIFY(!w->IsModified());

    // A grid drawn into one point: no level has a triangle; an error box
    // names the files left out, the remembered file stays.
    ControlGrid& g = w->Doc().grid;
    for (int i = 0; i < g.columns; ++i)
      for (int j = 0; j < g.rows; ++j) g.P(i, j) = {0.2, 0.2, 0.2};
    Run(*w, "ActFileSaveObject", Path("point.glb"), 5);
    // One box for the whole set, although each of its files is left out.
    QCOMPARE(host_->Errors(), 1);
    QVERIFY2(host_->messages.last().contains("point-lowest.glb\" is not written"), qPrintable(host_->AllMessages()));
    QVERIFY(QDir(dir_.path()).entryList({"point*"}, QDir::Files).isEmpty());
    QCOMPARE(Setting(*w, &Settings::SclpFile), Path("relief.glb"));
  }

  void colladaCancelledWritesNothing() {
    auto w = Open();
    QVERIFY(w);
    w->Doc().settings.SclpFile = Path("before.tga").toStdString();
    host_->colladaOk = false;
    DragPoint(*w, 16, 16, {12, 8});
    Run(*w, "ActFileSaveObject", Path("my prim.dae"), 3);
    QCOMPARE(host_->colladaCalls, 1);
    // The pattern lets through each name except settings.ini, so the list has to be empty.
    QCOMPARE(QDir(dir_.path()).entryList(QDir::Files).filter(QRegularExpression("^(?!settings\\.ini$)")),
             QStringList{});
    QCOMPARE(Setting(*w, &Settings::SclpFile), Path("before.tga"));
    // A cancelled export is no save: the mark stays and the question before closing will still
    // come.
    QVERIFY(w->IsModified());
  }

  void stitchingNoticeAndLevelWarning_data() {
    QTest::addColumn<int>("type");  // the New Project type index
    QTest::addColumn<int>("filter");
    QTest::addColumn<int>("viewLevel");
    // The boxes in the order they appear. The level warning comes before the notice about
    // stitching. The line with the prim size depends on the points and is added by the test for
    // TGA and PNG, so it is missing from the rows.
    QTest::addColumn<QStringList>("messages");
    const QString lod = "\"Level Of Detail\" is not Near.\nPlease set \"Level Of Detail\" to Near and check the "
                        "global image of a sculpted Prim saved.";
    QTest::newRow("normal tga") << 0 << 0 << 1 << QStringList{};
    QTest::newRow("plane tga") << 1 << 0 << 1 << QStringList{"Stitching type of this sculpted prim is \"plane\"."};
    QTest::newRow("plane png far") << 1 << 1 << 4
                                   << QStringList{lod, "Stitching type of this sculpted prim is \"plane\"."};
    QTest::newRow("cylinder png") << 4 << 1 << 1
                                  << QStringList{"Stitching type of this sculpted prim is \"cylinder\"."};
    QTest::newRow("plane txt: no notice") << 1 << 4 << 1 << QStringList{};
    QTest::newRow("normal obj middle") << 0 << 2 << 2 << QStringList{lod};
  }
  void stitchingNoticeAndLevelWarning() {
    QFETCH(int, type);
    QFETCH(int, filter);
    QFETCH(int, viewLevel);
    QFETCH(QStringList, messages);
    auto w = Open();
    QVERIFY(w);
    NewProject(*w, type, 33, 33);
    // 1 is Near; 2 and 4, Middle and Far, bring the warning that the preview is not at full
    // detail.
    w->Doc().settings.ViewLevel = viewLevel;
    Run(*w, "ActFileSaveObject", Path("s"), filter);
    // A sculpt map's save box gives the prim size to set in Second Life.
    if (filter == 0 || filter == 1) messages << PrimSizeNote(w->Doc());
    QCOMPARE(host_->messages, messages);
    // Neither stops the save.
    QVERIFY(QFileInfo(Setting(*w, &Settings::SclpFile)).isFile());
  }

  // A map the Second Life viewer would replace by its placeholder: the save
  // goes on and its message box says so in one line.
  void secondLifeWarningInTheSaveMessage() {
    auto w = Open();
    QVERIFY(w);
    NewProject(*w, 0, 33, 33);
    ControlGrid& g = w->Doc().grid;
    // With all points in one place the surface has no area, which is below the limit of 0.002. The
    // box of the points has no extent either, and the size in the message is 0.010 m on each axis.
    for (int i = 0; i < g.columns; ++i)
      for (int j = 0; j < g.rows; ++j) g.P(i, j) = {0.25, 0.25, 0.25};
    Run(*w, "ActFileSaveObject", Path("flat.tga"), 0);
    QCOMPARE(host_->messages,
             QStringList{"Second Life shows this sculpt map as a placeholder at level High (surface area below 0.002).\n"
                         "Set the prim size in Second Life to 0.010 x 0.010 x 0.010 m."});
    QVERIFY(QFileInfo(Path("flat.tga")).isFile());
    QCOMPARE(Setting(*w, &Settings::SclpFile), Path("flat.tga"));
  }

  void renamedFilesAreReportedOnce() {
    auto w = Open();
    QVERIFY(w);
    // States the precondition: with overwriting switched on, the second save would have no reason
    // to choose new names.
    QVERIFY(!w->Doc().settings.FileOverWrite);
    host_->colladaSet = [](Settings& s) {
      s.SaveLOD = false;
      s.SaveCubePhisics = false;
    };
    Run(*w, "ActFileSaveObject", Path("house.dae"), 3);
    QVERIFY(host_->messages.isEmpty());
    NewProject(*w, 0, 33, 33);  // another project: the set is no longer its own
    Run(*w, "ActFileSaveObject", Path("house.dae"), 3);
    // The whole set of the second save got new names: one warning that names them.
    QCOMPARE(host_->messages.size(), 1);
    QCOMPARE(host_->kinds[0], MainWindowHost::boxWarning);
    // The document and its texture get the same number, so that house_001.dae refers to a picture
    // of its own set and the first pair stays as it was.
    QCOMPARE(host_->messages[0], QString("Renamed \"house.dae\" to \"house_001.dae\" (with house_001-tx.png)."));
    QCOMPARE(Setting(*w, &Settings::SclpFile), Path("house_001.dae"));  // the set's name
    QVERIFY(QFileInfo(Path("house_001.dae")).isFile());
    QVERIFY(QFileInfo(Path("house_001-tx.png")).isFile());
  }

  // The filter supplies an extension when the name has none. A typed .tga or .png wins over it, in
  // both directions.
  void heightDataSaveNames_data() {
    QTest::addColumn<QString>("chosen");
    QTest::addColumn<int>("filter");
    QTest::addColumn<QString>("written");
    QTest::newRow("relief, PNG") << "relief" << 1 << "relief.png";
    QTest::newRow("relief, TGA") << "relief" << 0 << "relief.tga";
    QTest::newRow("relief.tga, PNG") << "relief.tga" << 1 << "relief.tga";
    QTest::newRow("relief.png, TGA") << "relief.png" << 0 << "relief.png";
    QTest::newRow("odd, PNG") << kOddStem + ".png" << 1 << kOddStem + ".png";
  }
  void heightDataSaveNames() {
    QFETCH(QString, chosen);
    QFETCH(int, filter);
    QFETCH(QString, written);
    auto w = Open();
    QVERIFY(w);
    Run(*w, "ActViewSaveHeightData", Path(chosen), filter);
    QVERIFY2(host_->messages.isEmpty(), qPrintable(host_->AllMessages()));
    QVERIFY(QFileInfo(Path(written)).isFile());
    QCOMPARE(Setting(*w, &Settings::HighFile), Path(written));
    // The kind follows the extension written, whatever the filter.
    QCOMPARE(ReadAll(Path(written)).startsWith("\x89PNG"), written.endsWith(".png"));
    // And back: the layer is read again unchanged.
    std::vector<std::uint8_t> before(w->Doc().heights.Layer(0), w->Doc().heights.Layer(0) + 65536);
    // Overwrites the layer with one value, so the comparison can succeed only if the load really
    // brings the heights back from the file.
    std::fill_n(w->Doc().heights.Layer(0), 65536, 7);
    Run(*w, "ActViewLoadHeightData", Path(written));
    QVERIFY(std::equal(before.begin(), before.end(), w->Doc().heights.Layer(0)));
  }

  void heightDataLoadRebuildsTheGridAndMakesOneUndoState() {
    auto w = Open();
    QVERIFY(w);
    // A ramp from black at the left to white at the right, 256 x 256 pixels, as many as one side's
    // layer has bytes. Heights that differ from column to column give the grid something to
    // follow.
    QImage grey(256, 256, QImage::Format_Grayscale8);
    for (int y = 0; y < 256; ++y)
      for (int x = 0; x < 256; ++x) grey.setPixel(x, y, qRgb(x, x, x));
    QVERIFY(grey.save(Path("ramp.png")));
    const auto grid = std::make_unique<ControlGrid>(w->Doc().grid);
    Run(*w, "ActViewLoadHeightData", Path("ramp.png"));
    QVERIFY2(host_->messages.isEmpty(), qPrintable(host_->AllMessages()));
    // Compares with a copy taken before the load and asks for a clear movement, so that rounding
    // alone cannot pass as a rebuilt grid.
    QVERIFY(MaxDiff(*grid, w->Doc().grid) > 0.01);
    QVERIFY(w->IsModified());
    QCOMPARE(Setting(*w, &Settings::HighFile), Path("ramp.png"));
    QVERIFY(w->isMesh);
  }

  void textureSaveAndDividedSave() {
    auto w = Open();
    QVERIFY(w);
    // In the texture dialog 1 is TGA, because PNG comes first there. The name has no extension, so
    // the filter decides.
    Run(*w, "ActTextureSave", Path("skin"), 1);
    QVERIFY(QFileInfo(Path("skin.tga")).isFile());
    QCOMPARE(Setting(*w, &Settings::TxtrFile), Path("skin.tga"));
    Run(*w, "ActTextureSave", Path(kOddStem + ".tga"), 0);  // the typed extension wins
    QVERIFY(QFileInfo(Path(kOddStem + ".tga")).isFile());
    QCOMPARE(Setting(*w, &Settings::TxtrFile), Path(kOddStem + ".tga"));
    // Divided: 64 x 32 cells, two tiles; the remembered texture stays.
    NewProject(*w, 1, 65, 33);
    Run(*w, "ActTextureDividedSave", Path("wall.png"), 0);
    QVERIFY2(host_->messages.isEmpty(), qPrintable(host_->AllMessages()));
    QStringList tiles = QDir(dir_.path()).entryList({"wall*"}, QDir::Files);
    // 64 x 32 cells make two maps of 1024 cells, so the texture is cut into two pictures as well.
    QCOMPARE(tiles.size(), 2);
    for (const QString& t : tiles) QVERIFY2(t.endsWith(".png"), qPrintable(t));
    // A divided save writes tiles and not one texture, so the file remembered before it stays the
    // one that the next dialog starts from.
    QCOMPARE(Setting(*w, &Settings::TxtrFile), Path(kOddStem + ".tga"));
  }

  void textureLoadRemembersTheFile() {
    auto w = Open();
    QVERIFY(w);
    QVERIFY(Photo(64, 64).save(Path(kOddStem + ".jpg"), "JPG"));
    Run(*w, "ActTextureLoad", Path(kOddStem + ".jpg"));
    QVERIFY2(host_->messages.isEmpty(), qPrintable(host_->AllMessages()));
    QCOMPARE(Setting(*w, &Settings::TxtrFile), Path(kOddStem + ".jpg"));
    // The "(painted)" in the panel tells a texture that was loaded from one made of the base
    // picture, which is shown by its file name alone.
    QCOMPARE(w->StatusText(3), "Texture:" + kOddStem + ".jpg (painted)");
  }

  // ---- Loading sculpted prims.

  void brokenFilesLeaveTheProject_data() {
    QTest::addColumn<QString>("action");
    QTest::addColumn<QString>("file");
    // "empty", "half" (of a good picture), "text", "jpeg" (a JPEG), "project"
    // (a Normal project text whose first point line is cut short)
    QTest::addColumn<QString>("content");
    QTest::newRow("base: empty png") << "ActFileLoadBasePicture" << "e.png" << "empty";
    QTest::newRow("base: half png") << "ActFileLoadBasePicture" << "h.png" << "half";
    QTest::newRow("base: text as jpg") << "ActFileLoadBasePicture" << "t.jpg" << "text";
    QTest::newRow("base: jpeg as tga") << "ActFileLoadBasePicture" << "j.tga" << "jpeg";
    // With no content given, no file is made, so this row tests a path that does not exist.
    QTest::newRow("base: missing") << "ActFileLoadBasePicture" << "nowhere.png" << "";
    QTest::newRow("prim: empty tga") << "ActFileLoadObject" << "e.tga" << "empty";
    QTest::newRow("prim: half png") << "ActFileLoadObject" << "h.png" << "half";
    QTest::newRow("prim: text as bmp") << "ActFileLoadObject" << "t.bmp" << "text";
    QTest::newRow("prim: text as obj") << "ActFileLoadObject" << "t.obj" << "text";
    QTest::newRow("prim: jpeg as png") << "ActFileLoadObject" << "j.png" << "jpeg";
    QTest::newRow("prim: text that is no project") << "ActFileLoadObject" << "notes.txt" << "text";
    QTest::newRow("prim: broken project text") << "ActFileLoadObject" << "broken.txt" << "project";
    QTest::newRow("prim: missing project text") << "ActFileLoadObject" << "gone.txt" << "";
    QTest::newRow("texture: half png") << "ActTextureLoad" << "h.png" << "half";
    QTest::newRow("texture: text as psd") << "ActTextureLoad" << "t.psd" << "text";
    QTest::newRow("heights: half png") << "ActViewLoadHeightData" << "h.png" << "half";
    QTest::newRow("heights: short raw") << "ActViewLoadHeightData" << "s.raw" << "text";
    QTest::newRow("heights: text as tga") << "ActViewLoadHeightData" << "t.tga" << "text";
    QTest::newRow("heights: unknown kind") << "ActViewLoadHeightData" << "t.xyz" << "text";
  }
  void brokenFilesLeaveTheProject() {
    QFETCH(QString, action);
    QFETCH(QString, file);
    QFETCH(QString, content);
    auto w = Open();
    QVERIFY(w);
    // A plane of 33 x 65 points differs from the project a window starts with, so a load that
    // failed halfway and reset the type or the size would be noticed.
    NewProject(*w, 1, 33, 65);
    DragPoint(*w, 16, 16, {10, 10});
    const QString fn = Path(file);
    if (content == "empty") {
      QVERIFY(WriteAll(fn, {}));
    } else if (content == "half") {
      QVERIFY(Photo(300, 300).save(Path("good.png"), "PNG"));
      const QByteArray good = ReadAll(Path("good.png"));
      // Half of a good file still begins with a valid header: the reader accepts the start and
      // fails in the middle. That is the case where a project could end up partly replaced.
      QVERIFY(WriteAll(fn, good.left(good.size() / 2)));
    } else if (content == "text") {
      QVERIFY(WriteAll(fn, "This is no picture at all.\r\n"));
    } else if (content == "jpeg") {
      QVERIFY(Photo(64, 64).save(Path("x.jpg"), "JPG"));
      QVERIFY(WriteAll(fn, ReadAll(Path("x.jpg"))));
    } else if (content == "project") {
      // The first line promises 33 x 33 points, but the line after it holds just four digits, so
      // the reader recognises a project and then fails on its data.
      QVERIFY(WriteAll(fn, "--ZOLT DATA V1 33 33\r\n7F7F\r\n--END OF ZOLT DATA V1\r\n"));
    }
    QVERIFY(w->IsModified());
    w->UpdateActions();
    const bool couldUndo = w->Action("ActEditUndo")->isEnabled();
    Document& d = w->Doc();
    // One recognisable text in all four settings, so that a path stored before the load had
    // succeeded shows up whichever command the row runs.
    d.settings.BaseFile = d.settings.SclpFile = d.settings.TxtrFile = d.settings.HighFile = "kept";
    const auto grid = std::make_unique<ControlGrid>(d.grid);
    // Twice 65536 bytes from the first layer take in both sides, which lie one after the other in
    // memory.
    const std::vector<std::uint8_t> heights(d.heights.Layer(0), d.heights.Layer(0) + 2 * 65536);
    const QString type = w->StatusText(0), prim = w->StatusText(2), texture = w->StatusText(3);
    Run(*w, qPrintable(action), fn);
    QCOMPARE(host_->Errors(), 1);
    QVERIFY2(host_->messages.last().contains(file), qPrintable(host_->messages.last()));
    QCOMPARE(MaxDiff(*grid, d.grid), 0.0);
    QVERIFY(std::equal(heights.begin(), heights.end(), d.heights.Layer(0)));
    QCOMPARE(w->StatusText(0), type);
    QCOMPARE(w->StatusText(2), prim);
    QCOMPARE(w->StatusText(3), texture);
    QCOMPARE(w->ZoltType(), ntPlane1);
    QVERIFY(w->IsModified());
    w->UpdateActions();
    // A failed load must not leave an undo step, nor take away those that were there.
    QCOMPARE(w->Action("ActEditUndo")->isEnabled(), couldUndo);
    for (const std::string* f : {&d.settings.BaseFile, &d.settings.SclpFile, &d.settings.TxtrFile, &d.settings.HighFile})
      QCOMPARE(*f, std::string("kept"));
  }

  // ---- Saves that cannot write.

  void unwritableFolderNamesTheFiles_data() {
    QTest::addColumn<QString>("action");
    QTest::addColumn<int>("filter");
    QTest::addColumn<QString>("expect");  // a file name the error box names
    QTest::newRow("tga") << "ActFileSaveObject" << 0 << "x.tga";
    QTest::newRow("png") << "ActFileSaveObject" << 1 << "x.png";
    QTest::newRow("obj") << "ActFileSaveObject" << 2 << "x.";
    QTest::newRow("collada") << "ActFileSaveObject" << 3 << "x-";  // a level or the texture, whichever is written first
    QTest::newRow("txt") << "ActFileSaveObject" << 4 << "x.txt";
    QTest::newRow("texture") << "ActTextureSave" << 0 << "x.png";
    QTest::newRow("heights") << "ActViewSaveHeightData" << 0 << "x.tga";
  }
  void unwritableFolderNamesTheFiles() {
    QFETCH(QString, action);
    QFETCH(int, filter);
    QFETCH(QString, expect);
    auto w = Open();
    QVERIFY(w);
    DragPoint(*w, 16, 16, {10, 10});
    Document& d = w->Doc();
    d.settings.SclpFile = d.settings.TxtrFile = d.settings.HighFile = "kept";
    // The folder "missing" does not exist, so opening a file in it fails without any change to
    // access rights.
    Run(*w, qPrintable(action), Path("missing/x"), filter);
    QCOMPARE(host_->Errors(), 1);
    QVERIFY2(host_->messages.last().contains("missing/" + expect), qPrintable(host_->messages.last()));
    for (const std::string* f : {&d.settings.SclpFile, &d.settings.TxtrFile, &d.settings.HighFile})
      QCOMPARE(*f, std::string("kept"));
    QVERIFY(w->IsModified());  // nothing was saved
    // The command must not create the folder on its own to get round the error.
    QVERIFY(!QDir(Path("missing")).exists());
  }

  // With "File OverWrite" (asked and answered Yes), a tile that cannot be
  // written stops the whole set: the message names it and its cause, and
  // nothing of the set is written.
  void aTileThatCannotBeWrittenStopsTheWholeSet() {
    auto w = Open();
    QVERIFY(w);
    NewProject(*w, 1, 65, 33);
    DragPoint(*w, 16, 16, {10, 10});
    w->Doc().settings.FileOverWrite = true;
    // A folder that bears the name of a tile cannot be opened as a file. The first tile could be
    // written, so this catches a save that writes one tile after another until it meets the
    // obstacle.
    QVERIFY(QDir(dir_.path()).mkdir("house-02.tga"));  // a folder where the second map goes
    Run(*w, "ActFileSaveObject", Path("house.tga"), 0);
    QCOMPARE(host_->Errors(), 1);
    QVERIFY2(host_->messages.last().contains("house-02.tga"), qPrintable(host_->messages.last()));
    QVERIFY2(host_->messages.last().contains("Is a directory"), qPrintable(host_->messages.last()));
    QVERIFY(!host_->messages.last().contains("house-01.tga"));
    // The first tile must be absent although nothing stood in its way: a set that is half new and
    // half old would no longer fit together.
    QVERIFY(!QFileInfo(Path("house-01.tga")).exists());
    QVERIFY(!QFileInfo(Path("house.txt")).exists());
    QVERIFY(w->IsModified());
    // The divided texture likewise.
    QVERIFY(QDir(dir_.path()).mkdir("skin-12.png"));
    // The second half counts its own boxes. Errors() reads kinds, so clearing the texts alone
    // would not be enough.
    host_->messages.clear();
    host_->kinds.clear();
    Run(*w, "ActTextureDividedSave", Path("skin"), 0);
    QCOMPARE(host_->Errors(), 1);
    QVERIFY2(host_->messages.last().contains("skin-12.png"), qPrintable(host_->messages.last()));
    QVERIFY(!QFileInfo(Path("skin-11.png")).exists());
  }

  // ---- The question before unsaved changes are lost.

  void unsavedChangesAreAskedFor_data() {
    QTest::addColumn<QString>("action");
    QTest::newRow("new project") << "ActFileNewProject";
    QTest::newRow("load sculpted prim") << "ActFileLoadObject";
    QTest::newRow("exit") << "ActFileExit";
  }
  void unsavedChangesAreAskedFor() {
    QFETCH(QString, action);
    auto w = Open();
    QVERIFY(w);
    QVERIFY(!w->IsModified());
    // Saved project: a project text to load, then nothing to ask.
    Run(*w, "ActFileSaveObject", Path("saved.txt"), 4);
    host_->newType = 0;
    // Gives the same answer for each row. The file matters to the load command; New Project and
    // Exit open no file dialog and leave it unused.
    auto runIt = [&] { Run(*w, qPrintable(action), Path("saved.txt")); };

    // After an edit: asked; Cancel keeps everything.
    DragPoint(*w, 16, 16, {14, 6});
    QVERIFY(w->IsModified());
    // "[*]" is the place in a Qt window title where the mark for unsaved changes appears.
    QVERIFY(w->windowTitle().contains("[*]"));
    const auto grid = std::make_unique<ControlGrid>(w->Doc().grid);
    const int dialogs = host_->calls.size();
    host_->answer = false;
    runIt();
    // Counted through Ask(): unsaved is not set here, so the host's three-way question falls back
    // to the plain one, where false means Cancel.
    QCOMPARE(host_->asked, 1);
    QVERIFY(w->isVisible());
    QCOMPARE(MaxDiff(*grid, w->Doc().grid), 0.0);
    QVERIFY(w->IsModified());
    // The question has to come before the file dialog; otherwise a user would pick a file and then
    // be asked whether to go on.
    QCOMPARE(host_->calls.size(), dialogs);  // no file dialog either
    QCOMPARE(host_->newCalls, 0);

    // Discard: the command runs.
    host_->answer = true;
    runIt();
    QCOMPARE(host_->asked, 2);
    if (action == "ActFileExit") {
      QTRY_VERIFY(!w->isVisible());
      // After Exit there is no window left to check, so the remaining steps are for the two
      // commands that replace the project.
      return;
    }
    // The project has really been replaced: neither the fresh sphere nor the saved text contains
    // the dragged point.
    QVERIFY(MaxDiff(*grid, w->Doc().grid) > 0);
    QVERIFY(!w->IsModified());

    // Nothing changed since: not asked.
    runIt();
    QCOMPARE(host_->asked, 2);
  }

  void noQuestionAfterASave_data() {
    QTest::addColumn<int>("filter");
    QTest::newRow("tga") << 0;
    QTest::newRow("png") << 1;
    QTest::newRow("obj") << 2;
    QTest::newRow("collada") << 3;
    QTest::newRow("txt") << 4;
  }
  void noQuestionAfterASave() {
    QFETCH(int, filter);
    auto w = Open();
    QVERIFY(w);
    DragPoint(*w, 16, 16, {14, 6});
    QVERIFY(w->IsModified());
    Run(*w, "ActFileSaveObject", Path("p"), filter);
    QVERIFY(!w->IsModified());
    // Closing the window is another way to lose changes and asks the same question, so this shows
    // that the save has left nothing to ask about.
    w->close();
    QVERIFY(!w->isVisible());
    QCOMPARE(host_->asked, 0);
  }

  // These files hold one part of the project each and cannot bring the points back, so the
  // modified mark has to survive both saves.
  void textureAndHeightSavesDoNotCountAsSavingTheProject() {
    auto w = Open();
    QVERIFY(w);
    DragPoint(*w, 16, 16, {14, 6});
    Run(*w, "ActTextureSave", Path("t.png"), 0);
    Run(*w, "ActViewSaveHeightData", Path("h.tga"), 0);
    QVERIFY(w->IsModified());
  }

  // ---- Setup.

  void setupAppliesWhetherConfirmedOrNot_data() {
    QTest::addColumn<bool>("confirmed");
    QTest::newRow("OK") << true;
    QTest::newRow("Cancel") << false;
  }
  void setupAppliesWhetherConfirmedOrNot() {
    QFETCH(bool, confirmed);
    auto w = Open();
    QVERIFY(w);
    QVERIFY(!w->property("zoltOverwritePrompt").toBool());
    // Recorded before Setup to show that the later 100 is a change: the range is 4 while the smart
    // scroll bar is on and 100 once it is off.
    QCOMPARE(w->ScrollBarH->maximum(), 4);
    // Both rows expect the same outcome. The window takes over the settings as the dialog left
    // them and does not go by its result.
    host_->setupOk = confirmed;
    host_->setupSet = [](Settings& s) {  // as a confirmed dialog leaves them
      s.FileOverWrite = true;
      s.SmartScrollBar = false;
      s.ManualTextureUpdate = false;
    };
    Trigger(*w, "ActFileSetup");
    QCOMPARE(host_->setupCalls, 1);
    QVERIFY(w->property("zoltOverwritePrompt").toBool());
    QCOMPARE(w->ScrollBarH->maximum(), 100);
    w->UpdateActions();
    QVERIFY(!w->Action("ActTextureUpdate")->isVisible());
  }

  void newProjectTakesTheDialogsChoice() {
    auto w = Open();
    QVERIFY(w);
    NewProject(*w, 4, 33, 17);  // Half Cylinder, 32 x 16 cells
    QCOMPARE(w->ZoltType(), ntHCylin);
    QCOMPARE(w->StatusText(0), QString("Type:Half Cylinder"));
    QCOMPARE(w->StatusText(1), QString("32x16"));
    QVERIFY(!w->IsModified());
    // Cancelled: nothing changes.
    host_->newOk = false;
    // Triggered directly, with the host still holding 33 x 17 and Half Cylinder; what is checked
    // is that the project stays and no new one is made.
    Trigger(*w, "ActFileNewProject");
    QCOMPARE(w->ZoltType(), ntHCylin);
    QCOMPARE(w->Doc().grid.rows, 17);
  }

  // ---- A whole session.

  void photographToEveryFileAndBack() {
    auto w = Open();
    QVERIFY(w);
    Settings& s = w->Doc().settings;
    s.AutoMaximize = false;  // the maps hold the coordinates themselves
    host_->colladaSet = [](Settings& st) {
      st.SaveLOD = false;
      st.SaveCubePhisics = false;
      st.SaveOBJ2 = false;
    };
    NewProject(*w, 0, 33, 33);
    QVERIFY(Photo(640, 480).save(Path("photo.jpg"), "JPG"));
    Run(*w, "ActFileLoadBasePicture", Path("photo.jpg"));
    QCOMPARE(w->StatusText(3), QString("Texture:photo.jpg"));
    // A point of the middle column: the poles and the middle of the back
    // follow it, and the type still reads back.
    const Vec3 p0 = w->Doc().grid.P(13, 20);
    DragPoint(*w, 13, 20, {18, -10});
    QVERIFY(!Vec3Equal(p0, w->Doc().grid.P(13, 20)));
    // The reference for the rest of the session: each save must leave the grid equal to it, and
    // each load must come back to it within the tolerance of the format.
    const auto grid = std::make_unique<ControlGrid>(w->Doc().grid);
    const ProjectType type = w->ZoltType();
    QCOMPARE(type, ntSphere);

    // Saved in every kind; saving changes nothing and counts as saved.
    struct Case {
      int filter;
      QString save, written;  // written: the file that loads back ("" for none)
      double tolerance;
    };
    // 1 / 127.5 is 2 / 255, about 0.0078: one step when the 256 values of a byte are spread over a
    // span of 2. The tiny addition absorbs rounding in the comparison. OBJ files hold decimal
    // numbers and get a much smaller tolerance.
    const double byteStep = 1 / 127.5 + 1e-9;
    const Case cases[] = {
        {0, "photo_sp.tga", "photo_sp.tga", byteStep},
        {1, "photo_sp.png", "photo_sp.png", byteStep},
        {2, "photo mesh.obj", "photo mesh.obj", 1e-4},
        {3, "photo dae.dae", "", 0},  // no Collada reader: its files are checked below
        {4, "photo.project.txt", "photo.project.txt", byteStep},
    };
    for (const Case& c : cases) {
      // Each save needs a modified project, or the check that it clears the mark would pass by
      // itself. This command sets the mark without moving a point, so the reference grid stays
      // valid.
      Trigger(*w, "ActEditUnlockAll");  // one more undo state, the points as they were
      QVERIFY(w->IsModified());
      Run(*w, "ActFileSaveObject", Path(c.save), c.filter);
      QVERIFY2(host_->Errors() == 0, qPrintable(host_->AllMessages()));
      QVERIFY(!w->IsModified());
      QCOMPARE(MaxDiff(*grid, w->Doc().grid), 0.0);
    }
    // The Collada document refers to its texture, written beside it.
    {
      // Saved as "photo dae.dae"; the blank has become an underscore, as in each Collada name.
      QFile dae(Path("photo_dae.dae"));
      QVERIFY(dae.open(QIODevice::ReadOnly));
      QXmlStreamReader xml(&dae);
      bool refersToTexture = false;
      while (!xml.atEnd())
        if (xml.readNext() == QXmlStreamReader::Characters && xml.text().contains(QLatin1String("photo_dae-tx.png")))
          refersToTexture = true;
      // Reading to the end also proves that the document is well-formed; the loop stops early on
      // an error, and that has to be told apart from a missing reference.
      QVERIFY2(!xml.hasError(), qPrintable(xml.errorString()));
      QVERIFY(refersToTexture);
      QCOMPARE(QImage(Path("photo_dae-tx.png")).isNull(), false);
    }
    for (const Case& c : cases) {
      if (c.written.isEmpty()) continue;
      // Something else in between, then the file back.
      NewProject(*w, 1, 17, 65);
      Run(*w, "ActFileLoadObject", Path(c.written));
      QVERIFY2(host_->Errors() == 0, qPrintable(c.written + ": " + host_->AllMessages()));
      QVERIFY2(w->ZoltType() == type, qPrintable(c.written + QString(": type %1").arg(int(w->ZoltType()))));
      // The largest difference between two grids. A map of bytes cannot return the exact
      // coordinates, so it may be off by one byte step.
      const double diff = MaxDiff(*grid, w->Doc().grid);
      QVERIFY2(diff <= c.tolerance, qPrintable(c.written + QString(": %1").arg(diff)));
      QCOMPARE(Setting(*w, &Settings::SclpFile), Path(c.written));
      QVERIFY(!w->IsModified());
    }
    QVERIFY(host_->messages.isEmpty());
  }

  // ---- The real dialog.

  void realFileDialogIsWired() {
    // No fake host here: host_ is null, so the action is triggered directly and the answers have
    // to be given to the dialog itself.
    auto w = Open(false);
    QVERIFY(w);
    const QString name = QString::fromUtf8("r\xC3\xA9lief & co");
    w->Doc().settings.HighFile = Path("start.tga").toStdString();
    QString title, typedInto;
    QStringList filters, boxes;
    bool done = false;
    // The file dialog blocks the command that opened it and runs an event loop of its own. A timer
    // still fires in there, so the typing is done from its handler.
    QTimer poll;
    poll.setInterval(10);
    connect(&poll, &QTimer::timeout, this, [&] {
      if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
        boxes << box->text();  // not expected: closed so that the test goes on
        box->reject();
        return;
      }
      auto* dlg = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
      // Ticks that come before the dialog is visible, or after it was dealt with, do nothing.
      if (!dlg || done || !dlg->isVisible()) return;
      done = true;
      title = dlg->windowTitle();
      filters = dlg->nameFilters();
      typedInto = dlg->directory().absolutePath();
      // The object name of the name field inside Qt's own dialog. If the field is not found, the
      // dialog is rejected, since otherwise the command would never return and the test would
      // hang.
      auto* edit = dlg->findChild<QLineEdit*>("fileNameEdit");
      if (!edit) {
        dlg->reject();
        return;
      }
      // The field may hold the proposed name; with it selected, the first letter typed replaces
      // it.
      edit->selectAll();
      // QTest types ASCII only: the other letters go in as an input method would.
      for (const QChar c : name) {
        if (c.unicode() < 128)
          QTest::keyClicks(edit, QString(c));
        else
          edit->insert(QString(c));
      }
      QTest::keyClick(edit, Qt::Key_Return);
    });
    poll.start();
    // Returns only after the dialog is closed, so everything the handler collected is complete in
    // the lines below.
    w->Action("ActViewSaveHeightData")->trigger();
    poll.stop();
    QVERIFY(done);
    QVERIFY2(boxes.isEmpty(), qPrintable(boxes.join("\n")));
    QCOMPARE(title, QString("Save Height Data"));
    QCOMPARE(filters, (QStringList{"TGA File (*.tga)", "PNG File (*.png)"}));
    QCOMPARE(QDir(typedInto), QDir(dir_.path()));
    // The typed name had no extension. The preselected filter, TGA, adds it, and the accent, the
    // blank and the "&" come through unchanged.
    QVERIFY(QFileInfo(Path(name + ".tga")).isFile());
    QCOMPARE(Setting(*w, &Settings::HighFile), Path(name + ".tga"));
  }
};

QTEST_MAIN(FileActionsTest)
#include "file_actions_test.moc"
