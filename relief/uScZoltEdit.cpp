// The relief editor's edit operations: Align, Rotate and Magnet move the
// selected unlocked points of the editable range in the view and take the
// relief height at their new places; Equal Columns works on the range's
// lines; Equal Intervals, Equal Distance and Smooth on the selection of the
// whole grid (uEqualIntervals.h, uEqualArc.h, uSmooth.h). Every operation
// that changed the grid settles it and rebuilds the range box.
#include <cmath>
#include <numbers>

#include "uEqualArc.h"
#include "uEqualIntervals.h"
#include "uScEditOps.h"
#include "uScZoltBase.h"
#include "uSmooth.h"

namespace zolt {

namespace {

// Every selected unlocked point of the range r goes to the view position
// place(q), q being its current one, at the relief height there.
template <class Place>
void PlaceSelected(const TScZoltBase& z, const TEditRange& r, TCS& CS, Place place) {
  const EditorShared& e = z.doc.ed;
  for (int j = r.j0; j <= r.j1; ++j)
    for (int i = r.i0; i <= r.i1; ++i) {
      const int k = CellIndex(i, j);
      if (CS.SP[k] && !CS.RP[k]) CS.CP[k] = z.FDToCP(place(e.FD[k]), CS.CP[k]);
    }
}

}  // namespace

// Turns the selection about the pivot by degree degrees in the view.
bool TScZoltBase::EditRotate(TCS& CS, double degree) {
  const double a = degree * std::numbers::pi / 180, c = std::cos(a), s = std::sin(a);
  const TDbl2D rp = ed().Rg.rp;
  PlaceSelected(*this, Span(CS), CS, [&](const TDbl2D& q) {
    const double dx = q[0] - rp[0], dy = q[1] - rp[1];
    return TDbl2D{rp[0] + dx * c - dy * s, rp[1] + dx * s + dy * c};
  });
  ScCPSettle(CS);
  RgSet(CS, true);
  return true;
}

// vh = 1: onto the horizontal line through the pivot (the pivot's y);
// vh = 0: onto the vertical line (its x).
bool TScZoltBase::EditAlign(TCS& CS, int vh) {
  const int axis = vh == 0 ? 0 : 1;
  const double v = ed().Rg.rp[axis];
  PlaceSelected(*this, Span(CS), CS, [&](TDbl2D q) {
    q[axis] = v;
    return q;
  });
  ScCPSettle(CS);
  RgSet(CS, true);
  return true;
}

// The whole selection collapses onto the pivot.
bool TScZoltBase::EditMagnet(TCS& CS) {
  const TDbl2D rp = ed().Rg.rp;
  PlaceSelected(*this, Span(CS), CS, [&](const TDbl2D&) { return rp; });
  ScCPSettle(CS);
  RgSet(CS, true);
  return true;
}

// Moves locked points too; settles only when some line had three points.
bool TScZoltBase::EditEQColumn(TCS& CS) {
  if (!EQColumnApply(CS, Span(CS), CMode.X, CMode.Y)) return false;
  ScCPSettle(CS);
  RgSet(CS, true);
  return true;
}

bool TScZoltBase::EditEQColumnCan(const TCS& CS) { return EQColumnCan(CS, Span(CS)); }

bool TScZoltBase::EditEQLine(TCS& CS) {
  if (!EQLineApply(CS)) return false;
  ScCPSettle(CS);
  RgSet(CS, true);
  return true;
}

bool TScZoltBase::EditEQLineCan(const TCS& CS) { return EQLineCan(CS); }

bool TScZoltBase::EditEQDist(TCS& CS) {
  if (!EQDistApply(CS)) return false;
  ScCPSettle(CS);
  RgSet(CS, true);
  return true;
}

bool TScZoltBase::EditEQDistCan(const TCS& CS) { return EQDistCan(CS); }

// FIRType 0 Gauss ("Gauss Radius"), 1 Moving Average, 2 Horizontal and
// 3 Vertical Moving Average. Nothing with fewer than two selected points.
bool TScZoltBase::EditSmooth(TCS& CS, int FIRType) {
  if (CS.Count <= 1 || FIRType < firGauss || FIRType > firVertical) return false;
  SmoothCP(CS, FIRType, settings().GaussRadius);
  ScCPSettle(CS);
  RgSet(CS, true);
  return true;
}

}  // namespace zolt
