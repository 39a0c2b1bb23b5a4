// The Second Life levels of the mesh saves on real projects of the five
// types: every level keeps High's box exactly and its outline, and stays
// within its error, measured here by sampling the surfaces ourselves.
//
// The relief is a smooth photograph-like height field; depth runs along x,
// so the front silhouette is the projection on (y, z).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>

#include "mesh_levels.h"
#include "relief_test_util.h"
#include "second_life_lod.h"

namespace zolt::test {
namespace {

// Hills and a few sharp steps, as a photograph's brightness gives them.
void FillPhoto(std::uint8_t* layer) {
  for (int x = 0; x < 256; ++x)
    for (int y = 0; y < 256; ++y) {
      double h = 128 + 60 * std::sin(x * 0.045) * std::cos(y * 0.03) + 30 * std::sin((x + 2 * y) * 0.11);
      if ((x / 40 + y / 56) % 3 == 0) h += 25;
      layer[HeightData::Cell(x, y)] = static_cast<std::uint8_t>(std::clamp(h, 0.0, 255.0));
    }
}

struct Box {
  Vec3 lo, hi;
};
Box BoxOf(const LodMesh& m) {
  Box b{{1e9, 1e9, 1e9}, {-1e9, -1e9, -1e9}};
  for (const MeshFace& f : m.triangles) {
    if (!f.isUse) continue;
    for (int k = 0; k < 3; ++k)
      for (int c = 0; c < 3; ++c) {
        b.lo[c] = std::min(b.lo[c], m.vertices[f.vp[k]].v[c]);
        b.hi[c] = std::max(b.hi[c], m.vertices[f.vp[k]].v[c]);
      }
  }
  return b;
}

// The uploader's 16 bits of a coordinate over High's box.
int Quantised(double v, double lo, double hi) {
  return hi > lo ? static_cast<int>(static_cast<float>((v - lo) / (hi - lo)) * 65535.0f) : 0;
}

// The front silhouette on an n x n raster of High's (y, z) box: pixel
// centres inside some triangle's projection.
std::vector<char> Silhouette(const LodMesh& m, const Box& b, int n) {
  std::vector<char> px(static_cast<std::size_t>(n) * n, 0);
  const double sy = (b.hi[1] - b.lo[1]) / n, sz = (b.hi[2] - b.lo[2]) / n;
  for (const MeshFace& f : m.triangles) {
    if (!f.isUse) continue;
    double y[3], z[3];
    for (int k = 0; k < 3; ++k) {
      y[k] = (m.vertices[f.vp[k]].v[1] - b.lo[1]) / sy;
      z[k] = (m.vertices[f.vp[k]].v[2] - b.lo[2]) / sz;
    }
    const double det = (y[1] - y[0]) * (z[2] - z[0]) - (y[2] - y[0]) * (z[1] - z[0]);
    if (std::fabs(det) < 1e-12) continue;
    const int y0 = std::max(0, static_cast<int>(std::floor(std::min({y[0], y[1], y[2]}))));
    const int y1 = std::min(n - 1, static_cast<int>(std::ceil(std::max({y[0], y[1], y[2]}))));
    const int z0 = std::max(0, static_cast<int>(std::floor(std::min({z[0], z[1], z[2]}))));
    const int z1 = std::min(n - 1, static_cast<int>(std::ceil(std::max({z[0], z[1], z[2]}))));
    for (int a = y0; a <= y1; ++a)
      for (int c = z0; c <= z1; ++c) {
        const double py = a + 0.5, pz = c + 0.5;
        const double l1 = ((py - y[0]) * (z[2] - z[0]) - (y[2] - y[0]) * (pz - z[0])) / det;
        const double l2 = ((y[1] - y[0]) * (pz - z[0]) - (py - y[0]) * (z[1] - z[0])) / det;
        if (l1 >= -1e-9 && l2 >= -1e-9 && l1 + l2 <= 1 + 1e-9) px[static_cast<std::size_t>(a) * n + c] = 1;
      }
  }
  return px;
}

// The largest distance from points of the full-detail surface (vertices and
// triangle centres) to the nearest point of the level's triangles, brute force.
double SampledDeviation(const LodMesh& full, const LodMesh& level, const Vec3& size) {
  auto metres = [&](const Vec3& p) { return Vec3{p[0] * size[0] / 2, p[1] * size[1] / 2, p[2] * size[2] / 2}; };
  std::vector<std::array<Vec3, 3>> tris;
  for (const MeshFace& f : level.triangles)
    if (f.isUse)
      tris.push_back({metres(level.vertices[f.vp[0]].v), metres(level.vertices[f.vp[1]].v), metres(level.vertices[f.vp[2]].v)});
  auto nearest = [&](const Vec3& p) {
    double best = 1e18;
    for (const auto& t : tris) {
      // Distance to the triangle: inside its plane's projection, else to the edges.
      const Vec3 e0 = Vec3Sub(t[1], t[0]), e1 = Vec3Sub(t[2], t[0]), w = Vec3Sub(p, t[0]);
      const double a = Vec3Dot(e0, e0), b = Vec3Dot(e0, e1), c = Vec3Dot(e1, e1), d = Vec3Dot(w, e0), e = Vec3Dot(w, e1);
      const double det = a * c - b * b;
      double dist = 1e18;
      if (det > 1e-18) {
        const double s = (c * d - b * e) / det, u = (a * e - b * d) / det;
        if (s >= 0 && u >= 0 && s + u <= 1)
          dist = Vec3Length(Vec3Sub(w, Vec3Add(Vec3Scale(e0, s), Vec3Scale(e1, u))));
      }
      for (int k = 0; k < 3 && dist > 0; ++k) {
        const Vec3& A = t[k];
        const Vec3& B = t[(k + 1) % 3];
        const Vec3 ab = Vec3Sub(B, A);
        const double len2 = Vec3Dot(ab, ab);
        const double s = len2 > 0 ? std::clamp(Vec3Dot(Vec3Sub(p, A), ab) / len2, 0.0, 1.0) : 0;
        dist = std::min(dist, Vec3Length(Vec3Sub(p, Vec3Add(A, Vec3Scale(ab, s)))));
      }
      best = std::min(best, dist);
    }
    return best;
  };
  double worst = 0;
  for (const MeshFace& f : full.triangles) {
    if (!f.isUse) continue;
    Vec3 c{0, 0, 0};
    for (int k = 0; k < 3; ++k) {
      const Vec3 p = metres(full.vertices[f.vp[k]].v);
      c = Vec3Add(c, Vec3Scale(p, 1.0 / 3));
      worst = std::max(worst, nearest(p));
    }
    worst = std::max(worst, nearest(c));
  }
  return worst;
}

struct TypeCase {
  ProjectType type;
  const char* name;
};
const TypeCase kTypes[] = {{ntSphere, "Normal"},
                           {ntPlane1, "Plane"},
                           {ntPlane2, "PlaneBorder"},
                           {ntHSpher, "HalfSphere"},
                           {ntHCylin, "HalfCylinder"}};

class MeshLevels : public ReliefEditorTest {
 protected:
  void StartPhoto(ProjectType t, int cells) {
    FillPhoto(Layer(0));
    FillPhoto(Layer(1));
    Start(t, cells + 1, cells + 1);
  }
};

TEST_F(MeshLevels, EveryLevelKeepsHighsBoxAndOutline) {
  for (const TypeCase& t : kTypes)
    for (int cells : {32, 64, 128, 256}) {
      StartPhoto(t.type, cells);
      LevelOptions o;
      o.size = {1, 1, 1};
      LodMesh level[4];
      Box box[4];
      for (int optimize : {kOptimizeNone, kOptimizeKeepUV, kOptimizeShape}) {
        o.optimize = optimize;
        LevelBuilder levels(cs, o);
        for (int sl = 0; sl < 4; ++sl) {
          levels.Build(sl, level[sl]);
          box[sl] = BoxOf(level[sl]);
        }
        for (int sl = 0; sl < 3; ++sl)
          for (int c = 0; c < 3; ++c) {
            SCOPED_TRACE(std::string(t.name) + " " + std::to_string(cells) + " cells, optimize " +
                         std::to_string(optimize) + ", level " + SlLevelName(sl) + ", axis " + std::to_string(c));
            EXPECT_EQ(Quantised(box[sl].lo[c], box[3].lo[c], box[3].hi[c]), 0);
            EXPECT_EQ(Quantised(box[sl].hi[c], box[3].lo[c], box[3].hi[c]), 65535);
          }
      }
      // The front silhouette of Lowest covers High's and adds nothing to it.
      constexpr int n = 200;
      const std::vector<char> hi = Silhouette(level[3], box[3], n), lo = Silhouette(level[0], box[3], n);
      int high = 0, both = 0, extra = 0;
      for (std::size_t p = 0; p < hi.size(); ++p) {
        high += hi[p];
        both += hi[p] && lo[p];
        extra += lo[p] && !hi[p];
      }
      SCOPED_TRACE(std::string(t.name) + " " + std::to_string(cells) + " cells");
      EXPECT_GE(both, 0.995 * high);
      EXPECT_LE(extra, 0.005 * high);
    }
}

TEST_F(MeshLevels, EachLevelStaysWithinItsErrorAndCostsFewerTriangles) {
  for (const TypeCase& t : kTypes)
    for (int cells : {32}) {
      for (const Vec3 size : {Vec3{1, 1, 1}, Vec3{10, 10, 1}}) {
        StartPhoto(t.type, cells);
        LevelOptions o;
        o.size = size;
        LevelBuilder levels(cs, o);
        const LodMesh& full = levels.FullDetail();
        const Vec3 object = MeshBoxSize(full, size);
        int above = CountInUse(full).triangles;
        for (int sl = 2; sl >= 0; --sl) {
          LodMesh m;
          levels.Build(sl, m);
          const double budget = SlLevelErrorBudget(sl, object, 1.0);
          const double dev = SampledDeviation(full, m, size);
          const int tris = CountInUse(m).triangles;
          SCOPED_TRACE(std::string(t.name) + " " + std::to_string(cells) + " cells at " + std::to_string(size[0]) +
                       " m, level " + SlLevelName(sl));
          EXPECT_LE(dev, budget * (1 + 1e-9));
          EXPECT_LE(tris, above);
          above = tris;
        }
      }
    }
}

}  // namespace
}  // namespace zolt::test
