#pragma once
// PNG through libpng: every colour type and bit depth is read into 32-bit
// blue-green-red-alpha; writing gives 8-bit RGBA (or RGB) at compression
// level 9 with an "Author" tEXt chunk.
#include <cstdint>
#include <string>
#include <vector>

#include "uBitmap.h"
#include "uPictureLimits.h"

namespace zolt {

struct TPNGInfo {
  std::string Author;         // the last tEXt/zTXt/iTXt chunk keyed "Author" (UTF-8)
  bool HasAlpha = false;      // an alpha channel or a transparency chunk
};

// Throws ZoltError naming the problem for anything but a sound PNG file.
TPNGInfo LoadPNGMemory(const std::uint8_t* data, std::size_t size, TBitmap& bitmap,
                       long long maxPixels = kMaxPicturePixels);
TPNGInfo LoadPNGFile(const std::string& fileName, TBitmap& bitmap);

// withAlpha: an RGBA file, else RGB. author is UTF-8 (stored as Windows-1252).
std::vector<std::uint8_t> EncodePNG(const TBitmap& bitmap, const std::string& author, bool withAlpha);
// The same into out (emptied first, its capacity kept: callers that encode
// often reuse one buffer).
void EncodePNGInto(const TBitmap& bitmap, const std::string& author, bool withAlpha, std::vector<std::uint8_t>& out);
void SavePNGFile(const std::string& fileName, const TBitmap& bitmap, const std::string& author, bool withAlpha);

}  // namespace zolt
