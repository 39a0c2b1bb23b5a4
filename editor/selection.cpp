// Selection, locks and the range box of the grid editor.
#include <algorithm>
#include <cmath>
#include <vector>

#include "grid_editor.h"
#include "grid_init.h"

namespace zolt {

bool GridEditor::Check1(ControlGrid& CS, int x, int y, bool isMulti) {
  const bool r = PickPoint(CS, x, y, isMulti);
  GroupSelect(CS);
  SettleSelection(CS);
  return r;
}

// Rubber band: adds the points inside the rectangle; without isMulti the
// old selection is dropped first. It never deselects what it covers.
void GridEditor::CheckM(ControlGrid& CS, int x0, int y0, int x1, int y1, bool isMulti) {
  if (!isMulti) FlagFill(CS, CS.selected, false);
  if (x0 > x1) std::swap(x0, x1);
  if (y0 > y1) std::swap(y0, y1);
  PickRect(CS, x0, y0, x1, y1);
  GroupSelect(CS);
  SettleSelection(CS);
}

// Selects every member of each group that has a selected point.
void GridEditor::GroupSelect(ControlGrid& CS) {
  std::vector<int> groups;
  for (int i = 0; i < CS.columns; ++i)
    for (int j = 0; j < CS.rows; ++j) {
      const int k = CellIndex(i, j);
      if (CS.selected[k] && CS.group[k] != -1 && std::find(groups.begin(), groups.end(), CS.group[k]) == groups.end())
        groups.push_back(CS.group[k]);
    }
  if (groups.empty()) return;
  for (int i = 0; i < CS.columns; ++i)
    for (int j = 0; j < CS.rows; ++j) {
      const int k = CellIndex(i, j);
      if (std::find(groups.begin(), groups.end(), CS.group[k]) != groups.end()) CS.selected[k] = true;
    }
}

void GridEditor::SettleSelection(ControlGrid& CS) {
  FlagStitch(CS, CS.selected);
  CountSelected(CS);
}

// Re-establishes the seams, then counts the selected points, each copy of a
// seam or pole point once:
//
//   sphere   the two poles + columns 0..I-2 of rows 1..J-2
//   torus    columns 0..I-2 of rows 0..J-2
//   cylinder columns 0..I-2 of every row
//   plane    every point
void GridEditor::CountSelected(ControlGrid& CS) {
  CopySeams(CS, 0);
  const int I = CS.columns, J = CS.rows;
  int n = 0;
  auto count = [&](int i0, int i1, int j0, int j1) {
    for (int i = i0; i <= i1; ++i)
      for (int j = j0; j <= j1; ++j) n += CS.selected[CellIndex(i, j)] ? 1 : 0;
  };
  switch (CS.stitch) {
    case stitchSphere:
      n += CS.selected[CellIndex(0, 0)] ? 1 : 0;
      n += CS.selected[CellIndex(0, J - 1)] ? 1 : 0;
      count(0, I - 2, 1, J - 2);
      break;
    case stitchTorus: count(0, I - 2, 0, J - 2); break;
    case stitchCylinder: count(0, I - 2, 0, J - 1); break;
    default: count(0, I - 1, 0, J - 1); break;
  }
  CS.Count = n;
}

void GridEditor::LockSelected(ControlGrid& CS, bool v) {
  for (int i = 0; i < CS.columns; ++i)
    for (int j = 0; j < CS.rows; ++j)
      if (CS.selected[CellIndex(i, j)]) CS.locked[CellIndex(i, j)] = v;
}

// Selecting (or locking) one copy of a seam point does the same to all its
// copies: the pole rows of a sphere, row J-1 and row 0 of a torus, column
// I-1 and column 0 of every closed type.
void GridEditor::FlagStitch(const ControlGrid& CS, bool (&F)[kGridSlots]) {
  const int I = CS.columns, J = CS.rows;
  if (CS.stitch == stitchSphere) {
    for (int j : {0, J - 1}) {
      bool any = false;
      for (int i = 0; i < I; ++i) any = any || F[CellIndex(i, j)];
      for (int i = 0; i < I; ++i) F[CellIndex(i, j)] = any;
    }
  }
  if (CS.stitch == stitchTorus) {
    for (int i = 0; i < I; ++i) {
      const bool v = F[CellIndex(i, 0)] || F[CellIndex(i, J - 1)];
      F[CellIndex(i, 0)] = F[CellIndex(i, J - 1)] = v;
    }
  }
  if (CS.stitch != stitchPlane) {
    for (int j = 0; j < J; ++j) {
      const bool v = F[CellIndex(0, j)] || F[CellIndex(I - 1, j)];
      F[CellIndex(0, j)] = F[CellIndex(I - 1, j)] = v;
    }
  }
}

void GridEditor::FlagFill(const ControlGrid& CS, bool (&F)[kGridSlots], bool v) {
  for (int i = 0; i < CS.columns; ++i)
    for (int j = 0; j < CS.rows; ++j) F[CellIndex(i, j)] = v;
}

// ---- Range box ----

// The bounding box of the selected points; with fewer than two selected
// points there is no box and rangeBox keeps its old value.
void GridEditor::SetRangeBox(ControlGrid& CS, bool withPivot) {
  if (CS.Count < 2) return;
  RangeCorners& rg = ed().rangeBox;
  double x0 = 2, y0 = 2, x1 = -2, y1 = -2;
  for (int i = 0; i < CS.columns; ++i)
    for (int j = 0; j < CS.rows; ++j) {
      const int k = CellIndex(i, j);
      if (!CS.selected[k]) continue;
      const Vec2 q = ToViewPos(CS.points[k]);
      x0 = std::min(x0, q[0]), y0 = std::min(y0, q[1]);
      x1 = std::max(x1, q[0]), y1 = std::max(y1, q[1]);
    }
  rg.r00 = {x0, y0};
  rg.r11 = {x1, y1};
  PlaceRangeCorners();
  if (withPivot) {
    // A box narrower than one height cell keeps its pivot on its first side.
    const double cell = 1 / 127.5;
    rg.pivot[0] = std::fabs(x0 - x1) <= cell ? x0 : (x0 + x1) / 2;
    rg.pivot[1] = std::fabs(y0 - y1) <= cell ? y0 : (y0 + y1) / 2;
    ed().rangeBoxStart = rg;
  }
}

void GridEditor::PlaceRangeCorners() {
  RangeCorners& rg = ed().rangeBox;
  rg.r01 = {rg.r11[0], rg.r00[1]};
  rg.r10 = {rg.r00[0], rg.r11[1]};
}

// Which handle of the range box is at the pixel (x, y):
//
//   1 ----- 5 ----- 3       -1 not near the box
//   |               |        0 inside, or within 3P pixels outside: move
//   7      10       8        9 between 3P and 6P pixels outside: rotate
//   |               |       10 the pivot
//   2 ----- 6 ----- 4       (P = "Pointer Size" in device pixels)
//
// A box flat in one axis offers no corners and no handles that scale along
// that axis; a box flat in both offers only the move.
int GridEditor::RangeHandleAt(int x, int y) const {
  const int P = PointerPixels();
  const RangeCorners& rg = ed().rangeBox;
  const Rect2D A = ScreenRectToView(x - P, y - P, x + P, y + P);
  const Rect2D B = ScreenRectToView(x - 6 * P, y - 6 * P, x + 6 * P, y + 6 * P);
  const Rect2D C = ScreenRectToView(x - 3 * P, y - 3 * P, x + 3 * P, y + 3 * P);
  auto inA = [&](const Vec2& p) {
    return A.lo[0] <= p[0] && p[0] <= A.hi[0] && A.lo[1] <= p[1] && p[1] <= A.hi[1];
  };
  auto overlaps = [&](const Rect2D& r) {
    return !(rg.r00[0] > r.hi[0] || r.lo[0] > rg.r11[0] || rg.r00[1] > r.hi[1] || r.lo[1] > rg.r11[1]);
  };
  auto mid = [](const Vec2& a, const Vec2& b) { return Vec2{(a[0] + b[0]) / 2, (a[1] + b[1]) / 2}; };
  const bool flatX = std::fabs(rg.r00[0] - rg.r11[0]) <= 0.00001;
  const bool flatY = std::fabs(rg.r00[1] - rg.r11[1]) <= 0.00001;

  if (!(flatX && flatY) && inA(rg.pivot)) return 10;
  if (!overlaps(B)) return -1;
  if (flatX && flatY) return inA(rg.r00) ? 0 : -1;
  if (!flatX && !flatY) {
    if (inA(rg.r11)) return 4;
    if (inA(rg.r00)) return 1;
    if (inA(rg.r01)) return 3;
    if (inA(rg.r10)) return 2;
  }
  if (!flatY) {
    if (inA(mid(rg.r00, rg.r01))) return 5;
    if (inA(mid(rg.r10, rg.r11))) return 6;
  }
  if (!flatX) {
    if (inA(mid(rg.r00, rg.r10))) return 7;
    if (inA(mid(rg.r01, rg.r11))) return 8;
  }
  return overlaps(C) ? 0 : 9;
}

// The handle under the pixel with the modifiers applied: Ctrl turns a scale
// handle into a scale about the centre (+100), Ctrl+Shift a corner into a
// bilinear corner move (+200); Alt offers no handle.
int GridEditor::DragModeAt(ControlGrid& CS, ShiftState Shift, int x, int y) {
  if (CS.Count <= 1) return -1;
  if (Shift.shift && Shift.ctrl) {
    const int h = RangeHandleAt(x, y);
    return (h >= 1 && h <= 4) ? h + 200 : h;
  }
  if (Shift.alt) return -1;
  const int h = RangeHandleAt(x, y);
  return (h >= 1 && h <= 8 && Shift.ctrl) ? h + 100 : h;
}

std::optional<CursorKind> GridEditor::MouseHover(ControlGrid& CS, ShiftState Shift, int X, int Y) {
  if (ed().dragMode != -1) return std::nullopt;
  if (Shift.space) return crHand1;
  switch (DragModeAt(CS, Shift, X, Y)) {
    case 0: return crSizeAll;
    case 1: case 4: return crSizeNWSE;
    case 2: case 3: return crSizeNESW;
    case 5: case 6: return crSizeNS;
    case 7: case 8: return crSizeWE;
    case 9: return crRoturn;
    case 101: case 104: return crBtNWSE;
    case 102: case 103: return crBtNESW;
    case 105: case 106: return crBtNS;
    case 107: case 108: return crBtEW;
    case 201: case 204: return crRoNWSE;
    case 202: case 203: return crRoNESW;
    default: return crDefault;
  }
}

}  // namespace zolt
