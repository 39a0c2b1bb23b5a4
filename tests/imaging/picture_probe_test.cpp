/*
 * Tests that ProbePicture reports the same facts about a picture file as a full load through
 * Picture. Decode and ProbeMessage turn thrown ZoltErrors into strings, so both routes can be
 * compared on good and bad files alike. The inputs are files saved by Picture, files made by
 * Pillow, files cut at each possible length, and hand-built headers with huge sizes. Expected
 * values mostly come from the decoder and not from the picture saved, because a format may drop
 * alpha or the author.
 */
#include "picture_probe.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include "error.h"
#include "imaging_test_util.h"
#include "picture.h"

namespace zolt {
namespace {

// What the decoder makes of a file: size, alpha and author, or its message.
struct Decoded {
  // Stays false when loading throws, and also when it succeeds but leaves an empty picture;
  // message is filled just in the first case.
  bool ok = false;
  int width = 0, height = 0;
  bool alpha = false;
  std::string author, message;
};

Decoded Decode(const std::string& name) {
  Decoded d;
  Picture pic;
  try {
    pic.LoadFromFile(name);
  } catch (const ZoltError& e) {
    // Returns with the sizes still zero, so callers check ok before they compare anything else.
    // Exceptions of other types are not caught and fail the test.
    d.message = e.what();
    return d;
  }
  d.ok = !pic.Empty();
  d.width = pic.Width();
  d.height = pic.Height();
  d.alpha = pic.AlphaDefined;
  d.author = pic.Author;
  return d;
}

std::string ProbeMessage(const std::string& name) {
  try {
    ProbePicture(name);
  } catch (const ZoltError& e) {
    return e.what();
  }
  // An empty string means that the probe accepted the file.
  return "";
}

// Every format the picture class writes, with and without alpha, at sizes
// that exercise row padding: the header tells what the decoder finds.
TEST(PictureProbe, AgreesWithTheDecoderOnOurOwnFiles) {
  test::TempDir dir;
  for (const char* ext : {".tga", ".png", ".bmp", ".psd", ".jpg"})
    for (const auto& [w, h] : {std::pair{1, 1}, {37, 5}, {64, 256}})
      for (bool alpha : {false, true}) {
        const std::string name = dir / (std::string("p") + std::to_string(w) + (alpha ? "a" : "o") + ext);
        Picture pic;
        static_cast<Bitmap&>(pic) = test::Pattern(w, h);
        pic.AlphaDefined = alpha;
        // The non-ASCII letter makes a difference in text decoding between the probe and the
        // loader visible.
        pic.Author = "Zoë";
        pic.SaveToFile(name);
        SCOPED_TRACE(name);
        const PictureHeader p = ProbePicture(name);
        const Decoded d = Decode(name);
        ASSERT_TRUE(d.ok) << d.message;
        EXPECT_EQ(p.width, d.width);
        EXPECT_EQ(p.height, d.height);
        EXPECT_EQ(p.alpha, d.alpha);
        EXPECT_EQ(p.author, d.author);
        // PSD and JPEG files report 3 channels even when the picture was saved with AlphaDefined
        // set; the alpha flag is compared separately above.
        EXPECT_EQ(p.channels, std::string(ext) == ".psd" ? 3 : std::string(ext) == ".jpg" ? 3 : alpha ? 4 : 3);
        if (std::string(ext) == ".tga") {
          EXPECT_EQ(p.softwareID, "ZOLT");
          EXPECT_EQ(p.softwareVersion, 400);
        }
      }
}

// Files of other writers in the modes our readers take: grey, grey with
// alpha, palette with and without transparency, CMYK and grey JPEG, BMP of
// 8 and 24 bits.
TEST(PictureProbe, ChannelsAndAlphaOfOtherWritersFiles) {
  if (!test::HavePillow()) GTEST_SKIP() << "Pillow is not installed";
  test::TempDir dir;
  struct Case {
    const char* file;
    const char* make;  // Python making Image im
    // Counts what a pixel stands for, not the bytes stored: a palette file counts as 3, or 4 with
    // a transparent entry, and 16-bit grey as 1.
    int channels;
  } cases[] = {
      {"l.png", "im = Image.new('L', (9, 4), 100)", 1},
      {"la.png", "im = Image.new('LA', (9, 4), (100, 50))", 2},
      {"p.png", "im = Image.new('P', (9, 4), 3)", 3},
      {"pt.png", "im = Image.new('P', (9, 4), 3)", 4},
      {"rgb16.png", "im = Image.new('I;16', (9, 4), 3000)", 1},
      {"grey.jpg", "im = Image.new('L', (9, 4), 100)", 1},
      {"cmyk.jpg", "im = Image.new('CMYK', (9, 4), (1, 2, 3, 4))", 4},
      {"p8.bmp", "im = Image.new('P', (9, 4), 3)", 3},
      {"rgb.bmp", "im = Image.new('RGB', (9, 4), (1, 2, 3))", 3},
      {"rgba.tga", "im = Image.new('RGBA', (9, 4), (1, 2, 3, 4))", 4},
      {"rle.tga", "im = Image.new('RGB', (300, 4), (1, 2, 3))", 3},
  };
  std::string script = "import os\nd = " + std::string("'") + dir.path() + "'\n";
  // Each case adds two Python lines, one that builds im and one that saves it. Transparency names
  // palette entry 3, the very index that fills pt.png. The row of 300 equal pixels in rle.tga is
  // longer than the 128 that one TGA run packet can hold, so it takes several packets.
  for (const Case& c : cases)
    script += std::string(c.make) + "\nim.save(os.path.join(d, '" + c.file + "')" +
              (std::string(c.file) == "rle.tga" ? ", rle=True" : "") +
              (std::string(c.file) == "pt.png" ? ", transparency=3" : "") + ")\n";
  ASSERT_TRUE(test::RunPython(dir, script)) << test::ReadText(dir / "py.log");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    const PictureHeader p = ProbePicture(dir / c.file);
    const Decoded d = Decode(dir / c.file);
    ASSERT_TRUE(d.ok) << d.message;
    EXPECT_EQ(p.width, d.width);
    EXPECT_EQ(p.height, d.height);
    EXPECT_EQ(p.alpha, d.alpha);
    EXPECT_EQ(p.channels, c.channels);
  }
}

// Cut anywhere, a file is either refused by the probe or read with the size
// the decoder reads; whatever the decoder reads, the probe reads too.
TEST(PictureProbe, TruncatedFilesNeverPassWhereTheDecoderFails) {
  test::TempDir dir;
  for (const char* ext : {".tga", ".png", ".bmp", ".psd", ".jpg"}) {
    const std::string whole = dir / (std::string("whole") + ext);
    Picture pic;
    static_cast<Bitmap&>(pic) = test::Pattern(13, 7);
    pic.Author = "A";
    pic.SaveToFile(whole);
    const std::vector<std::uint8_t> bytes = test::ReadBytesOf(whole);
    const std::string cut = dir / (std::string("cut") + ext);
    // The complete file is left out, as n stops one byte short of it.
    for (std::size_t n = 0; n < bytes.size(); ++n) {
      test::WriteBytes(cut, std::vector<unsigned char>(bytes.begin(), bytes.begin() + n));
      SCOPED_TRACE(std::string(ext) + " cut at " + std::to_string(n));
      const Decoded d = Decode(cut);
      PictureHeader p;
      // Remains empty when the probe does not throw, which is how the checks below recognise
      // success.
      std::string why;
      try {
        p = ProbePicture(cut);
      } catch (const ZoltError& e) {
        why = e.what();
      }
      // The comparison goes one way. If the decoder succeeds, the probe has to succeed with the
      // same size; if the decoder fails, the probe may still accept the file, since pixel data can
      // be missing behind an intact header.
      if (d.ok) {
        ASSERT_EQ(why, "");
        EXPECT_EQ(p.width, d.width);
        EXPECT_EQ(p.height, d.height);
      }
      // Headers cut short are refused by both.
      if (n < 30) {
        // Together with the check above this binds the decoder as well: had it loaded so short a
        // file, why would have to be both empty and not empty.
        EXPECT_NE(why, "");
      }
    }
  }
}

// A 16384 x 16384 PNG of 1 KB: the probe tells its size from the header,
// and an oversized one gets the decoder's own refusal, which names the limit.
TEST(PictureProbe, HugeAndOversizedHeaders) {
  test::TempDir dir;
  // Builds a square PNG in memory with 8 bits per channel and colour type 6, which is RGBA. The
  // text chunk is placed ahead of the image data.
  auto png = [&](std::uint32_t side) {
    std::vector<std::uint8_t> out = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    auto chunk = [&](const char* type, std::vector<std::uint8_t> data) {
      // The length counts the data alone, whereas the CRC covers the type and the data; both are
      // stored big-endian.
      const std::uint32_t n = static_cast<std::uint32_t>(data.size());
      out.insert(out.end(), {std::uint8_t(n >> 24), std::uint8_t(n >> 16), std::uint8_t(n >> 8), std::uint8_t(n)});
      std::vector<std::uint8_t> body(type, type + 4);
      body.insert(body.end(), data.begin(), data.end());
      out.insert(out.end(), body.begin(), body.end());
      const std::uint32_t crc = static_cast<std::uint32_t>(crc32(0, body.data(), static_cast<uInt>(body.size())));
      out.insert(out.end(), {std::uint8_t(crc >> 24), std::uint8_t(crc >> 16), std::uint8_t(crc >> 8), std::uint8_t(crc)});
    };
    chunk("IHDR", {std::uint8_t(side >> 24), std::uint8_t(side >> 16), std::uint8_t(side >> 8), std::uint8_t(side),
                   std::uint8_t(side >> 24), std::uint8_t(side >> 16), std::uint8_t(side >> 8), std::uint8_t(side), 8,
                   6, 0, 0, 0});
    chunk("tEXt", {'A', 'u', 't', 'h', 'o', 'r', 0, 'Q'});
    // A thousand zero bytes are no valid zlib stream, so the probe can succeed on this file just
    // by leaving the image data undecoded.
    chunk("IDAT", std::vector<std::uint8_t>(1000, 0));
    chunk("IEND", {});
    return std::vector<unsigned char>(out.begin(), out.end());
  };
  test::WriteBytes(dir / "huge.png", png(16384));
  const PictureHeader p = ProbePicture(dir / "huge.png");
  EXPECT_EQ(p.width, 16384);
  EXPECT_EQ(p.height, 16384);
  EXPECT_EQ(p.channels, 4);
  EXPECT_TRUE(p.alpha);
  EXPECT_EQ(p.author, "Q");

  test::WriteBytes(dir / "over.png", png(20000));
  const std::string why = ProbeMessage(dir / "over.png");
  // Compares with the decoder's message in full, so the two size checks cannot drift apart in
  // wording or limit.
  EXPECT_EQ(why, Decode(dir / "over.png").message);
  EXPECT_NE(why.find("at most 16384 pixels on a side"), std::string::npos) << why;

  // A TGA header of 65535 x 65535 over a few bytes.
  std::vector<unsigned char> tga(18 + 16, 0);
  // Type 10 is run-length coded true colour. Bytes 12 to 15 hold width and height, and byte 16 the
  // 32 bits per pixel; the 16 bytes after the 18-byte header are far too few for such a picture.
  tga[2] = 10;
  tga[12] = tga[13] = tga[14] = tga[15] = 0xFF;
  tga[16] = 32;
  test::WriteBytes(dir / "over.tga", tga);
  EXPECT_EQ(ProbeMessage(dir / "over.tga"), Decode(dir / "over.tga").message);
}

TEST(PictureProbe, FilesThatAreNoPictures) {
  test::TempDir dir;
  test::WriteBytes(dir / "empty.png", {});
  test::WriteBytes(dir / "text.jpg", {'h', 'e', 'l', 'l', 'o'});
  std::filesystem::create_directory(dir / "folder.tga");
  // The extension decides which format is expected, so the messages name PNG and JPEG although
  // neither file has recognisable content.
  EXPECT_EQ(ProbeMessage(dir / "empty.png"), "It is not a PNG file.");
  EXPECT_EQ(ProbeMessage(dir / "text.jpg"), "It is not a JPEG file.");
  EXPECT_NE(ProbeMessage(dir / "folder.tga").find("not a regular file"), std::string::npos);
  EXPECT_NE(ProbeMessage(dir / "missing.bmp").find("No such file"), std::string::npos);
  // This file was not created either; some message is required, whatever its wording.
  EXPECT_NE(ProbeMessage(dir / "x.gif"), "");
}

}  // namespace
}  // namespace zolt
