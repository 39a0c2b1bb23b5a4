#pragma once
// Equal Distance: the points of a selected block are spread at equal
// distances along the polylines they form.
#include <span>

#include "geometry.h"

namespace zolt {

// Moves the inner points of the polyline P[0 .. n-1] to equal distances
// along it (measured in 3-D); the end points stay. Nothing changes when
// n <= 2 or when the polyline has no length (all points coincide).
void EqualArcResample(std::span<Vec3> P);

// Equal Distance on the block the selection forms (EQBlockFind):
//   1. two or more steps along j: every line i of the block is resampled
//      along j;
//   2. two or more steps along i: every line j of the block is resampled
//      along i; the inner points of the lines j0 and j1 take that result, the
//      other inner points the mean of it and the result of step 1;
//   3. the selected unlocked points take the new values (the seam copies of
//      the block's points on column 0 or row 0 with them).
// Both steps read the points as they were before. False, and nothing
// changed, when the selection forms no block.
bool EQDistApply(ControlGrid& CS);
bool EQDistCan(const ControlGrid& CS);

}  // namespace zolt
