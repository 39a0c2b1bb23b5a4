/*
 * Stateless arithmetic on vectors of three doubles, plus one angle function for 2-D points; the
 * triangle normal chains subtraction, cross product and normalizing.
 */
#include "uDbl3D.h"

#include <cmath>
#include <numbers>

namespace zolt {

bool D3Equal(const TDbl3D& a, const TDbl3D& b) {
  // Written as a negated <= so that a NaN difference makes the vectors unequal.
  for (int k = 0; k < 3; ++k)
    if (!(std::fabs(a[k] - b[k]) <= 0.00001)) return false;
  return true;
}

double D3Length(const TDbl3D& v) { return std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]); }

TDbl3D D3Add(const TDbl3D& a, const TDbl3D& b) { return {a[0] + b[0], a[1] + b[1], a[2] + b[2]}; }

void D3AddTo(TDbl3D& a, const TDbl3D& b) {
  a[0] += b[0];
  a[1] += b[1];
  a[2] += b[2];
}

TDbl3D D3Sub(const TDbl3D& a, const TDbl3D& b) { return {a[0] - b[0], a[1] - b[1], a[2] - b[2]}; }

TDbl3D D3Scale(const TDbl3D& a, double s) { return {a[0] * s, a[1] * s, a[2] * s}; }

double D3Dot(const TDbl3D& a, const TDbl3D& b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }

TDbl3D D3Normalize(const TDbl3D& v) {
  const double len = D3Length(v);
  // The negated test catches a NaN length as well as zero, which would otherwise be divided by.
  if (!(len > 0)) return {0, 0, 0};
  return {v[0] / len, v[1] / len, v[2] / len};
}

TDbl3D D3Cross(const TDbl3D& a, const TDbl3D& b) {
  return {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
}

// Corner order sets the sign: (0,0,0), (1,0,0), (0,1,0) gives (0,0,1), and swapping the last two
// gives (0,0,-1).
TDbl3D D3TriNormal(const TDbl3D& p0, const TDbl3D& p1, const TDbl3D& p2) {
  return D3Normalize(D3Cross(D3Sub(p1, p0), D3Sub(p2, p0)));
}

double D3Cos(const TDbl3D& a, const TDbl3D& b) {
  const double l = D3Length(a) * D3Length(b);
  if (l == 0) return 1.0;
  return D3Dot(a, b) / l;
}

double D2Angle(double ax, double ay, double bx, double by) {
  const double dx = ax - bx;
  const double dy = ay - by;
  // Equal points also end here and give +pi/2, where atan2(0, 0) would give 0.
  if (dx == 0) return dy < 0 ? -std::numbers::pi / 2 : std::numbers::pi / 2;
  return std::atan2(dy, dx);
}

}  // namespace zolt
