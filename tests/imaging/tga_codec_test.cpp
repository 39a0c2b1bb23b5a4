/*
 * Checks the TGA reader and writer in both directions, against Pillow and against small files
 * built byte by byte. Hand-built cases start from Header, append the ID, colour map and pixel
 * bytes in file order, and pass the result to LoadTGAMemory or ReadTGAStream; LoadMessage turns a
 * refusal into its text. Writer cases encode a pattern, look at fixed offsets from the start of
 * the extension area and load the bytes again. The Pillow cases exchange files with a Python
 * script through a temporary folder, so both sides must agree on names, and they are skipped when
 * Pillow is absent.
 */
#include "tga_codec.h"

#include <gtest/gtest.h>

#include <cmath>
#include <ctime>

#include "error.h"
#include "imaging_test_util.h"
#include "picture.h"
#include "picture_probe.h"

namespace zolt {
namespace {

using test::PixelDiff;

// A TGA header of 18 bytes plus an image ID.
std::vector<std::uint8_t> Header(int type, int w, int h, int depth, int descriptor, int mapType = 0) {
  // Byte 0 (the ID length) and the colour map fields in bytes 3 to 7 stay zero; a test that wants
  // an ID or a map sets them itself before it appends the data.
  std::vector<std::uint8_t> b(18, 0);
  b[1] = static_cast<std::uint8_t>(mapType);
  b[2] = static_cast<std::uint8_t>(type);
  // Sizes are stored low byte first: a width of 300 gives 44 in byte 12 and 1 in byte 13, since 1
  // * 256 + 44 = 300.
  b[12] = static_cast<std::uint8_t>(w & 0xFF);
  b[13] = static_cast<std::uint8_t>(w >> 8);
  b[14] = static_cast<std::uint8_t>(h & 0xFF);
  b[15] = static_cast<std::uint8_t>(h >> 8);
  b[16] = static_cast<std::uint8_t>(depth);
  b[17] = static_cast<std::uint8_t>(descriptor);
  return b;
}

// The date the reader falls back to when a file gives none it can use: today in local time, at
// midnight. With the time fields at zero the value stays the same all day, so tests can compare it
// exactly.
double Today() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  bool valid = false;
  return EncodeTGADate(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, 0, 0, 0, &valid);
}

// Returns the text of the ZoltError that ends the load, or an empty string when the load succeeds,
// so a test that expects a message also fails on a file that loads. Other exception types pass
// through.
std::string LoadMessage(const std::vector<std::uint8_t>& bytes) {
  Bitmap b;
  try {
    LoadTGAMemory(bytes.data(), bytes.size(), b);
  } catch (const ZoltError& e) {
    return e.what();
  }
  return "";
}

TEST(TgaRead, FilesWrittenByPillowInEveryLayout) {
  if (!test::HavePillow()) GTEST_SKIP() << "Pillow is not installed";
  test::TempDir dir;
  const Bitmap pattern = test::Pattern(37, 23);
  test::WriteRawRGBA(dir / "in.raw", pattern);
  ASSERT_TRUE(test::RunPython(dir, R"(
d = sys.argv[0].rsplit('/', 1)[0]
im = Image.frombytes('RGBA', (37, 23), open(d + '/in.raw', 'rb').read())
for mode in ('RGB', 'RGBA'):
    for comp in (None, 'tga_rle'):
        for orient in (-1, 1):
            name = '%s/%s_%s_%d.tga' % (d, mode, comp, orient)
            im.convert(mode).save(name, compression=comp, orientation=orient)
)")) << test::ReadText(dir / "py.log");
  // The names have to match the script's: Python formats its None as the text "None", which is why
  // it stands here as a string.
  for (const char* mode : {"RGB", "RGBA"})
    for (const char* comp : {"None", "tga_rle"})
      for (int orient : {-1, 1}) {
        const std::string name = dir / (std::string(mode) + "_" + comp + "_" + std::to_string(orient) + ".tga");
        SCOPED_TRACE(name);
        Picture pic;
        pic.LoadFromFile(name);
        const bool alpha = std::string(mode) == "RGBA";
        EXPECT_EQ(pic.AlphaDefined, alpha);
        // convert('RGB') drops the alpha, so those files are compared with the pattern made
        // opaque.
        EXPECT_EQ(PixelDiff(pic, alpha ? pattern : test::Opaque(pattern)), "");
        EXPECT_EQ(pic.SoftwareID, "");  // Pillow writes none
      }
}

TEST(TgaRead, GreyAndColourMappedFilesWrittenByPillow) {
  if (!test::HavePillow()) GTEST_SKIP() << "Pillow is not installed";
  test::TempDir dir;
  const Bitmap pattern = test::Pattern(37, 23);
  test::WriteRawRGBA(dir / "in.raw", pattern);
  // Grey: types 3 and 11; colour-mapped (an adaptive palette of 24-bit
  // entries): types 1 and 9; each bottom-up and top-down. Pillow's own
  // decoding of each file is the reference.
  ASSERT_TRUE(test::RunPython(dir, R"(
d = sys.argv[0].rsplit('/', 1)[0]
im = Image.frombytes('RGBA', (37, 23), open(d + '/in.raw', 'rb').read()).convert('RGB')
for mode in ('L', 'P'):
    src = im.convert('L') if mode == 'L' else im.quantize(200)
    for comp in (None, 'tga_rle'):
        for orient in (-1, 1):
            name = '%s/%s_%s_%d' % (d, mode, comp, orient)
            src.save(name + '.tga', compression=comp, orientation=orient)
            open(name + '.raw', 'wb').write(Image.open(name + '.tga').convert('RGBA').tobytes())
)")) << test::ReadText(dir / "py.log");
  for (const char* mode : {"L", "P"})
    for (const char* comp : {"None", "tga_rle"})
      for (int orient : {-1, 1}) {
        const std::string name = dir / (std::string(mode) + "_" + comp + "_" + std::to_string(orient));
        SCOPED_TRACE(name);
        const std::vector<std::uint8_t> bytes = test::ReadBytesOf(name + ".tga");
        // Confirms that Pillow wrote the type meant: 3 for grey or 1 for colour-mapped, plus 8 for
        // run-length, so L with tga_rle must give 11. Without this the pixels could match while
        // one of the four types went untested.
        ASSERT_EQ(bytes[2], (mode[0] == 'L' ? 3 : 1) + (comp[0] == 't' ? 8 : 0));
        Picture pic;
        pic.LoadFromFile(name + ".tga");
        EXPECT_FALSE(pic.AlphaDefined);
        EXPECT_EQ(PixelDiff(pic, test::ReadRawRGBA(name + ".raw", 37, 23)), "");
      }
}

TEST(TgaRead, DescriptorBitsGiveRowAndColumnOrderEachOnItsOwn) {
  // 2 x 2 grey pixels stored as 1 2 / 3 4; the picture's top-left pixel for
  // each origin corner (bit 5 top-to-bottom, bit 4 right-to-left).
  struct Case {
    int descriptor;
    std::uint8_t topLeft, topRight, bottomLeft;
  } cases[] = {
      {0x00, 3, 4, 1},  // bottom-left
      {0x10, 4, 3, 2},  // bottom-right
      {0x20, 1, 2, 3},  // top-left
      {0x30, 2, 1, 4},  // top-right
  };
  for (const Case& c : cases) {
    std::vector<std::uint8_t> f = Header(3, 2, 2, 8, c.descriptor);
    // With descriptor 0x10 the first stored pixel, 1, belongs in the bottom-right corner and the
    // last, 4, in the top-left, so the top row reads 4 3 and the bottom row 2 1.
    f.insert(f.end(), {1, 2, 3, 4});
    Bitmap b;
    LoadTGAMemory(f.data(), f.size(), b);
    EXPECT_EQ(b.Pixel(0, 0)[1], c.topLeft) << c.descriptor;
    EXPECT_EQ(b.Pixel(1, 0)[1], c.topRight) << c.descriptor;
    EXPECT_EQ(b.Pixel(0, 1)[1], c.bottomLeft) << c.descriptor;
  }
}

TEST(TgaRead, ColourMapOf32BitEntriesWithFirstIndexAndRunLengthPackets) {
  // Type 9: a map of two 32-bit entries starting at index 5; a run of three
  // pixels of index 6, then a raw packet with index 5.
  std::vector<std::uint8_t> f = Header(9, 4, 1, 8, 0x28, 1);
  // Low bytes of the map's first index, entry count and entry size in bits. Index 5 therefore
  // means the first entry and index 6 the second; a reader that ignored the first index would look
  // beyond the two entries.
  f[3] = 5, f[5] = 2, f[7] = 32;
  // After the eight map bytes, 0x82 has the run bit set and a count of 2 + 1 = 3 for index 6; 0x00
  // is a raw packet of 0 + 1 = 1 pixel with index 5.
  f.insert(f.end(), {10, 20, 30, 40, 11, 21, 31, 41, 0x82, 6, 0x00, 5});
  Bitmap b;
  bool alpha = false;
  LoadTGAMemory(f.data(), f.size(), b, &alpha);
  EXPECT_TRUE(alpha);
  ASSERT_EQ(b.Width(), 4);
  for (int x = 0; x < 3; ++x) EXPECT_EQ(b.Pixel(x, 0)[3], 41) << x;
  EXPECT_EQ(b.Pixel(3, 0)[0], 10);
  EXPECT_EQ(b.Pixel(3, 0)[3], 40);
  // The probe has to agree with the loader: four channels with alpha, taken from the map's
  // entries, although each pixel is stored as a single index byte.
  const PictureHeader h = ProbePictureMemory(f.data(), f.size(), ".tga");
  EXPECT_EQ(h.channels, 4);
  EXPECT_TRUE(h.alpha);
  // An index outside the map, and a map cut short, are refused.
  f.back() = 7;
  EXPECT_EQ(LoadMessage(f), "The TGA file has colour index 7, outside its colour map.");
  // Keeps six of the map's eight bytes, so the file ends inside the second entry. The bad index
  // set above is cut off too and cannot cause the message.
  std::vector<std::uint8_t> cut(f.begin(), f.begin() + 18 + 6);
  EXPECT_EQ(LoadMessage(cut), "The TGA file ends early.");
}

TEST(TgaRead, RunLengthPacketsCrossRowEnds) {
  // 3 x 2 bottom-up, 24-bit: a run of 4 (crosses into the first stored row's
  // successor) and a raw packet of 2.
  std::vector<std::uint8_t> f = Header(10, 3, 2, 24, 0);
  // 0x83 repeats 1 2 3 four times: three pixels fill stored row 0 and the fourth opens stored row
  // 1, which the two raw pixels of packet 0x01 complete.
  f.insert(f.end(), {0x83, 1, 2, 3, 0x01, 10, 11, 12, 20, 21, 22});
  Bitmap b;
  LoadTGAMemory(f.data(), f.size(), b);
  // Stored row 0 is the bottom row.
  const std::uint8_t expect[2][3][3] = {{{1, 2, 3}, {10, 11, 12}, {20, 21, 22}}, {{1, 2, 3}, {1, 2, 3}, {1, 2, 3}}};
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < 3; ++x) {
      const std::uint8_t* p = b.Pixel(x, y);
      EXPECT_EQ(p[0], expect[y][x][0]) << x << "," << y;
      EXPECT_EQ(p[1], expect[y][x][1]);
      EXPECT_EQ(p[2], expect[y][x][2]);
      EXPECT_EQ(p[3], 255);
    }

  // A raw packet crossing the row end, 32-bit, top-first and right-to-left (0x38).
  std::vector<std::uint8_t> g = Header(10, 2, 2, 32, 0x38);
  // Packet 0x02 holds three raw pixels, two for the top row and one for the next; 0x80 is a run of
  // a single pixel, which fills the last place.
  g.insert(g.end(), {0x02, 1, 1, 1, 11, 2, 2, 2, 22, 3, 3, 3, 33, 0x80, 4, 4, 4, 44});
  bool alpha = false;
  LoadTGAMemory(g.data(), g.size(), b, &alpha);
  EXPECT_TRUE(alpha);
  // Columns run right to left, so the first stored pixel lands at x = 1 and the second at x = 0.
  EXPECT_EQ(b.Pixel(1, 0)[0], 1);
  EXPECT_EQ(b.Pixel(0, 0)[0], 2);
  EXPECT_EQ(b.Pixel(0, 0)[3], 22);
  EXPECT_EQ(b.Pixel(1, 1)[0], 3);
  EXPECT_EQ(b.Pixel(0, 1)[0], 4);
  EXPECT_EQ(b.Pixel(0, 1)[3], 44);
}

TEST(TgaRead, ColourMapInFrontOfTrueColourPixelsIsSkipped) {
  std::vector<std::uint8_t> f = Header(2, 1, 1, 24, 0x20, 1);
  f[5] = 2;   // two entries
  f[7] = 24;  // of three bytes
  f[0] = 1;   // one byte of image ID
  // The ID byte, two map entries and then the only pixel, 5 6 7. A reader that skipped the ID but
  // not the map would return 9 9 9.
  f.insert(f.end(), {'x', 9, 9, 9, 8, 8, 8, 5, 6, 7});
  Bitmap b;
  LoadTGAMemory(f.data(), f.size(), b);
  ASSERT_EQ(b.Width(), 1);
  EXPECT_EQ(b.Pixel(0, 0)[0], 5);
  EXPECT_EQ(b.Pixel(0, 0)[2], 7);
}

TEST(TgaRead, FileWithoutFooterGetsDefaults) {
  std::vector<std::uint8_t> f = Header(2, 1, 1, 24, 0);
  // The file is 21 bytes long: a header and one pixel. Author, gamma, aspect ratio and date can
  // thus only be defaults, while the three samples follow from the depth, 24 / 8.
  f.insert(f.end(), {1, 2, 3});
  ByteReader in(f.data(), f.size(), "The TGA file");
  TgaParams p;
  Bitmap b;
  ReadTGAStream(in, b, p);
  EXPECT_EQ(p.TGA_Author, "");
  EXPECT_DOUBLE_EQ(p.TGA_Gamma, 2.2);
  EXPECT_DOUBLE_EQ(p.TGA_AspectRatio, 1.0);
  EXPECT_DOUBLE_EQ(p.TGA_Date, Today());
  EXPECT_EQ(p.SamplesPerPixel, 3);
  EXPECT_FALSE(p.TGA_Compressed);
}

TEST(TgaRead, ExtensionAreaDateAndKeyColour) {
  Bitmap pic(2, 2);
  std::vector<std::uint8_t> f = EncodeTGA(pic, "A", false);
  // The extension area (495 bytes) and the footer (26 bytes) close the file, so its start is found
  // by counting back from the end, whatever the pixel data takes up.
  const std::size_t ext = f.size() - 26 - 495;
  auto put16 = [&](std::size_t at, int v) {
    f[ext + at] = static_cast<std::uint8_t>(v & 0xFF);
    f[ext + at + 1] = static_cast<std::uint8_t>(v >> 8);
  };
  // Month, day, year, hour, minute and second, in that order, which differs from the year-first
  // order of EncodeTGADate.
  put16(367, 2), put16(369, 28), put16(371, 2024), put16(373, 13), put16(375, 30), put16(377, 0);
  // Gamma is stored as a numerator and a denominator: 22000 / 10000 = 2.2.
  put16(478, 22000), put16(480, 10000);
  // The key colour has red first and blue last, the reverse of the pixel bytes.
  f[ext + 471] = 7, f[ext + 472] = 8, f[ext + 473] = 9;
  ByteReader in(f.data(), f.size(), "The TGA file");
  TgaParams p;
  ReadTGAStream(in, pic, p);
  bool valid = false;
  EXPECT_DOUBLE_EQ(p.TGA_Date, EncodeTGADate(2024, 2, 28, 13, 30, 0, &valid));
  EXPECT_TRUE(valid);
  EXPECT_DOUBLE_EQ(p.TGA_Gamma, 2.2);
  EXPECT_EQ(p.TGA_Background.r, 7);
  EXPECT_EQ(p.TGA_Background.b, 9);
  EXPECT_EQ(p.TGA_Author, "A");
  // 30 February is refused without an error: the date stays today's.
  put16(369, 30);
  // A new reader is needed because the first has moved through the data. p still holds 28 February
  // from the first read, so a match with Today() shows that the date was replaced, not left as it
  // was.
  ByteReader in2(f.data(), f.size(), "The TGA file");
  ReadTGAStream(in2, pic, p);
  EXPECT_DOUBLE_EQ(p.TGA_Date, Today());
}

TEST(TgaRead, RefusedKinds) {
  struct Case {
    int type, depth, mapType, w, h;
  } cases[] = {
      {1, 8, 0, 4, 4},    // colour-mapped without a colour map
      {1, 16, 1, 4, 4},   // 16-bit indices
      {3, 16, 0, 4, 4},   // 16-bit grey
      {2, 16, 0, 4, 4},   // 15/16-bit
      {32, 8, 0, 4, 4},   // Huffman-coded
      {2, 24, 2, 4, 4},   // unknown colour map type
      {2, 24, 0, 0, 4},   // no columns
      {2, 24, 0, 4, 0},   // no rows
  };
  for (const Case& c : cases) {
    std::vector<std::uint8_t> f = Header(c.type, c.w, c.h, c.depth, 0, c.mapType);
    f[5] = 4, f[7] = 24;  // a colour map of four 24-bit entries, where one is declared
    // Enough zero bytes for the map and the pixels of each case: the largest needs 12 + 48 = 60. A
    // refusal therefore comes from the header fields and not from missing data.
    f.resize(f.size() + 64, 0);
    EXPECT_EQ(LoadMessage(f), "It is not TGA File.") << c.type << " " << c.depth;
  }
  std::vector<std::uint8_t> shortFile = Header(2, 4, 4, 24, 0);
  // One byte less than a header, which counts as not being a TGA file; the cuts at 18 bytes and
  // beyond in the next test end early instead.
  shortFile.resize(17);
  EXPECT_EQ(LoadMessage(shortFile), "It is not TGA File.");
}

TEST(TgaRead, TruncatedAndOversizedFilesFailWithoutTouchingTheBitmap) {
  const Bitmap pattern = test::Pattern(9, 7);
  for (bool alpha : {false, true}) {
    const std::vector<std::uint8_t> full = EncodeTGA(pattern, "", alpha);
    // Header and one ID byte make 19, then 63 pixels: the pixels end at 208 for 24-bit and at 271
    // for 32-bit. The cuts fall before the ID byte, before the pixels, among them, and one byte
    // short of their end.
    const std::size_t pixelsEnd = 19 + static_cast<std::size_t>(9 * 7 * (alpha ? 4 : 3));
    for (std::size_t cut : {std::size_t(18), std::size_t(19), std::size_t(40), pixelsEnd - 1}) {
      // The target starts with known content of another size, so a load that resized or partly
      // filled it before failing would show in the comparison below.
      Bitmap b = test::Pattern(2, 2, 5);
      std::vector<std::uint8_t> part(full.begin(), full.begin() + static_cast<std::ptrdiff_t>(cut));
      try {
        LoadTGAMemory(part.data(), part.size(), b);
        ADD_FAILURE() << "cut at " << cut << " loaded";
      } catch (const ZoltError& e) {
        EXPECT_STREQ(e.what(), "The TGA file ends early.");
      }
      EXPECT_EQ(PixelDiff(b, test::Pattern(2, 2, 5)), "");
    }
  }
  // A run-length file that ends inside a packet.
  std::vector<std::uint8_t> rle = Header(10, 300, 1, 24, 0);
  // Two runs of 128 give 256 of the 300 pixels; the raw packet 0x7F then announces 128 more, but
  // only one byte of them follows.
  rle.insert(rle.end(), {0xFF, 1, 2, 3, 0xFF, 1, 2, 3, 0x7F, 1});
  EXPECT_EQ(LoadMessage(rle), "The TGA file ends early.");
  // 65535 x 65535 is refused before anything is allocated.
  std::vector<std::uint8_t> big = Header(10, 65535, 65535, 32, 0);
  // The 82 bytes after the header are far too few for such a picture, yet the message must be
  // about its size, so that check has to come before the data is read.
  big.resize(100, 0);
  EXPECT_NE(LoadMessage(big).find("too large"), std::string::npos);
  std::vector<std::uint8_t> wide = Header(2, 16385, 1, 24, 0);
  // All 49155 pixel bytes are present here, so the width alone is the reason for the refusal.
  wide.resize(18 + 16385 * 3, 0);
  EXPECT_NE(LoadMessage(wide).find("too large"), std::string::npos);
}

TEST(TgaWrite, LayoutSizesAndFields) {
  const Bitmap pattern = test::Pattern(5, 3);
  const std::vector<std::uint8_t> f24 = EncodeTGA(pattern, "TORVA PROJECT", false);
  // Header, ID byte, pixels, extension area, footer: 18 + 1 + 45 + 495 + 26 = 585 bytes, with no
  // padding at the row ends.
  ASSERT_EQ(f24.size(), 18u + 1 + 3 * 5 * 3 + 495 + 26);
  EXPECT_EQ(f24[0], 1);
  EXPECT_EQ(f24[2], 2);
  EXPECT_EQ(f24[16], 24);
  EXPECT_EQ(f24[17], 0x20);
  // The footer's last 18 bytes are the 17 characters of the signature and a closing zero.
  EXPECT_EQ(std::string(f24.end() - 18, f24.end() - 1), "TRUEVISION-XFILE.");
  EXPECT_EQ(f24.back(), 0);
  const std::size_t ext = 19 + 45;
  // The footer opens with the offset of the extension area, low byte first. Here it is 64, so the
  // first byte holds all of it.
  EXPECT_EQ(f24[f24.size() - 26], ext);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(&f24[ext + 2])), "TORVA PROJECT");
  // The zero date: 30 December 1899, 00:00:00.
  EXPECT_EQ(f24[ext + 367], 12);
  EXPECT_EQ(f24[ext + 369], 30);
  EXPECT_EQ(f24[ext + 371] | (f24[ext + 372] << 8), 1899);
  EXPECT_EQ(f24[ext + 476] | (f24[ext + 477] << 8), 10000);
  EXPECT_EQ(f24[ext + 474] | (f24[ext + 475] << 8), 0);
  // Job time zero, then our software ID "ZOLT" in its 41 bytes, version 400
  // (4.00) and the blank version letter; the key colour follows.
  EXPECT_EQ(std::vector<std::uint8_t>(f24.begin() + ext + 420, f24.begin() + ext + 426),
            std::vector<std::uint8_t>(6, 0));
  std::vector<std::uint8_t> software(41 + 3, 0);
  software[0] = 'Z', software[1] = 'O', software[2] = 'L', software[3] = 'T';
  // 400 is 1 * 256 + 144, stored as 144 and then 1.
  software[41] = 400 & 0xFF, software[42] = 400 >> 8, software[43] = ' ';
  EXPECT_EQ(std::vector<std::uint8_t>(f24.begin() + ext + 426, f24.begin() + ext + 470), software);
  EXPECT_EQ(f24[ext + 470], 0);
  // First pixel: blue, green, red of the top-left pixel.
  EXPECT_EQ(f24[19], pattern.Pixel(0, 0)[0]);
  EXPECT_EQ(f24[21], pattern.Pixel(0, 0)[2]);

