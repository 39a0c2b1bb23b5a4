// The full Collada export of a 257 x 257 grid: four levels of detail, the
// physics box and the OBJ beside (the texture is the save action's and is not
// written here). Goal: under 1 s.
#include <benchmark/benchmark.h>

#include "collada_writer.h"
#include "mesh_bench_grid.h"
#include "lod_mesh.h"

namespace zolt {
namespace {

void BM_ColladaExport257(benchmark::State& state) {
  auto doc = bench::NormalProject257();
  doc->settings.SaveLOD = true;
  doc->settings.SaveCubePhisics = true;
  doc->settings.SaveOBJ2 = true;
  doc->settings.OptimizeMesh = static_cast<int>(state.range(0));
  doc->settings.FileOverWrite = true;  // the same names every round
  const std::string dir = bench::BenchDir();
  for (auto _ : state) {
    std::string name = dir + "/relief.dae";
    auto files = SaveCollada(*doc, doc->grid, name).written;
    benchmark::DoNotOptimize(files);
  }
}
BENCHMARK(BM_ColladaExport257)->Arg(kOptimizeNone)->Arg(kOptimizeKeepUV)->Arg(kOptimizeShape)
    ->Unit(benchmark::kMillisecond)->UseRealTime();

// The mesh of the full-detail level alone, without writing.
void BM_BuildLodMesh257(benchmark::State& state) {
  auto doc = bench::NormalProject257();
  LodMesh mesh;
  for (auto _ : state) {
    BuildLodMesh(doc->grid, mesh, 75, kOptimizeKeepUV);
    benchmark::DoNotOptimize(mesh.normals.data());
  }
  state.counters["triangles"] = CountInUse(mesh).triangles;
}
BENCHMARK(BM_BuildLodMesh257)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace zolt
