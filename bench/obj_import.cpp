// ImportObj of a 257 x 257 lattice OBJ (the OBJ export of the benchmark
// grid). bench/run_mesh.sh compares it with `assimp info` on the same file,
// which this program leaves as lattice257.obj in $ZOLT_BENCH_DIR.
#include <benchmark/benchmark.h>

#include "mesh_bench_grid.h"
#include "obj_writer.h"
#include "obj_reader.h"

namespace zolt {
namespace {

std::string LatticeFile() {
  static const std::string name = [] {
    auto doc = bench::NormalProject257();
    doc->settings.FileOverWrite = true;
    std::string file = bench::BenchDir() + "/lattice257.obj";
    ExportObj(*doc, doc->grid, file);
    return file;
  }();
  return name;
}

// The document is reused, so its texture images already have the grid's
// size: the import's own work, without the first allocation of 240 MB of
// texture images for a 257 x 257 grid.
void BM_ImportObjLattice257(benchmark::State& state) {
  const std::string file = LatticeFile();
  auto doc = NewDocument();
  std::string mtl;
  ImportObj(*doc, file, -1, mtl);  // sizes the texture images once
  for (auto _ : state) {
    const int r = ImportObj(*doc, file, -1, mtl);
    benchmark::DoNotOptimize(r);
  }
  state.counters["points"] = doc->grid.columns * doc->grid.rows;
}
BENCHMARK(BM_ImportObjLattice257)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
}  // namespace zolt
