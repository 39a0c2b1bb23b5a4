// The editor window driven as a user drives it: start-up, the bottom-row
// controls, the mouse on each tab, keys, the wheel, the preview pane and
// the settings kept between runs.
#include <QCheckBox>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QMouseEvent>
#include <QScrollBar>
#include <QSignalSpy>
#include <QSlider>
#include <QSplitter>
#include <QTemporaryDir>
#include <QTest>
#include <memory>

#include "edit_view.h"
#include "main_window.h"
#include "preview_pane.h"
#include "project.h"
#include "test_window.h"
#include "undo_ring.h"

using namespace zolt;
using namespace zolt::app;

namespace {

// Answers the window's dialogs without showing any.
class FakeHost : public MainWindowHost {
 public:
  QStringList messages;
  QString nextFile;
  // Written to the caller's filter index by both file dialogs, even when nextFile is empty.
  int nextFilter = 0;
  // What Ask() returns; the question's text is recorded whichever way it is answered.
  bool answer = true;
  QString OpenFile(QWidget*, const QString&, const QString&, const QString&, int& f) override {
    f = nextFilter;
    return nextFile;
  }
  QString SaveFile(QWidget*, const QString&, const QString&, const QString&, int& f) override {
    f = nextFilter;
    return nextFile;
  }
  void Message(QWidget*, Box, const QString&, const QString& text) override { messages << text; }
  bool Ask(QWidget*, const QString&, const QString& text, const QString&, const QString&) override {
    messages << text;
    return answer;
  }
};

// Counts the undo states behind the document's current position by walking back through them, and
// leaves the document where it was, so a test can call it before and after an action and compare.
// The second parameter is ignored: the count covers the whole document, not one side.
int UndoDepth(Document& doc, int) {
  // Undo until nothing is left, then redo back to where it was.
  int n = 0;
  while (UndoStep(doc)) ++n;
  // Exactly n steps, so redo states that lay ahead before the call stay ahead.
  for (int k = 0; k < n; ++k) RedoStep(doc);
  return n;
}

}  // namespace

// Each test opens a window of its own through Open(), drives it with synthesised events or direct
// control calls, and then reads the document, the status texts or the widgets. The tests share the
// temporary folder, where the settings file lives, and the pointer to the latest window's host.
// QTRY_ checks keep the event loop running until they hold, which work done in idle passes needs;
// plain checks follow effects that are expected at once.
class MainWindowTest : public QObject {
  Q_OBJECT

  QTemporaryDir dir_;
  // Does not own the host. Open() passes its address on to be filled in, so it is usable only
  // after Open() and refers to the host of the window opened last.
  FakeHost* host_ = nullptr;

  // The result can be null, so every test checks it before use. An empty file name starts the
  // window without a file.
  std::unique_ptr<MainWindow> Open(const QString& file = {}) {
    MainWindowOptions o = TestWindowOptions(dir_.path(), &host_);
    o.openFile = file;
    return ShowTestWindow(std::move(o));
  }

  // The pixel position of grid point (i, j) in the edit view.
  static QPoint PointPos(MainWindow& w, int i, int j) {
    // Goes through the current zoom and pan, so a position taken before either changes no longer
    // hits the point.
    const Point p = w.Editor().ViewPosToScreen(w.Doc().ed.viewPos[CellIndex(i, j)]);
    return {p.x, p.y};
  }

 private slots:
  // Qt Test runs this before each test function. Without it, settings saved by one test's window
  // would alter the defaults the next test expects.
  void init() { QFile::remove(dir_.filePath("settings.ini")); }

  void startUpShowsTheDefaultProject() {
    auto w = Open();
    QVERIFY(w);
    QCOMPARE(w->StatusText(0), QString("Type:Normal"));
    QCOMPARE(w->StatusText(1), QString("32x32"));
    QCOMPARE(w->StatusText(2), QString("Sculpted Prim:Initial Data"));
    QCOMPARE(w->StatusText(3), QString("Texture:Initial Data"));
    // The status text counts cells and the grid counts points: 32 cells need 33 columns of points.
    QCOMPARE(w->Doc().grid.columns, 33);
    QVERIFY(w->windowTitle().startsWith("ZOLT 4"));
    // The first idle passes build the preview mesh and send the texture.
    QTRY_VERIFY(w->MeshBuilds() >= 1);
    QTRY_VERIFY(w->TextureSends() >= 1);
    QTRY_VERIFY(!w->IdlePending());
  }

