// The prim size a map's comment states, and the maps whose comment is not
// taken at its word.
#include <gtest/gtest.h>

#include "file_util.h"
#include "picture.h"
#include "png_codec.h"
#include "prim_size.h"
#include "sculpt_map_reader.h"
#include "tga_codec.h"
#include "test_util.h"

namespace zolt {
namespace {

// Checks that a prim size written into a map's comment survives the trip from text to picture file
// to imported grid, and that a doubtful one is ignored. The text format is tested first, then
// whole TGA and PNG maps that are encoded, written to disk, probed and imported, and last the PNG
// chunk that carries the comment. A size counts only when the author matches and all three numbers
// are positive and finite.
TEST(PrimSize, CommentRoundTripAndRefusals) {
  const Vec3 size{1, 0.25, 0.0375};
  EXPECT_EQ(PrimSizeComment(size), "ZOLT prim size 1.000000 0.250000 0.037500");
  EXPECT_EQ(PrimSizeText(size), "1.000 x 0.250 x 0.037 m");  // 0.0375 is a hair below in binary
  EXPECT_EQ(ParsePrimSizeComment(PrimSizeComment(size)), size);
  // A decimal comma is read as a point, so "1,5" gives 1.5.
  EXPECT_EQ(ParsePrimSizeComment("ZOLT prim size 1,5 2 3"), (Vec3{1.5, 2, 3}));
  for (const char* bad : {"", "ZOLT prim size", "ZOLT prim size 1 1", "ZOLT prim size 1 1 1 1", "ZOLT prim size 0 1 1",
                          "ZOLT prim size 1 -1 1", "ZOLT prim size nan 1 1", "ZOLT prim size inf 1 1",
                          "ZOLT prim size 1 x 1", "zolt prim size 1 1 1", "prim size 1 1 1"})
    EXPECT_FALSE(ParsePrimSizeComment(bad).has_value()) << bad;
  // The smallest prim Second Life makes.
  EXPECT_EQ(SculptPrimSize({-1, -0.5, 0.2}, {1, 0.5, 0.2}, {1, 3, 1}), (Vec3{1, 1.5, 0.01}));
}

// A 64 x 64 map of a mid-grey cube written with the given author and comment.
std::vector<std::uint8_t> Map(bool png, const std::string& author, const std::string& comment) {
  Bitmap b(64, 64);
  b.Fill(40, 128, 220, 255);
  // The TGA encoder takes the comment itself, while a PNG gets it afterwards as a text chunk, and
  // none at all when it is empty.
  if (!png) return EncodeTGA(b, author, true, comment);
  std::vector<std::uint8_t> bytes = EncodePNG(b, author, true);
  if (!comment.empty()) AddPNGText(bytes, "Comment", comment);
  return bytes;
}

TEST(PrimSize, OnlyZoltMapsWithASoundSizeAreTakenAtTheirWord) {
  struct Case {
    const char* what;
    bool png;
    std::string author, comment;
    // Expected both for the probe and for the import, which must agree.
    bool taken;
  } cases[] = {
      {"ZOLT TGA", false, "TORVA PROJECT", "ZOLT prim size 1 0.5 0.1", true},
      {"ZOLT PNG", true, "TORVA PROJECT", "ZOLT prim size 1 0.5 0.1", true},
      {"TGA without a comment", false, "TORVA PROJECT", "", false},
      {"PNG without a comment", true, "TORVA PROJECT", "", false},
      {"PNG from elsewhere", true, "someone", "ZOLT prim size 1 0.5 0.1", false},
      {"zero", false, "TORVA PROJECT", "ZOLT prim size 1 0 0.1", false},
      {"negative", true, "TORVA PROJECT", "ZOLT prim size 1 0.5 -0.1", false},
      {"not a number", false, "TORVA PROJECT", "ZOLT prim size 1 0.5 abc", false},
  };
  test::TempDir dir;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string name = dir / (std::string("m") + (c.png ? ".png" : ".tga"));
    WriteFileAtomic(name, Map(c.png, c.author, c.comment));
    const SculptMapInfo info = ProbeSculptMap(name);
    // A refused size costs only the size: the map still has to probe as good and import without
    // throwing.
    ASSERT_TRUE(info.ok) << info.reason;
    EXPECT_EQ(info.primSize.has_value(), c.taken);
    auto doc = NewDocument();
    ImportResult r;
    ASSERT_NO_THROW(r = ImportSculptMap(*doc, name, -1));
    EXPECT_EQ(r.primSize.has_value(), c.taken);
    // A cube point (40, 128, 220): its x shrinks to a tenth when the size is taken.
    const double x = (220 - 127.5) / 127.5, z = (40 - 127.5) / 127.5;
    // Fill's third value, 220, lands on x and its first, 40, on z. With size 1 0.5 0.1, x keeps
    // 0.7255 while z goes from -0.6863 to -0.0686.
    EXPECT_NEAR(doc->grid.P(5, 5)[0], x, 1e-12);
    EXPECT_NEAR(doc->grid.P(5, 5)[2], c.taken ? z * 0.1 : z, 1e-12);
  }
}

TEST(PrimSize, PngTextGoesAfterTheHeaderAndReadsBack) {
  Bitmap b(3, 2);
  b.Fill(1, 2, 3, 255);
  std::vector<std::uint8_t> bytes = EncodePNG(b, "A", true);
  AddPNGText(bytes, "Comment", "größe");
  Bitmap back;
  const PngInfo info = LoadPNGMemory(bytes.data(), bytes.size(), back);
  EXPECT_EQ(info.Comment, "größe");
  EXPECT_EQ(info.Author, "A");
  // The signature takes 8 bytes and the IHDR chunk 25, so the next chunk's length starts at 33 and
  // its type at 37.
  EXPECT_EQ(std::string(bytes.begin() + 37, bytes.begin() + 41), "tEXt");
  // Three bytes cannot hold even the PNG signature, so adding text must throw.
  std::vector<std::uint8_t> junk{1, 2, 3};
  EXPECT_THROW(AddPNGText(junk, "Comment", "x"), ZoltError);
}

}  // namespace
}  // namespace zolt
