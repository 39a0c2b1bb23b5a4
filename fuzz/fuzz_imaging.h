#pragma once
// Shared by the picture fuzz targets: the pixel ceiling that keeps one input
// from asking for gigabytes, and the round-trip check of our own writers.
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "bitmap.h"

namespace zolt::fuzz {

// 4 Mi pixels (16 MiB): large enough for every code path, small enough that
// no declared size stalls the fuzzer.
constexpr long long kFuzzMaxPixels = 1LL << 22;

inline void RequireSame(const Bitmap& a, const Bitmap& b, const char* what) {
  if (a.Width() != b.Width() || a.Height() != b.Height() ||
      std::memcmp(a.Bits(), b.Bits(), static_cast<std::size_t>(a.Width()) * a.Height() * 4) != 0) {
    std::fprintf(stderr, "%s: the written picture does not read back the same\n", what);
    std::abort();
  }
}

}  // namespace zolt::fuzz
