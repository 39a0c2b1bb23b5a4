// The banded PNG encoder: rows filtered as libpng filters them, bands
// deflated apart and joined into one zlib stream.
#include <gtest/gtest.h>
#include <zlib.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "imaging_test_util.h"
#include "png_codec.h"

namespace zolt {
namespace {

using test::PixelDiff;

// A picture like a photograph: smooth slopes with grain, so that the row
// filters differ from row to row and from pixel to pixel.
Bitmap PhotoLike(int w, int h, unsigned seed) {
  std::mt19937 rng(seed);
  Bitmap b(w, h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      std::uint8_t* p = b.Pixel(x, y);
      const unsigned grain = rng();
      p[0] = static_cast<std::uint8_t>(x / 3 + y / 5 + (grain & 7));
      p[1] = static_cast<std::uint8_t>((x * y >> 9) + (grain >> 8 & 3));
      p[2] = static_cast<std::uint8_t>(200 - y / 2 + (x & 16) + (grain >> 16 & 15));
      p[3] = static_cast<std::uint8_t>((x + y) % 97 < 90 ? 255 : grain >> 24);
    }
  return b;
}

struct Chunks {
  std::vector<std::uint8_t> stream;  // the IDAT data, joined
  int idat = 0;
  bool crcsHold = true;
};

Chunks ReadChunks(const std::vector<std::uint8_t>& f) {
  Chunks c;
  for (std::size_t pos = 8; pos + 12 <= f.size();) {
    const std::uint32_t n = static_cast<std::uint32_t>(f[pos] << 24 | f[pos + 1] << 16 | f[pos + 2] << 8 | f[pos + 3]);
    const std::uint8_t* type = f.data() + pos + 4;
    const std::uint32_t crc = static_cast<std::uint32_t>(crc32(0, type, 4 + n));
    const std::uint8_t* stored = type + 4 + n;
    c.crcsHold = c.crcsHold && crc == static_cast<std::uint32_t>(stored[0] << 24 | stored[1] << 16 | stored[2] << 8 | stored[3]);
    if (std::memcmp(type, "IDAT", 4) == 0) {
      c.stream.insert(c.stream.end(), type + 4, type + 4 + n);
      ++c.idat;
    }
    pos += 12 + n;
  }
  return c;
}

TEST(PngBands, OneBandGivesLibpngsOwnStream) {
  // With one band the whole stream is deflated at once with libpng's
  // settings: it must be libpng's stream byte for byte, which holds only when
  // every row took the filter libpng takes. Sizes beyond libpng's small-data
  // window (16 KB), the one-row and one-column pictures among them.
  struct Case {
    int w, h;
    bool alpha;
  } cases[] = {{97, 61, true}, {97, 61, false}, {300, 200, true}, {5000, 1, true}, {1, 6000, true}, {2, 3000, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h) + (c.alpha ? " RGBA" : " RGB"));
    const Bitmap pic = PhotoLike(c.w, c.h, static_cast<unsigned>(c.w * 31 + c.h));
    ASSERT_EQ(PngBandCount(c.w, c.h, c.alpha), 1);
    const std::vector<std::uint8_t> libpng = EncodePNG(pic, "TORVA PROJECT", c.alpha, 1);
    std::vector<std::uint8_t> ours;
    EncodePNGBands(pic, "TORVA PROJECT", c.alpha, 1, 1, ours);
    const Chunks a = ReadChunks(libpng), b = ReadChunks(ours);
    EXPECT_TRUE(b.crcsHold);
    EXPECT_EQ(b.idat, 1);
    EXPECT_TRUE(a.stream == b.stream) << a.stream.size() << " against " << b.stream.size() << " bytes";
    // Everything before the image data is libpng's own header and text.
    const std::size_t head = 33;  // signature and IHDR
    EXPECT_TRUE(std::equal(libpng.begin(), libpng.begin() + head, ours.begin()));
  }
}

TEST(PngBands, BandsDecodeToThePictureWhateverTheThreads) {
  // Band sizes around their boundaries: one row per band, uneven splits,
  // a last band of one row; every thread count gives the same bytes.
  struct Case {
    int w, h, bands;
    bool alpha;
  } cases[] = {{64, 5, 5, true}, {64, 7, 3, true}, {129, 40, 7, false}, {33, 41, 8, true}, {200, 9, 2, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h) + " in " + std::to_string(c.bands));
    const Bitmap pic = PhotoLike(c.w, c.h, static_cast<unsigned>(c.bands));
    std::vector<std::uint8_t> one;
    EncodePNGBands(pic, "a", c.alpha, c.bands, 1, one);
    for (int threads : {2, 3, 16}) {
      std::vector<std::uint8_t> more;
      EncodePNGBands(pic, "a", c.alpha, c.bands, threads, more);
      ASSERT_TRUE(more == one) << threads << " threads";
    }
    const Chunks ch = ReadChunks(one);
    EXPECT_TRUE(ch.crcsHold);
    EXPECT_EQ(ch.idat, c.bands);
    // A sound zlib stream (zlib checks the Adler-32 sum at its end) of the
    // filtered rows, nothing after it.
    const std::size_t rowBytes = static_cast<std::size_t>(c.w) * (c.alpha ? 4 : 3) + 1;
    std::vector<std::uint8_t> raw(rowBytes * c.h + 1);
    uLongf rawSize = static_cast<uLongf>(raw.size());
    uLong used = static_cast<uLong>(ch.stream.size());
    ASSERT_EQ(uncompress2(raw.data(), &rawSize, ch.stream.data(), &used), Z_OK);
    EXPECT_EQ(rawSize, rowBytes * c.h);
    EXPECT_EQ(used, ch.stream.size());
    Bitmap back;
    const PngInfo info = LoadPNGMemory(one.data(), one.size(), back);
    EXPECT_EQ(info.Author, "a");
    EXPECT_EQ(PixelDiff(back, c.alpha ? pic : test::Opaque(pic)), "");
  }
}

