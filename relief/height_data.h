#pragma once
// Whole-layer operations on height data (core/height_store.h): fill, invert,
// normalise, load from pictures and RAW terrain files, save as a grey picture,
// the text lines of a project file, and the extent of the non-background part.
//
// A layer is the address of its 65,536 bytes; cell (x, y) is byte x * 256 + y
// (x the picture column, y the row, 0 = top left).
#include <cstdint>
#include <string>
#include <vector>

#include "bitmap.h"
#include "file_set.h"
#include "height_store.h"
#include "save_report.h"
#include "settings.h"

namespace zolt {

constexpr std::uint8_t kHeightFillValue = 100;
constexpr long long kRawFileSize = 851968;  // 256 x 256 pixels of 13 bytes
constexpr int kRawPixelBytes = 13;
constexpr int kRawRowBytes = 256 * kRawPixelBytes;  // 3,328

// Every cell := 100.
void FillHeights(std::uint8_t* layer);
// Both layers := 100.
void ResetHeights(HeightData& hd);
// Every cell v := 255 - v.
void InvertHeights(std::uint8_t* layer);
// The brightness of a pixel (blue, green, red, alpha bytes):
// round(0.299 R + 0.587 G + 0.114 B), halves to even. A grey pixel's is its grey.
std::uint8_t Brightness(const std::uint8_t* px);
// Cell (x, y) := brightness of pixel (x, y). The bitmap must be 256 x 256
// (ZoltError otherwise; the layer is then untouched).
void HeightsFromBitmap(const Bitmap& bmp, std::uint8_t* layer);
// Stretches the heights strictly between 0 and 255 onto 1..254:
//   low  = smallest value above 0, high = largest value below 255,
//   v   := round((v - low) / (high - low) * 253) + 1   (halves to even).
// 0 and 255 stay. When all such cells share one value (high = low) they stay
// as they are.
void NormalizeHeights(std::uint8_t* layer);

// Loads a picture (any format the picture class reads) as heights: the layer
// is first filled with 100; a picture other than 256 x 256 is resampled with
// the nearest-neighbour filter; the pixels' brightness becomes the heights;
// normalised when settings.HeightDataNormalized. A file that gives no image
// (unknown extension, empty picture) throws ZoltError naming it
// (NoHeightDataMessage); one that cannot be read or decoded throws the
// picture reader's ZoltError. The layer then holds 100.
void LoadHeightPicture(const std::string& fileName, std::uint8_t* layer, const Settings& settings);
// Loads a Second Life RAW terrain file: 256 x 256 pixels of 13 bytes, the
// first byte of file row r, column c becoming cell (r, c). A file that is not
// exactly 851,968 bytes (NoHeightDataMessage), cannot be opened or read
// throws ZoltError naming it; the layer is then untouched.
void LoadRawHeights(const std::string& fileName, std::uint8_t* layer);
// LoadRawHeights for a ".raw" extension (any case), LoadHeightPicture otherwise.
void LoadHeightFile(const std::string& fileName, std::uint8_t* layer, const Settings& settings);
// ""NAME" holds no height data: a picture or a terrain file of 851,968 bytes
// is needed."
std::string NoHeightDataMessage(const std::string& fileName);
// Writes the layer as a grey picture (PNG for ".png" in any case, TGA
// otherwise; see ImagePairFileName) through a file set (file_set.h; faults:
// its test seam). The report lists the name written, and a folder that could
// not be flushed as a warning. Throws FileSetError when the file cannot be
// written.
SaveReport SaveHeightFile(const std::string& fileName, const std::uint8_t* layer, const FileFaults* faults = nullptr);

// Appends the 256 lines of a project file's height block: line y holds cells
// (0, y) .. (255, y) as two upper-case hex digits each.
void HeightsToLines(std::vector<std::string>& lines, const std::uint8_t* layer);

// The extent of the part of the layer that differs from its top-left cell.
// With "Fixed Edge" the extent grows by one cell on each side where it can.
struct HeightSpan {
  bool found = false;
  int first = -1;  // -1 when not found
  int last = -1;
};
// Over the rows y: the first and last y holding a cell that differs.
HeightSpan HeightRowSpan(const std::uint8_t* layer, const Settings& settings);
// Within row y: the first and last x whose cell differs.
HeightSpan HeightColumnSpan(const std::uint8_t* layer, int y, const Settings& settings);

}  // namespace zolt
