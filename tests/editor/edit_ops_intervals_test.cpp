// Equal Intervals: which form applies, the rings as circles, the block
// rules of each stitching type (across the seams too) and the bilinear fill.
#include <cctype>
#include <cmath>
#include <cstring>
#include <numbers>
#include <optional>
#include <ostream>
#include <string>

#include "equal_intervals.h"
#include "edit_ops_test_grid.h"

namespace zolt::test {
namespace {

// Tests the Equal Intervals command by computing the expected points independently and comparing
// them with the grid after the call. Each case builds a grid, selects points, may lock some, and
// takes a snapshot before applying, because the expected values come from the old positions. Ring
// tests rebuild the circle from the mean and mean radius of the old points; block tests first
// check which rectangles are recognised, then rebuild the bilinear fill from the four corners.
// Points outside the selection are compared exactly with the snapshot.
constexpr double kPi = std::numbers::pi;

using IntervalsTest = EditOpsGrid;

// Both ends are included, so Span(0, 7) has 8 entries; b < a gives an empty vector.
std::vector<int> Span(int a, int b) {
  std::vector<int> v;
  for (int k = a; k <= b; ++k) v.push_back(k);
  return v;
}

// ---- Which form ----

TEST_F(IntervalsTest, RingKindBySelectionAndType) {
  // The selection is the product of is and js. On a 9 x 9 wrapped grid column 8 repeats column 0,
  // so Span(0, 7) already is a whole ring, while a plane has no ring even with all 9 points of a
  // line.
  struct Case {
    const char* name;
    StitchType type;
    std::vector<int> is, js;
    RingKind want;
  } cases[] = {
      {"sphere latitude ring", stitchSphere, Span(0, 7), {3}, eqRingI},
      {"sphere two rings", stitchSphere, Span(0, 7), {2, 5}, eqRingI},
      {"sphere ring less one point", stitchSphere, Span(1, 7), {3}, eqRingNone},
      {"cylinder ring", stitchCylinder, Span(0, 7), {0}, eqRingI},
      {"torus ring along i", stitchTorus, Span(0, 7), {4}, eqRingI},
      {"torus ring along j", stitchTorus, {2}, Span(0, 7), eqRingJ},
      {"torus block", stitchTorus, {2, 3}, {1, 2}, eqRingNone},
      {"plane whole line", stitchPlane, Span(0, 8), {3}, eqRingNone},
      {"nothing", stitchSphere, {}, {}, eqRingNone},
  };
  for (const Case& c : cases) {
    Make(c.type, 9, 9);
    Select(c.is, c.js);
    EXPECT_EQ(EQRingKind(cs), c.want) << c.name;
  }
}

// ---- Rings ----

// A full latitude ring of a sphere: a horizontal circle around its mean with
// equal spacing and the mean distance as radius; a locked point moves too.
TEST_F(IntervalsTest, SphereLatitudeRingBecomesAHorizontalCircle) {
  Make(stitchSphere, 9, 9);
  Select(Span(0, 7), {3});
  Lock(2, 3);
  auto before = Snapshot();
  // Nine columns hold 8 distinct points; counting column 8 as well would weight column 0 twice and
  // shift the mean.
  const int n = 8;
  Vec3 c{0, 0, 0};
  for (int i = 0; i < n; ++i) c = Vec3Add(c, before->P(i, 3));
  c = Vec3Scale(c, 1.0 / n);
  double r = 0;
  for (int i = 0; i < n; ++i) r += Vec3Length(Vec3Sub(before->P(i, 3), c));
  r /= n;
  ASSERT_TRUE(EQLineCan(cs));
  ASSERT_TRUE(EQLineApply(cs));
  for (int i = 0; i <= n; ++i) {
    // The modulo brings i = 8 back to angle 0, so the seam copy is expected on the first point.
    // For i = 2 the angle is pi/2, which gives c + (0, r, 0).
    const double a = 2 * kPi * (i % n) / n;
    ExpectPoint(cs.P(i, 3), {c[0] + r * std::cos(a), c[1] + r * std::sin(a), c[2]}, "ring", i, 3);
  }
  // Exact equality on purpose: the two seam columns must hold the same value, not just lie within
  // the tolerance of ExpectPoint.
  EXPECT_EQ(cs.P(n, 3), cs.P(0, 3));
  for (int i = 0; i <= n; ++i)
    for (int j = 0; j < 9; ++j)
      if (j != 3) {
        EXPECT_EQ(cs.P(i, j), before->P(i, j)) << i << "," << j;
      }
}

// A tube ring of a torus: the circle in the vertical plane through the z axis
// and the ring's mean c, around c, with the mean distance as radius.
TEST_F(IntervalsTest, TorusTubeRingBecomesACircleAroundItsMean) {
  struct Case {
    const char* name;
    double lift;      // added to the z of the ring's points
    bool onTheAxis;   // ring points replaced by a set whose mean is (0, 0, 0)
  } cases[] = {{"as made", 0, false}, {"lifted", 0.2, false}, {"mean on the axis", 0, true}};
  for (const Case& k : cases) {
    Make(stitchTorus, 9, 7);
    // Seven rows, of which row 6 repeats row 0, leave 6 distinct points on the ring.
    const int n = 6;
    for (int j = 0; j < n; ++j) cs.P(2, j)[2] += k.lift;
    if (k.onTheAxis) {
      // Exact binary values: the mean is exactly (0, 0, 0).
      const double y[6] = {0.25, 0.125, -0.125, -0.25, -0.125, 0.125};
      const double z[6] = {0, 0.25, 0.25, 0, -0.25, -0.25};
      for (int j = 0; j < n; ++j) cs.P(2, j) = {0, y[j], z[j]};
    }
    // The writes above reach rows 0 to 5 only, so the seam has to be brought up to date before the
    // snapshot is taken.
    CopySeams(cs, 0);
    Select({2}, Span(0, n - 1));
    Lock(2, 1);
    ASSERT_EQ(EQRingKind(cs), eqRingJ) << k.name;
    auto before = Snapshot();
    Vec3 c{0, 0, 0};
    for (int j = 0; j < n; ++j) c = Vec3Add(c, before->P(2, j));
    c = Vec3Scale(c, 1.0 / n);
    double r = 0;
    for (int j = 0; j < n; ++j) r += Vec3Length(Vec3Sub(before->P(2, j), c));
    r /= n;
    // With the mean on the z axis atan2(0, 0) would give 0 and turn the circle into the x-z plane;
    // the expected angle there is +pi/2.
    const double phi = c[0] == 0 ? (c[1] < 0 ? -kPi / 2 : kPi / 2) : std::atan2(c[1], c[0]);
    const double R = std::hypot(c[0], c[1]);
    ASSERT_TRUE(EQLineApply(cs)) << k.name;
    Vec3 mean{0, 0, 0};
    for (int j = 0; j <= n; ++j) {
      // The added pi starts the ring on the side facing the axis: j = 0 gives w = pi and rho = R -
      // r, j = 3 gives rho = R + r.
      const double w = 2 * kPi * (j % n) / n + kPi, rho = r * std::cos(w) + R;
      ExpectPoint(cs.P(2, j), {std::cos(phi) * rho, std::sin(phi) * rho, c[2] + r * std::sin(w)}, k.name, 2, j);
      if (j < n) mean = Vec3Add(mean, cs.P(2, j));
    }
    ExpectPoint(Vec3Scale(mean, 1.0 / n), c, "mean stays", 2, -1);
    if (k.onTheAxis) {  // phi = +pi/2: the y-z plane
      // Here R = 0, so rho = -r at j = 0, and sin(phi) = 1 puts that straight into y. An angle of
      // 0 would leave y at 0 and fail here.
      EXPECT_NEAR(cs.P(2, 0)[1], -r, 1e-12);
    }
    for (int i = 0; i < 9; ++i)
      if (i != 2) {
        EXPECT_EQ(cs.P(i, 3), before->P(i, 3)) << i;
      }
  }
}

// ---- Blocks ----

struct BlockCase {
  const char* name;
  StitchType type;
  int I, J;
  // Listed in walking order, so a block over the seam reads {30, 31, 0, 1, 2}; its expected i0 =
  // 30 is then greater than i1 = 2.
  std::vector<int> is, js;                       // selected rectangle
  std::vector<std::pair<int, int>> more, less;   // then these added / removed
  std::optional<SelectionBlock> want;
};
// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// BlockCase.
void PrintTo(const BlockCase& c, std::ostream* os) { *os << c.name; }

class BlockFind : public EditOpsGrid, public ::testing::WithParamInterface<BlockCase> {};

TEST_P(BlockFind, FindsTheBlockOrRefuses) {
  const BlockCase& c = GetParam();
  Make(c.type, c.I, c.J);
  Select(c.is, c.js);
  for (auto [i, j] : c.more) cs.selected[CellIndex(i, j)] = true;
  for (auto [i, j] : c.less) cs.selected[CellIndex(i, j)] = false;
  // The loops above set single flags and leave seam copies alone, so the stitching pass has to
  // follow them and precede the search.
  GridEditor::FlagStitch(cs, cs.selected);
  const std::optional<SelectionBlock> b = EQBlockFind(cs);
  // Must be an ASSERT: the lines below dereference both optionals.
  ASSERT_EQ(b.has_value(), c.want.has_value());
  if (b) {
    EXPECT_EQ(b->i0, c.want->i0);
    EXPECT_EQ(b->i1, c.want->i1);
    EXPECT_EQ(b->j0, c.want->j0);
    EXPECT_EQ(b->j1, c.want->j1);
    // Steps are counted along the walk: columns 30, 31, 0, 1, 2 make 4 steps, although i1 - i0 is
    // -28.
    EXPECT_EQ(EQBlockStepsI(cs, *b), static_cast<int>(c.is.size()) - 1);
    EXPECT_EQ(EQBlockStepsJ(cs, *b), static_cast<int>(c.js.size()) - 1);
  }
  // A refused block does not rule the command out, since the selection may still be a ring.
  EXPECT_EQ(EQLineCan(cs), b.has_value() || EQRingKind(cs) != eqRingNone);
}

// "Up to the seam" ends at column 7, the last distinct one of 9, whereas the plane block may reach
// row 8 because a plane repeats nothing.
INSTANTIATE_TEST_SUITE_P(
    Selections, BlockFind,
    ::testing::Values(
        BlockCase{"cylinder across the seam", stitchCylinder, 33, 9, {30, 31, 0, 1, 2}, Span(2, 5), {}, {}, SelectionBlock{30, 2, 2, 5}},
        BlockCase{"cylinder full height", stitchCylinder, 33, 9, Span(3, 6), Span(0, 8), {}, {}, SelectionBlock{3, 6, 0, 8}},
        BlockCase{"cylinder from column 0", stitchCylinder, 9, 9, Span(0, 2), Span(1, 2), {}, {}, SelectionBlock{0, 2, 1, 2}},
        BlockCase{"cylinder up to the seam", stitchCylinder, 9, 9, Span(5, 7), Span(1, 2), {}, {}, SelectionBlock{5, 7, 1, 2}},
        BlockCase{"cylinder L shape", stitchCylinder, 33, 9, Span(4, 8), Span(2, 5), {}, {{8, 5}}, std::nullopt},
        BlockCase{"cylinder hole", stitchCylinder, 33, 9, Span(4, 8), Span(2, 5), {}, {{6, 3}}, std::nullopt},
        BlockCase{"cylinder rows apart", stitchCylinder, 33, 9, Span(4, 8), {2, 4}, {}, {}, std::nullopt},
        BlockCase{"sphere", stitchSphere, 9, 9, Span(2, 4), Span(2, 3), {}, {}, SelectionBlock{2, 4, 2, 3}},
        BlockCase{"sphere across the seam", stitchSphere, 9, 9, {7, 0, 1}, Span(1, 7), {}, {}, SelectionBlock{7, 1, 1, 7}},
        BlockCase{"sphere with a pole", stitchSphere, 9, 9, Span(2, 4), Span(2, 3), {{0, 0}}, {}, std::nullopt},
        BlockCase{"torus across both seams", stitchTorus, 9, 9, {7, 0, 1}, {6, 7, 0, 1}, {}, {}, SelectionBlock{7, 1, 6, 1}},
        BlockCase{"torus inside", stitchTorus, 9, 9, Span(2, 5), Span(3, 4), {}, {}, SelectionBlock{2, 5, 3, 4}},
        BlockCase{"torus whole lines of constant i", stitchTorus, 9, 9, {2, 3}, Span(0, 7), {}, {}, std::nullopt},
        BlockCase{"torus whole lines of constant j", stitchTorus, 9, 9, Span(0, 7), {2, 3}, {}, {}, std::nullopt},
        BlockCase{"torus hole", stitchTorus, 9, 9, Span(2, 5), Span(2, 5), {}, {{3, 3}}, std::nullopt},
        BlockCase{"plane", stitchPlane, 9, 9, Span(0, 3), Span(5, 8), {}, {}, SelectionBlock{0, 3, 5, 8}},
        BlockCase{"plane one point", stitchPlane, 9, 9, {4}, {4}, {}, {}, SelectionBlock{4, 4, 4, 4}},
        BlockCase{"plane hole", stitchPlane, 9, 9, Span(2, 4), Span(2, 4), {}, {{3, 3}}, std::nullopt},
        BlockCase{"plane L shape", stitchPlane, 9, 9, Span(2, 4), {2}, {{2, 3}, {2, 4}}, {}, std::nullopt},
        BlockCase{"plane nothing", stitchPlane, 9, 9, {}, {}, {}, {}, std::nullopt}),
    CaseName());

// The bilinear patch: the side lines i0 and i1 along j from their corners,
// then every line along i from its side points, then the locked points back
// (a locked side point still guides its line).
using FillCase = SelectedBlock;

class BlockFill : public EditOpsGrid, public ::testing::WithParamInterface<FillCase> {};

TEST_P(BlockFill, BilinearPatchOfTheCorners) {
  const FillCase& c = GetParam();
  Make(c);
  auto before = Snapshot();
  // Makes sure the case exercises the block form and not the circle.
  ASSERT_EQ(EQRingKind(cs), eqRingNone);
  ASSERT_TRUE(EQLineApply(cs));

  const int e = static_cast<int>(c.is.size()) - 1, m = static_cast<int>(c.js.size()) - 1;
  // Indexed by position in is and js, not by grid index, so blocks over a seam need no wrapping
  // here.
  std::vector<std::vector<Vec3>> want(e + 1, std::vector<Vec3>(m + 1));
  for (int s = 0; s <= e; ++s)
    for (int t = 0; t <= m; ++t) want[s][t] = before->P(c.is[s], c.js[t]);
  // With m < 2 nothing lies between the corners. For a single line e is 0 and the same side is
  // computed twice, harmlessly, as its ends do not change.
  if (m >= 2)
    for (int s : {0, e})
      for (int t = 1; t < m; ++t) want[s][t] = Lerp(want[s][0], want[s][m], static_cast<double>(t) / m);
  // Has to run after the side lines, because it reads their new points. With e = 2 the one inner
  // point is the midpoint of the two sides.
  if (e >= 2)
    for (int t = 0; t <= m; ++t)
      for (int s = 1; s < e; ++s) want[s][t] = Lerp(want[0][t], want[e][t], static_cast<double>(s) / e);
  for (int s = 0; s <= e; ++s)
    for (int t = 0; t <= m; ++t) {
      const int i = c.is[s], j = c.js[t];
      // Locks are applied only in this comparison, so a locked side point guides its line from its
      // computed place, not from where it stays. In the torus case (7, 0) is locked, yet (0, 0) is
      // expected midway between the point 2/3 along side 7 and its partner on side 1.
      ExpectPoint(cs.P(i, j), cs.locked[CellIndex(i, j)] ? before->P(i, j) : want[s][t], c.name, i, j);
    }
  ExpectSeams(c.name);
  // The last column is left out: on wrapped grids it repeats column 0, which moves when the block
  // crosses the seam.
  for (int i = 0; i < c.I - 1; ++i)
    for (int j = 0; j < c.J; ++j)
      if (!Sel(i, j)) {
        EXPECT_EQ(cs.P(i, j), before->P(i, j)) << i << "," << j;
      }
}

// The sizes cover the skipped passes too: one line has e = 0, two columns have e = 1, so neither
// has inner points along i.
INSTANTIATE_TEST_SUITE_P(
    Blocks, BlockFill,
    ::testing::Values(FillCase{"plane", stitchPlane, 6, 7, Span(1, 3), Span(1, 4), {{2, 2}, {1, 2}}},
                      FillCase{"plane one line along j", stitchPlane, 6, 7, {2}, Span(0, 6), {}},
                      FillCase{"plane two columns", stitchPlane, 6, 7, {2, 3}, Span(1, 5), {}},
                      FillCase{"cylinder across the seam", stitchCylinder, 33, 9, {30, 31, 0, 1, 2}, Span(2, 5), {{0, 3}}},
                      FillCase{"sphere", stitchSphere, 9, 9, {6, 7, 0, 1}, Span(1, 7), {}},
                      FillCase{"torus across both seams", stitchTorus, 9, 9, {7, 0, 1}, {6, 7, 0, 1}, {{7, 0}}}),
    CaseName());

TEST_F(IntervalsTest, NothingAppliesNothingChanges) {
  Make(stitchPlane, 9, 9);
  Select(Span(2, 4), Span(2, 4));
  // A 3 x 3 square without its centre is neither a ring nor a block.
  cs.selected[CellIndex(3, 3)] = false;
  auto before = Snapshot();
  EXPECT_FALSE(EQLineCan(cs));
  EXPECT_FALSE(EQLineApply(cs));
  // Compares the whole array byte for byte, including cells beyond the 9 x 9 in use, so a refused
  // call may not write even a rounding difference.
  EXPECT_EQ(std::memcmp(before->points, cs.points, sizeof cs.points), 0);
}

}  // namespace
}  // namespace zolt::test
