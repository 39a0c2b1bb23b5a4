// The Edit, View and pen commands: their enabling by tab and selection,
// their shortcuts, Height Pick and Rotate Object.
#include <QAction>
#include <QLabel>
#include <QMenu>
#include <QTemporaryDir>
#include <QTest>
#include <QPushButton>
#include <QToolButton>
#include <cstring>
#include <memory>

#include "edit_view.h"
#include "main_window.h"
#include "preview_pane.h"
#include "test_window.h"

using namespace zolt;
using namespace zolt::app;

// Drives a whole main window through its named actions, mouse clicks and key presses, then checks
// what they leave in the document, the editor and the widgets. Each test opens a window of its own
// over the shared temporary folder, brings the grid or the tab into a known state and triggers
// commands. Enabled and checked states of actions are refreshed by UpdateActions, so the tests
// call it after a change and before they read such a state. The preview mesh is built later, in
// idle time, and has to be waited for.
class EditActionsTest : public QObject {
  Q_OBJECT
  QTemporaryDir dir_;

  std::unique_ptr<MainWindow> Open() {
    // The folder outlives the single test, so a settings file left by an earlier window would
    // otherwise decide the starting state of this one.
    QFile::remove(dir_.filePath("settings.ini"));
    return ShowTestWindow(TestWindowOptions<QuietHost>(dir_.path()), true);
  }

  // Selects the given points of the editable range only.
  static void Select(MainWindow& w, std::initializer_list<std::pair<int, int>> points) {
    ControlGrid& g = w.Doc().grid;
    w.Editor().SelectAll(g, false);
    for (auto [i, j] : points) g.selected[CellIndex(i, j)] = true;
    // The flags were written straight into the grid, so the count, the range box and the actions
    // derived from them must be brought up to date here, in this order.
    w.Editor().CountSelected(g);
    w.Editor().SetRangeBox(g, true);
    w.UpdateActions();
  }

  static bool Enabled(MainWindow& w, const char* name) {
    QAction* a = w.Action(name);
    // A misspelt name ends the run at once. Returning false instead would let the checks for
    // disabled commands pass without testing anything.
    if (!a) qFatal("no action %s", name);
    return a->isEnabled();
  }

 private slots:
  // Names in a list are separated by blanks. A command in neither list is not checked for that
  // row.
  void enablingFollowsTabAndSelection_data() {
    QTest::addColumn<int>("tab");
    QTest::addColumn<int>("selected");
    QTest::addColumn<QString>("enabled");   // the commands enabled, by object name
    QTest::addColumn<QString>("disabled");  // the commands disabled
    const QString smooth = "ActEditSmoothGauss ActEditSmoothMovingAverage ActEditSmoothHorizontal ActEditSmoothVertical";
    QTest::newRow("GRAVON, one point") << int(tabGravon) << 1 << "ActEditFlipHeightData ActEditWrap ActSelectAll"
                                       << "ActEditAlignHorizontal ActEditAlignVertical ActEditMagnet " + smooth;
    // The second point is what enables Align and Smooth; Magnet stays off until there are three,
    // as the next row shows.
    QTest::newRow("GRAVON, two points") << int(tabGravon) << 2
                                        << "ActEditAlignHorizontal ActEditAlignVertical " + smooth
                                        << "ActEditMagnet ActEditRotateObject";
    QTest::newRow("GRAVON, three points") << int(tabGravon) << 3 << "ActEditMagnet ActViewResetZoom" << "";
    QTest::newRow("ZOLT, three points")
        << int(tabZolt) << 3
        << "ActEditLock ActEditUnlock ActSelectAll ActSelectNone ActEditFlipHeightData ActEditWrap"
        << "ActEditAlignHorizontal ActEditAlignVertical ActEditEqualColumns ActEditEqualIntervals "
           "ActEditEqualDistance ActEditMagnet " + smooth;
    QTest::newRow("Bitmap") << int(tabBitmap) << 3 << "ActEditWrap ActSelectAll"
                            << "ActEditFlipHeightData ActViewResetZoom ActViewResetPosition";
  }

  void enablingFollowsTabAndSelection() {
    QFETCH(int, tab);
    QFETCH(int, selected);
    QFETCH(QString, enabled);
    QFETCH(QString, disabled);
    auto w = Open();
    QVERIFY(w);
    const std::pair<int, int> pts[] = {{8, 12}, {9, 12}, {10, 13}};
    if (selected == 1) Select(*w, {pts[0]});
    if (selected == 2) Select(*w, {pts[0], pts[1]});
    if (selected == 3) Select(*w, {pts[0], pts[1], pts[2]});
    // Confirms the row's precondition: without the right count the enabling checks below would say
    // nothing about the selection.
    QCOMPARE(w->Doc().grid.Count, selected);
    w->SetTabIndex(tab);
    // Select refreshed the actions for the earlier tab, so they are refreshed again for the new
    // one.
    w->UpdateActions();
    for (const QString& n : enabled.split(' ', Qt::SkipEmptyParts))
      QVERIFY2(Enabled(*w, n.toLatin1().constData()), qPrintable(n));
    for (const QString& n : disabled.split(' ', Qt::SkipEmptyParts))
      QVERIFY2(!Enabled(*w, n.toLatin1().constData()), qPrintable(n));
    // The Smooth submenu itself is open with one selected point on GRAVON.
    for (QMenu* menu : {w->MenuEdit, w->PopupEdit})
      for (QAction* a : menu->actions()) {
        if (a->objectName() == "ActEditSmooth") QCOMPARE(a->isEnabled(), tab == tabGravon && selected > 0);
        // Unlike Smooth, the Align submenu stays closed with one point: it needs two, as its items
        // do.
        if (a->objectName() == "ActEditAlign") QCOMPARE(a->isEnabled(), tab == tabGravon && selected > 1);
      }
  }