  void overallThicknessDragsReliefHeightAlong() {
    auto w = Open();
    QVERIFY(w);
    // Sets the two sliders apart first, so that the equality below can only come from the
    // coupling.
    w->ReliefHeightSlider->setValue(40);
    w->ThicknessSlider->setValue(100);
    QCOMPARE(w->ReliefHeightSlider->value(), 100);
    QCOMPARE(w->Doc().settings.OverallThickness, w->Doc().settings.ReliefHeight);
    // The slider runs in steps of 2 / 255: position 100 stands for about 0.784.
    QVERIFY(std::abs(w->Doc().settings.OverallThickness - 100 / 255.0 * 2) < 1e-12);
  }

  void arrowKeysMakeUndoStatesOnGravonOnly() {
    auto w = Open();
    QVERIFY(w);
    // The keys move selected points, so without a selection there would be nothing to compare.
    w->Editor().SelectAll(w->Doc().grid, true);
    const int side = w->Editor().side;
    const int before = UndoDepth(w->Doc(), side);
    const double x0 = w->Doc().grid.points[CellIndex(8, 16)][1];
    QTest::keyClick(w->EditPanel, Qt::Key_Right);
    QTest::keyClick(w->EditPanel, Qt::Key_Right);
    QCOMPARE(UndoDepth(w->Doc(), side), before + 2);
    QVERIFY(w->Doc().grid.points[CellIndex(8, 16)][1] != x0);
    w->SetTabIndex(tabZolt);
    QTest::keyClick(w->EditPanel, Qt::Key_Right);
    // The count stays where the two presses on the first tab left it.
    QCOMPARE(UndoDepth(w->Doc(), side), before + 2);
  }

  void wheelOverThePreviewChangesTheFocalLength() {
    auto w = Open();
    QVERIFY(w);
    PreviewPane* gl = w->PreviewView();
    const QPoint c = gl->rect().center();
    QCOMPARE(gl->FocalLength(), 200.0);
    // An angle delta of 120 is one notch of a common wheel; -120 turns it towards the user and
    // divides the length by 1.2, giving about 166.7.
    QWheelEvent down(c, gl->mapToGlobal(c), {}, {0, -120}, Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase,
                     false);
    QApplication::sendEvent(gl, &down);
    QVERIFY(std::abs(gl->FocalLength() - 200 / 1.2) < 1e-9);
    // Runs well past the lower limit: the fourth notch in all would already give 200 / 1.2^4,
    // about 96.5, and the length must stop at exactly 100.
    for (int k = 0; k < 10; ++k) {
      QWheelEvent again(c, gl->mapToGlobal(c), {}, {0, -120}, Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase,
                        false);
      QApplication::sendEvent(gl, &again);
    }
    QCOMPARE(gl->FocalLength(), 100.0);
  }

