// The save operation's normal map: NAME-nm.png after the set's own stem (a
// numbered set numbers its map too, a tiled sculpt map takes its list's
// stem), listed with the files written, the notes the sets need.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

#include "file_util.h"
#include "picture.h"
#include "project_operations.h"
#include "test_util.h"

namespace zolt {
namespace {

bool Has(const std::vector<std::string>& v, const std::string& s) { return std::find(v.begin(), v.end(), s) != v.end(); }
bool AnyContains(const std::vector<std::string>& v, const std::string& s) {
  return std::any_of(v.begin(), v.end(), [&](const std::string& x) { return x.find(s) != std::string::npos; });
}

TEST(NormalMapSaveOperation, FollowsTheSetsStem) {
  struct Case {
    const char* name;
    SaveFormat format;
    int cellsI, cellsJ;
    const char* map;        // after the first save
    const char* second;     // after the same save again (the set numbered)
    const char* note;       // a note the save carries
  };
  const Case cases[] = {
      {"house.dae", SaveFormat::Collada, 32, 32, "house-nm.png", "house_001-nm.png", "baked onto the High level"},
      {"house.obj", SaveFormat::Obj, 32, 32, "house-nm.png", "house_001-nm.png", ""},
      {"house.tga", SaveFormat::SculptMap, 32, 32, "house-nm.png", "house_001-nm.png", "land-impact accounting"},
      {"tiles.tga", SaveFormat::SculptMap, 64, 32, "tiles-nm.png", "tiles_001-nm.png", "land-impact accounting"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    test::TempDir dir;
    auto doc = NewDocument();
    ProjectOperations ops(*doc);
    ops.NewProject(ntPlane1, c.cellsI + 1, c.cellsJ + 1, true);
    Picture pic;
    pic.SetSize(128, 128);
    for (int y = 0; y < 128; ++y)
      for (int x = 0; x < 128; ++x) {
        std::uint8_t* p = pic.Pixel(x, y);
        p[0] = p[1] = p[2] = static_cast<std::uint8_t>((x * 7 + y * 3) % 256);
        p[3] = 255;
      }
    pic.SaveToFile(dir / "pic.png");
    ops.LoadBasePicture(dir / "pic.png");
    doc->settings.SaveNormalMap = true;
    doc->settings.FileOverWrite = false;
    for (const char* expected : {c.map, c.second}) {
      doc->ownFiles.clear();  // a save of another project's names: numbered
      const CommandResult r = ops.Save({c.format, dir / c.name});
      ASSERT_TRUE(r.save.ok()) << r.save.FailureText();
      EXPECT_TRUE(Has(r.save.written, dir / expected)) << r.save.written.back();
      EXPECT_TRUE(FileExists(dir / expected));
      if (*c.note) EXPECT_TRUE(AnyContains(r.save.notes, c.note));
    }
  }
  // Off: no map.
  test::TempDir dir;
  auto doc = NewDocument();
  ProjectOperations ops(*doc);
  ops.NewProject(ntPlane1, 33, 33, true);
  const CommandResult r = ops.Save({SaveFormat::Obj, dir / "plain.obj"});
  ASSERT_TRUE(r.save.ok());
  EXPECT_FALSE(FileExists(dir / "plain-nm.png"));
}

}  // namespace
}  // namespace zolt
