#include "mesh_levels.h"

#include <algorithm>
#include <atomic>
#include <bit>
#include <cmath>
#include <functional>
#include <future>
#include <limits>
#include <meshoptimizer.h>
#include <numbers>
#include <numeric>
#include <optional>
#include <system_error>

#include "number_format.h"
#include "parallel.h"
#include "second_life_lod.h"

namespace zolt {

namespace {

// Faces meeting at more than this angle are cut apart (the slab's rim).
constexpr double kCreaseDegrees = 45;
// Texture coordinates of one point closer than this are no seam.
constexpr double kSameTexture = 0.25;
// Parts of less than this share of the surface are no rim and join a neighbour.
constexpr double kSmallPartShare = 0.005;
// The share of the Lowest level's error the outline may move by, across
// (as seen from the front) and in depth.
constexpr double kOutlineShare = 0.15;
constexpr double kOutlineDepthShare = 0.375;
// The simplifier's first target, as a share of the error left.
constexpr double kFirstAim = 0.8;

struct Tri {
  std::array<std::int32_t, 3> vp;
  std::array<std::int32_t, 3> tp;
  std::int32_t part;
};

Vec3 Metres(const Vec3& p, const Vec3& size) { return {p[0] * size[0] / 2, p[1] * size[1] / 2, p[2] * size[2] / 2}; }

// Disjoint sets of the triangles.
struct Parts {
  std::vector<std::int32_t> up;
  explicit Parts(std::size_t n) : up(n) { std::iota(up.begin(), up.end(), 0); }
  std::int32_t Find(std::int32_t x) {
    while (up[x] != x) x = up[x] = up[up[x]];
    return x;
  }
  void Join(std::int32_t a, std::int32_t b) {
    a = Find(a), b = Find(b);
    if (a != b) up[std::max(a, b)] = std::min(a, b);
  }
};

// The closest point of triangle abc to p (Ericson's regions).
Vec3 ClosestOnTriangle(const Vec3& p, const Vec3& a, const Vec3& b, const Vec3& c) {
  const Vec3 ab = Vec3Sub(b, a), ac = Vec3Sub(c, a), ap = Vec3Sub(p, a);
  const double d1 = Vec3Dot(ab, ap), d2 = Vec3Dot(ac, ap);
  if (d1 <= 0 && d2 <= 0) return a;
  const Vec3 bp = Vec3Sub(p, b);
  const double d3 = Vec3Dot(ab, bp), d4 = Vec3Dot(ac, bp);
  if (d3 >= 0 && d4 <= d3) return b;
  const double vc = d1 * d4 - d3 * d2;
  if (vc <= 0 && d1 >= 0 && d3 <= 0) return Vec3Add(a, Vec3Scale(ab, d1 / (d1 - d3)));
  const Vec3 cp = Vec3Sub(p, c);
  const double d5 = Vec3Dot(ab, cp), d6 = Vec3Dot(ac, cp);
  if (d6 >= 0 && d5 <= d6) return c;
  const double vb = d5 * d2 - d1 * d6;
  if (vb <= 0 && d2 >= 0 && d6 <= 0) return Vec3Add(a, Vec3Scale(ac, d2 / (d2 - d6)));
  const double va = d3 * d6 - d5 * d4;
  if (va <= 0 && (d4 - d3) >= 0 && (d5 - d6) >= 0)
    return Vec3Add(b, Vec3Scale(Vec3Sub(c, b), (d4 - d3) / ((d4 - d3) + (d5 - d6))));
  const double sum = va + vb + vc;
  if (!(std::fabs(sum) > 0)) return a;
  const double v = vb / sum, w = vc / sum;
  return Vec3Add(a, Vec3Add(Vec3Scale(ab, v), Vec3Scale(ac, w)));
}


}  // namespace

double SlRadiansPerPixel() {
  constexpr double kCameraAngle = 1.047197551;  // the viewer's "CameraAngle"
  return 2 * std::tan(kCameraAngle / 2) / 1080;
}

Vec3 MeshBoxSize(const LodMesh& mesh, const Vec3& size) {
  Vec3 lo{0, 0, 0}, hi{0, 0, 0};
  bool first = true;
  for (const MeshVertex& v : mesh.vertices) {
    if (!v.isUse) continue;
    for (int k = 0; k < 3; ++k) {
      lo[k] = first ? v.v[k] : std::min(lo[k], v.v[k]);
      hi[k] = first ? v.v[k] : std::max(hi[k], v.v[k]);
    }
    first = false;
  }
  return {(hi[0] - lo[0]) * size[0] / 2, (hi[1] - lo[1]) * size[1] / 2, (hi[2] - lo[2]) * size[2] / 2};
}

double SlLevelErrorBudget(int slLevel, const Vec3& objectSize, double pixelError) {
  double from = 0, to = 0;
  SlLevelDistances(slLevel, objectSize, kSlDefaultLodFactor, from, to);
  if (!std::isfinite(from) || from >= to) return Vec3Length(objectSize);
  return from * SlRadiansPerPixel() * pixelError;
}

namespace {

// The points the deviation is measured at: every full-detail vertex once and
// every triangle's centre, in metres.
std::vector<Vec3> DeviationSamples(const LodMesh& full, const Vec3& size) {
  std::vector<Vec3> samples;
  std::vector<char> seen(full.vertices.size(), 0);
  for (const MeshFace& f : full.triangles) {
    if (!f.isUse) continue;
    Vec3 c{0, 0, 0};
    for (int k = 0; k < 3; ++k) {
      const Vec3 p = Metres(full.vertices[f.vp[k]].v, size);
      c = Vec3Add(c, Vec3Scale(p, 1.0 / 3));
      if (!seen[f.vp[k]]) {
        seen[f.vp[k]] = 1;
        samples.push_back(p);
      }
    }
    samples.push_back(c);
  }
  return samples;
}

// The squared distance from p to the box lo .. hi grown by pad on every side
// (0 inside). The pad covers the rounding of the closest points computed.
double BoxDistance2(const Vec3& p, const double* lo, const double* hi, double pad) {
  double d2 = 0;
  for (int c = 0; c < 3; ++c) {
    const double a = lo[c] - pad, b = hi[c] + pad;
    const double out = p[c] < a ? a - p[c] : (p[c] > b ? p[c] - b : 0.0);
    d2 += out * out;
  }
  return d2;
}

// The deviation of the samples from the triangles (metres). With maxOnly the
// root mean square is left out and a sample's search ends as soon as it is
// known not to raise the largest distance found so far (the largest stays
// exact). The samples go in chunks of a fixed size, each chunk's sums apart,
// added in chunk order: the result does not depend on the threads. When
// `cancel` turns true the measure stops and its largest is infinite.
Deviation Deviate(const std::vector<Vec3>& samples, const std::vector<std::array<Vec3, 3>>& tris, double stopAbove,
                  bool maxOnly, int threads, const std::atomic<bool>* cancel = nullptr) {
  Deviation d;
  if (tris.empty() || samples.empty()) return d;
  Vec3 lo{1e300, 1e300, 1e300}, hi{-1e300, -1e300, -1e300};
  // Each triangle's box, kept beside it: a triangle whose box is no nearer
  // than the best so far is not looked at.
  std::vector<std::array<double, 6>> boxes(tris.size());
  for (std::size_t t = 0; t < tris.size(); ++t) {
    for (int c = 0; c < 3; ++c) {
      boxes[t][c] = std::min({tris[t][0][c], tris[t][1][c], tris[t][2][c]});
      boxes[t][3 + c] = std::max({tris[t][0][c], tris[t][1][c], tris[t][2][c]});
      lo[c] = std::min(lo[c], boxes[t][c]);
      hi[c] = std::max(hi[c], boxes[t][3 + c]);
    }
  }
  // A uniform grid of cubes over the level's box, each listing the
  // triangles whose box meets it; the search goes out ring by ring.
  // Cubes of about two triangles' area over the box's two larger sides (a
  // relief is thin), at most 256 along a side.
  std::array<double, 3> ext{hi[0] - lo[0], hi[1] - lo[1], hi[2] - lo[2]};
  std::array<double, 3> sorted = ext;
  std::sort(sorted.begin(), sorted.end());
  const double extent = std::max(sorted[2], 1e-9);
  const double area = std::max(sorted[1] * sorted[2], extent * extent * 1e-4);
  const double h = std::max(std::sqrt(2 * area / static_cast<double>(tris.size())), extent / 256);
  int dims[3];
  for (int c = 0; c < 3; ++c) dims[c] = std::clamp(static_cast<int>(std::ceil(ext[c] / h)), 1, 256);
  auto cellOf = [&](double v, int c) { return std::clamp(static_cast<int>((v - lo[c]) / h), 0, dims[c] - 1); };
  const double pad = extent * 1e-9;
  // The cells' lists in one array (counted, then filled).
  const std::size_t nCells = static_cast<std::size_t>(dims[0]) * dims[1] * dims[2];
  std::vector<std::uint32_t> first(nCells + 1, 0);
  std::vector<std::int32_t> listed;
  auto cellIndex = [&](int x, int y, int z) { return (static_cast<std::size_t>(x) * dims[1] + y) * dims[2] + z; };
  std::vector<std::array<int, 6>> spans(tris.size());
  for (std::size_t t = 0; t < tris.size(); ++t) {
    for (int c = 0; c < 3; ++c) {
      spans[t][c] = cellOf(boxes[t][c], c);
      spans[t][3 + c] = cellOf(boxes[t][3 + c], c);
    }
    for (int x = spans[t][0]; x <= spans[t][3]; ++x)
      for (int y = spans[t][1]; y <= spans[t][4]; ++y)
        for (int z = spans[t][2]; z <= spans[t][5]; ++z) ++first[cellIndex(x, y, z) + 1];
  }
  for (std::size_t c = 0; c < nCells; ++c) first[c + 1] += first[c];
  listed.resize(first[nCells]);
  {
    std::vector<std::uint32_t> fill(first.begin(), first.end() - 1);
    for (std::size_t t = 0; t < tris.size(); ++t)
      for (int x = spans[t][0]; x <= spans[t][3]; ++x)
        for (int y = spans[t][1]; y <= spans[t][4]; ++y)
          for (int z = spans[t][2]; z <= spans[t][5]; ++z)
            listed[fill[cellIndex(x, y, z)]++] = static_cast<std::int32_t>(t);
  }
  struct Part {
    double max = 0, sum2 = 0;
    std::size_t count = 0;
  };
  constexpr std::size_t kChunk = 4096;
  const std::size_t chunks = (samples.size() + kChunk - 1) / kChunk;
  std::vector<Part> parts(chunks);
  std::atomic<bool> over{false};
  std::atomic<std::size_t> nextChunk{0};
  // The largest distance found by any thread, as the bits of a non-negative
  // double (which order as the numbers do).
  std::atomic<std::uint64_t> sharedMax{0};
  auto measureChunk = [&](std::size_t chunk, std::vector<std::uint32_t>& stamp, std::uint32_t& query,
                          std::int32_t& hint) {
    Part& part = parts[chunk];
    const std::size_t to = std::min(samples.size(), (chunk + 1) * kChunk);
    for (std::size_t n = chunk * kChunk; n < to; ++n) {
      if (over.load(std::memory_order_relaxed) || (cancel != nullptr && cancel->load(std::memory_order_relaxed)))
        return;
      const Vec3& p = samples[n];
      if (++query == 0) {
        std::fill(stamp.begin(), stamp.end(), 0);
        query = 1;
      }
      // With maxOnly, a distance at or under this cannot raise the largest.
      const double enough = maxOnly ? std::max(part.max, std::bit_cast<double>(sharedMax.load(std::memory_order_relaxed)))
                                    : -1.0;
      const int cx = cellOf(p[0], 0), cy = cellOf(p[1], 1), cz = cellOf(p[2], 2);
      // How far p lies from the faces of its cell (negative outside the box):
      // ring r has seen everything nearer than r h + margin.
      double margin = std::numeric_limits<double>::infinity();
      const int cell[3] = {cx, cy, cz};
      for (int c = 0; c < 3; ++c) margin = std::min({margin, p[c] - (lo[c] + cell[c] * h), lo[c] + (cell[c] + 1) * h - p[c]});
      // First the triangle nearest to the sample before (a neighbour): often
      // near enough to settle this one at once, else a first bound.
      const auto& hq = tris[hint];
      const Vec3 hoff = Vec3Sub(p, ClosestOnTriangle(p, hq[0], hq[1], hq[2]));
      double best2 = Vec3Dot(hoff, hoff);
      stamp[hint] = query;
      std::int32_t nearest = hint;
      const double enough2 = enough >= 0 ? enough * enough : -1.0;
      const int maxRing = std::max({dims[0], dims[1], dims[2]});
      auto visit = [&](int x, int y, int z) {
        if (best2 <= enough2) return;  // settled
        // A cell no nearer than the best so far holds nothing nearer.
        const double cellLo[3] = {lo[0] + x * h, lo[1] + y * h, lo[2] + z * h};
        const double cellHi[3] = {cellLo[0] + h, cellLo[1] + h, cellLo[2] + h};
        if (BoxDistance2(p, cellLo, cellHi, pad) >= best2) return;
        const std::size_t ci = cellIndex(x, y, z);
        for (std::uint32_t k = first[ci]; k < first[ci + 1]; ++k) {
          const std::int32_t t = listed[k];
          if (stamp[t] == query) continue;
          stamp[t] = query;
          if (BoxDistance2(p, boxes[t].data(), boxes[t].data() + 3, pad) >= best2) continue;
          const auto& q = tris[t];
          const Vec3 off = Vec3Sub(p, ClosestOnTriangle(p, q[0], q[1], q[2]));
          const double d2 = Vec3Dot(off, off);
          if (d2 < best2) best2 = d2, nearest = t;
          if (best2 <= enough2) return;
        }
      };
      double best = std::sqrt(best2);
      for (int r = 0; r <= maxRing && best2 > enough2; ++r) {
        // The cells at distance r: whole columns on the sides, the two ends inside.
        for (int x = std::max(cx - r, 0); x <= std::min(cx + r, dims[0] - 1); ++x)
          for (int y = std::max(cy - r, 0); y <= std::min(cy + r, dims[1] - 1); ++y) {
            if (std::abs(x - cx) == r || std::abs(y - cy) == r) {
              for (int z = std::max(cz - r, 0); z <= std::min(cz + r, dims[2] - 1); ++z) visit(x, y, z);
            } else {
              if (cz - r >= 0) visit(x, y, cz - r);
              if (cz + r < dims[2]) visit(x, y, cz + r);
            }
          }
        best = std::sqrt(best2);
        if (best <= enough) break;
        // Everything nearer than r cells (beyond p's own offset) has been seen.
        if (best <= r * h + margin) break;
      }
      hint = nearest;
      part.max = std::max(part.max, best);
      part.sum2 += best * best;
      ++part.count;
      if (maxOnly) {
        std::uint64_t seen = sharedMax.load(std::memory_order_relaxed);
        const std::uint64_t mine = std::bit_cast<std::uint64_t>(part.max);
        while (seen < mine && !sharedMax.compare_exchange_weak(seen, mine, std::memory_order_relaxed)) {
        }
      }
      if (part.max > stopAbove) over.store(true, std::memory_order_relaxed);
    }
  };
  const int workers = samples.size() < 20000 ? 1 : std::clamp(WorkerCount(threads), 1, static_cast<int>(chunks));
  ParallelFor(workers, workers, [&](int) {
    std::vector<std::uint32_t> stamp(tris.size(), 0);
    std::uint32_t query = 0;
    std::int32_t hint = 0;
    for (std::size_t c = nextChunk.fetch_add(1); c < chunks; c = nextChunk.fetch_add(1)) measureChunk(c, stamp, query, hint);
  });
  double sum2 = 0;
  std::size_t count = 0;
  for (const Part& part : parts) {
    d.max = std::max(d.max, part.max);
    sum2 += part.sum2;
    count += part.count;
  }
  d.rms = maxOnly ? 0 : (count > 0 ? std::sqrt(sum2 / count) : 0);
  if (cancel != nullptr && cancel->load()) d.max = std::numeric_limits<double>::infinity();
  return d;
}

}  // namespace

Deviation MeshDeviation(const LodMesh& full, const LodMesh& level, const Vec3& size, double stopAbove,
                        int threads) {
  std::vector<std::array<Vec3, 3>> tris;
  for (const MeshFace& f : level.triangles) {
    if (!f.isUse) continue;
    std::array<Vec3, 3> t;
    for (int k = 0; k < 3; ++k) t[k] = Metres(level.vertices[f.vp[k]].v, size);
    tris.push_back(t);
  }
  return Deviate(DeviationSamples(full, size), tris, stopAbove, false, threads);
}

struct LevelBuilder::Impl {
  const ControlGrid& grid;
  LevelOptions opt;
  std::unique_ptr<ControlGrid> work = std::make_unique<ControlGrid>();
  LodMesh full;
  bool fullBuilt = false;
  bool fullNormals = false;
  bool simplified = false;
  std::vector<char> locked;  // per vertex of the full mesh
  std::array<std::vector<Tri>, 3> levels;
  std::array<double, 3> budget{};
  std::array<Deviation, 3> reached{};

