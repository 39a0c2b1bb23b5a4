// Timings of the editor window as a user meets them: start-up to the first
// painted window, one mouse move of a point drag with the redraw of the edit
// view, and the two deferred preview jobs (mesh, texture) with their upload.
// A Qt program of its own (not Google Benchmark), run under a display by
// bench/run_window_timing.sh.
//
// Usage: bench_window_timing startup [--splash] [--stay]
//        bench_window_timing drag [--points P] [--type normal|plane] [--moves N]
//                                 [--view WxH] [--picture FILE]
//        bench_window_timing jobs [--points P] [--repeats N] [--picture FILE]
//
// Every run uses settings of its own in a temporary folder and shows no
// Directions dialog. Times are wall clock (steady clock); the CPU time of the
// whole process (all threads, Mesa's renderer threads too) is printed beside
// them, since the load of other programs changes it less.
#include <QAction>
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

#include "edit_view.h"
#include "main_window.h"
#include "preview_pane.h"
#include "project.h"
#include "preview_mesh.h"
#include "splash_screen.h"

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

// Answers the window's dialogs without showing any: New Project with the
// type and size asked for, Load Base Picture with the picture asked for.
class QuietHost : public MainWindowHost {
 public:
  int newType = 0, newPoints = 33;
  QString nextFile;
  QString OpenFile(QWidget*, const QString&, const QString&, const QString&, int& f) override {
    f = 0;
    return nextFile;
  }
  QString SaveFile(QWidget*, const QString&, const QString&, const QString&, int&) override { return {}; }
  void Message(QWidget*, Box, const QString&, const QString& text) override {
    std::fprintf(stderr, "bench_window_timing: message: %s\n", qPrintable(text));
  }
  bool Ask(QWidget*, const QString&, const QString&, const QString&, const QString&) override { return true; }
  bool NewProject(QWidget*, Settings&, int& type, int& width, int& height) override {
    type = newType;
    width = height = newPoints;
    return true;
  }
};

