// The relief editor's edit operations on real project types: Align, Rotate
// and Magnet in the view with the relief height at the new places, the
// editable range, locks, Equal Columns' result, the settling afterwards,
// blocks across the seam of a Half Cylinder's back side, and Smooth with the
// "Gauss Radius" setting.
//
// Front projection: a point at view (u, v) is (depth(h), u, -v), h the height
// of layer 0 under it; back: (-depth(h), -u, -v) with layer 1.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <memory>
#include <numbers>
#include <vector>

#include "equal_arc.h"
#include "equal_intervals.h"
#include "grid_init.h"
#include "relief_test_util.h"
#include "smooth.h"

namespace zolt::test {
namespace {

class ZoltEditTest : public ReliefEditorTest {
 protected:
  void SetUp() override {
    FillPattern(Layer(0));
    FillPattern(Layer(1), 100);
  }
  bool Back() { return Ed().CModeIndex == 1; }
  // The view position of a point on the current side.
  Vec2 View(const Vec3& P) { return Back() ? Vec2{-P[1], -P[2]} : Vec2{P[1], -P[2]}; }
  // The settled point at view position q on the current side.
  Vec3 At(const Vec2& q) {
    if (Back()) return {-Depth(set, H(1, q[0], q[1])), -q[0], -q[1]};
    return {Depth(set, H(0, q[0], q[1])), q[0], -q[1]};
  }
  Vec3 Settled(const Vec3& P) { return At(View(P)); }