  Impl(const ControlGrid& g, const LevelOptions& o) : grid(g), opt(o) {}

  std::vector<std::int32_t> same;  // per vertex: the vertex of equal position standing for it

  // Texture coordinates across a seam, not a cell apart.
  bool FarUv(std::int32_t a, std::int32_t b) const {
    if (a == b) return false;
    if (a < 0 || b < 0) return true;
    const Vec2& p = full.texCoords[a].t;
    const Vec2& q = full.texCoords[b].t;
    return std::fabs(p[0] - q[0]) > kSameTexture || std::fabs(p[1] - q[1]) > kSameTexture;
  }

  // The full-detail mesh without its vertex normals (the levels do not need
  // them; FullDetail adds them).
  void MakeFull() {
    if (fullBuilt) return;
    MakeLODGrid(grid, *work, 0);
    BuildCellMesh(*work, full, opt.hardAngle, kOptimizeNone);
    if (!full.vertices.empty()) {
      JoinSeams(*work, full);
      DropUnusedPoints(full);
    }
    fullBuilt = true;
  }

  // The full-detail triangles with their parts, and the locked vertices.
  std::vector<Tri> FullTriangles(double outlineTolerance) {
    MakeFull();
    // Points of equal position are one vertex to the simplifier (a row
    // pulled onto its neighbour, as at the slab's floor, leaves copies that
    // no triangle joins): the first of them stands for all.
    same.assign(full.vertices.size(), -1);
    {
      // Sorted by position, then by number: each run of one position starts
      // with its first vertex.
      std::vector<std::int32_t> order;
      order.reserve(full.vertices.size());
      for (std::size_t v = 0; v < full.vertices.size(); ++v)
        if (full.vertices[v].isUse) order.push_back(static_cast<std::int32_t>(v));
      auto pos = [&](std::int32_t v) {
        const Vec3& p = full.vertices[v].v;
        return std::array<double, 3>{p[0], p[1], p[2]};
      };
      ParallelSort(order, WorkerCount(opt.threads), [&](std::int32_t a, std::int32_t b) {
        const auto pa = pos(a), pb = pos(b);
        return pa != pb ? pa < pb : a < b;
      });
      for (std::size_t n = 0; n < order.size(); ++n)
        same[order[n]] = n > 0 && pos(order[n]) == pos(order[n - 1]) ? same[order[n - 1]] : order[n];
    }
    std::vector<std::int32_t> ids;
    for (std::size_t t = 0; t < full.triangles.size(); ++t) {
      const MeshFace& f = full.triangles[t];
      if (!f.isUse) continue;
      const std::int32_t a = same[f.vp[0]], b = same[f.vp[1]], c = same[f.vp[2]];
      if (a != b && b != c && a != c) ids.push_back(static_cast<std::int32_t>(t));
    }
    // Triangles meeting at an edge within the crease angle are one part.
    std::vector<std::pair<std::uint64_t, std::int32_t>> edges;
    edges.reserve(ids.size() * 3);
    for (std::size_t n = 0; n < ids.size(); ++n) {
      const MeshFace& f = full.triangles[ids[n]];
      for (int k = 0; k < 3; ++k) {
        const std::uint64_t a = static_cast<std::uint32_t>(same[f.vp[k]]), b = static_cast<std::uint32_t>(same[f.vp[(k + 1) % 3]]);
        edges.emplace_back(std::min(a, b) << 32 | std::max(a, b), static_cast<std::int32_t>(n));
      }
    }
    ParallelSort(edges, WorkerCount(opt.threads));
    Parts parts(ids.size());
    const double crease = std::cos(kCreaseDegrees * std::numbers::pi / 180);
    for (std::size_t e = 0; e < edges.size();) {
      std::size_t g = e;
      while (g < edges.size() && edges[g].first == edges[e].first) ++g;
      for (std::size_t x = e; x < g; ++x)
        for (std::size_t y = x + 1; y < g; ++y)
          if (Vec3Cos(full.triangles[ids[edges[x].second]].n, full.triangles[ids[edges[y].second]].n) >= crease)
            parts.Join(edges[x].second, edges[y].second);
      e = g;
    }
    // A small part is a crease of the relief itself (a steep little slope),
    // no rim: it joins a neighbour, so that only the large parts are cut.
    {
      std::vector<double> area(ids.size(), 0);
      double total = 0;
      for (std::size_t n = 0; n < ids.size(); ++n) {
        area[parts.Find(static_cast<std::int32_t>(n))] += full.triangles[ids[n]].area;
        total += full.triangles[ids[n]].area;
      }
      const double small = total * kSmallPartShare;
      for (int pass = 0; pass < 3; ++pass)
        for (std::size_t e = 0; e < edges.size();) {
          std::size_t g = e;
          while (g < edges.size() && edges[g].first == edges[e].first) ++g;
          for (std::size_t x = e + 1; x < g; ++x) {
            const std::int32_t a = parts.Find(edges[e].second), b = parts.Find(edges[x].second);
            if (a != b && (area[a] < small || area[b] < small)) {
              const double sum = area[a] + area[b];
              parts.Join(a, b);
              area[parts.Find(a)] = sum;
            }
          }
          e = g;
        }
    }
    std::vector<Tri> tris(ids.size());
    for (std::size_t n = 0; n < ids.size(); ++n) {
      const MeshFace& f = full.triangles[ids[n]];
      tris[n] = Tri{{same[f.vp[0]], same[f.vp[1]], same[f.vp[2]]}, f.tp, parts.Find(static_cast<std::int32_t>(n))};
    }
    // Locked: the grid's corners and one vertex on each side of the box.
    locked.assign(full.vertices.size(), 0);
    const int I = grid.columns, J = grid.rows;
    for (int idx : {0, I - 1, (J - 1) * I, (J - 1) * I + I - 1})
      if (idx >= 0 && static_cast<std::size_t>(idx) < locked.size() && full.vertices[idx].isUse) locked[same[idx]] = 1;
    for (int k = 0; k < 3; ++k) {
      int lo = -1, hi = -1;
      for (std::size_t v = 0; v < full.vertices.size(); ++v) {
        if (!full.vertices[v].isUse) continue;
        if (lo < 0 || full.vertices[v].v[k] < full.vertices[lo].v[k]) lo = static_cast<int>(v);
        if (hi < 0 || full.vertices[v].v[k] > full.vertices[hi].v[k]) hi = static_cast<int>(v);
      }
      if (lo >= 0) locked[same[lo]] = locked[same[hi]] = 1;
    }
    LockOutline(tris, edges, outlineTolerance);
    return tris;
  }

