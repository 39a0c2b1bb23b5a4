// The single picture writer (colour + alpha image) and its reader.
#include <gtest/gtest.h>

#include <cstring>

#include "file_set.h"
#include "file_util.h"
#include "image_pair.h"
#include "test_util.h"
#include "picture.h"

namespace zolt {
namespace {

// Three channels depend on the position and the fourth is constant, so a comparison shows a
// shifted pixel, and ownAlpha can be told from a separate alpha image. Pixel (3, 2) holds 30, 40,
// 1 and ownAlpha. The casts would wrap from x = 26 or y = 13 on; the tests stay below that.
Bitmap Colours(int w, int h, std::uint8_t ownAlpha) {
  Bitmap c(w, h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      std::uint8_t* p = c.Pixel(x, y);
      p[0] = static_cast<std::uint8_t>(10 * x);
      p[1] = static_cast<std::uint8_t>(20 * y);
      p[2] = static_cast<std::uint8_t>(x ^ y);
      p[3] = ownAlpha;
    }
  return c;
}

// A picture as the saves write it: EncodeImagePair's bytes under
// ImagePairFileName's name, through a file set.
std::string SavePicture(const std::string& given, const Bitmap& color, const Bitmap8* alpha) {
  const std::string name = ImagePairFileName(given);
  FileSet set;
  set.Add(name, EncodeImagePair(name, color, alpha));
  set.Commit();
  return name;
}

TEST(EncodeImagePair, FileTypeFromTheExtensionAndAuthor) {
  test::TempDir d;
  struct Case {
    const char* given;
    const char* written;
  } cases[] = {{"pic.bmp", "pic.tga"}, {"pic.PNG", "pic.png"}, {"noext", "noext.tga"}, {"a.b.Tga", "a.b.tga"}};
  const Bitmap c = Colours(5, 3, 200);
  for (const Case& k : cases) {
    const std::string name = SavePicture(d / k.given, c, nullptr);
    EXPECT_EQ(name, d / k.written);
    Picture pic;
    pic.LoadFromFile(name);
    EXPECT_EQ(pic.Author, "TORVA PROJECT");
    // Stops the test on a wrong width, because the comparison below reads 5 * 3 pixels of four
    // bytes from both images.
    ASSERT_EQ(pic.Width(), 5);
    // Without an alpha image the colour image's own alpha is written.
    EXPECT_EQ(0, std::memcmp(pic.Bits(), c.Bits(), 5 * 3 * 4)) << k.given;
  }
}

TEST(EncodeImagePair, AlphaImageOfTheSameSizeOnly) {
  test::TempDir d;
  const Bitmap c = Colours(4, 4, 99);
  Bitmap8 alpha(4, 4);
  // The largest value is 3 * 60 + 3 = 183, so nothing wraps, and no pixel gets 99, the colour
  // image's own alpha.
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 4; ++x) alpha.ScanLine(y)[x] = static_cast<std::uint8_t>(x * 60 + y);
  // One row short and filled with 0, so using it by mistake would show as 0 instead of 99.
  Bitmap8 wrong(4, 3);
  wrong.Fill(0);
  for (const char* ext : {".png", ".tga"}) {
    std::string name = SavePicture(d / (std::string("a") + ext), c, &alpha);
    Bitmap rc;
    Bitmap8 ra;
    ASSERT_TRUE(LoadImagePair(name, rc, ra));
    for (int y = 0; y < 4; ++y)
      for (int x = 0; x < 4; ++x) {
        EXPECT_EQ(ra.ScanLine(y)[x], x * 60 + y) << ext;
        EXPECT_EQ(0, std::memcmp(rc.Pixel(x, y), c.Pixel(x, y), 3)) << ext;
      }
    name = SavePicture(d / (std::string("b") + ext), c, &wrong);
    ASSERT_TRUE(LoadImagePair(name, rc, ra));
    // Pixel (3, 2) lies inside both the 4 x 4 and the 4 x 3 image, so a value taken from the wrong
    // alpha image would be seen here.
    EXPECT_EQ(ra.ScanLine(2)[3], 99) << ext;  // the colour image's own alpha
  }
}

TEST(EncodeImagePair, AFailedWriteNamesTheFileAndWritesNothing) {
  test::TempDir d;
  try {
    // The directory is never created, so the commit inside SavePicture has to throw; reaching the
    // next line is the failure.
    SavePicture(d / "missing/x.bmp", Colours(2, 2, 255), nullptr);
    ADD_FAILURE() << "written";
  } catch (const FileSetError& e) {
    EXPECT_EQ(e.File(), d / "missing/x.tga");
    EXPECT_FALSE(e.Cause().empty());
  }
  EXPECT_FALSE(FileExists(d / "missing/x.tga"));
}

TEST(LoadImagePair, ReadFailuresAreFalse) {
  test::TempDir d;
  test::WriteBytes(d / "bad.png", {0x89, 'P', 'N', 'G'});
  Bitmap c;
  Bitmap8 a;
  EXPECT_FALSE(LoadImagePair(d / "none.png", c, a));
  EXPECT_FALSE(LoadImagePair(d / "bad.png", c, a));
  EXPECT_FALSE(LoadImagePair(d / "bad.xyz", c, a));
}

TEST(CopyAlphaImage, OnlyImagesOfTheTextureHeight) {
  TileLayout layout;
  layout.TextureWidth = 3;
  layout.TextureHeight = 2;
  Bitmap8 src(3, 2), dst(3, 2), other(3, 5);
  src.Fill(7);
  CopyAlphaImage(src, dst, layout);
  EXPECT_EQ(dst.ScanLine(1)[2], 7);
  CopyAlphaImage(src, other, layout);
  // Row 1 exists at both heights, so a 7 here would mean that the image of height 5 was written
  // to.
  EXPECT_EQ(other.ScanLine(1)[2], 255);
}

}  // namespace
}  // namespace zolt
