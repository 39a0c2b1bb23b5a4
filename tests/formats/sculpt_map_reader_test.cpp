// Reading sculpt maps: the size table, the sampling, the two decodings and
// the failures, in memory and from files.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "document.h"
#include "file_util.h"
#include "grid_init.h"
#include "sculpt_map_reader.h"
#include "test_util.h"
#include "picture.h"
#include "tga_codec.h"

namespace zolt {
namespace {

// Each accepted size is (I - 1) * s by (J - 1) * s pixels: 1024 x 256 gives 65 x 17 points at s =
// 16, since 64 * 16 = 1024 and 16 * 16 = 256. For a refused size just the return value and the
// message are checked, not what I, J and s hold.
TEST(SculptMapGridSize, AcceptsTheTableOnly) {
  struct Case {
    int w, h;
    bool ok;
    int I = 0, J = 0, s = 0;
  } cases[] = {
      {64, 64, true, 33, 33, 2},     {128, 128, true, 33, 33, 4},  {512, 512, true, 33, 33, 16},
      {128, 32, true, 65, 17, 2},    {1024, 256, true, 65, 17, 16}, {256, 16, true, 129, 9, 2},
      {2048, 128, true, 129, 9, 16}, {512, 8, true, 257, 5, 2},     {4096, 64, true, 257, 5, 16},
      {32, 128, true, 17, 65, 2},    {256, 1024, true, 17, 65, 16}, {16, 256, true, 9, 129, 2},
      {128, 2048, true, 9, 129, 16}, {8, 512, true, 5, 257, 2},     {64, 4096, true, 5, 257, 16},
      {1024, 1024, false},  // block size 32
      {48, 48, false},      // ratio 1, width not listed
      {32, 32, false},      // block size 1
      {96, 32, false},      // ratio 3
      {64, 63, false},      // ratio close to 1 is not 1
      {0, 64, false},       {64, 0, false},
  };
  for (const Case& c : cases) {
    // No accepted case expects -1, so a call that returns true without filling its outputs fails
    // the comparison below.
    int I = -1, J = -1, s = -1;
    std::string error;
    EXPECT_EQ(SculptMapGridSize(c.w, c.h, I, J, s, &error), c.ok) << c.w << "x" << c.h;
    if (c.ok) {
      EXPECT_EQ((std::array<int, 3>{I, J, s}), (std::array<int, 3>{c.I, c.J, c.s})) << c.w << "x" << c.h;
    } else {
      EXPECT_FALSE(error.empty());
    }
  }
  // The two refusals have their own wording. 48 x 48 has an accepted ratio, so the message lists
  // the widths for that ratio; 96 x 32 has ratio 3, so it lists the ratios instead. The same
  // string serves both calls, so the second message must replace the first and not be appended to
  // it.
  int I, J, s;
  std::string error;
  SculptMapGridSize(48, 48, I, J, s, &error);
  EXPECT_EQ(error, "a picture of 48 x 48 pixels is not a sculpt map: a map of 33 x 33 points is 64, 128, 256 or 512 pixels wide");
  SculptMapGridSize(96, 32, I, J, s, &error);
  EXPECT_EQ(error, "a picture of 96 x 32 pixels is not a sculpt map: its width / height must be 1, 4, 16, 64, 1/4, 1/16 or 1/64");
}

TEST(DecodeSculptPixel, PlainAndSwappedAxes) {
  const std::uint8_t px[4] = {0, 128, 255, 0};  // B, G, R, A: red 255, green 128, blue 0
  // Plain decoding takes x, y, z from red, green, blue as (byte - 127.5) / 127.5: 255 gives 1, 128
  // gives 0.5 / 127.5 and 0 gives -1. No byte gives exactly 0.
  EXPECT_EQ(DecodeSculptPixel(px, false), (Vec3{1, 0.5 / 127.5, -1}));
  // Swapped decoding takes x from green and y from red, and negates all three axes: x = (127.5 -
  // 128) / 127.5, y = (127.5 - 255) / 127.5 = -1, z = (127.5 - 0) / 127.5 = 1.
  EXPECT_EQ(DecodeSculptPixel(px, true), (Vec3{-0.5 / 127.5, -1, 1}));
}

// A picture whose pixel (x, y) carries red x, green y and blue 7: every
// sampled point tells which pixel it came from.
Bitmap CoordPicture(int w, int h) {
  Bitmap img(w, h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      std::uint8_t* p = img.Pixel(x, y);
      p[0] = 7;
      // A byte holds coordinates up to 255 and wraps beyond that, so the position can be read back
      // without ambiguity in pictures of at most 256 pixels a side.
      p[1] = static_cast<std::uint8_t>(y);
      p[2] = static_cast<std::uint8_t>(x);
      p[3] = 0;  // transparent: the stored colours still count
    }
  return img;
}

// Inverts the plain decoding to recover the stored byte. Rounding to the nearest integer absorbs
// the floating-point error of the division, so the tests can compare whole pixel coordinates.
int Byte(double v) { return static_cast<int>(std::lround(v * 127.5 + 127.5)); }

TEST(ImportSculptImage, SamplesTheBlockPixels) {
  auto doc = NewDocument();
  // 64 x 64: columns 0, 2, ..., 62 and 63; rows 0, 1, 3, ..., 63 (top row = highest j).
  ASSERT_NO_THROW(ImportSculptImage(doc->grid, doc->layout, doc->images, CoordPicture(64, 64), false, stitchPlane));
  // A reference, not a copy: the later imports in this test refill the same grid, and their
  // results are read through it.
  const ControlGrid& cs = doc->grid;
  ASSERT_EQ(cs.columns, 33);
  ASSERT_EQ(cs.rows, 33);
  EXPECT_EQ(cs.stitch, stitchPlane);
  EXPECT_EQ(doc->layout.TextureWidth, 512);
  for (int i = 0; i < 33; ++i)
    for (int j = 0; j < 33; ++j) {
      // The last column would fall at 2 * 32 = 64, one past the right edge, so it takes pixel 63
      // instead.
      const int x = i < 32 ? 2 * i : 63;
      // u counts point rows from the top of the picture while j counts from the bottom. Row u = 0
      // reads pixel row 0 and each other row reads the last pixel row of block u: j = 31 gives u =
      // 1 and y = 1, j = 0 gives u = 32 and y = 63.
      const int u = 32 - j;
      const int y = u == 0 ? 0 : 2 * u - 1;
      ASSERT_EQ(Byte(cs.P(i, j)[0]), x) << i << "," << j;
      ASSERT_EQ(Byte(cs.P(i, j)[1]), y) << i << "," << j;
      ASSERT_EQ(Byte(cs.P(i, j)[2]), 7);
    }
  // 32 x 128 (ratio 1/4, s = 2): 17 x 65 points; 128 x 32 (ratio 4): 65 x 17.
  ImportSculptImage(doc->grid, doc->layout, doc->images, CoordPicture(32, 128), false, stitchPlane);
  EXPECT_EQ(cs.columns, 17);
  EXPECT_EQ(cs.rows, 65);
  // Column 16 is the last, so x is 31 and not 32; j = 0 is u = 64, so y = 2 * 64 - 1 = 127. The
  // next point inwards, (15, 1), has x = 2 * 15 = 30 and y = 2 * 63 - 1 = 125.
  EXPECT_EQ(Byte(cs.P(16, 0)[0]), 31);
  EXPECT_EQ(Byte(cs.P(16, 0)[1]), 127);
  EXPECT_EQ(Byte(cs.P(15, 1)[0]), 30);
  EXPECT_EQ(Byte(cs.P(15, 1)[1]), 125);
  // s = 4: columns 0, 4, ... and rows 0, 3, 7, ...
  ImportSculptImage(doc->grid, doc->layout, doc->images, CoordPicture(256, 64), false, stitchPlane);
  EXPECT_EQ(cs.columns, 65);
  EXPECT_EQ(cs.rows, 17);
  // With 17 rows, j = 15 is u = 1, so y = 4 * 1 - 1 = 3; j = 1 is u = 15, so y = 59. Columns 63
  // and 64 are 3 pixels apart, 252 and 255, because the last one is held inside the picture.
  EXPECT_EQ(Byte(cs.P(1, 15)[0]), 4);
  EXPECT_EQ(Byte(cs.P(1, 15)[1]), 3);
  EXPECT_EQ(Byte(cs.P(63, 1)[0]), 252);
  EXPECT_EQ(Byte(cs.P(64, 1)[0]), 255);
  EXPECT_EQ(Byte(cs.P(64, 1)[1]), 59);
}

// Paints a grid's points into a picture the way a foreign program would:
// pixel (x, y) takes the colour of the block it lies in.
Bitmap PictureOf(const ControlGrid& cs, int s) {
  const int I = cs.columns, J = cs.rows;
  Bitmap img((I - 1) * s, (J - 1) * s);
  for (int y = 0; y < img.Height(); ++y)
    for (int x = 0; x < img.Width(); ++x) {
      // Adding s / 2 before dividing makes each sampled pixel carry exactly its own point. With s
      // = 2 and 33 columns, pixel 2 * i gives column i and pixel 63 gives (63 + 1) / 2 = 32; pixel
      // row 0 gives j = 32 and pixel row 63 gives j = 0.
      const Vec3& p = cs.P((x + s / 2) / s, J - 1 - (y + s / 2) / s);
      std::uint8_t* px = img.Pixel(x, y);
      // The index 2 - k puts x in red, y in green and z in blue, as pixels are stored B, G, R, A.
      // Coordinates must lie in -1..1 for the result to fit a byte.
      for (int k = 0; k < 3; ++k) px[2 - k] = static_cast<std::uint8_t>(std::nearbyint(127.5 * p[k] + 127.5));
      px[3] = 255;
    }
  return img;
}

TEST(ImportSculptImage, DetectsTheStitchingTypeOrTakesTheRequested) {
  auto src = NewDocument();
  auto doc = NewDocument();
  for (StitchType t : {stitchSphere, stitchTorus, stitchPlane, stitchCylinder}) {
    // 33 x 33 points at s = 2 make a 64 x 64 picture, which is an accepted size.
    GridInit(*src, t, 33, 33);
    const Bitmap img = PictureOf(src->grid, 2);
    ImportSculptImage(doc->grid, doc->layout, doc->images, img, false, -1);
    EXPECT_EQ(doc->grid.stitch, t);
    // This call also uses the swapped decoding: exchanging and negating axes leaves equal points
    // equal, so the detected type must not change.
    ImportSculptImage(doc->grid, doc->layout, doc->images, img, true, 7);  // out of 0..3: detect
    EXPECT_EQ(doc->grid.stitch, t);
    // A type in 0..3 wins over what the picture shows, whichever shape was painted.
    ImportSculptImage(doc->grid, doc->layout, doc->images, img, false, stitchCylinder);
    EXPECT_EQ(doc->grid.stitch, stitchCylinder);
  }
}

TEST(ImportSculptImage, SphereSeamsTakeTheMiddleColumnsPole) {
  // Rows 0 and 32 are not one point each in the picture, so the requested
  // sphere's poles come from column (I - 1) / 2 = 16; column 32 repeats column 0.
  auto doc = NewDocument();
  // Every column of this picture has its own red value, so the points of a pole row differ until
  // the import merges them, and the red that remains tells which column was used.
  ImportSculptImage(doc->grid, doc->layout, doc->images, CoordPicture(64, 64), false, stitchSphere);
  const ControlGrid& cs = doc->grid;
  for (int i = 0; i < 33; ++i) {
    EXPECT_EQ(Byte(cs.P(i, 0)[0]), 32);  // pixel (32, 63)
    EXPECT_EQ(Byte(cs.P(i, 0)[1]), 63);
    EXPECT_EQ(Byte(cs.P(i, 32)[0]), 32);  // pixel (32, 0)
    EXPECT_EQ(Byte(cs.P(i, 32)[1]), 0);
  }
  // The picture gives these two columns different reds, 63 and 0, so they can be equal only if the
  // import closed the seam. Rows 0 and 32 are the poles checked above.
  for (int j = 1; j < 32; ++j) EXPECT_EQ(cs.P(32, j), cs.P(0, j));
}

TEST(ImportSculptImage, FailureGivesTheDefaultSphereAndKeepsFlags) {
  auto doc = NewDocument();
  GridInit(*doc, stitchPlane, 65, 17);
  // The marked cells lie inside both the 65 x 17 grid and the 33 x 33 default. They are set once,
  // before the loop, so they have to survive four failed imports in a row.
  doc->grid.selected[CellIndex(3, 3)] = true;
  doc->grid.group[CellIndex(4, 4)] = 9;
  doc->grid.Count = 1;
  auto ref = NewDocument();
  GridInit(*ref, stitchSphere, 33, 33);
  // One size for each kind of refusal: block size 32, a width not listed for ratio 1, an unlisted
  // ratio, and an empty picture.
  for (auto [w, h] : {std::pair{1024, 1024}, {48, 48}, {96, 32}, {0, 0}}) {
    try {
      ImportSculptImage(doc->grid, doc->layout, doc->images, CoordPicture(w, h), false, -1);
      ADD_FAILURE() << w << " x " << h << " read";
    } catch (const ZoltError& e) {
      EXPECT_NE(std::string(e.what()), "") << w << " x " << h;
    }
    const ControlGrid& cs = doc->grid;
    ASSERT_EQ(cs.columns, 33);
    ASSERT_EQ(cs.rows, 33);
    EXPECT_EQ(cs.stitch, stitchSphere);
    EXPECT_EQ(doc->layout.TextureWidth, 512);
    for (int i = 0; i < 33; ++i)
      for (int j = 0; j < 33; ++j) ASSERT_EQ(cs.P(i, j), ref->grid.P(i, j));
    EXPECT_TRUE(cs.selected[CellIndex(3, 3)]);
    EXPECT_EQ(cs.group[CellIndex(4, 4)], 9);
    EXPECT_EQ(cs.Count, 1);
  }
}

// The cases fix the order of the tests: software ID exactly "ZOLT" with version 400 or higher
// marks a current TGA whatever the author; otherwise the author "TORVA PROJECT" marks an earlier
// one; anything else is an ordinary picture. The author in a PNG sets zoltWritten but leaves the
// kind, and so the decoding, that of a picture.
TEST(LoadSculptImage, TellsEarlierVersionsTgaFromOursByTheMarker) {
  test::TempDir d;
  Bitmap pic(64, 64);
  pic.Fill(1, 2, 3, 255);
  // A TGA with the given author and software fields, as the writer stores them.
  auto writeTga = [&](const std::string& name, const std::string& author, const std::string& id, int version) {
    TgaParams p;
    p.TGA_Author = author;
    p.TGA_SoftwareID = id;
    p.TGA_SoftwareVersion = version;
    p.TGA_SoftwareLetter = ' ';
    std::vector<std::uint8_t> bytes;
    WriteTGAStream(bytes, pic, p);
    WriteFileAtomic(d / name, bytes);
  };
  writeTga("earlier.tga", "TORVA PROJECT", "", 0);
  writeTga("ours.tga", "TORVA PROJECT", "ZOLT", 400);
  writeTga("OURS.TGA", "TORVA PROJECT", "ZOLT", 400);
  writeTga("later.tga", "TORVA PROJECT", "ZOLT", 401);
  writeTga("below400.tga", "TORVA PROJECT", "ZOLT", 399);
  writeTga("other-id.tga", "TORVA PROJECT", "ZOLTX", 400);
  writeTga("marked-other-author.tga", "someone", "ZOLT", 400);
  writeTga("foreign.tga", "someone", "", 0);
  Picture png;
  png.SetSize(64, 64);
  png.Author = "TORVA PROJECT";
  png.SaveToFile(d / "ours.png");
  png.Author = "someone";
  png.SaveToFile(d / "photo.png");
  png.Author = "TORVA PROJECT";
  png.SaveToFile(d / "ours.bmp");  // a BMP keeps no author
  // zoltWritten: a map ZOLT wrote, as opposed to any picture of a map's size.
  struct Case {
    const char* file;
    int kind;
    bool zoltWritten;
  } cases[] = {
      {"earlier.tga", kSculptEarlierTga, true},
      {"ours.tga", kSculptZoltTga, true},
      {"OURS.TGA", kSculptZoltTga, true},
      {"later.tga", kSculptZoltTga, true},
      {"below400.tga", kSculptEarlierTga, true},
      {"other-id.tga", kSculptEarlierTga, true},
      {"marked-other-author.tga", kSculptZoltTga, true},
      {"foreign.tga", kSculptPicture, false},
      {"ours.png", kSculptPicture, true},
      {"photo.png", kSculptPicture, false},
      {"ours.bmp", kSculptPicture, false},
      {"missing.tga", kSculptUnreadable, false},
  };
  for (const Case& c : cases) {
    Bitmap image;
    // Starts as the opposite of the expected value, so the loader has to write it in every case,
    // including when it throws for the missing file.
    bool zoltWritten = !c.zoltWritten;
    if (c.kind == kSculptUnreadable) {
      try {
        LoadSculptImage(d / c.file, image, &zoltWritten);
        ADD_FAILURE() << c.file << " read";
      } catch (const FileError& e) {
        EXPECT_EQ(e.File(), d / c.file);
      }
    } else {
      EXPECT_EQ(LoadSculptImage(d / c.file, image, &zoltWritten), c.kind) << c.file;
    }
    EXPECT_EQ(zoltWritten, c.zoltWritten) << c.file;
    // A failed load must leave the bitmap empty.
    EXPECT_EQ(image.Width(), c.kind == kSculptUnreadable ? 0 : 64) << c.file;
    if (c.kind == kSculptUnreadable) continue;
    const SculptMapInfo info = ProbeSculptMap(d / c.file);
    EXPECT_TRUE(info.ok) << c.file;
    EXPECT_EQ(info.zoltTga, c.kind == kSculptEarlierTga || c.kind == kSculptZoltTga) << c.file;
    EXPECT_EQ(info.swappedAxes, c.kind == kSculptEarlierTga) << c.file;
    EXPECT_EQ(info.zoltWritten, c.zoltWritten) << c.file;
    auto doc = NewDocument();
    EXPECT_EQ(ImportSculptMap(*doc, d / c.file, -1).zoltWritten, c.zoltWritten) << c.file;
  }
}

TEST(ImportSculptMap, FileFailuresSayWhy) {
  test::TempDir d;
  // This has the start of a PNG signature but ends after seven bytes, and the TGA below is shorter
  // than the format's 18-byte header, so both files open but cannot be decoded.
  test::WriteBytes(d / "broken.png", {0x89, 'P', 'N', 'G', 1, 2, 3});
  test::WriteBytes(d / "broken.tga", {1, 2, 3});
  struct Case {
    std::string file;
  } cases[] = {{d / "missing.png"}, {d / "broken.png"}, {d / "broken.tga"}, {d / "map.xyz"}};
  test::WriteBytes(d / "map.xyz", {1, 2, 3});
  auto doc = NewDocument();
  for (const Case& c : cases) {
    // Puts a different grid in place before each case, so the 33 x 33 sphere found afterwards
    // comes from this failure and not from the one before.
    GridInit(*doc, stitchPlane, 9, 9);
    std::string error, cause;
    try {
      ImportSculptMap(*doc, c.file, -1);
      ADD_FAILURE() << c.file << " read";
    } catch (const FileError& e) {
      error = e.what();
      cause = e.Cause();
      EXPECT_EQ(e.File(), c.file);
    }
    // The file is named once, at the start or in the reader's own words.
    const std::size_t at = error.find(c.file);
    EXPECT_NE(at, std::string::npos) << error;
    EXPECT_EQ(error.find(c.file, at + 1), std::string::npos) << error;
    // The message must hold more than the path and a ": " separator, so a bare file name does not
    // pass as an explanation.
    EXPECT_GT(error.size(), c.file.size() + 2) << error;
    EXPECT_NE(cause, "") << error;
    EXPECT_EQ(cause.find(c.file), std::string::npos) << cause;  // the cause alone
    EXPECT_EQ(doc->grid.columns, 33);
    EXPECT_EQ(doc->grid.stitch, stitchSphere);
    SculptMapInfo info = ProbeSculptMap(c.file);
    EXPECT_FALSE(info.ok);
    // The reason alone: the error less the file's name before it.
    EXPECT_TRUE(error == info.reason || error == c.file + ": " + info.reason) << error;
    // Both sides are booleans. For the missing file the reason already contains the path and
    // equals the whole error; for the other three the error is the path, ": " and then the reason,
    // so the two differ.
    EXPECT_EQ(info.reason == error, c.file == d / "missing.png") << info.reason;  // only the FileError names it
  }
}

}  // namespace
}  // namespace zolt
