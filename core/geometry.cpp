/*
 * Stateless arithmetic on three-component vectors: triangle normals come from differences, a cross
 * product and normalisation, and zero lengths get a fixed answer instead of a division by zero.
 */
#include "geometry.h"

#include <cmath>
#include <numbers>

namespace zolt {

bool Vec3Equal(const Vec3& a, const Vec3& b) {
  // The negated comparison makes a NaN component count as different.
  for (int k = 0; k < 3; ++k)
    if (!(std::fabs(a[k] - b[k]) <= 0.00001)) return false;
  return true;
}

double Vec3Length(const Vec3& v) { return std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]); }

Vec3 Vec3Add(const Vec3& a, const Vec3& b) { return {a[0] + b[0], a[1] + b[1], a[2] + b[2]}; }

void Vec3AddTo(Vec3& a, const Vec3& b) {
  a[0] += b[0];
  a[1] += b[1];
  a[2] += b[2];
}

Vec3 Vec3Sub(const Vec3& a, const Vec3& b) { return {a[0] - b[0], a[1] - b[1], a[2] - b[2]}; }

Vec3 Vec3Scale(const Vec3& a, double s) { return {a[0] * s, a[1] * s, a[2] * s}; }

double Vec3Dot(const Vec3& a, const Vec3& b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }

Vec3 Vec3Normalize(const Vec3& v) {
  const double len = Vec3Length(v);
  if (!(len > 0)) return {0, 0, 0};
  return {v[0] / len, v[1] / len, v[2] / len};
}

Vec3 Vec3Cross(const Vec3& a, const Vec3& b) {
  return {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
}

Vec3 TriangleNormal(const Vec3& p0, const Vec3& p1, const Vec3& p2) {
  // Swapping p1 and p2 flips the normal: (0,0,0), (1,0,0), (0,1,0) gives (0,0,1). Collinear points
  // give the zero vector.
  return Vec3Normalize(Vec3Cross(Vec3Sub(p1, p0), Vec3Sub(p2, p0)));
}

double Vec3Cos(const Vec3& a, const Vec3& b) {
  const double l = Vec3Length(a) * Vec3Length(b);
  if (l == 0) return 1.0;
  return Vec3Dot(a, b) / l;
}

double Angle2D(double ax, double ay, double bx, double by) {
  const double dx = ax - bx;
  const double dy = ay - by;
  // Coinciding points land here too and give pi / 2, where atan2 would give 0.
  if (dx == 0) return dy < 0 ? -std::numbers::pi / 2 : std::numbers::pi / 2;
  return std::atan2(dy, dx);
}

}  // namespace zolt