  // The outline (open borders), the cuts between parts and the texture seams
  // are chains of edges; each chain keeps, locked, the vertices that its own
  // simplification within `tolerance` (metres) keeps, so that no level cuts
  // into the outline by more than that.
  void LockOutline(const std::vector<Tri>& tris, const std::vector<std::pair<std::uint64_t, std::int32_t>>& edges,
                   double tolerance) {
    const std::size_t nV = full.vertices.size();
    std::vector<std::vector<std::int32_t>> next(nV);
    auto tpAt = [&](const Tri& t, std::int32_t v) {
      for (int k = 0; k < 3; ++k)
        if (t.vp[k] == v) return t.tp[k];
      return -1;
    };
    for (std::size_t e = 0; e < edges.size();) {
      std::size_t g = e;
      while (g < edges.size() && edges[g].first == edges[e].first) ++g;
      const std::int32_t a = static_cast<std::int32_t>(edges[e].first >> 32);
      const std::int32_t b = static_cast<std::int32_t>(edges[e].first & 0xFFFFFFFFu);
      bool rim = g - e == 1;
      for (std::size_t x = e + 1; x < g && !rim; ++x) {
        const Tri& t0 = tris[edges[e].second];
        const Tri& t1 = tris[edges[x].second];
        // A texture seam (the wrap of a closed side) jumps across the
        // texture at both ends; a pole's or a pulled row's copies differ by
        // a cell and are none.
        rim = t0.part != t1.part || (FarUv(tpAt(t0, a), tpAt(t1, a)) && FarUv(tpAt(t0, b), tpAt(t1, b)));
      }
      if (rim) {
        next[a].push_back(b);
        next[b].push_back(a);
      }
      e = g;
    }
    auto metres = [&](std::int32_t v) { return Metres(full.vertices[v].v, opt.size); };
    // The depth is the box's thinnest side.
    const Vec3 extent = MeshBoxSize(full, opt.size);
    int depthAxis = 0;
    for (int k = 1; k < 3; ++k)
      if (extent[k] < extent[depthAxis]) depthAxis = k;
    auto anchor = [&](std::int32_t v) { return locked[v] || next[v].size() != 2; };
    std::vector<char> walked(nV, 0);
    auto keepChain = [&](const std::vector<std::int32_t>& chain) {
      // Douglas-Peucker: the farthest point from the chord while above the tolerance.
      std::vector<std::pair<std::size_t, std::size_t>> stack{{0, chain.size() - 1}};
      while (!stack.empty()) {
        const auto [i, j] = stack.back();
        stack.pop_back();
        if (j <= i + 1) continue;
        const Vec3 A = metres(chain[i]), B = metres(chain[j]);
        const Vec3 AB = Vec3Sub(B, A);
        const double len2 = Vec3Dot(AB, AB);
        double far = -1;
        std::size_t at = i;
        for (std::size_t k = i + 1; k < j; ++k) {
          const Vec3 P = metres(chain[k]);
          const double s = len2 > 0 ? std::clamp(Vec3Dot(Vec3Sub(P, A), AB) / len2, 0.0, 1.0) : 0;
          Vec3 off = Vec3Sub(P, Vec3Add(A, Vec3Scale(AB, s)));
          off[depthAxis] *= kOutlineShare / kOutlineDepthShare;
          const double dist = Vec3Length(off);
          if (dist > far) far = dist, at = k;
        }
        if (far > tolerance) {
          locked[chain[at]] = 1;
          stack.push_back({i, at});
          stack.push_back({at, j});
        }
      }
    };
    auto walk = [&](std::int32_t start, std::int32_t first) {
      std::vector<std::int32_t> chain{start};
      std::int32_t prev = start, cur = first;
      while (true) {
        chain.push_back(cur);
        if (anchor(cur) || cur == start) break;
        walked[cur] = 1;
        const std::int32_t nx = next[cur][0] == prev ? next[cur][1] : next[cur][0];
        prev = cur;
        cur = nx;
      }
      keepChain(chain);
    };
    for (std::size_t v = 0; v < nV; ++v)
      if (!next[v].empty() && anchor(static_cast<std::int32_t>(v)))
        for (std::int32_t w : next[v])
          if (!walked[w] || anchor(w)) walk(static_cast<std::int32_t>(v), w);
    // Closed loops without an anchor: one of their vertices becomes one.
    for (std::size_t v = 0; v < nV; ++v)
      if (!next[v].empty() && !walked[v] && !anchor(static_cast<std::int32_t>(v))) {
        locked[v] = 1;
        walked[v] = 1;
        walk(static_cast<std::int32_t>(v), next[v][0]);
      }
  }

