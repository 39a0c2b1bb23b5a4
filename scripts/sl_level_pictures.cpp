// The README's picture of one relief's four Second Life levels: the
// photograph of tests/data as a Normal project of 64 x 64 cells at 1 m, the
// levels as the saves made them before (top row: decimated grids) and now
// (bottom row: by error, 1 pixel), High to Lowest from left to right. Each
// level is drawn by a small software rasteriser of our own, flat shaded so
// that the triangles show, seen from the front and a little from the side.
//
//   zolt_sl_level_pictures OUT.png
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <numbers>
#include <memory>
#include <string>
#include <vector>

#include "bitmap.h"
#include "lod_mesh.h"
#include "mesh_levels.h"
#include "png_codec.h"
#include "project.h"
#include "second_life_lod.h"

namespace zolt {
namespace {

constexpr int kTile = 260;

// Turns the grid (depth along x, y across, z up) to view coordinates: a
// quarter turn so the relief faces the viewer, then 25 degrees about the
// vertical and 15 degrees down.
Vec3 View(const Vec3& p) {
  const double yaw = 25 * std::numbers::pi / 180, pitch = 15 * std::numbers::pi / 180;
  // Facing: screen x = y, screen up = z, towards the viewer = x.
  const double x = p[1], y = p[2], z = p[0];
  const double x1 = x * std::cos(yaw) + z * std::sin(yaw), z1 = -x * std::sin(yaw) + z * std::cos(yaw);
  const double y2 = y * std::cos(pitch) - z1 * std::sin(pitch), z2 = y * std::sin(pitch) + z1 * std::cos(pitch);
  return {x1, y2, z2};
}

void Draw(const LodMesh& mesh, Bitmap& out, int ox, int oy) {
  std::vector<double> depth(static_cast<std::size_t>(kTile) * kTile, -1e9);
  const Vec3 light = Vec3Normalize({-0.6, 0.3, 0.75});  // from the upper left
  for (const MeshFace& f : mesh.triangles) {
    if (!f.isUse) continue;
    Vec3 v[3];
    for (int k = 0; k < 3; ++k) {
      const Vec3 q = View(mesh.vertices[f.vp[k]].v);
      v[k] = {kTile / 2.0 + q[0] * kTile * 0.4, kTile / 2.0 - q[1] * kTile * 0.4, q[2]};
    }
    const Vec3 n = Vec3Normalize(Vec3Cross(Vec3Sub(v[1], v[0]), Vec3Sub(v[2], v[0])));
    // Screen y runs down, so the normal's y is turned back.
    const Vec3 nv{n[0], -n[1], n[2]};
    const double shade = 0.15 + 0.85 * std::pow(std::fabs(Vec3Dot(nv, light)), 3.0);
    const double det = (v[1][0] - v[0][0]) * (v[2][1] - v[0][1]) - (v[2][0] - v[0][0]) * (v[1][1] - v[0][1]);
    if (std::fabs(det) < 1e-12) continue;
    const int x0 = std::max(0, static_cast<int>(std::min({v[0][0], v[1][0], v[2][0]})));
    const int x1 = std::min(kTile - 1, static_cast<int>(std::max({v[0][0], v[1][0], v[2][0]})) + 1);
    const int y0 = std::max(0, static_cast<int>(std::min({v[0][1], v[1][1], v[2][1]})));
    const int y1 = std::min(kTile - 1, static_cast<int>(std::max({v[0][1], v[1][1], v[2][1]})) + 1);
    for (int y = y0; y <= y1; ++y)
      for (int x = x0; x <= x1; ++x) {
        const double px = x + 0.5, py = y + 0.5;
        const double l1 = ((px - v[0][0]) * (v[2][1] - v[0][1]) - (v[2][0] - v[0][0]) * (py - v[0][1])) / det;
        const double l2 = ((v[1][0] - v[0][0]) * (py - v[0][1]) - (px - v[0][0]) * (v[1][1] - v[0][1])) / det;
        if (l1 < 0 || l2 < 0 || l1 + l2 > 1) continue;
        const double z = v[0][2] + l1 * (v[1][2] - v[0][2]) + l2 * (v[2][2] - v[0][2]);
        double& d = depth[static_cast<std::size_t>(y) * kTile + x];
        if (z <= d) continue;
        d = z;
        std::uint8_t* p = out.Pixel(ox + x, oy + y);
        p[0] = static_cast<std::uint8_t>(std::clamp(shade * 200, 0.0, 255.0));
        p[1] = static_cast<std::uint8_t>(std::clamp(shade * 215, 0.0, 255.0));
        p[2] = static_cast<std::uint8_t>(std::clamp(shade * 235, 0.0, 255.0));
        p[3] = 255;
      }
  }
}

int Run(const std::string& outFile) {
  std::string data = __FILE__;
  data = data.substr(0, data.rfind('/')) + "/../tests/data/photo.jpg";
  auto doc = NewDocument();
  ZoltProject project(*doc);
  project.ProjectInit(ntSphere, false, 65, 65);
  project.Active().LoadBasePicture(doc->grid, data);
  project.Active().RebuildFromHeights(doc->grid);

  Bitmap out(4 * kTile, 2 * kTile);
  out.Fill(255, 255, 255, 255);
  auto work = std::make_unique<ControlGrid>();
  LodMesh mesh;
  for (int column = 0; column < 4; ++column) {
    const int sl = 3 - column;  // High .. Lowest
    MakeLODGrid(doc->grid, *work, 3 - sl);
    BuildLodMesh(*work, mesh, doc->settings.HardAngle, doc->settings.OptimizeMesh);
    Draw(mesh, out, column * kTile, 0);
    std::printf("%s: before %d triangles", SlLevelName(sl), CountInUse(mesh).triangles);
    LevelBuilder levels(doc->grid, LevelOptionsFor(*doc));
    levels.Build(sl, mesh);
    Draw(mesh, out, column * kTile, kTile);
    std::printf(", now %d\n", CountInUse(mesh).triangles);
  }
  const std::vector<std::uint8_t> png = EncodePNG(out, "TORVA PROJECT", false);
  std::ofstream(outFile, std::ios::binary).write(reinterpret_cast<const char*>(png.data()), static_cast<std::streamsize>(png.size()));
  return 0;
}

}  // namespace
}  // namespace zolt

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: zolt_sl_level_pictures OUT.png\n");
    return 2;
  }
  return zolt::Run(argv[1]);
}
