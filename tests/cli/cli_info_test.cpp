// `zolt info`: every file described, the failures reported, JSON Lines, and
// the Second Life viewer's grids of a sculpt map.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <nlohmann/json.hpp>
#include <sstream>
#include <zlib.h>

#include "cli_test_util.h"
#include "picture.h"

namespace zolt {
namespace {

using test::RunZolt;
using Json = nlohmann::json;

// Each line must be a complete JSON value: parse throws on a blank or broken one, which fails the
// calling test. The order of the output is kept, so index n is the n-th line printed.
std::vector<Json> JsonLines(const std::string& out) {
  std::vector<Json> lines;
  std::istringstream in(out);
  std::string line;
  while (std::getline(in, line)) lines.push_back(Json::parse(line));
  return lines;
}

// Gives the tests a coloured, opaque picture whose 120 x 120 size is not that of a sculpt map, so
// it is also the input for the "no sculpt map" cases. The file lives as long as the caller's
// TempDir.
std::string WriteBasePicture(const test::TempDir& d) {
  Picture pic;
  pic.SetSize(120, 120);
  for (int y = 0; y < 120; ++y)
    for (int x = 0; x < 120; ++x) {
      std::uint8_t* p = pic.Pixel(x, y);
      const double r = std::hypot(x - 60.0, y - 50.0);
      // A cone around (60, 50): 250 at the centre, 55 at distance 39, then a drop to a floor of
      // 20. Inside the radius the value stays above 50, so the cast cannot leave the byte range.
      p[0] = r < 40 ? static_cast<std::uint8_t>(250 - r * 5) : 20;
      // The largest coordinate is 119, giving 238, so neither ramp wraps round within the picture.
      p[1] = static_cast<std::uint8_t>(y * 2);
      p[2] = static_cast<std::uint8_t>(x * 2);
      p[3] = 255;
    }
  const std::string name = d / "base.png";
  pic.SaveToFile(name);
  return name;
}

TEST(CliInfo, DescribesEveryFileAndFailsAtTheEnd) {
  test::TempDir d;
  const std::string good = WriteBasePicture(d);
  // Three bytes are fewer than the 18 of a TGA header, so the file exists but cannot be read.
  test::WriteBytes(d / "bad.tga", {1, 2, 3});
  const std::string bad = d / "bad.tga";

  auto text = RunZolt({"info", good, bad, good});
  EXPECT_EQ(text.status, 1);
  // Both good files are described, the bad one is reported once.
  std::size_t first = text.out.find(good + "\n");
  ASSERT_NE(first, std::string::npos) << text.out;
  EXPECT_NE(text.out.find(good + "\n", first + 1), std::string::npos) << text.out;
  EXPECT_EQ(text.out.find("bad.tga"), std::string::npos) << text.out;
  EXPECT_NE(text.err.find("bad.tga"), std::string::npos);
  // One newline means one line of message for the one failure, with no summary after it.
  EXPECT_EQ(std::count(text.err.begin(), text.err.end(), '\n'), 1) << text.err;

  auto json = RunZolt({"info", "--json", good, bad, d / "missing.png", good});
  EXPECT_EQ(json.status, 1);
  const std::vector<Json> lines = JsonLines(json.out);
  // In JSON mode a failed file still gets its own line, holding "error", so four inputs give four
  // lines and the indexes below follow the argument order.
  ASSERT_EQ(lines.size(), 4u) << json.out;
  EXPECT_EQ(lines[0]["file"], good);
  EXPECT_EQ(lines[0]["format"], "PNG");
  EXPECT_EQ(lines[0]["width"], 120);
  EXPECT_EQ(lines[0]["height"], 120);
  EXPECT_EQ(lines[0]["alpha"].is_boolean(), true);
  EXPECT_EQ(lines[0]["sculpt_map"], nullptr);  // not of a sculpt map size
  EXPECT_TRUE(lines[0]["sculpt_map_error"].is_string());
  EXPECT_EQ(lines[1]["file"], bad);
  EXPECT_TRUE(lines[1]["error"].is_string());
  EXPECT_TRUE(lines[2]["error"].is_string());
  // The whole object is compared: two failures in between must not change what the same file
  // reports.
  EXPECT_EQ(lines[3], lines[0]);
  EXPECT_EQ(std::count(json.err.begin(), json.err.end(), '\n'), 2) << json.err;

  // All good: exit 0.
  EXPECT_EQ(RunZolt({"info", good, good}).status, 0);
}

// Status 2 marks a usage error, as opposed to status 1 for a file that fails.
TEST(CliInfo, SlLodUsageErrors) {
  test::TempDir d;
  const std::string good = WriteBasePicture(d);
  for (const std::vector<std::string>& args : std::vector<std::vector<std::string>>{
           {"info", "--sl-lod", "1", good},             // without --json
           {"info", "--json", "--sl-lod", "4", good},   // out of range
           {"info", "--json", "--sl-lod=-1", good},
           {"info", "--json", "--sl-lod", "low", good},
           {"info", "--json", "--sl-lod"},
           {"info", "--json=yes", good},
       }) {
    auto r = RunZolt(args);
    // The trace reads args[1] and args[2], so a new row needs at least three arguments.
    EXPECT_EQ(r.status, 2) << args[1] << " " << args[2];
    EXPECT_NE(r.err.find("zolt: "), std::string::npos);
    // The good file is not described either: the arguments are refused before any output.
    EXPECT_EQ(r.out, "");
  }
}

// Pixel (x, y from the bottom) of a map, as the viewer reads it.
std::array<double, 3> ViewerPixel(const Picture& map, int x, int y) {
  // Rows are stored top down. In a map 64 high, y = 0 is stored row 63 and y = 63 is row 0; y = 64
  // would give row -1, so callers bring it into range first.
  const std::uint8_t* p = map.Pixel(x, map.Height() - 1 - y);
  // Bytes 2, 1, 0 become x, y, z, each moved from 0..255 to -0.5..0.5. Byte 128 gives about 0.002,
  // not exactly 0.
  return {p[2] / 255.0 - 0.5, p[1] / 255.0 - 0.5, p[0] / 255.0 - 0.5};
}

TEST(CliInfo, SecondLifeGridsOfEveryProjectTypesMap) {
  test::TempDir d;
  const std::string base = WriteBasePicture(d);
  struct Case {
    const char* type;
    // A null here leaves the name of the stitching open; the test then only asks that both places
    // in the JSON agree on it.
    const char* stitch;
  } cases[] = {{"normal", "sphere"},
               {"plane", "plane"},
               {"plane-border", "plane"},
               {"half-sphere", nullptr},
               {"half-cylinder", nullptr}};
  for (const Case& c : cases) {
    const std::string map = d / (std::string(c.type) + ".tga");
    auto conv = RunZolt({"convert", base, "--picture", "--type", c.type, "-o", map});
    ASSERT_EQ(conv.status, 0) << c.type << conv.err;

    auto text = RunZolt({"info", map});
    ASSERT_EQ(text.status, 0) << text.err;
    EXPECT_NE(text.out.find("  Second Life levels: 33 x 33, 17 x 17, 9 x 9, 7 x 7\n"), std::string::npos)
        << text.out;

    auto r = RunZolt({"info", "--json", "--sl-lod", "0", map});
    ASSERT_EQ(r.status, 0) << r.err;
    const std::vector<Json> lines = JsonLines(r.out);
    ASSERT_EQ(lines.size(), 1u);
    const Json& j = lines[0];
    ASSERT_TRUE(j["sculpt_map"].is_object()) << j.dump();
    // The JSON lists levels from the coarsest, 7, to the finest, 33, the reverse of the text line
    // checked above.
    EXPECT_EQ(j["sl_levels"][0]["size_s"], 7);
    EXPECT_EQ(j["sl_levels"][3]["size_t"], 33);
    const Json& lod = j["sl_lod"];
    EXPECT_EQ(lod["level"], 0);
    EXPECT_EQ(lod["stitch"], j["sculpt_map"]["stitching"]);
    if (c.stitch) {
      EXPECT_EQ(lod["stitch"], c.stitch) << c.type;
    }
    // These sizes are asserted, not expected, because the loops below index positions up to
    // [6][6].
    ASSERT_EQ(lod["size_s"], 7);
    ASSERT_EQ(lod["size_t"], 7);
    EXPECT_EQ(lod["placeholder"], nullptr);
    ASSERT_EQ(lod["positions"].size(), 7u);
    ASSERT_EQ(lod["positions"][0].size(), 7u);

    // Worked by hand for 64 x 64 at the lowest level: columns and rows take
    // 0, 10, 21, 32, 42, 53, 64; row 0 of a sphere takes the middle column,
    // x = 64 wraps to 0 (a plane clamps it to 63), y = 64 clamps to 63 (a
    // torus wraps it to 0).
    Picture pic;
    pic.LoadFromFile(map);
    const std::string stitch = lod["stitch"];
    // These are 64 * k / 6 with the fraction dropped: k = 1 gives 10.67, so 10, and k = 5 gives
    // 53.3, so 53.
    const int ax[7] = {0, 10, 21, 32, 42, 53, 64};
    // s picks the row and t the column. The samples take the first, an inner and the last row, and
    // reach the seam column 64 through t = 6.
    for (int s : {0, 2, 6})
      for (int t : {1, 4, 6}) {
        int x = ax[t], y = ax[s];
        // This must come before y = 64 is clamped, or the last row would no longer be recognised.
        // For a sphere at s = 6, t = 6, x turns from 64 into 32, so the wrap below does not apply,
        // and y then becomes 63.
        if (stitch == "sphere" && (y == 0 || y == 64)) x = 32;
        if (y == 64) y = stitch == "torus" ? 0 : 63;
        if (x == 64) x = stitch == "plane" ? 63 : 0;
        const auto want = ViewerPixel(pic, x, y);
        const Json& p = lod["positions"][s][t];
        for (int k = 0; k < 3; ++k) EXPECT_NEAR(p[k].get<double>(), want[k], 1e-7) << c.type << " " << s << "," << t;
      }
  }
}

// An 8-bit grey PNG (colour type 0) of w x h pixels.
std::vector<unsigned char> GreyPng(int w, int h) {
  // PNG stores its integers with the highest byte first: 64 becomes 0, 0, 0, 64.
  auto be32 = [](std::vector<unsigned char>& v, unsigned long x) {
    for (int s = 24; s >= 0; s -= 8) v.push_back(static_cast<unsigned char>((x >> s) & 255));
  };
  std::vector<unsigned char> png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
  auto chunk = [&](const char* type, const std::vector<unsigned char>& data) {
    // The length counts the data alone, while the checksum below covers the type and the data;
    // mixing them up makes an invalid chunk.
    be32(png, data.size());
    std::vector<unsigned char> body(type, type + 4);
    body.insert(body.end(), data.begin(), data.end());
    png.insert(png.end(), body.begin(), body.end());
    be32(png, crc32(0, body.data(), static_cast<uInt>(body.size())));
  };
  std::vector<unsigned char> ihdr;
  be32(ihdr, w);
  be32(ihdr, h);
  ihdr.insert(ihdr.end(), {8, 0, 0, 0, 0});
  chunk("IHDR", ihdr);
  std::vector<unsigned char> raw;
  for (int y = 0; y < h; ++y) {
    // Each row starts with its filter byte, so 64 x 64 pixels take 64 * 65 = 4160 bytes before
    // compression.
    raw.push_back(0);  // no filter
    for (int x = 0; x < w; ++x) raw.push_back(static_cast<unsigned char>((x * 3 + y * 5) & 255));
  }
  uLongf size = compressBound(static_cast<uLong>(raw.size()));
  std::vector<unsigned char> idat(size);
  compress(idat.data(), &size, raw.data(), static_cast<uLong>(raw.size()));
  // compressBound gave an upper limit and compress put the true length in size; without the cut,
  // unused bytes would end up in the chunk.
  idat.resize(size);
  chunk("IDAT", idat);
  chunk("IEND", {});
  return png;
}

TEST(CliInfo, GreyMapIsEmptyForTheViewer) {
  // A grey PNG of a sculpt map size stores one channel: the viewer makes
  // nothing of it at any level (every vertex at the centre).
  test::TempDir d;
  test::WriteBytes(d / "grey.png", GreyPng(64, 64));
  auto r = RunZolt({"info", "--json", "--sl-lod", "3", d / "grey.png"});
  ASSERT_EQ(r.status, 0) << r.err;
  const std::vector<Json> lines = JsonLines(r.out);
  ASSERT_EQ(lines.size(), 1u);
  // The picture still counts as a sculpt map by its size; only the viewer's grid is reported as a
  // placeholder.
  ASSERT_TRUE(lines[0]["sculpt_map"].is_object()) << r.out;
  EXPECT_EQ(lines[0]["sl_lod"]["placeholder"], "empty");
  EXPECT_EQ(lines[0]["sl_lod"]["positions"][5][5], Json::array({0.0, 0.0, 0.0}));
}

TEST(CliInfo, SlLodOfPicturesThatAreNoSculptMap) {
  test::TempDir d;
  const std::string picture = WriteBasePicture(d);
  auto r = RunZolt({"info", "--json", "--sl-lod", "2", picture});
  ASSERT_EQ(r.status, 0) << r.err;
  const std::vector<Json> lines = JsonLines(r.out);
  ASSERT_EQ(lines.size(), 1u);
  // Null and absent are different answers: sl_lod was asked for and is null, while sl_levels is
  // left out altogether.
  EXPECT_TRUE(lines[0].contains("sl_lod"));
  EXPECT_EQ(lines[0]["sl_lod"], nullptr);
  EXPECT_FALSE(lines[0].contains("sl_levels"));
}

// A map saved with Auto Maximize states its prim size: the save's note, the
// text and JSON of zolt info agree; without it, or from elsewhere, none.
TEST(CliInfo, PrimSizeOfZoltsOwnMaps) {
  test::TempDir d;
  const std::string base = WriteBasePicture(d);
  struct Case {
    const char* type;
    const char* file;
    bool autoMax;
  } cases[] = {{"normal", "n.tga", true},       {"plane", "p.png", true},          {"plane-border", "b.tga", true},
               {"half-sphere", "s.png", true},  {"half-cylinder", "c.tga", true},  {"normal", "fixed.tga", false},
               {"plane", "fixed.png", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    const std::string map = d / c.file;
    std::vector<std::string> args{"convert", base, "--picture", "--type", c.type, "-o", map};
    if (!c.autoMax) args.push_back("--no-auto-maximize");
    auto conv = RunZolt(args);
    ASSERT_EQ(conv.status, 0) << conv.err;
    const std::string says = "zolt: note: Set the prim size in Second Life to ";
    const std::size_t at = conv.err.find(says);
    // Checks both directions: the note must be there with Auto Maximize and must be missing
    // without it.
    EXPECT_EQ(at != std::string::npos, c.autoMax) << conv.err;

    auto text = RunZolt({"info", map});
    ASSERT_EQ(text.status, 0) << text.err;
    auto json = RunZolt({"info", "--json", map});
    const Json j = JsonLines(json.out).at(0);
    if (!c.autoMax) {
      EXPECT_EQ(text.out.find("prim size"), std::string::npos) << text.out;
      EXPECT_EQ(j["sculpt_map"]["prim_size"], nullptr);
      // Without the note there is no position to cut the size from, so the rest is for maximized
      // maps only.
      continue;
    }
    // "X x Y x Z m" in the note and on the info line.
    const std::string size = conv.err.substr(at + says.size(), conv.err.find(" m.", at) - at - says.size());
    EXPECT_NE(text.out.find("  prim size: " + size + " m\n"), std::string::npos) << text.out;
    ASSERT_TRUE(j["sculpt_map"]["prim_size"].is_array()) << j.dump();
    double x = 0, y = 0, z = 0;
    ASSERT_EQ(std::sscanf(size.c_str(), "%lf x %lf x %lf", &x, &y, &z), 3) << size;
    // Half a unit of the third decimal is allowed, so the JSON number may carry more digits than
    // the note.
    EXPECT_NEAR(j["sculpt_map"]["prim_size"][0].get<double>(), x, 0.0005);
    EXPECT_NEAR(j["sculpt_map"]["prim_size"][1].get<double>(), y, 0.0005);
    EXPECT_NEAR(j["sculpt_map"]["prim_size"][2].get<double>(), z, 0.0005);
  }
  // A picture of a map's size from elsewhere states none.
  Picture foreign;
  // 64 x 64 makes the picture pass as a sculpt map, so prim_size is looked up in an object and
  // found null.
  foreign.SetSize(64, 64);
  foreign.Fill(10, 128, 240, 255);
  foreign.SaveToFile(d / "foreign.png");
  auto r = RunZolt({"info", "--json", d / "foreign.png"});
  EXPECT_EQ(JsonLines(r.out).at(0)["sculpt_map"]["prim_size"], nullptr) << r.out;
}

}  // namespace
}  // namespace zolt
