/*
 * Fills, converts, stretches, loads, saves and measures height layers, each a bare array of 65,536
 * bytes that the caller owns. A load dispatches on the extension: terrain files are copied byte by
 * byte, while pictures go through resampling and brightness and are then stretched if the settings
 * ask for it. The two paths fail differently: a failed picture load leaves the fill value behind,
 * a failed terrain load leaves the old heights. Saving writes grey pixels that the brightness
 * formula turns back into the same heights. The span functions take cell (0, 0) as the background.
 */
#include "height_data.h"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "error.h"
#include "file_util.h"
#include "image_pair.h"
#include "rounding.h"
#include "picture.h"

namespace zolt {

namespace {

constexpr int kN = kHeightSize;

}  // namespace

void FillHeights(std::uint8_t* layer) { std::memset(layer, kHeightFillValue, kHeightCells); }

void ResetHeights(HeightData& hd) {
  FillHeights(hd.Layer(0));
  FillHeights(hd.Layer(1));
}

// Its own inverse: a second call restores the layer, as 100 becomes 155 and then 100 again.
void InvertHeights(std::uint8_t* layer) {
  for (int k = 0; k < kHeightCells; ++k) layer[k] = static_cast<std::uint8_t>(255 - layer[k]);
}

std::uint8_t Brightness(const std::uint8_t* px) {
  // 1000 times the brightness is a whole number: round it to the nearest
  // whole brightness, a half going to the even neighbour.
  const int s = 299 * px[2] + 587 * px[1] + 114 * px[0];
  // The weights add up to 1000, so a grey pixel leaves no remainder and white gives exactly 255,
  // which fits the byte. A blue of 250 alone gives s = 28500, so q = 28 and r = 500; 28 is even
  // and stays.
  int q = s / 1000;
  const int r = s % 1000;
  if (r > 500 || (r == 500 && (q & 1) != 0)) ++q;
  return static_cast<std::uint8_t>(q);
}

void HeightsFromBitmap(const Bitmap& bmp, std::uint8_t* layer) {
  if (bmp.Width() != kN || bmp.Height() != kN)
    throw ZoltError("Height data needs a 256 x 256 picture, not " + std::to_string(bmp.Width()) + " x " +
                    std::to_string(bmp.Height()) + ".");
  for (int y = 0; y < kN; ++y) {
    const std::uint8_t* row = bmp.ScanLine(y);
    for (int x = 0; x < kN; ++x) layer[HeightData::Cell(x, y)] = Brightness(row + x * 4);
  }
}

void NormalizeHeights(std::uint8_t* layer) {
  int low = 255, high = 0;
  for (int k = 0; k < kHeightCells; ++k) {
    const int v = layer[k];
    // Skipping 0 and 255 keeps the extremes from fixing the range at its full width.
    if (v != 0 && v < low) low = v;
    if (v != 255 && v > high) high = v;
  }
  // Without cells strictly between 0 and 255 there is nothing to stretch
  // (low is then 255 and high 0); with a single value among them there is no
  // range to stretch it over, and the cells keep their value.
  const int range = (high - low + 256) % 256;
  // This also keeps the division below from dividing by zero. A layer of only 0 and 255 passes
  // with a range of 1, but the map returns both values unchanged. With low 50 and high 150, 50
  // becomes 1, 150 becomes 254, and 100 gives 126.5, rounded to 126, plus 1 = 127.
  if (range == 0) return;
  std::uint8_t map[256];
  for (int v = 0; v < 256; ++v) {
    if (v == 0 || v == 255)
      map[v] = static_cast<std::uint8_t>(v);
    else
      map[v] = static_cast<std::uint8_t>(std::clamp(RoundEven(static_cast<double>(v - low) / range * 253) + 1, 0, 255));
  }
  for (int k = 0; k < kHeightCells; ++k) layer[k] = map[layer[k]];
}

void LoadHeightPicture(const std::string& fileName, std::uint8_t* layer, const Settings& settings) {
  // Filled before anything can throw, so a failed load leaves 100 everywhere instead of the old
  // heights.
  FillHeights(layer);
  Picture pic;
  pic.LoadFromFile(fileName);
  if (pic.Width() <= 0 || pic.Height() <= 0) throw FileError(fileName, "it holds no height data", NoHeightDataMessage(fileName));
  if (pic.Width() == 1 && pic.Height() == 1) {
    // The filtered resampler writes nothing from a single pixel; its nearest
    // neighbour everywhere is that pixel.
    std::memset(layer, Brightness(pic.Pixel(0, 0)), kHeightCells);
  } else {
    if (pic.Width() != kN || pic.Height() != kN) pic.Resample(kN, kN, rfNearest);
    HeightsFromBitmap(pic, layer);
  }
  if (settings.HeightDataNormalized) NormalizeHeights(layer);
}

void LoadRawHeights(const std::string& fileName, std::uint8_t* layer) {
  std::error_code ec;
  if (!std::filesystem::is_regular_file(fileName, ec))
    throw FileError(fileName, "it does not exist or is not a file",
                    "The RAW file \"" + fileName + "\" does not exist or is not a file.");
  std::ifstream in(fileName, std::ios::binary);
  if (!in) throw FileError(fileName, "it cannot be opened", "Cannot open the RAW file \"" + fileName + "\".");
  in.seekg(0, std::ios::end);
  const std::streamoff size = in.tellg();
  // tellg returns -1 when the stream has failed.
  if (size < 0) throw FileError(fileName, "it cannot be read", "Cannot read the RAW file \"" + fileName + "\".");
  if (size != kRawFileSize) throw FileError(fileName, "it holds no height data", NoHeightDataMessage(fileName));
  in.seekg(0, std::ios::beg);
  std::vector<char> bytes(static_cast<std::size_t>(kRawFileSize));
  in.read(bytes.data(), kRawFileSize);
  // The file may have shrunk since its size was taken: only a complete read
  // reaches the layer.
  if (in.gcount() != kRawFileSize) throw FileError(fileName, "it holds no height data", NoHeightDataMessage(fileName));
  // The file row is the first cell index, whereas a picture's row is the second. Row 2, column 3
  // is read from byte 2 * 3328 + 3 * 13 = 6695 and lands in byte 515 of the layer.
  for (int r = 0; r < kN; ++r)
    for (int c = 0; c < kN; ++c)
      layer[HeightData::Cell(r, c)] = static_cast<std::uint8_t>(bytes[r * kRawRowBytes + c * kRawPixelBytes]);
}

void LoadHeightFile(const std::string& fileName, std::uint8_t* layer, const Settings& settings) {
  // Terrain heights are never normalised, whatever the settings say.
  if (UpperCase(ExtractFileExt(fileName)) == ".RAW") return LoadRawHeights(fileName, layer);
  LoadHeightPicture(fileName, layer, settings);
}

std::string NoHeightDataMessage(const std::string& fileName) {
  return "\"" + fileName + "\" holds no height data: a picture or a terrain file of 851,968 bytes is needed.";
}

SaveReport SaveHeightFile(const std::string& fileName, const std::uint8_t* layer, const FileFaults* faults) {
  Bitmap bmp(kN, kN);
  for (int y = 0; y < kN; ++y) {
    std::uint8_t* row = bmp.ScanLine(y);
    for (int x = 0; x < kN; ++x) {
      const std::uint8_t v = layer[HeightData::Cell(x, y)];
      row[x * 4 + 0] = v;
      row[x * 4 + 1] = v;
      row[x * 4 + 2] = v;
      row[x * 4 + 3] = 255;
    }
  }
  // The name can differ from the one passed in, so the encoder and the set both get this one.
  const std::string name = ImagePairFileName(fileName);
  FileSet set(faults);
  set.Add(name, EncodeImagePair(name, bmp, nullptr));
  SaveReport report;
  CommitSet(set, report);
  return report;
}

void HeightsToLines(std::vector<std::string>& lines, const std::uint8_t* layer) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  for (int y = 0; y < kN; ++y) {
    std::string line(2 * kN, '0');
    for (int x = 0; x < kN; ++x) {
      const std::uint8_t v = layer[HeightData::Cell(x, y)];
      // High digit first: 100 is written as "64".
      line[2 * x] = kHex[v >> 4];
      line[2 * x + 1] = kHex[v & 15];
    }
    lines.push_back(std::move(line));
  }
}

