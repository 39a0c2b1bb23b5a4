// Sculpt maps written by SaveSculptMap and read back by ImportSculptMap.
//
// What a round trip gives, with c(v) the byte a coordinate was written as
// (127.5 v + 127.5 rounded, or stretched to the tile's box with "Auto
// Maximize") and R, G, B = c(x), c(y), c(z): a PNG and a TGA of this version
// decode like any foreign picture,
//     x' = (R - 127.5) / 127.5,  y' = (G - 127.5) / 127.5,  z' = (B - 127.5) / 127.5
// i.e. the points quantised to 256 levels (and, with "Auto Maximize", each
// axis stretched to -1..1).
//
// A TGA of an earlier version (author "TORVA PROJECT", no software ID "ZOLT"
// 4.00 in the extension area) keeps the decoding those versions gave it,
//     x' = (127.5 - G) / 127.5,  y' = (127.5 - R) / 127.5,  z' = (127.5 - B) / 127.5
// so x and y swap places and all three axes change sign: the point
// (-1, 0, 1) comes back as (-1/255, 1, -1).
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <memory>

#include "document.h"
#include "file_util.h"
#include "grid_init.h"
#include "sculpt_map_reader.h"
#include "sculpt_map_writer.h"
#include "test_util.h"
#include "picture.h"
#include "tga_codec.h"

namespace zolt {
namespace {

namespace fs = std::filesystem;

// A plane whose axes have different ranges, so that a swapped or
// mis-stretched channel shows.
void MakeSkew(Document& doc, int I, int J) {
  GridInit(doc, stitchPlane, I, J);
  for (int i = 0; i < I; ++i)
    for (int j = 0; j < J; ++j)
      doc.grid.P(i, j) = {-0.5 + 1.4 * i / (I - 1), -1 + 1.2 * j / (J - 1), 0.3 * std::sin(i * 0.7 + j * 0.3)};
}

// The bytes of a tile's points, from the encoding rule.
struct Encoder {
  bool autoMax;
  Vec3 lo{2, 2, 2}, hi{-2, -2, -2};
  Encoder(const ControlGrid& cs, int i0, int j0, int nI, int nJ, bool am) : autoMax(am) {
    for (int i = i0; i < i0 + nI; ++i)
      for (int j = j0; j < j0 + nJ; ++j)
        for (int k = 0; k < 3; ++k) {
          lo[k] = std::min(lo[k], cs.P(i, j)[k]);
          hi[k] = std::max(hi[k], cs.P(i, j)[k]);
        }
  }
  double Byte(const Vec3& p, int k) const {
    if (!autoMax) return std::nearbyint(127.5 * p[k] + 127.5);
    if (lo[k] == hi[k]) return 128;
    return std::nearbyint((p[k] - lo[k]) / (hi[k] - lo[k]) * 255);
  }
  // The point the reader gives back for p.
  Vec3 ReadBack(const Vec3& p, bool swappedAxes = false) const {
    const double R = Byte(p, 0), G = Byte(p, 1), B = Byte(p, 2);
    if (swappedAxes) return {(127.5 - G) / 127.5, (127.5 - R) / 127.5, (127.5 - B) / 127.5};
    return {(R - 127.5) / 127.5, (G - 127.5) / 127.5, (B - 127.5) / 127.5};
  }
};

TEST(SculptMapRoundTrip, SingleMapsReadBackByTheDecodingRule) {
  struct Case {
    int I, J;
    bool sphere;
    int tgaSize;
    bool autoMax;
    const char* ext;
  };
  std::vector<Case> cases;
  for (int tga : {64, 128})
    for (bool am : {false, true})
      for (const char* ext : {".tga", ".png"}) cases.push_back({33, 33, false, tga, am, ext});
  cases.push_back({33, 33, true, 64, true, ".tga"});
  cases.push_back({33, 33, true, 128, false, ".png"});
  cases.push_back({65, 17, false, 64, true, ".tga"});
  cases.push_back({17, 65, false, 128, false, ".png"});
  cases.push_back({5, 257, false, 64, false, ".tga"});

  test::TempDir d;
  auto doc = NewDocument();
  auto back = NewDocument();
  doc->settings.FileOverWrite = true;  // one name for every case
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.I) + "x" + std::to_string(c.J) + (c.sphere ? " sphere" : " skew") + " tga " +
                 std::to_string(c.tgaSize) + " autoMax " + std::to_string(c.autoMax) + " " + c.ext);
    if (c.sphere)
      GridInit(*doc, stitchSphere, c.I, c.J);
    else
      MakeSkew(*doc, c.I, c.J);
    doc->settings.TgaSize = c.tgaSize;
    doc->settings.AutoMaximize = c.autoMax;
    std::string name = d / (std::string("map") + c.ext);
    SaveReport r = SaveSculptMap(*doc, name);
    ASSERT_TRUE(r.ok()) << r.FailureText();
    EXPECT_EQ(name, d / (std::string("map") + c.ext));
    EXPECT_EQ(r.written, std::vector<std::string>{name});