MainWindowOptions Options(const QTemporaryDir& dir, QuietHost** host = nullptr) {
  MainWindowOptions o;
  o.settingsFile = dir.filePath("settings.ini");
  o.showDirections = false;
  auto h = std::make_unique<QuietHost>();
  if (host) *host = h.get();
  o.host = std::move(h);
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

int RunStartup(QApplication& app, bool splash, bool stay, double execToMain) {
  QTemporaryDir dir;
  if (splash) ShowSplash();
  MainWindow w(Options(dir));
  PaintCounter edit(w.EditView());
  double frameMs = -1;
  const bool gl = w.PreviewView()->GlAvailable();
  QObject::connect(w.PreviewView(), &PreviewPane::frameSwapped, &app, [&] {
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
  std::fflush(stdout);
  return stay ? app.exec() : 0;
}

// ---------------------------------------------------------------------------
// A window with a project of P x P points, the picture loaded, the edit view
// of the asked size on the GRAVON tab.

struct Bench {
  QTemporaryDir dir;
  std::unique_ptr<MainWindow> w;
};

bool OpenWindow(Bench& b, ProjectType type, int points, QSize view, const QString& picture) {
  QuietHost* host = nullptr;
  b.w = std::make_unique<MainWindow>(Options(b.dir, &host));
  MainWindow& w = *b.w;
  w.show();
  if (!QTest::qWaitForWindowExposed(&w)) return false;
  // File > New Project, then File > Load Base Picture, as a user does.
  host->newType = type == ntPlane1 ? 1 : 0;
  host->newPoints = points;
  w.Action("ActFileNewProject")->trigger();
  if (w.Doc().grid.columns != points) {
    std::fprintf(stderr, "bench_window_timing: New Project did not make %d points\n", points);
    return false;
  }
  if (!picture.isEmpty()) {
    host->nextFile = picture;
    w.Action("ActFileLoadBasePicture")->trigger();
  }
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

QPoint PointPos(MainWindow& w, int i, int j) {
  const Point p = w.Editor().ViewPosToScreen(w.Doc().ed.viewPos[CellIndex(i, j)]);
  return {p.x, p.y};
}

void SendMouse(QWidget* v, QEvent::Type type, QPoint pos, Qt::MouseButton button, Qt::MouseButtons buttons) {
  QMouseEvent e(type, QPointF(pos), QPointF(v->mapToGlobal(pos)), button, buttons, Qt::NoModifier);
  QApplication::sendEvent(v, &e);
}

// One move of a point drag: the mouse event (the editor's MouseDrag and the
// drawing of the view into its picture), then the event loop until the view
// was painted and the window flushed to the screen.
int RunDrag(ProjectType type, int points, int moves, QSize view, const QString& picture) {
  Bench b;
  if (!OpenWindow(b, type, points, view, picture)) return 1;
  MainWindow& w = *b.w;
  EditViewWidget* v = w.EditView();
  PaintCounter paints(v);
  const int mid = points / 2;
  // Nothing selected, so that the press grabs the point under it.
  w.Action("ActSelectNone")->trigger();
  QCoreApplication::processEvents();
  const QPoint start = PointPos(w, mid, mid);
  SendMouse(v, QEvent::MouseButtonPress, start, Qt::LeftButton, Qt::LeftButton);
  QCoreApplication::processEvents();
  const std::vector<Vec3> before(w.Doc().grid.points, w.Doc().grid.points + 257 * 257);

  std::vector<double> editor, total;
  const double cpu0 = CpuMs();
  Clock::time_point all = Clock::now();
  QPoint p = start;
  for (int k = 1; k <= moves; ++k) {
    // A circle of 40 pixels through the grabbed point, 3 degrees per move.
    const double a = k * 3.0 * std::numbers::pi / 180.0;
    p = start + QPoint(int(std::lround(40 * std::cos(a))) - 40, int(std::lround(40 * std::sin(a))));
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
  SendMouse(v, QEvent::MouseButtonRelease, p, Qt::LeftButton, Qt::NoButton);
  QCoreApplication::processEvents();
  const bool moved = !std::equal(before.begin(), before.end(), w.Doc().grid.points, Vec3Equal);

  const Stats e = Summarise(editor), t = Summarise(total);
  std::printf("drag: %s %d x %d points, edit view %d x %d (window %d x %d), %d moves, points moved: %s\n",
              type == ntPlane1 ? "Plane" : "Normal", points, points, v->width(), v->height(), w.width(), w.height(),
              moves, moved ? "yes" : "NO");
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
// The deferred jobs as the window serves them. End to end: the flag raised,
// the idle pass running the job (the engine's build and the hand-over to the
// pane), then the pane's next frame on the screen, which uploads what changed
// and draws. Then the same three steps the idle pass takes, timed one by one
// (build, hand-over, frame), and frames without any upload (an orbit step of
// 0), so that the upload is the difference.

double Ms(Clock::time_point a, Clock::time_point b) { return std::chrono::duration<double, std::milli>(b - a).count(); }

int RunJobs(int points, int repeats, const QString& picture) {
  Bench b;
  if (!OpenWindow(b, ntSphere, points, QSize(640, 640), picture)) return 1;
  MainWindow& w = *b.w;
  PreviewPane* gl = w.PreviewView();
  if (!gl->GlAvailable()) {
    std::fprintf(stderr, "bench_window_timing: no OpenGL: %s\n", qPrintable(gl->UnavailableText()));
    return 1;
  }
  int frames = 0;
  Clock::time_point frameAt;
  QObject::connect(gl, &PreviewPane::frameSwapped, gl, [&] {
    ++frames;
    frameAt = Clock::now();
  });
  int jobs = 0, framesAtJob = 0;
  Clock::time_point jobAt;
  QObject::connect(&w, &MainWindow::idleJobDone, &w, [&] {
    ++jobs;
    jobAt = Clock::now();
    framesAtJob = frames;
  });
  // Nothing left to draw or serve before a measurement starts.
  auto settle = [&] {
    WaitFor([&] { return !w.IdlePending(); });
    const int f = frames;
    QTest::qWait(200);
    return frames == f || WaitFor([&] { return !w.IdlePending(); });
  };

  struct Row {
    std::vector<double> job, toFrame, build, handOver, frame;
  } mesh, tex;
  auto endToEnd = [&](auto raise, Row& r) {
    for (int k = 0; k < repeats; ++k) {
      settle();
      const int j0 = jobs;
      const auto t0 = Clock::now();
      raise();
      if (!WaitFor([&] { return jobs > j0; })) return false;
      if (!WaitFor([&] { return frames > framesAtJob; })) return false;
      r.job.push_back(Ms(t0, jobAt));
      r.toFrame.push_back(Ms(t0, frameAt));
    }
    return true;
  };
  if (!endToEnd([&] { w.isMesh = true; }, mesh)) return 1;
  if (!endToEnd([&] { w.isTexturePaint = true; }, tex)) return 1;

  // The idle pass's steps one by one.
  int triangles = 0, texW = 0, texH = 0;
  for (int k = 0; k < repeats; ++k) {
    settle();
    const auto t0 = Clock::now();
    PreviewMesh m;
    BuildPreviewMesh(w.Doc(), w.Doc().grid, m);
    const auto t1 = Clock::now();
    gl->SetMesh(m);
    const auto t2 = Clock::now();
    const int f0 = frames;
    if (!WaitFor([&] { return frames > f0; })) return 1;
    triangles = m.TriangleCount();
    mesh.build.push_back(Ms(t0, t1));
    mesh.handOver.push_back(Ms(t1, t2));
    mesh.frame.push_back(Ms(t2, frameAt));
  }
  for (int k = 0; k < repeats; ++k) {
    settle();
    const auto t0 = Clock::now();
    PreviewTexture t;
    SendPreviewTexture(w.Doc(), t);
    const auto t1 = Clock::now();
    gl->SetTexture(t);
    const auto t2 = Clock::now();
    const int f0 = frames;
    if (!WaitFor([&] { return frames > f0; })) return 1;
    texW = t.width;
    texH = t.height;
    tex.build.push_back(Ms(t0, t1));
    tex.handOver.push_back(Ms(t1, t2));
    tex.frame.push_back(Ms(t2, frameAt));
  }
  // What the texture job would cost with a buffer kept between jobs (no
  // fresh 64 MiB to fault in) and handed over by move instead of by copy.
  std::vector<double> reusedBuild, moveHandOver, moveFrame;
  PreviewTexture kept;
  SendPreviewTexture(w.Doc(), kept);
  for (int k = 0; k < repeats; ++k) {
    settle();
    const auto t0 = Clock::now();
    SendPreviewTexture(w.Doc(), kept);
    const auto t1 = Clock::now();
    reusedBuild.push_back(Ms(t0, t1));
    PreviewTexture t = kept;  // not timed: stands for the buffer the pane would hand back
    settle();
    const auto t2 = Clock::now();
    gl->SetTexture(std::move(t));
    const auto t3 = Clock::now();
    const int f0 = frames;
    if (!WaitFor([&] { return frames > f0; })) return 1;
    moveHandOver.push_back(Ms(t2, t3));
    moveFrame.push_back(Ms(t3, frameAt));
  }
  std::vector<double> plain;
  for (int k = 0; k < repeats; ++k) {
    settle();
    const int f0 = frames;
    const auto t0 = Clock::now();
    gl->Orbit(0, 0);
    if (!WaitFor([&] { return frames > f0; })) return 1;
    plain.push_back(Ms(t0, frameAt));
  }

  // The uploads alone, in a context of their own with nothing else drawn:
  // the pane's calls (glBufferData of the interleaved vertices and the
  // indices, glTexImage2D of the texture) followed by glFinish.
  std::vector<double> meshUp, texUp;
  {
    QOpenGLContext ctx;
    QOffscreenSurface surface;
    surface.create();
    if (ctx.create() && ctx.makeCurrent(&surface)) {
      QOpenGLFunctions* f = ctx.functions();
      PreviewMesh m;
      BuildPreviewMesh(w.Doc(), w.Doc().grid, m);
      PreviewTexture t;
      SendPreviewTexture(w.Doc(), t);
      GLuint buf[2], tex = 0;
      f->glGenBuffers(2, buf);
      f->glGenTextures(1, &tex);
      for (int k = 0; k < repeats; ++k) {
        auto t0 = Clock::now();
        const std::vector<float> v = InterleaveMesh(m);
        f->glBindBuffer(GL_ARRAY_BUFFER, buf[0]);
        f->glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(v.size() * sizeof(float)), v.data(), GL_STATIC_DRAW);
        f->glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, buf[1]);
        f->glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(m.indices.size() * sizeof(std::uint32_t)),
                        m.indices.data(), GL_STATIC_DRAW);
        f->glFinish();
        meshUp.push_back(Ms(t0, Clock::now()));
        t0 = Clock::now();
        f->glBindTexture(GL_TEXTURE_2D, tex);
        f->glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        f->glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, t.width, t.height, 0, GL_RGBA, GL_UNSIGNED_BYTE, t.rgba.data());
        f->glFinish();
        texUp.push_back(Ms(t0, Clock::now()));
      }
      f->glDeleteTextures(1, &tex);
      f->glDeleteBuffers(2, buf);
      ctx.doneCurrent();
    }
  }

  auto med = [](const std::vector<double>& v) { return Summarise(v).median; };
  const double pf = med(plain);
  std::printf("jobs: Normal %d x %d points (%d triangles), texture %d x %d (uploaded %d x %d), pane %d x %d, "
              "window %d x %d, %d repeats, medians:\n",
              points, points, triangles, texW, texH, gl->UploadedTextureSize().width(),
              gl->UploadedTextureSize().height(), gl->width(), gl->height(), w.width(), w.height(), repeats);
  std::printf("  a frame of the pane with nothing uploaded (orbit step 0): %.1f ms\n", pf);
  const char* names[2] = {"mesh", "texture"};
  const char* builds[2] = {"BuildPreviewMesh", "SendPreviewTexture"};
  const Row* rows[2] = {&mesh, &tex};
  const double up[2] = {med(meshUp), med(texUp)};
  for (int k = 0; k < 2; ++k) {
    const Row& r = *rows[k];
    std::printf("  %s job in the window: flag -> job done %.1f ms, -> the next frame on screen %.1f ms\n", names[k],
                med(r.job), med(r.toFrame));
    std::printf("    steps: %s %.1f ms + hand-over to the pane %.1f ms + upload %.1f ms = %.1f ms "
                "(the frame after the hand-over, upload and drawing: %.1f ms)\n",
                builds[k], med(r.build), med(r.handOver), up[k], med(r.build) + med(r.handOver) + up[k],
                med(r.frame));
  }
  std::printf("    (upload: the pane's GL calls with glFinish in a context of their own, nothing drawn)\n");
  std::printf("  texture job with a buffer kept between jobs: SendPreviewTexture %.1f ms + hand-over by move %.1f ms "
              "+ upload %.1f ms = %.1f ms (the frame after: %.1f ms)\n",
              med(reusedBuild), med(moveHandOver), up[1], med(reusedBuild) + med(moveHandOver) + up[1],
              med(moveFrame));
  return 0;
}

ProjectType TypeOf(const QString& s) { return s == "plane" ? ntPlane1 : ntSphere; }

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
  parser.addOption({"stay", "start-up: keep the window open afterwards (until closed or killed)"});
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
  int r = 2;
  if (what == "startup")
    r = RunStartup(app, parser.isSet("splash"), parser.isSet("stay"), execToMain);
  else if (what == "drag")
    r = RunDrag(TypeOf(parser.value("type")), points, std::max(1, parser.value("moves").toInt()),
                SizeOf(parser.value("view")), picture);
  else if (what == "jobs")
    r = RunJobs(points, std::max(1, parser.value("repeats").toInt()), picture);
  else
    parser.showHelp(2);
  // After the timings, so that making a context of its own does not count.
  if (parser.isSet("renderer")) std::printf("renderer: %s\n", qPrintable(Renderer()));
  return r;
}
