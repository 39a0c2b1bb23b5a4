#include "psd_codec.h"

#include <gtest/gtest.h>

#include "error.h"
#include "imaging_test_util.h"
#include "picture.h"

namespace zolt {
namespace {

using test::PixelDiff;

std::vector<std::uint8_t> Packed(const std::vector<std::uint8_t>& row) {
  std::vector<std::uint8_t> out;
  PackBits(row.data(), row.size(), out);
  return out;
}

// A PSD file by hand: header, empty sections, then the image data.
std::vector<std::uint8_t> Psd(int channels, int w, int h, int depth, int mode, int compression,
                              const std::vector<std::uint8_t>& data) {
  std::vector<std::uint8_t> f = {'8', 'B', 'P', 'S', 0, 1, 0, 0, 0, 0, 0, 0};
  auto be = [&](std::uint32_t v, int n) {
    for (int k = n - 1; k >= 0; --k) f.push_back(static_cast<std::uint8_t>(v >> (8 * k)));
  };
  be(static_cast<std::uint32_t>(channels), 2);
  be(static_cast<std::uint32_t>(h), 4);
  be(static_cast<std::uint32_t>(w), 4);
  be(static_cast<std::uint32_t>(depth), 2);
  be(static_cast<std::uint32_t>(mode), 2);
  be(0, 4);
  be(0, 4);
  be(0, 4);
  be(static_cast<std::uint32_t>(compression), 2);
  f.insert(f.end(), data.begin(), data.end());
  return f;
}

std::string PsdMessage(const std::vector<std::uint8_t>& f) {
  Bitmap b;
  try {
    LoadPSDMemory(f.data(), f.size(), b);
  } catch (const ZoltError& e) {
    return e.what();
  }
  return "";
}

TEST(PackBits, EncodesRunsAndLiterals) {
  EXPECT_EQ(Packed(std::vector<std::uint8_t>(200, 7)), (std::vector<std::uint8_t>{0x81, 7, 0xB9, 7}));
  EXPECT_EQ(Packed({'A', 'A', 'B', 'B', 'B', 'C', 'D', 'D', 'D', 'D'}),
            (std::vector<std::uint8_t>{5, 'A', 'A', 'B', 'B', 'B', 'C', 0xFD, 'D'}));
  // Literals stop at 128 bytes.
  std::vector<std::uint8_t> ramp(300);
  for (std::size_t k = 0; k < ramp.size(); ++k) ramp[k] = static_cast<std::uint8_t>(k);
  const std::vector<std::uint8_t> p = Packed(ramp);
  EXPECT_EQ(p[0], 127);
  EXPECT_EQ(p[129], 127);
  EXPECT_EQ(p[258], 43);
  // Whatever the row, decoding gives it back.
  for (unsigned seed = 0; seed < 50; ++seed) {
    std::vector<std::uint8_t> row(1 + seed * 37 % 700);
    for (std::size_t k = 0; k < row.size(); ++k) row[k] = static_cast<std::uint8_t>((k * seed / 7) % (seed % 5 + 1));
    const std::vector<std::uint8_t> enc = Packed(row);
    std::vector<std::uint8_t> dec(row.size());
    UnpackBits(enc.data(), enc.size(), dec.data(), dec.size());
    EXPECT_EQ(dec, row) << seed;
  }
}

TEST(PackBits, DecoderStaysInsideTheRow) {
  std::uint8_t dst[4];
  const std::uint8_t run[] = {0xFB, 1};        // 6 bytes into a row of 4
  const std::uint8_t literal[] = {5, 1, 2, 3, 4, 5, 6};
  const std::uint8_t shortRow[] = {2, 1, 2};  // a literal of 3 with 2 bytes
  const std::uint8_t nop[] = {128, 0xFD, 9};  // 128 is skipped
  EXPECT_THROW(UnpackBits(run, sizeof run, dst, 4), ZoltError);
  EXPECT_THROW(UnpackBits(literal, sizeof literal, dst, 4), ZoltError);
  EXPECT_THROW(UnpackBits(shortRow, sizeof shortRow, dst, 4), ZoltError);
  UnpackBits(nop, sizeof nop, dst, 4);
  EXPECT_EQ(dst[3], 9);
}

TEST(PSD, FilesWrittenByImageMagick) {
  if (!test::HaveConvert() || !test::HavePillow()) GTEST_SKIP() << "ImageMagick or Pillow is not installed";
  test::TempDir dir;
  const Bitmap pattern = test::Pattern(27, 15, 8);
  test::WriteRawRGBA(dir / "in.raw", pattern);
  const std::string conv = std::string(test::kConvert) + " -size 27x15 -depth 8 rgba:" + (dir / "in.raw") + " ";
  struct Kind {
    const char* name;
    const char* args;
    int mode;
  } kinds[] = {
      {"rgb_rle", "-alpha off -compress RLE", 3},   {"rgb_raw", "-alpha off -compress None", 3},
      {"rgba_rle", "-compress RLE", 3},             {"grey_rle", "-alpha off -colorspace Gray -compress RLE", 1},
      {"grey_raw", "-alpha off -colorspace Gray -compress None", 1},
      // A bilevel picture is written in bitmap mode when it comes from a PBM file.
      {"bits_rle", "-alpha off -monochrome pbm:- | /usr/bin/convert pbm:- -compress RLE", 0},
      {"bits_raw", "-alpha off -monochrome pbm:- | /usr/bin/convert pbm:- -compress None", 0},
  };
  for (const Kind& k : kinds)
    ASSERT_EQ(std::system((conv + k.args + " " + (dir / k.name) + ".psd").c_str()), 0) << k.name;
  ASSERT_TRUE(test::RunPython(dir, R"(
import glob
d = sys.argv[0].rsplit('/', 1)[0]
for n in glob.glob(d + '/*.psd'):
    if '/bits_' in n:
        continue
    open(n[:-4] + '.ref', 'wb').write(Image.open(n).convert('RGBA').tobytes())
)")) << test::ReadText(dir / "py.log");
  // Pillow reads bitmap-mode files with black and white swapped; the
  // reference for those is the monochrome picture itself (set bits are black,
  // as in the PBM file they came from).
  ASSERT_EQ(std::system((conv + "-alpha off -monochrome -depth 8 -alpha on rgba:" + (dir / "bits_rle.ref")).c_str()), 0);
  ASSERT_EQ(std::system((conv + "-alpha off -monochrome -depth 8 -alpha on rgba:" + (dir / "bits_raw.ref")).c_str()), 0);
  for (const Kind& k : kinds) {
    SCOPED_TRACE(k.name);
    const std::string name = dir / (std::string(k.name) + ".psd");
    const std::vector<std::uint8_t> bytes = test::ReadBytesOf(name);
    if (k.mode >= 0) {
      ASSERT_GT(bytes.size(), 26u);
      EXPECT_EQ(bytes[25], k.mode);
    }
    Picture pic;
    pic.LoadFromFile(name);
    EXPECT_TRUE(pic.AlphaDefined);
    EXPECT_EQ(PixelDiff(pic, test::ReadRawRGBA(dir / (std::string(k.name) + ".ref"), 27, 15)), "");
  }
}

TEST(PSD, GreyBitmapModeAndExtraChannels) {
  // Bitmap mode, 10 x 2: set bits are black. Raw rows of 2 bytes.
  Bitmap b;
  const std::vector<std::uint8_t> bits = Psd(1, 10, 2, 1, 0, 0, {0xA0, 0x40, 0x00, 0xFF});
  ASSERT_NO_THROW(LoadPSDMemory(bits.data(), bits.size(), b));
  const int expect[2][10] = {{0, 255, 0, 255, 255, 255, 255, 255, 255, 0}, {255, 255, 255, 255, 255, 255, 255, 255, 0, 0}};
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < 10; ++x) {
      EXPECT_EQ(b.Pixel(x, y)[0], expect[y][x]) << x << "," << y;
      EXPECT_EQ(b.Pixel(x, y)[2], expect[y][x]);
      EXPECT_EQ(b.Pixel(x, y)[3], 255);
    }
  // Grey with a second channel: grey values in all three colour bytes, the
  // second channel as alpha. PackBits rows.
  std::vector<std::uint8_t> data = {0, 2, 0, 2, 0, 2, 0, 2};  // four rows of 2 bytes
  data.insert(data.end(), {0xFE, 40, 0xFE, 50, 0xFE, 60, 0xFE, 70});
  const std::vector<std::uint8_t> grey = Psd(2, 3, 2, 8, 1, 1, data);
  ASSERT_NO_THROW(LoadPSDMemory(grey.data(), grey.size(), b));
  EXPECT_EQ(b.Pixel(2, 1)[0], 50);
  EXPECT_EQ(b.Pixel(2, 1)[1], 50);
  EXPECT_EQ(b.Pixel(2, 1)[2], 50);
  EXPECT_EQ(b.Pixel(2, 1)[3], 70);
  EXPECT_EQ(b.Pixel(0, 0)[3], 60);
}

TEST(PSD, OurFileReadsBackAndOpensElsewhere) {
  test::TempDir dir;
  const Bitmap pattern = test::Pattern(33, 9, 5);
  Picture pic;
  static_cast<Bitmap&>(pic) = pattern;
  pic.SaveToFile(dir / "a.psd");
  Picture back;
  back.LoadFromFile(dir / "a.psd");
  EXPECT_EQ(PixelDiff(back, test::Opaque(pattern)), "");
  const std::vector<std::uint8_t> f = test::ReadBytesOf(dir / "a.psd");
  // Header, colour data 0, resources of 28 bytes (one resolution block), no layers.
  ASSERT_GT(f.size(), 68u);
  EXPECT_EQ(f[25], 3);
  EXPECT_EQ(f[33], 28);
  EXPECT_EQ(std::string(f.begin() + 34, f.begin() + 38), "8BIM");
  EXPECT_EQ(f[38] * 256 + f[39], 1005);
  EXPECT_EQ(f[62] + f[63] + f[64] + f[65], 0);  // layer section length
  EXPECT_EQ(f[66] * 256 + f[67], 1);            // PackBits
  if (!test::HavePillow()) GTEST_SKIP() << "Pillow is not installed";
  ASSERT_TRUE(test::RunPython(dir, R"(
import subprocess
d = sys.argv[0].rsplit('/', 1)[0]
open(d + '/pil.raw', 'wb').write(Image.open(d + '/a.psd').convert('RGBA').tobytes())
if subprocess.call(['/usr/bin/convert', '-version'], stdout=subprocess.DEVNULL) == 0:
    subprocess.check_call(['/usr/bin/convert', d + '/a.psd[0]', '-alpha', 'on', '-depth', '8', 'rgba:' + d + '/im.raw'])
)")) << test::ReadText(dir / "py.log");
  EXPECT_EQ(PixelDiff(test::ReadRawRGBA(dir / "pil.raw", 33, 9), test::Opaque(pattern)), "");
  if (test::HaveConvert()) {
    EXPECT_EQ(PixelDiff(test::ReadRawRGBA(dir / "im.raw", 33, 9), test::Opaque(pattern)), "");
  }
}

TEST(PSD, WriterRefusesPicturesBeyondTheFormatsLimit) {
  // Past 30000 pixels a side a file is no PSD file, and past about 65000 a
  // packed row's byte count no longer fits its 16-bit table entry.
  EXPECT_THROW(EncodePSD(Bitmap(30001, 1)), ZoltError);
  EXPECT_THROW(EncodePSD(Bitmap(1, 30001)), ZoltError);
  EXPECT_THROW(EncodePSD(Bitmap(70000, 1)), ZoltError);
  // At the limit: a row of 30000 equal bytes is 234 runs of 128 and one of 48.
  const std::vector<std::uint8_t> f = EncodePSD(Bitmap(30000, 1));
  EXPECT_EQ(f[68] * 256 + f[69], 235 * 2);
}

TEST(PSD, RefusedAndBrokenFiles) {
  const std::vector<std::uint8_t> raw2x1(3 * 2, 9);
  struct Case {
    std::vector<std::uint8_t> file;
    const char* expect;
  } cases[] = {
      {Psd(3, 2, 1, 1, 3, 0, raw2x1), "Unsupported PSD file: colour mode 3 with depth 1"},
      {Psd(1, 2, 1, 1, 1, 0, raw2x1), "Unsupported PSD file: colour mode 1 with depth 1"},
      {Psd(1, 2, 1, 8, 0, 0, raw2x1), "Unsupported PSD file: colour mode 0 with depth 8"},
      {Psd(3, 2, 1, 16, 3, 0, raw2x1), "Unsupported PSD file: colour mode 3 with depth 16"},
      {Psd(4, 2, 1, 8, 4, 0, raw2x1), "Unsupported PSD file: colour mode 4 with depth 8"},
      {Psd(3, 2, 1, 8, 3, 2, raw2x1), "Unsupported PSD file: image data compression 2."},
      {Psd(3, 2, 1, 8, 3, 0, {1, 2, 3}), "The PSD file ends early."},
      {Psd(3, 100000, 100000, 8, 3, 1, {}), "too large"},
      {Psd(3, 0, 5, 8, 3, 0, {}), "no pixels"},
      {Psd(1, 4, 1, 8, 1, 1, {0, 2, 0xF0, 1}), "overruns"},
      {Psd(1, 4, 1, 8, 1, 1, {0, 9, 0xFD, 1}), "ends early"},
      {{'8', 'B', 'P', 'S', 0, 2}, "It is not a PSD file."},
  };
  for (const Case& c : cases) EXPECT_NE(PsdMessage(c.file).find(c.expect), std::string::npos) << PsdMessage(c.file);
  // The picture class turns a refusal into an error.
  test::TempDir dir;
  test::WriteBytes(dir / "cmyk.psd", Psd(4, 2, 1, 8, 4, 0, raw2x1));
  Picture pic;
  EXPECT_THROW(pic.LoadFromFile(dir / "cmyk.psd"), ZoltError);
  EXPECT_TRUE(pic.Empty());
}

}  // namespace
}  // namespace zolt
