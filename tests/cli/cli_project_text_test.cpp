/*
 * Converts a generated picture to project texts by running the command line in-process, then feeds
 * those texts back to it. One test demands that reading a text and writing it again gives
 * identical bytes for five project types. Another turns a plane's sculpt map into a text and has a
 * torus refused, and the last damages a good text in several ways and expects status 1.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

#include "cli_test_util.h"
#include "document.h"
#include "grid_init.h"
#include "sculpt_map_writer.h"
#include "picture.h"

namespace zolt {
namespace {

using test::RunZolt;

std::string WritePicture(const test::TempDir& d) {
  Picture pic;
  pic.SetSize(64, 64);
  // The values wrap at 256: in row 0, x = 36 gives 252 and x = 37 gives 3, so the picture has both
  // slopes and sudden steps.
  for (int y = 0; y < 64; ++y)
    for (int x = 0; x < 64; ++x) pic.Pixel(x, y)[0] = static_cast<std::uint8_t>((x * 7 + y * 3) % 256);
  pic.SaveToFile(d / "pic.png");
  return d / "pic.png";
}

TEST(CliProjectText, ProjectTextsReadBackToTheSameFile) {
  test::TempDir d;
  const std::string pic = WritePicture(d);
  // Each size makes 1024 cells, 16 x 64 as much as 32 x 32; lines is the exact number of newline
  // characters in the text.
  struct Case {
    const char* type;
    const char* cells;
    const char* kindName;
    int lines;
  } cases[] = {
      {"normal", "32x32", "Normal", 287},
      {"plane", "16x64", "Plane", 65 + 258},
      {"plane-border", "64x16", "Plane with border", 15 + 258},
      {"half-cylinder", "32x32", "Half Cylinder", 66 + 514},
      {"half-sphere", "32x32", "Half Sphere", 572},
  };
  for (const Case& c : cases) {
    const std::string a = d / (std::string(c.type) + ".txt");
    const std::string b = d / (std::string(c.type) + "-again.txt");
    auto r = RunZolt({"convert", pic, "--type", c.type, "--cells", c.cells, "-o", a});
    ASSERT_EQ(r.status, 0) << r.err;
    const std::string text = test::ReadText(a);
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), c.lines) << c.type;

    auto info = RunZolt({"info", a});
    ASSERT_EQ(info.status, 0) << info.err;
    // The closing newline matters: without it Plane would also match Plane with border.
    EXPECT_NE(info.out.find(std::string("project text: ") + c.kindName + "\n"), std::string::npos) << info.out;

    // No --type or --cells this time, so type and size have to come from the text.
    r = RunZolt({"convert", a, "-o", b});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(test::ReadText(b), text) << c.type;
  }
}

TEST(CliProjectText, SculptMapsOfAProjectTypeBecomeProjectTexts) {
  test::TempDir d;
  const std::string pic = WritePicture(d);
  ASSERT_EQ(RunZolt({"convert", pic, "--type", "plane", "-o", d / "plane.png", "--opaque"}).status, 0);
  auto r = RunZolt({"convert", d / "plane.png", "-o", d / "plane.txt"});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_NE(RunZolt({"info", d / "plane.txt"}).out.find("project text: Plane\n"), std::string::npos);

  // A torus is none of the project types.
  auto doc = NewDocument();
  GridInit(*doc, stitchTorus, 33, 33);
  std::string torus = d / "torus.png";
  ASSERT_TRUE(SaveSculptMap(*doc, torus).ok());
  // The save above succeeded, so the failure belongs to this conversion, and its message must name
  // the input.
  r = RunZolt({"convert", torus, "-o", d / "torus.txt"});
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find("torus.png"), std::string::npos) << r.err;
}

TEST(CliProjectText, BrokenProjectTextsExitOne) {
  test::TempDir d;
  const std::string pic = WritePicture(d);
  ASSERT_EQ(RunZolt({"convert", pic, "-o", d / "good.txt"}).status, 0);
  std::string text = test::ReadText(d / "good.txt");
  // One point line too short, the last line missing, an oversized header, no header at all.
  std::string shortLine = text;
  // find + 2 is the start of the line after the header, which loses its first four characters.
  shortLine.erase(shortLine.find("\r\n") + 2, 4);
  std::string noEnd = text.substr(0, text.rfind("--END"));
  std::string huge = "--ZOLT DATA V1 999 999\r\n" + text.substr(text.find("\r\n") + 2);
  struct Case {
    const char* name;
    std::string bytes;
  } cases[] = {{"short.txt", shortLine}, {"noend.txt", noEnd}, {"huge.txt", huge}, {"plain.txt", "hello\r\n"}};
  for (const Case& c : cases) {
    test::WriteBytes(d / c.name, std::vector<unsigned char>(c.bytes.begin(), c.bytes.end()));
    for (const char* cmd : {"info", "convert"}) {
      std::vector<std::string> args = {cmd, d / c.name};
      if (std::string(cmd) == "convert") args.insert(args.end(), {"-o", d / "out.tga"});
      auto r = RunZolt(args);
      EXPECT_EQ(r.status, 1) << cmd << " " << c.name;
      EXPECT_NE(r.err.find(c.name), std::string::npos) << r.err;
    }
  }
}

}  // namespace
}  // namespace zolt
