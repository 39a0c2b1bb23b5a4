#pragma once
// PNG through libpng: every colour type and bit depth is read into 32-bit
// blue-green-red-alpha; writing gives 8-bit RGBA (or RGB) at compression
// level 9 with an "Author" tEXt chunk.
#include <cstdint>
#include <string>
#include <vector>

#include "bitmap.h"
#include "picture_limits.h"

namespace zolt {

struct PngInfo {
  std::string Author;         // the last tEXt/zTXt/iTXt chunk keyed "Author" (UTF-8)
  bool HasAlpha = false;      // an alpha channel or a transparency chunk
};

// Throws ZoltError naming the problem for anything but a sound PNG file.
PngInfo LoadPNGMemory(const std::uint8_t* data, std::size_t size, Bitmap& bitmap,
                       long long maxPixels = kMaxPicturePixels);
PngInfo LoadPNGFile(const std::string& fileName, Bitmap& bitmap);

// withAlpha: an RGBA file, else RGB. author is UTF-8 (stored as Windows-1252).
std::vector<std::uint8_t> EncodePNG(const Bitmap& bitmap, const std::string& author, bool withAlpha);
// The same into out (emptied first, its capacity kept: callers that encode
// often reuse one buffer).
void EncodePNGInto(const Bitmap& bitmap, const std::string& author, bool withAlpha, std::vector<std::uint8_t>& out);
void SavePNGFile(const std::string& fileName, const Bitmap& bitmap, const std::string& author, bool withAlpha);

}  // namespace zolt
