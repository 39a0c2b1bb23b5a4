// The normal map bake of a 256 x 256-cell Plane project (a 4096 x 4096 map
// onto the full-detail mesh) beside the texture build of the same project
// (4096 x 4096 pixels painted from a new source), in the same run.
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>

#include "lod_mesh.h"
#include "document.h"
#include "normal_map.h"
#include "project.h"
#include "texture.h"

namespace zolt {
namespace {

// A Plane of 257 x 257 points, a relief-like picture as its source and
// heights, the texture painted once.
struct Plane257 {
  std::unique_ptr<Document> doc = NewDocument();
  ZoltProject project{*doc};

  Plane257() {
    project.ProjectInit(ntPlane1, true, 257, 257);
    Bitmap pic(1024, 1024);
    for (int y = 0; y < 1024; ++y)
      for (int x = 0; x < 1024; ++x) {
        std::uint8_t* p = pic.Pixel(x, y);
        const double h = 127.5 + 60 * std::sin(x * 0.05) * std::cos(y * 0.031) + 60 * std::sin((x + y) * 0.21);
        p[0] = p[1] = p[2] = static_cast<std::uint8_t>(h);
        p[3] = 255;
      }
    SourceFromPicture(*doc, pic);
    project.Active().PaintTexture(doc->grid, false);
  }
};

void BM_TextureBuild_Plane257(benchmark::State& state) {
  Plane257 n;
  for (auto _ : state) {
    n.doc->textureSource.MutableEntry(0, 0);  // a new source: the colour table made again
    n.project.Active().PaintTexture(n.doc->grid, false);
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * 4096LL * 4096LL);
}
BENCHMARK(BM_TextureBuild_Plane257)->Unit(benchmark::kMillisecond)->UseRealTime();

// Everything a save does for the map but the PNG: the detailed surface from
// the texture, the level's mesh, the bake.
void BM_NormalMapBake_Plane257(benchmark::State& state) {
  Plane257 n;
  LodMesh mesh;
  BuildLodMesh(n.doc->grid, mesh, n.doc->settings.HardAngle, kOptimizeNone);
  const NormalMapSize size = ProjectNormalMapSize(*n.doc);
  for (auto _ : state) {
    const DetailSurface detail = ProjectDetail(*n.doc, n.doc->grid, true);
    const NormalMap map = BakeNormalMap(BakeMeshOf(mesh), detail, size.width, size.height);
    benchmark::DoNotOptimize(map.rgb.data());
  }
  state.SetItemsProcessed(state.iterations() * static_cast<long long>(size.width) * size.height);
}
BENCHMARK(BM_NormalMapBake_Plane257)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
}  // namespace zolt
