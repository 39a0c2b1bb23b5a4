#pragma once
// The largest pictures ZOLT reads: every decoder checks the size a file
// declares against these limits before it allocates anything.
#include <cstdint>
#include <string>

#include "error.h"

namespace zolt {

constexpr long long kMaxPictureSide = 16384;
constexpr long long kMaxPicturePixels = 1LL << 28;

// Throws ZoltError naming the format when a declared size is empty or too large.
// maxPixels lets a caller (the fuzz targets) ask for a lower ceiling.
inline void CheckPictureSize(long long w, long long h, const std::string& format,
                             long long maxPixels = kMaxPicturePixels) {
  if (w <= 0 || h <= 0)
    throw ZoltError("The " + format + " picture has no pixels (" + std::to_string(w) + " x " + std::to_string(h) + ").");
  if (w > kMaxPictureSide || h > kMaxPictureSide || w * h > maxPixels)
    throw ZoltError("The " + format + " picture is too large (" + std::to_string(w) + " x " + std::to_string(h) +
                    "; at most " + std::to_string(kMaxPictureSide) + " pixels on a side and " +
                    std::to_string(maxPixels) + " pixels in all).");
}

}  // namespace zolt