  void ctrlFFlipsOnGravonAndDoesNothingOnBitmap() {
    auto w = Open();
    QVERIFY(w);
    Document& d = w->Doc();
    const int side = w->Editor().side;
    std::vector<std::uint8_t> before(d.heights.Layer(side), d.heights.Layer(side) + 65536);
    // Bitmap comes first because the key must change nothing there, which leaves the copy valid as
    // the starting point for GRAVON.
    w->SetTabIndex(tabBitmap);
    QTest::keyClick(w->EditPanel, Qt::Key_F, Qt::ControlModifier);
    QVERIFY(std::equal(before.begin(), before.end(), d.heights.Layer(side)));
    w->SetTabIndex(tabGravon);
    QTest::keyClick(w->EditPanel, Qt::Key_F, Qt::ControlModifier);
    QCOMPARE(int(d.heights.Layer(side)[0]), 255 - before[0]);  // Flip Height Data, not Gauss Smooth
  }

  void heightPickSetsTheAbsolutePen() {
    auto w = Open();
    QVERIFY(w);
    // A layer of one value makes the result independent of the exact cell under the click:
    // wherever it lands, the picked height is 40.
    std::memset(w->Doc().heights.Layer(w->Editor().side), 40, 65536);
    // Starts on another pen type, so that the 0 expected below proves that Height Pick switched
    // it.
    w->Doc().settings.PenType = 1;
    w->SetTabIndex(tabZolt);
    EditViewWidget* v = w->EditView();
    const QPoint at = v->rect().center();
    QTest::mouseClick(v, Qt::RightButton, Qt::NoModifier, at);  // opens the pen menu there
    QTRY_VERIFY(w->PopupPen->isVisible());
    // The popup is closed without a choice; the position of the right click remains for the
    // command triggered next.
    w->PopupPen->close();
    w->Action("ActDrawHeightPick")->trigger();
    QCOMPARE(w->Doc().settings.PenDepth[0], 40);
    QCOMPARE(w->Doc().settings.PenType, 0);
    QVERIFY(w->SpeedButton[0]->isChecked());
  }

  // Checks both directions: a click on a button must reach the setting and the menu, and a menu
  // command must press the button.
  void penButtonsAndMenuShareThePenType() {
    auto w = Open();
    QVERIFY(w);
    w->SetTabIndex(tabZolt);
    QTest::mouseClick(w->SpeedButton[2], Qt::LeftButton);
    QCOMPARE(w->Doc().settings.PenType, 2);
    w->UpdateActions();
    QVERIFY(w->Action("ActDrawGaussianBlur")->isChecked());
    QVERIFY(!w->Action("ActDrawAbsoluteHeight")->isChecked());
    w->Action("ActDrawRelativeHeight")->trigger();
    QVERIFY(w->SpeedButton[1]->isChecked());
  }

  void rotateObjectOnlyForTheTwoSidedTypes() {
    auto w = Open();
    QVERIFY(w);
    w->UpdateActions();
    // The project a fresh window starts with has a single side, so both ways to turn it are off
    // until a Half Sphere is set up.
    QVERIFY(!Enabled(*w, "ActEditRotateObject"));
    QVERIFY(!w->SideButton->isEnabled());
    w->ProjectInit(ntHSpher, false, 33, 33);
    w->EditPaneUpdate();
    w->UpdateActions();
    QVERIFY(Enabled(*w, "ActEditRotateObject"));
    QVERIFY(w->SideButton->isEnabled());
    QCOMPARE(w->SideButton->text(), QString("Side\n0"));
    w->Action("ActEditRotateObject")->trigger();
    QCOMPARE(w->Editor().side, 1);
    QCOMPARE(w->SideButton->text(), QString("Side\n1"));
  }

  void undoAndRedoRestoreTheGrid() {
    auto w = Open();
    QVERIFY(w);
    // The two points differ in their second index, 12 and 14, so aligning them has something to
    // move.
    Select(*w, {{8, 12}, {9, 14}});
    const Vec3 p0 = w->Doc().grid.points[CellIndex(9, 14)];
    w->Action("ActEditAlignHorizontal")->trigger();
    const Vec3 p1 = w->Doc().grid.points[CellIndex(9, 14)];
    // Guards the rest of the test: if the command had moved nothing, undo and redo would seem to
    // work without doing anything.
    QVERIFY(!Vec3Equal(p0, p1));
    w->UpdateActions();
    QVERIFY(Enabled(*w, "ActEditUndo"));
    QTest::keyClick(w->EditPanel, Qt::Key_Z, Qt::ControlModifier);
    QVERIFY(Vec3Equal(w->Doc().grid.points[CellIndex(9, 14)], p0));
    QTest::keyClick(w->EditPanel, Qt::Key_Y, Qt::ControlModifier);
    QVERIFY(Vec3Equal(w->Doc().grid.points[CellIndex(9, 14)], p1));
  }

