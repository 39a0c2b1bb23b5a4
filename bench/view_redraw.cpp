// Redraw of the relief editor's view at 1280 x 1024 over the QPainter
// canvas: picture layer, View Grid 1, every point of the grid in view with
// its marker, all points selected (range box). "kept": the view did not
// move since the last redraw (a grid edit, a drag step); "moved": the pan
// changes before every redraw, so the background is drawn anew. "scale" 2:
// the same view on a screen of pixel ratio 2 (2560 x 2048 device pixels).
#include <benchmark/benchmark.h>

#include <QGuiApplication>
#include <QImage>
#include <memory>

#include "document.h"
#include "project.h"
#include "qt_canvas.h"

namespace {

using namespace zolt;

void Redraw(benchmark::State& state) {
  const int size = static_cast<int>(state.range(0));
  const bool simple = state.range(1) != 0;
  const bool moved = state.range(2) != 0;
  const int scale = static_cast<int>(state.range(3));
  auto doc = NewDocument();
  ZoltProject project(*doc);
  project.SetPixelScale(scale);
  project.ProjectInit(ntSphere, false, size, size);
  for (int k = 0; k < kHeightCells; ++k) doc->heights.data[k] = static_cast<std::uint8_t>((k / 256 + k % 256) / 2);
  ReliefEditor& ed = project.Active();
  ed.RebuildFromHeights(doc->grid);
  ed.SelectAll(doc->grid, true);
  ed.CountSelected(doc->grid);
  ed.SetRangeBox(doc->grid, true);
  doc->settings.ViewGridStep = 1;
  ed.zoomX = ed.zoomY = 500;  // the view square is 1000 pixels: every point in view
  QImage image(1280 * scale, 1024 * scale, QImage::Format_ARGB32);
  QtCanvas canvas(image);
  const RedrawFn disp = simple ? &GridEditor::DrawEditViewSimple : &GridEditor::DrawEditView;
  (ed.*disp)(doc->grid, canvas);
  int n = 0;
  for (auto _ : state) {
    if (moved) ed.panX = (++n & 1) ? 4 * scale : 0;
    (ed.*disp)(doc->grid, canvas);
    benchmark::DoNotOptimize(image.constBits());
  }
}

BENCHMARK(Redraw)
    ->ArgNames({"grid", "simple", "moved", "scale"})
    ->Args({257, 0, 0, 1})
    ->Args({257, 1, 0, 1})
    ->Args({257, 0, 1, 1})
    ->Args({257, 1, 1, 1})
    ->Args({65, 0, 0, 1})
    ->Args({65, 1, 0, 1})
    ->Args({65, 0, 1, 1})
    ->Args({65, 1, 1, 1})
    ->Args({257, 0, 0, 2})
    ->Args({257, 1, 0, 2})
    ->Args({257, 0, 1, 2})
    ->Args({257, 1, 1, 2})
    ->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  // Text and fonts need a GUI application; no window is shown.
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QGuiApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