TEST(PngBands, LargePicturesAreBandedAndPillowReadsThem) {
  // 2 MiB of rows and more are banded; the file stays within 1 % of the
  // one-piece encoding.
  EXPECT_EQ(PngBandCount(512, 512, true), 1);
  EXPECT_EQ(PngBandCount(1024, 1024, true), 4);
  EXPECT_EQ(PngBandCount(4096, 4096, true), 64);
  EXPECT_EQ(PngBandCount(4096, 4096, false), 48);
  EXPECT_EQ(PngBandCount(0, 10, true), 1);
  const Bitmap pic = PhotoLike(1024, 1100, 5);
  const std::vector<std::uint8_t> banded = EncodePNG(pic, "TORVA PROJECT", true, 3);
  std::vector<std::uint8_t> whole;
  EncodePNGBands(pic, "TORVA PROJECT", true, 1, 1, whole);
  EXPECT_EQ(ReadChunks(banded).idat, 4);
  EXPECT_LT(static_cast<double>(banded.size()), 1.01 * static_cast<double>(whole.size()));
  if (!test::HavePillow()) GTEST_SKIP() << "Pillow is not installed";
  test::TempDir dir;
  test::WriteBytes(dir / "a.png", banded);
  ASSERT_TRUE(test::RunPython(dir, R"(
d = sys.argv[0].rsplit('/', 1)[0]
im = Image.open(d + '/a.png')
assert im.mode == 'RGBA' and im.size == (1024, 1100), (im.mode, im.size)
open(d + '/a.raw', 'wb').write(im.tobytes())
)")) << test::ReadText(dir / "py.log");
  EXPECT_EQ(PixelDiff(test::ReadRawRGBA(dir / "a.raw", 1024, 1100), pic), "");
}

}  // namespace
}  // namespace zolt
