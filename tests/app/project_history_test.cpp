// What the window keeps for the user: the modified mark follows the undo
// position, every project has an undo history of its own, a click that
// moves nothing records nothing, the keyboard starts (and comes back) in the
// edit view, the menus' accelerators and the GRAVON pop-up menu, View > Grid
// leaves the preview width alone, and a texture ZOLT wrote loads back onto
// the cells it was painted for.
#include <QAction>
#include <QApplication>
#include <QDir>
#include <QDoubleSpinBox>
#include <QFile>
#include <QMenu>
#include <QMenuBar>
#include <QRegularExpression>
#include <QSlider>
#include <QSplitter>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <cmath>
#include <functional>
#include <limits>
#include <memory>
#include <set>

#include "about_dialog.h"
#include "edit_view.h"
#include "main_window.h"
#include "project.h"
#include "test_window.h"

using namespace zolt;
using namespace zolt::app;

namespace {

// Answers the window's dialogs without showing any.
class FakeHost : public MainWindowHost {
 public:
  QString nextFile;     // the answer of the next file dialog ("" cancels)
  int nextFilter = -1;  // its filter; -1 keeps the preselected one
  QStringList messages;
  int errors = 0;
  int asked = 0;
  bool answer = true;  // Discard
  int newType = 0, newWidth = 33, newHeight = 33;  // points

  QString OpenFile(QWidget*, const QString&, const QString&, const QString&, int& fi) override {
    return Answer(fi);
  }
  QString SaveFile(QWidget*, const QString&, const QString&, const QString&, int& fi) override {
    return Answer(fi);
  }
  void Message(QWidget*, Box kind, const QString&, const QString& text) override {
    messages << text;
    if (kind == boxError) ++errors;
  }
  bool Ask(QWidget*, const QString&, const QString&, const QString&, const QString&) override {
    ++asked;
    return answer;
  }
  bool NewProject(QWidget*, Settings&, int& type, int& w, int& h) override {
    type = newType;
    w = newWidth;
    h = newHeight;
    return true;
  }

 private:
  QString Answer(int& fi) {
    if (nextFilter >= 0) fi = nextFilter;
    return nextFile;
  }
};

// The accelerator letter of a caption ("E&xit" -> 'x'); 0 without one.
QChar Accelerator(const QString& caption) {
  for (int k = 0; k + 1 < caption.size(); ++k) {
    if (caption[k] != '&') continue;
    if (caption[k + 1] == '&') {
      ++k;
      continue;
    }
    return caption[k + 1].toLower();
  }
  return QChar();
}

}  // namespace

class ProjectHistoryTest : public QObject {
  Q_OBJECT

  QTemporaryDir dir_;
  FakeHost* host_ = nullptr;

  QString Path(const QString& name) const { return dir_.filePath(name); }

  std::unique_ptr<MainWindow> Open(bool active = false) {
    auto w = ShowTestWindow(TestWindowOptions(dir_.path(), &host_), active);
    if (w) w->UpdateActions();
    return w;
  }

  static bool Enabled(MainWindow& w, const char* action) {
    w.UpdateActions();
    return w.Action(action)->isEnabled();
  }

  void Run(MainWindow& w, const char* action, const QString& file, int filter = -1) {
    host_->nextFile = file;
    host_->nextFilter = filter;
    Trigger(w, action);
  }

  void NewProject(MainWindow& w, int type) {
    host_->newType = type;
    Trigger(w, "ActFileNewProject");
  }

  QPoint PointAt(MainWindow& w, int i, int j) {
    // The tests run at one device pixel per logical pixel.
    const Point s = w.Editor().ViewPosToScreen(w.Doc().ed.viewPos[CellIndex(i, j)]);
    return QPoint(s.x, s.y);
  }

  // A point dragged on GRAVON with the mouse, `by` logical pixels.
  void DragPoint(MainWindow& w, int i, int j, QPoint by) {
    w.SetTabIndex(tabGravon);
    EditViewWidget* v = w.EditView();
    const QPoint p = PointAt(w, i, j);
    QTest::mousePress(v, Qt::LeftButton, Qt::NoModifier, p);
    QTest::mouseMove(v, p + by / 2);
    QTest::mouseMove(v, p + by);
    QTest::mouseRelease(v, Qt::LeftButton, Qt::NoModifier, p + by);
  }

