// Sculpt maps made by another program (Pillow) in each accepted size and
// each picture format: the points come from the sampled pixels only, decoded
// as a foreign picture, and the stitching type is detected from them.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>

#include "document.h"
#include "file_util.h"
#include "sculpt_map_reader.h"
#include "test_util.h"

namespace zolt {
namespace {

bool HavePillow() { return std::system("/usr/bin/python3 -c 'import PIL' >/dev/null 2>&1") == 0; }

// Converts raw RGB(A) files into pictures: one manifest line per picture.
constexpr const char* kConvert = R"(import sys
from PIL import Image
for line in open(sys.argv[1]):
    raw, w, h, mode, out, opt = line.rstrip('\n').split('\t')
    im = Image.frombytes(mode, (int(w), int(h)), open(raw, 'rb').read())
    if opt == 'rle':
        im.save(out, compression='tga_rle')
    else:
        im.save(out)
)";

struct Ratio {
  int w1, h1;  // width and height of a map with block size 1
  int I, J;
};
constexpr Ratio kRatios[] = {{32, 32, 33, 33},   {64, 16, 65, 17}, {128, 8, 129, 9}, {256, 4, 257, 5},
                             {16, 64, 17, 65},   {8, 128, 9, 129}, {4, 256, 5, 257}};
constexpr StitchType kTypes[] = {stitchSphere, stitchTorus, stitchPlane, stitchCylinder};

// The bytes of point (i, j) of a map of the given stitching type.
std::array<int, 3> Design(int i, int j, int I, int J, StitchType type) {
  if (type == stitchSphere && j == 0) return {10, 20, 30};
  if (type == stitchSphere && j == J - 1) return {200, 210, 220};
  if (type != stitchPlane) i %= I - 1;   // last column repeats the first
  if (type == stitchTorus) j %= J - 1;   // last row repeats the first
  return {(i * 7 + j * 3) % 251, (i * 5 + j * 11) % 251, (i * 13 + j * 17 + 1) % 251};
}

struct Map {
  std::string file;
  Ratio ratio;
  int s;
  StitchType type;
};

// Writes every accepted ratio as one format: noise everywhere except at the
// pixels the reader samples, which carry the designed points.
std::vector<Map> MakeMaps(const test::TempDir& d, const std::string& ext, bool alpha, const std::string& opt,
                          int shift) {
  std::vector<Map> maps;
  std::ofstream manifest(d / "manifest.txt");
  std::uint32_t seed = 12345;
  auto noise = [&seed] { return static_cast<std::uint8_t>((seed = seed * 1103515245u + 12345u) >> 24); };
  const int ch = alpha ? 4 : 3;
  for (int k = 0; k < 7; ++k) {
    const Ratio& r = kRatios[k];
    const int s = 2 << ((k + shift) % 4);
    const StitchType type = kTypes[(k + shift) % 4];
    const int W = r.w1 * s, H = r.h1 * s;
    std::vector<unsigned char> px(static_cast<std::size_t>(W) * H * ch);
    for (auto& b : px) b = noise();
    for (int u = 0; u < r.J; ++u) {
      const int y = u == 0 ? 0 : u * s - 1;
      for (int i = 0; i < r.I; ++i) {
        const int x = i < r.I - 1 ? i * s : W - 1;
        const auto rgb = Design(i, r.J - 1 - u, r.I, r.J, type);
        unsigned char* p = &px[(static_cast<std::size_t>(y) * W + x) * ch];
        for (int c = 0; c < 3; ++c) p[c] = static_cast<unsigned char>(rgb[c]);
        if (alpha) p[3] = static_cast<unsigned char>(i % 3 == 0 ? 0 : 255);  // transparent or not
      }
    }
    const std::string raw = d / ("m" + std::to_string(k) + ".raw");
    test::WriteBytes(raw, px);
    maps.push_back({d / ("m" + std::to_string(k) + ext), r, s, type});
    manifest << raw << '\t' << W << '\t' << H << '\t' << (alpha ? "RGBA" : "RGB") << '\t' << maps.back().file << '\t'
             << opt << '\n';
  }
  manifest.close();
  std::ofstream(d / "convert.py") << kConvert;
  const std::string cmd = "/usr/bin/python3 '" + d / "convert.py" + "' '" + d / "manifest.txt" + "'";
  if (std::system(cmd.c_str()) != 0) ADD_FAILURE() << "Pillow could not write the maps";
  return maps;
}

void CheckMaps(const std::vector<Map>& maps) {
  auto doc = NewDocument();
  for (const Map& m : maps) {
    SCOPED_TRACE(m.file + " s=" + std::to_string(m.s) + " type=" + std::to_string(m.type));
    SculptMapInfo info = ProbeSculptMap(m.file);
    ASSERT_TRUE(info.ok) << info.reason;
    EXPECT_FALSE(info.zoltTga);
    EXPECT_EQ(info.pointsI, m.ratio.I);
    EXPECT_EQ(info.pointsJ, m.ratio.J);
    EXPECT_EQ(info.blockSize, m.s);
    EXPECT_EQ(info.type, m.type);

    ImportResult r;
    ASSERT_NO_THROW(r = ImportSculptMap(*doc, m.file, -1));
    const ControlGrid& cs = doc->grid;
    ASSERT_EQ(cs.columns, m.ratio.I);
    ASSERT_EQ(cs.rows, m.ratio.J);
    EXPECT_EQ(cs.stitch, m.type);
    for (int i = 0; i < cs.columns; ++i)
      for (int j = 0; j < cs.rows; ++j) {
        const auto b = Design(i, j, cs.columns, cs.rows, m.type);
        const Vec3 want{(b[0] - 127.5) / 127.5, (b[1] - 127.5) / 127.5, (b[2] - 127.5) / 127.5};
        ASSERT_EQ(cs.P(i, j), want) << i << "," << j;
      }
  }
}

TEST(ImportForeignSculptMap, Png) {
  if (!HavePillow()) GTEST_SKIP() << "python3 with Pillow is needed to make the pictures";
  test::TempDir d;
  CheckMaps(MakeMaps(d, ".png", true, "", 0));
}

TEST(ImportForeignSculptMap, Tga) {
  if (!HavePillow()) GTEST_SKIP() << "python3 with Pillow is needed to make the pictures";
  test::TempDir d;
  CheckMaps(MakeMaps(d, ".tga", true, "", 1));
  test::TempDir e;
  CheckMaps(MakeMaps(e, ".tga", false, "rle", 2));
}

TEST(ImportForeignSculptMap, Bmp) {
  if (!HavePillow()) GTEST_SKIP() << "python3 with Pillow is needed to make the pictures";
  test::TempDir d;
  CheckMaps(MakeMaps(d, ".bmp", false, "", 3));
}

}  // namespace
}  // namespace zolt
