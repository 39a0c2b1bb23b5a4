#pragma once
// Equal Intervals: whole rings of a closed grid become circles with equal
// spacing; a rectangular block becomes the bilinear patch of its corners.
//
//   ring form along i (sphere, torus, cylinder): every line of constant j is
//   all selected or not at all over i = 0 .. I-2, and some line is selected
//   ring form along j (torus only): the same for the lines of constant i
//   block form: the selection is one block i0..i1 x j0..j1
//
//   a block across the seam of a cylinder with I = 33:
//
//     i:   28  29 | 30  31   0   1   2 |  3  4
//                 |  i0 ............ i1 |          CycSteps(30, 2, 33) = 4
#include <optional>

#include "geometry.h"
#include "edit_ops.h"

namespace zolt {

enum RingKind : int { eqRingNone = 0, eqRingI = 1, eqRingJ = 2 };

// Which ring form applies to the selection (locks are not consulted).
RingKind EQRingKind(const ControlGrid& CS);

// Every line of constant j whose points i = 0 .. I-2 are all selected becomes
// the horizontal circle (c.x + r cos(2 pi i / n), c.y + r sin(2 pi i / n), c.z),
// n = I-1, c the mean of its n points and r their mean distance from c; the
// seam copy takes point 0. Locked points move too.
void EQRingCircleI(ControlGrid& CS);

// Every line of constant i of a torus whose points j = 0 .. J-2 are all
// selected becomes the circle around its mean c in the vertical plane through
// the z axis and c, with the mean distance r from c as radius:
//   phi = azimuth of c, R = distance of c from the z axis,
//   w = 2 pi j / n + pi,  rho = r cos w + R,
//   point j = (rho cos phi, rho sin phi, c.z + r sin w)
// The seam copy takes point 0. Locked points move too.
void EQRingCircleJ(ControlGrid& CS);

// A block of the selection; i0..i1 (sphere, torus, cylinder) and j0..j1
// (torus) may run across the seam, so i0 > i1 means a block that wraps.
struct SelectionBlock {
  int i0 = 0, i1 = 0;
  int j0 = 0, j1 = 0;
};

// The block that the selection forms, if it forms one (rules by stitching
// type: sphere and cylinder from the edges along i of each line, the poles
// of a sphere never selected; torus from the edges along i and along j; plane
// from the bounding box, every point of which must be selected).
std::optional<SelectionBlock> EQBlockFind(const ControlGrid& CS);

// Steps of the block along i and along j (cyclic where the grid wraps), and
// the index s steps after i0 (t steps after j0).
int EQBlockStepsI(const ControlGrid& CS, const SelectionBlock& b);
int EQBlockStepsJ(const ControlGrid& CS, const SelectionBlock& b);
int EQBlockI(const ControlGrid& CS, const SelectionBlock& b, int s);
int EQBlockJ(const ControlGrid& CS, const SelectionBlock& b, int t);

// The bilinear patch of the block's four corners: first the side lines i0
// and i1 along j (when the block spans two or more steps along j), then every
// line of the block along i (two or more steps along i); at last every locked
// point of the block gets its value from old (the points before the fill).
// Block points on column 0 (row 0 of a torus) pass their value on to their
// seam copies.
void EQBlockFill(ControlGrid& CS, const SelectionBlock& b, const PointsCopy& old);

// Copies the block's points on column 0 (and, on a torus, on row 0) into
// their seam copies on column I-1 (row J-1) of the array P (laid out like
// ControlGrid::points): the block form works on the points 0 .. I-2, and a side whose
// seam column is the last one must see the result there too.
void EQBlockSeams(const ControlGrid& CS, const SelectionBlock& b, Vec3* P);

// Equal Intervals: the ring form along i, else along j, else the block form.
// False, and nothing changed, when none applies.
bool EQLineApply(ControlGrid& CS);
bool EQLineCan(const ControlGrid& CS);

}  // namespace zolt
