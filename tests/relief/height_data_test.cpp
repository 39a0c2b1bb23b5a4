/*
 * These tests run the height functions on one layer of 256 x 256 bytes and compare single cells or
 * the whole layer with expected values. They cover resetting, inverting and normalising, reading
 * bitmaps, RAW files and pictures, and writing hex text lines and picture files. GoogleTest builds
 * a new fixture for each test, so a test fills the layer itself before it relies on the contents,
 * and files go into the fixture's folder. After a refused load the tests also check the layer: RAW
 * files leave it as it was, pictures leave it at 100.
 */
#include <gtest/gtest.h>

#include <functional>

#include <algorithm>
#include <memory>
#include <vector>

#include "error.h"
#include "height_data.h"
#include "test_util.h"
#include "picture.h"

namespace zolt {
namespace {

// Cells of one layer. The two layers lie back to back in HeightData, so 2 * kCells spans both.
constexpr int kCells = 256 * 256;

// x is the slow index: Cell(0, 1) is 1, while Cell(1, 0) is 256. Swapping the arguments gives the
// mirrored cell, still inside the layer, so no range check would notice.
int Cell(int x, int y) { return x * 256 + y; }

class HeightDataTest : public ::testing::Test {
 protected:
  std::unique_ptr<HeightData> hd = std::make_unique<HeightData>();
  // Points into hd and must stay declared after it, because members are initialised in order of
  // declaration.
  std::uint8_t* layer = hd->Layer(0);
  Settings settings;
  test::TempDir dir;