    const bool zoltTga = std::string(c.ext) == ".tga";
    const int s = c.tgaSize / 32;
    SculptMapInfo info = ProbeSculptMap(name);
    ASSERT_TRUE(info.ok) << info.reason;
    EXPECT_EQ(info.width, (c.I - 1) * s);
    EXPECT_EQ(info.height, (c.J - 1) * s);
    EXPECT_EQ(info.blockSize, s);
    EXPECT_EQ(info.zoltTga, zoltTga);
    EXPECT_FALSE(info.swappedAxes);
    EXPECT_EQ(info.type, c.sphere ? stitchSphere : stitchPlane);

    ImportResult ir;
    ASSERT_NO_THROW(ir = ImportSculptMap(*back, name, -1));
    ASSERT_EQ(back->grid.columns, c.I);
    ASSERT_EQ(back->grid.rows, c.J);
    EXPECT_EQ(back->grid.stitch, info.type);
    const Encoder enc(doc->grid, 0, 0, c.I, c.J, c.autoMax);
    // With Auto Maximize the map states its prim size, half its box in
    // metres (six decimals), and comes back in those proportions.
    Vec3 size{1, 1, 1};
    for (int k = 0; k < 3 && c.autoMax; ++k) size[k] = std::round((enc.hi[k] - enc.lo[k]) / 2 * 1e6) / 1e6;
    const double longest = std::max({size[0], size[1], size[2]});
    EXPECT_EQ(info.primSize.has_value(), c.autoMax);
    EXPECT_EQ(ir.primSize.has_value(), c.autoMax);
    for (int k = 0; k < 3 && c.autoMax; ++k) {
      EXPECT_EQ((*info.primSize)[k], size[k]) << k;
      EXPECT_EQ((*ir.primSize)[k], size[k]) << k;
    }
    for (int i = 0; i < c.I; ++i)
      for (int j = 0; j < c.J; ++j) {
        const Vec3 e = enc.ReadBack(doc->grid.P(i, j));
        for (int k = 0; k < 3; ++k)
          ASSERT_NEAR(back->grid.P(i, j)[k], e[k] * size[k] / longest, 1e-12) << i << "," << j << " axis " << k;
      }
  }
}

// Rewrites a TGA as earlier versions wrote it: the same pixels and author,
// the software fields of the extension area left zero.
void RewriteAsEarlierVersion(const std::string& name) {
  Picture pic;
  pic.LoadFromFile(name);
  TgaParams params;
  params.TGA_Author = "TORVA PROJECT";
  params.AlphaUsed = pic.AlphaDefined;
  std::vector<std::uint8_t> bytes;
  WriteTGAStream(bytes, pic, params);
  WriteFileAtomic(name, bytes);
}

TEST(SculptMapRoundTrip, OurTgaReadsAsWrittenAnEarlierVersionsSwapped) {
  test::TempDir d;
  auto doc = NewDocument();
  GridInit(*doc, stitchPlane, 33, 33);
  doc->settings.AutoMaximize = false;
  doc->grid.P(5, 7) = {-1, 0, 1};
  for (std::string name : {d / "ours.tga", d / "ours.png"}) ASSERT_TRUE(SaveSculptMap(*doc, name).ok());
  fs::copy_file(d / "ours.tga", d / "earlier.tga");
  RewriteAsEarlierVersion(d / "earlier.tga");
  // The same pixels under another author: a foreign picture.
  {
    Picture pic;
    pic.LoadFromFile(d / "earlier.tga");
    EXPECT_EQ(pic.Author, "TORVA PROJECT");
    EXPECT_EQ(pic.SoftwareID, "");
    TgaParams params;
    params.TGA_Author = "someone";
    std::vector<std::uint8_t> bytes;
    WriteTGAStream(bytes, pic, params);
    WriteFileAtomic(d / "foreign.tga", bytes);
  }
  struct Case {
    const char* file;
    bool zoltTga, swapped;
    Vec3 want;
  } cases[] = {
      {"ours.tga", true, false, {-1, 1.0 / 255, 1}},
      {"ours.png", false, false, {-1, 1.0 / 255, 1}},
      {"earlier.tga", true, true, {-1.0 / 255, 1, -1}},
      {"foreign.tga", false, false, {-1, 1.0 / 255, 1}},
  };
  auto back = NewDocument();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    ASSERT_NO_THROW(ImportSculptMap(*back, d / c.file, -1));
    for (int k = 0; k < 3; ++k) EXPECT_NEAR(back->grid.P(5, 7)[k], c.want[k], 1e-15) << k;
    const SculptMapInfo info = ProbeSculptMap(d / c.file);
    EXPECT_EQ(info.zoltTga, c.zoltTga);
    EXPECT_EQ(info.swappedAxes, c.swapped);
  }
}

