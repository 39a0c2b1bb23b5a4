// Recording and restoring an undo state of a 257 x 257 grid, beside a plain
// copy of 2 MiB (about what one state holds) measured in the same run.
#include <benchmark/benchmark.h>

#include <cstring>
#include <memory>
#include <vector>

#include "document.h"
#include "tile_layout.h"
#include "undo_ring.h"

namespace zolt {
namespace {

void BM_Memcpy2MiB(benchmark::State& state) {
  std::vector<std::uint8_t> src(2 << 20, 1), dst(2 << 20, 2);
  for (auto _ : state) {
    std::memcpy(dst.data(), src.data(), src.size());
    benchmark::DoNotOptimize(dst.data());
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(static_cast<long long>(state.iterations()) * static_cast<long long>(src.size()));
}
BENCHMARK(BM_Memcpy2MiB)->Unit(benchmark::kMicrosecond);

// The same copy into 256 rotating destinations, as the ring writes its slots:
// the destination is no longer in cache.
void BM_Memcpy2MiB_IntoRing(benchmark::State& state) {
  std::vector<std::uint8_t> src(2 << 20, 1);
  std::vector<std::vector<std::uint8_t>> ring(kUndoSlots, std::vector<std::uint8_t>(2 << 20, 2));
  int k = 0;
  for (auto _ : state) {
    std::memcpy(ring[k].data(), src.data(), src.size());
    k = (k + 1) % kUndoSlots;
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(static_cast<long long>(state.iterations()) * static_cast<long long>(src.size()));
}
BENCHMARK(BM_Memcpy2MiB_IntoRing)->Unit(benchmark::kMicrosecond);

// A 257 x 257 document whose ring has gone round once, so every slot already
// holds a grid of that size (the steady state of a long session).
std::unique_ptr<Document> FullRing() {
  auto doc = NewDocument();
  ControlGrid& cs = doc->grid;
  cs.columns = cs.rows = 257;
  for (int g = 0; g < kGridSlots; ++g) {
    cs.points[g] = {g * 1e-5, -g * 1e-5, 0.25};
    cs.selected[g] = g % 3 == 0;
    cs.group[g] = g;
  }
  ComputeTileLayout(cs, doc->layout, doc->images);
  UndoStart(*doc, 0);
  for (int k = 0; k < kUndoSlots; ++k) PushUndo(*doc, 0);
  return doc;
}

void BM_PushUndo_257x257(benchmark::State& state) {
  auto doc = FullRing();
  for (auto _ : state) {
    PushUndo(*doc, 0);
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_PushUndo_257x257)->Unit(benchmark::kMicrosecond);

// The document form: restore plus the tile layout for the restored size.
void BM_UndoStep_257x257(benchmark::State& state) {
  auto doc = FullRing();
  for (auto _ : state) {
    UndoStep(*doc);  // a full ring can always step back
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_UndoStep_257x257)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace zolt
