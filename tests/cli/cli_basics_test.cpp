/*
 * Runs zolt command lines through RunZolt and checks the exit status together with the text on
 * standard output and standard error. The statuses form one scheme: 0 for success, 2 for a command
 * line that is wrong in itself, 1 for a file that cannot be read or written. Tests that need files
 * build them in a TempDir of their own, so they share no state and can run in any order.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "bitmap.h"
#include "cli_test_util.h"
#include "picture.h"

namespace zolt {
namespace {

using test::RunZolt;

TEST(Cli, HelpVersionAndUsageErrors) {
  EXPECT_EQ(RunZolt({}).status, 0);
  EXPECT_NE(RunZolt({}).out.find("Usage: zolt"), std::string::npos);
  EXPECT_EQ(RunZolt({"--help"}).status, 0);
  auto v = RunZolt({"--version"});
  EXPECT_EQ(v.status, 0);
  // Finding the text at position 0 makes this a prefix test, so the version number may change
  // freely.
  EXPECT_EQ(v.out.rfind("zolt ", 0), 0u);

  // The test creates none of the files named here, so status 2 rather than 1 shows that the
  // arguments are judged before a file is opened.
  struct Case {
    std::vector<std::string> args;
  } usage[] = {
      {{"frobnicate"}},
      {{"info"}},
      {{"info", "--bogus", "x.png"}},
      {{"picture", "a.png"}},
      {{"picture", "a.png", "-o"}},
      {{"picture", "a.png", "-o", "b.xyz"}},
      {{"picture", "a.png", "-o", "b.png", "--size", "0x5"}},
      {{"picture", "a.png", "-o", "b.png", "--filter", "sharpest"}},
      {{"convert", "a.tga"}},
      {{"convert", "a.tga", "-o", "b.tga", "--tga-size", "100"}},
      {{"convert", "a.tga", "-o", "b.tga", "--dorve=no"}},  // a switch takes no value
  };
  for (const Case& c : usage) {
    auto r = RunZolt(c.args);
    // The first case has a single argument, hence the size check before args[1] is printed.
    EXPECT_EQ(r.status, 2) << c.args[0] << " " << (c.args.size() > 1 ? c.args[1] : "");
    EXPECT_NE(r.err.find("zolt: "), std::string::npos);
  }
}

TEST(Cli, PictureConvertsAndResamples) {
  test::TempDir d;
  Picture pic;
  pic.SetSize(40, 20);
  for (int y = 0; y < 20; ++y)
    for (int x = 0; x < 40; ++x) {
      std::uint8_t* p = pic.Pixel(x, y);
      // The largest values are 39 * 6 = 234 and 19 * 12 = 228, so neither ramp wraps in a byte.
      p[0] = static_cast<std::uint8_t>(x * 6);
      p[1] = static_cast<std::uint8_t>(y * 12);
      p[2] = 200;
      p[3] = 255;
    }
  pic.SaveToFile(d / "in.png");

  auto r = RunZolt({"picture", d / "in.png", "-o", d / "out.tga", "--size", "20x10", "--filter", "nearest"});
  ASSERT_EQ(r.status, 0) << r.err;
  Picture back;
  back.LoadFromFile(d / "out.tga");
  EXPECT_EQ(back.Width(), 20);
  EXPECT_EQ(back.Height(), 10);
  // Channel 2 is 200 in every source pixel, so the check holds whichever pixel the nearest filter
  // picks.
  EXPECT_EQ(back.Pixel(5, 5)[2], 200);

  auto info = RunZolt({"info", d / "out.tga"});
  ASSERT_EQ(info.status, 0) << info.err;
  EXPECT_NE(info.out.find("format: TGA"), std::string::npos);
  EXPECT_NE(info.out.find("size: 20 x 10"), std::string::npos);
}

TEST(Cli, FileErrorsNameTheFileAndExitOne) {
  test::TempDir d;
  // Three bytes are fewer than the 18 of a TGA header.
  test::WriteBytes(d / "broken.tga", {1, 2, 3});
  std::filesystem::create_directories(d / "folder.tga");
  // A folder holding the name of the second tile makes the tiled save fail even with --overwrite,
  // after a first tile could have been written.
  std::filesystem::create_directories(d / "out-02.tga");
  Picture pic;
  pic.SetSize(64, 64);
  pic.SaveToFile(d / "map.png");
  // The cause is the system's (a missing file is missing); a folder is no
  // regular file.
  struct Case {
    std::vector<std::string> args;
    std::string file;
    std::string cause;
  } cases[] = {
      {{"info", d / "missing.png"}, "missing.png", "No such file or directory"},
      {{"info", d / "folder.tga"}, "folder.tga", "it is not a regular file (a folder)"},
      {{"info", d / "broken.tga"}, "broken.tga", ""},
      {{"picture", d / "broken.tga", "-o", d / "x.png"}, "broken.tga", ""},
      {{"picture", d / "missing.png", "-o", d / "x.png"}, "missing.png", ""},
      {{"convert", d / "folder.tga", "--sculpt-map", "-o", d / "x.obj"}, "folder.tga", "is not a regular file (a folder)"},
      {{"convert", d / "map.png", "--picture", "--cells", "64x64", "-o", d / "out.tga", "--overwrite"},
       "out-02.tga",
       "Is a directory"},
  };
  for (const Case& c : cases) {
    auto r = RunZolt(c.args);
    EXPECT_EQ(r.status, 1) << c.file;
    EXPECT_NE(r.err.find(c.file), std::string::npos) << r.err;
    EXPECT_NE(r.err.find(c.cause), std::string::npos) << r.err;
    if (c.args[0] != "convert") EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;  // one line
  }
  // The tiled save that met the folder wrote none of its files.
  EXPECT_FALSE(std::filesystem::exists(d / "out-01.tga"));
  EXPECT_FALSE(std::filesystem::exists(d / "out.txt"));
}

}  // namespace
}  // namespace zolt
