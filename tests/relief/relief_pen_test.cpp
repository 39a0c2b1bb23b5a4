// The height pens through the editor: the cell under the pointer, the layer
// of the side being edited, and the grid following at the release.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "relief_test_util.h"

namespace zolt::test {
namespace {

class ReliefPen : public ReliefEditorTest {
 protected:
  void Pen(int type, int width, int depth) {
    doc->settings.PenType = type;
    doc->settings.PenWidth[type] = width;
    doc->settings.PenDepth[type] = depth;
  }
  int Changed(int k, int from) {
    return static_cast<int>(std::count_if(Layer(k), Layer(k) + kHeightCells, [from](auto v) { return v != from; }));
  }
};

// Painting on the back side of a Half Sphere changes layer 1 only; the
// point over the painted cell rises at the release.
TEST_F(ReliefPen, BackSideStrokeChangesLayerOneOnly) {
  FillPattern(Layer(0));
  std::fill(Layer(1), Layer(1) + kHeightCells, 100);
  Start(ntHSpher, 33, 33);
  prj.RotateObject();
  Pen(1, 1, 10);
  const std::vector<std::uint8_t> front(Layer(0), Layer(0) + kHeightCells);
  ASSERT_EQ(Px(24, 16), (Point{300, 200}));  // the back view's centre: cell (128, 128)

  Ed().DrawDown(cs, nullptr, {}, 300, 200);
  Ed().DrawDrag(cs, nullptr, {}, 300, 200);
  EXPECT_EQ(P(24, 16)[0], -Depth(set, 100));  // not before the release
  Ed().DrawUp(cs, nullptr, {}, 300, 200);

  EXPECT_EQ(Layer(1)[HeightData::Cell(128, 128)], 110);
  EXPECT_EQ(Changed(1, 100), 1);
  EXPECT_TRUE(std::equal(front.begin(), front.end(), Layer(0)));
  EXPECT_EQ(P(24, 16)[0], -Depth(set, 110));
  EXPECT_EQ(P(23, 16)[0], -Depth(set, 100));
  EXPECT_EQ(doc->pen.StrokeMode, 0);
  EXPECT_EQ(std::count(doc->pen.PenMask.begin(), doc->pen.PenMask.end(), 1), 0);
}

// Pixel 299 lies over cell 127 (127.0), pixel 300 over 127.5, which rounds to 128.
TEST_F(ReliefPen, CellUnderThePointer) {
  Start(ntPlane1, 9, 9);
  Pen(0, 1, 7);
  Ed().DrawDown(cs, nullptr, {}, 299, 200);
  Ed().DrawUp(cs, nullptr, {}, 299, 200);
  EXPECT_EQ(Layer(0)[HeightData::Cell(127, 128)], 7);
  EXPECT_EQ(Changed(0, 100), 1);
}

// A stroke begun outside the view is not clamped there: its line enters the
// layer at the edge and runs to the pointer.
TEST_F(ReliefPen, StrokeFromOutsideEntersAtTheEdge) {
  Start(ntPlane1, 9, 9);
  Pen(0, 1, 0);
  Ed().DrawDown(cs, nullptr, {}, -1000, 200);
  Ed().DrawDrag(cs, nullptr, {}, 300, 200);
  Ed().DrawUp(cs, nullptr, {}, 300, 200);
  for (int x = 0; x <= 128; ++x) ASSERT_EQ(Layer(0)[HeightData::Cell(x, 128)], 0) << x;
  EXPECT_EQ(Changed(0, 100), 129);
  EXPECT_EQ(P(4, 4)[0], Depth(set, 0));    // over cell (128, 128)
  EXPECT_EQ(P(5, 4)[0], Depth(set, 100));  // over cell (159, 128)
}

}  // namespace
}  // namespace zolt::test
