// Reading project texts that ZOLT did not just write: header sizes and size
// codes, the sizes the grid cannot hold, early ends, one height block, the
// older back lines with depths, and malformed and hostile files.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "error.h"
#include "project_text_test_util.h"
#include "grid_init.h"
#include "test_util.h"

namespace zolt::test {
namespace {

std::string HeaderOnly(ProjectType t, const std::string& sizes) {
  return std::string(ProjectTextHeader(KindOf(t))) + sizes + "\r\n" + ProjectTextEnd(KindOf(t)) + "\r\n";
}

class ProjectTextRead : public ReliefEditorTest {
 protected:
  TempDir dir;
  // Reads a text with the type's editor; the message is empty exactly on success.
  int Read(ProjectType t, const std::string& text, std::string* err = nullptr) {
    std::string e = "unset";
    const int r = Reading([&] { ImportProjectTextData(prj.Editor(t), KindOf(t), text, cs); }, &e);
    EXPECT_EQ(r == 0, e.empty()) << e;
    if (err) *err = e;
    return r;
  }
  // The lines ZOLT writes for a pattern project of the type.
  std::vector<std::string> Written(ProjectType t, int I, int J) {
    FillPattern(Layer(0));
    FillPattern(Layer(1), 100);
    Start(t, I, J);
    return SplitCRLF(ProjectTextData(Ed(), KindOf(t), cs));
  }
  bool AllHeights(int k, int v) {
    return std::all_of(Layer(k), Layer(k) + kHeightCells, [v](std::uint8_t h) { return h == v; });
  }
};

// The document as it stands, to show that a refused file changed nothing.
struct Snapshot {
  std::unique_ptr<ControlGrid> grid;
  std::vector<std::uint8_t> heights;
  int range[4];
  explicit Snapshot(Document& doc, const ReliefEditor& ed)
      : grid(std::make_unique<ControlGrid>(doc.grid)),
        heights(doc.heights.data, doc.heights.data + 2 * kHeightCells),
        range{ed.range.i0, ed.range.i1, ed.range.j0, ed.range.j1} {}
  void ExpectSame(Document& doc, const ReliefEditor& ed) const {
    EXPECT_EQ(doc.grid.columns, grid->columns);
    EXPECT_EQ(doc.grid.rows, grid->rows);
    EXPECT_EQ(doc.grid.stitch, grid->stitch);
    EXPECT_EQ(0, std::memcmp(doc.grid.points, grid->points, sizeof grid->points));
    EXPECT_EQ(0, std::memcmp(doc.heights.data, heights.data(), heights.size()));
    const int now[4] = {ed.range.i0, ed.range.i1, ed.range.j0, ed.range.j1};
    EXPECT_TRUE(std::equal(now, now + 4, range));
  }
};

// After the first-line text: two sizes, one size code, anything else 33 x 33.
TEST_F(ProjectTextRead, HeaderSizesAndSizeCodes) {
  const struct {
    const char* sizes;
    int I, J;
  } table[] = {
      {"", 33, 33},        {" 3", 257, 5},     {" 1", 65, 17},       {" 6", 5, 257},     {" 0", 33, 33},
      {" 7", 33, 33},      {" x", 33, 33},     {" 17 65", 17, 65},   {" 17 x", 17, 33},  {" a b", 33, 33},
      {" 9 9 9", 33, 33},  {"   9   12  ", 9, 12}, {" +9 12", 9, 12},
  };
  for (const auto& c : table) {
    SCOPED_TRACE(c.sizes);
    ASSERT_EQ(Read(ntPlane1, HeaderOnly(ntPlane1, c.sizes)), 0);
    EXPECT_EQ(cs.columns, c.I);
    EXPECT_EQ(cs.rows, c.J);
  }
}

// A header whose size the grid cannot hold is refused before anything
// changes: more than 257 points, or too few for two columns and two rows of
// the type's range (a Normal file of size code 3, 257 x 5, is one).
TEST_F(ProjectTextRead, HeaderSizesTheGridCannotHold) {
  for (const TypeMin& m : kTypeMins) {
    SCOPED_TRACE(ZoltTypeName(m.t));
    FillPattern(Layer(0));
    FillPattern(Layer(1), 9);
    Start(ntPlane1, 9, 9);
    const Snapshot before(*doc, prj.Editor(m.t));
    const std::string refused[] = {
        " " + std::to_string(m.I - 1) + " " + std::to_string(m.J),
        " " + std::to_string(m.I) + " " + std::to_string(m.J - 1),
        " 258 257", " 257 258", " 0 0", " -5 33", " 100000 100000", " 99999999999999999999 9",
    };
    for (const std::string& s : refused) {
      std::string err;
      EXPECT_EQ(Read(m.t, HeaderOnly(m.t, s), &err), -1) << s;
      EXPECT_NE(err.find("needs"), std::string::npos) << err;
      before.ExpectSame(*doc, prj.Editor(m.t));
    }
    const int accepted[][2] = {{m.I, m.J}, {257, 257}, {m.I, 257}, {257, m.J}};
    for (const auto& s : accepted) {
      ASSERT_EQ(Read(m.t, HeaderOnly(m.t, " " + std::to_string(s[0]) + " " + std::to_string(s[1]))), 0)
          << s[0] << "x" << s[1];
      EXPECT_EQ(cs.columns, s[0]);
      EXPECT_EQ(cs.rows, s[1]);
    }
  }
  Start(ntSphere, 33, 33);
  const Snapshot before(*doc, Ed());
  std::string err;
  EXPECT_EQ(Read(ntSphere, HeaderOnly(ntSphere, " 3"), &err), -1);
  EXPECT_NE(err.find("257 x 5"), std::string::npos) << err;
  before.ExpectSame(*doc, Ed());
  // The message quotes the file's own numbers, up to the largest int.
  EXPECT_EQ(Read(ntSphere, HeaderOnly(ntSphere, " 2147483647 2147483647"), &err), -1);
  EXPECT_NE(err.find("2147483647 x 2147483647"), std::string::npos) << err;
}

// A point block that ends early with the last line: the rows given, the
// rest of the even spread of a new project, heights 100. A height block
// that ends early: its rows given, the rest 100.
TEST_F(ProjectTextRead, EarlyEndsKeepTheInitialPointsAndHeights) {
  FillPattern(Layer(0));
  FillPattern(Layer(1), 3);
  Start(ntSphere, 65, 9);
  std::string points;
  for (int k = 0; k < 33; ++k) points += "0000";  // y = 1, z = -1
  const std::string text =
      "--ZOLT PLANE DATA V1 33 33\r\n" + points + "\r\n" + points + "\r\n" + points + "\r\n--END OF ZOLT PLANE DATA V1\r\n";
  ASSERT_EQ(Read(ntPlane1, text), 0);
  prj.Activate(ntPlane1);
  EXPECT_TRUE(AllHeights(0, 100) && AllHeights(1, 100));
  for (int j = 0; j < 33; ++j)
    for (int i = 0; i < 33; ++i) {
      const Vec3 e = j >= 30 ? Vec3{Depth(set, 100), 1, -1} : Vec3{Depth(set, 100), EvenU(i, 0, 32), -EvenV(j, 0, 32)};
      ASSERT_EQ(P(i, j), e) << i << "," << j;
    }

  for (ProjectType t : {ntSphere, ntHSpher}) {
    SCOPED_TRACE(ZoltTypeName(t));
    std::vector<std::string> lines = Written(t, 33, 33);
    const std::size_t firstHeight = lines.size() - 1 - (t == ntHSpher ? 512 : 256);
    const std::string end = lines.back();
    lines.resize(firstHeight + 10);
    lines.push_back(end);
    ASSERT_EQ(Read(t, JoinCRLF(lines)), 0);
    for (int x = 0; x < 256; ++x)
      for (int y = 0; y < 256; ++y) {
        ASSERT_EQ(Layer(0)[HeightData::Cell(x, y)], y < 10 ? Pattern(x, y) : 100) << x << "," << y;
        // Half Sphere: one (short) height block serves both sides.
        ASSERT_EQ(Layer(1)[HeightData::Cell(x, y)], t == ntHSpher ? Layer(0)[HeightData::Cell(x, y)] : 100);
      }
  }

  // A Half Sphere whose front block ends early.
  std::vector<std::string> lines = Written(ntHSpher, 9, 9);
  ASSERT_EQ(Read(ntHSpher, JoinCRLF({lines[0], lines[1], lines.back()})), 0);
  EXPECT_TRUE(AllHeights(0, 100) && AllHeights(1, 100));

  // One whose back block ends early: column 0 of the rows the back block
  // gives is its seam column (columns - 1), of the other rows the front
  // block's column 0 (here y = 1, z = -1).
  std::vector<std::string> part(lines.begin(), lines.begin() + 8);  // header, 5 front lines, 2 back lines
  for (int k = 1; k <= 5; ++k) part[k].replace(16, 4, "0000");
  part.push_back(lines.back());
  ASSERT_EQ(Read(ntHSpher, JoinCRLF(part)), 0);
  for (int j = 2; j <= 6; ++j) {
    const std::string& given = j >= 5 ? part[6 + (6 - j)] : part[1 + (6 - j)];
    const int at = j >= 5 ? 0 : 16;
    EXPECT_EQ(P(0, j)[1], -HexToCoord(std::stoi(given.substr(at, 2), nullptr, 16))) << j;
    EXPECT_EQ(P(0, j)[2], HexToCoord(std::stoi(given.substr(at + 2, 2), nullptr, 16))) << j;
    EXPECT_EQ(P(8, j), P(0, j));
  }
}

// A Plane file whose point block is one line short reads the first height
// line as a point line, and fails on its length.
TEST_F(ProjectTextRead, PointBlockOneLineShortFails) {
  std::vector<std::string> lines = Written(ntPlane1, 33, 33);
  lines.erase(lines.begin() + 33);
  std::string err;
  EXPECT_EQ(Read(ntPlane1, JoinCRLF(lines), &err), -1);
  EXPECT_NE(err.find("132 characters, not 512"), std::string::npos) << err;
}

// A two-sided file with one height block: both layers take it, and the
// back side, once shown, follows it.
TEST_F(ProjectTextRead, OneHeightBlockServesBothSides) {
  for (ProjectType t : {ntHSpher, ntHCylin}) {
    SCOPED_TRACE(ZoltTypeName(t));
    std::vector<std::string> lines = Written(t, 33, 33);
    lines.erase(lines.end() - 257, lines.end() - 1);
    std::memset(doc->heights.data, 0, 2 * kHeightCells);
    ASSERT_EQ(Read(t, JoinCRLF(lines)), 0);
    for (int x = 0; x < 256; ++x)
      for (int y = 0; y < 256; ++y) {
        ASSERT_EQ(Layer(0)[HeightData::Cell(x, y)], Pattern(x, y));
        ASSERT_EQ(Layer(1)[HeightData::Cell(x, y)], Pattern(x, y));
      }
    prj.Activate(t);
    ASSERT_TRUE(prj.RotateObject());
    const Vec3& Q = P(28, 10);  // back side: u = -y, v = -z, x = -depth
    EXPECT_EQ(Q[0], -Depth(set, H(1, -Q[1], -Q[2])));
  }
}

// Older files store the back points with their depths: three pairs y, x, z
// (y := -pair, x := -pair, z := +pair). With one height block the back
// keeps those depths; the column the file leaves out lies halfway between
// column a and the first stored back column; column 0 takes the seam
// column's place.
TEST_F(ProjectTextRead, BackLinesWithDepths) {
  Start(ntSphere, 33, 33);
  std::vector<std::string> lines = {"--ZOLT SPHERE HALF DATA V1 9 9"};
  for (int j = 6; j >= 2; --j) lines.push_back("8080808080808080" + Hex2(0x10 * j) + "80");  // columns 4..0
  for (int j = 6; j >= 2; --j) {
    std::string l;
    for (int i = 8; i >= 6; --i) l += Hex2(0x40 + i + j) + Hex2(0xA0 + i) + Hex2(0x20 + i * j);
    lines.push_back(l);  // columns 8..6
  }
  for (int y = 0; y < 256; ++y) lines.push_back(HeightLine(0x40));
  lines.push_back("--END OF ZOLT SPHERE HALF DATA V1");
  ASSERT_EQ(Read(ntHSpher, JoinCRLF(lines)), 0);
  const double f = FloorOf(set);
  ASSERT_TRUE(set.FixedEdge);
  for (int j = 2; j <= 6; ++j) {
    for (int i = 6; i <= 7; ++i) {
      EXPECT_EQ(P(i, j), (Vec3{-HexToCoord(0xA0 + i), -HexToCoord(0x40 + i + j), HexToCoord(0x20 + i * j)}));
    }
    EXPECT_EQ(P(0, j)[1], -HexToCoord(0x40 + 8 + j));
    EXPECT_EQ(P(0, j)[2], HexToCoord(0x20 + 8 * j));
    EXPECT_EQ(P(8, j), P(0, j));
    // Column 5: halfway between column 4 (at the floor while reading, with
    // "Fixed Edge") and column 6.
    EXPECT_NEAR(P(5, j)[1], (P(4, j)[1] + P(6, j)[1]) / 2, 1e-12);
    EXPECT_NEAR(P(5, j)[2], (P(4, j)[2] + P(6, j)[2]) / 2, 1e-12);
    EXPECT_NEAR(P(5, j)[0], (f + P(6, j)[0]) / 2, 1e-12);
  }
}

// Height pairs of either case; a pair that is not hex reads as 0.
TEST_F(ProjectTextRead, HeightPairs) {
  const std::string heights = "zzffAbaB" + HeightLine(0x64).substr(8);
  std::string text = "--ZOLT PLANE DATA V1 2 2\r\n00FFFFFF\r\n0000FF00\r\n" + heights + "\r\n";
  text += "--END OF ZOLT PLANE DATA V1\r\n";
  ASSERT_EQ(Read(ntPlane1, text), 0);
  EXPECT_EQ(Layer(0)[HeightData::Cell(0, 0)], 0);
  EXPECT_EQ(Layer(0)[HeightData::Cell(1, 0)], 255);
  EXPECT_EQ(Layer(0)[HeightData::Cell(2, 0)], 0xAB);
  EXPECT_EQ(Layer(0)[HeightData::Cell(3, 0)], 0xAB);
  EXPECT_EQ(Layer(0)[HeightData::Cell(4, 0)], 0x64);
  EXPECT_EQ(Layer(0)[HeightData::Cell(0, 1)], 100);
}

// FF00 is y = -1, z = -1; 00FF y = 1, z = 1; 8080 y = -0.5 / 127.5,
// z = +0.5 / 127.5; lower case reads too.
TEST_F(ProjectTextRead, PointPairs) {
  ASSERT_EQ(Read(ntPlane1, "--ZOLT PLANE DATA V1 2 2\r\n00ff8080\r\nFF000000\r\n--END OF ZOLT PLANE DATA V1\r\n"), 0);
  const double d = Depth(set, 100);
  EXPECT_EQ(P(1, 1), (Vec3{d, 1, 1}));
  EXPECT_EQ(P(0, 1), (Vec3{d, -0.5 / 127.5, 0.5 / 127.5}));
  EXPECT_EQ(P(1, 0), (Vec3{d, -1, -1}));
  EXPECT_EQ(P(0, 0), (Vec3{d, 1, -1}));
}

// Damaged texts fail with a message, whatever the kind; a file without its
// last line fails before anything changes.
TEST_F(ProjectTextRead, MalformedTextsFail) {
  using Lines = std::vector<std::string>;
  struct Mutation {
    const char* name;
    bool twoSidedOnly;
    std::function<std::string(Lines)> make;
  };
  std::mt19937 rng(7);
  std::string junk(4096, '\0');
  for (char& c : junk) c = static_cast<char>(rng());
  const Mutation mutations[] = {
      {"truncated", false, [](Lines l) { return JoinCRLF(l).substr(0, JoinCRLF(l).size() / 2); }},
      {"no last line", false, [](Lines l) { l.pop_back(); return JoinCRLF(l); }},
      {"short height line", false, [](Lines l) { l[l.size() - 3].resize(100); return JoinCRLF(l); }},
      {"line before the last", false, [](Lines l) { l.insert(l.end() - 1, "junk"); return JoinCRLF(l); }},
      {"long point line", false, [](Lines l) { l[1] = std::string(100000, 'A'); return JoinCRLF(l); }},
      {"long height line", false, [](Lines l) { l[l.size() - 2] = std::string(100000, '7'); return JoinCRLF(l); }},
      {"non-hex point", false, [](Lines l) { l[1][0] = 'G'; return JoinCRLF(l); }},
      {"NUL in a point", false, [](Lines l) { l[1][2] = '\0'; return JoinCRLF(l); }},
      {"huge sizes", false,
       [](Lines l) {
         l[0] = l[0].substr(0, l[0].rfind(' ', l[0].rfind(' ') - 1)) + " 100000 100000";
         return JoinCRLF(l);
       }},
      {"binary junk", false, [&](Lines l) { return l[0] + "\r\n" + junk + "\r\n" + l.back() + "\r\n"; }},
      {"empty", false, [](Lines) { return std::string(); }},
      {"only junk", false, [&](Lines) { return junk; }},
      {"back line too long", true, [](Lines l) { l[1 + 5] += "00"; return JoinCRLF(l); }},
      {"second height block then junk", true, [](Lines l) { l.insert(l.end() - 100, "junk"); return JoinCRLF(l); }},
  };
  for (ProjectType t : {ntSphere, ntPlane1, ntPlane2, ntHCylin, ntHSpher}) {
    const Lines lines = Written(t, 9, 9);
    for (const Mutation& m : mutations) {
      if (m.twoSidedOnly && t != ntHSpher && t != ntHCylin) continue;
      SCOPED_TRACE(std::string(ZoltTypeName(t)) + ": " + m.name);
      std::string err;
      EXPECT_EQ(Read(t, m.make(lines), &err), -1);
      EXPECT_FALSE(err.empty());
    }
    const Snapshot before(*doc, prj.Editor(t));
    EXPECT_EQ(Read(t, mutations[1].make(lines)), -1);
    before.ExpectSame(*doc, prj.Editor(t));
  }
  // Another kind's editor, or no kind at all.
  const std::string normal = JoinCRLF(Written(ntSphere, 9, 9));
  std::string err;
  EXPECT_EQ(Read(ntPlane1, normal, &err), -1);
  EXPECT_EQ(Reading([&] { ImportProjectTextData(prj.Editor(ntPlane1), ntSphere, normal, cs); }, &err), -1);
  EXPECT_FALSE(err.empty());
  EXPECT_EQ(Reading([&] { ImportProjectTextData(prj.Editor(ntPlane1), static_cast<ProjectType>(6), normal, cs); }, &err), -1);
}

// Files that cannot be read, or are far larger than any project text.
// The same project read from CR LF, LF and CR-only line ends, each with and
// without a UTF-8 byte order mark: one grid, one set of heights.
TEST_F(ProjectTextRead, LineEndsAndByteOrderMark) {
  for (ProjectType t : {ntPlane1, ntHSpher}) {
    SCOPED_TRACE(ZoltTypeName(t));
    const std::vector<std::string> lines = Written(t, 17, 9);
    ASSERT_EQ(Read(t, JoinCRLF(lines)), 0);
    const auto want = std::make_unique<ControlGrid>(cs);
    const std::vector<std::uint8_t> heights(Layer(0), Layer(0) + 2 * kHeightCells);
    for (const char* end : {"\r\n", "\n", "\r"})
      for (bool bom : {false, true}) {
        SCOPED_TRACE(std::string(bom ? "BOM, " : "") + (end[0] == '\n' ? "LF" : end[1] ? "CR LF" : "CR"));
        std::string text = bom ? "\xEF\xBB\xBF" : "";
        for (const std::string& l : lines) text += l + end;
        EXPECT_EQ(DetectProjectTextData(text), KindOf(t));
        FillPattern(Layer(0), 7);
        FillPattern(Layer(1), 9);
        ASSERT_EQ(Read(t, text), 0);
        EXPECT_EQ(cs.columns, 17);
        EXPECT_TRUE(std::equal(std::begin(cs.points), std::end(cs.points), std::begin(want->points)));
        EXPECT_TRUE(std::equal(heights.begin(), heights.end(), Layer(0)));
      }
  }
}

TEST_F(ProjectTextRead, UnreadableAndOversizedFiles) {
  const std::string big = dir / "big.txt";
  {
    std::ofstream out(big, std::ios::binary);
    out << "--ZOLT PLANE DATA V1 9 9\r\n";
    const std::string line(1000, 'A');
    for (std::size_t n = 0; n * 1002 < kMaxProjectTextBytes; ++n) out << line << "\r\n";
    out << "--END OF ZOLT PLANE DATA V1\r\n";
  }
  std::string err;
  EXPECT_EQ(Reading([&] { ImportProjectText(prj.Editor(ntPlane1), ntPlane1, big, cs); }, &err), -1);
  EXPECT_NE(err.find("too large"), std::string::npos) << err;
  const std::string size = std::to_string(std::filesystem::file_size(big)) + " bytes, at most 4194304";
  EXPECT_NE(err.find(size), std::string::npos) << err;
  EXPECT_EQ(DetectProjectText(big), ntNone);
  try {
    RequireProjectText(big);
    ADD_FAILURE() << "read";
  } catch (const ZoltError& e) {
    err = e.what();
  }
  EXPECT_NE(err.find("too large"), std::string::npos) << err;
  EXPECT_NE(err.find(size), std::string::npos) << err;
  EXPECT_EQ(Reading([&] { ImportProjectText(prj.Editor(ntPlane1), ntPlane1, dir / "none.txt", cs); }, &err), -1);
  EXPECT_NE(err.find("none.txt"), std::string::npos) << err;
  EXPECT_EQ(Reading([&] { ImportProjectText(prj.Editor(ntPlane1), ntPlane1, dir.path(), cs); }), -1);
}

// The writer takes the type's range for the grid's size (the editor may
// still hold the range of another size), refuses a grid the type cannot
// hold, and leaves no file when it cannot write.
TEST_F(ProjectTextRead, ExportOfOtherGrids) {
  Start(ntSphere, 33, 33);
  GridInit(*doc, stitchSphere, 65, 65);
  Ed().ExportToFile(cs, dir / "n.txt");
  const std::vector<std::string> lines = SplitCRLF(ReadText(dir / "n.txt"));
  ASSERT_EQ(lines.size(), 1u + 61 + 256 + 1);
  EXPECT_EQ(lines[0], "--ZOLT DATA V1 65 65");
  EXPECT_EQ(lines[1].size(), 59u * 4);
  EXPECT_EQ(Reading([&] { ImportProjectText(Ed(), Ed().ZoltType(), dir / "n.txt", cs); }), 0);

  GridInit(*doc, stitchSphere, 5, 257);
  EXPECT_THROW(Ed().ExportToFile(cs, dir / "s.txt"), ZoltError);
  EXPECT_FALSE(std::filesystem::exists(dir / "s.txt"));
  prj.ProjectInit(ntPlane1, false, 9, 9);
  EXPECT_THROW(Ed().ExportToFile(cs, dir / "no/p.txt"), ZoltError);
  // Another type's editor does not write the kind (its range is another).
  EXPECT_THROW(ProjectTextData(prj.Editor(ntPlane2), KindOf(ntPlane1), cs), ZoltError);
}

// Every input the fuzz target kept (fuzz/regressions/project_text/) and
// every seed goes through detection and every kind's reader in the normal
// build: a grid or a failure with a message, never a crash.
TEST_F(ProjectTextRead, FuzzInputsReadOrFailCleanly) {
  namespace fs = std::filesystem;
  int files = 0;
  for (const char* where : {"regressions", "corpus"}) {
    const fs::path folder = fs::path(ZOLT_SOURCE_DIR) / "fuzz" / where / "project_text";
    if (!fs::is_directory(folder)) continue;
    for (const auto& entry : fs::directory_iterator(folder)) {
      if (!entry.is_regular_file()) continue;
      SCOPED_TRACE(entry.path().string());
      ++files;
      const std::string fn = entry.path().string();
      const ProjectType kind = DetectProjectText(fn);
      ASSERT_TRUE(kind >= ntNone && kind <= ntHSpher);
      for (ProjectType t : {ntSphere, ntPlane1, ntPlane2, ntHCylin, ntHSpher}) {
        std::string err = "unset";
        const int r = Reading([&] { ImportProjectText(prj.Editor(t), KindOf(t), fn, cs); }, &err);
        ASSERT_TRUE(r == 0 || r == -1);
        EXPECT_EQ(r == 0, err.empty()) << err;
        ASSERT_TRUE(cs.columns >= 2 && cs.columns <= 257 && cs.rows >= 2 && cs.rows <= 257);
      }
    }
  }
  EXPECT_GT(files, 0);
}

}  // namespace
}  // namespace zolt::test
