// The two big jobs of a 256 x 256-cell mesh save on 1, 2 and every thread,
// side by side in one run: painting the 4096 x 4096 texture of a Normal
// project (PaintTextureRange, the colour table kept) and encoding it as PNG
// (the banded encoder; one band on one thread is libpng's own stream, the
// floor the threads are measured against). The ratio to the one-thread row
// of the same run is the figure; bench/README.md has them.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <random>
#include <vector>

#include "document.h"
#include "parallel.h"
#include "png_codec.h"
#include "project.h"
#include "texture.h"

namespace zolt {
namespace {

// A photograph-like source: slopes and grain.
Bitmap SourcePicture() {
  std::mt19937 rng(5);
  Bitmap pic(1024, 1024);
  for (int y = 0; y < 1024; ++y)
    for (int x = 0; x < 1024; ++x) {
      std::uint8_t* p = pic.Pixel(x, y);
      const unsigned g = rng();
      p[0] = static_cast<std::uint8_t>(x / 5 + (g & 15));
      p[1] = static_cast<std::uint8_t>(y / 4 + (g >> 8 & 15));
      p[2] = static_cast<std::uint8_t>((x + y) / 9 + (g >> 16 & 15));
      p[3] = 255;
    }
  return pic;
}

struct Normal257 {
  std::unique_ptr<Document> doc = NewDocument();
  ZoltProject project{*doc};
  Normal257() {
    // As a conversion keeps them: the texture alone, no copies to refresh.
    doc->images.keepCopies = false;
    doc->images.keepPreview = false;
    project.ProjectInit(ntSphere, true, 257, 257);
    SourceFromPicture(*doc, SourcePicture());
    project.Active().PaintTexture(doc->grid, false);  // the images touched, the colour table made
  }
};

// Thread counts: 1, 2, every core.
void Threads(benchmark::internal::Benchmark* b) {
  b->Arg(1)->Arg(2);
  if (WorkerCount(0) > 2) b->Arg(WorkerCount(0));
}

void BM_PaintTexture(benchmark::State& state) {
  Normal257 n;
  n.doc->workerThreads = static_cast<int>(state.range(0));
  for (auto _ : state) n.project.Active().PaintTexture(n.doc->grid, false);
}
BENCHMARK(BM_PaintTexture)->Apply(Threads)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_EncodeTexturePng(benchmark::State& state) {
  Normal257 n;
  const Bitmap& tx = n.doc->images.TextureBitmap;
  const int threads = static_cast<int>(state.range(0));
  std::vector<std::uint8_t> out;
  EncodePNGInto(tx, "TORVA PROJECT", true, out, threads);  // the buffer's pages touched once
  for (auto _ : state) EncodePNGInto(tx, "TORVA PROJECT", true, out, threads);
  state.counters["bytes"] = static_cast<double>(out.size());
}
BENCHMARK(BM_EncodeTexturePng)->Apply(Threads)->Unit(benchmark::kMillisecond)->UseRealTime();

// The floor: the same rows in one piece on one thread (libpng's stream).
void BM_EncodeTexturePngOnePiece(benchmark::State& state) {
  Normal257 n;
  const Bitmap& tx = n.doc->images.TextureBitmap;
  std::vector<std::uint8_t> out;
  EncodePNGBands(tx, "TORVA PROJECT", true, 1, 1, out);
  for (auto _ : state) EncodePNGBands(tx, "TORVA PROJECT", true, 1, 1, out);
  state.counters["bytes"] = static_cast<double>(out.size());
}
BENCHMARK(BM_EncodeTexturePngOnePiece)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
}  // namespace zolt
