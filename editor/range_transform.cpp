/*
 * Turns the drag of a range box handle into transform parameters, then maps single points with
 * them. The scale, rotate and centre fits fill the matrix and anchor that RangeTransAffine reads;
 * the corner fit fills the separate set that RangeTransBilinear reads. A fit leaves the other set
 * untouched, so each must be paired with its own map. Parameters come from the box at the start,
 * never from the previous result.
 */
#include "range_transform.h"

#include <cmath>

#include "rounding.h"

namespace zolt {

void FTransScale(RangeTransform& t, const RangeCorners& start, int mode, const Vec2& p0, const Vec2& p1, bool snap,
                 double step) {
  const double x0 = start.r00[0], y0 = start.r00[1], x1 = start.r11[0], y1 = start.r11[1];
  t.angle = 0;
  t.m12 = t.m21 = 0;
  // The factor of a handle is how far the mouse is from the fixed side,
  // relative to the box size; past the fixed side it turns negative (mirror).
  const double left = (x1 - p1[0]) / (x1 - x0);    // fixed right side
  const double right = (p1[0] - x0) / (x1 - x0);   // fixed left side
  const double top = (y1 - p1[1]) / (y1 - y0);     // fixed bottom side
  const double bottom = (p1[1] - y0) / (y1 - y0);  // fixed top side
  switch (mode) {
    case 1: t.m11 = left, t.m22 = top, t.ox = x1, t.oy = y1; break;
    case 2: t.m11 = left, t.m22 = bottom, t.ox = x1, t.oy = y0; break;
    case 3: t.m11 = right, t.m22 = top, t.ox = x0, t.oy = y1; break;
    case 4: t.m11 = right, t.m22 = bottom, t.ox = x0, t.oy = y0; break;
    // With a factor of 1 the anchor cancels out on that axis, so x0 is an arbitrary choice.
    case 5: t.m11 = 1, t.m22 = top, t.ox = x0, t.oy = y1; break;
    case 6: t.m11 = 1, t.m22 = bottom, t.ox = x0, t.oy = y0; break;
    case 7: t.m11 = left, t.m22 = 1, t.ox = x1, t.oy = y0; break;
    case 8: t.m11 = right, t.m22 = 1, t.ox = x0, t.oy = y0; break;
    case 9: {
      const Vec2& c = start.pivot;
      double a = Angle2D(p1[0], p1[1], c[0], c[1]) - Angle2D(p0[0], p0[1], c[0], c[1]);
      // An angle of 0.43 with step 0.2 gives 2.15 steps, rounded to 2, hence 0.4.
      if (snap && step > 0) a = RoundEvenD(a / step) * step;
      t.m11 = std::cos(a), t.m12 = -std::sin(a);
      t.m21 = std::sin(a), t.m22 = std::cos(a);
      t.ox = c[0], t.oy = c[1];
      t.angle = a;
      break;
    }
    default: t.m11 = t.m22 = 1, t.ox = x0, t.oy = y0; break;
  }
}

void FTransCenter(RangeTransform& t, const RangeCorners& start, int mode, const Vec2&, const Vec2& p1, bool, double) {
  const double x0 = start.r00[0], y0 = start.r00[1], x1 = start.r11[0], y1 = start.r11[1];
  const double cx = (x0 + x1) / 2, cy = (y0 + y1) / 2;
  t.angle = 0;
  t.m12 = t.m21 = 0;
  t.ox = cx, t.oy = cy;
  // Both sides move: for a box from 0 to 4 and the mouse at 3, R is 0.5 and the box becomes 1 to
  // 3.
  const double R = (p1[0] - cx) / (x1 - cx);
  const double L = (cx - p1[0]) / (cx - x0);
  const double B = (p1[1] - cy) / (y1 - cy);
  const double T = (cy - p1[1]) / (cy - y0);
  switch (mode) {
    case 101: t.m11 = L, t.m22 = T; break;
    case 102: t.m11 = L, t.m22 = B; break;
    case 103: t.m11 = R, t.m22 = T; break;
    case 104: t.m11 = R, t.m22 = B; break;
    case 105: t.m11 = 1, t.m22 = T; break;
    case 106: t.m11 = 1, t.m22 = B; break;
    case 107: t.m11 = L, t.m22 = 1; break;
    case 108: t.m11 = R, t.m22 = 1; break;
    default: t.m11 = t.m22 = 1; break;
  }
}

void FTransCorner(RangeTransform& t, const RangeCorners& start, int mode, const Vec2&, const Vec2& p1, bool, double) {
  const double x0 = start.r00[0], y0 = start.r00[1], x1 = start.r11[0], y1 = start.r11[1];
  t.angle = 0;
  Vec2 a{};
  switch (mode) {
    // W and H are signed from the anchor towards the dragged corner, so dx / W and dy / H run from
    // 0 to 1 across the box.
    case 201: a = start.r11, t.W = x0 - x1, t.H = y0 - y1; break;
    case 202: a = start.r01, t.W = x0 - x1, t.H = y1 - y0; break;
    case 203: a = start.r10, t.W = x1 - x0, t.H = y0 - y1; break;
    default: a = start.r00, t.W = x1 - x0, t.H = y1 - y0; break;  // 204
  }
  t.ax = a[0], t.ay = a[1];
  t.mx = p1[0] - a[0], t.my = p1[1] - a[1];
}

Vec2 RangeTransAffine(const RangeTransform& t, const Vec2& p) {
  const double dx = p[0] - t.ox, dy = p[1] - t.oy;
  return {t.ox + t.m11 * dx + t.m12 * dy, t.oy + t.m21 * dx + t.m22 * dy};
}

Vec2 RangeTransBilinear(const RangeTransform& t, const Vec2& p) {
  const double dx = p[0] - t.ax, dy = p[1] - t.ay;
  const double wh = t.W * t.H;
  // The fourth corner's shift is weighted by (dx / W) * (dy / H), which is 0 along both sides
  // through the anchor. With W = 2, H = 1, mx = 3, my = 1, the centre's x offset goes from 1 to
  // 1.25, a quarter of the corner's shift.
  return {t.ax + dx * (wh - t.W * dy + t.mx * dy) / wh, t.ay + dy * (wh - t.H * dx + t.my * dx) / wh};
}

}  // namespace zolt
