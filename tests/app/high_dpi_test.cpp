// The editor window on a screen of pixel ratio 2 (QT_SCALE_FACTOR=2, set
// before the application starts): the edit view and the preview draw one
// picture pixel per device pixel, markers keep their size in logical pixels,
// and the mouse, given in logical pixels, still finds what it points at.
#include <QApplication>
#include <QLabel>
#include <QMouseEvent>
#include <QPointer>
#include <QTemporaryDir>
#include <QTest>
#include <cmath>
#include <memory>

#include "cursors.h"
#include "edit_view.h"
#include "main_window.h"
#include "preview_pane.h"
#include "project.h"
#include "splash_screen.h"
#include "test_window.h"

using namespace zolt;
using namespace zolt::app;

namespace {

// Answers every dialog without showing it: no file, yes.
class RecordingHost : public MainWindowHost {
 public:
  QStringList messages;
  QString OpenFile(QWidget*, const QString&, const QString&, const QString&, int&) override { return {}; }
  QString SaveFile(QWidget*, const QString&, const QString&, const QString&, int&) override { return {}; }
  void Message(QWidget*, Box, const QString&, const QString& text) override { messages << text; }
  bool Ask(QWidget*, const QString&, const QString& text, const QString&, const QString&) override {
    messages << text;
    return true;
  }
};

}  // namespace

class HighDpiTest : public QObject {
  Q_OBJECT

  QTemporaryDir dir_;

  std::unique_ptr<MainWindow> Open() {
    RecordingHost* host = nullptr;
    return ShowTestWindow(TestWindowOptions(dir_.path(), &host));
  }

  // Grid point (i, j) in the edit view's device pixels.
  static QPoint DevicePos(MainWindow& w, int i, int j) {
    const Point p = w.Editor().ViewPosToScreen(w.Doc().ed.viewPos[CellIndex(i, j)]);
    return {p.x, p.y};
  }

 private slots:
  void initTestCase() { QVERIFY(qApp->devicePixelRatio() == 2); }

  void editViewDrawsInDevicePixelsWithMarkersOfLogicalSize() {
    auto w = Open();
    QVERIFY(w);
    EditViewWidget* v = w->EditView();
    QCOMPARE(v->Image().size(), v->size() * 2);
    QCOMPARE(w->Doc().pixelScale, 2.0);

    // Point (2, 2) of the default project: a black square, not filled. Its
    // corners lie Pointer Size (3) logical pixels less one device pixel out.
    const QPoint c = DevicePos(*w, 2, 2);
    const QImage shown = v->grab().toImage();
    QCOMPARE(shown.size(), v->size() * 2);
    for (const QPoint d : {QPoint(-5, -5), QPoint(5, -5), QPoint(-5, 5), QPoint(5, 5)}) {
      QCOMPARE(v->Image().pixel(c + d), qRgb(0, 0, 0));
      QCOMPARE(shown.pixel(c + d), qRgb(0, 0, 0));  // on screen one to one
      QVERIFY(v->Image().pixel(c + d + QPoint(d.x() > 0 ? 1 : -1, d.y() > 0 ? 1 : -1)) != qRgb(0, 0, 0));
    }
  }

  void logicalMousePositionsReachTheirPoints() {
    auto w = Open();
    QVERIFY(w);
    EditViewWidget* v = w->EditView();
    const QPoint c = DevicePos(*w, 16, 16);
    // Two logical pixels off still picks the point. (QTest's synthesised
    // events may land a logical pixel off at this ratio: the reach is three.)
    QTest::mouseClick(v, Qt::LeftButton, Qt::NoModifier, c / 2 + QPoint(2, -2));
    QTRY_VERIFY(w->Doc().grid.selected[CellIndex(16, 16)]);

    // A drag of (20, 12) logical pixels moves the point by (40, 24) device
    // pixels, the same part of the plane as at ratio 1.
    const Vec2 before = w->Doc().ed.viewPos[CellIndex(16, 16)];
    const QPoint p = c / 2;
    QTest::mousePress(v, Qt::LeftButton, Qt::NoModifier, p);
    QTest::mouseMove(v, p + QPoint(10, 6));
    QTest::mouseMove(v, p + QPoint(20, 12));
    QTest::mouseRelease(v, Qt::LeftButton, Qt::NoModifier, p + QPoint(20, 12));
    const Vec2 after = w->Doc().ed.viewPos[CellIndex(16, 16)];
    const double unit = w->Editor().ScaleX();  // device pixels per plane unit
    QVERIFY(std::abs((after[0] - before[0]) * unit - 40) <= 2);
    QVERIFY(std::abs((after[1] - before[1]) * unit - 24) <= 2);

    // The Bitmap tab: the first cell lies at 15..29 logical pixels.
    w->SetTabIndex(tabBitmap);
    Hover(v, QPoint(15 + 7, 15 + 7));
    QTRY_VERIFY(w->LBCellX->text() != "---");
    Hover(v, QPoint(13, 13));  // the header corner
    QTRY_COMPARE(w->LBCellX->text(), QString("---"));
  }

  void cursorsAndSplashAreDrawnAtTwiceTheSize() {
    const QCursor c = CursorFor(crRoturn);
    QCOMPARE(c.pixmap().size(), QSize(64, 64));
    QCOMPARE(c.pixmap().devicePixelRatio(), 2.0);
    QCOMPARE(c.hotSpot(), QPoint(16, 16));  // logical pixels

    QPointer<SplashScreen> splash = ShowSplash();
    QVERIFY(splash);
    QCOMPARE(splash->size(), QSize(512, 256));
    QCOMPARE(splash->Picture().size(), QSize(1024, 512));
    QCOMPARE(splash->Picture().devicePixelRatio(), 2.0);
    splash->close();
  }

  void previewDrawsInDevicePixels() {
    auto w = Open();
    QVERIFY(w);
    PreviewPane* gl = w->PreviewView();
    QTRY_VERIFY(w->TextureSends() >= 1);
    const QImage frame = gl->GrabFrame();
    QCOMPARE(frame.size(), gl->size() * 2);
  }
};

int main(int argc, char** argv) {
  qputenv("QT_SCALE_FACTOR", "2");
  QApplication app(argc, argv);
  HighDpiTest test;
  return QTest::qExec(&test, argc, argv);
}

#include "high_dpi_test.moc"
