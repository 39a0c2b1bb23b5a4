#pragma once
// Shared pieces of the grid edit operations (Equal Columns, Equal Intervals,
// Equal Distance, Smooth): the working copy of the points, cyclic steps
// along a wrapping index, and Equal Columns over an editable range.
//
//   a line of constant j: (0, j) (1, j) ... (I-1, j)   -- along i
//   a line of constant i: (i, 0) (i, 1) ... (i, J-1)   -- along j
//
// Sphere, torus and cylinder wrap along i: the distinct points of a line of
// constant j are i = 0 .. I-2, point I-1 being the seam copy of point 0. The
// torus wraps along j the same way.
#include <vector>

#include "geometry.h"

namespace zolt {

// A working copy of the points, laid out like ControlGrid::points (kGridSlots entries).
// 1.5 MB, so it lives on the heap.
using PointsCopy = std::vector<Vec3>;
PointsCopy PointsCopyOf(const ControlGrid& CS);

// Whether the grid wraps along i (sphere, torus, cylinder) or along j (torus).
inline bool WrapsI(const ControlGrid& CS) { return CS.stitch != stitchPlane; }
inline bool WrapsJ(const ControlGrid& CS) { return CS.stitch == stitchTorus; }

// Steps from a to b when each step goes to (a + 1) mod (n - 1); n is the
// number of points along the index (seam copy included).
int CycSteps(int a, int b, int n);

// Equal Columns over the range r (locks not consulted): on every line of
// constant j of the range with n >= 3 selected points (i in the range), the
// c-th of them (in increasing i) gets, for the view's two axes X and Y, the
// value ((n-1-c) P[a] + c P[b]) / (n-1), a and b the first and the last of
// them; the third coordinate stays. True when some line had n >= 3.
bool EQColumnApply(ControlGrid& CS, const EditRange& r, int X, int Y);
// Whether some line of the range has at least three selected points in it.
bool EQColumnCan(const ControlGrid& CS, const EditRange& r);

}  // namespace zolt
