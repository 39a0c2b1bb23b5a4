/*
 * Rewrites sculpt maps through the command line and checks the size and alpha of the images
 * written. A cylinder map is the usual input, and the output settings come either from options or
 * from the settings store. That store lives in one folder shared by the whole test program, so a
 * test that changes a saved value has to put it back.
 */
#include <gtest/gtest.h>

#include <memory>

#include "cli_test_util.h"
#include "document.h"
#include "qt_settings_store.h"
#include "grid_init.h"
#include "sculpt_map_reader.h"
#include "sculpt_map_writer.h"
#include "picture.h"

namespace zolt {
namespace {

using test::RunZolt;

// A 17 x 65 cylinder written by the engine as a PNG sculpt map.
std::string WriteCylinderMap(const test::TempDir& d) {
  auto doc = NewDocument();
  // 17 x 65 points make 16 x 64 cells, the 1024 that the map reader takes.
  GridInit(*doc, stitchCylinder, 17, 65);
  std::string name = d / "cyl.png";
  EXPECT_TRUE(SaveSculptMap(*doc, name).ok());
  return name;
}

TEST(CliSculpt, ConvertRewritesWithTheOptionsGiven) {
  test::TempDir d;
  const std::string in = WriteCylinderMap(d);

  auto r = RunZolt({"convert", in, "-o", d / "big.tga", "--tga-size", "128", "--opaque"});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, d / "big.tga" + "\n");
  EXPECT_NE(r.err.find("as a sculpt map"), std::string::npos) << r.err;
  Picture pic;
  pic.LoadFromFile(d / "big.tga");
  // At Tga Size 128 a cell is 4 pixels wide and high, so 16 x 64 cells give 64 x 256 pixels; at 64
  // it is 2 pixels and the width 32.
  EXPECT_EQ(pic.Width(), 16 * 4);
  EXPECT_EQ(pic.Height(), 64 * 4);
  EXPECT_EQ(pic.Pixel(3, 3)[3], 255);  // opaque

  auto info = RunZolt({"info", d / "big.tga"});
  ASSERT_EQ(info.status, 0);
  EXPECT_NE(info.out.find("sculpt map: 17 x 65 points, block size 4, stitching cylinder"), std::string::npos)
      << info.out;

  // Without options the user's saved settings apply: a transparent 64 map.
  r = RunZolt({"convert", in, "-o", d / "small.png"});
  ASSERT_EQ(r.status, 0) << r.err;
  pic.LoadFromFile(d / "small.png");
  EXPECT_EQ(pic.Width(), 32);
  EXPECT_EQ(pic.Pixel(3, 3)[3], 0);
}

TEST(CliSculpt, SavedSettingsApplyWhenNoOptionIsGiven) {
  test::TempDir d;
  const std::string in = WriteCylinderMap(d);
  test::SettingsHome();
  auto store = OpenUserSettingsStore();
  store->Write("Setup", "Tga Size", "128");
  store.reset();
  auto r = RunZolt({"convert", in, "-o", d / "saved.png"});
  // Restored before the first ASSERT, which could leave the test early and keep 128 for later
  // tests.
  store = OpenUserSettingsStore();
  store->Write("Setup", "Tga Size", "64");
  ASSERT_EQ(r.status, 0) << r.err;
  Picture pic;
  pic.LoadFromFile(d / "saved.png");
  EXPECT_EQ(pic.Width(), 64);
}

TEST(CliSculpt, UnreadableMapsAndFailedSavesExitOne) {
  test::TempDir d;
  Picture odd;
  odd.SetSize(48, 48);
  odd.SaveToFile(d / "odd.png");
  // Read as a sculpt map it is refused; read automatically it is a picture.
  auto r = RunZolt({"convert", d / "odd.png", "--sculpt-map", "-o", d / "x.tga"});
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find("odd.png"), std::string::npos) << r.err;

  const std::string in = WriteCylinderMap(d);
  // The input is readable here, so status 1 comes from saving into a folder that does not exist,
  // and the message names the output.
  r = RunZolt({"convert", in, "-o", d / "no/such/folder/x.tga"});
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find("no/such/folder/x.tga"), std::string::npos) << r.err;
}

}  // namespace
}  // namespace zolt
