// The relief editor's texture operations on real projects: ClearTexture, PaintTexture,
// LoadBasePicture and LoadTextureFile.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "document.h"
#include "error.h"
#include "height_store.h"
#include "project.h"
#include "rounding.h"
#include "test_util.h"
#include "texture.h"
#include "texture_save.h"
#include "tile_layout.h"
#include "picture.h"

namespace zolt {
namespace {

std::uint32_t Rgb(int r, int g, int b) { return static_cast<std::uint32_t>(r << 16 | g << 8 | b); }

std::uint32_t RgbAt(const Bitmap& bmp, int x, int y) {
  const std::uint8_t* p = bmp.Pixel(x, y);
  return Rgb(p[2], p[1], p[0]);
}

std::uint32_t EntryRgb(const TextureSource& src, int a, int b) {
  const std::uint8_t* e = src.Entry(a, b);
  return Rgb(e[0], e[1], e[2]);
}

// A picture whose pixel colour comes from (x, y).
Picture MakePicture(int w, int h, const std::function<std::uint32_t(int x, int y)>& rgb) {
  Picture pic;
  pic.SetSize(w, h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const std::uint32_t v = rgb(x, y);
      std::uint8_t* p = pic.Pixel(x, y);
      p[0] = static_cast<std::uint8_t>(v);
      p[1] = static_cast<std::uint8_t>(v >> 8);
      p[2] = static_cast<std::uint8_t>(v >> 16);
      p[3] = 255;
    }
  return pic;
}

struct TypeCase {
  ProjectType type;
  bool backSide;  // after the side switch of a two-sided type
};

const TypeCase kAllTypes[] = {{ntSphere, false}, {ntPlane1, false}, {ntPlane2, false}, {ntHSpher, false},
                              {ntHSpher, true},  {ntHCylin, false}, {ntHCylin, true}};

class TextureEditorTest : public ::testing::Test {
 protected:
  std::unique_ptr<Document> doc = NewDocument();
  ZoltProject project{*doc};
  test::TempDir dir;

  ControlGrid& cs() { return doc->grid; }
  ReliefEditor& ed() { return project.Active(); }