  // A press and release at one place of the GRAVON view.
  void Click(MainWindow& w, QPoint at) {
    w.SetTabIndex(tabGravon);
    QTest::mousePress(w.EditView(), Qt::LeftButton, Qt::NoModifier, at);
    QTest::mouseRelease(w.EditView(), Qt::LeftButton, Qt::NoModifier, at);
  }

  // Runs f while the next modal dialog is open, then closes that dialog;
  // the name of its class.
  QString CloseNextModal(const std::function<void()>& f) {
    QString name;
    QTimer::singleShot(0, [&name] {
      QTRY_VERIFY(QApplication::activeModalWidget() != nullptr);
      QWidget* m = QApplication::activeModalWidget();
      name = m->metaObject()->className();
      m->close();
    });
    f();
    return name;
  }

 private slots:
  void init() {
    EmptyFolder(dir_.path());
  }

  // ---- The modified mark is the undo position against the saved one.

  void modifiedFollowsTheUndoPosition() {
    auto w = Open();
    QVERIFY(w);
    Run(*w, "ActFileSaveObject", Path("first.txt"), 4);
    Run(*w, "ActFileLoadObject", Path("first.txt"));
    QCOMPARE(host_->errors, 0);
    QVERIFY(!w->IsModified());

    // An edit, then Undo back to the loaded state: nothing to lose.
    DragPoint(*w, 16, 16, {14, 6});
    QVERIFY(w->IsModified());
    QVERIFY(w->isWindowModified());
    Trigger(*w, "ActEditUndo");
    QVERIFY(!w->IsModified());
    QVERIFY(!w->isWindowModified());
    Trigger(*w, "ActEditRedo");
    QVERIFY(w->IsModified());

    // Saved, then Undo: the file holds the dragged grid, the screen does not.
    Run(*w, "ActFileSaveObject", Path("second.txt"), 4);
    QVERIFY(!w->IsModified());
    Trigger(*w, "ActEditUndo");
    QVERIFY(w->IsModified());
    QVERIFY(w->isWindowModified());
    host_->answer = false;  // Cancel
    Trigger(*w, "ActFileExit");
    QCOMPARE(host_->asked, 1);
    QVERIFY(w->isVisible());

    // Redo: the saved state again; Exit asks nothing.
    Trigger(*w, "ActEditRedo");
    QVERIFY(!w->IsModified());
    QVERIFY(!w->isWindowModified());
    Trigger(*w, "ActFileExit");
    QTRY_VERIFY(!w->isVisible());
    QCOMPARE(host_->asked, 1);
  }

  // ---- Every project has a history of its own.

