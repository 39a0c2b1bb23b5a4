#pragma once
// JPEG through libjpeg(-turbo): baseline and progressive, grey, colour and
// CMYK files are read; colour files are written at a quality of 1..100.
#include <cstdint>
#include <string>
#include <vector>

#include "uBitmap.h"
#include "uPictureLimits.h"

namespace zolt {

// Throws ZoltError naming the problem (a file that ends early included).
void LoadJPEGMemory(const std::uint8_t* data, std::size_t size, TBitmap& bitmap, long long maxPixels = kMaxPicturePixels);
void LoadJPEGFile(const std::string& fileName, TBitmap& bitmap);

std::vector<std::uint8_t> EncodeJPEG(const TBitmap& bitmap, int quality);
void SaveJPEGFile(const std::string& fileName, const TBitmap& bitmap, int quality);

}  // namespace zolt
