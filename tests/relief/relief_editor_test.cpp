// The relief editor's projection and depth, and its relief actions: Flip
// Height Data, Wrap and Height Pick.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

#include "relief_test_util.h"

namespace zolt::test {
namespace {

struct DepthCase {
  double T0, T1;
  int h;
  double depth;
};

// depth(h) = h / 255 (T1 - T0) + (T0 - T1 / 2); the back side mirrors it.
TEST_F(ReliefEditorTest, ThicknessDepthOnBothSides) {
  const DepthCase cases[] = {
      {0.1, 0.2, 0, 0.0},     {0.1, 0.2, 255, 0.1}, {0.1, 0.2, 100, 100 / 255.0 * 0.1},
      {0.5, 0.5, 0, 0.25},    {0.5, 0.5, 255, 0.25},  // T0 = T1: flat at T0 / 2
      {0.0, 2.0, 0, -1.0},    {0.0, 2.0, 255, 1.0},
  };
  Start(ntHSpher, 9, 9);
  ReliefEditor& e = Ed();
  for (const DepthCase& c : cases) {
    doc->settings.OverallThickness = c.T0;
    doc->settings.ReliefHeight = c.T1;
    std::fill(Layer(0), Layer(0) + kHeightCells, c.h);
    std::fill(Layer(1), Layer(1) + kHeightCells, c.h);
    EXPECT_NEAR(e.ThicknessDepth(c.h), c.depth, 1e-15) << c.T0 << " " << c.T1 << " " << c.h;
    e.SideChange(0, 9);
    EXPECT_NEAR(e.ToPoint({0.3, 0.2}, {})[0], c.depth, 1e-15);
    e.SideChange(1, 9);
    EXPECT_NEAR(e.ToPoint({0.3, 0.2}, {})[0], -c.depth, 1e-15);
    EXPECT_NEAR(e.PointDepth({-c.depth, 0, 0}), c.depth, 1e-15);  // nearer the viewer behind
  }
}

TEST_F(ReliefEditorTest, ViewPositionsOfBothSides) {
  Start(ntHSpher, 9, 9);
  ReliefEditor& e = Ed();
  const Vec3 p{0.5, 0.25, -0.75};
  EXPECT_EQ(e.ToViewPos(p), (Vec2{0.25, 0.75}));
  EXPECT_EQ(e.PointDepth(p), 0.5);
  struct {
    Vec3 P;
    int X, Y;
  } tx[] = {{{0, -1, 1}, 0, 0}, {{0, 1, -1}, 1023, 1023}, {{0, 0, 0}, 512, 512}, {{0, 0.5, 0.5}, 767, 256}};
  for (auto& t : tx) {  // round((u + 1) / 2 * 1023): 511.5 goes to 512
    EXPECT_EQ(e.ToTextureGrid(t.P).x, t.X);
    EXPECT_EQ(e.ToTextureGrid(t.P).y, t.Y);
  }
  e.SideChange(1, 9);
  EXPECT_EQ(e.ToViewPos(p), (Vec2{-0.25, 0.75}));
  EXPECT_EQ(e.PointDepth(p), -0.5);
  EXPECT_EQ(e.ToTextureGrid({0, 1, -1}).x, 0);
}

// The top-right corner of the view is picture cell (255, 0); positions
// beyond the view read the border cells.
TEST_F(ReliefEditorTest, ToPointReadsTheCellUnderTheViewPosition) {
  Start(ntPlane1, 9, 9);
  std::fill(Layer(0), Layer(0) + kHeightCells, 0);
  Layer(0)[HeightData::Cell(255, 0)] = 255;
  Layer(0)[HeightData::Cell(128, 128)] = 51;
  EXPECT_EQ(Ed().ToPoint({1, -1}, {}), (Vec3{0.1, 1, 1}));
  EXPECT_EQ(Ed().ToPoint({1.7, -3}, {}), (Vec3{0.1, 1.7, 3}));
  // The centre of the view lies between cells 127 and 128: 127.5 rounds to 128.
  EXPECT_EQ(Ed().ToPoint({0, 0}, {}), (Vec3{Depth(set, 51), 0, 0}));
}

// The view's horizontal axis shows y, its vertical axis z: their object
// size factors stretch the view.
TEST_F(ReliefEditorTest, ZoomSetTakesTheSizeFactorsOfTheViewAxes) {
  doc->sizeFactor = {3, 2, 0.5};
  Start(ntPlane1, 9, 9);
  EXPECT_EQ(Ed().aspectX, 2);
  EXPECT_EQ(Ed().aspectY, 0.5);
  EXPECT_EQ(Ed().ScreenToViewPos(300 + 255, 200 + 255), (Vec2{0.5, 2}));
}

TEST_F(ReliefEditorTest, FlipInvertsTheActiveLayerAndTheGridFollows) {
  FillPattern(Layer(0));
  FillPattern(Layer(1), 100);
  Start(ntHSpher, 33, 33);
  auto start = std::make_unique<ControlGrid>(cs);
  std::vector<std::uint8_t> layer1(Layer(1), Layer(1) + kHeightCells);

  EXPECT_TRUE(prj.FlipHeightData());
  for (int x = 0; x < 256; x += 5)
    for (int y = 0; y < 256; y += 3) ASSERT_EQ(Layer(0)[HeightData::Cell(x, y)], 255 - Pattern(x, y));
  EXPECT_EQ(0, std::memcmp(Layer(1), layer1.data(), kHeightCells));
  for (int i = 1; i < 16; ++i)
    for (int j = 2; j <= 30; ++j) ASSERT_EQ(P(i, j)[0], Depth(set, 255 - Pattern(CellOf(P(i, j)[1]), CellOf(-P(i, j)[2]))));

  EXPECT_TRUE(prj.FlipHeightData());
  EXPECT_EQ(0, std::memcmp(start->points, cs.points, sizeof cs.points));

  // On the back side only layer 1 turns over.
  std::vector<std::uint8_t> layer0(Layer(0), Layer(0) + kHeightCells);
  prj.RotateObject();
  EXPECT_TRUE(prj.FlipHeightData());
  EXPECT_EQ(0, std::memcmp(Layer(0), layer0.data(), kHeightCells));
  EXPECT_EQ(Layer(1)[HeightData::Cell(3, 4)], 255 - Pattern(3, 4, 100));
}

// ---- Wrap ----

class ReliefWrap : public ReliefEditorTest {
 protected:
  // Background 10 with the rectangle x 40..200, y 60..180 at 200, without
  // the rows in `gap`.
  void Silhouette(int gapFrom = 1, int gapTo = 0) {
    std::fill(Layer(0), Layer(0) + kHeightCells, 10);
    for (int x = 40; x <= 200; ++x)
      for (int y = 60; y <= 180; ++y)
        if (y < gapFrom || y > gapTo) Layer(0)[HeightData::Cell(x, y)] = 200;
  }
  static double U(int cell) { return cell / 127.5 - 1; }
  // Point (i, j) of the 9 x 9 Plane at view (u, v) with its height under it.
  void ExpectAt(int i, int j, double u, double v) {
    EXPECT_EQ(P(i, j), (Vec3{Depth(set, H(0, u, v)), u, -v})) << i << "," << j;
  }
};

// Rows spread from the lowest foreground row (first range row) to the
// highest; in each, the columns from that row's first to its last
// foreground cell.
TEST_F(ReliefWrap, RangeFitsTheSilhouette) {
  doc->settings.FixedEdge = false;
  Silhouette();
  Start(ntPlane1, 9, 9);
  ASSERT_TRUE(prj.Wrap());
  const double vA = U(60), vB = U(180), uA = U(40), uB = U(200);
  for (int j = 0; j <= 8; ++j)
    for (int i = 0; i <= 8; ++i) ExpectAt(i, j, uB + (i / 8.0 - 1) * (uB - uA), vA + (1 - j / 8.0) * (vB - vA));
}

// "Fixed Edge" widens both ranges by a cell: the first and last range rows
// then fall on background rows, and collapse onto the middle of the
// foreground of the row next to them.
TEST_F(ReliefWrap, FixedEdgeCollapsesTheOuterRowsOntoTheirNeighbours) {
  Silhouette();
  Start(ntPlane1, 9, 9);
  ASSERT_TRUE(prj.Wrap());
  const double vA = U(59), vB = U(181), mid = 120 / 127.5 - 1;
  for (int i = 0; i <= 8; ++i) {
    ExpectAt(i, 0, mid, vB);
    ExpectAt(i, 8, mid, vA);
    ExpectAt(i, 4, U(201) + (i / 8.0 - 1) * (U(201) - U(39)), vA + (1 - 4 / 8.0) * (vB - vA));
  }
}

// A row of the range over a background row inside the silhouette goes to u = 0.
TEST_F(ReliefWrap, BackgroundRowInsideGoesToTheMiddle) {
  doc->settings.FixedEdge = false;
  Silhouette(101, 139);  // rows 101..139 empty; range row 4 lies over row 120
  Start(ntPlane1, 9, 9);
  ASSERT_TRUE(prj.Wrap());
  for (int i = 0; i <= 8; ++i) ExpectAt(i, 4, 0, U(60) + 0.5 * (U(180) - U(60)));
}

// A single non-black cell: the whole range collapses onto it.
TEST_F(ReliefWrap, SingleCellCollapsesTheRange) {
  doc->settings.FixedEdge = false;
  std::fill(Layer(0), Layer(0) + kHeightCells, 0);
  Layer(0)[HeightData::Cell(128, 128)] = 200;
  Start(ntSphere, 33, 33);
  ASSERT_TRUE(prj.Wrap());
  const double c = 128 / 127.5 - 1;
  for (int j = 2; j <= 30; ++j)
    for (int i = 0; i <= 26; ++i) ASSERT_EQ(P(i, j), (Vec3{Depth(set, 200), c, -c})) << i << "," << j;
}

TEST_F(ReliefWrap, UniformLayerChangesNothing) {
  std::fill(Layer(0), Layer(0) + kHeightCells, 37);
  Start(ntSphere, 33, 33);
  auto before = std::make_unique<ControlGrid>(cs);
  EXPECT_FALSE(prj.Wrap());
  EXPECT_EQ(0, std::memcmp(before->points, cs.points, sizeof cs.points));
}

// Height Pick: the cell under the pixel, the view clamped to its square.
TEST_F(ReliefEditorTest, HeightPickerReadsTheActiveLayer) {
  FillPattern(Layer(0));
  FillPattern(Layer(1), 100);
  Start(ntHSpher, 33, 33);
  EXPECT_EQ(Ed().HeightPicker(300, 200), Pattern(128, 128));
  EXPECT_EQ(Ed().HeightPicker(299, 200), Pattern(127, 128));
  EXPECT_EQ(Ed().HeightPicker(-50, 200), Pattern(0, 128));      // left of the view: column 0
  EXPECT_EQ(Ed().HeightPicker(900, -400), Pattern(255, 0));     // beyond the top right corner
  prj.RotateObject();
  EXPECT_EQ(Ed().HeightPicker(300 + 51, 200), Pattern(153, 128, 100));  // u = 0.2 over cell 153 of layer 1
}

}  // namespace
}  // namespace zolt::test
