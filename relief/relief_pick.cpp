// Picking, selection, locks, write-back, snapping and the Edit Level
// relocation of the relief editor. All of them keep to the editable range.
#include <cstdlib>

#include "rounding.h"
#include "relief_editor.h"

namespace zolt {

namespace {

// Whether (i, j) can be reached by the mouse: its column or its row is shown.
bool Shown(const EditorShared& e, int i, int j) { return e.ColShow[i] || e.RowShow[j]; }

bool Differs(const Vec2& a, const Vec2& b) { return a[0] != b[0] || a[1] != b[1]; }

bool Near(int x, int y, const Point& s, int c) {
  return std::llabs(static_cast<long long>(x) - s.x) <= c && std::llabs(static_cast<long long>(y) - s.y) <= c;
}

}  // namespace

// The nearest point to the viewer within "Pointer Size" (device pixels); equal depths
// go to the first in scan order (j outer, i inner).
bool ReliefEditor::PickPoint(ControlGrid& CS, int x, int y, bool isMulti) {
  const int c = PointerPixels();
  int best = -1;
  double depth = -2;
  const EditRange r = Span(CS);
  for (int j = r.j0; j <= r.j1; ++j)
    for (int i = r.i0; i <= r.i1; ++i) {
      if (!Shown(ed(), i, j)) continue;
      const Vec3& P = CS.P(i, j);
      if (!Near(x, y, PointToScreen(P), c)) continue;
      const double d = PointDepth(P);
      if (d > depth) {
        depth = d;
        best = CellIndex(i, j);
      }
    }
  if (best < 0) return false;
  if (!CS.selected[best] && !isMulti) FlagFill(CS, CS.selected, false);
  CS.selected[best] = true;
  return true;
}

void ReliefEditor::PickRect(ControlGrid& CS, int x0, int y0, int x1, int y1) {
  const EditRange r = Span(CS);
  for (int j = r.j0; j <= r.j1; ++j)
    for (int i = r.i0; i <= r.i1; ++i) {
      if (!Shown(ed(), i, j)) continue;
      const Point s = PointToScreen(CS.P(i, j));
      if (x0 <= s.x && s.x <= x1 && y0 <= s.y && s.y <= y1) CS.selected[CellIndex(i, j)] = true;
    }
}

void ReliefEditor::Setup(ControlGrid& CS) {
  for (int i = 0; i < CS.columns; ++i)
    for (int j = 0; j < CS.rows; ++j)
      if (!InRange(i, j)) CS.selected[CellIndex(i, j)] = false;
  GridEditor::Setup(CS);
}

// Writes the moved positions of the unlocked points of the range back
// through ToPoint; the relocation's moves of unselected points included.
void ReliefEditor::WriteBackViewPositions(ControlGrid& CS) {
  const EditorShared& e = ed();
  const EditRange r = Span(CS);
  for (int j = r.j0; j <= r.j1; ++j)
    for (int i = r.i0; i <= r.i1; ++i) {
      const int k = CellIndex(i, j);
      if (Differs(e.viewPos[k], e.dragStart[k]) && !CS.locked[k]) CS.points[k] = ToPoint(e.viewPos[k], CS.points[k]);
    }
}

// The selected points of the range, and of the seam copies of range points
// that lie outside it (the closing column of a sphere or cylinder, the other
// points of a pole row).
int ReliefEditor::EditCount(ControlGrid& CS) {
  const int I = CS.columns, J = CS.rows;
  const bool seamI = CS.stitch != stitchPlane;
  auto counted = [&](int i, int j) {
    if (InRange(i, j)) return true;
    if (seamI && ((i == I - 1 && InRange(0, j)) || (i == 0 && InRange(I - 1, j)))) return true;
    if (CS.stitch == stitchSphere && (j == 0 || j == J - 1) && range.j0 <= j && j <= range.j1) return true;
    if (CS.stitch == stitchTorus && ((j == 0 && InRange(i, J - 1)) || (j == J - 1 && InRange(i, 0)))) return true;
    return false;
  };
  int n = 0;
  for (int i = 0; i < I; ++i)
    for (int j = 0; j < J; ++j)
      if (CS.selected[CellIndex(i, j)] && counted(i, j)) ++n;
  return n;
}

bool ReliefEditor::LockReverse(ControlGrid& CS) {
  const EditRange r = Span(CS);
  for (int j = r.j0; j <= r.j1; ++j)
    for (int i = r.i0; i <= r.i1; ++i) CS.locked[CellIndex(i, j)] = !CS.locked[CellIndex(i, j)];
  return true;
}

void ReliefEditor::SelectAll(ControlGrid& CS, bool b) {
  for (int i = 0; i < CS.columns; ++i)
    for (int j = 0; j < CS.rows; ++j) CS.selected[CellIndex(i, j)] = InRange(i, j) && b;
  SettleSelection(CS);
  SetRangeBox(CS, true);
}

bool ReliefEditor::SelectReverse(ControlGrid& CS) {
  for (int i = 0; i < CS.columns; ++i)
    for (int j = 0; j < CS.rows; ++j) {
      const int k = CellIndex(i, j);
      CS.selected[k] = InRange(i, j) && !CS.selected[k];
    }
  SettleSelection(CS);
  SetRangeBox(CS, true);
  return true;
}

// ---- Snapping ----

// The sculpt-map lattice: N + 1 levels across [-1, 1] (N = 255 at spacing 1).
void ReliefEditor::SnapViewPos(Vec2& q) const {
  const int N = RoundEven(256 / settings().GridSpacing) - 1;
  if (N <= 0) return;
  for (double& v : q) v = RoundEvenD((v + 1) / 2 * N) / N * 2 - 1;
}

// The View Grid lattice (step 1, 4 or 8: 256, 64 or 32 levels) for every
// coordinate of the selected unlocked points.
void ReliefEditor::SnapPoints(ControlGrid& CS) {
  const int g = settings().ViewGridStep;
  if (g <= 0) return;
  const int N = RoundEven(256.0 / g - 1);
  if (N <= 0) return;
  for (int i = 0; i < CS.columns; ++i)
    for (int j = 0; j < CS.rows; ++j) {
      const int k = CellIndex(i, j);
      if (!CS.selected[k] || CS.locked[k]) continue;
      for (double& v : CS.points[k]) v = RoundEvenD(N * (v + 1) / 2) / N * 2 - 1;
    }
}

// ---- Edit Level relocation ----
//
// The grid is cut into blocks of L x L cells from (0, 0); a block some of
// whose corners moved has its other points recomputed from the corners:
//
//   (i0,j1) --- (i1,j1)     1. the two side columns i0 and i1 from their
//      |           |           corners (interpolated, or the lower corner)
//      |           |        2. every row between the side columns
//   (i0,j0) --- (i1,j0)        (interpolated, or the column i0 value)
//
// Locked points are never written. Cells beyond the last whole block stay.
namespace {

template <class SideFn, class RowFn>
void RelocateBlocks(const ControlGrid& CS, EditorShared& e, int L, SideFn side, RowFn row) {
  if (L < 2) return;
  auto fd = [&e](int i, int j) -> Vec2& { return e.viewPos[CellIndex(i, j)]; };
  auto moved = [&e](int i, int j) { return Differs(e.viewPos[CellIndex(i, j)], e.dragStart[CellIndex(i, j)]); };
  for (int bj = 0; bj < (CS.rows - 1) / L; ++bj)
    for (int bi = 0; bi < (CS.columns - 1) / L; ++bi) {
      const int i0 = bi * L, i1 = i0 + L, j0 = bj * L, j1 = j0 + L;
      if (!(moved(i0, j0) || moved(i0, j1) || moved(i1, j0) || moved(i1, j1))) continue;
      for (int ic : {i0, i1})
        for (int t = 1; t < L; ++t)
          if (!CS.locked[CellIndex(ic, j0 + t)]) fd(ic, j0 + t) = side(fd(ic, j0), fd(ic, j1), t);
      for (int c = 0; c <= L; ++c)
        for (int s = 1; s < L; ++s)
          if (!CS.locked[CellIndex(i0 + s, j0 + c)]) fd(i0 + s, j0 + c) = row(fd(i0, j0 + c), fd(i1, j0 + c), s);
    }
}

}  // namespace

void ReliefEditor::RelocateLinear(ControlGrid& CS) {
  const int L = settings().EditLevel;
  auto lerp = [L](const Vec2& a, const Vec2& b, int t) {
    return Vec2{((L - t) * a[0] + t * b[0]) / L, ((L - t) * a[1] + t * b[1]) / L};
  };
  RelocateBlocks(CS, ed(), L, lerp, lerp);
}

void ReliefEditor::RelocateParent(ControlGrid& CS) {
  auto first = [](const Vec2& a, const Vec2&, int) { return a; };
  RelocateBlocks(CS, ed(), settings().EditLevel, first, first);
}

}  // namespace zolt
