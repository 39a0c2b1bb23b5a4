#pragma once
// Photoshop PSD: reads the merged image of 8-bit RGB, 8-bit grey and 1-bit
// bitmap-mode files (raw or PackBits); writes 8-bit RGB files with PackBits.
#include <cstdint>
#include <string>
#include <vector>

#include "bitmap.h"
#include "picture_limits.h"

namespace zolt {

// The header fields of a PSD file that decide how it is read.
struct PsdFile {
  std::uint16_t ColorMode = 0;
  std::uint16_t Depth = 0;
  std::uint16_t Channels = 0;
  std::int32_t Width = 0;
  std::int32_t Height = 0;
};

// Reads the merged image. Throws ZoltError, leaving the bitmap untouched, for
// a file of a kind we do not read (another signature, version, depth or
// colour mode, colour mode data, a depth that does not fit the mode; the
// message says which) and for a broken file of a kind we read (data that ends
// early, PackBits rows that overrun, an oversized picture).
void LoadPSDMemory(const std::uint8_t* data, std::size_t size, Bitmap& bitmap,
                   long long maxPixels = kMaxPicturePixels);
void LoadPSDFile(const std::string& fileName, Bitmap& bitmap);

// Throws ZoltError for a picture wider or higher than 30000 pixels (the
// format's limit).
std::vector<std::uint8_t> EncodePSD(const Bitmap& bitmap);
bool SavePSDFile(const std::string& fileName, const Bitmap& bitmap);

// PackBits: appends the encoding of one row to out.
void PackBits(const std::uint8_t* row, std::size_t n, std::vector<std::uint8_t>& out);
// Decodes src into exactly n bytes of dst. Throws ZoltError when a packet
// would overrun the row or the source ends before the row is full. The header
// byte 128 is skipped, as the published scheme says.
void UnpackBits(const std::uint8_t* src, std::size_t srcSize, std::uint8_t* dst, std::size_t n);

}  // namespace zolt