  // One run of the simplifier over `in` to the target error (metres).
  std::vector<Tri> Simplify(const std::vector<Tri>& in, double target) {
    // A copy of a vertex per texture coordinate and part (a seam to the
    // simplifier); a locked vertex gives its first two triangles a copy of
    // their own each (three copies: never moved), the others keep theirs,
    // so its neighbours move as freely as before.
    // The copies of a vertex are chained from head[v] (a vertex has a few).
    std::vector<std::int32_t> head(full.vertices.size(), -1), next;
    std::vector<std::array<std::int32_t, 4>> keyOf;
    std::vector<float> positions;
    std::vector<std::uint32_t> indices;
    std::vector<std::uint32_t> turn(full.vertices.size(), 0);
    indices.reserve(in.size() * 3);
    for (const Tri& t : in)
      for (int k = 0; k < 3; ++k) {
        const std::int32_t v = t.vp[k];
        const std::int32_t sector = locked[v] && turn[v] < 2 ? static_cast<std::int32_t>(++turn[v]) : 0;
        // Texture coordinates a cell apart are one copy (the first's), a
        // seam's far ones another.
        std::int32_t tp = t.tp[k];
        for (std::int32_t id = head[v]; id >= 0; id = next[id])
          if (!FarUv(keyOf[id][1], tp)) {
            tp = keyOf[id][1];
            break;
          }
        const std::array<std::int32_t, 4> key{v, tp, t.part, sector};
        std::int32_t id = head[v];
        while (id >= 0 && keyOf[id] != key) id = next[id];
        if (id < 0) {
          id = static_cast<std::int32_t>(keyOf.size());
          keyOf.push_back(key);
          next.push_back(head[v]);
          head[v] = id;
          const Vec3 p = Metres(full.vertices[v].v, opt.size);
          for (int c = 0; c < 3; ++c) positions.push_back(static_cast<float>(p[c]));
        }
        indices.push_back(static_cast<std::uint32_t>(id));
      }
    if (indices.empty()) return in;
    const std::size_t nv = keyOf.size();
    const float scale = meshopt_simplifyScale(positions.data(), nv, sizeof(float) * 3);
    std::vector<std::uint32_t> out(indices.size());
    float error = 0;
    const float relative = scale > 0 ? static_cast<float>(target / scale) : 0.0f;
    const std::size_t n = meshopt_simplify(out.data(), indices.data(), indices.size(), positions.data(), nv,
                                           sizeof(float) * 3, 0, relative, 0, &error);
    std::vector<Tri> result;
    result.reserve(n / 3);
    for (std::size_t x = 0; x + 2 < n; x += 3) {
      Tri t;
      for (int k = 0; k < 3; ++k) {
        const std::array<std::int32_t, 4>& key = keyOf[out[x + k]];
        t.vp[k] = key[0];
        t.tp[k] = key[1];
      }
      t.part = keyOf[out[x]][2];
      if (t.vp[0] == t.vp[1] || t.vp[1] == t.vp[2] || t.vp[0] == t.vp[2]) continue;
      result.push_back(t);
    }
    return result;
  }

