#include "jpeg_codec.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>

#include <jpeglib.h>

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

// A grey progressive JPEG of w x h flat pixels whose last scan (all AC
// coefficients) is repeated until the file has `scans` scans: libjpeg only
// warns about the repeats and decodes each one over the whole picture.
std::vector<std::uint8_t> RepeatedScans(int w, int h, int scans) {
  jpeg_compress_struct c;
  jpeg_error_mgr err;
  c.err = jpeg_std_error(&err);
  jpeg_create_compress(&c);
  unsigned char* mem = nullptr;
  unsigned long size = 0;
  jpeg_mem_dest(&c, &mem, &size);
  c.image_width = static_cast<JDIMENSION>(w);
  c.image_height = static_cast<JDIMENSION>(h);
  c.input_components = 1;
  c.in_color_space = JCS_GRAYSCALE;
  jpeg_set_defaults(&c);
  jpeg_scan_info script[2] = {};
  script[0].comps_in_scan = script[1].comps_in_scan = 1;
  script[1].Ss = 1;
  script[1].Se = 63;
  c.scan_info = script;
  c.num_scans = 2;
  jpeg_start_compress(&c, TRUE);
  std::vector<std::uint8_t> row(static_cast<std::size_t>(w), 128);
  while (c.next_scanline < c.image_height) {
    JSAMPROW r = row.data();
    jpeg_write_scanlines(&c, &r, 1);
  }
  jpeg_finish_compress(&c);
  std::vector<std::uint8_t> f(mem, mem + size);
  std::free(mem);
  jpeg_destroy_compress(&c);
  // The last scan: from its FF DA to the end of image marker.
  std::size_t last = 0;
  for (std::size_t k = 0; k + 1 < f.size(); ++k)
    if (f[k] == 0xFF && f[k + 1] == 0xDA) last = k;
  const std::vector<std::uint8_t> scan(f.begin() + static_cast<std::ptrdiff_t>(last), f.end() - 2);
  for (int k = 2; k < scans; ++k) f.insert(f.end() - 2, scan.begin(), scan.end());
  return f;
}

// Scans that cost more than a picture needs are refused before they are all
// decoded: beyond 48 scans, scans x pixels must stay within 2^27.
TEST(JPEG, ProgressiveScansBeyondTheirWorthAreRefused) {
  struct Case {
    int w, h, scans;
    bool reads;
  } cases[] = {
      {2048, 1024, 40, true},    // few scans of a large picture
      {2048, 1024, 100, false},  // stopped at scan 49
      {64, 64, 900, true},       // many scans of a small one: 3.7 M pixel-scans
      {1024, 1024, 200, false},  // stopped at scan 129
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.w) + " x " + std::to_string(c.h) + ", " + std::to_string(c.scans) + " scans");
    const std::vector<std::uint8_t> f = RepeatedScans(c.w, c.h, c.scans);
    Bitmap b;
    try {
      LoadJPEGMemory(f.data(), f.size(), b);
      EXPECT_TRUE(c.reads);
      EXPECT_EQ(b.Width(), c.w);
    } catch (const ZoltError& e) {
      EXPECT_FALSE(c.reads) << e.what();
      EXPECT_EQ(std::string(e.what()).rfind("Broken JPEG file: more progressive scans than a picture of " +
                                                std::to_string(c.w) + " x " + std::to_string(c.h) +
                                                " pixels can use",
                                            0),
                0u)
          << e.what();
    }
  }
}

}  // namespace
}  // namespace zolt
