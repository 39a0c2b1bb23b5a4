// The glTF binary set of a 257 x 257 grid against the Collada set of the same
// grid, side by side: four levels of detail and the physics box each (no OBJ
// beside). Run both in one go for a ratio (bench/README.md).
//
//   whole set:  Collada = texture picture + documents; glTF = the files, each
//               with the texture inside (the picture encoded once)
//   mesh files: the picture made beforehand on both sides (Collada: not
//               written; glTF: still copied into every level file)
// each with a photograph-like texture (photo:1, a PNG of about 18 MB) and
// with a plain one (photo:0, a PNG of a few KB: the meshes alone).
#include <benchmark/benchmark.h>

#include <cmath>

#include "collada_writer.h"
#include "glb_writer.h"
#include "mesh_bench_grid.h"
#include "lod_mesh.h"

namespace zolt {
namespace {

// A photograph-like texture: smooth colour fields with fine detail, so that
// its PNG has a realistic size (the blank texture of a fresh project packs
// into almost nothing).
std::unique_ptr<Document> BenchProject(bool photo) {
  auto doc = bench::NormalProject257();
  Bitmap& tx = doc->images.TextureBitmap;
  tx.Fill(230, 230, 230, 255);
  for (int y = 0; y < tx.Height() && photo; ++y)
    for (int x = 0; x < tx.Width(); ++x) {
      std::uint8_t* p = tx.Pixel(x, y);
      const double f = std::sin(x * 0.011) * std::cos(y * 0.007);
      p[0] = static_cast<std::uint8_t>(128 + 100 * f + 20 * std::sin(x * 0.37 + y * 0.21));
      p[1] = static_cast<std::uint8_t>(128 + 90 * std::cos(x * 0.004 + y * 0.009));
      p[2] = static_cast<std::uint8_t>(128 - 100 * f);
      p[3] = 255;
    }
  Settings& s = doc->settings;
  s.SaveLOD = true;
  s.SaveCubePhisics = true;
  s.SaveOBJ2 = false;
  s.OptimizeMesh = kOptimizeKeepUV;
  s.FileOverWrite = true;  // the same names every round
  return doc;
}

// The whole set as the save writes it (the texture and the documents).
void BM_ColladaSet(benchmark::State& state) {
  auto doc = BenchProject(state.range(1) != 0);
  const std::string dir = bench::BenchDir();
  for (auto _ : state) {
    std::string name = dir + "/relief.dae";
    auto files = SaveCollada(*doc, doc->grid, name).written;
    benchmark::DoNotOptimize(files);
  }
}
BENCHMARK(BM_ColladaSet)->ArgNames({"whole", "photo"})->ArgsProduct({{1}, {1, 0}})
    ->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_GlbSet(benchmark::State& state) {
  auto doc = BenchProject(state.range(1) != 0);
  const std::string dir = bench::BenchDir();
  const bool whole = state.range(0) != 0;
  const GlbTexture made = MakeGlbTexture(doc->images.TextureBitmap);
  for (auto _ : state) {
    auto files = whole ? ExportGlb(*doc, doc->grid, dir + "/relief.glb").written
                       : ExportGlb(*doc, doc->grid, dir + "/relief.glb", made).written;
    benchmark::DoNotOptimize(files);
  }
  state.counters["png_MB"] = made.png.size() / 1e6;
}
BENCHMARK(BM_GlbSet)->ArgNames({"whole", "photo"})->ArgsProduct({{1, 0}, {1, 0}})
    ->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
}  // namespace zolt