  void ToMesh(const std::vector<Tri>& tris, LodMesh& mesh) {
    mesh.vertices = full.vertices;
    mesh.texCoords = full.texCoords;
    mesh.normals.clear();
    mesh.triangles.clear();
    std::vector<char> used(full.vertices.size(), 0);
    for (const Tri& t : tris) {
      MeshFace f;
      f.isUse = true;
      f.vp = t.vp;
      f.tp = t.tp;
      const Vec3& a = full.vertices[t.vp[0]].v;
      const Vec3& b = full.vertices[t.vp[1]].v;
      const Vec3& c = full.vertices[t.vp[2]].v;
      f.n = TriangleNormal(a, b, c);
      f.area = Vec3Length(Vec3Cross(Vec3Sub(b, a), Vec3Sub(c, a))) / 2;
      if (!std::isfinite(f.area)) f.area = 0;
      for (int k = 0; k < 3; ++k) used[t.vp[k]] = 1;
      mesh.triangles.push_back(f);
    }
    for (std::size_t v = 0; v < used.size(); ++v)
      if (!used[v]) mesh.vertices[v].isUse = false;
    ComputeVertexNormals(mesh, opt.hardAngle, opt.threads);
  }

  std::vector<Vec3> samples;  // of the full-detail mesh, made once
  std::array<bool, 3> reachedExact{};
  // High, while it is made on a thread of its own (with its figures when
  // asked for); reads `work`, so it is declared after it (and waited for
  // before it goes).
  struct HighMade {
    LodMesh mesh;
    std::optional<LevelBuilder::Figures> figures;
  };
  std::future<HighMade> high;
  std::optional<LodMesh> highKept;  // taken from `high` by SlFigures before Build(3)
  // The levels' figures (LevelOptions::figuresFaceVertexLimit): made, and
  // being made on threads of their own (declared last: waited for first).
  std::array<std::optional<LevelBuilder::Figures>, 4> figuresMade;
  std::array<std::future<LevelBuilder::Figures>, 4> figuresComing;