  void Select(std::initializer_list<std::pair<int, int>> pts, std::initializer_list<std::pair<int, int>> locks = {}) {
    for (auto [i, j] : pts) cs.selected[CellIndex(i, j)] = true;
    for (auto [i, j] : locks) cs.locked[CellIndex(i, j)] = true;
    Ed().SettleSelection(cs);
    Ed().SetRangeBox(cs, true);
  }
  void SelectBlock(const std::vector<int>& is, const std::vector<int>& js) {
    for (int i : is)
      for (int j : js) cs.selected[CellIndex(i, j)] = true;
    Ed().SettleSelection(cs);
    Ed().SetRangeBox(cs, true);
  }
  // Moves the points of the range off their even spread (in the view) and
  // settles the grid, so that equalising shows.
  void Jitter() {
    for (int j = Ed().range.j0; j <= Ed().range.j1; ++j)
      for (int i = Ed().range.i0; i <= Ed().range.i1; ++i) {
        P(i, j)[1] += 0.02 * std::sin(1.7 * i + 2.3 * j);
        P(i, j)[2] += 0.02 * std::cos(0.9 * i - 1.3 * j);
      }
    Ed().SettlePoints(cs);
    Ed().SetRangeBox(cs, true);
  }
  std::unique_ptr<ControlGrid> Snapshot() const { return std::make_unique<ControlGrid>(cs); }
  void ExpectGrid(const ControlGrid& want, const char* what) {
    for (int i = 0; i < cs.columns; ++i)
      for (int j = 0; j < cs.rows; ++j)
        for (int a = 0; a < 3; ++a)
          ASSERT_NEAR(cs.P(i, j)[a], want.P(i, j)[a], 1e-12) << what << " (" << i << ", " << j << ") axis " << a;
  }
  // The bounding box of the selected points' view positions.
  void ExpectRangeBox(const char* what) {
    double x0 = 2, y0 = 2, x1 = -2, y1 = -2;
    for (int i = 0; i < cs.columns; ++i)
      for (int j = 0; j < cs.rows; ++j)
        if (cs.selected[CellIndex(i, j)]) {
          const Vec2 q = View(P(i, j));
          x0 = std::min(x0, q[0]), y0 = std::min(y0, q[1]), x1 = std::max(x1, q[0]), y1 = std::max(y1, q[1]);
        }
    EXPECT_EQ(doc->ed.rangeBox.r00, (Vec2{x0, y0})) << what;
    EXPECT_EQ(doc->ed.rangeBox.r11, (Vec2{x1, y1})) << what;
  }
};

// ---- Align, Rotate, Magnet ----

struct PlaceOp {
  const char* name;
  std::function<bool(ReliefEditor&, ControlGrid&)> run;
  std::function<Vec2(Vec2 q, Vec2 pivot)> place;  // the new view position
};

const double kA = 30 * std::numbers::pi / 180;
const PlaceOp kPlaceOps[] = {
    {"Horizontal Align", [](ReliefEditor& e, ControlGrid& c) { return e.EditAlign(c, 1); },
     [](Vec2 q, Vec2 pivot) { return Vec2{q[0], pivot[1]}; }},
    {"Vertical Align", [](ReliefEditor& e, ControlGrid& c) { return e.EditAlign(c, 0); },
     [](Vec2 q, Vec2 pivot) { return Vec2{pivot[0], q[1]}; }},
    {"Rotate 30", [](ReliefEditor& e, ControlGrid& c) { return e.EditRotate(c, 30); },
     [](Vec2 q, Vec2 pivot) {
       const double dx = q[0] - pivot[0], dy = q[1] - pivot[1];
       return Vec2{pivot[0] + dx * std::cos(kA) - dy * std::sin(kA), pivot[1] + dx * std::sin(kA) + dy * std::cos(kA)};
     }},
    {"Magnet", [](ReliefEditor& e, ControlGrid& c) { return e.EditMagnet(c); }, [](Vec2, Vec2 pivot) { return pivot; }},
};

// Normal, 33 x 33: range columns 0..26, rows 2..30. A selected point on
// column 0 has its seam copy on column 32; (7, 9) is locked.
TEST_F(ZoltEditTest, AlignRotateAndMagnetMoveTheSelectionInTheView) {
  for (const PlaceOp& op : kPlaceOps) {
    Start(ntSphere, 33, 33);
    Select({{10, 14}, {7, 9}, {14, 12}, {12, 20}, {0, 16}}, {{7, 9}});
    auto before = Snapshot();
    const Vec2 pivot = doc->ed.rangeBox.pivot;
    ASSERT_TRUE(op.run(Ed(), cs)) << op.name;
    for (int i = 0; i <= 26; ++i)
      for (int j = 2; j <= 30; ++j) {
        const int k = CellIndex(i, j);
        const Vec3 want = cs.selected[k] && !cs.locked[k] ? At(op.place(View(before->P(i, j)), pivot)) : before->P(i, j);
        for (int a = 0; a < 3; ++a) ASSERT_NEAR(P(i, j)[a], want[a], 1e-12) << op.name << " (" << i << ", " << j << ")";
      }
    for (int j = 0; j < 33; ++j) ASSERT_EQ(P(32, j), P(0, j)) << op.name << " seam " << j;
    ExpectRangeBox(op.name);
  }
}

// Points outside the editable range never move, selected or not: the back
// half of a Half Sphere seen from the front.
TEST_F(ZoltEditTest, OnlyTheEditableRangeMoves) {
  const std::function<bool(ReliefEditor&, ControlGrid&)> ops[] = {
      kPlaceOps[0].run, kPlaceOps[2].run, kPlaceOps[3].run, [](ReliefEditor& e, ControlGrid& c) { return e.EditEQColumn(c); }};
  for (const auto& op : ops) {
    Start(ntHSpher, 33, 33);
    ASSERT_EQ(Ed().range.i1, 16);
    Select({{2, 10}, {5, 10}, {11, 10}, {8, 12}});
    cs.selected[CellIndex(20, 10)] = true;  // past the range, as a stale selection would be
    auto before = Snapshot();
    ASSERT_TRUE(op(Ed(), cs));
    EXPECT_EQ(P(20, 10), before->P(20, 10));
    EXPECT_NE(P(5, 10), before->P(5, 10));
  }
}

// ---- Equal Columns ----

TEST_F(ZoltEditTest, EqualColumnsNeedsThreePointsOnALine) {
  Start(ntSphere, 33, 33);
  Jitter();
  for (int j = 5; j <= 8; ++j) cs.selected[CellIndex(2, j)] = cs.selected[CellIndex(9, j)] = true;
  Select({});
  // A point off its relief height shows whether the grid was settled.
  P(5, 20)[0] = 0.9;
  auto before = Snapshot();
  EXPECT_FALSE(Ed().EditEQColumnCan(cs));
  EXPECT_FALSE(Ed().EditEQColumn(cs));
  EXPECT_EQ(std::memcmp(before->points, cs.points, sizeof cs.points), 0);

  // A third point on line 6, locked: it moves all the same, to the middle
  // of the line's ends in the view, at the relief height there.
  Select({{5, 6}}, {{5, 6}});
  before = Snapshot();
  EXPECT_TRUE(Ed().EditEQColumnCan(cs));
  EXPECT_TRUE(Ed().EditEQColumn(cs));
  const Vec2 a = View(before->P(2, 6)), b = View(before->P(9, 6));
  const Vec3 want = At({(a[0] + b[0]) / 2, (a[1] + b[1]) / 2});
  for (int k = 0; k < 3; ++k) EXPECT_NEAR(P(5, 6)[k], want[k], 1e-12);
  EXPECT_EQ(P(5, 20), Settled(before->P(5, 20)));  // settled this time
  for (int j : {5, 7, 8})
    for (int i : {2, 9}) EXPECT_EQ(P(i, j), before->P(i, j));
}

// ---- Equal Intervals, Equal Distance, Smooth ----

struct GridOp {
  const char* name;
  std::function<bool(ReliefEditor&, ControlGrid&)> run, can;
  std::function<void(ControlGrid&)> generic;  // the grid-generic algorithm
};

const GridOp kBlockOps[] = {
    {"Equal Intervals", [](ReliefEditor& e, ControlGrid& c) { return e.EditEQLine(c); },
     [](ReliefEditor& e, ControlGrid& c) { return e.EditEQLineCan(c); }, [](ControlGrid& c) { EQLineApply(c); }},
    {"Equal Distance", [](ReliefEditor& e, ControlGrid& c) { return e.EditEQDist(c); },
     [](ReliefEditor& e, ControlGrid& c) { return e.EditEQDistCan(c); }, [](ControlGrid& c) { EQDistApply(c); }},
};

// Plane, 9 x 9: the block's result (locked point kept) with the relief
// heights under the new places; a hole makes no block and changes nothing.
TEST_F(ZoltEditTest, BlockOperationsOnAPlane) {
  for (const GridOp& op : kBlockOps) {
    Start(ntPlane1, 9, 9);
    Jitter();
    SelectBlock({2, 3, 4, 5}, {3, 4, 5, 6});
    cs.locked[CellIndex(3, 4)] = true;
    auto want = Snapshot();
    op.generic(*want);
    for (int i = 0; i < 9; ++i)
      for (int j = 0; j < 9; ++j) want->P(i, j) = Settled(want->P(i, j));
    ASSERT_TRUE(op.can(Ed(), cs)) << op.name;
    ASSERT_TRUE(op.run(Ed(), cs)) << op.name;
    ExpectGrid(*want, op.name);

    cs.selected[CellIndex(3, 5)] = false;
    Select({});
    P(7, 7)[0] = 0.9;
    auto before = Snapshot();
    EXPECT_FALSE(op.can(Ed(), cs)) << op.name;
    EXPECT_FALSE(op.run(Ed(), cs)) << op.name;
    EXPECT_EQ(std::memcmp(before->points, cs.points, sizeof cs.points), 0) << op.name;
  }
}

// Half Cylinder, back side (columns 16..32): a block over columns 30, 31 and
// the seam column 32 = 0 (i0 = 30, i1 = 0). The seam column's inner points
// are equalised too, and column 0 follows column 32.
TEST_F(ZoltEditTest, BlockAcrossTheSeamOfAHalfCylindersBackSide) {
  doc->settings.FixedEdge = false;
  for (const GridOp& op : kBlockOps) {
    Start(ntHCylin, 33, 33);
    ASSERT_TRUE(prj.RotateObject());
    ASSERT_EQ(Ed().range.i0, 16);
    Jitter();
    SelectBlock({30, 31, 32}, {10, 11, 12, 13});
    ASSERT_TRUE(cs.selected[CellIndex(0, 11)]);
    const std::optional<SelectionBlock> blk = EQBlockFind(cs);
    ASSERT_TRUE(blk);
    EXPECT_EQ(blk->i0, 30);
    EXPECT_EQ(blk->i1, 0);
    EXPECT_EQ(EQBlockStepsI(cs, *blk), 2);
    auto before = Snapshot();
    auto want = Snapshot();
    op.generic(*want);
    for (int i = 16; i <= 32; ++i)
      for (int j = 0; j < 33; ++j) want->P(i, j) = Settled(want->P(i, j));
    for (int j = 0; j < 33; ++j) want->P(0, j) = want->P(32, j);
    ASSERT_TRUE(op.can(Ed(), cs)) << op.name;
    ASSERT_TRUE(op.run(Ed(), cs)) << op.name;
    ExpectGrid(*want, op.name);
    EXPECT_NE(P(32, 11), before->P(32, 11)) << op.name;
    EXPECT_EQ(P(0, 11), P(32, 11)) << op.name;
  }
}

TEST_F(ZoltEditTest, SmoothWithTheGaussRadiusSetting) {
  struct Case {
    const char* name;
    int fir;
    double radius;
  } cases[] = {{"Gauss 1.5", firGauss, 1.5}, {"Gauss 0.5", firGauss, 0.5}, {"Moving Average", firMovingAverage, 1.5},
               {"Horizontal", firHorizontal, 1.5}, {"Vertical", firVertical, 1.5}};
  for (const Case& c : cases) {
    doc->settings.GaussRadius = c.radius;
    Start(ntPlane1, 9, 9);
    Jitter();
    SelectBlock({0, 1, 2, 3, 4}, {2, 3, 4, 5});
    cs.locked[CellIndex(2, 3)] = true;
    auto want = Snapshot();
    SmoothPoints(*want, c.fir, c.radius);
    for (int i = 0; i < 9; ++i)
      for (int j = 0; j < 9; ++j) want->P(i, j) = Settled(want->P(i, j));
    ASSERT_TRUE(Ed().EditSmooth(cs, c.fir)) << c.name;
    ExpectGrid(*want, c.name);
  }
}

TEST_F(ZoltEditTest, SmoothThatChangesNothing) {
  Start(ntPlane1, 9, 9);
  Jitter();
  // One selected point: nothing, not even the settling.
  Select({{4, 4}});
  P(7, 7)[0] = 0.9;
  auto before = Snapshot();
  EXPECT_FALSE(Ed().EditSmooth(cs, firMovingAverage));
  EXPECT_FALSE(Ed().EditSmooth(cs, 4));  // no such kernel
  EXPECT_EQ(std::memcmp(before->points, cs.points, sizeof cs.points), 0);
  // "Gauss Radius" 0: the points stay where they are.
  doc->settings.GaussRadius = 0;
  SelectBlock({2, 3, 4}, {2, 3, 4});
  before = Snapshot();
  EXPECT_TRUE(Ed().EditSmooth(cs, firGauss));
  for (int i = 2; i <= 4; ++i)
    for (int j = 2; j <= 4; ++j) EXPECT_EQ(P(i, j), before->P(i, j));
}

}  // namespace
}  // namespace zolt::test
