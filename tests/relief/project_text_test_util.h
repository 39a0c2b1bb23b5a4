#pragma once
// Shared pieces of the project text tests: building texts line by line and
// taking written ones apart.
#include <string>
#include <vector>

#include "error.h"
#include "project_text.h"
#include "relief_test_util.h"

namespace zolt::test {

// The kind of a project text is its type.
inline ProjectType KindOf(ProjectType t) { return t; }

// Runs a project text reading: 0 when it read, -1 when it threw, its message
// (the reason, never empty) then in *err; *err empty on success.
template <class Read>
int Reading(Read&& read, std::string* err = nullptr) {
  try {
    read();
  } catch (const ZoltError& e) {
    if (err) *err = e.what();
    return std::string(e.what()).empty() ? -2 : -1;
  }
  if (err) err->clear();
  return 0;
}

// The lines of a text, split at CR LF (a line without its CR LF ends the text).
inline std::vector<std::string> SplitCRLF(const std::string& text) {
  std::vector<std::string> out;
  std::size_t k = 0;
  while (k < text.size()) {
    std::size_t e = text.find("\r\n", k);
    if (e == std::string::npos) e = text.size();
    out.push_back(text.substr(k, e - k));
    k = e + 2;
  }
  return out;
}

inline std::string JoinCRLF(const std::vector<std::string>& lines) {
  std::string s;
  for (const std::string& l : lines) s += l + "\r\n";
  return s;
}

// Two upper-case hex digits.
inline std::string Hex2(int v) {
  static const char* d = "0123456789ABCDEF";
  return {d[(v >> 4) & 15], d[v & 15]};
}

// A height line of 256 cells of value v.
inline std::string HeightLine(int v) {
  std::string s;
  for (int x = 0; x < 256; ++x) s += Hex2(v);
  return s;
}

// The smallest grid each type can hold: its editable range needs two
// columns and two rows (Normal 0..I-7 x 2..J-3, Plane 0..I-1 x 0..J-1,
// Plane with border 1..I-2 x 1..J-2, Half Cylinder 0..(I-1)/2 x 0..J-1,
// Half Sphere 0..(I-1)/2 x 2..J-3).
struct TypeMin {
  ProjectType t;
  int I, J;
};
inline constexpr TypeMin kTypeMins[] = {
    {ntSphere, 8, 6}, {ntPlane1, 2, 2}, {ntPlane2, 4, 4}, {ntHCylin, 3, 2}, {ntHSpher, 3, 6},
};

}  // namespace zolt::test
