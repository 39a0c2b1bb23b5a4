// MeshDeviation's grid search against a search over every triangle, with a
// distance to a triangle worked out another way (the plane inside the
// triangle, else the nearest of its three edges).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>

#include "mesh_levels.h"

namespace zolt {
namespace {

// A wavy sheet of n x n cells over -1 .. 1, every cell two triangles; with
// step > 1 only every step-th point (a coarser level), with no triangles
// from cell gapFrom to gapTo in x.
LodMesh Sheet(int n, int step = 1, int gapFrom = 0, int gapTo = 0) {
  LodMesh m;
  m.vertices.resize(static_cast<std::size_t>(n + 1) * (n + 1));
  for (int j = 0; j <= n; ++j)
    for (int i = 0; i <= n; ++i) {
      const double x = -1 + 2.0 * i / n, y = -1 + 2.0 * j / n;
      MeshVertex& v = m.vertices[static_cast<std::size_t>(j) * (n + 1) + i];
      v.isUse = true;
      v.v = {x, y, 0.2 * std::sin(3 * x) * std::cos(2 * y) + 0.05 * x * y};
    }
  auto at = [n](int i, int j) { return j * (n + 1) + i; };
  for (int j = 0; j + step <= n; j += step)
    for (int i = 0; i + step <= n; i += step) {
      if (i + step > gapFrom && i < gapTo) continue;
      for (const std::array<int, 3>& t : {std::array<int, 3>{at(i, j), at(i + step, j), at(i + step, j + step)},
                                          std::array<int, 3>{at(i, j), at(i + step, j + step), at(i, j + step)}}) {
        MeshFace f;
        f.isUse = true;
        f.vp = t;
        m.triangles.push_back(f);
      }
    }
  return m;
}

double SegmentDistance(const Vec3& p, const Vec3& a, const Vec3& b) {
  const Vec3 ab = Vec3Sub(b, a);
  const double s = std::clamp(Vec3Dot(Vec3Sub(p, a), ab) / Vec3Dot(ab, ab), 0.0, 1.0);
  return Vec3Length(Vec3Sub(p, Vec3Add(a, Vec3Scale(ab, s))));
}

double TriangleDistance(const Vec3& p, const Vec3& a, const Vec3& b, const Vec3& c) {
  const Vec3 n = Vec3Cross(Vec3Sub(b, a), Vec3Sub(c, a));
  const double len = Vec3Length(n);
  const double h = Vec3Dot(Vec3Sub(p, a), n) / len;
  const Vec3 q = Vec3Sub(p, Vec3Scale(n, h / len));
  // q inside: on the inner side of every edge.
  auto inner = [&](const Vec3& u, const Vec3& v) { return Vec3Dot(Vec3Cross(Vec3Sub(v, u), Vec3Sub(q, u)), n) >= 0; };
  if (inner(a, b) && inner(b, c) && inner(c, a)) return std::fabs(h);
  return std::min({SegmentDistance(p, a, b), SegmentDistance(p, b, c), SegmentDistance(p, c, a)});
}

Deviation EveryTriangle(const LodMesh& full, const LodMesh& level, const Vec3& size) {
  auto metres = [&](const Vec3& v) { return Vec3{v[0] * size[0] / 2, v[1] * size[1] / 2, v[2] * size[2] / 2}; };
  std::vector<Vec3> samples;
  std::vector<char> seen(full.vertices.size(), 0);
  for (const MeshFace& f : full.triangles) {
    Vec3 c{0, 0, 0};
    for (int k = 0; k < 3; ++k) {
      const Vec3 p = metres(full.vertices[f.vp[k]].v);
      c = Vec3Add(c, Vec3Scale(p, 1.0 / 3));
      if (!seen[f.vp[k]]) samples.push_back(p);
      seen[f.vp[k]] = 1;
    }
    samples.push_back(c);
  }
  Deviation d;
  double sum2 = 0;
  for (const Vec3& p : samples) {
    double best = std::numeric_limits<double>::infinity();
    for (const MeshFace& f : level.triangles)
      best = std::min(best, TriangleDistance(p, metres(level.vertices[f.vp[0]].v), metres(level.vertices[f.vp[1]].v),
                                              metres(level.vertices[f.vp[2]].v)));
    d.max = std::max(d.max, best);
    sum2 += best * best;
  }
  d.rms = std::sqrt(sum2 / static_cast<double>(samples.size()));
  return d;
}

// Enough samples (about 30,000) for the check's threads; the level coarse
// over the whole sheet, and with a wide gap (samples far from every
// triangle, over empty cells).
TEST(MeshDeviation, EqualsTheSearchOverEveryTriangleOnAnyThreads) {
  const LodMesh full = Sheet(100);
  const Vec3 size{2, 1.5, 0.5};
  for (const int gap : {0, 60}) {
    SCOPED_TRACE("gap of " + std::to_string(gap) + " cells");
    const LodMesh level = Sheet(100, 10, 20, 20 + gap);
    const Deviation want = EveryTriangle(full, level, size);
    const Deviation one = MeshDeviation(full, level, size, std::numeric_limits<double>::infinity(), 1);
    const Deviation many = MeshDeviation(full, level, size, std::numeric_limits<double>::infinity(), 6);
    EXPECT_NEAR(one.max, want.max, 1e-12);
    EXPECT_NEAR(one.rms, want.rms, 1e-12);
    EXPECT_EQ(many.max, one.max);
    EXPECT_EQ(many.rms, one.rms);
    // Stopped early, the measure still tells that the bound is passed.
    EXPECT_GT(MeshDeviation(full, level, size, want.max / 2, 6).max, want.max / 2);
  }
}

}  // namespace
}  // namespace zolt
