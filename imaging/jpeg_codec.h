#pragma once
// JPEG through libjpeg(-turbo): baseline and progressive, grey, colour and
// CMYK files are read; colour files are written at a quality of 1..100.
#include <cstdint>
#include <string>
#include <vector>

#include "bitmap.h"
#include "picture_limits.h"

namespace zolt {

// Throws ZoltError naming the problem (a file that ends early included).
void LoadJPEGMemory(const std::uint8_t* data, std::size_t size, Bitmap& bitmap, long long maxPixels = kMaxPicturePixels);
void LoadJPEGFile(const std::string& fileName, Bitmap& bitmap);

std::vector<std::uint8_t> EncodeJPEG(const Bitmap& bitmap, int quality);
void SaveJPEGFile(const std::string& fileName, const Bitmap& bitmap, int quality);

}  // namespace zolt
