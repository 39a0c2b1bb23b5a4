#pragma once
// Small text builders shared by the OBJ and Collada writers. Numbers always
// use "." whatever the locale.
#include <charconv>
#include <string>

#include "uDbl3D.h"
#include "uNumFmt.h"

namespace zolt {

inline constexpr const char* kCrLf = "\r\n";

inline void AppendInt(std::string& out, long long v) {
  char buf[24];
  auto r = std::to_chars(buf, buf + sizeof buf, v);
  out.append(buf, r.ptr);
}

// " %.Nf" for each value (a leading blank before every number).
inline void AppendFixedList(std::string& out, const double* v, int n, int decimals) {
  for (int k = 0; k < n; ++k) {
    out += ' ';
    out += FormatFixed(v[k], decimals);
  }
}

}  // namespace zolt
