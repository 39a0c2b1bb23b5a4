// The grid each project type builds for a new project: range, seams, poles,
// closing columns, borders and depths, against the formulas, on a heights
// pattern in which every cell differs from its neighbours.
//
// Front projection: a point at view (u, v) with height h under it is
// (x, y, z) = (depth(h), u, -v).
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

#include "error.h"
#include "grid_init.h"
#include "relief_test_util.h"

namespace zolt::test {
namespace {

struct GridSize {
  int I, J;
};
const GridSize kSizes[] = {{9, 9}, {33, 33}, {65, 17}, {257, 257}};
std::string SizeName(const ::testing::TestParamInfo<GridSize>& p) {
  return std::to_string(p.param.I) + "x" + std::to_string(p.param.J);
}

class ProjectTypes : public ReliefEditorTest, public ::testing::WithParamInterface<GridSize> {
 protected:
  int I = GetParam().I, J = GetParam().J;
  void SetUp() override {
    FillPattern(Layer(0));
    FillPattern(Layer(1), 100);
  }
  void ExpectRange(int i0, int i1, int j0, int j1) {
    EXPECT_EQ(Ed().range.i0, i0);
    EXPECT_EQ(Ed().range.i1, i1);
    EXPECT_EQ(Ed().range.j0, j0);
    EXPECT_EQ(Ed().range.j1, j1);
  }
  // The relief point of the front side over (u, v), reading layer 0.
  Vec3 Relief(double u, double v) { return {Depth(set, H(0, u, v)), u, -v}; }
  // The back relief at (y, z): seen from behind the view shows (-y, -z) and
  // the relief rises along -x.
  Vec3 Back(double y, double z) { return {-Depth(set, H(1, -y, -z)), y, z}; }
};

using NormalLayout = ProjectTypes;
using PlaneLayout = ProjectTypes;
using PlaneBorderLayout = ProjectTypes;
using HalfSphereLayout = ProjectTypes;
using HalfCylinderLayout = ProjectTypes;

//   columns 0 .. c relief | c+1 floor | c+2, c+3, c+4 back under c, m, 0 |
//   c+5 floor under 0 | c+6 seam; rows 2 .. J-3 relief, 1 and J-2 at the
//   floor, 0 and J-1 the poles under m
TEST_P(NormalLayout, SlabAroundTheRelief) {
  Start(ntSphere, I, J);
  const int c = I - 7, m = c / 2, j0 = 2, j1 = J - 3;
  const double f = FloorOf(set), b = BackOf(set);
  ExpectRange(0, c, j0, j1);
  EXPECT_EQ(cs.stitch, stitchSphere);
  EXPECT_EQ(Ed().side, 0);
  auto y = [&](int i) { return EvenU(i, 0, c); };
  auto z = [&](int j) { return -EvenV(j, j0, j1); };
  ASSERT_EQ(y(m), 0.0);

  for (int j = j0; j <= j1; ++j)
    for (int i = 0; i <= c; ++i) {
      ASSERT_EQ(P(i, j), Relief(y(i), -z(j))) << i << "," << j;
      // The columns sample the picture at every 255 / c-th cell.
      ASSERT_NEAR(CellOf(y(i)), 255.0 * i / c, 0.5);
    }
  for (int n = 0; n < I; ++n) {
    ASSERT_EQ(P(n, 0), (Vec3{f, 0, -1})) << n;
    ASSERT_EQ(P(n, J - 1), (Vec3{f, 0, 1})) << n;
  }
  for (int j = j0; j <= j1; ++j) {
    ASSERT_EQ(P(c + 1, j), (Vec3{f, 1, z(j)})) << j;
    ASSERT_EQ(P(c + 2, j), (Vec3{b, 1, z(j)})) << j;
    ASSERT_EQ(P(c + 3, j), (Vec3{b, 0, z(j)})) << j;
    ASSERT_EQ(P(c + 4, j), (Vec3{b, -1, z(j)})) << j;
    ASSERT_EQ(P(c + 5, j), (Vec3{f, -1, z(j)})) << j;
  }
  for (int i = 0; i <= c; ++i) {
    ASSERT_EQ(P(i, 1), (Vec3{f, y(i), -1})) << i;
    ASSERT_EQ(P(i, J - 2), (Vec3{f, y(i), 1})) << i;
  }
  // Corners of the closing columns: floor, then halfway between the pole
  // (f, 0) and the back wall, then floor again.
  const double fb = (f + b) / 2;
  const Vec3 row1[] = {{f, 1, -1}, {fb, 0.5, -1}, {fb, 0, -1}, {fb, -0.5, -1}, {f, -1, -1}};
  for (int k = 0; k < 5; ++k) {
    EXPECT_EQ(P(c + 1 + k, 1), row1[k]) << k;
    EXPECT_EQ(P(c + 1 + k, J - 2), (Vec3{row1[k][0], row1[k][1], 1})) << k;
  }
  for (int j = 0; j < J; ++j) ASSERT_EQ(P(I - 1, j), P(0, j)) << j;
}

TEST_P(PlaneLayout, WholeGridIsTheRelief) {
  Start(ntPlane1, I, J);
  ExpectRange(0, I - 1, 0, J - 1);
  EXPECT_EQ(cs.stitch, stitchPlane);
  for (int j = 0; j < J; ++j)
    for (int i = 0; i < I; ++i) {
      const double u = EvenU(i, 0, I - 1), v = EvenV(j, 0, J - 1);
      ASSERT_EQ(P(i, j), Relief(u, v)) << i << "," << j;
      ASSERT_NEAR(CellOf(u), 255.0 * i / (I - 1), 0.5);
      ASSERT_NEAR(CellOf(v), 255.0 * (J - 1 - j) / (J - 1), 0.5);
    }
}

// The outer ring lies under the ring inside it, at the back b.
TEST_P(PlaneBorderLayout, RingFoldedDownToTheBack) {
  Start(ntPlane2, I, J);
  ExpectRange(1, I - 2, 1, J - 2);
  EXPECT_EQ(cs.stitch, stitchPlane);
  const double b = BackOf(set);
  auto y = [&](int i) { return EvenU(i, 1, I - 2); };
  auto z = [&](int j) { return -EvenV(j, 1, J - 2); };
  for (int j = 1; j <= J - 2; ++j)
    for (int i = 1; i <= I - 2; ++i) ASSERT_EQ(P(i, j), Relief(y(i), -z(j))) << i << "," << j;
  for (int j = 1; j <= J - 2; ++j) {
    ASSERT_EQ(P(0, j), (Vec3{b, -1, z(j)}));
    ASSERT_EQ(P(I - 1, j), (Vec3{b, 1, z(j)}));
  }
  for (int i = 1; i <= I - 2; ++i) {
    ASSERT_EQ(P(i, 0), (Vec3{b, y(i), -1}));
    ASSERT_EQ(P(i, J - 1), (Vec3{b, y(i), 1}));
  }
  EXPECT_EQ(P(0, 0), (Vec3{b, -1, -1}));
  EXPECT_EQ(P(0, J - 1), (Vec3{b, -1, 1}));
  EXPECT_EQ(P(I - 1, 0), (Vec3{b, 1, -1}));
  EXPECT_EQ(P(I - 1, J - 1), (Vec3{b, 1, 1}));
  int atBack = 0;
  for (int i = 0; i < I; ++i)
    for (int j = 0; j < J; ++j) atBack += (i == 0 || j == 0 || i == I - 1 || j == J - 1) && P(i, j)[0] == b;
  EXPECT_EQ(atBack, 2 * I + 2 * J - 4);
}

// Side 0 (columns 0 .. a) carries the front relief; columns a+1 .. I-2 the
// back relief of layer 1, their view positions running from u = 1 back to
// -1 so that the back side, seen from behind, spreads evenly.
TEST_P(HalfSphereLayout, FrontReliefBackReliefAndPoles) {
  Start(ntHSpher, I, J);
  const int a = (I - 1) / 2, j0 = 2, j1 = J - 3;
  const double f = FloorOf(set);
  ExpectRange(0, a, j0, j1);
  EXPECT_EQ(cs.stitch, stitchSphere);
  EXPECT_EQ(Ed().CModeIndex, 0);
  EXPECT_EQ(Ed().side, 0);
  ASSERT_TRUE(set.FixedEdge);
  auto z = [&](int j) { return -EvenV(j, j0, j1); };
  for (int j = j0; j <= j1; ++j) {
    for (int i = 0; i <= a; ++i) {
      Vec3 e = Relief(EvenU(i, 0, a), -z(j));
      if (i == 0 || i == a) e[0] = f;  // "Fixed Edge": the sides meet at the floor
      ASSERT_EQ(P(i, j), e) << i << "," << j;
    }
    for (int i = a + 1; i <= I - 2; ++i) ASSERT_EQ(P(i, j), Back(1 - 2.0 * (i - a) / a, z(j))) << i << "," << j;
  }
  // Poles: the mean view position of the first / last relief row, at the floor.
  double meanY = 0;
  for (int i = 0; i <= a; ++i) meanY += EvenU(i, 0, a);
  meanY /= a + 1;
  for (int n = 0; n < I; ++n) {
    ASSERT_EQ(P(n, 0), (Vec3{f, meanY, -1})) << n;
    ASSERT_EQ(P(n, J - 1), (Vec3{f, meanY, 1})) << n;
  }
  for (int i = 0; i < I; ++i) {
    ASSERT_EQ(P(i, 1), (Vec3{(f + P(i, 2)[0]) / 2, (meanY + P(i, 2)[1]) / 2, -1})) << i;
    ASSERT_EQ(P(i, J - 2), (Vec3{(f + P(i, J - 3)[0]) / 2, (meanY + P(i, J - 3)[1]) / 2, 1})) << i;
  }
  for (int j = 0; j < J; ++j) ASSERT_EQ(P(I - 1, j), P(0, j)) << j;
}

TEST_P(HalfCylinderLayout, FrontReliefAndBackRelief) {
  Start(ntHCylin, I, J);
  const int a = (I - 1) / 2;
  const double f = FloorOf(set);
  ExpectRange(0, a, 0, J - 1);
  EXPECT_EQ(cs.stitch, stitchCylinder);
  auto z = [&](int j) { return -EvenV(j, 0, J - 1); };
  for (int j = 0; j < J; ++j) {
    for (int i = 0; i <= a; ++i) {
      Vec3 e = Relief(EvenU(i, 0, a), -z(j));
      if (i == 0 || i == a || j == 0 || j == J - 1) e[0] = f;  // "Fixed Edge": seams and rims at the floor
      ASSERT_EQ(P(i, j), e) << i << "," << j;
    }
    for (int i = a + 1; i <= I - 2; ++i) {
      Vec3 e = Back(1 - 2.0 * (i - a) / a, z(j));
      if (j == 0 || j == J - 1) e[0] = f;  // the rims of the back too
      ASSERT_EQ(P(i, j), e) << i << "," << j;
    }
    ASSERT_EQ(P(I - 1, j), P(0, j)) << j;
  }
}

INSTANTIATE_TEST_SUITE_P(Sizes, NormalLayout, ::testing::ValuesIn(kSizes), SizeName);
INSTANTIATE_TEST_SUITE_P(Sizes, PlaneLayout, ::testing::ValuesIn(kSizes), SizeName);
INSTANTIATE_TEST_SUITE_P(Sizes, PlaneBorderLayout, ::testing::ValuesIn(kSizes), SizeName);
INSTANTIATE_TEST_SUITE_P(Sizes, HalfSphereLayout, ::testing::ValuesIn(kSizes), SizeName);
INSTANTIATE_TEST_SUITE_P(Sizes, HalfCylinderLayout, ::testing::ValuesIn(kSizes), SizeName);

// With the default thickness a black picture gives a slab 0.1 thick whose
// front is flat at x = 0.
TEST_F(ReliefEditorTest, NormalBlackPictureIsAFlatSlab) {
  std::fill(Layer(0), Layer(0) + kHeightCells, 0);
  Start(ntSphere, 33, 33);
  double lo = 2, hi = -2;
  for (int i = 0; i < 33; ++i)
    for (int j = 0; j < 33; ++j) lo = std::min(lo, P(i, j)[0]), hi = std::max(hi, P(i, j)[0]);
  EXPECT_EQ(hi, 0.0);
  EXPECT_EQ(lo, -0.1);
  for (int j = 2; j <= 30; ++j) EXPECT_EQ(P(10, j)[0], 0.0);
}

// A new project with resetHeights resets both layers to 100 first.
TEST_F(ReliefEditorTest, NewProjectWithFreshHeights) {
  FillPattern(Layer(0));
  FillPattern(Layer(1), 5);
  prj.ProjectInit(ntHSpher, true, 33, 33);
  EXPECT_TRUE(std::all_of(doc->heights.data, doc->heights.data + 2 * kHeightCells, [](auto v) { return v == 100; }));
  EXPECT_EQ(P(5, 10)[0], Depth(set, 100));
}

// A grid too small for the type is refused before anything changes; a shape
// rule whose range does not belong to the grid (another size restored or
// loaded) leaves the grid alone instead of building beyond it.
TEST_F(ReliefEditorTest, GridsThatCannotHoldTheLayout) {
  Start(ntSphere, 33, 33);
  const Vec3 before = P(3, 3);
  EXPECT_THROW(prj.ProjectInit(ntSphere, false, 7, 33), ZoltError);
  EXPECT_THROW(prj.ProjectInit(ntHSpher, false, 33, 5), ZoltError);
  EXPECT_THROW(prj.ProjectInit(ntPlane1, false, 258, 9), ZoltError);
  EXPECT_EQ(cs.columns, 33);
  EXPECT_EQ(P(3, 3), before);
  EXPECT_EQ(prj.ZoltType(), ntSphere);

  GridInit(*doc, stitchSphere, 9, 9);  // the Normal editor keeps its 33 x 33 range
  auto copy = std::make_unique<ControlGrid>(cs);
  Ed().ShapeFix(cs);
  EXPECT_EQ(0, std::memcmp(copy->points, cs.points, sizeof cs.points));
  FillPattern(Layer(0));
  EXPECT_FALSE(prj.Wrap());
  EXPECT_EQ(0, std::memcmp(copy->points, cs.points, sizeof cs.points));

  // Fitted to the grid, the editor builds the Normal shape on it.
  Ed().RangeFit(cs);
  EXPECT_EQ(0, std::memcmp(copy->points, cs.points, sizeof cs.points));
  EXPECT_EQ(Ed().range.i1, 2);
  EXPECT_EQ(Ed().range.j1, 6);
  Ed().RebuildFromHeights(cs);
  EXPECT_EQ(P(3, 4), (Vec3{FloorOf(set), P(2, 4)[1], P(2, 4)[2]}));
  EXPECT_EQ(P(8, 4), P(0, 4));
}

}  // namespace
}  // namespace zolt::test
