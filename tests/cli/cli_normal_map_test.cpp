// `zolt convert ... --normal-map`: NAME-nm.png beside the COLLADA, OBJ and
// sculpt map sets, the glTF levels with their normal texture; without the
// option none of it.
#include <gtest/gtest.h>

#include <filesystem>

#include "cli_test_util.h"
#include "file_util.h"
#include "glb_tools.h"
#include "png_codec.h"

namespace zolt {
namespace {

using test::RunZolt;

struct Case {
  const char* output;     // the name given to -o
  const char* normalMap;  // the map the set gets
  bool sculptNote;        // the note on land-impact accounting
};

TEST(CliNormalMap, SetsGetTheirMapOnlyWhenAsked) {
  const Case cases[] = {
      {"cup.dae", "cup-nm.png", false},
      {"cup.obj", "cup-nm.png", false},
      {"cup.tga", "cup-nm.png", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.output);
    for (bool on : {false, true}) {
      test::TempDir d;
      std::vector<std::string> args = {"convert", test::DataFile("photo.jpg"), "--type", "plane", "--cells", "32x32",
                                       "-o", d / c.output};
      if (on) args.push_back("--normal-map");
      const auto r = RunZolt(args);
      ASSERT_EQ(r.status, 0) << r.err;
      const std::string map = d / c.normalMap;
      ASSERT_EQ(FileExists(map), on) << r.out << r.err;
      EXPECT_EQ(r.err.find("mesh land-impact accounting") != std::string::npos, on && c.sculptNote) << r.err;
      if (!on) continue;
      Bitmap picture;
      LoadPNGFile(map, picture);
      EXPECT_EQ(picture.Width(), 512);  // the texture's size: 16 pixels a cell
      EXPECT_EQ(picture.Height(), 512);
    }
  }
}

TEST(CliNormalMap, GlbLevelsCarryTheNormalTexture) {
  test::TempDir d;
  const auto r = RunZolt({"convert", test::DataFile("photo.jpg"), "--type", "plane", "--cells", "32x32", "-o",
                          d / "cup.glb", "--lod", "--no-physics", "--normal-map"});
  ASSERT_EQ(r.status, 0) << r.err;
  std::vector<std::string> files;
  std::vector<long long> triangles;
  for (const char* level : {"lowest", "low", "medium", "high"}) {
    const std::string f = d / (std::string("cup-") + level + ".glb");
    const auto g = test::ReadGlb(f);
    ASSERT_TRUE(g.ok) << f;
    EXPECT_TRUE(g.json["materials"][0].contains("normalTexture")) << f;
    EXPECT_GE(test::GlbAttribute(g, "TANGENT"), 0) << f;
    files.push_back(f);
    triangles.push_back(static_cast<long long>(
        test::GlbAccessor(g, g.json["meshes"][0]["primitives"][0]["indices"].get<int>()).size() / 3));
  }
  test::ExpectValidatorAndAssimpAgree(files, triangles);
}

}  // namespace
}  // namespace zolt
