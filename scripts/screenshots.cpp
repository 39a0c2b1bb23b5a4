// zolt_screenshots: pictures of the editor window for the README, made as a
// user would make them: New Project (Plane, 32 x 32 cells), Load Base Picture
// of a photograph, a point dragged on GRAVON, a pen stroke on ZOLT, a look at
// the Bitmap tab, each saved as the whole window; then New Project with the
// changes unsaved, whose question (Save, Discard, Cancel) is saved and
// answered Cancel.
//
// Usage: zolt_screenshots OUTDIR PICTURE
// Writes OUTDIR/main-window.png, gravon.png, zolt.png, bitmap.png and
// second-life-levels.png (the preview at the Second Life viewer's highest and
// lowest level of detail) and unsaved-question.png. Run it
// under a display (scripts/screenshots does, under Xvfb); it uses settings
// of its own in a temporary folder and shows no dialog.
#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QSlider>
#include <QTemporaryDir>
#include <QToolButton>
#include <QTest>
#include <QTimer>

#include <cstdio>
#include <functional>
#include <memory>

#include "edit_view.h"
#include "main_window.h"
#include "preview_pane.h"

using namespace zolt;
using namespace zolt::app;

namespace {

// Answers New Project and Load Base Picture; any message is printed and
// fails the run.
class ScriptHost : public MainWindowHost {
 public:
  QString nextFile;
  int messages = 0;
  QString OpenFile(QWidget*, const QString&, const QString&, const QString&, int& f) override {
    f = 0;
    return nextFile;
  }
  QString SaveFile(QWidget*, const QString&, const QString&, const QString&, int&) override { return {}; }
  void Message(QWidget*, Box, const QString&, const QString& text) override {
    std::fprintf(stderr, "zolt_screenshots: message: %s\n", qPrintable(text));
    ++messages;
  }
  bool Ask(QWidget*, const QString&, const QString&, const QString&, const QString&) override { return true; }
  // The unsaved-changes question: the real box, saved as `questionShot`
  // once it shows, then answered Cancel; without a shot to take, Discard.
  QString questionShot;
  bool questionSaved = false;
  std::unique_ptr<MainWindowHost> real = NewDialogHost();
  Unsaved AskUnsaved(QWidget* parent, const QString& title, const QString& text) override {
    if (questionShot.isEmpty()) return unsavedDiscard;
    auto take = std::make_shared<std::function<void()>>();
    *take = [this, take] {
      QWidget* box = QApplication::activeModalWidget();
      auto* cancel = box ? box->findChild<QAbstractButton*>("CancelButton") : nullptr;
      if (!cancel) {
        QTimer::singleShot(50, *take);
        return;
      }
      questionSaved = box->grab().save(questionShot);
      if (questionSaved) std::printf("%s\n", qPrintable(questionShot));
      cancel->click();
    };
    QTimer::singleShot(300, *take);
    return real->AskUnsaved(parent, title, text);
  }
  bool NewProject(QWidget*, Settings&, int& type, int& width, int& height) override {
    type = 1;  // Plane
    width = height = 33;
    return true;
  }
};

template <class F>
bool WaitFor(F done, int ms = 30000) {
  QElapsedTimer t;
  t.start();
  while (!done()) {
    if (t.elapsed() > ms) return false;
    QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
  }
  return true;
}

void Mouse(QWidget* v, QEvent::Type type, QPoint pos, Qt::MouseButton button, Qt::MouseButtons buttons) {
  QMouseEvent e(type, QPointF(pos), QPointF(v->mapToGlobal(pos)), button, buttons, Qt::NoModifier);
  QApplication::sendEvent(v, &e);
}

// A left-button drag through the given points.
void Drag(QWidget* v, const QList<QPoint>& path) {
  Mouse(v, QEvent::MouseButtonPress, path.first(), Qt::LeftButton, Qt::LeftButton);
  for (const QPoint& p : path.mid(1)) {
    Mouse(v, QEvent::MouseMove, p, Qt::NoButton, Qt::LeftButton);
    QCoreApplication::processEvents();
  }
  Mouse(v, QEvent::MouseButtonRelease, path.last(), Qt::LeftButton, Qt::NoButton);
}

// Grid point (i, j) in the edit view's logical pixels (the engine counts
// device pixels).
QPoint PointPos(MainWindow& w, int i, int j) {
  const Point p = w.Editor().ViewPosToScreen(w.Doc().ed.viewPos[CellIndex(i, j)]);
  const double s = w.Doc().pixelScale;
  return {static_cast<int>(p.x / s), static_cast<int>(p.y / s)};
}

// The deferred jobs served and the preview drawn with their result.
bool Settle(MainWindow& w) {
  if (!WaitFor([&] { return !w.IdlePending(); })) return false;
  QTest::qWait(300);
  return WaitFor([&] { return !w.IdlePending(); });
}

// The whole window. The preview draws in a native window of its own, which
// Qt's grab of the main window leaves out: the pane's own frame is drawn
// over its place.
bool Shot(MainWindow& w, const QString& file) {
  if (!Settle(w)) return false;
  QImage img = w.grab().toImage();
  PreviewPane* gl = w.PreviewView();
  if (gl->GlAvailable() && gl->isVisible()) {
    const QImage frame = gl->GrabFrame();
    QPainter p(&img);
    const QPoint at = gl->mapTo(&w, QPoint(0, 0));
    p.drawImage(QRect(at, gl->size()), frame);
  }
  if (!img.save(file)) {
    std::fprintf(stderr, "zolt_screenshots: cannot write %s\n", qPrintable(file));
    return false;
  }
  std::printf("%s\n", qPrintable(file));
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  if (argc != 3) {
    std::fprintf(stderr, "usage: zolt_screenshots OUTDIR PICTURE\n");
    return 2;
  }
  const QString out = QString::fromLocal8Bit(argv[1]);
  const QString picture = QFileInfo(QString::fromLocal8Bit(argv[2])).absoluteFilePath();
  if (!QFileInfo(picture).isFile()) {
    std::fprintf(stderr, "zolt_screenshots: no picture %s\n", qPrintable(picture));
    return 1;
  }
  QDir().mkpath(out);

  QTemporaryDir dir;
  MainWindowOptions o;
  o.settingsFile = dir.filePath("settings.ini");
  o.showDirections = false;
  auto hostOwned = std::make_unique<ScriptHost>();
  ScriptHost* host = hostOwned.get();
  o.host = std::move(hostOwned);
  MainWindow w(std::move(o));
  w.resize(1200, 800);
  w.move(0, 0);
  w.show();
  if (!QTest::qWaitForWindowExposed(&w)) return 1;

  // File > New Project, File > Load Base Picture.
  w.Action("ActFileNewProject")->trigger();
  host->nextFile = picture;
  w.Action("ActFileLoadBasePicture")->trigger();
  // Some relief: Overall Thickness and Relief Height.
  w.ThicknessSlider->setValue(30);
  w.ReliefHeightSlider->setValue(110);
  // The preview turned a little, to show the relief from the side.
  w.PreviewView()->Orbit(18, -32);
  if (!Settle(w)) return 1;

  // GRAVON: one point dragged up and to the right, the moved point selected.
  EditViewWidget* v = w.EditView();
  w.Action("ActSelectNone")->trigger();
  const QPoint p = PointPos(w, 22, 20);
  Drag(v, {p, p + QPoint(10, -8), p + QPoint(20, -16), p + QPoint(30, -22)});
  if (!Shot(w, out + "/main-window.png")) return 1;

  // GRAVON again: a block of points selected with the rubber band, its range
  // box with the handles.
  const QPoint a = PointPos(w, 6, 26), b = PointPos(w, 14, 18);
  Drag(v, {a - QPoint(4, 4), (a + b) / 2, b + QPoint(4, 4)});
  if (!Shot(w, out + "/gravon.png")) return 1;

  // ZOLT: a stroke of the absolute pen along the saucer.
  w.SetTabIndex(tabZolt);
  w.SpeedButton[0]->click();
  w.PenHeightSlider->setValue(230);
  w.PenWidthSlider->setValue(12);
  const QPoint c = v->rect().center();
  Drag(v, {c + QPoint(-160, 170), c + QPoint(-80, 200), c + QPoint(0, 210), c + QPoint(80, 200),
           c + QPoint(160, 170)});
  if (!Shot(w, out + "/zolt.png")) return 1;

  // Bitmap: the sculpt map, the cell under the mouse read out.
  w.SetTabIndex(tabBitmap);
  Settle(w);
  Mouse(v, QEvent::MouseMove, QPoint(200, 160), Qt::NoButton, Qt::NoButton);
  if (!Shot(w, out + "/bitmap.png")) return 1;

  // View > Level of Detail: what the Second Life viewer builds of the map at
  // its highest and its lowest level, side by side, each with the status
  // bar's words under it.
  // The plain texture (no grid lines), the object cut out of the pane.
  if (w.Doc().ShowMeshOverlay) w.Action("ActViewDispMesh")->trigger();
  QImage levels[2];
  QString words[2];
  const char* items[2] = {"ActViewSLHigh", "ActViewSLLowest"};
  for (int k = 0; k < 2; ++k) {
    w.Action(items[k])->trigger();
    if (!Settle(w)) return 1;
    PreviewPane* gl = w.PreviewView();
    levels[k] = gl->GlAvailable() ? gl->GrabFrame() : gl->grab().toImage();
    words[k] = w.findChild<QLabel*>("SlLodStatus")->text();
  }
  QRect box;
  const QRgb ground = levels[0].pixel(0, 0);
  for (const QImage& img : levels)
    for (int y = 0; y < img.height(); ++y)
      for (int x = 0; x < img.width(); ++x)
        if (img.pixel(x, y) != ground) box |= QRect(x, y, 1, 1);
  box = box.adjusted(-12, -12, 12, 12).intersected(levels[0].rect());
  for (QImage& img : levels) img = img.copy(box);
  const int lw = levels[0].width(), lh = levels[0].height(), band = 28;
  QImage pair(2 * lw + 8, lh + band, QImage::Format_RGB32);
  pair.fill(Qt::white);
  {
    QPainter p(&pair);
    for (int k = 0; k < 2; ++k) {
      p.drawImage(k * (lw + 8), 0, levels[k]);
      p.setPen(Qt::black);
      p.drawText(QRect(k * (lw + 8) + 4, lh, lw - 8, band), Qt::AlignVCenter | Qt::AlignLeft,
                 words[k].section(", seen", 0, 0));
    }
  }
  if (!pair.save(out + "/second-life-levels.png")) return 1;
  std::printf("%s\n", qPrintable(out + "/second-life-levels.png"));

  // New Project with the changes unsaved: the question, answered Cancel.
  host->questionShot = out + "/unsaved-question.png";
  w.Action("ActFileNewProject")->trigger();
  if (!host->questionSaved) {
    std::fprintf(stderr, "zolt_screenshots: the unsaved-changes question was not shown\n");
    return 1;
  }

  return host->messages == 0 ? 0 : 1;
}
