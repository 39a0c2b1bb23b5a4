// One drag event of the blur pen at its widest (128 cells) on a 256 x 256
// layer, and the weights it computes once per stroke.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <numbers>
#include <random>

#include "document.h"
#include "height_pen.h"

namespace zolt {
namespace {

void RandomGround(std::uint8_t* layer) {
  std::mt19937 rng(7);
  for (int k = 0; k < 256 * 256; ++k) layer[k] = static_cast<std::uint8_t>(rng());
}

// A blur stroke of width 128 whose mask already holds `path`; every event then
// re-blurs the whole mask.
std::unique_ptr<Document> StrokeOver(std::initializer_list<std::pair<int, int>> path) {
  auto doc = NewDocument();
  doc->settings.PenType = 2;
  doc->settings.PenWidth[2] = 128;
  doc->settings.PenDepth[2] = 30;
  std::uint8_t* layer = doc->heights.Layer(0);
  RandomGround(layer);
  auto it = path.begin();
  StrokeStart(doc->pen, doc->settings, it->first, it->second, layer);
  for (++it; it != path.end(); ++it) StrokeContinue(doc->pen, it->first, it->second, layer);
  return doc;
}

void Report(benchmark::State& state, const Document& doc) {
  state.counters["masked"] = static_cast<double>(std::count(doc.pen.PenMask.begin(), doc.pen.PenMask.end(), 1));
}

// Worst case: the stroke has swept the whole layer.
void BM_BlurDragEvent_FullMask(benchmark::State& state) {
  auto doc = StrokeOver({{0, 0}, {255, 255}, {255, 0}, {0, 255}, {0, 0}, {255, 0}, {255, 255}, {0, 255}});
  std::uint8_t* layer = doc->heights.Layer(0);
  int k = 0;
  for (auto _ : state) {
    StrokeContinue(doc->pen, 128 + (k++ & 1), 128, layer);
    benchmark::DoNotOptimize(layer[128 * 256 + 128]);
  }
  Report(state, *doc);
}
BENCHMARK(BM_BlurDragEvent_FullMask)->Unit(benchmark::kMillisecond);

// A stroke across the middle of the layer, one more event at its end.
void BM_BlurDragEvent_AcrossLayer(benchmark::State& state) {
  auto doc = StrokeOver({{0, 128}, {250, 128}});
  std::uint8_t* layer = doc->heights.Layer(0);
  int k = 0;
  for (auto _ : state) {
    StrokeContinue(doc->pen, 250 + (k++ & 1), 128, layer);
    benchmark::DoNotOptimize(layer[128 * 256 + 128]);
  }
  Report(state, *doc);
}
BENCHMARK(BM_BlurDragEvent_AcrossLayer)->Unit(benchmark::kMillisecond);

void BM_BlurKernelPrecompute(benchmark::State& state) {
  BlurKernel kernel;
  for (auto _ : state) {
    PrecomputeBlurKernel(3.0, kernel);
    benchmark::DoNotOptimize(kernel.sum);
  }
}
BENCHMARK(BM_BlurKernelPrecompute)->Unit(benchmark::kMicrosecond);

// For comparison: the same full-mask event with the weights recomputed for
// every sample, one cell at a time.
void BM_BlurDragEvent_FullMask_PerSampleWeights(benchmark::State& state) {
  auto doc = StrokeOver({{0, 0}, {255, 255}, {255, 0}, {0, 255}, {0, 0}, {255, 0}, {255, 255}, {0, 255}});
  std::uint8_t* layer = doc->heights.Layer(0);
  const std::uint8_t* snap = doc->pen.PenSnapshot.data();
  const double sigma = 3.0;
  for (auto _ : state) {
    for (int x = 0; x < 256; ++x) {
      for (int y = 0; y < 256; ++y) {
        if (!doc->pen.PenMask[x * 256 + y]) continue;
        double sum = 0, sumW = 0;
        for (int dy = -9; dy <= 9; ++dy) {
          for (int dx = -9; dx <= 9; ++dx) {
            const double w =
                std::exp(-(dx * dx + dy * dy) / (2 * sigma * sigma)) / (std::sqrt(2 * std::numbers::pi) * sigma);
            sum += w * snap[(x + 9 + dx) * kPenSnap + y + 9 + dy];
            sumW += w;
          }
        }
        layer[x * 256 + y] = static_cast<std::uint8_t>(std::clamp(static_cast<int>(std::nearbyint(sum / sumW)), 0, 255));
      }
    }
    benchmark::DoNotOptimize(layer[128 * 256 + 128]);
  }
  Report(state, *doc);
}
BENCHMARK(BM_BlurDragEvent_FullMask_PerSampleWeights)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace zolt
