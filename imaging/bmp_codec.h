#pragma once
// Windows BMP: reads 1-, 4- and 8-bit palette files and 16-, 24- and 32-bit
// files, uncompressed or with bit fields (8- and 4-bit files also run-length
// encoded), stored bottom-up or top-down, with
// any header version (OS/2 core, 40, 52, 56, 108 or 124 bytes). Writes 32-bit
// files with a version 4 header and bit fields (alpha mask when the alpha is
// meaningful).
#include <cstdint>
#include <string>
#include <vector>

#include "bitmap.h"
#include "picture_limits.h"

namespace zolt {

// Returns whether the file carries meaningful alpha: an alpha bit field, or a
// plain 32-bit file whose fourth bytes are not all zero (older writers leave
// them zero and mean "opaque"). Throws ZoltError naming the problem.
bool LoadBMPMemory(const std::uint8_t* data, std::size_t size, Bitmap& bitmap, long long maxPixels = kMaxPicturePixels);
bool LoadBMPFile(const std::string& fileName, Bitmap& bitmap);

std::vector<std::uint8_t> EncodeBMP(const Bitmap& bitmap, bool withAlpha);
void SaveBMPFile(const std::string& fileName, const Bitmap& bitmap, bool withAlpha);

}  // namespace zolt
