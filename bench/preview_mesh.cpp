// The 3-D preview's rebuilds: the mesh of a 257 x 257 grid at full detail,
// and the marking refresh (the overlay redrawn over the texture and the
// texture converted for upload) of 257 x 257 and 33 x 33 grids.
#include <benchmark/benchmark.h>

#include <memory>

#include "grid_init.h"
#include "preview_mesh.h"

#ifdef ZOLT_HAVE_QTCANVAS
#include <QGuiApplication>
#include <QImage>

#include "qt_canvas.h"
#endif

namespace {

using namespace zolt;

// A grid of I x J points in its default sphere shape with a block of
// selected and a few locked points, and a texture of stripes.
std::unique_ptr<Document> MarkedGrid(int I, int J) {
  auto doc = NewDocument();
  GridInit(*doc, stitchSphere, I, J);
  ControlGrid& cs = doc->grid;
  for (int i = I / 4; i < I / 2; ++i)
    for (int j = J / 4; j < J / 2; ++j) cs.selected[CellIndex(i, j)] = true;
  for (int i = 0; i < I; i += 8) cs.locked[CellIndex(i, J / 2)] = true;
  TextureImages& im = doc->images;
  for (int y = 0; y < im.TextureCopy.Height(); ++y) {
    std::uint8_t* p = im.TextureCopy.ScanLine(y);
    for (int x = 0; x < im.TextureCopy.Width(); ++x, p += 4) {
      p[0] = static_cast<std::uint8_t>(x);
      p[1] = static_cast<std::uint8_t>(y);
      p[2] = static_cast<std::uint8_t>((x ^ y) >> 2);
      p[3] = 255;
    }
    std::fill(im.TextureCopyAlpha.ScanLine(y), im.TextureCopyAlpha.ScanLine(y) + im.TextureCopyAlpha.Width(), 255);
  }
  return doc;
}

void BM_BuildPreviewMesh257(benchmark::State& state) {
  auto doc = MarkedGrid(257, 257);
  doc->settings.ViewLevel = static_cast<int>(state.range(0));
  PreviewMesh mesh;
  for (auto _ : state) {
    BuildPreviewMesh(*doc, doc->grid, mesh);
    benchmark::DoNotOptimize(mesh.normals.data());
  }
  state.counters["triangles"] = mesh.TriangleCount();
}
BENCHMARK(BM_BuildPreviewMesh257)->Arg(1)->Arg(2)->Arg(4)->Unit(benchmark::kMillisecond);

// The texture conversion alone (64 MiB of RGBA at 257 x 257).
void BM_SendPreviewTexture(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  auto doc = MarkedGrid(n, n);
  PreviewTexture tex;
  for (auto _ : state) {
    SendPreviewTexture(*doc, tex);
    benchmark::DoNotOptimize(tex.rgba.data());
  }
}
BENCHMARK(BM_SendPreviewTexture)->Arg(257)->Arg(33)->Unit(benchmark::kMillisecond);

#ifdef ZOLT_HAVE_QTCANVAS
// A selection changed: RefreshPreviewImage with the overlay, then
// SendPreviewTexture, drawing through the window's QPainter canvas.
void BM_MarkingRefresh(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  auto doc = MarkedGrid(n, n);
  doc->ShowMeshOverlay = state.range(1) != 0;
  QImage bits = WrapBitmap(doc->images.PreviewBitmap);
  QImage alpha = WrapAlpha(doc->images.PreviewAlpha);
  QtCanvas bc(bits), ac(alpha);
  PreviewTexture tex;
  for (auto _ : state) {
    RefreshPreviewImage(*doc, doc->grid, bc, ac);
    SendPreviewTexture(*doc, tex);
    benchmark::DoNotOptimize(tex.rgba.data());
  }
}
BENCHMARK(BM_MarkingRefresh)
    ->ArgNames({"grid", "overlay"})
    ->Args({257, 1})
    ->Args({257, 0})
    ->Args({33, 1})
    ->Unit(benchmark::kMillisecond);
#endif

}  // namespace

int main(int argc, char** argv) {
#ifdef ZOLT_HAVE_QTCANVAS
  // Text needs the font database of a GUI application; no window is shown.
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QGuiApplication app(argc, argv);
#endif
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
