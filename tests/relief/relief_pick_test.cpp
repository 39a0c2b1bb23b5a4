// Picking, selection, locks, write-back, snapping and the Edit Level
// relocation of the relief editor: all of them keep to the editable range.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <utility>

#include "relief_test_util.h"

namespace zolt::test {
namespace {

int Selected(const ControlGrid& cs) {
  int n = 0;
  for (int i = 0; i < cs.columns; ++i)
    for (int j = 0; j < cs.rows; ++j) n += cs.selected[CellIndex(i, j)];
  return n;
}

// On the 9 x 9 Plane point (i, j) sits on view (i / 4 - 1, 1 - j / 4):
// (3, 3) on pixel (236, 264), (4, 3) on (300, 264), 64 pixels apart.
TEST_F(ReliefEditorTest, PickPointNearestToTheViewerFirst) {
  doc->settings.PointerSize = 40;
  Start(ntPlane1, 9, 9);
  ASSERT_EQ(Px(3, 3), (Point{236, 264}));
  ASSERT_EQ(Px(4, 3), (Point{300, 264}));

  // Equal depths: the first in scan order (lower j, then lower i).
  EXPECT_TRUE(Ed().PickPoint(cs, 268, 232, false));  // (3,3), (4,3), (3,4), (4,4) all in reach
  EXPECT_TRUE(cs.selected[CellIndex(3, 3)]);
  EXPECT_EQ(Selected(cs), 1);

  // The higher relief under (4, 4) brings it nearer: it wins.
  Layer(0)[HeightData::Cell(CellOf(0), CellOf(0))] = 255;
  Ed().RebuildFromHeights(cs);
  EXPECT_TRUE(Ed().PickPoint(cs, 268, 232, false));
  EXPECT_TRUE(cs.selected[CellIndex(4, 4)]);
  EXPECT_FALSE(cs.selected[CellIndex(3, 3)]);  // a new pick without isMulti drops the rest
  EXPECT_TRUE(Ed().PickPoint(cs, Px(0, 0).x, Px(0, 0).y, true));
  EXPECT_EQ(Selected(cs), 2);
  EXPECT_FALSE(Ed().PickPoint(cs, 268, -100, false));  // nothing within 40 pixels
  EXPECT_EQ(Selected(cs), 2);
}

// On a screen of pixel ratio 2 the same view has twice the device pixels:
// the part of the plane in view stays (pan included, in every editor), the
// points lie twice as far apart, and a pick reaches "Pointer Size" logical
// pixels, that is twice as many device pixels.
TEST_F(ReliefEditorTest, PixelScaleKeepsTheViewAndScalesThePickReach) {
  Start(ntPlane1, 9, 9);
  prj.Editor(ntSphere).panX = 40;
  Ed().panX = 12;
  Ed().panY = -7;
  Ed().PrepareRedraw(600, 400);
  const Vec2 centre = Ed().ScreenToViewPos(300, 200);
  const Point a = Px(3, 3), b = Px(4, 3);
  ASSERT_EQ(b.x - a.x, 64);

  EXPECT_TRUE(prj.SetPixelScale(2));
  EXPECT_FALSE(prj.SetPixelScale(2));
  Ed().PrepareRedraw(1200, 800);
  EXPECT_EQ(Ed().panX, 24);
  EXPECT_EQ(Ed().panY, -14);
  EXPECT_EQ(prj.Editor(ntSphere).panX, 80);
  const Vec2 centre2 = Ed().ScreenToViewPos(600, 400);
  EXPECT_DOUBLE_EQ(centre2[0], centre[0]);
  EXPECT_DOUBLE_EQ(centre2[1], centre[1]);
  const Point p = Px(3, 3);
  EXPECT_EQ(Px(4, 3).x - p.x, 128);
  EXPECT_EQ(p.x - 600, 2 * (a.x - 300));

  ASSERT_EQ(set.PointerSize, 3);
  EXPECT_TRUE(Ed().PickPoint(cs, p.x + 6, p.y - 6, false));
  EXPECT_TRUE(cs.selected[CellIndex(3, 3)]);
  EXPECT_FALSE(Ed().PickPoint(cs, p.x + 7, p.y, false));
  EXPECT_FALSE(Ed().PickPoint(cs, p.x, p.y - 7, false));

  // Values no screen gives are kept within reason.
  EXPECT_FALSE(prj.SetPixelScale(std::nan("")));
  EXPECT_TRUE(prj.SetPixelScale(1e9));
  EXPECT_EQ(doc->pixelScale, 8);
  EXPECT_TRUE(prj.SetPixelScale(0));
  EXPECT_EQ(doc->pixelScale, 0.25);
}

// A point outside the range, or one whose column and row are both switched
// off, cannot be picked: the press starts a rubber band instead.
TEST_F(ReliefEditorTest, PressOnUnreachablePointStartsARubberBand) {
  Start(ntPlane2, 9, 9);
  P(0, 0) = {0, 1.0 / 6, -1.0 / 6};  // outside the range, away from every range point
  const Point out = Px(0, 0);
  Ed().MouseDown(cs, nullptr, mbLeft, {}, out.x, out.y);
  EXPECT_EQ(doc->ed.dragMode, -2);
  Ed().MouseUp(cs, nullptr, {}, out.x, out.y);
  EXPECT_EQ(Selected(cs), 0);

  const Point p = Px(4, 4);
  doc->ed.ColShow[4] = doc->ed.RowShow[4] = false;
  Ed().MouseDown(cs, nullptr, mbLeft, {}, p.x, p.y);
  EXPECT_EQ(doc->ed.dragMode, -2);
  Ed().MouseUp(cs, nullptr, {}, p.x, p.y);
  EXPECT_EQ(Selected(cs), 0);
  doc->ed.RowShow[4] = true;  // the row alone makes it reachable again
  EXPECT_TRUE(Ed().PickPoint(cs, p.x, p.y, false));
}

TEST_F(ReliefEditorTest, RubberBandSelectsTheRangeOnly) {
  Start(ntPlane2, 9, 9);
  Ed().CheckM(cs, -1000, -1000, 1000, 1000, false);
  EXPECT_EQ(Selected(cs), 49);
  for (int k = 0; k < 9; ++k) EXPECT_FALSE(cs.selected[CellIndex(0, k)] || cs.selected[CellIndex(k, 8)]);
  Ed().CheckM(cs, 0, 0, 1, 1, true);  // an empty band with Shift keeps the selection
  EXPECT_EQ(Selected(cs), 49);
}

// Normal 33 x 33: range columns 0..26, rows 2..30; column 32 is the seam
// copy of column 0.
TEST_F(ReliefEditorTest, SelectAllSelectReverseAndCounts) {
  Start(ntSphere, 33, 33);
  Ed().SelectAll(cs, true);
  for (int i = 0; i < 33; ++i)
    for (int j = 0; j < 33; ++j) {
      const bool expected = (i <= 26 || i == 32) && j >= 2 && j <= 30;
      ASSERT_EQ(cs.selected[CellIndex(i, j)], expected) << i << "," << j;
    }
  EXPECT_EQ(cs.Count, 27 * 29);
  EXPECT_EQ(Ed().EditCount(cs), 27 * 29 + 29);  // the seam copies too

  Ed().SelectAll(cs, false);
  EXPECT_EQ(Selected(cs), 0);
  EXPECT_EQ(Ed().EditCount(cs), 0);

  cs.selected[CellIndex(5, 5)] = true;
  cs.selected[CellIndex(30, 5)] = true;  // outside the range
  EXPECT_TRUE(Ed().SelectReverse(cs));
  EXPECT_FALSE(cs.selected[CellIndex(5, 5)]);
  EXPECT_FALSE(cs.selected[CellIndex(30, 5)]);
  EXPECT_TRUE(cs.selected[CellIndex(6, 5)]);
  EXPECT_EQ(cs.Count, 27 * 29 - 1);
}

TEST_F(ReliefEditorTest, LockReverseAndSetupKeepToTheRange) {
  Start(ntSphere, 33, 33);
  cs.locked[CellIndex(5, 5)] = true;
  cs.locked[CellIndex(30, 5)] = true;
  EXPECT_TRUE(Ed().LockReverse(cs));
  EXPECT_FALSE(cs.locked[CellIndex(5, 5)]);
  EXPECT_TRUE(cs.locked[CellIndex(6, 5)]);
  EXPECT_TRUE(cs.locked[CellIndex(30, 5)]);
  EXPECT_FALSE(cs.locked[CellIndex(6, 1)]);

  cs.selected[CellIndex(5, 5)] = true;
  cs.selected[CellIndex(30, 5)] = true;
  cs.selected[CellIndex(13, 0)] = true;  // a pole
  Ed().Setup(cs);
  EXPECT_TRUE(cs.selected[CellIndex(5, 5)]);
  EXPECT_FALSE(cs.selected[CellIndex(30, 5)]);
  EXPECT_FALSE(cs.selected[CellIndex(0, 0)]);
  EXPECT_EQ(cs.Count, 1);
}

// Moved positions of unlocked range points go back through ToPoint; locked
// points and points outside the range stay.
TEST_F(ReliefEditorTest, WriteBackViewPositionsMovesUnlockedRangePoints) {
  FillPattern(Layer(0));
  Start(ntPlane2, 9, 9);
  Ed().SaveDragStart(cs);
  auto& viewPos = doc->ed.viewPos;
  const Vec2 d{0.11, -0.07};
  const std::pair<int, int> moved[] = {{2, 2}, {3, 3}, {0, 0}};
  for (auto [i, j] : moved) viewPos[CellIndex(i, j)] = {viewPos[CellIndex(i, j)][0] + d[0], viewPos[CellIndex(i, j)][1] + d[1]};
  cs.locked[CellIndex(3, 3)] = true;
  const Vec3 p33 = P(3, 3), p00 = P(0, 0);
  Ed().WriteBackViewPositions(cs);
  const Vec2 q = viewPos[CellIndex(2, 2)];
  EXPECT_EQ(P(2, 2), (Vec3{Depth(set, H(0, q[0], q[1])), q[0], -q[1]}));
  EXPECT_EQ(P(3, 3), p33);
  EXPECT_EQ(P(0, 0), p00);
}

struct SnapCase {
  double spacing, q, snapped;
};

// The drag lattice: N = round(256 / spacing) - 1 steps across [-1, 1].
TEST_F(ReliefEditorTest, SnapViewPosToTheSculptMapLattice) {
  const SnapCase cases[] = {
      {1, 0, 128 / 255.0 * 2 - 1},  // round(127.5) = 128
      {1, -1, -1},
      {1, 1, 1},
      {1, 0.3, 166 / 255.0 * 2 - 1},  // 165.75
      {4, 0, 32 / 63.0 * 2 - 1},      // round(31.5) = 32
  };
  Start(ntPlane1, 9, 9);
  for (const SnapCase& c : cases) {
    doc->settings.GridSpacing = c.spacing;
    Vec2 q{c.q, c.q};
    Ed().SnapViewPos(q);
    EXPECT_DOUBLE_EQ(q[0], c.snapped) << c.spacing << " " << c.q;
    EXPECT_DOUBLE_EQ(q[1], c.snapped);
  }
}

// The View Grid lattice of step 8: 32 levels, only for selected unlocked points.
TEST_F(ReliefEditorTest, SnapPointsToTheViewGrid) {
  FillPattern(Layer(0));
  Start(ntPlane1, 9, 9);
  doc->settings.ViewGridStep = 8;
  for (int i = 0; i < 9; ++i) cs.selected[CellIndex(i, 5)] = true;
  cs.locked[CellIndex(4, 5)] = true;
  const Vec3 locked = P(4, 5), other = P(2, 2);
  Ed().SnapPoints(cs);
  for (int i = 0; i < 9; ++i) {
    if (i == 4) continue;
    for (double v : P(i, 5)) {
      const double level = (v + 1) / 2 * 31;
      EXPECT_NEAR(level, std::round(level), 1e-9) << i;
    }
  }
  EXPECT_EQ(P(1, 5)[1], RoundEvenD(31 * (-0.75 + 1) / 2) / 31 * 2 - 1);
  EXPECT_EQ(P(4, 5), locked);
  EXPECT_EQ(P(2, 2), other);
}

// ---- Edit Level relocation, level 2, on a 33 x 33 Plane ----

class ReliefRelocation : public ReliefEditorTest {
 protected:
  const Vec2 d{0.05, -0.03};
  void SetUp() override {
    Start(ntPlane1, 33, 33);
    doc->settings.EditLevel = 2;
    Ed().SaveDragStart(cs);
    ViewPos(2, 2) = {DragStart(2, 2)[0] + d[0], DragStart(2, 2)[1] + d[1]};  // the user moves (2, 2)
  }
  Vec2& ViewPos(int i, int j) { return doc->ed.viewPos[CellIndex(i, j)]; }
  Vec2& DragStart(int i, int j) { return doc->ed.dragStart[CellIndex(i, j)]; }
  // Outside the four blocks around (2, 2) nothing moves.
  void ExpectOthersStill() {
    for (int i = 0; i < 33; ++i)
      for (int j = 0; j < 33; ++j)
        if (i > 4 || j > 4) {
          ASSERT_EQ(ViewPos(i, j), DragStart(i, j)) << i << "," << j;
        }
  }
};

// The points between the even ones follow by linear interpolation: on the
// even lattice (i, j) moves by d (1 - |i - 2| / 2)(1 - |j - 2| / 2).
TEST_F(ReliefRelocation, ByLinear) {
  cs.locked[CellIndex(3, 1)] = true;
  Ed().RelocateLinear(cs);
  auto w = [](int k) { return 1 - std::abs(k - 2) / 2.0; };
  for (int i = 0; i <= 4; ++i)
    for (int j = 0; j <= 4; ++j) {
      if (i == 3 && j == 1) continue;
      EXPECT_NEAR(ViewPos(i, j)[0], DragStart(i, j)[0] + d[0] * w(i) * w(j), 1e-12) << i << "," << j;
      EXPECT_NEAR(ViewPos(i, j)[1], DragStart(i, j)[1] + d[1] * w(i) * w(j), 1e-12) << i << "," << j;
    }
  EXPECT_EQ(ViewPos(3, 1), DragStart(3, 1));  // locked
  ExpectOthersStill();
}

// The points between take the position of the even point at or below them:
// (1, 1) and (1, 2) that of (0, 0) and (0, 2), (3, 3) that of (2, 2).
TEST_F(ReliefRelocation, ByParent) {
  const Vec2 moved = ViewPos(2, 2);
  Ed().RelocateParent(cs);
  for (int i = 0; i <= 4; ++i)
    for (int j = 0; j <= 4; ++j) {
      const int pi = i & ~1, pj = j & ~1;
      const Vec2 parent = (pi == 2 && pj == 2) ? moved : DragStart(pi, pj);
      EXPECT_EQ(ViewPos(i, j), parent) << i << "," << j;
    }
  EXPECT_EQ(ViewPos(1, 2), DragStart(0, 2));
  ExpectOthersStill();
}

// Nothing moved: no block is relocated (the lattice's own positions stay exact).
TEST_F(ReliefRelocation, UnmovedBlocksStay) {
  ViewPos(2, 2) = DragStart(2, 2);
  Ed().RelocateLinear(cs);
  ExpectOthersStill();
  for (int i = 0; i <= 4; ++i)
    for (int j = 0; j <= 4; ++j) EXPECT_EQ(ViewPos(i, j), DragStart(i, j));
}

}  // namespace
}  // namespace zolt::test