  std::vector<std::uint8_t> Copy() const { return std::vector<std::uint8_t>(layer, layer + kCells); }
  bool AllEqual(std::uint8_t v) const { return std::all_of(layer, layer + kCells, [v](std::uint8_t c) { return c == v; }); }
};

TEST_F(HeightDataTest, FillInitAndInvert) {
  // 31 is odd, so each run of 256 cells holds every byte value once, and k / 256 shifts the values
  // by one from run to run.
  for (int k = 0; k < 2 * kCells; ++k) hd->data[k] = static_cast<std::uint8_t>(k * 31 + k / 256);
  const std::vector<std::uint8_t> before = Copy();
  InvertHeights(layer);
  // Cell 5 holds 5 * 31 = 155 and becomes 100.
  EXPECT_EQ(layer[5], 255 - before[5]);
  InvertHeights(layer);
  EXPECT_EQ(Copy(), before);
  // Cell 1 of the second layer holds 31 from the fill, so the 100 found there afterwards must come
  // from the reset.
  EXPECT_NE(hd->Layer(1)[1], 100);
  ResetHeights(*hd);
  EXPECT_TRUE(std::all_of(hd->data, hd->data + 2 * kCells, [](std::uint8_t c) { return c == 100; }));
}

TEST_F(HeightDataTest, NormalizeStretchesTheMiddleValues) {
  // The values in are repeated over the whole layer. Black and white stay; the values between them
  // are spread so that their lowest becomes 1 and their highest 254: round((v - low) / (high -
  // low) * 253) + 1. With 0, 50, 150, 255 the low is 50 and the high 150, so 0 and 255 play no
  // part in the range.
  struct Case {
    std::vector<int> in, out;
  } cases[] = {
      {{0, 50, 150, 255}, {0, 1, 254, 255}},
      {{0, 100, 101, 255}, {0, 1, 254, 255}},
      {{0, 255}, {0, 255}},                    // nothing between black and white
      {{255}, {255}},
      {{10, 11, 12}, {1, 127, 254}},           // 126.5 + 1: the half goes to the even 126
      {{20, 40, 30, 0}, {1, 254, 127, 0}},     // 126.5 again
      {{0, 77, 255}, {0, 77, 255}},            // one middle value: no range, kept
      {{1, 254, 3}, {1, 254, 3}},              // already stretched: 2 / 253 * 253 + 1
  };
  for (const Case& c : cases) {
    for (int k = 0; k < kCells; ++k) layer[k] = static_cast<std::uint8_t>(c.in[k % c.in.size()]);
    NormalizeHeights(layer);
    for (std::size_t i = 0; i < c.in.size(); ++i)
      EXPECT_EQ(layer[i], c.out[i]) << "value " << c.in[i] << " of case starting " << c.in[0];
    // The first cells were compared with the table; this carries the result to the rest of the
    // layer. ASSERT stops at the first bad cell instead of reporting thousands.
    for (int k = 0; k < kCells; ++k) ASSERT_EQ(layer[k], layer[k % c.in.size()]) << k;
  }
}

TEST_F(HeightDataTest, FromBitmapTakesTheBrightness) {
  // round(0.299 R + 0.587 G + 0.114 B), halves to even; grey stays grey.
  struct Case {
    const char* name;
    std::uint8_t r, g, b;
    int height;
  } cases[] = {
      {"red", 255, 0, 0, 76},         // 76.245
      {"green", 0, 255, 0, 150},      // 149.685
      {"blue", 0, 0, 255, 29},        // 29.07
      {"yellow", 255, 255, 0, 226},   // 225.93
      {"white", 255, 255, 255, 255},
      {"black", 0, 0, 0, 0},
      {"grey", 77, 77, 77, 77},
      {"half down", 1, 123, 0, 72},   // 72.5 -> the even 72
      {"half up", 2, 136, 255, 110},  // 109.5 -> the even 110
  };
  for (const Case& c : cases) {
    Bitmap bmp(256, 256);
    // The bitmap takes blue first, the table lists red first. A mix-up would show, as pure red
    // must give 76 and pure blue 29.
    bmp.Fill(c.b, c.g, c.r, 3);
    bmp.Pixel(7, 9)[0] = bmp.Pixel(7, 9)[1] = bmp.Pixel(7, 9)[2] = 200;  // one grey cell tells the place
    HeightsFromBitmap(bmp, layer);
    EXPECT_EQ(layer[Cell(0, 0)], c.height) << c.name;
    EXPECT_EQ(layer[Cell(255, 200)], c.height) << c.name;
    EXPECT_EQ(layer[Cell(7, 9)], 200) << c.name;
    // The mirrored place of the grey cell: it would hold 200 if x and y were exchanged.
    EXPECT_EQ(layer[Cell(9, 7)], c.height) << c.name;
  }

  FillHeights(layer);
  // One column too narrow: refused, with the 100s of the layer untouched.
  Bitmap small(255, 256);
  EXPECT_THROW(HeightsFromBitmap(small, layer), ZoltError);
  EXPECT_TRUE(AllEqual(100));
}

TEST_F(HeightDataTest, ToStringsWritesRowsOfUpperCaseHex) {
  FillHeights(layer);
  layer[Cell(1, 0)] = 0xAB;
  layer[Cell(0, 255)] = 0x0F;
  layer[Cell(255, 7)] = 0xE0;
  std::vector<std::string> lines{"header"};
  // Lines are appended after those already there, one for each y, with two digits for each x. So y
  // is found in lines[y + 1], and x starts at character 2 * x.
  HeightsToLines(lines, layer);
  ASSERT_EQ(lines.size(), 257u);
  EXPECT_EQ(lines[0], "header");
  for (std::size_t k = 1; k < lines.size(); ++k) ASSERT_EQ(lines[k].size(), 512u);
  EXPECT_EQ(lines[1].substr(0, 6), "64AB64");
  EXPECT_EQ(lines[256].substr(0, 4), "0F64");
  EXPECT_EQ(lines[8].substr(510), "E0");
}

TEST_F(HeightDataTest, RowAndColumnRangesOfTheNonBackground) {
  struct Case {
    int x, y;
    // Widens a found span by one on both sides, cut off at 0 and 255: a cell in row 20 gives 19 to
    // 21, one in row 0 gives 0 to 1.
    bool fixedEdge;
    int rowFirst, rowLast, colFirst, colLast;
  } cases[] = {
      {10, 20, false, 20, 20, 10, 10},
      {10, 20, true, 19, 21, 9, 11},
      {10, 0, true, 0, 1, 9, 11},
      {255, 255, true, 254, 255, 254, 255},
      {0, 255, false, 255, 255, 0, 0},
  };
  for (const Case& c : cases) {
    FillHeights(layer);
    layer[Cell(c.x, c.y)] = 3;
    settings.FixedEdge = c.fixedEdge;
    const HeightSpan rows = HeightRowSpan(layer, settings);
    EXPECT_TRUE(rows.found);
    EXPECT_EQ(rows.first, c.rowFirst) << c.x << "," << c.y;
    EXPECT_EQ(rows.last, c.rowLast) << c.x << "," << c.y;
    const HeightSpan cols = HeightColumnSpan(layer, c.y, settings);
    EXPECT_TRUE(cols.found);
    EXPECT_EQ(cols.first, c.colFirst) << c.x << "," << c.y;
    EXPECT_EQ(cols.last, c.colLast) << c.x << "," << c.y;
    // A column span looks at the row asked for. This row is pure background, and the fixed edge
    // does not widen an empty span: both ends stay -1.
    const HeightSpan other = HeightColumnSpan(layer, (c.y + 100) % 256, settings);
    EXPECT_FALSE(other.found);
    EXPECT_EQ(other.first, -1);
    EXPECT_EQ(other.last, -1);
  }
  FillHeights(layer);
  EXPECT_FALSE(HeightRowSpan(layer, settings).found);
  EXPECT_FALSE(HeightColumnSpan(layer, 300, settings).found);
  // The background is the top-left cell's value, whatever it is.
  layer[0] = 7;
  // With the edge on, the last check would see column 1 widened to 0.
  settings.FixedEdge = false;
  // Now that 7 is the background, each cell of 100 counts, so only the corner itself is left out
  // and row 0 starts at column 1.
  const HeightSpan all = HeightRowSpan(layer, settings);
  EXPECT_TRUE(all.found);
  EXPECT_EQ(all.first, 0);
  EXPECT_EQ(all.last, 255);
  EXPECT_EQ(HeightColumnSpan(layer, 0, settings).first, 1);
}

// Builds a RAW file of 13 bytes per cell, hence 3328 per row and 851968 in all. The height is the
// first byte of the 13; the others are 0xEE, so a reader at a wrong offset shows. Row 2, column 3
// sits at 6695 and holds 23.
std::vector<unsigned char> RawFile(std::size_t size) {
  std::vector<unsigned char> bytes(size, 0xEE);
  for (int r = 0; r < 256; ++r)
    for (int c = 0; c < 256; ++c) {
      const std::size_t at = static_cast<std::size_t>(r) * 3328 + c * 13;
      // Lets the same function build files that are too short, even empty ones.
      if (at < size) bytes[at] = static_cast<unsigned char>(r * 7 + c * 3);
    }
  return bytes;
}

TEST_F(HeightDataTest, RawFileRowsRunAlongX) {
  const std::string name = dir / "terrain.raw";
  std::vector<unsigned char> bytes = RawFile(851968);
  bytes[13] = 201;    // row 0, column 1
  bytes[3328] = 202;  // row 1, column 0
  test::WriteBytes(name, bytes);
  FillHeights(layer);
  ASSERT_NO_THROW(LoadRawHeights(name, layer));
  // A file row becomes x and a file column y, so byte 13 lands in cell 1 and byte 3328 in cell
  // 256.
  EXPECT_EQ(layer[Cell(0, 1)], 201);
  EXPECT_EQ(layer[Cell(1, 0)], 202);
  for (int r = 0; r < 256; ++r) {
    for (int c = 0; c < 256; ++c) {
      // Leaves out the first cell and the two that were overwritten with 201 and 202.
      if (r + c > 1) {
        ASSERT_EQ(layer[Cell(r, c)], static_cast<std::uint8_t>(r * 7 + c * 3)) << r << "," << c;
      }
    }
  }

  // The extension picks the RAW reader in any case, and no normalisation applies.
  const std::string upper = dir / "TERRAIN.Raw";
  test::WriteBytes(upper, RawFile(851968));
  settings.HeightDataNormalized = true;
  FillHeights(layer);
  ASSERT_NO_THROW(LoadHeightFile(upper, layer, settings));
  EXPECT_EQ(layer[Cell(2, 3)], 2 * 7 + 3 * 3);
}

TEST_F(HeightDataTest, RawFileOfAnotherSizeIsRefused) {
  // One byte short, one byte long, empty, and a single row.
  for (std::size_t size : {std::size_t(851967), std::size_t(851969), std::size_t(0), std::size_t(3328)}) {
    const std::string name = dir / ("bad" + std::to_string(size) + ".raw");
    test::WriteBytes(name, RawFile(size));
    // A varied pattern, so that even a partly read file would show in the comparison below.
    for (int k = 0; k < kCells; ++k) layer[k] = static_cast<std::uint8_t>(k);
    const std::vector<std::uint8_t> before = Copy();
    // Both ways in must fail with the same message.
    for (const std::function<void()>& load : std::initializer_list<std::function<void()>>{
             [&] { LoadRawHeights(name, layer); }, [&] { LoadHeightFile(name, layer, settings); }}) {
      try {
        load();
        ADD_FAILURE() << "read " << size;
      } catch (const ZoltError& e) {
        EXPECT_EQ(e.what(), NoHeightDataMessage(name)) << size;
      }
    }
    EXPECT_EQ(Copy(), before) << size;
  }
  FillHeights(layer);
  EXPECT_THROW(LoadRawHeights(dir / "missing.raw", layer), ZoltError);
  EXPECT_THROW(LoadRawHeights(dir.path(), layer), ZoltError);  // a folder
  EXPECT_TRUE(AllEqual(100));
}

// Writes a picture through the picture class.
void WritePicture(const std::string& name, int w, int h, std::uint8_t grey) {
  Picture pic;
  pic.SetSize(w, h);
  pic.Fill(grey, grey, grey, 255);
  pic.SaveToFile(name);
}

// Grey (type 3) and colour-mapped (type 1, a grey palette) TGA files give
// their grey values as heights, as the README promises for --height-data.
TEST_F(HeightDataTest, GreyAndColourMappedTgaFilesGiveTheirValues) {
  for (int type : {3, 1}) {
    // The TGA header is 18 bytes, with 16-bit numbers low byte first: 0, 1 means 256.
    std::vector<unsigned char> f(18, 0);
    f[2] = static_cast<unsigned char>(type);
    if (type == 1) f[1] = 1, f[5] = 0, f[6] = 1, f[7] = 24;  // 256 entries of 24 bits
    f[12] = 0, f[13] = 1, f[14] = 0, f[15] = 1;             // 256 x 256
    f[16] = 8;
    f[17] = 0x20;  // top-left origin
    if (type == 1)
      for (int k = 0; k < 256; ++k) f.insert(f.end(), {static_cast<unsigned char>(255 - k), static_cast<unsigned char>(255 - k), static_cast<unsigned char>(255 - k)});
    // x and y weigh differently, so a mirrored or flipped picture fails. The values cover 0 to
    // 255, so normalising would map each to itself.
    for (int y = 0; y < 256; ++y)
      for (int x = 0; x < 256; ++x) f.push_back(static_cast<unsigned char>((x + 3 * y) & 255));
    const std::string name = dir / ("h" + std::to_string(type) + ".tga");
    test::WriteBytes(name, f);
    ASSERT_NO_THROW(LoadHeightFile(name, layer, settings)) << type;
    for (int y = 0; y < 256; ++y)
      for (int x = 0; x < 256; ++x) {
        const int v = (x + 3 * y) & 255;
        // The palette runs downwards, so a reader that took the index for the grey value would
        // fail: index 10 must give 245.
        ASSERT_EQ(layer[Cell(x, y)], type == 3 ? v : 255 - v) << type << ": " << x << "," << y;
      }
  }
}

TEST_F(HeightDataTest, SmallPicturesAreSampledByNearestNeighbour) {
  const std::string name = dir / "dot.tga";
  WritePicture(name, 1, 1, 77);
  settings.HeightDataNormalized = false;
  ASSERT_NO_THROW(LoadHeightPicture(name, layer, settings));
  EXPECT_TRUE(AllEqual(77));
  settings.HeightDataNormalized = true;  // a single middle value stays as it is
  ASSERT_NO_THROW(LoadHeightFile(name, layer, settings));
  EXPECT_TRUE(AllEqual(77));

  // 2 x 2: each quarter of the layer takes one pixel.
  Picture pic;
  pic.SetSize(2, 2);
  const auto grey = [&pic](int x, int y, std::uint8_t v) { std::fill_n(pic.Pixel(x, y), 3, v); };
  grey(0, 0, 10);
  grey(1, 0, 20);
  grey(0, 1, 30);
  grey(1, 1, 40);
  pic.SaveToFile(dir / "quad.png");
  // Otherwise 10 to 40 would be stretched to 1 to 254.
  settings.HeightDataNormalized = false;
  ASSERT_NO_THROW(LoadHeightPicture(dir / "quad.png", layer, settings));
  EXPECT_EQ(layer[Cell(0, 0)], 10);
  EXPECT_EQ(layer[Cell(255, 0)], 20);
  EXPECT_EQ(layer[Cell(0, 255)], 30);
  EXPECT_EQ(layer[Cell(255, 255)], 40);
  // x = 100 is in the left half and y = 150 in the lower one, which picks pixel (0, 1). Exchanged
  // axes would give 20, and blending would not give exactly 30.
  EXPECT_EQ(layer[Cell(100, 150)], 30);
}

TEST_F(HeightDataTest, PictureIsNormalisedWhenSet) {
  Picture pic;
  pic.SetSize(256, 256);
  // Along x + y these repeat every four cells, so (1, 0) holds 50 and becomes 1, and (2, 1) holds
  // 255 and stays.
  const std::uint8_t values[] = {0, 50, 150, 255};
  for (int y = 0; y < 256; ++y)
    for (int x = 0; x < 256; ++x) std::fill_n(pic.Pixel(x, y), 3, values[(x + y) % 4]), pic.Pixel(x, y)[3] = 255;
  const std::string name = dir / "steps.png";
  pic.SaveToFile(name);
  settings.HeightDataNormalized = true;
  ASSERT_NO_THROW(LoadHeightPicture(name, layer, settings));
  EXPECT_EQ(layer[Cell(0, 0)], 0);
  EXPECT_EQ(layer[Cell(1, 0)], 1);
  EXPECT_EQ(layer[Cell(2, 0)], 254);
  EXPECT_EQ(layer[Cell(2, 1)], 255);
}

TEST_F(HeightDataTest, PicturesThatGiveNoImage) {
  const std::string unknown = dir / "heights.xyz";
  test::WriteBytes(unknown, {1, 2, 3});
  InvertHeights(layer);
  try {
    LoadHeightPicture(unknown, layer, settings);
    ADD_FAILURE() << "read";
  } catch (const ZoltError& e) {
    EXPECT_EQ(e.what(), NoHeightDataMessage(unknown));
  }
  // Unlike a refused RAW file, a picture that cannot be read does not keep the old heights.
  EXPECT_TRUE(AllEqual(100));

  const std::string broken = dir / "broken.tga";
  // Only 13 bytes, so the file ends inside the TGA header.
  test::WriteBytes(broken, {0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x10});
  // Turns the 100s into 155, so the 100s expected below can only come from the failed load.
  InvertHeights(layer);
  EXPECT_THROW(LoadHeightPicture(broken, layer, settings), ZoltError);
  EXPECT_TRUE(AllEqual(100));
}

TEST_F(HeightDataTest, SaveThenLoadRestoresTheLayer) {
  for (int k = 0; k < kCells; ++k) layer[k] = static_cast<std::uint8_t>(k * 13 + k / 256);
  const std::vector<std::uint8_t> before = Copy();
  settings.HeightDataNormalized = false;
  // The name asked for and the name written: an upper-case extension becomes lower case, and .bmp
  // is saved as .tga.
  const struct {
    const char *file, *written;
  } files[] = {{"h.png", "h.png"}, {"g.PNG", "g.png"}, {"h.tga", "h.tga"}, {"h.bmp", "h.tga"}};
  for (const auto& f : files) {
    const std::string file = f.file;
    const SaveReport report = SaveHeightFile(dir / file, layer);
    ASSERT_EQ(report.written.size(), 1u) << file;
    // Loading must use the reported name, since it can differ from the one asked for.
    const std::string written = report.written.front();
    EXPECT_EQ(written, dir / f.written) << file;
    // Wipes the pattern, so that only the load can bring it back.
    FillHeights(layer);
    ASSERT_NO_THROW(LoadHeightPicture(written, layer, settings)) << file;
    EXPECT_EQ(Copy(), before) << file;
  }

  // The grey picture: blue = green = red = height, opaque.
  Picture pic;
  pic.LoadFromFile(dir / "h.png");
  const std::uint8_t* p = pic.Pixel(3, 200);
  EXPECT_EQ(p[0], layer[Cell(3, 200)]);
  EXPECT_EQ(p[1], p[0]);
  EXPECT_EQ(p[2], p[0]);
  EXPECT_EQ(p[3], 255);

  // Missing folders are an error; saving does not create them.
  EXPECT_THROW(SaveHeightFile(dir / "no/such/folder/h.png", layer), ZoltError);
}

}  // namespace
}  // namespace zolt
