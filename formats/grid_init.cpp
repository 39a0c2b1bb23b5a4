/*
 * Gives a grid its size, stitching type and starting shape, keeps its duplicate seam points equal,
 * and works the type back out of bare points. GridInit runs the setup in order: size and type,
 * tile layout, cleared flags, DefaultShape, then CopySeams. DefaultShape leaves the sphere's last
 * column unwritten, so CopySeams has to follow it. Detection goes the other way and reads the type
 * from which borders coincide.
 */
#include "grid_init.h"

#include <cmath>
#include <numbers>
#include <string>

#include "error.h"

namespace zolt {

namespace {

// Flags and group travel with the position, so the copies of one seam point are selected, locked
// and grouped alike.
void CopyPoint(ControlGrid& cs, int i, int j, int ti, int tj) {
  const int s = CellIndex(i, j), t = CellIndex(ti, tj);
  cs.points[t] = cs.points[s];
  cs.selected[t] = cs.selected[s];
  cs.locked[t] = cs.locked[s];
  cs.group[t] = cs.group[s];
}

}  // namespace

void GridInit(ControlGrid& cs, StitchType type, int I, int J, TileLayout& layout, TextureImages& images) {
  // The arrays hold 257 x 257 points; a direction needs two.
  if (I < 2 || J < 2 || I > kMaxPoints || J > kMaxPoints)
    throw ZoltError("A grid of " + std::to_string(I) + " x " + std::to_string(J) + " points cannot be made.");
  cs.stitch = type;
  cs.columns = I;
  cs.rows = J;
  // Needs the type and size set above, and must precede DefaultShape, whose sphere reads CapRows.
  ComputeTileLayout(cs, layout, images);
  cs.Count = 0;
  for (int k = 0; k < kGridSlots; ++k) {
    cs.selected[k] = false;
    cs.locked[k] = false;
    cs.group[k] = -1;
  }
  DefaultShape(cs, layout);
  CopySeams(cs, 0);
}

void DefaultShape(ControlGrid& cs, const TileLayout& layout) {
  const int I = cs.columns, J = cs.rows;
  const double pi = std::numbers::pi;
  auto theta = [&](int i) { return 2 * pi * i / (I - 1); };
  auto phi = [&](int j) { return 2 * pi * j / (J - 1); };
  switch (cs.stitch) {
    case stitchSphere: {
      // A closed cylinder of radius 0.75 with flat caps of C rows each.
      const int C = layout.CapRows;
      // With J = 33 and C = 4, rows 0..3 have radii 0 to 0.5625 at the bottom, rows 4..28 climb
      // the wall from -0.75 to 0.75, and rows 29..32 shrink back to 0.
      for (int i = 0; i <= I - 2; ++i) {
        const double c = std::cos(theta(i)), s = std::sin(theta(i));
        for (int j = 0; j < J; ++j) {
          if (j <= C - 1) {
            const double r = j * 0.75 / C;
            cs.P(i, j) = {r * c, r * s, -0.75};
          } else if (j <= J - C - 1) {
            cs.P(i, j) = {0.75 * c, 0.75 * s, static_cast<double>(j - C) / (J - 2 * C - 1) * 1.5 - 0.75};
          } else {
            const double r = (J - j - 1) * 0.75 / C;
            cs.P(i, j) = {r * c, r * s, 0.75};
          }
        }
      }
      break;
    }
    case stitchTorus:
      for (int i = 0; i < I; ++i)
        for (int j = 0; j < J; ++j) {
          // Row 0 lies on the inner ring (R = 0.3), the middle of the rows on the outer one (R =
          // 0.9).
          const double R = 0.6 - 0.3 * std::cos(phi(j));
          cs.P(i, j) = {R * std::cos(theta(i)), R * std::sin(theta(i)), -0.3 * std::sin(phi(j))};
        }
      break;
    case stitchPlane:
      for (int i = 0; i < I; ++i)
        for (int j = 0; j < J; ++j)
          cs.P(i, j) = {2.0 * i / (I - 1) - 1, 0, 2.0 * j / (J - 1) - 1};
      break;
    case stitchCylinder:
      for (int i = 0; i <= I - 2; ++i)
        for (int j = 0; j < J; ++j)
          cs.P(i, j) = {0.75 * std::cos(theta(i)), 0.75 * std::sin(theta(i)), 1.5 * j / (J - 1) - 0.75};
      for (int j = 0; j < J; ++j) cs.P(I - 1, j) = cs.P(0, j);
      break;
  }
}

// Column 0 and row 0 are the masters of the wrapped seams, so edits made only in the last column
// or row are lost. The poles go first: with a = I - 1, the column copy would otherwise overwrite
// their source.
void CopySeams(ControlGrid& cs, int a) {
  const int I = cs.columns, J = cs.rows;
  if (cs.stitch == stitchSphere) {
    for (int i = 0; i < I; ++i) {
      if (i != a) {
        CopyPoint(cs, a, 0, i, 0);
        CopyPoint(cs, a, J - 1, i, J - 1);
      }
    }
  }
  if (cs.stitch == stitchTorus)
    for (int i = 0; i < I; ++i) CopyPoint(cs, i, 0, i, J - 1);
  if (cs.stitch != stitchPlane)
    for (int j = 0; j < J; ++j) CopyPoint(cs, 0, j, I - 1, j);
}

StitchType DetectStitchType(const ControlGrid& cs, int requested, double tolerance) {
  if (requested >= 0 && requested <= 3) return static_cast<StitchType>(requested);
  return DetectTileType(cs, 0, 0, cs.columns, cs.rows, tolerance);
}

StitchType DetectTileType(const ControlGrid& cs, int i0, int j0, int nI, int nJ, double tolerance) {
  const int i1 = i0 + nI - 1, j1 = j0 + nJ - 1;
  auto same = [tolerance](const Vec3& p, const Vec3& q) {
    // The exact test lets equal infinities match, whose difference is NaN; a NaN coordinate
    // matches nothing.
    for (int k = 0; k < 3; ++k)
      if (!(p[k] == q[k] || std::fabs(p[k] - q[k]) <= tolerance)) return false;
    return true;
  };
  bool wrapI = true, poles = true, wrapJ = true;
  for (int j = j0; j <= j1 && wrapI; ++j) wrapI = same(cs.P(i0, j), cs.P(i1, j));
  for (int i = i0; i <= i1 && poles; ++i) poles = same(cs.P(i, j0), cs.P(i0, j0)) && same(cs.P(i, j1), cs.P(i0, j1));
  for (int i = i0; i <= i1 && wrapJ; ++i) wrapJ = same(cs.P(i, j0), cs.P(i, j1));
  // The order decides ties: poles that coincide also pass the wrapJ test, so the sphere is asked
  // before the torus.
  if (!wrapI) return stitchPlane;
  if (poles) return stitchSphere;
  if (wrapJ) return stitchTorus;
  return stitchCylinder;
}

}  // namespace zolt
