#include "bmp_codec.h"

#include <gtest/gtest.h>

#include "error.h"
#include "imaging_test_util.h"
#include "picture.h"

namespace zolt {
namespace {

using test::PixelDiff;

std::string BmpMessage(const std::vector<std::uint8_t>& bytes) {
  Bitmap b;
  try {
    LoadBMPMemory(bytes.data(), bytes.size(), b);
  } catch (const ZoltError& e) {
    return e.what();
  }
  return "";
}

void Put32(std::vector<std::uint8_t>& f, std::size_t at, std::uint32_t v) {
  for (int k = 0; k < 4; ++k) f[at + static_cast<std::size_t>(k)] = static_cast<std::uint8_t>(v >> (8 * k));
}

TEST(BMP, FilesWrittenByImageMagickAndPillow) {
  if (!test::HaveConvert() || !test::HavePillow()) GTEST_SKIP() << "ImageMagick or Pillow is not installed";
  test::TempDir dir;
  const Bitmap pattern = test::Pattern(29, 19, 4);
  test::WriteRawRGBA(dir / "in.raw", pattern);
  const std::string conv = std::string(test::kConvert) + " -size 29x19 -depth 8 rgba:" + (dir / "in.raw") + " ";
  struct Kind {
    const char* name;
    const char* args;  // ImageMagick options; "" = written by Pillow below
    bool alpha;
  } kinds[] = {
      {"bmp3_24", "-alpha off -type TrueColor BMP3:", false},
      {"bmp5_24", "-alpha off -type TrueColor BMP:", false},  // a 124-byte header with an alpha mask
      {"bmp3_8", "-alpha off -colors 200 -type Palette BMP3:", false},
      {"bmp3_4", "-alpha off -colors 12 -type Palette BMP3:", false},
      {"bmp3_1", "-alpha off -monochrome BMP3:", false},
      {"bmp5_32", "-type TrueColorAlpha BMP:", true},
      {"rgb565", "-alpha off -define bmp:subtype=RGB565 BMP:", false},
      {"rgb555", "-alpha off -define bmp:subtype=RGB555 BMP:", false},
      {"argb4444", "-define bmp:subtype=ARGB4444 BMP:", true},
      {"pil_rgba", "", true},
      {"pil_p", "", false},
      {"pil_l", "", false},
  };
  for (const Kind& k : kinds)
    if (*k.args) {
      ASSERT_EQ(std::system((conv + k.args + (dir / k.name) + ".bmp").c_str()), 0) << k.name;
    }
  // Pillow writes its own files and reads every file back as the reference
  // (ImageMagick where Pillow cannot).
  ASSERT_TRUE(test::RunPython(dir, R"(
import glob
d = sys.argv[0].rsplit('/', 1)[0]
im = Image.frombytes('RGBA', (29, 19), open(d + '/in.raw', 'rb').read())
im.save(d + '/pil_rgba.bmp')
im.convert('RGB').quantize(40).save(d + '/pil_p.bmp')
im.convert('L').save(d + '/pil_l.bmp')
import subprocess
for n in glob.glob(d + '/*.bmp'):
    try:
        ref = Image.open(n).convert('RGBA').tobytes()
        open(n[:-4] + '.ref', 'wb').write(ref)
    except Exception:
        # Pillow does not read every bit-field layout: ImageMagick gives the reference.
        subprocess.check_call(['/usr/bin/convert', n, '-depth', '8', 'rgba:' + n[:-4] + '.ref'])
)")) << test::ReadText(dir / "py.log");
  for (const Kind& k : kinds) {
    SCOPED_TRACE(k.name);
    Picture pic;
    pic.LoadFromFile(dir / (std::string(k.name) + ".bmp"));
    EXPECT_EQ(pic.AlphaDefined, k.alpha);
    const std::string name = k.name;
    if (name == "pil_rgba") {
      // Pillow keeps RGBA in a plain 32-bit file but reads it back opaque; we take the alpha.
      EXPECT_EQ(PixelDiff(pic, pattern), "");
      continue;
    }
    const Bitmap ref = test::ReadRawRGBA(dir / (name + ".ref"), 29, 19);
    if (name == "rgb565" || name == "rgb555" || name == "argb4444") {
      // Both peers scale 4-, 5- and 6-bit fields by shifting (31 -> 248); we
      // scale to the full range (31 -> 255), so allow the difference.
      int worst = 0;
      for (int y = 0; y < 19; ++y)
        for (int x = 0; x < 29; ++x)
          for (int c = 0; c < 4; ++c) worst = std::max(worst, std::abs(pic.Pixel(x, y)[c] - ref.Pixel(x, y)[c]));
      EXPECT_LE(worst, 17);
      continue;
    }
    EXPECT_EQ(PixelDiff(pic, ref), "");
  }
}

TEST(BMP, BitFieldsScaleToTheFullRange) {
  // One 16-bit 5-6-5 pixel of full white and one of (1, 1, 1).
  std::vector<std::uint8_t> f = {'B', 'M', 0, 0, 0, 0, 0, 0, 0, 0, 66, 0, 0, 0, 40, 0, 0, 0, 2, 0, 0, 0, 1, 0, 0, 0,
                                 1, 0, 16, 0, 3, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
                                 0, 0xF8, 0, 0, 0xE0, 0x07, 0, 0, 0x1F, 0, 0, 0, 0xFF, 0xFF, 0x21, 0x08};
  Bitmap b;
  EXPECT_FALSE(LoadBMPMemory(f.data(), f.size(), b));
  for (int c = 0; c < 3; ++c) EXPECT_EQ(b.Pixel(0, 0)[c], 255);
  EXPECT_EQ(b.Pixel(1, 0)[0], 8);  // 1 of 31 -> round(255 / 31)
  EXPECT_EQ(b.Pixel(1, 0)[1], 4);  // 1 of 63
  EXPECT_EQ(b.Pixel(1, 0)[2], 8);
}

TEST(BMP, AlphaMaskOfA24BitFileIsNoAlpha) {
  // 2 x 1, 24 bits, a version 5 header whose mask fields include alpha
  // 0xFF000000: the pixels have no alpha byte, so the picture has none.
  std::vector<std::uint8_t> f(14 + 124 + 8, 0);
  f[0] = 'B', f[1] = 'M';
  Put32(f, 10, 14 + 124);
  Put32(f, 14, 124);
  Put32(f, 18, 2);
  Put32(f, 22, 1);
  f[26] = 1, f[28] = 24;
  Put32(f, 54, 0x00FF0000), Put32(f, 58, 0x0000FF00), Put32(f, 62, 0x000000FF), Put32(f, 66, 0xFF000000u);
  const std::uint8_t pixels[6] = {1, 2, 3, 4, 5, 6};
  std::copy(pixels, pixels + 6, f.begin() + 138);
  Bitmap b;
  EXPECT_FALSE(LoadBMPMemory(f.data(), f.size(), b));
  EXPECT_EQ(b.Pixel(1, 0)[0], 4);
  EXPECT_EQ(b.Pixel(1, 0)[2], 6);
  EXPECT_EQ(b.Pixel(1, 0)[3], 255);
}

TEST(BMP, OurFileRoundTripsAndOpensElsewhere) {
  test::TempDir dir;
  const Bitmap pattern = test::Pattern(13, 7, 2);
  SaveBMPFile(dir / "a.bmp", pattern, true);
  SaveBMPFile(dir / "b.bmp", pattern, false);
  Bitmap back;
  EXPECT_TRUE(LoadBMPFile(dir / "a.bmp", back));
  EXPECT_EQ(PixelDiff(back, pattern), "");
  EXPECT_FALSE(LoadBMPFile(dir / "b.bmp", back));
  EXPECT_EQ(PixelDiff(back, test::Opaque(pattern)), "");
  if (!test::HavePillow()) GTEST_SKIP() << "Pillow is not installed";
  ASSERT_TRUE(test::RunPython(dir, R"(
d = sys.argv[0].rsplit('/', 1)[0]
open(d + '/a.raw', 'wb').write(Image.open(d + '/a.bmp').convert('RGBA').tobytes())
)")) << test::ReadText(dir / "py.log");
  EXPECT_EQ(PixelDiff(test::ReadRawRGBA(dir / "a.raw", 13, 7), pattern), "");
}

TEST(BMP, TopDownRowsAndPlain32BitAlpha) {
  const Bitmap pattern = test::Pattern(5, 4, 9);
  std::vector<std::uint8_t> f = EncodeBMP(pattern, true);
  // Negative height: the same pixels stored top row first.
  std::vector<std::uint8_t> top = f;
  Put32(top, 22, static_cast<std::uint32_t>(-4));
  for (int r = 0; r < 4; ++r)
    std::copy(f.begin() + 122 + (3 - r) * 20, f.begin() + 122 + (4 - r) * 20, top.begin() + 122 + r * 20);
  Bitmap b;
  EXPECT_TRUE(LoadBMPMemory(top.data(), top.size(), b));
  EXPECT_EQ(PixelDiff(b, pattern), "");
  // Plain 32-bit (compression 0): alpha counts when any fourth byte is set...
  std::vector<std::uint8_t> plain = f;
  Put32(plain, 30, 0);
  EXPECT_TRUE(LoadBMPMemory(plain.data(), plain.size(), b));
  EXPECT_EQ(PixelDiff(b, pattern), "");
  // ...and all-zero fourth bytes mean opaque.
  for (std::size_t k = 122 + 3; k < plain.size(); k += 4) plain[k] = 0;
  EXPECT_FALSE(LoadBMPMemory(plain.data(), plain.size(), b));
  EXPECT_EQ(PixelDiff(b, test::Opaque(pattern)), "");
}

TEST(BMP, BrokenAndHostileFiles) {
  const std::vector<std::uint8_t> good = EncodeBMP(test::Pattern(6, 5), true);
  ASSERT_EQ(BmpMessage(good), "");
  EXPECT_EQ(BmpMessage({'B', 'M', 1, 2}), "The BMP file ends early.");
  EXPECT_EQ(BmpMessage({'P', 'K', 1, 2}), "It is not a BMP file.");
  for (std::size_t cut : {std::size_t(20), std::size_t(60), good.size() - 1})
    EXPECT_EQ(BmpMessage(std::vector<std::uint8_t>(good.begin(), good.begin() + static_cast<std::ptrdiff_t>(cut))),
              "The BMP file ends early.")
        << cut;
  struct Case {
    std::size_t at;
    std::uint32_t value;
    const char* expect;
  } cases[] = {
      {18, 100000, "too large"},        {22, 100000, "too large"},       {18, 0, "no pixels"},
      {22, 0x80000000u, "too large"},   {30, 1, "compression 1"},        {28, 24 | (1u << 16), "bits per pixel"},
      {14, 20, "header size"},          {30, 4, "compression 4"},          {10, 0xFFFFFFF0u, "ends early"},
  };
  for (const Case& c : cases) {
    std::vector<std::uint8_t> f = good;
    if (c.at == 28)
      f[28] = 7, f[29] = 0;  // 7 bits per pixel
    else
      Put32(f, c.at, c.value);
    EXPECT_NE(BmpMessage(f).find(c.expect), std::string::npos) << c.at << ": " << BmpMessage(f);
  }
  // A palette index beyond the palette is black, not a read past it.
  std::vector<std::uint8_t> pal = {'B', 'M', 0, 0, 0, 0, 0, 0, 0, 0, 62, 0, 0, 0, 40, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0,
                                   1, 0, 8, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 2, 0, 0, 0, 0, 0, 0, 0,
                                   10, 20, 30, 0, 40, 50, 60, 0, 200, 0, 0, 0};
  Bitmap b;
  LoadBMPMemory(pal.data(), pal.size(), b);
  EXPECT_EQ(b.Pixel(0, 0)[0], 0);
  EXPECT_EQ(b.Pixel(0, 0)[3], 255);
  pal[62] = 1;
  LoadBMPMemory(pal.data(), pal.size(), b);
  EXPECT_EQ(b.Pixel(0, 0)[0], 40);
  EXPECT_EQ(b.Pixel(0, 0)[2], 60);
}

TEST(BMP, RunLengthCodesAreClippedToTheRows) {
  // 3 x 2, 8 bits, RLE8: a run of 5 (clipped to the row), end of line, a
  // delta of one pixel, a literal of 3 (clipped), end of bitmap.
  std::vector<std::uint8_t> f = {'B', 'M', 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 40, 0, 0, 0, 3, 0, 0, 0, 2, 0, 0, 0,
                                 1, 0, 8, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 3, 0, 0, 0, 0, 0, 0, 0};
  f.insert(f.end(), {9, 9, 9, 0, 1, 1, 1, 0, 2, 2, 2, 0});  // palette: 0, 1, 2 (blue = green = red)
  f[10] = static_cast<std::uint8_t>(f.size());
  f.insert(f.end(), {5, 1, 0, 0, 0, 2, 1, 0, 0, 3, 2, 2, 2, 0, 0, 1});
  Bitmap b;
  EXPECT_FALSE(LoadBMPMemory(f.data(), f.size(), b));
  // Bottom row (stored first): 1 1 1; top row: 9 (skipped, colour 0), 2, 2.
  const int expect[2][3] = {{9, 2, 2}, {1, 1, 1}};
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < 3; ++x) EXPECT_EQ(b.Pixel(x, y)[0], expect[y][x]) << x << "," << y;
  // Ending inside a code is an error.
  f.resize(f.size() - 3);
  EXPECT_EQ(BmpMessage(f), "The BMP file ends early.");

  // Moves to the right add up past the int range (8.5 million moves of 255
  // columns, 34 MB) before a run: the column stays clipped and the run lands
  // nowhere, instead of wrapping around to a negative column.
  std::vector<std::uint8_t> g(f.begin(), f.begin() + f[10]);
  const std::size_t moves = (std::size_t(1) << 31) / 255 + 2;
  g.reserve(g.size() + moves * 4 + 4);
  for (std::size_t k = 0; k < moves; ++k) g.insert(g.end(), {0, 2, 255, 0});
  g.insert(g.end(), {4, 1, 0, 1});
  Bitmap moved;
  EXPECT_FALSE(LoadBMPMemory(g.data(), g.size(), moved));
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < 3; ++x) EXPECT_EQ(moved.Pixel(x, y)[0], 9) << x << "," << y;
}

}  // namespace
}  // namespace zolt