TEST(SculptMapRoundTrip, EarlierVersionsTgaKeepsItsDecoding) {
  // Every pixel (255, 128, 0): an earlier version's map decodes it as
  // (-0.5 / 127.5, -1, 1), the same bytes with our marker as (1, 0.5 / 127.5, -1).
  test::TempDir d;
  Bitmap red(64, 64);
  red.Fill(0, 128, 255, 255);
  TgaParams earlier;
  earlier.TGA_Author = "TORVA PROJECT";
  std::vector<std::uint8_t> bytes;
  WriteTGAStream(bytes, red, earlier);
  WriteFileAtomic(d / "earlier.tga", bytes);
  WriteFileAtomic(d / "ours.tga", EncodeTGA(red, "TORVA PROJECT", false));
  auto back = NewDocument();
  ASSERT_NO_THROW(ImportSculptMap(*back, d / "earlier.tga", -1));
  EXPECT_EQ(back->grid.P(10, 20), (Vec3{-0.5 / 127.5, -1, 1}));
  EXPECT_NEAR(back->grid.P(10, 20)[0], -0.0039, 1e-4);
  ASSERT_NO_THROW(ImportSculptMap(*back, d / "ours.tga", -1));
  EXPECT_EQ(back->grid.P(10, 20), (Vec3{1, 0.5 / 127.5, -1}));
}

TEST(SculptMapRoundTrip, TransparentAndOpaqueMapsCarryTheSameColours) {
  test::TempDir d;
  auto doc = NewDocument();
  MakeSkew(*doc, 33, 33);
  for (bool transparent : {true, false}) {
    doc->settings.SculptTransparent = transparent;
    std::string name = d / (transparent ? "t.png" : "o.png");
    ASSERT_TRUE(SaveSculptMap(*doc, name).ok());
    Picture pic;
    pic.LoadFromFile(name);
    ASSERT_EQ(pic.Width(), 64);
    Bitmap painted(64, 64);
    PaintSculptTile(*doc, painted, 2, 0, 0, 33, 33);
    for (int y = 0; y < 64; ++y)
      for (int x = 0; x < 64; ++x) {
        ASSERT_EQ(pic.Pixel(x, y)[3], transparent ? 0 : 255);
        ASSERT_EQ(0, std::memcmp(pic.Pixel(x, y), painted.Pixel(x, y), 3)) << x << "," << y;
      }
  }
}

TEST(SculptMapSave, AtMost1024CellsIsOneMap) {
  struct Case {
    int I, J;
    std::vector<std::string> files;
  } cases[] = {
      {33, 33, {"m.tga"}},
      {65, 17, {"m.tga"}},
      {5, 257, {"m.tga"}},
      {34, 33, {"m-01.tga", "m.txt"}},  // 1056 cells: divided, into one tile
      {65, 33, {"m-01.tga", "m-02.tga", "m.txt"}},
  };
  auto doc = NewDocument();
  for (const Case& c : cases) {
    test::TempDir d;
    GridInit(*doc, stitchSphere, c.I, c.J);
    std::string name = d / "m.bmp";  // any extension but .png writes TGA
    SaveReport r = SaveSculptMap(*doc, name);
    ASSERT_TRUE(r.ok()) << r.FailureText();
    std::vector<std::string> want;
    for (const std::string& f : c.files) want.push_back(d / f);
    EXPECT_EQ(r.written, want) << c.I << "x" << c.J;
    std::vector<std::string> present;
    for (const auto& e : fs::directory_iterator(d.path())) present.push_back(e.path().string());
    std::sort(present.begin(), present.end());
    EXPECT_EQ(present, want);
    EXPECT_EQ(name, c.files.size() == 1 ? d / "m.tga" : d / "m.bmp");
  }
}