  // An author longer than the field: 40 of the 60 characters come back, and the file's size does
  // not grow with the text.
  const std::vector<std::uint8_t> f32 = EncodeTGA(pattern, std::string(60, 'x'), true);
  ASSERT_EQ(f32.size(), 18u + 1 + 4 * 5 * 3 + 495 + 26);
  EXPECT_EQ(f32[16], 32);
  // 0x20 for rows from the top, plus 8 for the number of alpha bits.
  EXPECT_EQ(f32[17], 0x28);
  Bitmap back;
  bool alpha = false;
  EXPECT_EQ(LoadTGAMemory(f32.data(), f32.size(), back, &alpha), std::string(40, 'x'));
  EXPECT_TRUE(alpha);
  EXPECT_EQ(PixelDiff(back, pattern), "");
}

TEST(TgaWrite, SoftwareFieldsAreWrittenAsGivenAndReadBack) {
  const Bitmap pattern = test::Pattern(3, 2);
  // One set of software fields to write; marker is what HasZoltMarker must say of the fields once
  // read back. The cases 399, 400 and 412 show that it needs the ID "ZOLT" together with a version
  // of at least 400.
  struct Case {
    const char* what;
    std::string id;
    int version;
    char letter;
    bool marker;
  } cases[] = {
      {"a fresh parameter object (as earlier versions wrote)", "", 0, 0, false},
      {"this program's", "ZOLT", 400, ' ', true},
      {"a later version", "ZOLT", 412, 'b', true},
      {"an older version number", "ZOLT", 399, ' ', false},
      {"another program", "PaintShop", 700, ' ', false},
      {"an ID longer than its field", std::string(50, 'Z'), 1, 'a', false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TgaParams w;
    w.TGA_Author = "TORVA PROJECT";
    w.TGA_SoftwareID = c.id;
    w.TGA_SoftwareVersion = c.version;
    w.TGA_SoftwareLetter = c.letter;
    std::vector<std::uint8_t> f;
    WriteTGAStream(f, pattern, w);
    ASSERT_EQ(f.size(), 18u + 1 + 3 * 3 * 2 + 495 + 26);
    // The header and ID byte, then 3 * 2 pixels of three bytes.
    const std::size_t ext = 19 + 18;
    EXPECT_EQ(f[ext + 467] | (f[ext + 468] << 8), c.version);
    EXPECT_EQ(f[ext + 469], static_cast<std::uint8_t>(c.letter));
    EXPECT_EQ(f[ext + 466], 0);  // the ID's field always ends in 0

    Bitmap back;
    TgaParams r;
    LoadTGAMemory(f.data(), f.size(), back, r);
    // 41 bytes less the closing zero leave room for 40 characters, so the 50-letter ID comes back
    // cut.
    EXPECT_EQ(r.TGA_SoftwareID, c.id.substr(0, 40));
    EXPECT_EQ(r.TGA_SoftwareVersion, c.version);
    EXPECT_EQ(r.TGA_SoftwareLetter, c.letter);
    EXPECT_EQ(r.TGA_Author, "TORVA PROJECT");
    EXPECT_EQ(HasZoltMarker(r.TGA_SoftwareID, r.TGA_SoftwareVersion), c.marker);
    EXPECT_EQ(PixelDiff(back, test::Opaque(pattern)), "");
  }
  // A file without the footer has no software fields.
  std::vector<std::uint8_t> bare = Header(2, 1, 1, 24, 0);
  bare.insert(bare.end(), {1, 2, 3});
  Bitmap b;
  TgaParams r;
  // Values from an earlier file must not survive a load: without a footer the reader has to clear
  // them, or this file would pass as one that carries the marker.
  r.TGA_SoftwareID = "left over";
  r.TGA_SoftwareVersion = 400;
  LoadTGAMemory(bare.data(), bare.size(), b, r);
  EXPECT_EQ(r.TGA_SoftwareID, "");
  EXPECT_EQ(r.TGA_SoftwareVersion, 0);
}

TEST(TgaWrite, AuthorRoundTripThroughThePictureClass) {
  test::TempDir dir;
  Picture pic;
  pic.SetSize(4, 4);
  pic.Fill(1, 2, 3, 4);
  pic.Author = "TORVA PROJECT";
  // With AlphaDefined off the file is written without alpha, so the 4 given to Fill is lost and
  // the pixel reads back as 255.
  pic.AlphaDefined = false;
  pic.SaveToFile(dir / "a.TGA");
  Picture back;
  back.LoadFromFile(dir / "a.TGA");
  EXPECT_EQ(back.Author, "TORVA PROJECT");
  // The test sets neither software field on pic; the save supplies both.
  EXPECT_EQ(back.SoftwareID, "ZOLT");
  EXPECT_EQ(back.SoftwareVersion, 400);
  EXPECT_FALSE(back.AlphaDefined);
  EXPECT_EQ(back.Pixel(3, 3)[3], 255);
  EXPECT_EQ(back.Pixel(3, 3)[2], 3);
  // Windows-1252 text survives the round trip as UTF-8.
  pic.Author = "Caf\xc3\xa9 \xe2\x82\xac";
  // The euro sign matters here: Windows-1252 has a byte for it and Latin-1 does not, so a
  // conversion through Latin-1 would fail.
  pic.SaveToFile(dir / "b.tga");
  back.LoadFromFile(dir / "b.tga");
  EXPECT_EQ(back.Author, pic.Author);
}

TEST(TgaWrite, PillowReadsOurFilesWithTheSamePixels) {
  if (!test::HavePillow()) GTEST_SKIP() << "Pillow is not installed";
  test::TempDir dir;
  // Width and height differ, so swapping them in the header would break the comparison.
  const Bitmap pattern = test::Pattern(31, 17, 3);
  SaveTGAFile(dir / "rgba.tga", pattern, "me", true);
  SaveTGAFile(dir / "rgb.tga", pattern, "me", false);
  ASSERT_TRUE(test::RunPython(dir, R"(
d = sys.argv[0].rsplit('/', 1)[0]
for n in ('rgba', 'rgb'):
    open(d + '/' + n + '.raw', 'wb').write(Image.open(d + '/' + n + '.tga').convert('RGBA').tobytes())
)")) << test::ReadText(dir / "py.log");
  EXPECT_EQ(PixelDiff(test::ReadRawRGBA(dir / "rgba.raw", 31, 17), pattern), "");
  EXPECT_EQ(PixelDiff(test::ReadRawRGBA(dir / "rgb.raw", 31, 17), test::Opaque(pattern)), "");
}

}  // namespace
}  // namespace zolt
