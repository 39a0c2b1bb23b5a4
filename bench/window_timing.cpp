// Timings of the editor window as a user meets them: start-up to the first
// painted window, one mouse move of a point drag with the redraw of the edit
// view, and the two deferred preview jobs (mesh, texture) with their upload.
// A Qt program of its own (not Google Benchmark), run under a display by
// bench/run_window_timing.sh.
//
// Usage: bench_window_timing startup [--splash]
//        bench_window_timing drag [--points P] [--type normal|plane] [--moves N]
//                                 [--view WxH] [--picture FILE]
//        bench_window_timing jobs [--points P] [--repeats N] [--picture FILE]
//
// Every run uses settings of its own in a temporary folder and shows no
// Directions dialog. Times are wall clock (steady clock); the CPU time of the
// whole process (all threads, Mesa's renderer threads too) is printed beside
// them, since the load of other programs changes it less.
#include <QApplication>
#include <QCommandLineParser>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QMouseEvent>
#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QOpenGLFunctions>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <sys/resource.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <numbers>
#include <sstream>
#include <string>
#include <vector>

#include "uEditView.h"
#include "uMainFrm.h"
#include "uPreviewGL.h"
#include "uProject.h"
#include "uScPrim.h"
#include "uSplashFrm.h"

using namespace zolt;
using namespace zolt::app;
using Clock = std::chrono::steady_clock;