  bool FiguresAhead() const { return opt.figuresFaceVertexLimit > 0 && WorkerCount(opt.threads) > 1; }
  LevelBuilder::Figures FiguresOf(const LodMesh& mesh, int faceVertexLimit, const Vec3& size) const {
    SlSetEstimate e;
    AddSlLevel(e, 0, mesh, size, "", faceVertexLimit);
    e.levels[0].materials.clear();
    return {e.levels[0], MeshBoxSize(mesh, size)};
  }
  // The figures of a level on a thread of their own.
  void FiguresBeside(int slLevel, std::function<void(LodMesh&)> make) {
    try {
      figuresComing[slLevel] = std::async(std::launch::async, [this, make = std::move(make)] {
        LodMesh mesh;
        make(mesh);
        return FiguresOf(mesh, opt.figuresFaceVertexLimit, opt.size);
      });
    } catch (const std::system_error&) {
      // no thread to be had: SlFigures works them out
    }
  }

  // The largest deviation of the triangles (the root mean square left out),
  // exact up to stopAbove (infinite once `cancel` turns true).
  Deviation Measure(const std::vector<Tri>& tris, double stopAbove, const std::atomic<bool>* cancel = nullptr) {
    std::vector<std::array<Vec3, 3>> at(tris.size());
    for (std::size_t t = 0; t < tris.size(); ++t)
      for (int k = 0; k < 3; ++k) at[t][k] = Metres(full.vertices[tris[t].vp[k]].v, opt.size);
    return Deviate(samples, at, stopAbove, true, opt.threads, cancel);
  }

