// Writing project texts and reading them back: the pair encoding, the exact
// bytes and the line layout of every kind, round trips of every kind, and
// the detection of the kind.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "error.h"
#include "project_text_test_util.h"
#include "test_util.h"

namespace zolt::test {
namespace {

bool TwoSided(ProjectType t) { return t == ntHCylin || t == ntHSpher; }

TEST(ProjectTextPairs, CoordinatesToBytesAndBack) {
  // round(127.5 - 127.5 v), halves to even, kept to a byte
  const struct {
    double v;
    int n;
  } toHex[] = {{-1, 255}, {1, 0}, {0, 128}, {0.25, 96}, {-0.25, 159}, {1.5, 0}, {-3, 255}};
  for (const auto& c : toHex) EXPECT_EQ(CoordToHex(c.v), c.n) << c.v;
  EXPECT_EQ(HexToCoord(255), 1.0);
  EXPECT_EQ(HexToCoord(0), -1.0);
  EXPECT_EQ(HexToCoord(128), 0.5 / 127.5);
  for (int n = 0; n < 256; ++n) ASSERT_EQ(CoordToHex(HexToCoord(n)), 255 - n);
}

TEST(ProjectTextPairs, SizeCodes) {
  const struct {
    int code, I, J;
  } table[] = {{1, 65, 17}, {2, 129, 9}, {3, 257, 5}, {4, 17, 65}, {5, 9, 129}, {6, 5, 257},
               {0, 33, 33}, {7, 33, 33}, {-1, 33, 33}, {1000, 33, 33}};
  for (const auto& c : table) {
    int I = 0, J = 0;
    SizeCodeToDims(c.code, I, J);
    EXPECT_EQ(I, c.I) << c.code;
    EXPECT_EQ(J, c.J) << c.code;
    if (c.code >= 1 && c.code <= 6) {
      EXPECT_EQ((I - 1) * (J - 1), 1024) << c.code;
    }
  }
}

class ProjectTextWrite : public ReliefEditorTest {
 protected:
  TempDir dir;
  std::string Export(const std::string& name) {
    const std::string fn = dir / name;
    Ed().ExportToFile(cs, fn);
    return ReadText(fn);
  }
};

// A 2 x 2 Plane: the corners give FF00, FFFF, 0000 and 00FF; row 1 is
// written first, column 1 before column 0; height line y holds the cells
// (0, y), (1, y), ... in that order.
TEST_F(ProjectTextWrite, ExactBytesOfASmallPlane) {
  std::memset(Layer(0), 100, kHeightCells);
  Layer(0)[HeightData::Cell(1, 0)] = 0xAB;
  Layer(0)[HeightData::Cell(0, 1)] = 0xCD;
  FillPattern(Layer(1));  // not written for a Plane
  Start(ntPlane1, 2, 2);
  std::string expect = "--ZOLT PLANE DATA V1 2 2\r\n00FFFFFF\r\n0000FF00\r\n";
  expect += "64AB" + HeightLine(100).substr(4) + "\r\n";
  expect += "CD" + HeightLine(100).substr(2) + "\r\n";
  for (int y = 2; y < 256; ++y) expect += HeightLine(100) + "\r\n";
  expect += "--END OF ZOLT PLANE DATA V1\r\n";
  EXPECT_EQ(Export("plane.txt"), expect);
}

// Line counts and lengths: Normal J-4 lines of (I-6) x 4 characters, Plane
// J lines of I x 4, Plane with border J-2 lines of (I-2) x 4, Half Sphere
// twice J-4 lines, Half Cylinder twice J lines (a+1 and a-1 points,
// a = (I-1) div 2); one height block, two for the two-sided kinds.
struct LayoutCase {
  ProjectType t;
  int I, J;
  std::size_t lines;
  int blockLines;
  int frontChars, backChars;  // characters of a front and of a back point line
};
const LayoutCase kLayouts[] = {
    {ntSphere, 33, 33, 287, 29, 108, 0}, {ntHSpher, 33, 33, 572, 29, 68, 60}, {ntPlane1, 33, 33, 291, 33, 132, 0},
    {ntPlane2, 33, 33, 289, 31, 124, 0}, {ntHCylin, 33, 33, 580, 33, 68, 60}, {ntSphere, 65, 17, 271, 13, 236, 0},
    {ntHSpher, 9, 129, 764, 125, 20, 12}, {ntHCylin, 3, 2, 518, 2, 8, 0},
};

TEST_F(ProjectTextWrite, LineCountsAndLengths) {
  FillPattern(Layer(0));
  FillPattern(Layer(1), 100);
  for (const LayoutCase& c : kLayouts) {
    SCOPED_TRACE(std::string(ZoltTypeName(c.t)) + " " + std::to_string(c.I) + "x" + std::to_string(c.J));
    Start(c.t, c.I, c.J);
    const std::string text = Export("layout.txt");
    ASSERT_FALSE(text.empty());
    EXPECT_EQ(text[0], '-');  // no byte-order mark
    ASSERT_EQ(text.substr(text.size() - 2), "\r\n");
    for (std::size_t k = 0; k < text.size(); ++k) {
      if (text[k] == '\r') {
        ASSERT_EQ(text[k + 1], '\n') << k;
      }
      if (text[k] == '\n') {
        ASSERT_EQ(text[k - 1], '\r') << k;
      }
    }
    const std::vector<std::string> lines = SplitCRLF(text);
    ASSERT_EQ(lines.size(), c.lines);
    EXPECT_EQ(lines[0], std::string(ProjectTextHeader(KindOf(c.t))) + " " + std::to_string(c.I) + " " +
                            std::to_string(c.J));
    EXPECT_EQ(lines.back(), ProjectTextEnd(KindOf(c.t)));
    const bool two = TwoSided(c.t);
    std::size_t k = 1;
    for (int n = 0; n < c.blockLines; ++n) EXPECT_EQ(lines[k++].size(), std::size_t(c.frontChars)) << k;
    if (two) {
      for (int n = 0; n < c.blockLines; ++n) EXPECT_EQ(lines[k++].size(), std::size_t(c.backChars)) << k;
    }
    for (int n = 0; n < (two ? 512 : 256); ++n) EXPECT_EQ(lines[k++].size(), 512u) << k;
    EXPECT_EQ(k, lines.size() - 1);
    for (std::size_t n = 1; n + 1 < lines.size(); ++n)
      ASSERT_EQ(lines[n].find_first_not_of("0123456789ABCDEF"), std::string::npos) << n;
  }
}

// ---- Round trips ----

struct TripCase {
  ProjectType t;
  int I, J;
};
std::string TripName(const ::testing::TestParamInfo<TripCase>& p) {
  std::string n = ZoltTypeName(p.param.t);
  n.erase(std::remove(n.begin(), n.end(), ' '), n.end());
  return n + "_" + std::to_string(p.param.I) + "x" + std::to_string(p.param.J);
}
// Each type at 33 x 33, at an uneven size, at its smallest size; the two
// largest files; two-sided types also with an even width (two back columns
// left out of the file).
const TripCase kTrips[] = {
    {ntSphere, 33, 33}, {ntSphere, 17, 65}, {ntSphere, 8, 6},   {ntPlane1, 33, 33}, {ntPlane1, 65, 17},
    {ntPlane1, 2, 2},   {ntPlane2, 33, 33}, {ntPlane2, 9, 129}, {ntPlane2, 4, 4},   {ntHCylin, 33, 33},
    {ntHCylin, 34, 9},  {ntHCylin, 3, 2},   {ntHCylin, 257, 257}, {ntHSpher, 33, 33}, {ntHSpher, 10, 17},
    {ntHSpher, 3, 6},   {ntHSpher, 257, 257},
};

class ProjectTextRoundTrip : public ProjectTextWrite, public ::testing::WithParamInterface<TripCase> {
 protected:
  ProjectType t = GetParam().t;
  int I = GetParam().I, J = GetParam().J;
  std::uint32_t seed = 12345;
  int NextByte() {
    seed = seed * 1664525u + 1013904223u;
    return static_cast<int>(seed >> 24);
  }
  // Every point of the current side's range to a place of the file's byte
  // lattice (so that writing and reading are exact), then settled. On the
  // back side the columns the file leaves out go where the reader puts
  // them: evenly between column a and the first stored back column.
  void Scatter() {
    ReliefEditor& e = Ed();
    for (int j = e.range.j0; j <= e.range.j1; ++j)
      for (int i = e.range.i0; i <= e.range.i1; ++i) {
        P(i, j)[1] = -HexToCoord(NextByte());
        P(i, j)[2] = HexToCoord(NextByte());
      }
    const int a = (I - 1) / 2, s = I - a + 1;
    if (e.CModeIndex == 1 && a >= 2)
      for (int j = e.range.j0; j <= e.range.j1; ++j)
        for (int c = a + 1; c < s; ++c)
          for (int k = 1; k < 3; ++k)
            P(c, j)[k] = P(a, j)[k] + (P(s, j)[k] - P(a, j)[k]) * (static_cast<double>(c - a) / (s - a));
    e.SettlePoints(cs);
  }
};

// A project on the byte lattice comes back exactly: every point of the
// grid, the height layers, the type's range on the front side; writing it
// again gives the same bytes, and LF line ends read the same.
TEST_P(ProjectTextRoundTrip, EveryPointAndHeightComesBack) {
  FillPattern(Layer(0));
  FillPattern(Layer(1), 100);
  Start(t, I, J);
  Scatter();
  if (TwoSided(t)) {
    ASSERT_TRUE(prj.RotateObject());
    Scatter();
    ASSERT_TRUE(prj.RotateObject());
  }
  const std::string text = Export("trip.txt");

  // Another document in another state reads it.
  auto doc2 = NewDocument();
  ZoltProject prj2(*doc2);
  FillPattern(doc2->heights.Layer(0), 50);
  prj2.ProjectInit(ntPlane1, false, 65, 9);
  ReliefEditor& ed2 = prj2.Editor(t);
  ControlGrid& cs2 = doc2->grid;
  ASSERT_EQ(Reading([&] { ImportProjectText(ed2, ed2.ZoltType(), dir / "trip.txt", cs2); }), 0);

  EXPECT_EQ(cs2.columns, I);
  EXPECT_EQ(cs2.rows, J);
  EXPECT_EQ(cs2.stitch, cs.stitch);
  EXPECT_EQ(ed2.CModeIndex, 0);
  EXPECT_EQ(ed2.side, 0);
  EXPECT_EQ(ed2.range.i0, Ed().range.i0);
  EXPECT_EQ(ed2.range.i1, Ed().range.i1);
  EXPECT_EQ(ed2.range.j0, Ed().range.j0);
  EXPECT_EQ(ed2.range.j1, Ed().range.j1);
  for (int i = 0; i < I; ++i)
    for (int j = 0; j < J; ++j) ASSERT_EQ(cs2.P(i, j), P(i, j)) << i << "," << j;
  EXPECT_EQ(0, std::memcmp(doc2->heights.Layer(0), Layer(0), kHeightCells));
  if (TwoSided(t))
    EXPECT_EQ(0, std::memcmp(doc2->heights.Layer(1), Layer(1), kHeightCells));
  else
    EXPECT_TRUE(std::all_of(doc2->heights.Layer(1), doc2->heights.Layer(1) + kHeightCells, [](auto v) { return v == 100; }));

  EXPECT_EQ(ProjectTextData(ed2, KindOf(t), cs2), text);

  std::string lf = text;
  for (std::size_t k; (k = lf.find("\r\n")) != std::string::npos;) lf.erase(k, 1);
  const auto before = std::make_unique<ControlGrid>(cs2);
  std::string err;
  ASSERT_EQ(Reading([&] { ImportProjectTextData(ed2, KindOf(t), lf, cs2); }, &err), 0) << err;
  EXPECT_EQ(0, std::memcmp(before->points, cs2.points, sizeof cs2.points));
}

INSTANTIATE_TEST_SUITE_P(Kinds, ProjectTextRoundTrip, ::testing::ValuesIn(kTrips), TripName);

// Points anywhere (the even spread of a new project is off the lattice)
// come back within half a step of the lattice: 0.5 / 127.5.
TEST_F(ProjectTextWrite, PointsComeBackWithinTheBytePrecision) {
  for (ProjectType t : {ntSphere, ntPlane1, ntPlane2, ntHCylin, ntHSpher}) {
    SCOPED_TRACE(ZoltTypeName(t));
    FillPattern(Layer(0));
    FillPattern(Layer(1), 100);
    Start(t, 33, 33);
    Ed().ExportToFile(cs, dir / "p.txt");
    const auto orig = std::make_unique<ControlGrid>(cs);
    std::vector<std::uint8_t> heights(doc->heights.data, doc->heights.data + 2 * kHeightCells);
    std::memset(doc->heights.data, 0, 2 * kHeightCells);
    ASSERT_EQ(Reading([&] { ImportProjectText(Ed(), Ed().ZoltType(), dir / "p.txt", cs); }), 0);
    EXPECT_EQ(0, std::memcmp(heights.data(), doc->heights.data, TwoSided(t) ? 2 * kHeightCells : kHeightCells));
    // The stored columns: the range, or the front block and the back block.
    std::vector<int> cols;
    if (TwoSided(t)) {
      for (int i = 0; i <= 16; ++i) cols.push_back(i);
      for (int i = 18; i <= 32; ++i) cols.push_back(i);
    } else {
      for (int i = Ed().range.i0; i <= Ed().range.i1; ++i) cols.push_back(i);
    }
    for (int j = Ed().range.j0; j <= Ed().range.j1; ++j)
      for (int i : cols) {
        ASSERT_NEAR(P(i, j)[1], orig->P(i, j)[1], 0.5 / 127.5 + 1e-12) << i << "," << j;
        ASSERT_NEAR(P(i, j)[2], orig->P(i, j)[2], 0.5 / 127.5 + 1e-12) << i << "," << j;
      }
  }
}

// ---- Detection ----

TEST(ProjectTextDetect, KindFromHeaderAndLastLine) {
  const struct {
    std::vector<std::string> lines;
    ProjectType kind;
  } table[] = {
      {{"--ZOLT DATA V1 33 33", "0000", "--END OF ZOLT DATA V1"}, ntSphere},
      {{"--ZOLT PLANE DATA V1", "--END OF ZOLT PLANE DATA V1"}, ntPlane1},
      {{"--ZOLT PLANE DATA V2 9 9", "--END OF ZOLT PLANE DATA V2"}, ntPlane2},
      {{"--ZOLT CYLINDER HALF DATA V1 9 9", "--END OF ZOLT CYLINDER HALF DATA V1"}, ntHCylin},
      {{"junk", "--ZOLT SPHERE HALF DATA V1 9 9", "x", "--END OF ZOLT SPHERE HALF DATA V1", "trailing"}, ntHSpher},
      // the header of kind 3 with the last line of kind 2
      {{"--ZOLT PLANE DATA V2 33 33", "--END OF ZOLT PLANE DATA V1"}, ntNone},
      // the first header wins; its last line is missing
      {{"--ZOLT PLANE DATA V1", "--ZOLT DATA V1", "--END OF ZOLT DATA V1"}, ntNone},
      {{"--ZOLT CYLINDER HALF DATA V1 9 9"}, ntNone},
      {{"--END OF ZOLT DATA V1"}, ntNone},
      {{" --ZOLT DATA V1", "--END OF ZOLT DATA V1"}, ntNone},
      {{"--ZOLT DATA V1", "--END OF ZOLT DATA V1 "}, ntNone},
      {{"--zolt data v1", "--end of zolt data v1"}, ntNone},
      {{}, ntNone},
  };
  for (const auto& c : table) {
    const std::string text = JoinCRLF(c.lines);
    SCOPED_TRACE(text);
    EXPECT_EQ(DetectProjectTextData(text), c.kind);
    // What is missing, when it is none.
    std::string why;
    try {
      EXPECT_EQ(RequireProjectTextData(text), c.kind);
    } catch (const ZoltError& e) {
      why = e.what();
    }
    EXPECT_EQ(why.empty(), c.kind != ntNone);
    std::string lf = text;
    for (std::size_t k; (k = lf.find('\r')) != std::string::npos;) lf.erase(k, 1);
    EXPECT_EQ(DetectProjectTextData(lf), c.kind);
  }
  // The last line needs no line end.
  EXPECT_EQ(DetectProjectTextData("--ZOLT DATA V1\r\n--END OF ZOLT DATA V1"), ntSphere);
}

TEST_F(ProjectTextWrite, DetectsWrittenFilesAndRefusesOthers) {
  for (ProjectType t : {ntSphere, ntPlane1, ntPlane2, ntHCylin, ntHSpher}) {
    Start(t, 9, 9);
    Ed().ExportToFile(cs, dir / "d.txt");
    EXPECT_EQ(DetectProjectText(dir / "d.txt"), KindOf(t));
  }
  EXPECT_EQ(DetectProjectText(dir / "missing.txt"), ntNone);
  try {
    RequireProjectText(dir / "missing.txt");
    ADD_FAILURE() << "read";
  } catch (const ZoltError& e) {
    EXPECT_NE(std::string(e.what()).find("missing.txt"), std::string::npos) << e.what();
  }
}

}  // namespace
}  // namespace zolt::test
