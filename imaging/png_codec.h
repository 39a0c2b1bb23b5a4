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
  std::string Comment;        // the same keyed "Comment"
  bool HasAlpha = false;      // an alpha channel or a transparency chunk
};

// Throws ZoltError naming the problem for anything but a sound PNG file.
PngInfo LoadPNGMemory(const std::uint8_t* data, std::size_t size, Bitmap& bitmap,
                       long long maxPixels = kMaxPicturePixels);
PngInfo LoadPNGFile(const std::string& fileName, Bitmap& bitmap);

// withAlpha: an RGBA file, else RGB. author is UTF-8 (stored as Windows-1252).
// A picture of PngBandCount bands (2 MiB of pixels and more) is filtered and
// deflated in row bands on `threads` threads (0: every core), the bands
// joined into one zlib stream; the file's bytes depend on the picture alone,
// never on the thread count.
std::vector<std::uint8_t> EncodePNG(const Bitmap& bitmap, const std::string& author, bool withAlpha,
                                    int threads = 0);
// The same into out (emptied first, its capacity kept: callers that encode
// often reuse one buffer).
void EncodePNGInto(const Bitmap& bitmap, const std::string& author, bool withAlpha, std::vector<std::uint8_t>& out,
                   int threads = 0);
void SavePNGFile(const std::string& fileName, const Bitmap& bitmap, const std::string& author, bool withAlpha);

// The row bands EncodePNG deflates a picture of w x h pixels in: one per MiB
// of filtered rows, rounded down, at least 1 (1: in one piece through libpng).
int PngBandCount(int w, int h, bool withAlpha);
// The banded encoding with `bands` bands (1 up to the picture's height) on
// `threads` threads: the rows filtered as libpng filters them (Up, Average or
// Paeth, whichever sums to the least), each band deflated on its own and
// ended on a byte boundary (an empty stored block), the last one finished,
// the Adler-32 sums of the bands combined, one IDAT chunk per band. Written
// without libpng's deflate, so a single band checks the filtering against it.
void EncodePNGBands(const Bitmap& bitmap, const std::string& author, bool withAlpha, int bands, int threads,
                    std::vector<std::uint8_t>& out);

// Puts a tEXt chunk (key, then text stored as Windows-1252) right after the
// header chunk of encoded PNG data. Throws ZoltError for data without a
// header chunk or a key of no or more than 79 letters.
void AddPNGText(std::vector<std::uint8_t>& png, const std::string& key, const std::string& text);

}  // namespace zolt
