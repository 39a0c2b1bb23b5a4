#pragma once
// Transforms of the range box and of the points inside it during a drag.
//
//   r00 ------ r01        x grows to the right, y downwards;
//    |          |         r00 = (min x, min y), r11 = (max x, max y),
//    |    pivot    |         r01 = (r11.x, r00.y), r10 = (r00.x, r11.y),
//    |          |         pivot the pivot.
//   r10 ------ r11
//
// A RangeFitFn computes the transform parameters from the box as it was when
// the drag started (start), the drag mode, the press point p0 and the current
// point p1 (both 2-D editing positions); a RangeMapFn maps one 2-D point
// with those parameters.
#include "geometry.h"
#include "editor_state.h"

namespace zolt {

using RangeFitFn = void (*)(RangeTransform& t, const RangeCorners& start, int mode, const Vec2& p0, const Vec2& p1,
                         bool snap, double step);
using RangeMapFn = Vec2 (*)(const RangeTransform& t, const Vec2& p);

// Modes 1..8: scale from a corner or edge handle, the opposite side fixed.
// Mode 9: rotate about start.pivot by the angle between the directions to p0 and to
// p1; with snap, the angle becomes a whole multiple of step.
void FTransScale(RangeTransform& t, const RangeCorners& start, int mode, const Vec2& p0, const Vec2& p1, bool snap,
                 double step);
// Modes 101..108: scale about the centre of the box.
void FTransCenter(RangeTransform& t, const RangeCorners& start, int mode, const Vec2& p0, const Vec2& p1, bool snap,
                  double step);
// Modes 201..204: carry one corner (r00, r10, r01, r11) onto p1, the
// opposite corner fixed (bilinear).
void FTransCorner(RangeTransform& t, const RangeCorners& start, int mode, const Vec2& p0, const Vec2& p1, bool snap,
                  double step);

// The affine map: matrix (m11 m12 / m21 m22) about the anchor (ox, oy).
Vec2 RangeTransAffine(const RangeTransform& t, const Vec2& p);
// The bilinear map that keeps the anchor corner (ax, ay) and its two
// neighbours and carries the fourth corner onto the anchor + (mx, my).
Vec2 RangeTransBilinear(const RangeTransform& t, const Vec2& p);

}  // namespace zolt
