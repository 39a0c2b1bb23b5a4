// A whole drag gesture on a Normal project: the moved point and the points
// the Edit Level relocation moves with it go back into the grid through
// ToPoint, and the settling rebuilds the shape around them.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "relief_test_util.h"

namespace zolt::test {
namespace {

TEST_F(ReliefEditorTest, DragOfARangePointIsWrittenBackAndSettled) {
  FillPattern(Layer(0));
  Start(ntSphere, 33, 33);
  ASSERT_EQ(set.EditLevel, 2);      // the defaults: level 2, relocation by Linear
  ASSERT_EQ(set.RearrangeType, 1);
  auto before = std::make_unique<ControlGrid>(cs);
  auto view = [](const Vec3& p) { return Vec2{p[1], -p[2]}; };

  // Point (26, 10), on the last relief column, moved 20 pixels left and 15 up.
  const Point from = Px(26, 10), to{from.x - 20, from.y - 15};
  const Vec2 d = Ed().ScreenDelta(from.x, from.y, to.x, to.y);
  Ed().MouseDown(cs, nullptr, mbLeft, {}, from.x, from.y);
  EXPECT_EQ(doc->ed.dragMode, 0);
  Ed().MouseDrag(cs, nullptr, {}, from.x - 10, from.y - 7);
  EXPECT_EQ(P(26, 10), before->P(26, 10));  // the points follow at the release
  EXPECT_FALSE(Ed().MouseUp(cs, nullptr, {}, to.x, to.y));
  EXPECT_EQ(doc->ed.dragMode, -1);
  EXPECT_EQ(cs.Count, 1);
  EXPECT_TRUE(cs.selected[CellIndex(26, 10)]);

  const Vec2 q = view(before->P(26, 10));
  EXPECT_EQ(view(P(26, 10)), (Vec2{q[0] + d[0], q[1] + d[1]}));
  // The relocation moves the points around it by d (1 - |di| / 2)(1 - |dj| / 2);
  // every written-back point takes the depth of the cell under its new place.
  auto w = [](int k) { return 1 - std::abs(k) / 2.0; };
  for (int i = 24; i <= 26; ++i)
    for (int j = 8; j <= 12; ++j) {
      const Vec2 b = view(before->P(i, j)), now = view(P(i, j));
      EXPECT_NEAR(now[0], b[0] + d[0] * w(i - 26) * w(j - 10), 1e-12) << i << "," << j;
      EXPECT_NEAR(now[1], b[1] + d[1] * w(i - 26) * w(j - 10), 1e-12) << i << "," << j;
      EXPECT_EQ(P(i, j)[0], Depth(set, H(0, now[0], now[1]))) << i << "," << j;
    }
  EXPECT_NE(P(26, 10)[0], before->P(26, 10)[0]);

  // The closing columns of row 10 follow the moved point.
  const double f = FloorOf(set), b = BackOf(set);
  EXPECT_EQ(P(27, 10), (Vec3{f, P(26, 10)[1], P(26, 10)[2]}));
  EXPECT_EQ(P(28, 10), (Vec3{b, P(26, 10)[1], P(26, 10)[2]}));
  EXPECT_EQ(P(29, 10), (Vec3{b, P(13, 10)[1], P(13, 10)[2]}));
  for (int j = 0; j < 33; ++j) EXPECT_EQ(P(32, j), P(0, j));
  for (int i = 0; i <= 26; ++i)
    for (int j = 0; j < 33; ++j)
      if (i < 24 || j < 8 || j > 12) {
        ASSERT_EQ(P(i, j), before->P(i, j)) << i << "," << j;
      }
}

// Edit Level Middle and Far: the release leaves the blocks around the
// dragged point as the relocation makes them for the point's final place,
// whatever way the drag went there.
TEST_F(ReliefEditorTest, EditLevelReleaseDependsOnlyOnTheFinalPlace) {
  for (int level : {2, 4}) {
    SCOPED_TRACE(level);
    doc->settings.EditLevel = level;
    // Point (12, 12) is a corner of the blocks of both levels.
    auto drag = [&](std::initializer_list<Point> path) {
      FillPattern(Layer(0));
      Start(ntSphere, 33, 33);
      const Point from = Px(12, 12);
      Ed().MouseDown(cs, nullptr, mbLeft, {}, from.x, from.y);
      Point last = from;
      for (Point d : path) {
        last = {from.x + d.x, from.y + d.y};
        Ed().MouseDrag(cs, nullptr, {}, last.x, last.y);
      }
      Ed().MouseUp(cs, nullptr, {}, last.x, last.y);
      return std::make_unique<ControlGrid>(cs);
    };
    auto same = [](const ControlGrid& a, const ControlGrid& b) {
      for (int i = 0; i < 33; ++i)
        for (int j = 0; j < 33; ++j)
          if (a.P(i, j) != b.P(i, j)) return testing::AssertionFailure() << "point " << i << "," << j;
      return testing::AssertionSuccess();
    };
    FillPattern(Layer(0));
    Start(ntSphere, 33, 33);
    const auto before = std::make_unique<ControlGrid>(cs);
    // Away and back: every point where it was.
    EXPECT_TRUE(same(*drag({{30, 20}, {-9, 14}, {0, 0}}), *before));
    // A detour and a straight move to the same place: the same grid.
    const auto straight = drag({{17, -11}});
    EXPECT_FALSE(same(*straight, *before));
    EXPECT_TRUE(same(*drag({{-30, 25}, {40, 4}, {17, -11}}), *straight));
  }
}

}  // namespace
}  // namespace zolt::test
