/*
 * Converts numbers to and from text with to_chars and from_chars, which ignore the locale.
 * Formatting yields text for any value, while a parse must consume its whole token or gives
 * nothing.
 */
#include "number_format.h"

#include <charconv>
#include <cmath>
#include <cstdio>

namespace zolt {

std::string FormatFixed(double v, int decimals) {
  if (!std::isfinite(v)) v = 0;
  // The largest double has 309 integer digits, so about 89 decimals still fit; text that overruns
  // the buffer becomes "0".
  char buf[400];
  auto r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed, decimals);
  if (r.ec != std::errc()) return "0";
  std::string s(buf, r.ptr);
  // printf prints negative zero as "-0.00000"; so do we, which keeps output
  // identical to the C library's "%.*f".
  return s;
}

std::optional<double> ParseNumber(const std::string& token) {
  std::string t = token;
  for (char& c : t)
    if (c == ',') c = '.';
  std::size_t start = (!t.empty() && t[0] == '+') ? 1 : 0;
  if (start >= t.size()) return std::nullopt;
  double v = 0;
  auto r = std::from_chars(t.data() + start, t.data() + t.size(), v);
  // "1,5" gives 1.5, but "1,234.5" turns into "1.234.5" and is rejected.
  if (r.ec != std::errc() || r.ptr != t.data() + t.size()) return std::nullopt;
  return v;
}

std::optional<int> ParseInt(const std::string& token) {
  std::size_t start = (!token.empty() && token[0] == '+') ? 1 : 0;
  if (start >= token.size()) return std::nullopt;
  int v = 0;
  auto r = std::from_chars(token.data() + start, token.data() + token.size(), v);
  if (r.ec != std::errc() || r.ptr != token.data() + token.size()) return std::nullopt;
  return v;
}

}  // namespace zolt