TEST(SculptMapSave, DividedSphere65x65) {
  test::TempDir d;
  auto doc = NewDocument();
  GridInit(*doc, stitchSphere, 65, 65);
  doc->settings.AutoMaximize = true;
  std::string name = d / "a.tga";
  SaveReport r = SaveSculptMap(*doc, name);
  ASSERT_TRUE(r.ok()) << r.FailureText();
  EXPECT_EQ(name, d / "a.tga");
  EXPECT_EQ(r.written, (std::vector<std::string>{d / "a-01.tga", d / "a-02.tga", d / "a-03.tga", d / "a-04.tga",
                                                  d / "a.txt"}));
  for (int n = 1; n <= 4; ++n) {
    SculptMapInfo info = ProbeSculptMap(d / ("a-0" + std::to_string(n) + ".tga"));
    ASSERT_TRUE(info.ok) << info.reason;
    EXPECT_EQ(info.width, 64);
    EXPECT_EQ(info.height, 64);
    EXPECT_EQ(info.pointsI, 33);
    EXPECT_EQ(info.blockSize, 2);
  }
  // Tiles from the lowest j, lowest i first; each tile's box is half the
  // sphere's radius of 0.75 across in x, y and z (half of -1..1 is 0.5).
  EXPECT_EQ(test::ReadText(d / "a.txt"),
            "a-01:<0.00000000,0.18750000,-0.18750000>:<0.75000000,0.37500000,0.37500000>:<0.0,0.0,0.0>:PLANE\r\n"
            "a-02:<0.00000000,-0.18750000,-0.18750000>:<0.75000000,0.37500000,0.37500000>:<0.0,0.0,0.0>:PLANE\r\n"
            "a-03:<0.00000000,0.18750000,0.18750000>:<0.75000000,0.37500000,0.37500000>:<0.0,0.0,0.0>:PLANE\r\n"
            "a-04:<0.00000000,-0.18750000,0.18750000>:<0.75000000,0.37500000,0.37500000>:<0.0,0.0,0.0>:PLANE\r\n");

  // The size factors scale the boxes; without "Output text for DORVE" no list.
  doc->sizeFactor = {2, 1, 4};
  const SaveReport second = SaveSculptMap(*doc, name);
  ASSERT_TRUE(second.ok());
  // A second save numbers the whole set: its tiles and its list.
  EXPECT_EQ(test::ReadText(d / "a_001.txt").substr(0, 84),
            "a_001-01:<0.00000000,0.18750000,-0.75000000>:<1.50000000,0.37500000,1.50000000>:<0.0");
  EXPECT_TRUE(FileExists(d / "a_001-04.tga"));
  EXPECT_EQ(second.renamed, std::vector<std::string>{"Renamed \"a-01.tga\" to \"a_001-01.tga\" (with the 4 other files of the set)."});
  doc->settings.OutputTextForDorve = false;
  SaveReport r2 = SaveSculptMap(*doc, name);
  EXPECT_EQ(r2.written.size(), 4u);
  EXPECT_TRUE(FileExists(d / "a_002-01.tga"));
  EXPECT_FALSE(FileExists(d / "a_002.txt"));
}

TEST(SculptMapSave, Divided257x9WithFixedRange) {
  test::TempDir d;
  auto doc = NewDocument();
  GridInit(*doc, stitchCylinder, 257, 9);
  doc->settings.AutoMaximize = false;
  doc->settings.TgaSize = 128;
  std::string name = d / "c.png";
  ASSERT_TRUE(SaveSculptMap(*doc, name).ok());
  for (const char* f : {"c-01.png", "c-02.png"}) {
    SculptMapInfo info = ProbeSculptMap(d / f);
    ASSERT_TRUE(info.ok) << info.reason;
    EXPECT_EQ(info.width, 512);  // 128 cells x 4
    EXPECT_EQ(info.height, 32);
    EXPECT_EQ(info.pointsI, 129);
    EXPECT_EQ(info.pointsJ, 9);
  }
  EXPECT_FALSE(FileExists(d / "c-03.png"));
  EXPECT_EQ(test::ReadText(d / "c.txt"),
            "c-01:<0.0,0.0,0.0>:<1.0,1.0,1.0>:<0.0,0.0,0.0>:PLANE\r\n"
            "c-02:<0.0,0.0,0.0>:<1.0,1.0,1.0>:<0.0,0.0,0.0>:PLANE\r\n");
}