namespace {

HeightSpan Widen(HeightSpan r, const Settings& settings) {
  // An empty span must stay at -1, so only a found one grows.
  if (r.found && settings.FixedEdge) {
    if (r.first > 0) --r.first;
    if (r.last < kN - 1) ++r.last;
  }
  return r;
}

}  // namespace

HeightSpan HeightRowSpan(const std::uint8_t* layer, const Settings& settings) {
  const std::uint8_t c = layer[0];
  HeightSpan r;
  for (int x = 0; x < kN; ++x) {
    const std::uint8_t* col = layer + x * kN;
    for (int y = 0; y < kN; ++y) {
      if (col[y] == c) continue;
      // The scan runs column by column, so y starts again for each x and both ends need comparing.
      if (!r.found || y < r.first) r.first = y;
      if (!r.found || y > r.last) r.last = y;
      r.found = true;
    }
  }
  return Widen(r, settings);
}

HeightSpan HeightColumnSpan(const std::uint8_t* layer, int y, const Settings& settings) {
  HeightSpan r;
  if (y < 0 || y >= kN) return r;
  // The background is the layer's top-left cell, not the first cell of row y, so a uniform row of
  // another height spans 0 to 255.
  const std::uint8_t c = layer[0];
  for (int x = 0; x < kN; ++x) {
    if (layer[HeightData::Cell(x, y)] == c) continue;
    if (!r.found) r.first = x;
    r.last = x;
    r.found = true;
  }
  return Widen(r, settings);
}

}  // namespace zolt
