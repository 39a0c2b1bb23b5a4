#pragma once
// Small text builders shared by the OBJ and Collada writers. Numbers always
// use "." whatever the locale.
#include <charconv>
#include <cmath>
#include <cstdint>
#include <string>

#include "geometry.h"
#include "number_format.h"

namespace zolt {

inline constexpr const char* kCrLf = "\r\n";

inline void AppendInt(std::string& out, long long v) {
  char buf[24];
  auto r = std::to_chars(buf, buf + sizeof buf, v);
  out.append(buf, r.ptr);
}

// Appends FormatFixed(v, decimals), the same text, faster: the value is
// scaled and rounded in double precision, and only when the scaled value
// lies too near a rounding tie for that to be certain (or is large or not
// finite) does it go the exact way.
inline void AppendFixed(std::string& out, double v, int decimals) {
  static constexpr double kPow10[] = {1, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8, 1e9};
  static constexpr std::uint64_t kIPow10[] = {1,       10,       100,       1000,       10000,
                                              100000,  1000000,  10000000,  100000000,  1000000000};
  if (decimals >= 0 && decimals <= 9 && std::isfinite(v)) {
    const double s = v * kPow10[decimals];
    // |s| < 1e12: the product is within 1e-4 of the exact one.
    if (std::fabs(s) < 1e12) {
      const double r = std::nearbyint(s);
      if (std::fabs(std::fabs(s - r) - 0.5) > 1e-3) {
        char buf[40];
        char* p = buf;
        if (std::signbit(v)) *p++ = '-';
        const std::uint64_t mag = static_cast<std::uint64_t>(std::fabs(r));
        p = std::to_chars(p, buf + sizeof buf, mag / kIPow10[decimals]).ptr;
        if (decimals > 0) {
          *p++ = '.';
          std::uint64_t frac = mag % kIPow10[decimals];
          for (int k = decimals - 1; k >= 0; --k) {
            p[k] = static_cast<char>('0' + frac % 10);
            frac /= 10;
          }
          p += decimals;
        }
        out.append(buf, p);
        return;
      }
    }
  }
  out += FormatFixed(v, decimals);
}

// " %.Nf" for each value (a leading blank before every number).
inline void AppendFixedList(std::string& out, const double* v, int n, int decimals) {
  for (int k = 0; k < n; ++k) {
    out += ' ';
    AppendFixed(out, v[k], decimals);
  }
}

}  // namespace zolt
