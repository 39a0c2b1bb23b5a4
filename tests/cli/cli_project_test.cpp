#include <gtest/gtest.h>

#include <algorithm>

#include <cmath>
#include <memory>

#include "cli_test_util.h"
#include "document.h"
#include "project.h"
#include "sculpt_map_reader.h"
#include "sculpt_map_writer.h"
#include "texture.h"
#include "picture.h"

namespace zolt {
namespace {

using test::RunZolt;

// A base picture: a bright ring on a dark ground with a colour gradient.
std::string WriteBasePicture(const test::TempDir& d) {
  Picture pic;
  pic.SetSize(300, 200);
  for (int y = 0; y < 200; ++y)
    for (int x = 0; x < 300; ++x) {
      const double r = std::hypot(x - 150.0, y - 100.0);
      std::uint8_t* p = pic.Pixel(x, y);
      p[0] = r < 80 ? static_cast<std::uint8_t>(255 - r * 2) : 10;  // blue, with green and red the height
      p[1] = static_cast<std::uint8_t>(y);
      p[2] = static_cast<std::uint8_t>(x * 255 / 299);
      p[3] = 255;
    }
  const std::string name = d / "base.png";
  pic.SaveToFile(name);
  return name;
}

// The project the editor would build from the picture with the default settings.
std::unique_ptr<Document> ExpectedProject(ProjectType type, int I, int J, const std::string& picture) {
  auto doc = NewDocument();
  NormalizeSettings(doc->settings);
  ZoltProject p(*doc);
  p.ProjectInit(type, false, I, J);
  p.Active().ClearTexture();
  EXPECT_NO_THROW(ReadBasePicture(*doc, p.Active().side, picture));
  p.Active().RebuildFromHeights(doc->grid);
  return doc;
}

// The points of an nI x nJ map sampled as the sculpt map reader samples
// (row 0 and rows u s - 1, columns i s and the last column); the reader itself
// only takes maps of 1024 cells, the sampling is the same for any size.
std::unique_ptr<ControlGrid> SampleMap(const std::string& map, int nI, int nJ) {
  Bitmap image;
  EXPECT_EQ(LoadSculptImage(map, image), 0);
  auto cs = std::make_unique<ControlGrid>();
  cs->columns = nI;
  cs->rows = nJ;
  const int s = image.Width() / (nI - 1);
  for (int u = 0; u < nJ; ++u) {
    const int y = u == 0 ? 0 : u * s - 1;
    for (int i = 0; i < nI; ++i) {
      const int x = i == nI - 1 ? image.Width() - 1 : i * s;
      cs->P(i, nJ - 1 - u) = DecodeSculptPixel(image.Pixel(x, y), false);
    }
  }
  return cs;
}

// Every point of the nI x nJ tile at (i0, j0) read back from its map lies
// within half a colour step of the tile's box of the expected grid.
void ExpectTileReadsBack(const std::string& map, const ControlGrid& want, int i0, int j0, int nI, int nJ) {
  auto back = NewDocument();
  if ((nI - 1) * (nJ - 1) == 1024) {
    ImportResult r;
    ASSERT_NO_THROW(r = ImportSculptMap(*back, map, -1));
    ASSERT_EQ(back->grid.columns, nI);
    ASSERT_EQ(back->grid.rows, nJ);
    // The map states its prim size and comes back in those proportions:
    // the bytes are the coordinates without them.
    ASSERT_TRUE(r.primSize.has_value()) << map;
    const double longest = std::max({(*r.primSize)[0], (*r.primSize)[1], (*r.primSize)[2]});
    for (int i = 0; i < nI; ++i)
      for (int j = 0; j < nJ; ++j)
        for (int k = 0; k < 3; ++k) back->grid.P(i, j)[k] /= (*r.primSize)[k] / longest;
  } else {
    auto sampled = SampleMap(map, nI, nJ);
    for (int i = 0; i < nI; ++i)
      for (int j = 0; j < nJ; ++j) back->grid.P(i, j) = sampled->P(i, j);
  }
  Vec3 lo, hi;
  SculptTileBox(want, i0, j0, nI, nJ, lo, hi);
  for (int i = 0; i < nI; ++i)
    for (int j = 0; j < nJ; ++j)
      for (int k = 0; k < 3; ++k) {
        // A PNG decodes byte n as (n - 127.5) / 127.5; the byte was the
        // coordinate stretched over the tile's box.
        const double n = back->grid.P(i, j)[k] * 127.5 + 127.5;
        const double v = hi[k] == lo[k] ? lo[k] : lo[k] + n / 255 * (hi[k] - lo[k]);
        const double step = (hi[k] - lo[k]) / 255;
        ASSERT_NEAR(v, want.P(i0 + i, j0 + j)[k], step / 2 + 1e-9) << map << " point " << i << "," << j << " axis " << k;
      }
}

TEST(CliProject, PicturesBecomeTheProjectOfEachTypeAndSize) {
  test::TempDir d;
  const std::string pic = WriteBasePicture(d);
  struct Case {
    ProjectType type;
    const char* name;
  } types[] = {{ntSphere, "normal"},
               {ntPlane1, "plane"},
               {ntPlane2, "plane-border"},
               {ntHSpher, "half-sphere"},
               {ntHCylin, "half-cylinder"}};
  struct Size {
    int I, J;
  } sizes[] = {{9, 129}, {33, 33}, {65, 17}, {257, 257}};  // each a multiple of 1024 cells
  for (const Case& t : types)
    for (const Size& s : sizes) {
      if (s.I == 257 && t.type != ntSphere && t.type != ntHSpher) continue;  // one big grid per stitching kind
      const std::string cells = std::to_string(s.I - 1) + "x" + std::to_string(s.J - 1);
      const std::string out = d / (std::string(t.name) + "-" + cells + ".png");
      auto r = RunZolt({"convert", pic, "--picture", "--type", t.name, "--cells", cells, "-o", out, "--opaque"});
      ASSERT_EQ(r.status, 0) << t.name << " " << cells << ": " << r.err;

      auto want = ExpectedProject(t.type, s.I, s.J, pic);
      want->settings.SculptTransparent = false;
      const std::string expected = d / (std::string("expected-") + t.name + "-" + cells + ".png");
      std::string name = expected;
      ASSERT_TRUE(SaveSculptMap(*want, name).ok());
      const bool divided = (s.I - 1) * (s.J - 1) > 1024;
      if (!divided) {
        EXPECT_EQ(test::ReadText(out), test::ReadText(expected)) << t.name << " " << cells;
        ExpectTileReadsBack(out, want->grid, 0, 0, s.I, s.J);
      } else {
        const int tilesI = (s.I - 1) / want->layout.TileCellsI;
        const int tilesJ = (s.J - 1) / want->layout.TileCellsJ;
        for (int n = 1; n <= tilesI * tilesJ; ++n) {
          const std::string tile = SculptTileName(out, n);
          EXPECT_EQ(test::ReadText(tile), test::ReadText(SculptTileName(expected, n))) << tile;
        }
        // A corner tile and an inner one read back.
        ExpectTileReadsBack(SculptTileName(out, 1), want->grid, 0, 0, want->layout.TileCellsI + 1,
                            want->layout.TileCellsJ + 1);
        const int ti = 3, tj = 4;
        ExpectTileReadsBack(SculptTileName(out, tj * tilesI + ti + 1), want->grid, ti * want->layout.TileCellsI,
                            tj * want->layout.TileCellsJ, want->layout.TileCellsI + 1, want->layout.TileCellsJ + 1);
      }
    }
}

TEST(CliProject, ThicknessOptionsAreExactAndStepsRunInOrder) {
  test::TempDir d;
  const std::string pic = WriteBasePicture(d);
  // Overall thickness above the relief height raises the relief height to it:
  // every height gives the same depth T0 / 2, a flat relief.
  auto r = RunZolt({"convert", pic, "--type", "plane", "--cells", "32x32", "--overall-thickness", "0.6",
                    "--relief-height", "0.2", "-o", d / "flat.png", "--no-auto-maximize", "--opaque"});
  ASSERT_EQ(r.status, 0) << r.err;
  Picture map;
  map.LoadFromFile(d / "flat.png");
  // Red is x, the depth: 127.5 * 0.3 + 127.5 = 165.75 -> 166 for every point.
  for (int y = 0; y < map.Height(); y += 3)
    for (int x = 0; x < map.Width(); x += 3) EXPECT_EQ(map.Pixel(x, y)[2], 166) << x << "," << y;

  // Flip and wrap run after the picture; a uniform height file makes wrap a no-op with a note.
  Picture grey;
  grey.SetSize(16, 16);
  grey.Fill(90, 90, 90, 255);
  grey.SaveToFile(d / "grey.png");
  r = RunZolt({"convert", pic, "--height-data", d / "grey.png", "--flip", "--wrap", "-o", d / "w.tga"});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.err.find("nothing to wrap"), std::string::npos) << r.err;
}

TEST(CliProject, BadProjectInputsAreRefused) {
  test::TempDir d;
  const std::string pic = WriteBasePicture(d);
  test::WriteBytes(d / "short.raw", std::vector<unsigned char>(851967, 0));
  test::WriteBytes(d / "junk.jpg", {0xFF, 0xD8, 0xFF, 0xE0, 0, 0x10});
  struct Case {
    std::vector<std::string> args;
    int status;
    std::string mention;
  } cases[] = {
      {{"convert", pic, "--cells", "12x12", "-o", d / "x.tga"}, 2, "8, 16, 32, 64, 128 or 256"},
      {{"convert", pic, "--cells", "512x8", "-o", d / "x.tga"}, 2, "--cells"},
      // New Project's rule: a multiple of 1024 cells, the rule stated.
      {{"convert", pic, "--cells", "16x8", "-o", d / "x.tga"}, 2, "16x8 is 128 cells. Width x height must be a multiple of 1024 cells"},
      {{"convert", pic, "--cells", "8x8", "-o", d / "x.tga"}, 2, "at most 64 maps"},
      {{"convert", pic, "--cells", "16x16", "-o", d / "x.tga"}, 2, "16x16 is 256 cells"},
      {{"convert", pic, "--cells", "8x64", "-o", d / "x.tga"}, 2, "8x64 is 512 cells"},
      {{"convert", pic, "--type", "cube", "-o", d / "x.tga"}, 2, "half-cylinder"},
      {{"convert", pic, "--overall-thickness", "3", "-o", d / "x.tga"}, 2, "--overall-thickness"},
      {{"convert", d / "x.obj", "--relief-height", "1", "-o", d / "x.tga"}, 2, "thickness"},
      {{"convert", pic, "--height-data", d / "short.raw", "-o", d / "x.tga"}, 1, "short.raw"},
      {{"convert", pic, "--height-data", d / "none.png", "-o", d / "x.tga"}, 1, "none.png"},
      {{"convert", d / "junk.jpg", "-o", d / "x.tga"}, 1, "junk.jpg"},
      {{"convert", pic, "--texture", d / "junk.jpg", "-o", d / "x.tga"}, 1, "junk.jpg"},
  };
  for (const Case& c : cases) {
    auto r = RunZolt(c.args);
    EXPECT_EQ(r.status, c.status) << c.mention << ": " << r.err;
    EXPECT_NE(r.err.find(c.mention), std::string::npos) << r.err;
  }
}

}  // namespace
}  // namespace zolt
