/*
 * Tests the JPEG codec with files made by Pillow, with a save and reload through Picture, and with
 * damaged buffers passed to LoadJPEGMemory, which reports a refusal by throwing ZoltError. Because
 * JPEG is lossy, pixels are judged by their largest channel difference instead of by equality. The
 * Pillow test exchanges raw RGBA files with a Python script through a temporary directory and is
 * skipped where Pillow is absent.
 */
#include "jpeg_codec.h"

#include <gtest/gtest.h>

#include "error.h"
#include "imaging_test_util.h"
#include "picture.h"

namespace zolt {
namespace {

using test::PixelDiff;

// Gives 0 for identical pictures. The loops follow a's size and read b at the same coordinates, so
// b must be at least as large as a.
int WorstDiff(const Bitmap& a, const Bitmap& b) {
  int worst = 0;
  for (int y = 0; y < a.Height(); ++y)
    for (int x = 0; x < a.Width(); ++x)
      for (int c = 0; c < 4; ++c) worst = std::max(worst, std::abs(a.Pixel(x, y)[c] - b.Pixel(x, y)[c]));
  return worst;
}

TEST(JPEG, FilesWrittenByPillow) {
  if (!test::HavePillow()) GTEST_SKIP() << "Pillow is not installed";
  test::TempDir dir;
  test::WriteRawRGBA(dir / "in.raw", test::Pattern(41, 27, 6));
  ASSERT_TRUE(test::RunPython(dir, R"(
d = sys.argv[0].rsplit('/', 1)[0]
im = Image.frombytes('RGBA', (41, 27), open(d + '/in.raw', 'rb').read()).convert('RGB')
im.save(d + '/rgb.jpg', quality=90)
im.save(d + '/prog.jpg', quality=75, progressive=True)
im.save(d + '/sub.jpg', quality=60, subsampling=2)
im.convert('L').save(d + '/grey.jpg')
for n in ('rgb', 'prog', 'sub', 'grey'):
    open(d + '/' + n + '.raw', 'wb').write(Image.open(d + '/' + n + '.jpg').convert('RGBA').tobytes())
Image.new('CMYK', (8, 8), (0, 255, 255, 0)).save(d + '/cmyk.jpg', quality=95)
)")) << test::ReadText(dir / "py.log");
  for (const char* n : {"rgb", "prog", "sub", "grey"}) {
    SCOPED_TRACE(n);
    Picture pic;
    pic.LoadFromFile(dir / (std::string(n) + ".jpg"));
    EXPECT_FALSE(pic.AlphaDefined);
    const Bitmap ref = test::ReadRawRGBA(dir / (std::string(n) + ".raw"), 41, 27);
    // A size mismatch has to end the test here, before WorstDiff reads outside the smaller
    // picture.
    ASSERT_EQ(PixelDiff(pic, ref).rfind("size", 0), std::string::npos);
    // The same library decodes both; only the rounding of colour conversion may differ.
    EXPECT_LE(WorstDiff(pic, ref), 1);
  }
  // Cyan-free magenta + yellow in CMYK is red.
  Picture cmyk;
  cmyk.LoadFromFile(dir / "cmyk.jpg");
  ASSERT_EQ(cmyk.Width(), 8);
  // Byte 2 of a pixel is red; the margins leave room for lossy coding.
  EXPECT_GE(cmyk.Pixel(3, 3)[2], 240);
  EXPECT_LE(cmyk.Pixel(3, 3)[1], 15);
  EXPECT_LE(cmyk.Pixel(3, 3)[0], 15);
}

TEST(JPEG, WrittenFileRoundTripsAtItsQuality) {
  test::TempDir dir;
  // A smooth picture survives quality 95 within a few levels.
  Picture pic;
  pic.SetSize(64, 48);
  for (int y = 0; y < 48; ++y)
    for (int x = 0; x < 64; ++x) {
      std::uint8_t* p = pic.Pixel(x, y);
      // The largest values are 63 * 3 = 189, 47 * 4 = 188 and 100 + 63 + 47 = 210, so no channel
      // wraps past 255 into a sharp edge that would compress badly.
      p[0] = static_cast<std::uint8_t>(x * 3);
      p[1] = static_cast<std::uint8_t>(y * 4);
      p[2] = static_cast<std::uint8_t>(100 + x + y);
      p[3] = 255;
    }
  pic.CompressionQuality = 95;
  pic.SaveToFile(dir / "a.jpeg");
  pic.CompressionQuality = 10;
  pic.SaveToFile(dir / "b.jpg");
  EXPECT_LT(test::ReadText(dir / "b.jpg").size(), test::ReadText(dir / "a.jpeg").size());
  Picture back;
  back.LoadFromFile(dir / "a.jpeg");
  EXPECT_LE(WorstDiff(back, pic), 6);
}

TEST(JPEG, CutAndBrokenFilesGiveMessages) {
  const std::vector<std::uint8_t> good = EncodeJPEG(test::Pattern(64, 64), 90);
  Bitmap b;
  LoadJPEGMemory(good.data(), good.size(), b);
  // Two bytes leave just the start marker, while size - 2 drops just the end marker, so a file
  // with complete image data but no end is refused too.
  for (std::size_t cut : {std::size_t(2), std::size_t(100), good.size() / 2, good.size() - 2}) {
    const std::vector<std::uint8_t> part(good.begin(), good.begin() + static_cast<std::ptrdiff_t>(cut));
    try {
      LoadJPEGMemory(part.data(), part.size(), b);
      ADD_FAILURE() << "cut at " << cut << " loaded";
    } catch (const ZoltError& e) {
      EXPECT_NE(std::string(e.what()).find("JPEG"), std::string::npos) << e.what();
    }
  }
  const std::vector<std::uint8_t> notJpeg = {'G', 'I', 'F', '8'};
  EXPECT_THROW(LoadJPEGMemory(notJpeg.data(), notJpeg.size(), b), ZoltError);
  // A start-of-frame that declares 60000 x 60000 pixels.
  std::vector<std::uint8_t> big = good;
  // The search starts behind the two-byte start marker. After FF C0 come two length bytes and one
  // precision byte, so height sits at k + 5 and width at k + 7, both big-endian: 0xEA60 is 60000.
  for (std::size_t k = 2; k + 8 < big.size(); ++k)
    if (big[k] == 0xFF && big[k + 1] == 0xC0) {
      big[k + 5] = 0xEA, big[k + 6] = 0x60, big[k + 7] = 0xEA, big[k + 8] = 0x60;
      break;
    }
  try {
    LoadJPEGMemory(big.data(), big.size(), b);
    ADD_FAILURE() << "loaded";
  } catch (const ZoltError& e) {
    EXPECT_NE(std::string(e.what()).find("too large"), std::string::npos) << e.what();
  }
}

}  // namespace
}  // namespace zolt
