#pragma once
// Rounding used throughout ZOLT: nearest integer, halves to the even neighbour.
#include <cmath>
#include <climits>

namespace zolt {

// Round to nearest, ties to even, as a double (no range limit).
inline double RoundEvenD(double x) { return std::nearbyint(x); }

// Round to nearest, ties to even, as an int. Values outside the int range
// (and NaN) saturate instead of invoking undefined behaviour.
inline int RoundEven(double x) {
  if (!(x == x)) return 0;
  double r = std::nearbyint(x);
  if (r >= 2147483647.0) return INT_MAX;
  if (r <= -2147483648.0) return INT_MIN;
  return static_cast<int>(r);
}

}  // namespace zolt