  void viewCommandsAreCheckedByTheirSetting() {
    auto w = Open();
    QVERIFY(w);
    w->Action("ActViewGrid8")->trigger();
    QCOMPARE(w->Doc().settings.ViewGridStep, 8);
    w->Action("ActViewLOD4")->trigger();
    QCOMPARE(w->Doc().settings.ViewLevel, 4);
    w->UpdateActions();
    QVERIFY(w->Action("ActViewGrid8")->isChecked());
    QVERIFY(!w->Action("ActViewGrid0")->isChecked());
    QVERIFY(w->Action("ActViewLOD4")->isChecked());
    QVERIFY(w->Action("ActViewDispMesh")->isChecked());
    // The first 16 bytes, four pixels, stand for the texture: hiding the mesh overlay must not
    // repaint it.
    const std::vector<std::uint8_t> copy(w->Doc().images.TextureCopy.Bits(),
                                         w->Doc().images.TextureCopy.Bits() + 16);
    w->Action("ActViewDispMesh")->trigger();
    QVERIFY(!w->Doc().ShowMeshOverlay);
    QVERIFY(std::equal(copy.begin(), copy.end(), w->Doc().images.TextureCopy.Bits()));
  }

  // The Second Life levels under Level of Detail: the preview shows the
  // viewer's grid of the saved 64 x 64 map, the status bar says so, and one
  // item of the seven carries the check mark.
  void secondLifeLevelsShowTheViewersMesh() {
    auto w = Open();
    QVERIFY(w);
    QTRY_VERIFY(!w->IdlePending());
    QCOMPARE(w->PreviewView()->Mesh().VertexCount(), 33 * 33);
    auto* status = w->findChild<QLabel*>("SlLodStatus");
    QVERIFY(status);
    QVERIFY(status->isHidden());

    // The menu: Near, Middle, Far, a separator, then the viewer's levels.
    QMenu* lod = nullptr;
    for (QMenu* m : w->findChildren<QMenu*>())
      if (m->title() == "&Level of Detail") lod = m;
    QVERIFY(lod);
    QStringList texts;
    for (QAction* a : lod->actions()) texts << (a->isSeparator() ? QString("-") : a->text().remove('&'));
    QCOMPARE(texts, QStringList({"Near", "Middle", "Far", "-", "Second Life: High", "Second Life: Medium",
                                 "Second Life: Low", "Second Life: Lowest"}));

    const char* all[] = {"ActViewLOD1", "ActViewLOD2", "ActViewLOD4", "ActViewSLHigh", "ActViewSLMedium",
                         "ActViewSLLow", "ActViewSLLowest"};
    // True when the named item is checked and the other six are not, so it catches a second check
    // mark as well as a missing one.
    auto onlyChecked = [&](const char* name) {
      w->UpdateActions();
      for (const char* n : all)
        if (w->Action(n)->isChecked() != (std::strcmp(n, name) == 0)) return false;
      return true;
    };
    QVERIFY(onlyChecked("ActViewLOD1"));

    w->Action("ActViewSLLowest")->trigger();
    QCOMPARE(w->Doc().settings.ViewSlLevel, 0);
    QCOMPARE(w->Doc().settings.ViewLevel, 1);  // Near is kept for later
    QTRY_COMPARE(w->PreviewView()->Mesh().VertexCount(), 7 * 7);
    QVERIFY(onlyChecked("ActViewSLLowest"));
    QVERIFY(status->isVisible());
    QVERIFY2(status->text().startsWith("Second Life Lowest: 7 x 7 points, seen from 32 m on (LOD factor 1.125)"),
             qPrintable(status->text()));

    w->Action("ActViewSLMedium")->trigger();
    QTRY_COMPARE(w->PreviewView()->Mesh().VertexCount(), 17 * 17);
    QVERIFY(onlyChecked("ActViewSLMedium"));
    QVERIFY2(status->text().startsWith("Second Life Medium: 17 x 17 points"), qPrintable(status->text()));

    // Far goes back to the full-detail preview, every fourth point.
    w->Action("ActViewLOD4")->trigger();
    QCOMPARE(w->Doc().settings.ViewSlLevel, -1);
    // Every fourth of 33 points, 0, 4, ... 32, makes 32 / 4 + 1 = 9 in each direction.
    QTRY_COMPARE(w->PreviewView()->Mesh().VertexCount(), 9 * 9);
    QVERIFY(onlyChecked("ActViewLOD4"));
    QTRY_VERIFY(status->isHidden());
  }
};

QTEST_MAIN(EditActionsTest)
#include "edit_actions_test.moc"
