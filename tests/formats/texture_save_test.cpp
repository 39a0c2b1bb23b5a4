// The texture saves: whole, and cut into the tiles of the divided maps.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>

#include "document.h"
#include "file_util.h"
#include "image_pair.h"
#include "grid_init.h"
#include "test_util.h"
#include "texture_save.h"
#include "picture.h"

namespace zolt {
namespace {

// A picture whose every pixel is different: blue x, green y, red x + y, alpha 3 x + y.
void Pattern(Bitmap& c, Bitmap8& a) {
  // The loops take their bounds from c alone, so a must be at least as large as c. The alpha
  // pattern goes into a, while the fourth byte of c stays opaque.
  for (int y = 0; y < c.Height(); ++y)
    for (int x = 0; x < c.Width(); ++x) {
      std::uint8_t* p = c.Pixel(x, y);
      p[0] = static_cast<std::uint8_t>(x);
      p[1] = static_cast<std::uint8_t>(y);
      p[2] = static_cast<std::uint8_t>(x + y);
      p[3] = 255;
      a.ScanLine(y)[x] = static_cast<std::uint8_t>(3 * x + y);
    }
}

TEST(TextureSave, WritesTextureBitmap) {
  test::TempDir d;
  auto doc = NewDocument();
  GridInit(*doc, stitchSphere, 9, 9);  // 128 x 128 texture
  // Pattern needs somewhere to put its alpha, but this test only compares the 32-bit bitmap.
  Bitmap8 unused(128, 128);
  Pattern(doc->images.TextureBitmap, unused);
  doc->images.TextureBitmap.Pixel(5, 6)[3] = 77;  // its own alpha is written
  // Text instead of a picture, so the check below can tell that the save left this file alone.
  WriteFileAtomic(d / "tex.png", std::string("old"));
  // With Auto Rename an existing name gets a number; the old file stays.
  {
    // SaveTexture changes name to the path it really wrote, so it needs a variable that can be
    // read back afterwards.
    std::string name = d / "tex.png";
    const SaveReport r = SaveTexture(*doc, name);
    ASSERT_TRUE(r.ok());
    EXPECT_EQ(name, d / "tex_001.png");
    EXPECT_EQ(test::ReadText(d / "tex.png"), "old");
    EXPECT_EQ(r.renamed, std::vector<std::string>{"Renamed \"tex.png\" to \"tex_001.png\"."});
  }
  // "File OverWrite" replaces it.
  doc->settings.FileOverWrite = true;
  // The second name shows the change of format: tex.bmp is written as tex.tga, and name must say
  // so.
  for (const char* given : {"tex.png", "tex.bmp"}) {
    std::string name = d / given;
    SaveReport r = SaveTexture(*doc, name);
    ASSERT_TRUE(r.ok()) << r.FailureText();
    EXPECT_TRUE(r.renamed.empty());
    const std::string want = d / (std::string(given) == "tex.png" ? "tex.png" : "tex.tga");
    EXPECT_EQ(name, want);
    Picture pic;
    pic.LoadFromFile(want);
    ASSERT_EQ(pic.Width(), 128);
    // All four bytes are compared, so the alpha of 77 set at (5, 6) must survive too.
    EXPECT_EQ(0, std::memcmp(pic.Bits(), doc->images.TextureBitmap.Bits(), 128 * 128 * 4));
  }
  // tex_001.png exists from the first save, so a further rename would have produced this name.
  EXPECT_FALSE(FileExists(d / "tex_002.png"));

  // The directory does not exist. The failure must come back in the report, with the full path,
  // and not as an exception.
  std::string name = d / "missing/tex.png";
  SaveReport r = SaveTexture(*doc, name);
  ASSERT_EQ(r.failed.size(), 1u);
  EXPECT_EQ(r.failed[0].file, d / "missing/tex.png");
}

// Row and column are passed from zero and the row digit comes first: row 0, column 1 gives 12. The
// base name may carry a directory.
TEST(TextureSave, TileNamesCountRowsAndColumnsFromOne) {
  EXPECT_EQ(TextureTileName("wall", ".png", 0, 0), "wall-11.png");
  EXPECT_EQ(TextureTileName("wall", ".png", 0, 1), "wall-12.png");
  EXPECT_EQ(TextureTileName("wall", ".png", 1, 0), "wall-21.png");
  EXPECT_EQ(TextureTileName("d/wall", ".tga", 7, 7), "d/wall-88.tga");
}

// x1 and y1 lie just outside the rectangle, so the width is x1 - x0 and neighbouring tiles share
// an edge value.
struct Rect {
  int x0, y0, x1, y1;
};

// Reads a tile back and compares it with the rectangle r of the source. A failed ASSERT leaves
// only this helper, so the calling test goes on with its next tile.
void ExpectTile(const std::string& file, const Bitmap& src, const Bitmap8& srcAlpha, Rect r) {
  SCOPED_TRACE(file);
  Bitmap c;
  Bitmap8 a;
  ASSERT_TRUE(LoadImagePair(file, c, a));
  ASSERT_EQ(c.Width(), r.x1 - r.x0);
  ASSERT_EQ(c.Height(), r.y1 - r.y0);
  for (int y = r.y0; y < r.y1; ++y)
    for (int x = r.x0; x < r.x1; ++x) {
      // Only the three colour bytes are compared here, as the alpha is held in its own 8-bit
      // bitmap.
      ASSERT_EQ(0, std::memcmp(c.Pixel(x - r.x0, y - r.y0), src.Pixel(x, y), 3)) << x << "," << y;
      ASSERT_EQ(a.ScanLine(y - r.y0)[x - r.x0], srcAlpha.ScanLine(y)[x]) << x << "," << y;
    }
}

TEST(DividedTextureSave, CutsTheTextureCopyIntoTiles) {
  test::TempDir d;
  auto doc = NewDocument();
  GridInit(*doc, stitchSphere, 65, 33);  // 2 x 1 tiles, texture 1024 x 512
  Pattern(doc->images.TextureCopy, doc->images.TextureCopyAlpha);
  // The named texture file does not exist, so the tiles must come from the texture copy and the
  // save still succeeds.
  SaveReport r = SaveDividedTexture(*doc, d / "wall", ".png", d / "no-such-texture.png");
  ASSERT_TRUE(r.ok()) << r.FailureText();
  EXPECT_EQ(r.written, (std::vector<std::string>{d / "wall-11.png", d / "wall-12.png"}));
  ExpectTile(d / "wall-11.png", doc->images.TextureCopy, doc->images.TextureCopyAlpha, {0, 0, 512, 512});
  ExpectTile(d / "wall-12.png", doc->images.TextureCopy, doc->images.TextureCopyAlpha, {512, 0, 1024, 512});
}

// 103 x 41 divides evenly by neither 4 columns nor 2 rows, so the tiles differ in size: the
// columns are 26, 26, 25 and 26 pixels wide.
TEST(DividedTextureSave, UsesTheTextureFileAtItsOwnSize) {
  test::TempDir d;
  auto doc = NewDocument();
  GridInit(*doc, stitchSphere, 129, 65);  // 4 columns x 2 rows of tiles
  Bitmap src(103, 41);
  Bitmap8 srcAlpha(103, 41);
  Pattern(src, srcAlpha);
  std::string texName = d / "source.png";
  WriteFileAtomic(texName, EncodeImagePair(texName, src, &srcAlpha));
  SaveReport r = SaveDividedTexture(*doc, d / "wall", ".tga", texName);
  ASSERT_TRUE(r.ok()) << r.FailureText();
  // Splits at round(103 c / 4) = 0, 26, 52 (51.5 to even), 77, 103 and round(41 r / 2) = 0, 20 (20.5 to even), 41.
  const int xs[] = {0, 26, 52, 77, 103}, ys[] = {0, 20, 41};
  std::vector<std::string> want;
  for (int row = 0; row < 2; ++row)
    for (int col = 0; col < 4; ++col) {
      want.push_back(d / ("wall-" + std::to_string(row + 1) + std::to_string(col + 1) + ".tga"));
      ExpectTile(want.back(), src, srcAlpha, {xs[col], ys[row], xs[col + 1], ys[row + 1]});
    }
  // The order counts as well: the tiles are reported row by row, from left to right.
  EXPECT_EQ(r.written, want);

  // An unreadable texture file falls back to the texture copy.
  test::WriteBytes(d / "broken.png", {1, 2, 3});
  r = SaveDividedTexture(*doc, d / "copy", ".png", d / "broken.png");
  ASSERT_TRUE(r.ok());
  Bitmap c;
  Bitmap8 a;
  // The last tile, row 2 and column 4. Its size tells the two sources apart, since a tile of
  // source.png is at most 26 pixels wide.
  ASSERT_TRUE(LoadImagePair(d / "copy-24.png", c, a));
  EXPECT_EQ(c.Width(), 512);  // 2048 / 4
  EXPECT_EQ(c.Height(), 512); // 1024 / 2
}

TEST(DividedTextureSave, FailedTilesAreReported) {
  test::TempDir d;
  auto doc = NewDocument();
  // This grid divides into 2 x 2 tiles, so a save that carried on after an error would report more
  // than one failure.
  GridInit(*doc, stitchSphere, 65, 65);
  SaveReport r = SaveDividedTexture(*doc, d / "missing/wall", ".png", "");
  ASSERT_EQ(r.failed.size(), 1u);  // the first tile stops the save
  EXPECT_EQ(r.failed[0].file, d / "missing/wall-11.png");
  EXPECT_EQ(r.failed[0].reason, "No such file or directory");
  EXPECT_TRUE(r.written.empty());
}

}  // namespace
}  // namespace zolt