  void MakeLevels() {
    if (simplified) return;
    simplified = true;
    MakeFull();
    // High is made from the same grid as the full-detail mesh: on a thread of
    // its own meanwhile, when there is more than one.
    if (WorkerCount(opt.threads) > 1) {
      try {
        high = std::async(std::launch::async, [this] {
          HighMade made;
          BuildLodMesh(*work, made.mesh, opt.hardAngle, opt.optimize);
          if (FiguresAhead()) made.figures = FiguresOf(made.mesh, opt.figuresFaceVertexLimit, opt.size);
          return made;
        });
      } catch (const std::system_error&) {
        // no thread to be had: Build(3) makes it
      }
    }
    const Vec3 objectSize = MeshBoxSize(full, opt.size);
    for (int sl = 2; sl >= 0; --sl) {
      budget[sl] = SlLevelErrorBudget(sl, objectSize, opt.pixelError);
      if (sl < 2) budget[sl] = std::max(budget[sl], budget[sl + 1]);
    }
    std::vector<Tri> source = FullTriangles(budget[0] * kOutlineShare);
    samples = DeviationSamples(full, opt.size);  // before the threads share them
    Deviation sourceDev;
    for (int sl = 2; sl >= 0; --sl) {
      // Each level from the one above it, to what is left of its error.
      // Aimed a little below, as the simplifier's own error measure runs
      // somewhat under the deviation measured.
      std::array<double, 6> targets{};
      int attempts = 0;
      for (double t = (budget[sl] - sourceDev.max) * kFirstAim; attempts < 6 && t > 0; t *= 0.6) targets[attempts++] = t;
      std::vector<Tri> best = source;
      Deviation bestDev = sourceDev;
      // The attempts a few at a time on threads of their own (the later ones
      // in case the first goes over: two, and for Medium, whose simplifier
      // runs are the long ones, four on four cores or more); the first within
      // the error is kept, as if they were made one by one. (Four for Low and
      // Lowest too took 10 ms longer on 8 cores: their measures crowd out.)
      constexpr int kTogether = 4;
      const int cores = WorkerCount(opt.threads);
      const int together = sl == 2 && cores >= kTogether ? kTogether : std::min(cores, 2);
      for (int a = 0; a < attempts; a += together) {
        const int n = std::min(together, attempts - a);
        std::array<std::vector<Tri>, kTogether> tris;
        std::array<Deviation, kTogether> dev;
        // An attempt within the error stops the measures of the later ones
        // (not kept whatever they give).
        std::array<std::atomic<bool>, kTogether> needless{};
        ParallelFor(n, n, [&](int k) {
          tris[k] = Simplify(source, targets[a + k]);
          dev[k] = Measure(tris[k], budget[sl], &needless[k]);
          if (dev[k].max <= budget[sl])
            for (int later = k + 1; later < n; ++later) needless[later] = true;
        });
        int pass = -1;
        for (int k = 0; k < n && pass < 0; ++k)
          if (dev[k].max <= budget[sl]) pass = k;
        if (pass >= 0) {
          best = std::move(tris[pass]);
          bestDev = dev[pass];
          break;
        }
      }
      levels[sl] = best;
      reached[sl] = bestDev;
      if (FiguresAhead()) FiguresBeside(sl, [this, sl](LodMesh& mesh) { ToMesh(levels[sl], mesh); });
      source = std::move(best);
      sourceDev = bestDev;
    }
  }
};

LevelBuilder::LevelBuilder(const ControlGrid& grid, const LevelOptions& options)
    : impl_(std::make_unique<Impl>(grid, options)) {}
LevelBuilder::~LevelBuilder() = default;

const LodMesh& LevelBuilder::FullDetail() {
  Impl& m = *impl_;
  m.MakeFull();
  if (!m.fullNormals) {
    if (!m.full.vertices.empty()) ComputeVertexNormals(m.full, m.opt.hardAngle, m.opt.threads);
    m.fullNormals = true;
  }
  return m.full;
}

void LevelBuilder::Build(int slLevel, LodMesh& mesh) {
  Impl& m = *impl_;
  slLevel = std::clamp(slLevel, 0, 3);
  if (slLevel == 3 && m.highKept) {
    mesh = std::move(*m.highKept);
    m.highKept.reset();
    return;
  }
  if (slLevel == 3 && m.high.valid()) {
    // made beside the lower levels (from the level-0 grid in work)
    Impl::HighMade made = m.high.get();
    if (made.figures) m.figuresMade[3] = made.figures;
    mesh = std::move(made.mesh);
    return;
  }
  if (slLevel == 3 || !m.opt.byError) {
    if (m.high.valid()) m.high.wait();  // before `work` is changed
    MakeLODGrid(m.grid, *m.work, 3 - slLevel);
    BuildLodMesh(*m.work, mesh, m.opt.hardAngle, m.opt.optimize);
    if (slLevel == 3 && m.FiguresAhead() && !m.figuresMade[3] && !m.figuresComing[3].valid())
      m.FiguresBeside(3, [copy = mesh](LodMesh& out) { out = copy; });
    return;
  }
  m.MakeLevels();
  m.ToMesh(m.levels[slLevel], mesh);
}

LevelBuilder::Figures LevelBuilder::SlFigures(int slLevel, int faceVertexLimit, const Vec3& size) {
  Impl& m = *impl_;
  slLevel = std::clamp(slLevel, 0, 3);
  if (faceVertexLimit == m.opt.figuresFaceVertexLimit && size == m.opt.size) {
    if (slLevel < 3 && m.opt.byError) m.MakeLevels();  // their figures on their way
    if (slLevel == 3 && m.high.valid() && !m.figuresMade[3]) {
      Impl::HighMade made = m.high.get();
      m.figuresMade[3] = made.figures;
      m.highKept = std::move(made.mesh);
    }
    if (!m.figuresMade[slLevel] && m.figuresComing[slLevel].valid()) m.figuresMade[slLevel] = m.figuresComing[slLevel].get();
    if (m.figuresMade[slLevel]) return *m.figuresMade[slLevel];
  }
  LodMesh mesh;
  Build(slLevel, mesh);
  return m.FiguresOf(mesh, faceVertexLimit, size);
}

LevelOptions LevelOptionsFor(const Document& doc) {
  LevelOptions o;
  o.size = doc.sizeFactor;
  o.pixelError = doc.settings.LodPixelError;
  o.hardAngle = doc.settings.HardAngle;
  o.optimize = doc.settings.OptimizeMesh;
  o.threads = doc.workerThreads;
  return o;
}

SlMeshReport SlReportOf(const Document& doc, const std::array<const LodMesh*, 4>& levels,
                        const LodMesh* physics, const std::string& material, int faceVertexLimit) {
  SlMeshReport r;
  r.made = true;
  const LodMesh* top = levels[3];
  for (int l = 3; l >= 0 && top == nullptr; --l) top = levels[l];
  if (top != nullptr) r.estimate.size = MeshBoxSize(*top, doc.sizeFactor);
  // Each level's bytes (its LLSD deflated) on a thread of its own.
  ParallelFor(4, WorkerCount(doc.workerThreads), [&](int k) {
    const int l = 3 - k;  // High, the longest, first
    if (levels[l] != nullptr) AddSlLevel(r.estimate, l, *levels[l], doc.sizeFactor, material, faceVertexLimit);
  });
  r.estimate.downloadWeight = SlSetWeight(r.estimate);
  r.problems = SlPreCheck(r.estimate, physics, 0, 0);
  r.textureNote = SlTextureNote(doc.images.TextureBitmap.Width(), doc.images.TextureBitmap.Height());
  return r;
}

SlMeshReport SlReportOf(const Document& doc, LevelBuilder& levels, bool lowerLevels, const LodMesh* physics,
                        const std::string& material, int faceVertexLimit) {
  SlMeshReport r;
  r.made = true;
  // Lowest first: asking for it makes the lower levels, and High beside them.
  for (int l = lowerLevels ? 0 : 3; l < 4; ++l) {
    LevelBuilder::Figures f = levels.SlFigures(l, faceVertexLimit, doc.sizeFactor);
    if (f.level.triangles == 0) continue;  // left out
    r.estimate.size = f.box;  // the box of the highest level present
    f.level.materials.assign(f.level.faces > 0 ? 1 : 0, material);
    r.estimate.levels[l] = f.level;
  }
  r.estimate.downloadWeight = SlSetWeight(r.estimate);
  r.problems = SlPreCheck(r.estimate, physics, 0, 0);
  r.textureNote = SlTextureNote(doc.images.TextureBitmap.Width(), doc.images.TextureBitmap.Height());
  return r;
}

SlMeshReport EstimateSlMesh(const Document& doc, const ControlGrid& grid, double pixelError) {
  LevelOptions o = LevelOptionsFor(doc);
  o.pixelError = pixelError;
  o.figuresFaceVertexLimit = kSlFaceVertexLimit;
  LevelBuilder levels(grid, o);
  LodMesh box;
  if (doc.settings.SaveCubePhisics) BuildPhysicsMesh(grid, box, 180.0);
  return SlReportOf(doc, levels, doc.settings.SaveLOD, doc.settings.SaveCubePhisics ? &box : nullptr, "Material");
}

WeightBudgetChoice PixelErrorForWeight(const Document& doc, const ControlGrid& grid, double maxWeight) {
  constexpr double kLeast = 0.1, kMost = 100;
  WeightBudgetChoice c;
  auto weight = [&](double px) { return EstimateSlMesh(doc, grid, px).estimate.downloadWeight; };
  const double best = weight(kLeast);
  if (best <= maxWeight) return {true, kLeast, best};
  const double least = weight(kMost);
  if (least > maxWeight) return {false, kMost, least};
  // The weight falls as the error grows: bisection on the error's logarithm.
  double lo = std::log(kLeast), hi = std::log(kMost), w = least;
  for (int step = 0; step < 10; ++step) {
    const double mid = (lo + hi) / 2;
    const double wm = weight(std::exp(mid));
    if (wm <= maxWeight) {
      hi = mid;
      w = wm;
    } else {
      lo = mid;
    }
  }
  c.met = true;
  c.pixelError = std::exp(hi);
  c.weight = w;
  return c;
}

double SavePixelError(const Document& doc, const ControlGrid& grid, std::string& note) {
  note.clear();
  const double budget = doc.settings.MaxLandImpact;
  if (!(budget > 0)) return doc.settings.LodPixelError;
  const WeightBudgetChoice c = PixelErrorForWeight(doc, grid, budget);
  // The budget as given: at most two decimals, no trailing zeros.
  std::string n = FormatFixed(budget, 2);
  while (n.back() == '0') n.pop_back();
  if (n.back() == '.') n.pop_back();
  if (!c.met) {
    note = "The Second Life download weight cannot be brought to " + n + " or under: the least is about " +
           FormatFixed(c.weight, 1) + " (at 100 pixels of error).";
    return c.pixelError;
  }
  note = "A pixel error of " + FormatFixed(c.pixelError, 1) + " keeps the Second Life download weight at or under " + n +
         " (about " + FormatFixed(c.weight, 1) + ").";
  return c.pixelError;
}

double LevelBuilder::Budget(int slLevel) {
  impl_->MakeLevels();
  return impl_->budget[std::clamp(slLevel, 0, 2)];
}

Deviation LevelBuilder::Reached(int slLevel) {
  Impl& m = *impl_;
  m.MakeLevels();
  slLevel = std::clamp(slLevel, 0, 2);
  // The levels were chosen by their largest deviation alone; the root mean
  // square is measured when asked for.
  if (!m.reachedExact[slLevel]) {
    LodMesh mesh;
    m.ToMesh(m.levels[slLevel], mesh);
    m.reached[slLevel] = MeshDeviation(m.full, mesh, m.opt.size, std::numeric_limits<double>::infinity(), m.opt.threads);
    m.reachedExact[slLevel] = true;
  }
  return m.reached[slLevel];
}

}  // namespace zolt
