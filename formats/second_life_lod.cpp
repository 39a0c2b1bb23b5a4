#include "second_life_lod.h"

#include <algorithm>
#include <cmath>

#include "number_format.h"
#include "grid_init.h"
#include "sculpt_map_writer.h"

namespace zolt {

namespace {

// The viewer's detail of each level and the sides it allows a way.
constexpr float kLevelDetail[4] = {1.0f, 1.5f, 2.5f, 4.0f};
constexpr int kLevelSides[4] = {6, 8, 16, 32};
constexpr float kMinArea = 0.002f;
constexpr float kMaxArea = 384.0f;
constexpr float kPlaceholderRadius = 0.3f;
// The viewer's tangent thresholds between the levels (level k up to
// threshold k) and its scale of the prim's size for the radius of a
// sculpted prim (a circular path).
constexpr float kLevelThresholds[3] = {0.03f, 0.06f, 0.24f};
constexpr float kRadiusScale = 0.6f;
constexpr float kPi = 3.14159265358979323846f;

// Rounding to a multiple of `step`, in single precision as the viewer rounds.
float RoundTo(float v, float step) { return std::floor(v / step + 0.5f) * step; }

std::array<float, 3> PixelPosition(const Bitmap& image, int x, int yFromBottom) {
  const std::uint8_t* px = image.Pixel(x, image.Height() - 1 - yFromBottom);
  return {px[2] / 255.0f - 0.5f, px[1] / 255.0f - 0.5f, px[0] / 255.0f - 0.5f};
}

float SurfaceArea(const LodGrid& g) {
  auto sub = [](const std::array<float, 3>& a, const std::array<float, 3>& b) {
    return std::array<float, 3>{a[0] - b[0], a[1] - b[1], a[2] - b[2]};
  };
  auto crossLength = [](const std::array<float, 3>& a, const std::array<float, 3>& b) {
    const float x = a[1] * b[2] - a[2] * b[1], y = a[2] * b[0] - a[0] * b[2], z = a[0] * b[1] - a[1] * b[0];
    return std::sqrt(x * x + y * y + z * z);
  };
  float area = 0;
  // Each quad counts as its two triangles (p1 p2 p3) and (p4 p2 p3).
  for (int s = 0; s + 1 < g.sizeS; ++s)
    for (int t = 0; t + 1 < g.sizeT; ++t) {
      const auto& p1 = g.Position(s, t);
      const auto& p2 = g.Position(s + 1, t);
      const auto& p3 = g.Position(s, t + 1);
      const auto& p4 = g.Position(s + 1, t + 1);
      area += (crossLength(sub(p1, p2), sub(p1, p3)) + crossLength(sub(p4, p2), sub(p4, p3))) / 2.0f;
    }
  return area;
}

}  // namespace

const char* SlPlaceholderText(LodPlaceholder p) {
  switch (p) {
    case slShapeShown: return "";
    case slEmptyMap: return "empty";
    case slAreaTooSmall: return "surface area below 0.002";
    case slAreaTooLarge: return "surface area above 384";
  }
  return "";
}

const char* SlLevelName(int level) {
  static constexpr const char* kNames[4] = {"Lowest", "Low", "Medium", "High"};
  return level >= 0 && level < 4 ? kNames[level] : "?";
}

void SlMeshSides(int width, int height, int level, int& sidesS, int& sidesT) {
  level = std::clamp(level, 0, 3);
  const int lodVertices = kLevelSides[level] * kLevelSides[level];
  const long long mapVertices = static_cast<long long>(width) * height / 4;
  const int vertices =
      mapVertices > 0 ? static_cast<int>(std::min<long long>(lodVertices, mapVertices)) : lodVertices;
  const float ratio = width == 0 || height == 0 ? 1.0f : static_cast<float>(width) / static_cast<float>(height);
  int s = static_cast<int>(static_cast<float>(std::sqrt(static_cast<double>(static_cast<float>(vertices) / ratio))));
  s = std::max(s, 4);
  int t = std::max(vertices / s, 4);
  s = vertices / t;
  sidesS = s;
  sidesT = t;
}

// The path steps from 0 by 1/sides, snapped after the first step, adding a
// point while below 1, then a last point at 1.
int SlPathPoints(int sides) {
  if (sides <= 0) return 2;
  const float step = 1.0f / static_cast<float>(sides);
  int points = 1;
  float t = 0.0f + step;
  t = static_cast<float>(static_cast<int>(t * static_cast<float>(sides))) / static_cast<float>(sides);
  while (t < 1.0f) {
    ++points;
    t += step;
  }
  return points + 1;
}

// The profile adds the point at 0, the points while its step stays below 1,
// and the end point when the last step fell short of 1 by more than a hair.
int SlProfilePoints(int sides) {
  if (sides <= 0) return 2;
  const float step = 1.0f / static_cast<float>(sides);
  int points = 1;
  float t = step;
  while (t < 1.0f) {
    ++points;
    t += step;
  }
  const float fraction = (1.0f - (t - step)) * static_cast<float>(sides);
  if (fraction > 0.0001f) ++points;
  return points;
}

LodGrid SlBuildLod(const Bitmap& image, int components, StitchType stitch, int level) {
  LodGrid g;
  g.level = std::clamp(level, 0, 3);
  g.stitch = stitch;
  const int W = image.Width(), H = image.Height();
  int sidesS = 0, sidesT = 0;
  SlMeshSides(W, H, g.level, sidesS, sidesT);
  g.sizeS = SlPathPoints(sidesS);
  g.sizeT = SlProfilePoints(sidesT);
  const std::size_t n = static_cast<std::size_t>(g.sizeS) * g.sizeT;
  g.positions.assign(n, {0, 0, 0});
  g.pixelX.assign(n, -1);
  g.pixelY.assign(n, -1);
  g.columnX.assign(g.sizeT, 0);
  g.rowY.assign(g.sizeS, 0);
  for (int t = 0; t < g.sizeT; ++t)
    g.columnX[t] = static_cast<int>(static_cast<float>(t) / static_cast<float>(g.sizeT - 1) * static_cast<float>(W));
  for (int s = 0; s < g.sizeS; ++s)
    g.rowY[s] = static_cast<int>(static_cast<float>(s) / static_cast<float>(g.sizeS - 1) * static_cast<float>(H));

  if (W <= 0 || H <= 0 || components < 3) {
    g.placeholder = slEmptyMap;  // every vertex at the centre: nothing to see
    return g;
  }

  const bool wrapsColumns = stitch == stitchSphere || stitch == stitchTorus || stitch == stitchCylinder;
  for (int s = 0; s < g.sizeS; ++s)
    for (int t = 0; t < g.sizeT; ++t) {
      int x = g.columnX[t], y = g.rowY[s];
      if (y == 0 && stitch == stitchSphere) x = W / 2;  // pole
      if (y >= H) {
        y = stitch == stitchTorus ? 0 : H - 1;
        if (stitch == stitchSphere) x = W / 2;  // the other pole
      }
      if (x >= W) x = wrapsColumns ? 0 : W - 1;
      const std::size_t k = static_cast<std::size_t>(s) * g.sizeT + t;
      g.pixelX[k] = x;
      g.pixelY[k] = y;
      g.positions[k] = PixelPosition(image, x, y);
    }

  g.area = SurfaceArea(g);
  // The lowest level is not tested, so that old maps still show there.
  if (kLevelDetail[g.level] > 1.0f) {
    if (g.area < kMinArea) g.placeholder = slAreaTooSmall;
    if (g.area > kMaxArea) g.placeholder = slAreaTooLarge;
  }
  if (g.placeholder != slShapeShown) {
    for (int s = 0; s < g.sizeS; ++s)
      for (int t = 0; t < g.sizeT; ++t) {
        const float u = static_cast<float>(s) / static_cast<float>(g.sizeS - 1) * 2.0f * kPi;
        const float v = static_cast<float>(t) / static_cast<float>(g.sizeT - 1) * kPi;
        const std::size_t k = static_cast<std::size_t>(s) * g.sizeT + t;
        g.positions[k] = {std::sin(v) * std::cos(u) * kPlaceholderRadius,
                          std::sin(v) * std::sin(u) * kPlaceholderRadius, std::cos(v) * kPlaceholderRadius};
        g.pixelX[k] = g.pixelY[k] = -1;
      }
  }
  return g;
}

std::vector<SavedSculptMap> SlSavedMaps(const Document& doc) {
  const ControlGrid& cs = doc.grid;
  std::vector<SavedSculptMap> maps;
  if (cs.columns < 2 || cs.rows < 2 || cs.columns > kMaxPoints || cs.rows > kMaxPoints) return maps;
  const int s = SculptBlockSize(doc.settings.TgaSize);
  const int cellsI = cs.columns - 1, cellsJ = cs.rows - 1;
  auto add = [&](int i0, int j0, int nI, int nJ, StitchType stitch, bool divided) {
    SavedSculptMap m;
    m.i0 = i0;
    m.j0 = j0;
    m.nI = nI;
    m.nJ = nJ;
    m.blockSize = s;
    m.stitch = stitch;
    m.autoMaximize = doc.settings.AutoMaximize;
    m.divided = divided;
    m.image.SetSize((nI - 1) * s, (nJ - 1) * s);
    PaintSculptTile(m.image, s, i0, j0, nI, nJ, cs, m.autoMaximize, doc.sizeFactor);
    m.lo = {-1, -1, -1};
    m.hi = {1, 1, 1};
    if (m.autoMaximize) SculptTileBox(cs, i0, j0, nI, nJ, m.lo, m.hi);
    for (int k = 0; k < 3; ++k) {
      m.scale[k] = doc.sizeFactor[k];
      // A tile of a divided map is a prim of its own, of the DORVE list's size.
      if (divided) m.scale[k] = std::max(0.01, (m.hi[k] - m.lo[k]) / 2 * doc.sizeFactor[k]);
    }
    maps.push_back(std::move(m));
  };
  if (cellsI * cellsJ <= kMapCells) {
    add(0, 0, cs.columns, cs.rows, cs.stitch, false);
    return maps;
  }
  const int tileI = doc.layout.TileCellsI, tileJ = doc.layout.TileCellsJ;
  if (tileI <= 0 || tileJ <= 0 || tileI > cellsI || tileJ > cellsJ) return maps;
  for (int tj = 0; tj < cellsJ / tileJ; ++tj)
    for (int ti = 0; ti < cellsI / tileI; ++ti) {
      const int i0 = ti * tileI, j0 = tj * tileJ;
      add(i0, j0, tileI + 1, tileJ + 1, DetectTileType(cs, i0, j0, tileI + 1, tileJ + 1), true);
    }
  return maps;
}

Vec3 SlGridCoords(const SavedSculptMap& map, const std::array<float, 3>& p) {
  Vec3 v{};
  for (int k = 0; k < 3; ++k) {
    // The byte n came back as n / 255 - 0.5; the map wrote n for
    // lo + (hi - lo) n / 255 (the fixed box -1 .. 1 without Auto Maximize).
    const double unit = static_cast<double>(p[k]) + 0.5;
    v[k] = map.lo[k] + (map.hi[k] - map.lo[k]) * unit;
  }
  return v;
}

// ---- Distances ----

int SlLevelAtDistance(double distance, const Vec3& scale, double lodFactor) {
  const float factor = static_cast<float>(lodFactor);
  float r2 = 0;
  for (int k = 0; k < 3; ++k) {
    const float v = static_cast<float>(scale[k]) * kRadiusScale;
    r2 += v * v;
  }
  const float radius = RoundTo(std::sqrt(r2), 0.01f);
  float d = static_cast<float>(distance);
  // Close up the viewer squeezes the distance, keeping the top level longer.
  const float ramp = factor * 2.0f;
  if (d < ramp) {
    d /= ramp;
    d *= d;
    d *= ramp;
  }
  d *= kPi / 3.0f;
  d = RoundTo(d, 0.01f);
  if (!(d > 0)) return 3;
  const float tangent = RoundTo(factor * radius / d, 0.01f);
  for (int level = 0; level < 3; ++level)
    if (tangent <= kLevelThresholds[level]) return level;
  return 3;
}

void SlLevelDistances(int level, const Vec3& scale, double lodFactor, double& from, double& to) {
  // The level only falls with the distance: the smallest distance at which
  // it is at most k, by bisection.
  constexpr double kFar = 1.0e6;
  auto atMost = [&](int k) {
    if (k < 0) return std::numeric_limits<double>::infinity();
    if (k >= 3) return 0.0;
    if (SlLevelAtDistance(0, scale, lodFactor) <= k) return 0.0;
    if (SlLevelAtDistance(kFar, scale, lodFactor) > k) return std::numeric_limits<double>::infinity();
    double lo = 0, hi = kFar;
    for (int i = 0; i < 80; ++i) {
      const double mid = (lo + hi) / 2;
      if (SlLevelAtDistance(mid, scale, lodFactor) <= k) hi = mid;
      else lo = mid;
    }
    return hi;
  };
  level = std::clamp(level, 0, 3);
  from = atMost(level);
  to = atMost(level - 1);
  if (to < from) to = from;
}

namespace {

std::string Metres(double v) {
  std::string text = FormatFixed(v, v < 10 ? 1 : 0);
  if (text.size() > 2 && text.compare(text.size() - 2, 2, ".0") == 0) text.resize(text.size() - 2);
  return text + " m";
}

}  // namespace

std::string SlDistanceText(double from, double to) {
  if (std::isinf(from) || from == to) return "never seen";
  if (std::isinf(to)) return "seen from " + Metres(from) + " on";
  return "seen from " + Metres(from) + " to " + Metres(to);
}

// ---- The save's warning ----

double SlLowestDepthLoss(const SavedSculptMap& map) {
  const LodGrid g = SlBuildLod(map.image, 4, map.stitch, 0);
  if (g.placeholder != slShapeShown || map.nI < 2 || map.nJ < 2) return 0;
  const int s = map.blockSize;
  const int W = map.image.Width(), H = map.image.Height();
  // Metres of the prim per unit of the unit box, per axis.
  double metres[3];
  for (int k = 0; k < 3; ++k) metres[k] = map.scale[k];

  // Where each column and row of the grid sits among the map's points: the
  // point whose block holds the pixel (the far edge for x = W or y = H).
  std::vector<double> colI(g.sizeT), rowJ(g.sizeS);
  for (int t = 0; t < g.sizeT; ++t)
    colI[t] = g.columnX[t] >= W ? map.nI - 1 : std::min((g.columnX[t] + s / 2) / s, map.nI - 1);
  for (int r = 0; r < g.sizeS; ++r) {
    const int y = g.rowY[r];
    rowJ[r] = y >= H ? map.nJ - 1 : map.nJ - 1 - std::min((H - 1 - y + s / 2) / s, map.nJ - 1);
  }
  // The interval of `params` (non-decreasing) that holds v, and where in it.
  auto locate = [](const std::vector<double>& params, double v, int& k, double& f) {
    k = 0;
    while (k + 2 < static_cast<int>(params.size()) && params[k + 1] < v) ++k;
    const double a = params[k], b = params[k + 1];
    f = b > a ? std::clamp((v - a) / (b - a), 0.0, 1.0) : 0.0;
  };

  double zMin = 1e9, zMax = -1e9, worst = 0;
  for (int j = 0; j < map.nJ; ++j)
    for (int i = 0; i < map.nI; ++i) {
      const int px = std::min(i * s, W - 1);
      const int pyFromBottom = std::min(j * s, H - 1);
      const std::array<float, 3> full = PixelPosition(map.image, px, pyFromBottom);
      zMin = std::min(zMin, full[2] * metres[2]);
      zMax = std::max(zMax, full[2] * metres[2]);
      int t = 0, r = 0;
      double ft = 0, fr = 0;
      locate(colI, i, t, ft);
      locate(rowJ, j, r, fr);
      // Depth is z: how far the lowest level's surface is off in z where
      // the full-detail point lies (a coarser outline alone loses no depth).
      const int k = 2;
      const double a = g.Position(r, t)[k] * (1 - ft) + g.Position(r, t + 1)[k] * ft;
      const double b = g.Position(r + 1, t)[k] * (1 - ft) + g.Position(r + 1, t + 1)[k] * ft;
      const double low = a * (1 - fr) + b * fr;
      worst = std::max(worst, std::abs(low - full[k]) * metres[k]);
    }
  const double depth = zMax - zMin;
  return depth > 1e-9 ? worst / depth : 0;
}

std::string SlSaveWarning(const Document& doc) {
  const std::vector<SavedSculptMap> maps = SlSavedMaps(doc);
  const bool divided = maps.size() > 1;
  for (std::size_t m = 0; m < maps.size(); ++m)
    for (int level = 3; level >= 0; --level) {
      const LodGrid g = SlBuildLod(maps[m].image, 4, maps[m].stitch, level);
      if (g.placeholder == slShapeShown) continue;
      return std::string("Second Life shows ") + (divided ? "map " + std::to_string(m + 1) : "this sculpt map") +
             " as a placeholder at level " + SlLevelName(level) + " (" + SlPlaceholderText(g.placeholder) + ").";
    }
  double worst = 0;
  std::size_t worstMap = 0;
  for (std::size_t m = 0; m < maps.size(); ++m) {
    const double loss = SlLowestDepthLoss(maps[m]);
    if (loss > worst) {
      worst = loss;
      worstMap = m;
    }
  }
  if (worst > 0.5) {
    const std::string pct = FormatFixed(std::min(worst, 9.99) * 100, 0) + "%";
    return std::string("At Second Life's lowest level of detail ") +
           (divided ? "map " + std::to_string(worstMap + 1) : std::string("the shape")) + " is off by " + pct +
           " of its depth.";
  }
  return "";
}

}  // namespace zolt