  void New(ProjectType type, int I, int J, bool backSide = false) {
    project.ProjectInit(type, true, I, J);
    if (backSide) {
      ASSERT_TRUE(project.RotateObject());
    }
  }
  std::string Save(Picture pic, const std::string& name) {
    const std::string fn = dir / name;
    pic.SaveToFile(fn);
    return fn;
  }
  bool InRange(int x, int y) {
    const int i = x / 16, j = cs().rows - 2 - y / 16;
    return i >= ed().range.i0 && i < ed().range.i1 && j >= ed().range.j0 && j < ed().range.j1;
  }
  // Every pixel of TextureBitmap: inside the range rgb, outside the marker
  // (1, 2, 3); the fourth byte 77 everywhere; the copy the same.
  void ExpectRangeOnly(std::uint32_t rgb) {
    const Bitmap& tx = doc->images.TextureBitmap;
    ASSERT_EQ(tx.Width(), (cs().columns - 1) * 16);
    ASSERT_EQ(tx.Height(), (cs().rows - 1) * 16);
    for (int y = 0; y < tx.Height(); ++y)
      for (int x = 0; x < tx.Width(); ++x) {
        ASSERT_EQ(RgbAt(tx, x, y), InRange(x, y) ? rgb : Rgb(3, 2, 1)) << x << "," << y;
        ASSERT_EQ(tx.Pixel(x, y)[3], 77);
      }
    EXPECT_EQ(std::memcmp(tx.Bits(), doc->images.TextureCopy.Bits(), static_cast<std::size_t>(tx.Width()) * tx.Height() * 4), 0);
  }
};

TEST_F(TextureEditorTest, AfterClearTextureEveryCellOfTheRangeIsPaintedWhite) {
  for (const TypeCase& t : kAllTypes) {
    SCOPED_TRACE(testing::Message() << "type " << t.type << (t.backSide ? " back" : ""));
    New(t.type, 33, 17, t.backSide);
    doc->images.TextureBitmap.Fill(9, 9, 9, 9);
    SourceFromPicture(*doc, MakePicture(1024, 1024, [](int x, int y) { return Rgb(x & 255, y & 255, 5); }));
    ed().ClearTexture();
    const Bitmap& tx = doc->images.TextureBitmap;
    for (int k = 0; k < tx.Width() * tx.Height() * 4; ++k) ASSERT_EQ(tx.Bits()[k], 255);
    // An earlier texture in the images: PaintTexture paints the range white.
    doc->images.TextureBitmap.Fill(1, 2, 3, 77);
    ed().PaintTexture(cs(), false);
    ExpectRangeOnly(Rgb(255, 255, 255));
  }
}

TEST_F(TextureEditorTest, PureRedBasePictureGivesRedOverTheRange) {
  const std::string fn = Save(MakePicture(50, 40, [](int, int) { return Rgb(255, 0, 0); }), "red.png");
  for (const TypeCase& t : kAllTypes)
    for (auto [I, J] : {std::pair{33, 33}, std::pair{65, 17}}) {
      SCOPED_TRACE(testing::Message() << "type " << t.type << (t.backSide ? " back " : " ") << I << "x" << J);
      New(t.type, I, J, t.backSide);
      ed().ClearTexture();
      ASSERT_NO_THROW(ed().LoadBasePicture(cs(), fn));
      for (int b = 0; b < kTextureSourceSize; b += 25)
        for (int a = 0; a < kTextureSourceSize; a += 25) ASSERT_EQ(EntryRgb(doc->textureSource, a, b), Rgb(255, 0, 0));
      // Red's brightness, round(0.299 * 255) = 76, is the new height of the editor's layer.
      const std::uint8_t* layer = doc->heights.Layer(ed().side);
      for (int k = 0; k < kHeightCells; ++k) ASSERT_EQ(layer[k], 76);
      EXPECT_EQ(doc->heights.Layer(1 - ed().side)[7], 100);
      ed().RebuildFromHeights(cs());
      doc->images.TextureBitmap.Fill(1, 2, 3, 77);
      ed().PaintTexture(cs(), false);
      ExpectRangeOnly(Rgb(255, 0, 0));
    }
}

TEST_F(TextureEditorTest, UndistortedPlaneShowsTheSourceScaledDown) {
  New(ntPlane1, 33, 33);
  ASSERT_EQ(ed().range.i1, 32);
  ASSERT_EQ(ed().range.j1, 32);
  // Red and green tell the source column and row (mod 256), blue their high bits.
  SourceFromPicture(*doc, MakePicture(1024, 1024, [](int x, int y) { return Rgb(x & 255, y & 255, x >> 8 | (y >> 8) << 2); }));
  ed().PaintTexture(cs(), false);
  // Point (i, j) lies at u = i / 16 - 1, v = 1 - j / 16, so on the source at
  // X = round(1023 i / 32), Y = round(1023 (32 - j) / 32) (511.5 -> 512).
  auto gx = [](int i) { return RoundEven(1023.0 * i / 32); };
  auto gy = [](int j) { return RoundEven(1023.0 * (32 - j) / 32); };
  const Bitmap& tx = doc->images.TextureBitmap;
  ASSERT_EQ(tx.Width(), 512);
  for (int y = 0; y < 512; ++y)
    for (int x = 0; x < 512; ++x) {
      // Cell (i, j) and its pixel (c, r); every cell is a rectangle, sampled at
      // G00 + (c / 15, (15 - r) / 15) times its sides (never a half).
      const int i = x / 16, j = 31 - y / 16, c = x % 16, r = y % 16;
      const int X = gx(i) + (2 * c * (gx(i + 1) - gx(i)) + 15) / 30;
      const int Y = gy(j) - (2 * (15 - r) * (gy(j) - gy(j + 1)) + 15) / 30;
      ASSERT_EQ(RgbAt(tx, x, y), TexSampleColour(doc->textureSource, X, Y)) << x << "," << y;
    }
  // A few pixels by hand.
  // Cell (5, 5): G00 = (160, 863) from (159.84, 863.16), G10 = (192, 863),
  // G01 = (160, 831). Pixel c = 7, r = 4: X = 160 + 32 * 7/15 = 174.93 -> 175,
  // Y = 863 - 32 * 11/15 = 839.53 -> 840; the source is linear around it.
  EXPECT_EQ(RgbAt(tx, 16 * 5 + 7, 16 * 26 + 4), Rgb(175, 840 & 255, 3 << 2));
  // Cell (20, 20): G00 = (639, 384) from (639.375, 383.625), G10 = (671, 384).
  // Its bottom right pixel samples G10 itself.
  EXPECT_EQ(RgbAt(tx, 16 * 20 + 15, 16 * 11 + 15), Rgb(671 & 255, 384 & 255, 2 | 1 << 2));
  // The bottom row of the texture shows the bottom row of the source: pixel
  // (100, 511) is cell (6, 0), c = 4, r = 15: X = 192 + 32 * 4/15 -> 201,
  // Y = 1023. There the row below is missing: green (7 * 255 + 3 * 254 +
  // 3 * 255) / 13 = 254.8 -> 255; red stays 201 on the linear ramp.
  EXPECT_EQ(RgbAt(tx, 100, 511), Rgb(201, 255, 3 << 2));
}

TEST_F(TextureEditorTest, DegenerateCellSamplesOneSourcePixel) {
  New(ntPlane1, 33, 33);
  SourceFromPicture(*doc, MakePicture(1024, 1024, [](int x, int y) { return Rgb(x & 255, y & 255, (x * y) & 255); }));
  // The four corners of cell (5, 5) at one place.
  for (auto [i, j] : {std::pair{6, 5}, std::pair{5, 6}, std::pair{6, 6}}) cs().P(i, j) = cs().P(5, 5);
  ed().PaintTexture(cs(), false);
  const TextureGridPos g = ed().ToTextureGrid(cs().P(5, 5));
  const std::uint32_t want = TexSampleColour(doc->textureSource, g.x, g.y);
  for (int y = 16 * 26; y < 16 * 27; ++y)
    for (int x = 16 * 5; x < 16 * 6; ++x) ASSERT_EQ(RgbAt(doc->images.TextureBitmap, x, y), want) << x << "," << y;
}

TEST_F(TextureEditorTest, PaintTextureReportsProgressRowByRow) {
  New(ntSphere, 33, 33);
  std::vector<int> pos;
  ed().PaintTexture(cs(), true, [&](int p, int max) {
    EXPECT_EQ(max, 28);
    pos.push_back(p);
  });
  std::vector<int> want{0};
  for (int k = 1; k <= 28; ++k) want.push_back(k);
  want.push_back(0);
  EXPECT_EQ(pos, want);
}

TEST_F(TextureEditorTest, RangeOfALargerGridIsCutToTheGrid) {
  // The Normal range of 65 x 65 points (columns 0..58, rows 2..62) kept while
  // the grid became 33 x 33 (a sculpt map loaded, an undo): the cells of the
  // range that the grid has are painted, nothing else is touched.
  New(ntSphere, 65, 65);
  cs().columns = cs().rows = 33;
  ComputeTileLayout(cs(), doc->layout, doc->images);
  ed().ClearTexture();
  doc->images.TextureBitmap.Fill(1, 2, 3, 77);
  ed().PaintTexture(cs(), false);
  const Bitmap& tx = doc->images.TextureBitmap;
  for (int y = 0; y < 512; ++y)
    for (int x = 0; x < 512; ++x)
      ASSERT_EQ(RgbAt(tx, x, y), 31 - y / 16 >= 2 ? Rgb(255, 255, 255) : Rgb(3, 2, 1)) << x << "," << y;
}

// ---- Texture pictures ----

TEST_F(TextureEditorTest, CutOutRectanglesOfTheProjectTypes) {
  struct Case {
    TypeCase t;
    TextureCut want;
  } cases[] = {
      {{ntSphere, false}, {0, 20, 260, 280}},    // cells 0..25 from the left: cw = 320 * 26 / 32; rows 2..29 from the bottom: y0 = 320 * 2 / 32
      {{ntHSpher, false}, {0, 20, 160, 280}},    // side 0 (columns 0..16): the left half
      {{ntHSpher, true}, {160, 20, 160, 280}},   // side 1: the right half
      {{ntHCylin, false}, {0, 0, 160, 320}},
      {{ntHCylin, true}, {160, 0, 160, 320}},
      {{ntPlane1, false}, {0, 0, 320, 320}},     // the whole picture
      {{ntPlane2, false}, {10, 10, 300, 300}},   // without the border cells
  };
  for (const Case& c : cases) {
    New(c.t.type, 33, 33, c.t.backSide);
    EXPECT_EQ(TextureCutRect(320, 320, cs().columns, cs().rows, {ed().range.i0, ed().range.i1, ed().range.j0, ed().range.j1}),
              c.want)
        << "type " << c.t.type << (c.t.backSide ? " back" : "");
  }
}

TEST_F(TextureEditorTest, LoadTextureFileMakesTheCutOutTheSource) {
  // 320 x 320 in blocks of 10 x 10: red = 8 * block column, green = 8 * block row.
  const std::string fn =
      Save(MakePicture(320, 320, [](int x, int y) { return Rgb(8 * (x / 10), 8 * (y / 10), 77); }), "blocks.png");
  New(ntSphere, 33, 33);
  ed().LoadTextureFile(cs(), fn);
  // The cut-out x 0..260, y 20..300 is stretched over the whole source: its
  // corners are the blocks (0, 2) and (25, 29).
  EXPECT_EQ(EntryRgb(doc->textureSource, 1, 1), Rgb(0, 16, 77));
  EXPECT_EQ(EntryRgb(doc->textureSource, 0, 0), Rgb(0, 16, 77));
  EXPECT_EQ(EntryRgb(doc->textureSource, 1024, 1024), Rgb(200, 232, 77));
  EXPECT_EQ(EntryRgb(doc->textureSource, 1024, 1), Rgb(200, 16, 77));

  // Half Sphere: the left half on side 0, the right half on side 1.
  const std::string halves = Save(MakePicture(320, 320, [](int x, int) { return x < 160 ? Rgb(255, 0, 0) : Rgb(0, 0, 255); }), "halves.png");
  New(ntHSpher, 33, 33);
  ed().LoadTextureFile(cs(), halves);
  for (int a = 0; a < kTextureSourceSize; a += 41) ASSERT_EQ(EntryRgb(doc->textureSource, a, 500), Rgb(255, 0, 0)) << a;
  ASSERT_TRUE(project.RotateObject());
  ed().LoadTextureFile(cs(), halves);
  for (int a = 0; a < kTextureSourceSize; a += 41) ASSERT_EQ(EntryRgb(doc->textureSource, a, 500), Rgb(0, 0, 255)) << a;
}

// The texture a photograph gave, saved by ZOLT and loaded back as the
// texture, comes back onto the cells it was painted for: every type and
// both sides of the two-sided ones (only the resampling differs).
TEST_F(TextureEditorTest, SavedTextureLoadsBackOntoItsCells) {
  const std::string photo = std::string(ZOLT_TEST_DATA) + "/photo.jpg";
  int n = 0;
  for (const TypeCase& t : kAllTypes)
    for (auto [I, J] : {std::pair{33, 33}, std::pair{65, 17}}) {
      SCOPED_TRACE(testing::Message() << "type " << t.type << (t.backSide ? " back " : " ") << I << "x" << J);
      New(t.type, I, J, t.backSide);
      ASSERT_NO_THROW(ed().LoadBasePicture(cs(), photo));
      ed().RebuildFromHeights(cs());
      ed().PaintTexture(cs(), false);
      const Bitmap painted = doc->images.TextureBitmap;
      std::string fn = dir / ("texture" + std::to_string(++n) + ".png");
      ASSERT_TRUE(SaveTexture(*doc, fn).ok());

      ed().ClearTexture();  // a white source and texture
      ed().LoadTextureFile(cs(), fn);
      ed().PaintTexture(cs(), false);
      const Bitmap& again = doc->images.TextureBitmap;
      double sum[3] = {0, 0, 0};
      long cells = 0;
      for (int y = 0; y < again.Height(); ++y)
        for (int x = 0; x < again.Width(); ++x) {
          if (!InRange(x, y)) continue;
          ++cells;
          for (int c = 0; c < 3; ++c) sum[c] += std::abs(again.Pixel(x, y)[c] - painted.Pixel(x, y)[c]);
        }
      ASSERT_GT(cells, 0);
      for (int c = 0; c < 3; ++c) EXPECT_LT(sum[c] / cells, 8) << "channel " << c;
    }
}

TEST_F(TextureEditorTest, LoadTextureFileFailureNamesTheFileAndKeepsTheSource) {
  New(ntSphere, 33, 33);
  SourceFromPicture(*doc, MakePicture(1024, 1024, [](int x, int y) { return Rgb(x & 255, y & 255, 1); }));
  const std::vector<std::uint8_t> before = doc->textureSource.Bytes();
  test::WriteBytes(dir / "broken.png", {0x89, 'P', 'N', 'G', 13, 10, 26, 10, 0, 0});
  test::WriteBytes(dir / "notes.txt", {'h', 'i'});
  for (const std::string& fn : {dir / "missing.png", dir / "broken.png", dir / "notes.txt"}) {
    try {
      ed().LoadTextureFile(cs(), fn);
      ADD_FAILURE() << "no error for " << fn;
    } catch (const ZoltError& e) {
      EXPECT_NE(std::string(e.what()).find(fn), std::string::npos) << e.what();
    }
    EXPECT_EQ(doc->textureSource.Bytes(), before) << fn;
  }
}

// ---- Base pictures ----

TEST_F(TextureEditorTest, LoadBasePictureFillsSourceAndLayerWithoutNormalising) {
  doc->settings.HeightDataNormalized = true;  // not applied to a base picture
  New(ntHSpher, 33, 33, true);                // side 1: layer 1
  ASSERT_EQ(ed().side, 1);
  // 1024 x 1024 goes into the source unchanged.
  auto colour = [](int x, int y) { return Rgb(x & 255, y & 255, (x + 2 * y) & 255); };
  ASSERT_NO_THROW(ed().LoadBasePicture(cs(), Save(MakePicture(1024, 1024, colour), "big.png")));
  for (int y = 0; y < 1024; y += 7)
    for (int x = 0; x < 1024; x += 3) ASSERT_EQ(EntryRgb(doc->textureSource, x + 1, y + 1), colour(x, y));
  // 256 x 256 grey goes into the layer unchanged: cell (x, y) = pixel (x, y).
  auto grey = [](int x, int y) {
    const int v = (x / 2 + y / 4 + 30) & 255;
    return Rgb(v, v, v);
  };
  ASSERT_NO_THROW(ed().LoadBasePicture(cs(), Save(MakePicture(256, 256, grey), "small.png")));
  const std::uint8_t* layer = doc->heights.Layer(1);
  for (int y = 0; y < 256; ++y)
    for (int x = 0; x < 256; ++x) ASSERT_EQ(layer[HeightData::Cell(x, y)], grey(x, y) & 255) << x << "," << y;
  for (int k = 0; k < kHeightCells; ++k) ASSERT_EQ(doc->heights.Layer(0)[k], 100);

  // A single pixel gives its colour and height everywhere.
  ASSERT_NO_THROW(ed().LoadBasePicture(cs(), Save(MakePicture(1, 1, [](int, int) { return Rgb(10, 20, 30); }), "dot.png")));
  for (int k = 0; k < kHeightCells; ++k) ASSERT_EQ(layer[k], 18);  // brightness 18.15
  for (int b = 0; b < kTextureSourceSize; b += 31)
    for (int a = 0; a < kTextureSourceSize; a += 31) ASSERT_EQ(EntryRgb(doc->textureSource, a, b), Rgb(10, 20, 30));
}

TEST_F(TextureEditorTest, LoadBasePictureFailureChangesNothingAndRefreshesTheCopies) {
  New(ntSphere, 33, 33);
  SourceFromPicture(*doc, MakePicture(1024, 1024, [](int x, int y) { return Rgb(x & 255, y & 255, 1); }));
  doc->heights.Layer(0)[123] = 45;
  const std::vector<std::uint8_t> source = doc->textureSource.Bytes();
  const std::vector<std::uint8_t> heights(doc->heights.data, doc->heights.data + 2 * kHeightCells);
  test::WriteBytes(dir / "broken.png", {0x89, 'P', 'N', 'G', 13, 10, 26, 10, 0, 0});
  test::WriteBytes(dir / "broken.jpg", {0xFF, 0xD8, 0xFF});
  test::WriteBytes(dir / "notes.txt", {'h', 'i'});
  for (const std::string& fn : {dir / "missing.png", dir / "broken.png", dir / "broken.jpg", dir / "notes.txt"}) {
    doc->images.TextureBitmap.Pixel(3, 3)[0] = 99;  // the copy must follow even on failure
    EXPECT_THROW(ed().LoadBasePicture(cs(), fn), ZoltError) << fn;
    EXPECT_EQ(doc->images.TextureCopy.Pixel(3, 3)[0], 99) << fn;
    doc->images.TextureBitmap.Pixel(3, 3)[0] = 0;
    EXPECT_EQ(doc->textureSource.Bytes(), source) << fn;
    EXPECT_TRUE(std::equal(heights.begin(), heights.end(), doc->heights.data)) << fn;
    try {
      ReadBasePicture(*doc, ed().side, fn);
      ADD_FAILURE() << "read " << fn;
    } catch (const ZoltError& e) {
      EXPECT_NE(std::string(e.what()).find(fn), std::string::npos) << e.what();
    }
  }
}

// A document with a reading runner reads base pictures and textures through
// it; a runner that gives up (Escape in the window) leaves the document as
// it was, and the picture's reading, run on without it, touches nothing.
TEST_F(TextureEditorTest, PicturesAreReadThroughTheDocumentsRunner) {
  New(ntSphere, 33, 33);
  const std::string fn = Save(MakePicture(50, 40, [](int, int) { return Rgb(255, 0, 0); }), "red.png");
  int runs = 0;
  doc->readFile = [&runs](const std::function<void()>& work) {
    ++runs;
    work();
  };
  ASSERT_NO_THROW(ed().LoadBasePicture(cs(), fn));
  EXPECT_EQ(runs, 1);
  EXPECT_EQ(doc->textureSource.Entry(5, 5)[0], 255);

  SourceFromPicture(*doc, MakePicture(1024, 1024, [](int, int) { return Rgb(1, 2, 3); }));
  const std::vector<std::uint8_t> source = doc->textureSource.Bytes();
  const std::vector<std::uint8_t> heights(doc->heights.data, doc->heights.data + 2 * kHeightCells);
  std::function<void()> leftOver;
  doc->readFile = [&](const std::function<void()>& work) {
    leftOver = work;  // still to run, as a worker thread would
    throw ZoltError("Reading was cancelled.");
  };
  try {
    ReadBasePicture(*doc, ed().side, fn);
    ADD_FAILURE() << "read";
  } catch (const ZoltError& e) {
    EXPECT_NE(std::string(e.what()).find("Reading was cancelled."), std::string::npos) << e.what();
  }
  EXPECT_THROW(TextureLoadPicture(*doc, 33, 33, EditRange{0, 32, 0, 32}, fn), ZoltError);
  ASSERT_TRUE(leftOver);
  leftOver();
  EXPECT_EQ(doc->textureSource.Bytes(), source);
  EXPECT_TRUE(std::equal(heights.begin(), heights.end(), doc->heights.data));
}

}  // namespace
}  // namespace zolt
