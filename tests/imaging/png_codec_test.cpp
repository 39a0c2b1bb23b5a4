/*
 * Tests the PNG codec in both directions and its refusal of bad input. Pictures are saved and
 * reloaded, Pillow reads a file written here, and files that Pillow writes in several colour types
 * are loaded and compared with its own RGBA conversion. Since PNG is lossless, pixels must match
 * exactly. Broken input is made by cutting or altering an encoded picture, or by assembling chunks
 * with PutChunk, and PngMessage turns the resulting ZoltError into text.
 */
#include "png_codec.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include "error.h"
#include "imaging_test_util.h"
#include "picture.h"

namespace zolt {
namespace {

using test::PixelDiff;

// Returns an empty string when the bytes load. Just ZoltError is caught, so another exception type
// fails the calling test instead of passing for a proper message.
std::string PngMessage(const std::vector<std::uint8_t>& bytes) {
  Bitmap b;
  try {
    LoadPNGMemory(bytes.data(), bytes.size(), b);
  } catch (const ZoltError& e) {
    return e.what();
  }
  return "";
}

// A chunk with its length and CRC.
void PutChunk(std::vector<std::uint8_t>& out, const char* type, const std::vector<std::uint8_t>& data) {
  // Takes the length from the data alone, without the four type bytes; a reader uses it to find
  // the next chunk.
  const std::uint32_t n = static_cast<std::uint32_t>(data.size());
  out.insert(out.end(), {static_cast<std::uint8_t>(n >> 24), static_cast<std::uint8_t>(n >> 16),
                         static_cast<std::uint8_t>(n >> 8), static_cast<std::uint8_t>(n)});
  std::vector<std::uint8_t> body(type, type + 4);
  body.insert(body.end(), data.begin(), data.end());
  out.insert(out.end(), body.begin(), body.end());
  // The CRC runs over type and data together, which is why both are first joined in body. Without
  // a correct value a test could be refused for its CRC and not for the fault it is about.
  const std::uint32_t crc = static_cast<std::uint32_t>(crc32(0, body.data(), static_cast<uInt>(body.size())));
  out.insert(out.end(), {static_cast<std::uint8_t>(crc >> 24), static_cast<std::uint8_t>(crc >> 16),
                         static_cast<std::uint8_t>(crc >> 8), static_cast<std::uint8_t>(crc)});
}

TEST(PNG, RoundTripKeepsAlphaAndAuthor) {
  test::TempDir dir;
  Picture pic;
  static_cast<Bitmap&>(pic) = test::Pattern(33, 21);
  pic.Author = "TORVA PROJECT";
  // The upper-case extension checks that the format is found regardless of case, on saving and on
  // loading.
  pic.SaveToFile(dir / "a.PNG");
  Picture back;
  back.LoadFromFile(dir / "a.PNG");
  EXPECT_TRUE(back.AlphaDefined);
  EXPECT_EQ(back.Author, "TORVA PROJECT");
  EXPECT_EQ(PixelDiff(back, test::Pattern(33, 21)), "");

  // Without meaningful alpha the file is RGB and loads opaque.
  pic.AlphaDefined = false;
  pic.Author.clear();
  pic.SaveToFile(dir / "b.png");
  // Loads into the picture that still holds the first file's alpha flag and author, so the checks
  // below also show that loading resets both.
  back.LoadFromFile(dir / "b.png");
  EXPECT_FALSE(back.AlphaDefined);
  EXPECT_EQ(back.Author, "");
  EXPECT_EQ(PixelDiff(back, test::Opaque(test::Pattern(33, 21))), "");
}

TEST(PNG, PillowReadsOurFile) {
  if (!test::HavePillow()) GTEST_SKIP() << "Pillow is not installed";
  test::TempDir dir;
  SavePNGFile(dir / "a.png", test::Pattern(19, 11), "Z\xc3\xa9", true);
  ASSERT_TRUE(test::RunPython(dir, R"(
d = sys.argv[0].rsplit('/', 1)[0]
im = Image.open(d + '/a.png')
assert im.mode == 'RGBA', im.mode
assert im.info['Author'] == 'Z\u00e9', im.info
open(d + '/a.raw', 'wb').write(im.tobytes())
)")) << test::ReadText(dir / "py.log");
  EXPECT_EQ(PixelDiff(test::ReadRawRGBA(dir / "a.raw", 19, 11), test::Pattern(19, 11)), "");
}

TEST(PNG, FilesWrittenByPillowInEveryColourType) {
  if (!test::HavePillow()) GTEST_SKIP() << "Pillow is not installed";
  test::TempDir dir;
  // A width of 23 is no multiple of 8, so in the 1-bit file a row takes 3 bytes with one unused
  // bit at the end.
  const Bitmap pattern = test::Pattern(23, 13, 7);
  test::WriteRawRGBA(dir / "in.raw", pattern);
  // Each file is written by Pillow, read back by Pillow as RGBA for the
  // expected pixels, and must load the same in ZOLT.
  ASSERT_TRUE(test::RunPython(dir, R"(
from PIL import PngImagePlugin
d = sys.argv[0].rsplit('/', 1)[0]
im = Image.frombytes('RGBA', (23, 13), open(d + '/in.raw', 'rb').read())
info = PngImagePlugin.PngInfo()
info.add_text('Author', 'first')
info.add_text('Title', 'x')
info.add_text('Author', 'second')
kinds = {
  'rgba': im, 'rgb': im.convert('RGB'), 'l': im.convert('L'), 'la': im.convert('LA'),
  'p': im.convert('RGB').quantize(16), 'i16': im.convert('L').point(lambda v: v * 257, 'I').convert('I;16'),
  '1': im.convert('1'),
}
for name, k in kinds.items():
    k.save(d + '/' + name + '.png', pnginfo=info)
    open(d + '/' + name + '.raw', 'wb').write(Image.open(d + '/' + name + '.png').convert('RGBA').tobytes())
ptrns = im.convert('RGB').quantize(8)
ptrns.save(d + '/ptrns.png', transparency=3)
open(d + '/ptrns.raw', 'wb').write(Image.open(d + '/ptrns.png').convert('RGBA').tobytes())
)")) << test::ReadText(dir / "py.log");
  struct Kind {
    const char* name;
    // Whether the file carries transparency, as a channel or as a transparent palette entry, and
    // so whether AlphaDefined must be set after loading.
    bool alpha;
  } kinds[] = {{"rgba", true}, {"rgb", false}, {"l", false},   {"la", true},
               {"p", false},   {"i16", false}, {"1", false}, {"ptrns", true}};
  for (const Kind& k : kinds) {
    SCOPED_TRACE(k.name);
    Picture pic;
    pic.LoadFromFile(dir / (std::string(k.name) + ".png"));
    EXPECT_EQ(pic.AlphaDefined, k.alpha);
    // The script saves ptrns.png without the text chunks, so it has no author to check.
    if (std::string(k.name) != "ptrns") {
      EXPECT_EQ(pic.Author, "second");  // the last Author chunk wins
    }
    // Pillow clips 16-bit grey when it converts; the file holds the grey of "l" x 257.
    const std::string ref = std::string(k.name) == "i16" ? "l" : k.name;
    EXPECT_EQ(PixelDiff(pic, test::ReadRawRGBA(dir / (ref + ".raw"), 23, 13)), "");
  }
}

TEST(PNG, BrokenFilesGiveMessages) {
  const std::vector<std::uint8_t> good = EncodePNG(test::Pattern(40, 30), "a", true);
  ASSERT_EQ(PngMessage(good), "");
  // Cut anywhere: a message, never a crash or a silent partial picture.
  for (std::size_t cut : {std::size_t(0), std::size_t(7), std::size_t(8), std::size_t(20), std::size_t(40),
                          good.size() / 2, good.size() - 13})
    EXPECT_NE(PngMessage(std::vector<std::uint8_t>(good.begin(), good.begin() + static_cast<std::ptrdiff_t>(cut))), "")
        << "cut at " << cut;
  // A broken CRC of the header chunk.
  std::vector<std::uint8_t> crc = good;
  // The header's CRC begins at 8 signature + 4 length + 4 type + 13 data bytes = 29.
  crc[29] ^= 0x55;
  EXPECT_NE(PngMessage(crc).find("CRC"), std::string::npos) << PngMessage(crc);
  // A damaged image data stream.
  std::vector<std::uint8_t> data = good;
  for (std::size_t k = 60; k < 90; ++k) data[k] ^= 0xA5;
  EXPECT_NE(PngMessage(data), "");
  EXPECT_EQ(PngMessage(std::vector<std::uint8_t>{'n', 'o', 't', ' ', 'p', 'n', 'g', '!', 0}), "It is not a PNG file.");
  // A chunk after the image that declares 1.8 GB: refused at once, without
  // a buffer of that size (found by the fuzzer).
  std::vector<std::uint8_t> longChunk(good.begin(), good.end() - 12);
  // The length 0x6C000000 is 1,811,939,328, yet just six data bytes follow the type.
  longChunk.insert(longChunk.end(), {0x6C, 0, 0, 0, 't', 'E', 'X', 't', 'a', 0, 'b', 'c', 'd', 'e'});
  EXPECT_EQ(PngMessage(longChunk), "Broken PNG file: a chunk runs past the end of the file.");
}

TEST(PNG, OversizedHeaderIsRefusedBeforeDecoding) {
  // One size far over the limit, one a single pixel over it, and one of zero, which has its own
  // message.
  for (std::uint32_t w : {100000u, 16385u, 0u}) {
    std::vector<std::uint8_t> f = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    // With a height of 1 the picture has few pixels, so 16385 can be refused for its side length
    // but not for its pixel count.
    const std::uint32_t h = w == 16385 ? 1 : w;
    PutChunk(f, "IHDR",
             {static_cast<std::uint8_t>(w >> 24), static_cast<std::uint8_t>(w >> 16), static_cast<std::uint8_t>(w >> 8),
              static_cast<std::uint8_t>(w), static_cast<std::uint8_t>(h >> 24), static_cast<std::uint8_t>(h >> 16),
              static_cast<std::uint8_t>(h >> 8), static_cast<std::uint8_t>(h), 8, 6, 0, 0, 0});
    PutChunk(f, "IEND", {});
    const std::string msg = PngMessage(f);
    EXPECT_NE(msg.find(w == 0 ? "no pixels" : "too large"), std::string::npos) << msg;
  }
  // 16384 x 16384 passes the side limit but not a lowered pixel ceiling.
  std::vector<std::uint8_t> f = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  // The bytes 0x40, 0 at the end of each size field make 16384.
  PutChunk(f, "IHDR", {0, 0, 0x40, 0, 0, 0, 0x40, 0, 8, 6, 0, 0, 0});
  // A zlib header followed by an empty final block: there are no pixels in it, so a "too large"
  // message has to come from the declared size.
  PutChunk(f, "IDAT", {0x78, 0x9C, 0x03, 0x00});
  PutChunk(f, "IEND", {});
  Bitmap b;
  try {
    // The ceiling of 1 << 20 is 1,048,576, while 16384 x 16384 is 1 << 28, or 256 times as many
    // pixels.
    LoadPNGMemory(f.data(), f.size(), b, 1 << 20);
    ADD_FAILURE() << "loaded";
  } catch (const ZoltError& e) {
    EXPECT_NE(std::string(e.what()).find("too large"), std::string::npos) << e.what();
  }
}

}  // namespace
}  // namespace zolt
