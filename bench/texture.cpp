// Texture generation of a 257 x 257 Normal project (a 4096 x 4096 texture,
// 64 MiB), beside a plain copy of 64 MiB measured in the same run (both
// buffers already touched).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

#include "document.h"
#include "project.h"
#include "texture.h"

namespace zolt {
namespace {

void BM_Memcpy64MiB(benchmark::State& state) {
  std::vector<std::uint8_t> src(64 << 20, 1), dst(64 << 20, 2);
  for (auto _ : state) {
    std::memcpy(dst.data(), src.data(), src.size());
    benchmark::DoNotOptimize(dst.data());
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(static_cast<long long>(state.iterations()) * static_cast<long long>(src.size()));
}
BENCHMARK(BM_Memcpy64MiB)->Unit(benchmark::kMillisecond);

// A new Normal project of 257 x 257 points with a colourful texture source.
// edited: every point of the range moved off its even place by a gentle
// wave, so that hardly a cell keeps the shape of a parallelogram.
struct Normal257 {
  std::unique_ptr<Document> doc = NewDocument();
  ZoltProject project{*doc};

  explicit Normal257(bool edited) {
    project.ProjectInit(ntSphere, true, 257, 257);
    Bitmap pic(1024, 1024);
    for (int y = 0; y < 1024; ++y)
      for (int x = 0; x < 1024; ++x) {
        std::uint8_t* p = pic.Pixel(x, y);
        p[0] = static_cast<std::uint8_t>(x ^ y);
        p[1] = static_cast<std::uint8_t>(y);
        p[2] = static_cast<std::uint8_t>(x);
        p[3] = 255;
      }
    SourceFromPicture(*doc, pic);
    ReliefEditor& ed = project.Active();
    if (edited)
      for (int i = ed.range.i0; i <= ed.range.i1; ++i)
        for (int j = ed.range.j0; j <= ed.range.j1; ++j) {
          Vec3& P = doc->grid.P(i, j);
          const double y = P[1], z = P[2];
          P[1] = std::clamp(y + 0.05 * std::sin(3 * z + 2 * y), -1.0, 1.0);
          P[2] = std::clamp(z + 0.05 * std::cos(4 * y - z), -1.0, 1.0);
        }
    ed.PaintTexture(doc->grid, false);  // touch the texture images
  }
};

// newSource: the source counts as changed before every run, so that the
// colour table kept with it is made again (the first update after loading a
// picture); otherwise the table of the previous run is used (every later
// update).
void PaintTextureLoop(benchmark::State& state, bool edited, bool newSource) {
  Normal257 n(edited);
  ReliefEditor& ed = n.project.Active();
  for (auto _ : state) {
    if (newSource) n.doc->textureSource.MutableEntry(0, 0);
    ed.PaintTexture(n.doc->grid, false);
    benchmark::ClobberMemory();
  }
  const long long pixels = 256LL * (ed.range.i1 - ed.range.i0) * (ed.range.j1 - ed.range.j0);
  state.SetItemsProcessed(state.iterations() * pixels);  // texture pixels painted
}

// The new project: every cell of the range a rectangle on the source.
void BM_PaintTexture_Normal257(benchmark::State& state) { PaintTextureLoop(state, false, false); }
BENCHMARK(BM_PaintTexture_Normal257)->Unit(benchmark::kMillisecond);
void BM_PaintTexture_Normal257_NewSource(benchmark::State& state) { PaintTextureLoop(state, false, true); }
BENCHMARK(BM_PaintTexture_Normal257_NewSource)->Unit(benchmark::kMillisecond);

// The same project after its points were moved.
void BM_PaintTexture_Normal257_Edited(benchmark::State& state) { PaintTextureLoop(state, true, false); }
BENCHMARK(BM_PaintTexture_Normal257_Edited)->Unit(benchmark::kMillisecond);
void BM_PaintTexture_Normal257_Edited_NewSource(benchmark::State& state) { PaintTextureLoop(state, true, true); }
BENCHMARK(BM_PaintTexture_Normal257_Edited_NewSource)->Unit(benchmark::kMillisecond);

// The colour averages of the whole source, part of both jobs above.
void BM_TexColourTable(benchmark::State& state) {
  Normal257 n(false);
  for (auto _ : state) benchmark::DoNotOptimize(TexColourTable(n.doc->textureSource).data());
}
BENCHMARK(BM_TexColourTable)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace zolt