  void newProjectAndLoadStartAFreshHistory() {
    auto w = Open();
    QVERIFY(w);
    DragPoint(*w, 16, 16, {14, 6});
    QVERIFY(Enabled(*w, "ActEditUndo"));

    // New Project (Half Cylinder): nothing to undo, not modified.
    NewProject(*w, 4);
    QCOMPARE(w->ZoltType(), ntHCylin);
    auto grid = std::make_unique<ControlGrid>(w->Doc().grid);
    QVERIFY(!Enabled(*w, "ActEditUndo"));
    QVERIFY(!w->IsModified());
    QTest::keyClick(w->EditPanel, Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(MaxDiff(*grid, w->Doc().grid), 0.0);
    QCOMPARE(w->ZoltType(), ntHCylin);
    QCOMPARE(w->StatusText(0), QString("Type:Half Cylinder"));

    // Load Sculpted Prim: the same.
    Run(*w, "ActFileSaveObject", Path("cylinder.txt"), 4);
    NewProject(*w, 1);
    DragPoint(*w, 16, 16, {14, 6});
    host_->answer = true;  // Discard
    Run(*w, "ActFileLoadObject", Path("cylinder.txt"));
    QCOMPARE(w->ZoltType(), ntHCylin);
    QVERIFY(!Enabled(*w, "ActEditUndo"));
    QVERIFY(!w->IsModified());

    // Reset Points stays within the project: undoable, so nothing is asked.
    DragPoint(*w, 8, 16, {14, 6});
    grid = std::make_unique<ControlGrid>(w->Doc().grid);
    const int asked = host_->asked;
    Trigger(*w, "ActFileResetPoints");
    QCOMPARE(host_->asked, asked);
    QVERIFY(MaxDiff(*grid, w->Doc().grid) > 0);
    QVERIFY(w->IsModified());
    Trigger(*w, "ActEditUndo");
    Trigger(*w, "ActEditUndo");  // Reset Points records the texture reset too
    QCOMPARE(MaxDiff(*grid, w->Doc().grid), 0.0);
  }

  void aClickThatMovesNothingRecordsNothing() {
    auto w = Open();
    QVERIFY(w);
    QVERIFY(!Enabled(*w, "ActEditUndo"));
    auto grid = std::make_unique<ControlGrid>(w->Doc().grid);
    // On a point (which selects it), then on the empty margin.
    Click(*w, PointAt(*w, 10, 12));
    QVERIFY(w->Doc().grid.selected[CellIndex(10, 12)]);
    Click(*w, QPoint(3, 3));
    QCOMPARE(MaxDiff(*grid, w->Doc().grid), 0.0);
    QVERIFY(!Enabled(*w, "ActEditUndo"));
    QVERIFY(!w->IsModified());
    QVERIFY(!w->isWindowModified());
    // An arrow key with nothing selected moves nothing either.
    QTest::keyClick(w->EditPanel, Qt::Key_Right);
    QVERIFY(!Enabled(*w, "ActEditUndo"));
    QVERIFY(!w->IsModified());
    // A drag that ends where it started (Edit Level Middle) leaves every point.
    QCOMPARE(w->Doc().settings.EditLevel, 2);
    w->SetTabIndex(tabGravon);
    const QPoint p = PointAt(*w, 12, 12);
    QTest::mousePress(w->EditView(), Qt::LeftButton, Qt::NoModifier, p);
    QTest::mouseMove(w->EditView(), p + QPoint(20, 15));
    QTest::mouseMove(w->EditView(), p);
    QTest::mouseRelease(w->EditView(), Qt::LeftButton, Qt::NoModifier, p);
    QCOMPARE(MaxDiff(*grid, w->Doc().grid), 0.0);
    QVERIFY(!w->IsModified());
    // A real move is one undo step.
    DragPoint(*w, 12, 12, {14, 6});
    QVERIFY(w->IsModified());
    Trigger(*w, "ActEditUndo");
    QCOMPARE(MaxDiff(*grid, w->Doc().grid), 0.0);
    QVERIFY(!w->IsModified());
    QVERIFY(!Enabled(*w, "ActEditUndo"));
  }

  // ---- The keyboard.

  void keyboardStartsAndComesBackInTheEditView() {
    auto w = Open(true);
    QVERIFY(w);
    QTRY_COMPARE(QApplication::focusWidget(), w->EditPanel);

    // Ctrl+X reaches Exit: asked after an edit, Cancel keeps the window.
    DragPoint(*w, 16, 16, {14, 6});
    host_->answer = false;
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_X, Qt::ControlModifier);
    QCOMPARE(host_->asked, 1);
    QVERIFY(w->isVisible());

    // A size typed into X: and confirmed with Enter: the keyboard goes back,
    // and an arrow key moves the selected point.
    QDoubleSpinBox* x = w->SizeBox[0];
    x->setFocus();
    QTRY_VERIFY(x->hasFocus());
    x->selectAll();
    QTest::keyClicks(QApplication::focusWidget(), "2.5");
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    QCOMPARE(w->Doc().sizeFactor[0], 2.5);
    QTRY_COMPARE(QApplication::focusWidget(), w->EditPanel);
    Click(*w, PointAt(*w, 10, 12));
    QVERIFY(w->Doc().grid.selected[CellIndex(10, 12)]);
    const Vec3 before = w->Doc().grid.P(10, 12);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Right);
    QVERIFY(w->Doc().grid.P(10, 12)[1] != before[1]);

    // A thickness bar released: the keyboard is back too.
    QSlider* bar = w->ReliefHeightSlider;
    const QPoint at = bar->rect().center();
    QTest::mousePress(bar, Qt::LeftButton, Qt::NoModifier, at);
    QTest::mouseMove(bar, at + QPoint(20, 0));
    QTest::mouseRelease(bar, Qt::LeftButton, Qt::NoModifier, at + QPoint(20, 0));
    QTRY_COMPARE(QApplication::focusWidget(), w->EditPanel);