namespace {

// The first thing main() does: the time to measure start-up against.
Clock::time_point g_mainStart;

double MsSince(Clock::time_point t) {
  return std::chrono::duration<double, std::milli>(Clock::now() - t).count();
}

// Milliseconds from the process's creation (exec) to main(), from the start
// time the kernel keeps in /proc/self/stat (clock ticks since boot, usually
// 10 ms each) and the boot-time clock; negative when unknown.
double ExecToMainMs(timespec bootNow) {
  std::ifstream f("/proc/self/stat");
  std::string line;
  if (!std::getline(f, line)) return -1;
  // Field 2 is "(name)" and may hold spaces: count the fields after the ')'.
  const auto close = line.rfind(')');
  if (close == std::string::npos) return -1;
  std::istringstream rest(line.substr(close + 2));
  std::string field;
  unsigned long long start = 0;
  for (int k = 3; k <= 22 && rest >> field; ++k)
    if (k == 22) start = std::stoull(field);
  const long ticks = sysconf(_SC_CLK_TCK);
  if (start == 0 || ticks <= 0) return -1;
  const double now = double(bootNow.tv_sec) * 1000.0 + double(bootNow.tv_nsec) / 1e6;
  return now - double(start) * 1000.0 / double(ticks);
}

double CpuMs() {
  rusage u{};
  getrusage(RUSAGE_SELF, &u);
  return double(u.ru_utime.tv_sec + u.ru_stime.tv_sec) * 1000.0 +
         double(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1000.0;
}

QString Renderer() {
  QOpenGLContext ctx;
  QOffscreenSurface surface;
  surface.create();
  if (!ctx.create() || !ctx.makeCurrent(&surface)) return "none";
  const QString r = QString::fromLatin1(reinterpret_cast<const char*>(ctx.functions()->glGetString(GL_RENDERER)));
  ctx.doneCurrent();
  return r;
}

// Answers the window's dialogs without showing any (none are expected).
class QuietHost : public TMainFrmHost {
 public:
  QString OpenFile(QWidget*, const QString&, const QString&, const QString&, int&) override { return {}; }
  QString SaveFile(QWidget*, const QString&, const QString&, const QString&, int&) override { return {}; }
  void Message(QWidget*, Box, const QString&, const QString& text) override {
    std::fprintf(stderr, "bench_window_timing: message: %s\n", qPrintable(text));
  }
  bool Ask(QWidget*, const QString&, const QString&, const QString&, const QString&) override { return true; }
};

TMainFrmOptions Options(const QTemporaryDir& dir) {
  TMainFrmOptions o;
  o.settingsFile = dir.filePath("settings.ini");
  o.showDirections = false;
  o.host = std::make_unique<QuietHost>();
  return o;
}

// Counts the paint events a widget receives.
class PaintCounter : public QObject {
 public:
  explicit PaintCounter(QWidget* w) { w->installEventFilter(this); }
  int paints = 0;
  Clock::time_point first;

 protected:
  bool eventFilter(QObject*, QEvent* e) override {
    if (e->type() == QEvent::Paint) {
      if (paints == 0) first = Clock::now();
      ++paints;
    }
    return false;
  }
};

struct Stats {
  double median = 0, mean = 0, p90 = 0, max = 0;
};

Stats Summarise(std::vector<double> v) {
  Stats s;
  if (v.empty()) return s;
  std::sort(v.begin(), v.end());
  s.median = v[v.size() / 2];
  s.p90 = v[std::min(v.size() - 1, v.size() * 9 / 10)];
  s.max = v.back();
  for (double x : v) s.mean += x;
  s.mean /= double(v.size());
  return s;
}

// Processes events until `done` or `ms` milliseconds passed; false on timeout.
template <class F>
bool WaitFor(F done, int ms = 20000) {
  QElapsedTimer t;
  t.start();
  while (!done()) {
    if (t.elapsed() > ms) return false;
    QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
  }
  return true;
}

// ---------------------------------------------------------------------------
// Start-up: the sequence of `zolt` without arguments (splash when asked, the
// window with the start-up project, shown), timed to the first paint of the
// edit view and to the first frame of the preview on the screen (the whole
// window composed and swapped).

int RunStartup(QApplication& app, bool splash, double execToMain) {
  QTemporaryDir dir;
  if (splash) ShowSplash();
  TMainFrm w(Options(dir));
  PaintCounter edit(w.EditView());
  double frameMs = -1;
  const bool gl = w.PreviewView()->GlAvailable();
  QObject::connect(w.PreviewView(), &TPreviewGL::frameSwapped, &app, [&] {
    if (frameMs < 0) frameMs = MsSince(g_mainStart);
  });
  w.show();
  w.activateWindow();
  const double shownMs = MsSince(g_mainStart);
  if (!WaitFor([&] { return edit.paints > 0 && (!gl || frameMs >= 0); })) {
    std::fprintf(stderr, "bench_window_timing: the window was not painted\n");
    return 1;
  }
  const double editMs = std::chrono::duration<double, std::milli>(edit.first - g_mainStart).count();
  const double cpu = CpuMs();
  std::printf("startup: exec->main %.1f ms; main->show() returned %.1f ms; main->first edit view paint %.1f ms; "
              "main->first preview frame on screen %.1f ms; exec->window painted %.1f ms; CPU %.0f ms\n",
              execToMain, shownMs, editMs, frameMs, execToMain + std::max(editMs, frameMs), cpu);
  return 0;
}

// ---------------------------------------------------------------------------
// A window with a project of P x P points, the picture loaded, the edit view
// of the asked size on the GRAVON tab.

struct Bench {
  QTemporaryDir dir;
  std::unique_ptr<TMainFrm> w;
};

bool OpenWindow(Bench& b, TZoltType type, int points, QSize view, const QString& picture) {
  b.w = std::make_unique<TMainFrm>(Options(b.dir));
  TMainFrm& w = *b.w;
  w.show();
  if (!QTest::qWaitForWindowExposed(&w)) return false;
  w.ProjectInit(type, true, points, points);
  if (!picture.isEmpty() && !w.ParentLoad(picture)) return false;
  w.SetTabIndex(tabGravon);
  // Grow the window until the edit view has the asked size (the layout
  // settles over a few passes).
  for (int k = 0; k < 10 && w.EditView()->size() != view; ++k) {
    const QSize d = view - w.EditView()->size();
    w.resize(w.width() + d.width(), w.height() + d.height());
    QCoreApplication::processEvents();
    QTest::qWait(20);
  }
  if (w.EditView()->size() != view) {
    std::fprintf(stderr, "bench_window_timing: edit view %d x %d, not %d x %d\n", w.EditView()->width(),
                 w.EditView()->height(), view.width(), view.height());
    return false;
  }
  // Let the start-up jobs run out.
  return WaitFor([&] { return !w.IdlePending(); });
}

QPoint PointPos(TMainFrm& w, int i, int j) {
  const TPoint p = w.Editor().FDToScreen(w.Doc().ed.FD[CellIndex(i, j)]);
  return {p.x, p.y};
}

void SendMouse(QWidget* v, QEvent::Type type, QPoint pos, Qt::MouseButton button, Qt::MouseButtons buttons) {
  QMouseEvent e(type, QPointF(pos), QPointF(v->mapToGlobal(pos)), button, buttons, Qt::NoModifier);
  QApplication::sendEvent(v, &e);
}

// One move of a point drag: the mouse event (the editor's MouseDrag and the
// drawing of the view into its picture), then the event loop until the view
// was painted and the window flushed to the screen.
int RunDrag(TZoltType type, int points, int moves, QSize view, const QString& picture) {
  Bench b;
  if (!OpenWindow(b, type, points, view, picture)) return 1;
  TMainFrm& w = *b.w;
  TEditImage* v = w.EditView();
  PaintCounter paints(v);
  const int mid = points / 2;
  const QPoint start = PointPos(w, mid, mid);
  SendMouse(v, QEvent::MouseButtonPress, start, Qt::LeftButton, Qt::LeftButton);
  QCoreApplication::processEvents();
  const auto before = w.Doc().grid.CP[CellIndex(mid, mid)];

  std::vector<double> editor, total;
  const double cpu0 = CpuMs();
  Clock::time_point all = Clock::now();
  for (int k = 0; k < moves; ++k) {
    // A circle of 40 pixels around the grabbed point, 3 degrees per move.
    const double a = k * 3.0 * std::numbers::pi / 180.0;
    const QPoint p = start + QPoint(int(std::lround(40 * std::cos(a))) - 40, int(std::lround(40 * std::sin(a))));
    const int painted = paints.paints;
    const auto t0 = Clock::now();
    SendMouse(v, QEvent::MouseMove, p, Qt::NoButton, Qt::LeftButton);
    const auto t1 = Clock::now();
    if (!WaitFor([&] { return paints.paints > painted; }, 5000)) {
      std::fprintf(stderr, "bench_window_timing: no paint after a move\n");
      return 1;
    }
    // The paint event is handled inside the same pass that flushes the window.
    QCoreApplication::processEvents();
    const auto t2 = Clock::now();
    editor.push_back(std::chrono::duration<double, std::milli>(t1 - t0).count());
    total.push_back(std::chrono::duration<double, std::milli>(t2 - t0).count());
  }
  const double wall = MsSince(all);
  const double cpu = CpuMs() - cpu0;
  SendMouse(v, QEvent::MouseButtonRelease, start, Qt::LeftButton, Qt::NoButton);
  QCoreApplication::processEvents();
  const auto after = w.Doc().grid.CP[CellIndex(mid, mid)];
  const bool moved = after[0] != before[0] || after[1] != before[1] || after[2] != before[2];

  const Stats e = Summarise(editor), t = Summarise(total);
  std::printf("drag: %s %d x %d points, edit view %d x %d, %d moves, point moved: %s\n",
              type == ntPlane1 ? "Plane" : "Normal", points, points, v->width(), v->height(), moves,
              moved ? "yes" : "NO");
  std::printf("  mouse event (editor MouseDrag + drawing the view's picture): median %.2f ms, mean %.2f, "
              "p90 %.2f, max %.2f\n",
              e.median, e.mean, e.p90, e.max);
  std::printf("  whole move (event + paint + flush to the screen):           median %.2f ms, mean %.2f, "
              "p90 %.2f, max %.2f\n",
              t.median, t.mean, t.p90, t.max);
  std::printf("  CPU per move (all threads): %.2f ms; wall per move: %.2f ms\n", cpu / moves, wall / moves);
  return moved ? 0 : 1;
}

// ---------------------------------------------------------------------------
// The deferred jobs as the window serves them: the flag raised, the job run
// by the idle pass (the engine's build and the hand-over to the pane), then
// the upload and one drawing in the pane's next frame. A frame without any
// upload (an orbit step of 0) is timed the same way, so that the upload is
// the difference.

int RunJobs(int points, int repeats, const QString& picture) {
  Bench b;
  if (!OpenWindow(b, ntSphere, points, QSize(640, 640), picture)) return 1;
  TMainFrm& w = *b.w;
  TPreviewGL* gl = w.PreviewView();
  if (!gl->GlAvailable()) {
    std::fprintf(stderr, "bench_window_timing: no OpenGL: %s\n", qPrintable(gl->UnavailableText()));
    return 1;
  }
  int frames = 0;
  QObject::connect(gl, &TPreviewGL::frameSwapped, gl, [&] { ++frames; });
  int jobs = 0;
  Clock::time_point jobEnd;
  QObject::connect(&w, &TMainFrm::idleJobDone, &w, [&] {
    ++jobs;
    jobEnd = Clock::now();
  });

  // The engine calls alone, outside the window, for reference.
  std::vector<double> meshBuild, texBuild;
  for (int k = 0; k < repeats; ++k) {
    TPreviewMesh mesh;
    auto t0 = Clock::now();
    BuildPreviewMesh(w.Doc(), w.Doc().grid, mesh);
    meshBuild.push_back(std::chrono::duration<double, std::milli>(Clock::now() - t0).count());
    TPreviewTexture tex;
    t0 = Clock::now();
    SendPreviewTexture(w.Doc(), tex);
    texBuild.push_back(std::chrono::duration<double, std::milli>(Clock::now() - t0).count());
  }

  auto timeJob = [&](auto raise, std::vector<double>& job, std::vector<double>& toFrame) {
    for (int k = 0; k < repeats; ++k) {
      const int j0 = jobs, f0 = frames;
      const auto t0 = Clock::now();
      raise();
      if (!WaitFor([&] { return jobs > j0 && frames > f0 && !w.IdlePending(); })) return false;
      const auto t1 = Clock::now();
      job.push_back(std::chrono::duration<double, std::milli>(jobEnd - t0).count());
      toFrame.push_back(std::chrono::duration<double, std::milli>(t1 - t0).count());
    }
    return true;
  };
  std::vector<double> meshJob, meshFrame, texJob, texFrame, plain;
  if (!timeJob([&] { w.isMesh = true; }, meshJob, meshFrame)) return 1;
  if (!timeJob([&] { w.isTxPaint = true; }, texJob, texFrame)) return 1;
  for (int k = 0; k < repeats; ++k) {
    const int f0 = frames;
    const auto t0 = Clock::now();
    gl->Orbit(0, 0);
    if (!WaitFor([&] { return frames > f0; })) return 1;
    plain.push_back(std::chrono::duration<double, std::milli>(Clock::now() - t0).count());
  }
  TPreviewMesh mesh;
  BuildPreviewMesh(w.Doc(), w.Doc().grid, mesh);
  TPreviewTexture tex;
  SendPreviewTexture(w.Doc(), tex);

  std::printf("jobs: Normal %d x %d points (%d triangles), texture %d x %d (uploaded %d x %d), pane %d x %d, "
              "%d repeats, medians:\n",
              points, points, mesh.TriangleCount(), tex.width, tex.height, gl->UploadedTextureSize().width(),
              gl->UploadedTextureSize().height(), gl->width(), gl->height(), repeats);
  const double pf = Summarise(plain).median;
  std::printf("  BuildPreviewMesh alone %.2f ms; mesh job (flag -> job done) %.2f ms; to the frame on screen "
              "%.2f ms; upload = %.2f ms (frame minus a plain frame)\n",
              Summarise(meshBuild).median, Summarise(meshJob).median, Summarise(meshFrame).median,
              Summarise(meshFrame).median - pf);
  std::printf("  SendPreviewTexture alone %.2f ms; texture job (flag -> job done) %.2f ms; to the frame on "
              "screen %.2f ms; upload = %.2f ms\n",
              Summarise(texBuild).median, Summarise(texJob).median, Summarise(texFrame).median,
              Summarise(texFrame).median - pf);
  std::printf("  plain frame (orbit step 0, no upload): %.2f ms\n", pf);
  return 0;
}

TZoltType TypeOf(const QString& s) { return s == "plane" ? ntPlane1 : ntSphere; }

QSize SizeOf(const QString& s) {
  const QStringList p = s.split('x');
  if (p.size() != 2) return {1280, 1024};
  return {std::max(1, p[0].toInt()), std::max(1, p[1].toInt())};
}

}  // namespace

int main(int argc, char** argv) {
  g_mainStart = Clock::now();
  timespec boot{};
  clock_gettime(CLOCK_BOOTTIME, &boot);
  const double execToMain = ExecToMainMs(boot);

  QApplication app(argc, argv);
  QCommandLineParser parser;
  parser.addHelpOption();
  parser.addPositionalArgument("what", "startup, drag or jobs");
  parser.addOption({"splash", "start-up: show the splash as zolt does"});
  parser.addOption({"points", "grid points each way", "P", "257"});
  parser.addOption({"type", "normal or plane", "T", "normal"});
  parser.addOption({"moves", "mouse moves to time", "N", "200"});
  parser.addOption({"repeats", "jobs to time", "N", "10"});
  parser.addOption({"view", "edit view size", "WxH", "1280x1024"});
  parser.addOption({"picture", "base picture to load", "FILE"});
  parser.addOption({"renderer", "print the OpenGL renderer"});
  parser.process(app);
  const QString what = parser.positionalArguments().value(0);
  const int points = std::clamp(parser.value("points").toInt(), 9, 257);
  const QString picture = parser.value("picture");
  if (!picture.isEmpty() && !QFileInfo(picture).isFile()) {
    std::fprintf(stderr, "bench_window_timing: no picture %s\n", qPrintable(picture));
    return 1;
  }
  if (parser.isSet("renderer")) std::printf("renderer: %s\n", qPrintable(Renderer()));
  if (what == "startup") return RunStartup(app, parser.isSet("splash"), execToMain);
  if (what == "drag")
    return RunDrag(TypeOf(parser.value("type")), points, std::max(1, parser.value("moves").toInt()),
                   SizeOf(parser.value("view")), picture);
  if (what == "jobs") return RunJobs(points, std::max(1, parser.value("repeats").toInt()), picture);
  parser.showHelp(2);
}
