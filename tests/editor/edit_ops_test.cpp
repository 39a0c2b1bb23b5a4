// Cyclic steps, Equal Columns, the equal-arc resampling and Equal Distance,
// on GridInit grids whose points are jittered so that every point differs.
#include <gtest/gtest.h>

#include <cctype>
#include <cmath>
#include <cstring>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "equal_arc.h"
#include "equal_intervals.h"
#include "edit_ops.h"
#include "edit_ops_test_grid.h"

namespace zolt::test {
namespace {

using EditOpsTest = EditOpsGrid;

TEST(CycSteps, CountsStepsRoundTheDistinctPoints) {
  struct Case {
    int a, b, n, steps;
  } cases[] = {{30, 2, 33, 4}, {2, 30, 33, 28}, {0, 31, 33, 31}, {31, 0, 33, 1}, {5, 5, 33, 0}, {3, 7, 9, 4}, {7, 1, 9, 2}};
  for (const Case& c : cases) EXPECT_EQ(CycSteps(c.a, c.b, c.n), c.steps) << c.a << " -> " << c.b << " of " << c.n;
}

// ---- Equal Columns ----

// Range i 1..5 x j 1..3 of a 7 x 5 plane; the view axes are y and z (1, 2).
TEST_F(EditOpsTest, EqualColumnsSpreadsTheSelectedPointsOfEachLineByTheirRank) {
  Make(stitchPlane, 7, 5);
  const EditRange r{1, 5, 1, 3};
  // Line 1: 1, 2, 4 in the range (0 and 6 outside it do not count).
  // Line 2: only two points. Line 3: all five, the middle one locked.
  Select({0, 1, 2, 4, 6}, {1});
  Select({2, 5}, {2});
  Select({1, 2, 3, 4, 5}, {3});
  Lock(3, 3);
  auto before = Snapshot();
  ASSERT_TRUE(EQColumnCan(cs, r));
  ASSERT_TRUE(EQColumnApply(cs, r, 1, 2));

  auto expectRanked = [&](int j, const std::vector<int>& sel) {
    const int n = static_cast<int>(sel.size());
    const Vec3 A = before->P(sel.front(), j), B = before->P(sel.back(), j);
    for (int c = 0; c < n; ++c) {
      const Vec3 old = before->P(sel[c], j);
      const double t = static_cast<double>(c) / (n - 1);
      const Vec3 L = Lerp(A, B, t);
      ExpectPoint(cs.P(sel[c], j), {old[0], L[1], L[2]}, "ranked", sel[c], j);
    }
  };
  expectRanked(1, {1, 2, 4});
  expectRanked(3, {1, 2, 3, 4, 5});
  // Everything else as it was.
  for (int i = 0; i < 7; ++i)
    for (int j = 0; j < 5; ++j) {
      const bool moved = (j == 1 && i >= 1 && i <= 4 && Sel(i, j)) || (j == 3 && i >= 1 && i <= 5);
      if (!moved) {
        EXPECT_EQ(cs.P(i, j), before->P(i, j)) << i << "," << j;
      }
    }
}

TEST_F(EditOpsTest, EqualColumnsWithTwoPointsPerLineDoesNothing) {
  Make(stitchPlane, 7, 5);
  const EditRange r{1, 5, 1, 3};
  Select({1, 4}, {1, 2, 3});
  Select({0, 6}, {1, 2});  // outside the range
  auto before = Snapshot();
  EXPECT_FALSE(EQColumnCan(cs, r));
  EXPECT_FALSE(EQColumnApply(cs, r, 1, 2));
  EXPECT_EQ(std::memcmp(before->points, cs.points, sizeof cs.points), 0);
}

// ---- Equal-arc resampling ----

TEST(EqualArcResample, SpreadsTheInnerPointsAlongThePolyline) {
  struct Case {
    const char* name;
    std::vector<Vec3> in, out;
  } cases[] = {
      // L = 0, 3, 7, 7: t = 7/3 on the first segment, 14/3 on the second (s = 5/12).
      {"bent", {{0, 0, 0}, {3, 0, 0}, {3, 4, 0}, {3, 4, 0}}, {{0, 0, 0}, {7.0 / 3, 0, 0}, {3, 5.0 / 3, 0}, {3, 4, 0}}},
      // Zero-length segments in the middle are stepped over.
      {"repeated", {{0, 0, 0}, {1, 0, 0}, {1, 0, 0}, {1, 0, 0}, {2, 0, 0}},
       {{0, 0, 0}, {0.5, 0, 0}, {1, 0, 0}, {1.5, 0, 0}, {2, 0, 0}}},
      {"3-D", {{0, 0, 0}, {0, 0, 0.5}, {1, 0, 1}}, {{0, 0, 0}, {0, 0, 0}, {1, 0, 1}}},
      {"even already", {{0, 0, 0}, {0.25, 0.5, 0}, {0.5, 1, 0}}, {{0, 0, 0}, {0.25, 0.5, 0}, {0.5, 1, 0}}},
      {"all coincide", {{0.2, 0.3, 0.4}, {0.2, 0.3, 0.4}, {0.2, 0.3, 0.4}, {0.2, 0.3, 0.4}},
       {{0.2, 0.3, 0.4}, {0.2, 0.3, 0.4}, {0.2, 0.3, 0.4}, {0.2, 0.3, 0.4}}},
      {"two points", {{0, 0, 0}, {1, 1, 1}}, {{0, 0, 0}, {1, 1, 1}}},
  };
  // The "3-D" case: L = 0, 0.5, 0.5 + sqrt(1.25); the middle point sits at
  // half the length, on the second segment.
  const double L1 = 0.5, T = 0.5 + std::sqrt(1.25), s = (T / 2 - L1) / (T - L1);
  cases[2].out[1] = {s, 0, 0.5 + 0.5 * s};
  for (Case& c : cases) {
    std::vector<Vec3> p = c.in;
    EqualArcResample(p);
    ASSERT_EQ(p.size(), c.out.size());
    for (std::size_t k = 0; k < p.size(); ++k) ExpectPoint(p[k], c.out[k], c.name, static_cast<int>(k), 0);
  }
}

// ---- Equal Distance ----

// The equal-arc resampling written out plainly: point k at the arc
// length T k / (n-1), on the first segment that reaches it.
std::vector<Vec3> RefResample(const std::vector<Vec3>& Q) {
  const std::size_t n = Q.size();
  std::vector<Vec3> P = Q;
  if (n <= 2) return P;
  std::vector<double> L(n, 0);
  for (std::size_t k = 1; k < n; ++k) L[k] = L[k - 1] + Vec3Length(Vec3Sub(Q[k], Q[k - 1]));
  if (L[n - 1] == 0) return P;
  for (std::size_t k = 1; k + 1 < n; ++k) {
    const double t = L[n - 1] / (n - 1) * k;
    std::size_t f = 1;
    while (t > L[f]) ++f;
    P[k] = Lerp(Q[f - 1], Q[f], (t - L[f - 1]) / (L[f] - L[f - 1]));
  }
  return P;
}

using DistCase = SelectedBlock;

class EqualDistance : public EditOpsTest, public ::testing::WithParamInterface<DistCase> {};

TEST_P(EqualDistance, ResamplesTheLinesOfTheBlockAndAveragesTheInside) {
  const DistCase& c = GetParam();
  Make(c);
  auto before = Snapshot();
  ASSERT_TRUE(EQDistCan(cs));
  ASSERT_TRUE(EQDistApply(cs));

  const int e = static_cast<int>(c.is.size()) - 1, m = static_cast<int>(c.js.size()) - 1;
  auto old = [&](int s, int t) { return before->P(c.is[s], c.js[t]); };
  // Step 1 along j for every line i; step 2 along i for every line j.
  std::vector<std::vector<Vec3>> want(e + 1, std::vector<Vec3>(m + 1));
  for (int s = 0; s <= e; ++s)
    for (int t = 0; t <= m; ++t) want[s][t] = old(s, t);
  if (m >= 2)
    for (int s = 0; s <= e; ++s) {
      std::vector<Vec3> q;
      for (int t = 0; t <= m; ++t) q.push_back(old(s, t));
      const std::vector<Vec3> p = RefResample(q);
      for (int t = 1; t < m; ++t) want[s][t] = p[t];
    }
  if (e >= 2)
    for (int t = 0; t <= m; ++t) {
      std::vector<Vec3> q;
      for (int s = 0; s <= e; ++s) q.push_back(old(s, t));
      const std::vector<Vec3> p = RefResample(q);
      for (int s = 1; s < e; ++s)
        want[s][t] = (t == 0 || t == m) ? p[s] : Vec3Scale(Vec3Add(p[s], want[s][t]), 0.5);
    }
  for (int s = 0; s <= e; ++s)
    for (int t = 0; t <= m; ++t) {
      const int i = c.is[s], j = c.js[t];
      ExpectPoint(cs.P(i, j), cs.locked[CellIndex(i, j)] ? old(s, t) : want[s][t], c.name, i, j);
    }
  ExpectSeams(c.name);
  // The points outside the block, seam copies aside, stay.
  for (int i = 0; i < c.I - 1; ++i)
    for (int j = 0; j < c.J; ++j)
      if (!Sel(i, j)) {
        EXPECT_EQ(cs.P(i, j), before->P(i, j)) << i << "," << j;
      }
}

INSTANTIATE_TEST_SUITE_P(
    Blocks, EqualDistance,
    ::testing::Values(DistCase{"plane", stitchPlane, 7, 6, {1, 2, 3, 4}, {0, 1, 2, 3, 4}, {{2, 2}, {1, 3}}},
                      DistCase{"plane one column", stitchPlane, 7, 6, {3}, {1, 2, 3, 4}, {}},
                      DistCase{"plane one row", stitchPlane, 7, 6, {0, 1, 2, 3, 4, 5, 6}, {5}, {}},
                      DistCase{"cylinder across the seam", stitchCylinder, 33, 9, {30, 31, 0, 1, 2}, {2, 3, 4, 5}, {{31, 3}}},
                      DistCase{"sphere", stitchSphere, 9, 9, {6, 7, 0, 1}, {1, 2, 3}, {}},
                      DistCase{"torus across both seams", stitchTorus, 9, 9, {7, 0, 1}, {6, 7, 0, 1}, {{0, 0}}}),
    CaseName());

TEST_F(EditOpsTest, EqualDistanceLeavesCoincidentPointsAlone) {
  Make(stitchPlane, 6, 6);
  for (int i = 1; i <= 3; ++i)
    for (int j = 1; j <= 4; ++j) cs.P(i, j) = {0.25, -0.5, 0.125};
  Select({1, 2, 3}, {1, 2, 3, 4});
  auto before = Snapshot();
  EXPECT_TRUE(EQDistApply(cs));
  EXPECT_EQ(std::memcmp(before->points, cs.points, sizeof cs.points), 0);
}

TEST_F(EditOpsTest, EqualDistanceNeedsABlock) {
  struct Case {
    const char* name;
    StitchType type;
    std::vector<std::pair<int, int>> sel;
  } cases[] = {
      {"nothing", stitchPlane, {}},
      {"hole", stitchPlane, {{1, 1}, {2, 1}, {3, 1}, {1, 2}, {3, 2}, {1, 3}, {2, 3}, {3, 3}}},
      {"L shape", stitchPlane, {{1, 1}, {2, 1}, {1, 2}, {1, 3}}},
  };
  for (const Case& c : cases) {
    Make(c.type, 6, 6);
    for (auto [i, j] : c.sel) cs.selected[CellIndex(i, j)] = true;
    auto before = Snapshot();
    EXPECT_FALSE(EQDistCan(cs)) << c.name;
    EXPECT_FALSE(EQDistApply(cs)) << c.name;
    EXPECT_EQ(std::memcmp(before->points, cs.points, sizeof cs.points), 0) << c.name;
  }
  // Whole lines of constant i of a torus have no edge along j: no block.
  Make(stitchTorus, 9, 9);
  Select({2, 3}, {0, 1, 2, 3, 4, 5, 6, 7});
  EXPECT_FALSE(EQDistCan(cs));
  EXPECT_FALSE(EQDistApply(cs));
}

}  // namespace
}  // namespace zolt::test