    host_->answer = true;  // Discard
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_X, Qt::ControlModifier);
    QCOMPARE(host_->asked, 2);
    QTRY_VERIFY(!w->isVisible());
  }

  // ---- The menus.

  void menusHoldAboutAndUniqueAccelerators() {
    auto w = Open();
    QVERIFY(w);
    QVERIFY(w->MenuHelp->actions().contains(w->Action("ActHelpAbout")));
    QCOMPARE(CloseNextModal([&] { w->Action("ActHelpAbout")->trigger(); }), QString("zolt::app::AboutDialog"));

    // Every menu reached from the two menu bars, the bars themselves too.
    int menus = 0;
    std::function<void(QWidget*, const QString&)> check = [&](QWidget* menu, const QString& path) {
      ++menus;
      if (auto* m = qobject_cast<QMenu*>(menu)) emit m->aboutToShow();  // Open Recent fills itself
      std::set<QChar> seen;
      for (QAction* a : menu->actions()) {
        if (a->isSeparator()) continue;
        const QChar c = Accelerator(a->text());
        QVERIFY2(!c.isNull() || a->text().isEmpty() || a->objectName() == "ActFileClearRecent",
                 qPrintable(path + " > " + a->text() + " has no accelerator"));
        if (!c.isNull()) {
          QVERIFY2(seen.insert(c).second, qPrintable(path + " > " + a->text() + ": '" + c + "' twice"));
        }
        if (a->menu()) check(a->menu(), path + " > " + a->text());
      }
    };
    check(w->TextureMenuBar, "left bar");
    check(w->MainMenuBar, "right bar");
    QVERIFY(menus >= 10);
  }

  void gravonPopupShowsPlainCaptionsAndRunsTheCommands() {
    auto w = Open();
    QVERIFY(w);
    int entries = 0;
    std::function<void(QMenu*)> check = [&](QMenu* m) {
      for (QAction* a : m->actions()) {
        if (a->isSeparator()) continue;
        ++entries;
        QVERIFY2(!a->text().contains('&'), qPrintable(a->text()));
        QVERIFY2(a->shortcut().isEmpty() && !a->text().contains('\t'), qPrintable(a->text()));
        if (a->menu()) check(a->menu());
      }
    };
    check(w->PopupEdit);
    QCOMPARE(entries, 4 + 2 + 4 + 3 + 3 + 4 + 1);  // four submenus with their entries, four commands
    // The entries run their commands and follow their enabled state.
    QAction* all = nullptr;
    QAction* magnet = nullptr;
    std::function<void(QMenu*)> find = [&](QMenu* m) {
      for (QAction* a : m->actions()) {
        if (a->text() == "All") all = a;
        if (a->text() == "Magnet") magnet = a;
        if (a->menu()) find(a->menu());
      }
    };
    find(w->PopupEdit);
    QVERIFY(all && magnet);
    w->UpdateActions();
    QVERIFY(!magnet->isEnabled());
    all->trigger();
    QVERIFY(w->Doc().grid.Count > 2);
    w->UpdateActions();
    QVERIFY(magnet->isEnabled());
    QVERIFY(w->IsModified());  // Select All is an undo step
  }

  // ---- View > Grid and the preview width.

  void viewGridKeepsTheDraggedPreviewWidth() {
    {
      auto w = Open();
      QVERIFY(w);
      QCOMPARE(w->PreviewPanel->width(), 337);
      // The splitter's handle dragged 63 pixels to the right.
      QSplitterHandle* h = w->PaneSplitter->handle(1);
      const QPoint at(h->width() / 2, h->height() / 2);
      QTest::mousePress(h, Qt::LeftButton, Qt::NoModifier, at);
      QTest::mouseMove(h, at + QPoint(63, 0));  // the handle moves with it
      QTest::mouseRelease(h, Qt::LeftButton, Qt::NoModifier, at + QPoint(63, 0));
      QTRY_COMPARE(w->PreviewPanel->width(), 400);
      QCOMPARE(w->Doc().settings.PreViewWidth, 400);
      const Settings kept = w->Doc().settings;
      Trigger(*w, "ActViewGrid4");
      QCOMPARE(w->Doc().settings.ViewGridStep, 4);
      QCOMPARE(w->Doc().settings.GridSpacing, 4.0);
      QCOMPARE(w->Doc().settings.PreViewWidth, 400);
      QCOMPARE(w->Doc().settings.GridRadian, kept.GridRadian);
      QCOMPARE(w->PreviewPanel->width(), 400);
      Trigger(*w, "ActViewGrid0");
      QCOMPARE(w->Doc().settings.GridSpacing, 1.0);
      w->close();
    }
    // The next start shows the pane at that width.
    auto w = Open();
    QVERIFY(w);
    QCOMPARE(w->Doc().settings.PreViewWidth, 400);
    QTRY_COMPARE(w->PreviewPanel->width(), 400);
  }

  // ---- A texture ZOLT wrote loads back where it was painted.

  void savedTextureLoadsBackOntoItsCells_data() {
    QTest::addColumn<int>("type");  // the New Project dialog's index
    QTest::addColumn<bool>("backSide");
    QTest::addColumn<bool>("asObj");  // the texture of an OBJ ZOLT wrote, loaded with it
    QTest::newRow("Normal") << 0 << false << false;
    QTest::newRow("Plane") << 1 << false << false;
    QTest::newRow("Plane with border") << 2 << false << false;
    QTest::newRow("Half Sphere side 0") << 3 << false << false;
    QTest::newRow("Half Sphere side 1") << 3 << true << false;
    QTest::newRow("Half Cylinder side 0") << 4 << false << false;
    QTest::newRow("Half Cylinder side 1") << 4 << true << false;
    QTest::newRow("Normal OBJ") << 0 << false << true;
    QTest::newRow("Half Sphere OBJ") << 3 << false << true;
    QTest::newRow("Half Cylinder OBJ") << 4 << false << true;
  }
  void savedTextureLoadsBackOntoItsCells() {
    QFETCH(int, type);
    QFETCH(bool, backSide);
    QFETCH(bool, asObj);
    auto w = Open();
    QVERIFY(w);
    NewProject(*w, type);
    if (backSide) Trigger(*w, "ActEditRotateObject");
    Run(*w, "ActFileLoadBasePicture", QString(ZOLT_TEST_DATA) + "/photo.jpg");
    QCOMPARE(host_->errors, 0);
    const Bitmap painted = w->Doc().images.TextureBitmap;
    if (asObj) {
      Run(*w, "ActFileSaveObject", Path("painted.obj"), 2);
      QVERIFY(QFile::exists(Path("painted.png")));
      NewProject(*w, 1);
      Run(*w, "ActFileLoadObject", Path("painted.obj"));
      QCOMPARE(w->StatusText(3), QString("Texture:painted.png (painted)"));
    } else {
      Run(*w, "ActTextureSave", Path("painted.png"), 0);
      QVERIFY(QFile::exists(Path("painted.png")));
      Trigger(*w, "ActTextureReset");
      Run(*w, "ActTextureLoad", Path("painted.png"));
    }
    QCOMPARE(host_->errors, 0);

    const Bitmap& again = w->Doc().images.TextureBitmap;
    QCOMPARE(again.Width(), painted.Width());
    const ReliefEditor& ed = w->Editor();
    const int J = w->Doc().grid.rows;
    double sum[3] = {0, 0, 0};
    long n = 0;
    for (int y = 0; y < again.Height(); ++y)
      for (int x = 0; x < again.Width(); ++x) {
        const int i = x / 16, j = J - 2 - y / 16;
        if (i < ed.range.i0 || i >= ed.range.i1 || j < ed.range.j0 || j >= ed.range.j1) continue;
        ++n;
        for (int c = 0; c < 3; ++c) sum[c] += std::abs(again.Pixel(x, y)[c] - painted.Pixel(x, y)[c]);
      }
    QVERIFY(n > 0);
    for (double s : sum) QVERIFY2(s / n < 8, qPrintable(QString::number(s / n)));
  }
};

QTEST_MAIN(ProjectHistoryTest)
#include "project_history_test.moc"
