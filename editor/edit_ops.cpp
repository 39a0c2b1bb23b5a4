#include "edit_ops.h"

#include <algorithm>

namespace zolt {

PointsCopy PointsCopyOf(const ControlGrid& CS) { return PointsCopy(std::begin(CS.points), std::end(CS.points)); }

int CycSteps(int a, int b, int n) {
  const int m = n - 1;
  if (m <= 0) return 0;
  return ((b - a) % m + m) % m;
}

namespace {

// The selected i of line j inside the range, in increasing order.
int SelectedOnLine(const ControlGrid& CS, const EditRange& r, int j, int* out) {
  int n = 0;
  for (int i = r.i0; i <= r.i1; ++i)
    if (CS.selected[CellIndex(i, j)]) out[n++] = i;
  return n;
}

// The range clipped to the grid, so that a stale range never reads past it.
EditRange Clip(const ControlGrid& CS, const EditRange& r) {
  return {std::max(r.i0, 0), std::min(r.i1, CS.columns - 1), std::max(r.j0, 0), std::min(r.j1, CS.rows - 1)};
}

}  // namespace

bool EQColumnApply(ControlGrid& CS, const EditRange& range, int X, int Y) {
  const EditRange r = Clip(CS, range);
  int sel[kMaxPoints];
  bool changed = false;
  for (int j = r.j0; j <= r.j1; ++j) {
    const int n = SelectedOnLine(CS, r, j, sel);
    if (n < 3) continue;
    changed = true;
    const Vec3 A = CS.P(sel[0], j), B = CS.P(sel[n - 1], j);
    for (int c = 0; c < n; ++c) {
      Vec3& P = CS.P(sel[c], j);
      for (int axis : {X, Y}) P[axis] = ((n - 1 - c) * A[axis] + c * B[axis]) / (n - 1);
    }
  }
  return changed;
}

bool EQColumnCan(const ControlGrid& CS, const EditRange& range) {
  const EditRange r = Clip(CS, range);
  int sel[kMaxPoints];
  for (int j = r.j0; j <= r.j1; ++j)
    if (SelectedOnLine(CS, r, j, sel) >= 3) return true;
  return false;
}

}  // namespace zolt
