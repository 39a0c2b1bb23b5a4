// `zolt convert ... -o NAME.glb`: the glTF set of every project type, against
// the COLLADA set of the same project, the Khronos validator and assimp.
#include <gtest/gtest.h>

#include <cmath>
#include <algorithm>
#include <sstream>

#include "cli_test_util.h"
#include "file_util.h"
#include "glb_tools.h"
#include "picture.h"
#include "png_codec.h"

namespace zolt {
namespace {

using test::Lines;

using test::RunZolt;

// A COLLADA document's triangle count and the bounds of its positions with
// the node's scale, turned to Y up: (x, y, z) -> (x, z, -y).
struct DaeBounds {
  long long triangles = -1;
  double min[3] = {1e9, 1e9, 1e9}, max[3] = {-1e9, -1e9, -1e9};
};

DaeBounds ReadDaeBounds(const std::string& file) {
  DaeBounds b;
  const std::string text = test::ReadText(file);
  // The text between a marker and the next "<" or quote (no regex over the
  // long number lists).
  auto after = [&text](const std::string& marker, char end) {
    const std::size_t p = text.find(marker);
    if (p == std::string::npos) return std::string();
    const std::size_t a = p + marker.size();
    return text.substr(a, text.find(end, a) - a);
  };
  const std::string count = after("<triangles count=\"", '"');
  const std::string scale = after("<scale>", '<');
  if (count.empty() || scale.empty()) return b;
  b.triangles = std::stoll(count);
  const double s = std::stod(scale);
  const std::size_t p = text.find("-positions-array\"");
  if (p == std::string::npos) return b;
  std::istringstream in(text.substr(text.find('>', p) + 1, text.find('<', p) - text.find('>', p) - 1));
  double q[3];
  while (in >> q[0] >> q[1] >> q[2]) {
    const double t[3] = {q[0] * s, q[2] * s, -q[1] * s};
    for (int c = 0; c < 3; ++c) b.min[c] = std::min(b.min[c], t[c]), b.max[c] = std::max(b.max[c], t[c]);
  }
  return b;
}

// Five project types at two grid sizes: every .glb passes the validator with
// no error and no warning and assimp reads it; its triangles and bounds are
// those of the COLLADA document of the same level, and its picture has the
// pixels of the COLLADA texture.
TEST(CliGlb, EveryProjectTypeMatchesItsColladaSetAndValidates) {
  const char* types[] = {"normal", "plane", "plane-border", "half-sphere", "half-cylinder"};
  const char* sizes[] = {"32x32", "64x32"};
  const char* levels[] = {"lowest", "low", "medium", "high"};
  test::TempDir d;
  std::vector<std::string> files;
  std::vector<long long> triangles;
  for (const char* type : types)
    for (const char* size : sizes) {
      const std::string stem = d / (std::string(type) + "-" + size);
      SCOPED_TRACE(stem);
      const std::vector<std::string> common = {test::DataFile("photo.jpg"), "--type", type, "--cells", size,
                                               "--lod", "--physics", "--hard-angle", "45", "--scale", "3",
                                               "--optimize", "1"};
      std::vector<std::string> glbArgs = {"convert"}, daeArgs = {"convert"};
      glbArgs.insert(glbArgs.end(), common.begin(), common.end());
      daeArgs.insert(daeArgs.end(), common.begin(), common.end());
      glbArgs.insert(glbArgs.end(), {"-o", stem + ".glb"});
      daeArgs.insert(daeArgs.end(), {"-o", stem + ".dae"});
      auto r = RunZolt(glbArgs);
      ASSERT_EQ(r.status, 0) << r.err;
      EXPECT_EQ(Lines(r.out), (std::vector<std::string>{stem + "-lowest.glb", stem + "-low.glb", stem + "-medium.glb",
                                                        stem + "-high.glb", stem + "-physics.glb"}));
      r = RunZolt(daeArgs);
      ASSERT_EQ(r.status, 0) << r.err;

      Bitmap daeTexture, glbTexture;
      LoadPNGFile(stem + "-tx.png", daeTexture);
      const bool plane = std::string(type).rfind("plane", 0) == 0;
      for (int k = 0; k < 5; ++k) {
        const std::string suffix = k < 4 ? levels[k] : "physics";
        const std::string glb = stem + "-" + suffix + ".glb";
        const DaeBounds dae = ReadDaeBounds(stem + "-" + (k < 4 ? suffix : "phisics") + ".dae");
        const test::GlbParts g = test::ReadGlb(glb);
        ASSERT_TRUE(g.ok) << glb << ": " << g.error;
        const int ia = g.json["meshes"][0]["primitives"][0]["indices"];
        const long long t = g.json["accessors"][ia]["count"].get<long long>() / 3;
        EXPECT_EQ(t, dae.triangles) << glb;
        const auto& pa = g.json["accessors"][test::GlbAttribute(g, "POSITION")];
        for (int c = 0; c < 3; ++c) {
          // The COLLADA text has five decimals.
          EXPECT_NEAR(pa["min"][c].get<double>(), dae.min[c], 1e-5 * 1.5 + 1e-6) << glb << " axis " << c;
          EXPECT_NEAR(pa["max"][c].get<double>(), dae.max[c], 1e-5 * 1.5 + 1e-6) << glb << " axis " << c;
        }
        if (k < 4) {
          EXPECT_EQ(g.json["materials"][0]["doubleSided"], plane) << glb;
          const auto png = test::GlbView(g, g.json["images"][0]["bufferView"]);
          LoadPNGMemory(png.data(), png.size(), glbTexture);
          ASSERT_EQ(glbTexture.Width(), daeTexture.Width());
          ASSERT_EQ(glbTexture.Height(), daeTexture.Height());
          EXPECT_TRUE(std::equal(glbTexture.Bits(), glbTexture.Bits() + 4ull * glbTexture.Width() * glbTexture.Height(),
                                 daeTexture.Bits()))
              << glb;
        } else {
          EXPECT_FALSE(g.json.contains("materials")) << glb;
        }
        files.push_back(glb);
        triangles.push_back(t);
      }
    }

  test::ExpectValidatorAndAssimpAgree(files, triangles);
}

// Without levels and physics one file; a second save renames; the COLLADA
// options a .glb does not use are refused or named; a sculpt map input works.
TEST(CliGlb, SingleFileRenameAndSculptMapInput) {
  test::TempDir d;
  auto r = RunZolt({"convert", test::DataFile("photo.jpg"), "-o", d / "r\xC3\xA9lief 1.glb", "--no-lod", "--no-physics"});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(Lines(r.out), std::vector<std::string>{d / "r\xC3\xA9lief 1.glb"});
  r = RunZolt({"convert", test::DataFile("photo.jpg"), "-o", d / "r\xC3\xA9lief 1.glb", "--no-lod", "--no-physics"});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(Lines(r.out), std::vector<std::string>{d / "r\xC3\xA9lief 1_001.glb"});
  EXPECT_NE(r.err.find("Renamed \""), std::string::npos) << r.err;

  // A sculpt map made by ZOLT, converted to glTF.
  r = RunZolt({"convert", test::DataFile("photo.jpg"), "--type", "plane", "-o", d / "map.tga"});
  ASSERT_EQ(r.status, 0) << r.err;
  r = RunZolt({"convert", d / "map.tga", "-o", d / "map.glb", "--lod", "--no-physics"});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(Lines(r.out).size(), 4u);
  const auto g = test::ReadGlb(d / "map-high.glb");
  ASSERT_TRUE(g.ok) << g.error;
  EXPECT_EQ(g.json["materials"][0]["doubleSided"], true);

  // A sculpt map of one colour is a single point: no level has a triangle.
  Picture flat;
  flat.SetSize(64, 64);
  flat.Fill(90, 128, 200, 255);
  flat.SaveToFile(d / "flat.png");
  r = RunZolt({"convert", d / "flat.png", "--sculpt-map", "-o", d / "flat.glb", "--lod", "--physics"});
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find("zolt: note: \"" + (d / "flat-lowest.glb") + "\" is not written: its mesh has no triangles"),
            std::string::npos)
      << r.err;
  EXPECT_NE(r.err.find("nothing written"), std::string::npos) << r.err;
  EXPECT_FALSE(FileExists(d / "flat-high.glb"));

  // Many inputs into a folder as glTF sets.
  r = RunZolt({"convert", test::DataFile("photo.jpg"), d / "map.tga", "-o", d / "out/", "--format", "glb", "--no-lod",
               "--jobs", "1"});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_TRUE(FileExists(d / "out/photo.glb"));
  EXPECT_TRUE(FileExists(d / "out/map.glb"));

  // An unwritable place: status 1 and the file named.
  r = RunZolt({"convert", test::DataFile("photo.jpg"), "-o", d / "no/such/x.glb", "--no-lod"});
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find("x.glb"), std::string::npos) << r.err;
}

}  // namespace
}  // namespace zolt
