// The relief editor's edit operations: Align, Rotate and Magnet move the
// selected unlocked points of the editable range in the view and take the
// relief height at their new places; Equal Columns works on the range's
// lines; Equal Intervals, Equal Distance and Smooth on the selection of the
// whole grid (equal_intervals.h, equal_arc.h, smooth.h). Every operation
// that changed the grid settles it and rebuilds the range box.
#include <cmath>
#include <numbers>

#include "equal_arc.h"
#include "equal_intervals.h"
#include "edit_ops.h"
#include "relief_editor.h"
#include "smooth.h"

namespace zolt {

namespace {

// Every selected unlocked point of the range r goes to the view position
// place(q), q being its current one, at the relief height there.
template <class Place>
void PlaceSelected(const ReliefEditor& z, const EditRange& r, ControlGrid& CS, Place place) {
  const EditorShared& e = z.doc.ed;
  for (int j = r.j0; j <= r.j1; ++j)
    for (int i = r.i0; i <= r.i1; ++i) {
      const int k = CellIndex(i, j);
      if (CS.selected[k] && !CS.locked[k]) CS.points[k] = z.ToPoint(place(e.viewPos[k]), CS.points[k]);
    }
}

}  // namespace

// Turns the selection about the pivot by degree degrees in the view.
bool ReliefEditor::EditRotate(ControlGrid& CS, double degree) {
  const double a = degree * std::numbers::pi / 180, c = std::cos(a), s = std::sin(a);
  const Vec2 pivot = ed().rangeBox.pivot;
  PlaceSelected(*this, Span(CS), CS, [&](const Vec2& q) {
    const double dx = q[0] - pivot[0], dy = q[1] - pivot[1];
    return Vec2{pivot[0] + dx * c - dy * s, pivot[1] + dx * s + dy * c};
  });
  SettlePoints(CS);
  SetRangeBox(CS, true);
  return true;
}

// vh = 1: onto the horizontal line through the pivot (the pivot's y);
// vh = 0: onto the vertical line (its x).
bool ReliefEditor::EditAlign(ControlGrid& CS, int vh) {
  const int axis = vh == 0 ? 0 : 1;
  const double v = ed().rangeBox.pivot[axis];
  PlaceSelected(*this, Span(CS), CS, [&](Vec2 q) {
    q[axis] = v;
    return q;
  });
  SettlePoints(CS);
  SetRangeBox(CS, true);
  return true;
}

// The whole selection collapses onto the pivot.
bool ReliefEditor::EditMagnet(ControlGrid& CS) {
  const Vec2 pivot = ed().rangeBox.pivot;
  PlaceSelected(*this, Span(CS), CS, [&](const Vec2&) { return pivot; });
  SettlePoints(CS);
  SetRangeBox(CS, true);
  return true;
}

// Moves locked points too; settles only when some line had three points.
bool ReliefEditor::EditEQColumn(ControlGrid& CS) {
  if (!EQColumnApply(CS, Span(CS), CMode.X, CMode.Y)) return false;
  SettlePoints(CS);
  SetRangeBox(CS, true);
  return true;
}

bool ReliefEditor::EditEQColumnCan(const ControlGrid& CS) { return EQColumnCan(CS, Span(CS)); }

bool ReliefEditor::EditEQLine(ControlGrid& CS) {
  if (!EQLineApply(CS)) return false;
  SettlePoints(CS);
  SetRangeBox(CS, true);
  return true;
}

bool ReliefEditor::EditEQLineCan(const ControlGrid& CS) { return EQLineCan(CS); }

bool ReliefEditor::EditEQDist(ControlGrid& CS) {
  if (!EQDistApply(CS)) return false;
  SettlePoints(CS);
  SetRangeBox(CS, true);
  return true;
}

bool ReliefEditor::EditEQDistCan(const ControlGrid& CS) { return EQDistCan(CS); }

// FIRType 0 Gauss ("Gauss Radius"), 1 Moving Average, 2 Horizontal and
// 3 Vertical Moving Average. Nothing with fewer than two selected points.
bool ReliefEditor::EditSmooth(ControlGrid& CS, int FIRType) {
  if (CS.Count <= 1 || FIRType < firGauss || FIRType > firVertical) return false;
  SmoothPoints(CS, FIRType, settings().GaussRadius);
  SettlePoints(CS);
  SetRangeBox(CS, true);
  return true;
}

}  // namespace zolt