  void wheelOverTheEditViewZooms() {
    auto w = Open();
    QVERIFY(w);
    const double z0 = w->Editor().zoomX;
    EditViewWidget* v = w->EditView();
    const QPoint c = v->rect().center();
    for (int k = 0; k < 3; ++k) {  // every third wheel event zooms
      QWheelEvent e(c, v->mapToGlobal(c), {}, {0, 120}, Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
      QApplication::sendEvent(v, &e);
    }
    QVERIFY(w->Editor().zoomX > z0);
  }

  void smartScrollBarsReturnToTheMiddle() {
    auto w = Open();
    QVERIFY(w);
    QVERIFY(w->Doc().settings.SmartScrollBar);
    const int ox = w->Editor().panX;
    w->ScrollBarH->triggerAction(QAbstractSlider::SliderSingleStepAdd);
    // The bar has sprung back to its middle value, 2, so the step shows only in the pan.
    QCOMPARE(w->ScrollBarH->value(), 2);
    QVERIFY(w->Editor().panX != ox);
    w->ScrollBarV->triggerAction(QAbstractSlider::SliderPageStepSub);
    QCOMPARE(w->ScrollBarV->value(), 2);
  }

  void stripCollapsesAndRestoresThePane() {
    auto w = Open();
    QVERIFY(w);
    const int width0 = w->PreviewPanel->width();
    QTest::mouseClick(w->CollapseStrip, Qt::LeftButton);
    // The panel keeps a few pixels at most, hence a bound and not zero; the view inside must be
    // hidden as well.
    QTRY_VERIFY(w->PreviewPanel->width() < 20);
    QVERIFY(!w->PreviewView()->isVisible());
    QTest::mouseClick(w->CollapseStrip, Qt::LeftButton);
    QTRY_COMPARE(w->PreviewPanel->width(), width0);
    QVERIFY(w->PreviewView()->isVisible());
  }

  void commandLineFileOpensIt() {
    // A Plane project text written by the engine.
    const QString txt = dir_.filePath("wall.txt");
    {
      // The inner scope destroys this document before the window opens, so only the file carries
      // the project over.
      auto doc = NewDocument();
      ZoltProject p(*doc);
      // 17 x 17 points, which the status text below reports as 16x16 cells.
      p.ProjectInit(ntPlane1, true, 17, 17);
      p.Active().ExportToFile(doc->grid, txt.toStdString());
    }
    auto w = Open(txt);
    QVERIFY(w);
    QCOMPARE(w->StatusText(0), QString("Type:Plane"));
    QCOMPARE(w->StatusText(1), QString("16x16"));
    QCOMPARE(QString::fromStdString(w->Doc().settings.SclpFile), txt);
    QVERIFY(host_->messages.isEmpty());
  }

  void missingOrBrokenCommandLineFileGivesTheDefaultProject() {
    auto w = Open(dir_.filePath("nowhere.tga"));
    QVERIFY(w);
    QCOMPARE(w->StatusText(0), QString("Type:Normal"));
    QCOMPARE(w->StatusText(1), QString("32x32"));
    // A missing file is passed over silently, unlike the unreadable one below, which gives one
    // message.
    QVERIFY(host_->messages.isEmpty());
    // Ends the first window before the second opens; from then on host_ must not be used until
    // Open() sets it again.
    w.reset();

    QFile broken(dir_.filePath("broken.png"));
    QVERIFY(broken.open(QIODevice::WriteOnly));
    // A valid PNG signature followed by rubbish: the file looks like a PNG at its start but cannot
    // be decoded.
    broken.write("\x89PNG\r\n\x1a\n not really");
    broken.close();
    w = Open(broken.fileName());
    QVERIFY(w);
    QCOMPARE(w->StatusText(1), QString("32x32"));
    QCOMPARE(host_->messages.size(), 1);
  }

  void dragOnGravonMovesAPointAndRebuildsTheMesh() {
    auto w = Open();
    QVERIFY(w);
    // Lets the start-up build finish first, or it could be mistaken for the one the drag causes.
    QTRY_VERIFY(!w->IdlePending());
    const int builds = w->MeshBuilds();
    EditViewWidget* v = w->EditView();
    const QPoint p = PointPos(*w, 16, 16);
    const Vec3 before = w->Doc().grid.points[CellIndex(16, 16)];
    QTest::mousePress(v, Qt::LeftButton, Qt::NoModifier, p);
    QTest::mouseMove(v, p + QPoint(10, 6));
    QTest::mouseMove(v, p + QPoint(20, 12));
    QTest::mouseRelease(v, Qt::LeftButton, Qt::NoModifier, p + QPoint(20, 12));
    const Vec3 after = w->Doc().grid.points[CellIndex(16, 16)];
    QVERIFY(!Vec3Equal(before, after));
    QTRY_VERIFY(w->MeshBuilds() > builds);
  }

  void penStrokeOnZoltPaintsAndMakesOneUndoState() {
    auto w = Open();
    QVERIFY(w);
    w->SetTabIndex(tabZolt);
    const int side = w->Editor().side;
    const int depth0 = UndoDepth(w->Doc(), side);
    // A copy, because Layer() points into the live height data that the stroke is about to change.
    // A layer is 256 x 256 bytes.
    std::vector<std::uint8_t> before(w->Doc().heights.Layer(side), w->Doc().heights.Layer(side) + 256 * 256);
    EditViewWidget* v = w->EditView();
    const QPoint c = v->rect().center();
    QTest::mousePress(v, Qt::LeftButton, Qt::NoModifier, c);
    QTest::mouseMove(v, c + QPoint(15, 0));
    QTest::mouseMove(v, c + QPoint(30, 5));
    QTest::mouseRelease(v, Qt::LeftButton, Qt::NoModifier, c + QPoint(30, 5));
    QVERIFY(!std::equal(before.begin(), before.end(), w->Doc().heights.Layer(side)));
    // Press, two moves and release together add a single state.
    QCOMPARE(UndoDepth(w->Doc(), side), depth0 + 1);
  }

  void hoverOnBitmapShowsTheCellValues() {
    auto w = Open();
    QVERIFY(w);
    w->SetTabIndex(tabBitmap);
    EditViewWidget* v = w->EditView();
    Hover(v, QPoint(15 + 7, 15 + 7));  // the first cell: column 0, the top row
    // Rows count upwards from the bottom, so the top row of the map is the last one of the grid.
    const Vec3 p = w->Doc().grid.points[CellIndex(0, w->Doc().grid.rows - 1)];
    // Maps -1..1 to 0..255 as three digits with leading zeros: -1 gives "000", 0 gives 127.5,
    // rounded to "128", and 1 gives "255".
    auto byte = [](double c) { return QString("%1").arg(static_cast<int>(std::lround(127.5 * c + 127.5)) % 256, 3, 10, QChar('0')); };
    // Only the first label is waited for; the other two are expected to change along with it.
    QTRY_COMPARE(w->LBCellX->text(), byte(p[0]));
    QCOMPARE(w->LBCellY->text(), byte(p[1]));
    QCOMPARE(w->LBCellZ->text(), byte(p[2]));
    Hover(v, QPoint(3, 3));  // the header corner: outside the map
    QTRY_COMPARE(w->LBCellX->text(), QString("---"));
    QCOMPARE(w->LBCellZ->text(), QString("---"));
  }

  void eventsInAnyOrderNeverCorruptTheGrid() {
    auto w = Open();
    QVERIFY(w);
    EditViewWidget* v = w->EditView();
    const QPoint c = v->rect().center();
    for (int tab : {tabGravon, tabZolt, tabBitmap, tabGravon}) {
      w->SetTabIndex(tab);
      QTest::mousePress(v, Qt::LeftButton, Qt::ShiftModifier, c);
      w->SetTabIndex((tab + 1) % 3);  // the tab changes in the middle of a drag
      QTest::mouseMove(v, c + QPoint(40, 40));
      QTest::mouseRelease(v, Qt::LeftButton, Qt::NoModifier, c + QPoint(40, 40));
      QTest::mouseRelease(v, Qt::LeftButton, Qt::NoModifier, c);  // a release without a press
      QTest::keyClick(w->EditPanel, Qt::Key_Left);
      // A position outside the widget, to the left and far below.
      QTest::mouseClick(v, Qt::RightButton, Qt::NoModifier, QPoint(-5, 9999));
    }
    w->resize(1, 1);
    QTest::mouseMove(v, QPoint(0, 0));
    w->resize(1000, 700);
    // Whatever the events did to the points, each coordinate must still be a finite number within
    // -1..1.
    const ControlGrid& g = w->Doc().grid;
    for (int i = 0; i < g.columns; ++i)
      for (int j = 0; j < g.rows; ++j)
        for (int k = 0; k < 3; ++k) {
          const double x = g.points[CellIndex(i, j)][k];
          QVERIFY(std::isfinite(x) && x >= -1 && x <= 1);
        }
  }

  void settingsWrittenAtExitAreReadAtTheNextStart() {
    {
      // This window must be closed and gone before the second opens. Both belong to one test
      // function, so init() does not delete the settings file between them.
      auto w = Open();
      QVERIFY(w);
      w->ReliefHeightSlider->setValue(200);
      // A click toggles the box, so this relies on it starting unchecked, as it does without a
      // settings file.
      w->DisplayFrameBox->click();
      w->close();
    }
    auto w = Open();
    QVERIFY(w);
    QCOMPARE(w->ReliefHeightSlider->value(), 200);
    QVERIFY(w->DisplayFrameBox->isChecked());
    // The box and the document setting behind it are checked separately, since either could be
    // restored without the other.
    QVERIFY(w->Doc().settings.CubeOnPreview);
  }
};

// Supplies main(), which creates the application and runs the private slots in the order they are
// declared.
QTEST_MAIN(MainWindowTest)
#include "main_window_test.moc"
