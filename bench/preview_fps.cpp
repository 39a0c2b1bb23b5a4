// Frames per second of the 3-D preview pane while it orbits: a 257 x 257
// grid at full detail (131,072 triangles) under a 4096 x 4096 texture in a
// 600 x 600 pane, each frame one orbit step, counted as the frames the pane
// delivers to the screen. Run it under the display of bench/run_preview_fps.sh.
//
// Usage: bench_preview_fps [--frames N] [--size S] [--points P] [--texture T]
//                          [--transparent] [--shot file.png]
// --shot saves the picture after the run (the frame cube shown).
#include <QApplication>
#include <QCommandLineParser>
#include <QElapsedTimer>
#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QOpenGLFunctions>
#include <QTimer>

#include <sys/resource.h>

#include <cmath>
#include <cstdio>
#include <numbers>

#include "preview_pane.h"

using zolt::PreviewMesh;
using zolt::PreviewTexture;
using zolt::app::PreviewPane;

namespace {

// A closed, bumpy sphere of n x n points, laid out as the preview mesh is:
// rows from the top (j = n - 1) down, columns i = 0 .. n - 1 along each row,
// texture coordinates (i / (n - 1), j / (n - 1)), two triangles per cell.
PreviewMesh BumpySphere(int n) {
  PreviewMesh m;
  const double pi = std::numbers::pi;
  for (int j = n - 1; j >= 0; --j)
    for (int i = 0; i < n; ++i) {
      const double u = double(i) / (n - 1), v = double(j) / (n - 1);
      const double lon = 2 * pi * u, lat = pi * (v - 0.5);
      const double r = 0.85 + 0.08 * std::sin(9 * lon) * std::cos(7 * lat);
      m.positions.push_back(float(r * std::cos(lat) * std::cos(lon)));
      m.positions.push_back(float(r * std::sin(lat)));
      m.positions.push_back(float(r * std::cos(lat) * std::sin(lon)));
      m.texCoords.push_back(float(u));
      m.texCoords.push_back(float(v));
    }
  m.normals.assign(m.positions.size(), 0.0f);
  for (int e = 0; e < n - 1; ++e)
    for (int c = 0; c < n - 1; ++c) {
      const std::uint32_t p = std::uint32_t(e * n + c), q = std::uint32_t((e + 1) * n + c);
      m.indices.insert(m.indices.end(), {p, q, p + 1, p + 1, q, q + 1});
    }
  return m;
}

// Squares of 256 texels in two colours, lines every 128 texels in the
// preview's grid-line colours, and (when asked) a transparent band at the
// equator.
PreviewTexture Checker(int size, bool transparentBand) {
  PreviewTexture t;
  t.width = t.height = size;
  t.rgba.resize(std::size_t(size) * size * 4);
  for (int y = 0; y < size; ++y)
    for (int x = 0; x < size; ++x) {
      std::uint8_t* p = t.rgba.data() + (std::size_t(y) * size + x) * 4;
      const bool dark = ((x / 256) + (y / 256)) % 2 != 0;
      std::uint8_t r = dark ? 60 : 235, g = dark ? 110 : 205, b = dark ? 170 : 150, a = 255;
      if (x % 128 < 4 || y % 128 < 4) {
        const bool major = x % 512 < 4 || y % 512 < 4;
        r = major ? 255 : 0;
        g = 0;
        b = major ? 0 : 255;
      }
      if (transparentBand && std::abs(y - size / 2) < size / 64) a = 0;
      p[0] = r;
      p[1] = g;
      p[2] = b;
      p[3] = a;
    }
  return t;
}

// User and system time of the whole process so far, in seconds.
double CpuSeconds() {
  rusage u{};
  getrusage(RUSAGE_SELF, &u);
  return double(u.ru_utime.tv_sec + u.ru_stime.tv_sec) +
         double(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

}  // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QCommandLineParser parser;
  parser.addHelpOption();
  parser.addOption({"frames", "frames to time", "N", "300"});
  parser.addOption({"size", "pane size in pixels", "S", "600"});
  parser.addOption({"points", "grid points each way", "P", "257"});
  parser.addOption({"texture", "texture size in texels", "T", "4096"});
  parser.addOption({"shot", "save the last frame as a PNG", "file"});
  parser.addOption({"transparent", "a transparent band across the texture (cut-out drawing)"});
  parser.process(app);
  const int frames = std::max(1, parser.value("frames").toInt());
  const int size = std::max(16, parser.value("size").toInt());
  const int points = std::clamp(parser.value("points").toInt(), 2, 257);
  const int texels = std::clamp(parser.value("texture").toInt(), 1, 16384);

  PreviewPane pane;
  if (!pane.GlAvailable()) {
    std::fprintf(stderr, "bench_preview_fps: no OpenGL: %s\n", qPrintable(pane.UnavailableText()));
    return 1;
  }
  const PreviewMesh mesh = BumpySphere(points);
  const PreviewTexture texture = Checker(texels, parser.isSet("transparent"));

  // First frame: the window shown and the uploads. Then `frames` frames, one
  // orbit step each.
  QElapsedTimer clock;
  double cpuStart = 0;
  int swapped = 0;
  qint64 firstFrameMs = 0;
  QObject::connect(&pane, &PreviewPane::frameSwapped, &app, [&] {
    if (swapped == 0) {
      firstFrameMs = clock.elapsed();
      clock.restart();
      cpuStart = CpuSeconds();
    }
    if (swapped == frames) {
      QTimer::singleShot(0, &app, &QCoreApplication::quit);
      return;
    }
    ++swapped;
    pane.Orbit(0.7, 1.9);  // asks the OpenGL view for the next frame
  });
  pane.resize(size, size);
  pane.setWindowTitle("ZOLT preview benchmark");
  clock.start();
  pane.SetMesh(mesh);
  pane.SetTexture(texture);
  pane.show();
  app.exec();
  const double seconds = clock.elapsed() / 1000.0;
  const double cpu = CpuSeconds() - cpuStart;

  QString renderer = "?";
  {
    QOpenGLContext ctx;
    QOffscreenSurface surface;
    surface.create();
    if (ctx.create() && ctx.makeCurrent(&surface)) {
      renderer = QString::fromLatin1(
          reinterpret_cast<const char*>(ctx.functions()->glGetString(GL_RENDERER)));
      ctx.doneCurrent();
    }
  }
  std::printf("renderer: %s\n", qPrintable(renderer));
  std::printf("pane %d x %d, mesh %d x %d points (%d triangles), %s texture %d x %d (uploaded %d x %d)\n",
              size, size, points, points, mesh.TriangleCount(),
              parser.isSet("transparent") ? "cut-out" : "opaque", texels, texels,
              pane.UploadedTextureSize().width(), pane.UploadedTextureSize().height());
  std::printf("first frame (window shown, uploads included): %lld ms\n", static_cast<long long>(firstFrameMs));
  std::printf("orbiting: %d frames in %.3f s = %.1f frames per second\n", frames, seconds,
              frames / seconds);
  // All threads (the renderer's too): a figure that the load of other
  // programs on the machine changes less than the wall clock.
  std::printf("CPU time per frame, all threads: %.1f ms\n", 1000 * cpu / frames);

  if (parser.isSet("shot")) {
    pane.SetFrameVisible(true);
    if (!pane.GrabFrame().save(parser.value("shot"))) {
      std::fprintf(stderr, "bench_preview_fps: cannot write %s\n", qPrintable(parser.value("shot")));
      return 1;
    }
  }
  return 0;
}