TEST(SculptMapSave, Divided257x257TilesHoldTheirPoints) {
  auto doc = NewDocument();
  MakeSkew(*doc, 257, 257);
  doc->settings.AutoMaximize = false;
  auto back = NewDocument();
  const Encoder enc(doc->grid, 0, 0, 257, 257, false);
  for (const std::string ext : {".png", ".tga"}) {
    SCOPED_TRACE(ext);
    test::TempDir d;
    std::string name = d / ("big" + ext);
    SaveReport r = SaveSculptMap(*doc, name);
    ASSERT_TRUE(r.ok()) << r.FailureText();
    ASSERT_EQ(r.written.size(), 65u);
    std::string list;
    for (int n = 1; n <= 64; ++n) {
      const std::string num = (n < 10 ? "0" : "") + std::to_string(n);
      ASSERT_EQ(r.written[n - 1], d / ("big-" + num + ext));
      // Tile n: column (n - 1) % 8, row (n - 1) / 8 from the lowest j; 33 x 33 points.
      const int i0 = (n - 1) % 8 * 32, j0 = (n - 1) / 8 * 32;
      ASSERT_NO_THROW(ImportSculptMap(*back, r.written[n - 1], stitchPlane));
      ASSERT_EQ(back->grid.columns, 33);
      for (int i = 0; i < 33; ++i)
        for (int j = 0; j < 33; ++j)
          ASSERT_EQ(back->grid.P(i, j), enc.ReadBack(doc->grid.P(i0 + i, j0 + j))) << n << ":" << i << "," << j;
      list += "big-" + num + ":<0.0,0.0,0.0>:<1.0,1.0,1.0>:<0.0,0.0,0.0>:PLANE\r\n";
    }
    EXPECT_EQ(r.written[64], d / "big.txt");
    EXPECT_EQ(test::ReadText(d / "big.txt"), list);
  }
}

// A save that cannot write one of its files writes none: the report names
// the file and the system's cause, and the folder is as it was.
TEST(SculptMapSave, FailedSaveWritesNothing) {
  test::TempDir d;
  auto doc = NewDocument();
  GridInit(*doc, stitchSphere, 33, 33);
  // A folder that does not exist; a file where the folder should be.
  WriteFileAtomic(d / "m.tga", std::string("x"));
  for (const std::string& target : {d / "missing/m.tga", d / "m.tga/x.png"}) {
    std::string n = target;
    SaveReport r = SaveSculptMap(*doc, n);
    ASSERT_EQ(r.failed.size(), 1u);
    EXPECT_EQ(r.failed[0].file, target);
    EXPECT_EQ(r.failed[0].reason, target == d / "m.tga/x.png" ? "Not a directory" : "No such file or directory");
    EXPECT_TRUE(r.written.empty());
    EXPECT_EQ(n, target);
    // One sentence that names the file once, then that nothing was saved.
    const std::string text = r.FailureText();
    EXPECT_EQ(text, "Could not write \"" + target + "\": " + r.failed[0].reason +
                        "\nNothing was saved: the files there are as they were.");
    EXPECT_EQ(text.find(target, text.find(target) + 1), std::string::npos) << text;
  }

  // Divided in a missing folder: the first tile fails; nothing is logged.
  GridInit(*doc, stitchSphere, 65, 65);
  std::string n = d / "missing/a.tga";
  SaveReport r = SaveSculptMap(*doc, n);
  ASSERT_EQ(r.failed.size(), 1u);
  EXPECT_EQ(r.failed[0].file, d / "missing/a-01.tga");
  EXPECT_TRUE(r.renamed.empty());

  // One tile, or the list, blocked by a folder of its name: nothing written.
  doc->settings.FileOverWrite = true;
  for (const char* blocked : {"b-02.tga", "b.txt"}) {
    SCOPED_TRACE(blocked);
    fs::create_directory(d / blocked);
    n = d / "b.tga";
    r = SaveSculptMap(*doc, n);
    ASSERT_EQ(r.failed.size(), 1u);
    EXPECT_EQ(r.failed[0].file, d / blocked);
    EXPECT_EQ(r.failed[0].reason, "Is a directory");
    EXPECT_TRUE(r.written.empty());
    EXPECT_FALSE(FileExists(d / "b-01.tga"));
    fs::remove(d / blocked);
  }
}

TEST(SculptMapSave, ReadOnlyFolderIsReported) {
  if (::geteuid() == 0) GTEST_SKIP() << "root writes into read-only folders";
  test::TempDir d;
  fs::create_directory(d / "ro");
  fs::permissions(d / "ro", fs::perms::owner_read | fs::perms::owner_exec);
  auto doc = NewDocument();
  GridInit(*doc, stitchSphere, 65, 33);
  std::string n = d / "ro/a.png";
  SaveReport r = SaveSculptMap(*doc, n);
  fs::permissions(d / "ro", fs::perms::owner_all);
  ASSERT_EQ(r.failed.size(), 1u);
  EXPECT_TRUE(r.written.empty());
}

}  // namespace
}  // namespace zolt
