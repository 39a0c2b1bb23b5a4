// The side switch of the two-sided project types: projection, layer and
// columns change together, and each side's relief comes from its own layer.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "grid_init.h"
#include "relief_test_util.h"

namespace zolt::test {
namespace {

class ProjectTypesTwoSided : public ReliefEditorTest, public ::testing::WithParamInterface<ProjectType> {
 protected:
  static constexpr int N = 33, a = 16;
  void SetUp() override {
    FillPattern(Layer(0));
    FillPattern(Layer(1), 100);
    Start(GetParam(), N, N);
  }
  void ExpectSide(int side) {
    EXPECT_EQ(Ed().CModeIndex, side);
    EXPECT_EQ(Ed().side, side);
    EXPECT_EQ(Ed().CMode.X, CModeTable[side].X);
    EXPECT_EQ(Ed().CMode.Y, CModeTable[side].Y);
    EXPECT_EQ(Ed().CMode.Z, CModeTable[side].Z);
    EXPECT_EQ(Ed().CMode.p, CModeTable[side].p);
    EXPECT_EQ(Ed().range.i0, side == 0 ? 0 : a);
    EXPECT_EQ(Ed().range.i1, side == 0 ? a : N - 1);
  }
  // Seen from behind, the view shows (-y, -z) and the relief rises along -x.
  double BackDepth(int i, int j) { return -Depth(set, H(1, -P(i, j)[1], -P(i, j)[2])); }
  double FrontDepth(int i, int j) { return Depth(set, H(0, P(i, j)[1], -P(i, j)[2])); }
  // The rows whose points lie inside the seams and rims held by "Fixed Edge".
  int FirstRow() const { return GetParam() == ntHCylin ? 1 : 2; }
  int LastRow() const { return GetParam() == ntHCylin ? N - 2 : N - 3; }
};

TEST_P(ProjectTypesTwoSided, SwitchingTwiceReturnsAndEachSideReadsItsLayer) {
  ExpectSide(0);
  std::vector<Vec3> front;
  for (int j = 0; j < N; ++j) front.push_back(P(5, j));
  doc->grid.selected[CellIndex(5, 10)] = true;

  ASSERT_TRUE(prj.RotateObject());
  ExpectSide(1);
  EXPECT_EQ(cs.Count, 0);  // the selection is cleared
  for (int j = FirstRow(); j <= LastRow(); ++j) {
    for (int i = a + 1; i <= N - 2; ++i) {
      // The back columns spread evenly over the view seen from behind.
      ASSERT_EQ(-P(i, j)[1], EvenU(i, a, N - 1)) << i << "," << j;
      ASSERT_EQ(P(i, j)[0], BackDepth(i, j)) << i << "," << j;
    }
    ASSERT_EQ(P(0, j), P(N - 1, j));  // column 0 follows the edited seam column
  }
  for (int j = 0; j < N; ++j) ASSERT_EQ(P(5, j), front[j]) << j;  // the front side is not touched

  ASSERT_TRUE(prj.RotateObject());
  ExpectSide(0);
  for (int j = 0; j < N; ++j) ASSERT_EQ(P(5, j), front[j]) << j;
  for (int j = FirstRow(); j <= LastRow(); ++j)
    for (int i = a + 1; i <= N - 2; ++i) ASSERT_EQ(P(i, j)[0], BackDepth(i, j)) << i << "," << j;
}

// A fresh object is built from both layers: the back already follows layer 1,
// and Side twice, with or without "Fixed Edge", from a fresh object or after
// an edit, moves no point and changes no height.
TEST_P(ProjectTypesTwoSided, FreshObjectHoldsBothSidesAndSideTwiceMovesNothing) {
  for (int j = FirstRow(); j <= LastRow(); ++j)
    for (int i = a + 1; i <= N - 2; ++i) ASSERT_EQ(P(i, j)[0], BackDepth(i, j)) << i << "," << j;
  struct Case {
    const char* what;
    bool fixedEdge;
    bool edited;  // one front point dragged and settled before
  } cases[] = {{"fresh", true, false}, {"fresh, free edge", false, false}, {"edited", true, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    doc->settings.FixedEdge = c.fixedEdge;
    Start(GetParam(), N, N);
    if (c.edited) {
      P(5, 10)[1] += 0.05;
      Ed().RebuildFromHeights(cs);
    }
    auto before = std::make_unique<ControlGrid>(cs);
    const std::vector<std::uint8_t> heights(doc->heights.data, doc->heights.data + 2 * 65536);
    ASSERT_TRUE(prj.RotateObject());
    ASSERT_TRUE(prj.RotateObject());
    ExpectSide(0);
    for (int i = 0; i < N; ++i)
      for (int j = 0; j < N; ++j) ASSERT_EQ(P(i, j), before->points[CellIndex(i, j)]) << i << "," << j;
    EXPECT_EQ(std::vector<std::uint8_t>(doc->heights.data, doc->heights.data + 2 * 65536), heights);
  }
}

// Without "Fixed Edge" the column the two sides share takes the depth of
// the side being edited.
TEST_P(ProjectTypesTwoSided, SharedColumnFollowsTheEditedSide) {
  doc->settings.FixedEdge = false;
  Ed().RebuildFromHeights(cs);
  EXPECT_EQ(P(a, 10)[0], FrontDepth(a, 10));
  prj.RotateObject();
  EXPECT_EQ(P(a, 10)[0], BackDepth(a, 10));
  EXPECT_EQ(P(N - 1, 10)[0], BackDepth(N - 1, 10));
  EXPECT_EQ(P(0, 10), P(N - 1, 10));
}

INSTANTIATE_TEST_SUITE_P(Types, ProjectTypesTwoSided, ::testing::Values(ntHSpher, ntHCylin),
                         [](const auto& p) { return std::string(p.param == ntHSpher ? "HalfSphere" : "HalfCylinder"); });

// On the back side the poles of a Half Sphere take the mean view position
// of the back relief rows (one point moved off the even spread).
TEST_F(ReliefEditorTest, HalfSphereBackPoles) {
  FillPattern(Layer(1), 100);
  Start(ntHSpher, 33, 33);
  prj.RotateObject();
  P(20, 2)[1] = 0.3;
  P(20, 2)[2] = -0.5;
  Ed().RebuildFromHeights(cs);
  Vec3 A{0, 0, 0};
  for (int i = 16; i <= 32; ++i) Vec3AddTo(A, P(i, 2));
  EXPECT_EQ(P(7, 0), (Vec3{FloorOf(set), A[1] / 17, A[2] / 17}));
}

TEST_F(ReliefEditorTest, OneSidedTypesHaveNoOtherSide) {
  for (ProjectType t : {ntSphere, ntPlane1, ntPlane2}) {
    Start(t, 9, 9);
    auto before = std::make_unique<ControlGrid>(cs);
    EXPECT_FALSE(prj.RotateObject());
    EXPECT_EQ(Ed().CModeIndex, 0);
    EXPECT_EQ(0, std::memcmp(before->points, cs.points, sizeof cs.points));
    Ed().SideChange(1, 9);  // the Normal and Plane types stay on the front
    EXPECT_EQ(Ed().CModeIndex, 0);
    EXPECT_EQ(Ed().side, 0);
  }
}

// ---- Recognition of an imported grid ----

struct RecognizeCase {
  const char* name;
  ProjectType built;  // project built with its default thickness, or ntNone for GridInit's default shape
  StitchType stitch;  // stitching of the default shape
  int I, J;
  ProjectType sphere, plane, cylinder;  // expected RecognizeSphere / Plane / Cylinder
};

class ProjectTypesRecognize : public ReliefEditorTest, public ::testing::WithParamInterface<RecognizeCase> {};

TEST_P(ProjectTypesRecognize, TypeOfTheGrid) {
  const RecognizeCase& c = GetParam();
  FillPattern(Layer(0));
  if (c.built != ntNone)
    prj.ProjectInit(c.built, false, c.I, c.J);
  else
    GridInit(*doc, c.stitch, c.I, c.J);
  EXPECT_EQ(RecognizeSphere(cs), c.sphere);
  EXPECT_EQ(RecognizePlane(cs), c.plane);
  EXPECT_EQ(RecognizeCylinder(cs), c.cylinder);
}

const RecognizeCase kRecognize[] = {
    {"Normal9", ntSphere, stitchSphere, 9, 9, ntSphere, ntPlane1, ntHCylin},
    {"Normal33", ntSphere, stitchSphere, 33, 33, ntSphere, ntPlane1, ntHCylin},
    {"Normal65x17", ntSphere, stitchSphere, 65, 17, ntSphere, ntPlane1, ntHCylin},
    {"Normal9x7TooFewRows", ntSphere, stitchSphere, 9, 7, ntNone, ntPlane1, ntHCylin},
    {"HalfSphere33", ntHSpher, stitchSphere, 33, 33, ntHSpher, ntPlane1, ntHCylin},
    {"Sphere9", ntNone, stitchSphere, 9, 9, ntHSpher, ntPlane1, ntHCylin},
    {"Sphere5Columns", ntNone, stitchSphere, 5, 33, ntNone, ntPlane1, ntNone},
    {"PlaneBorder9", ntPlane2, stitchPlane, 9, 9, ntHSpher, ntPlane2, ntHCylin},
    {"PlaneBorder5x257", ntPlane2, stitchPlane, 5, 257, ntNone, ntNone, ntNone},
    {"Plane33", ntPlane1, stitchPlane, 33, 33, ntHSpher, ntPlane1, ntHCylin},
    {"PlaneDefault", ntNone, stitchPlane, 9, 9, ntHSpher, ntPlane1, ntHCylin},
    {"Cylinder9", ntNone, stitchCylinder, 9, 9, ntHSpher, ntPlane1, ntHCylin},
    {"Cylinder5", ntNone, stitchCylinder, 5, 9, ntNone, ntPlane1, ntNone},
};
INSTANTIATE_TEST_SUITE_P(Cases, ProjectTypesRecognize, ::testing::ValuesIn(kRecognize), [](const auto& p) { return p.param.name; });

// The Normal layout is recognised whatever the thickness and the relief:
// the test reads the grid in the front projection (y across, z up, x the
// depth), so the depths of the relief, the floor and the back do not enter.
TEST_F(ReliefEditorTest, NormalRecognisedAtAnyThickness) {
  doc->settings.OverallThickness = 0.6;
  doc->settings.ReliefHeight = 0.8;
  FillPattern(Layer(0));
  prj.ProjectInit(ntSphere, false, 33, 33);
  EXPECT_EQ(RecognizeSphere(cs), ntSphere);
  // One closing-column point off its column makes it a Half Sphere.
  P(28, 10)[1] -= 0.01;
  EXPECT_EQ(RecognizeSphere(cs), ntHSpher);
}

}  // namespace
}  // namespace zolt::test
