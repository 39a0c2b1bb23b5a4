// The Second Life levels side by side in one run (bench/README.md):
//
//   BM_LevelDeviation  each lower level of a photograph's Normal relief
//                      (64 x 64 cells, 1 m): the grid decimation the saves
//                      used before (method 0), meshoptimizer's own
//                      simplification of the full-detail mesh to the same
//                      triangle count (1), and the levels by error at
//                      1 pixel (2, with their own counts); RMS and maximum
//                      deviation from the full-detail surface in mm.
//   BM_DownloadWeight  the download weight of the four levels, before and
//                      now at 1 pixel, for 64 x 64 and 128 x 128 cells at
//                      1, 4 and 10 m.
//   BM_GlbSet          the time of a 256 x 256 glTF set: the levels as they
//                      were made before (decimated grids) against now.
#include <benchmark/benchmark.h>

#include <meshoptimizer.h>

#include <map>
#include <memory>
#include <string>

#include "lod_mesh.h"
#include "file_set.h"
#include "glb_writer.h"
#include "mesh_bench_grid.h"
#include "mesh_levels.h"
#include "project.h"
#include "save_set.h"
#include "sl_mesh_cost.h"

namespace zolt {
namespace {

std::string PhotoPath() {
  std::string f = __FILE__;
  return f.substr(0, f.rfind('/')) + "/../tests/data/photo.jpg";
}

// A Normal project of the photograph at cells x cells.
std::unique_ptr<Document> PhotoProject(int cells) {
  auto doc = NewDocument();
  ZoltProject project(*doc);
  project.ProjectInit(ntSphere, false, cells + 1, cells + 1);
  project.Active().LoadBasePicture(doc->grid, PhotoPath());
  project.Active().RebuildFromHeights(doc->grid);
  return doc;
}

// The decimated level the saves made before (0 high .. 3 lowest).
void OldLevel(const ControlGrid& grid, int step, int optimize, LodMesh& mesh) {
  auto work = std::make_unique<ControlGrid>();
  MakeLODGrid(grid, *work, step);
  BuildLodMesh(*work, mesh, 75, optimize);
}

// meshoptimizer alone on the full-detail mesh's positions, to a triangle count.
void PlainSimplified(const LodMesh& full, int triangles, LodMesh& out) {
  std::vector<float> pos;
  std::vector<std::uint32_t> idx, map(full.vertices.size(), 0);
  std::vector<std::int32_t> back;
  for (std::size_t v = 0; v < full.vertices.size(); ++v)
    if (full.vertices[v].isUse) {
      map[v] = static_cast<std::uint32_t>(back.size());
      back.push_back(static_cast<std::int32_t>(v));
      for (int k = 0; k < 3; ++k) pos.push_back(static_cast<float>(full.vertices[v].v[k] / 2));
    }
  for (const MeshFace& f : full.triangles)
    if (f.isUse)
      for (int k = 0; k < 3; ++k) idx.push_back(map[f.vp[k]]);
  std::vector<std::uint32_t> dst(idx.size());
  const std::size_t n = meshopt_simplify(dst.data(), idx.data(), idx.size(), pos.data(), back.size(), 12,
                                         static_cast<std::size_t>(triangles) * 3, 1.0f, 0, nullptr);
  out.vertices = full.vertices;
  out.triangles.clear();
  for (std::size_t x = 0; x + 2 < n; x += 3) {
    MeshFace f;
    f.isUse = true;
    for (int k = 0; k < 3; ++k) f.vp[k] = back[dst[x + k]];
    f.tp = f.vp;
    out.triangles.push_back(f);
  }
}

void BM_LevelDeviation(benchmark::State& state) {
  const int sl = static_cast<int>(state.range(0));
  const int method = static_cast<int>(state.range(1));
  auto doc = PhotoProject(64);
  const Vec3 size{1, 1, 1};
  LevelOptions o;
  o.size = size;
  LevelBuilder levels(doc->grid, o);
  const LodMesh& full = levels.FullDetail();
  LodMesh old, mesh;
  OldLevel(doc->grid, 3 - sl, kOptimizeNone, old);
  Deviation d;
  for (auto _ : state) {
    if (method == 0) mesh = old;
    if (method == 1) PlainSimplified(full, CountInUse(old).triangles, mesh);
    if (method == 2) levels.Build(sl, mesh);
    d = MeshDeviation(full, mesh, size);
  }
  state.counters["triangles"] = CountInUse(mesh).triangles;
  state.counters["rms_mm"] = d.rms * 1000;
  state.counters["max_mm"] = d.max * 1000;
  state.counters["budget_mm"] = SlLevelErrorBudget(sl, MeshBoxSize(full, size), 1) * 1000;
}
BENCHMARK(BM_LevelDeviation)->ArgNames({"level", "method"})->ArgsProduct({{0, 1, 2}, {0, 1, 2}})
    ->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_DownloadWeight(benchmark::State& state) {
  const int cells = static_cast<int>(state.range(0));
  const double metres = static_cast<double>(state.range(1));
  auto doc = PhotoProject(cells);
  doc->sizeFactor = {metres, metres, metres};
  double before = 0, now = 0;
  for (auto _ : state) {
    std::array<LodMesh, 4> old;
    std::array<const LodMesh*, 4> levels{};
    for (int sl = 0; sl < 4; ++sl) {
      OldLevel(doc->grid, 3 - sl, doc->settings.OptimizeMesh, old[sl]);
      levels[sl] = &old[sl];
    }
    before = SlReportOf(*doc, levels, nullptr, "M").estimate.downloadWeight;
    now = EstimateSlMesh(*doc, doc->grid, 1).estimate.downloadWeight;
  }
  state.counters["before"] = before;
  state.counters["now"] = now;
  state.counters["now_over_before"] = now / before;
}
BENCHMARK(BM_DownloadWeight)->ArgNames({"cells", "m"})->ArgsProduct({{64, 128}, {1, 4, 10}})
    ->Unit(benchmark::kMillisecond)->Iterations(1);

// The glTF set of a 256 x 256 relief: before (method 0, the decimated levels
// written through the same set writer) and now (1, ExportGlb).
void BM_GlbSet(benchmark::State& state) {
  auto doc = bench::NormalProject257();
  doc->settings.FileOverWrite = true;
  const std::string dir = bench::BenchDir();
  const bool now = state.range(0) != 0;
  for (auto _ : state) {
    if (now) {
      benchmark::DoNotOptimize(ExportGlb(*doc, doc->grid, dir + "/set.glb"));
      continue;
    }
    const GlbTexture texture = MakeGlbTexture(doc->images.TextureBitmap);
    const std::vector<std::string> names = PlanSave(*doc, SaveKind::Glb, dir + "/set.glb").names;
    FileSet set(&doc->fileFaults);
    GlbContent c;
    c.name = "set";
    c.texture = &texture;
    LodMesh mesh;
    for (int step = 3; step >= 0; --step) {
      OldLevel(doc->grid, step, doc->settings.OptimizeMesh, mesh);
      set.Add(names.at(3 - step), GlbFileBytes(mesh, c));
    }
    BuildPhysicsMesh(doc->grid, mesh, 180.0);
    c.texture = nullptr;
    set.Add(names.at(4), GlbFileBytes(mesh, c));
    benchmark::DoNotOptimize(set.Commit());
  }
}
BENCHMARK(BM_GlbSet)->ArgNames({"now"})->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
}  // namespace zolt
