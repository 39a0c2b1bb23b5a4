// Smoothing: the neighbour of each stitching type, the four kernels, which
// offsets count for a point, plane borders, seams, locks and the Gauss blend.
#include <cmath>
#include <cstring>
#include <numbers>
#include <tuple>

#include "edit_ops_test_grid.h"
#include "smooth.h"

namespace zolt::test {
namespace {

using SmoothTest = EditOpsGrid;

std::vector<int> All(int n) {
  std::vector<int> v;
  for (int k = 0; k < n; ++k) v.push_back(k);
  return v;
}

TEST(NeighbourIndex, WrapsClampsAndMeetsThePolesByType) {
  // A 5 x 4 grid: e = 4, g = 3.
  struct Case {
    StitchType type;
    int i, j, wi, wj;
  } cases[] = {
      {stitchSphere, 2, -1, 0, 0},   {stitchSphere, 2, 4, 4, 3},    {stitchSphere, -1, 1, 3, 1},
      {stitchSphere, 4, 1, 0, 1},    {stitchSphere, 5, 2, 1, 2},    {stitchSphere, 2, 3, 2, 3},
      {stitchTorus, -1, -1, 3, 2},   {stitchTorus, 4, 3, 0, 0},     {stitchTorus, 5, 4, 1, 1},
      {stitchPlane, -1, -1, 0, 0},   {stitchPlane, 5, 4, 4, 3},     {stitchPlane, 2, 2, 2, 2},
      {stitchCylinder, -1, -1, 3, 0}, {stitchCylinder, 4, 4, 0, 3}, {stitchCylinder, 5, 1, 1, 1},
  };
  auto cs = std::make_unique<ControlGrid>();
  cs->columns = 5, cs->rows = 4;
  for (const Case& c : cases) {
    cs->stitch = c.type;
    EXPECT_EQ(NeighbourIndex(*cs, c.i, c.j), CellIndex(c.wi, c.wj)) << int(c.type) << ": " << c.i << "," << c.j;
  }
}

TEST(SmoothKernel, TheFourKernels) {
  const double s = 1.5, n = s * std::sqrt(2 * std::numbers::pi);
  const SmoothWeights g = SmoothKernel(firGauss, s);
  for (int di = -1; di <= 1; ++di)
    for (int dj = -1; dj <= 1; ++dj)
      EXPECT_DOUBLE_EQ(g[di + 1][dj + 1], std::exp(-(di * di + dj * dj) / (2 * s * s)) / n);
  // Below radius 1 the kernel is the sigma-1 one.
  EXPECT_EQ(SmoothKernel(firGauss, 0.5), SmoothKernel(firGauss, 1.0));
  EXPECT_EQ(SmoothKernel(firMovingAverage, 1), (SmoothWeights{{{1, 2, 1}, {2, 4, 2}, {1, 2, 1}}}));
  EXPECT_EQ(SmoothKernel(firHorizontal, 1), (SmoothWeights{{{0, 1, 0}, {0, 1, 0}, {0, 1, 0}}}));
  EXPECT_EQ(SmoothKernel(firVertical, 1), (SmoothWeights{{{0, 0, 0}, {1, 1, 1}, {0, 0, 0}}}));
  EXPECT_EQ(SmoothKernel(7, 1), SmoothWeights{});
}

// Weighted mean of the listed points of a grid.
Vec3 Mean(const ControlGrid& g, std::initializer_list<std::tuple<double, int, int>> terms) {
  Vec3 s{0, 0, 0};
  double w = 0;
  for (auto [k, i, j] : terms) s = Vec3Add(s, Vec3Scale(g.P(i, j), k)), w += k;
  return Vec3Scale(s, 1 / w);
}

// Every point of a plane selected, Moving Average: the inside, a border and a
// corner (the missing neighbours are the point itself), all read from the
// points before smoothing.
TEST_F(SmoothTest, MovingAverageOverAPlaneWithItsBorders) {
  Make(stitchPlane, 5, 5);
  Select(All(5), All(5));
  auto b = Snapshot();
  SmoothPoints(cs, firMovingAverage, 1.5);
  for (int i = 1; i <= 3; ++i)
    for (int j = 1; j <= 3; ++j)
      ExpectPoint(cs.P(i, j),
                  Mean(*b, {{1, i - 1, j - 1}, {2, i - 1, j}, {1, i - 1, j + 1}, {2, i, j - 1}, {4, i, j},
                            {2, i, j + 1}, {1, i + 1, j - 1}, {2, i + 1, j}, {1, i + 1, j + 1}}),
                  "inside", i, j);
  // Border (0, 2): the column di = -1 is column 0 again.
  ExpectPoint(cs.P(0, 2), Mean(*b, {{3, 0, 1}, {6, 0, 2}, {3, 0, 3}, {1, 1, 1}, {2, 1, 2}, {1, 1, 3}}), "border", 0, 2);
  // Corner (0, 0).
  ExpectPoint(cs.P(0, 0), Mean(*b, {{9, 0, 0}, {3, 0, 1}, {3, 1, 0}, {1, 1, 1}}), "corner", 0, 0);
  // Corner (4, 4).
  ExpectPoint(cs.P(4, 4), Mean(*b, {{9, 4, 4}, {3, 4, 3}, {3, 3, 4}, {1, 3, 3}}), "corner", 4, 4);
}

// Only a border line selected: each inner point of it between two selected
// border neighbours is smoothed along the border (V only).
TEST_F(SmoothTest, ABorderLineIsSmoothedAlongTheBorder) {
  Make(stitchPlane, 5, 5);
  Select({0}, All(5));
  auto b = Snapshot();
  SmoothPoints(cs, firMovingAverage, 1.5);
  for (int j = 1; j <= 3; ++j) ExpectPoint(cs.P(0, j), Mean(*b, {{2, 0, j - 1}, {4, 0, j}, {2, 0, j + 1}}), "border", 0, j);
  // The ends: the missing neighbour is the point itself, so V holds there too.
  ExpectPoint(cs.P(0, 0), Mean(*b, {{6, 0, 0}, {2, 0, 1}}), "end", 0, 0);
  ExpectPoint(cs.P(0, 4), Mean(*b, {{6, 0, 4}, {2, 0, 3}}), "end", 0, 4);
  for (int j = 0; j < 5; ++j) EXPECT_EQ(cs.P(1, j), b->P(1, j));
}

// Which offsets count: H only the column dj = 0, V only the row di = 0,
// neither leaves the point; a locked neighbour does not count as selected.
TEST_F(SmoothTest, OffsetsByTheSelectedNeighbours) {
  struct Case {
    const char* name;
    int fir;
    std::vector<std::pair<int, int>> sel, locks;
    // the expected (2, 2) as weights on (i, j); empty: unchanged
    std::initializer_list<std::tuple<double, int, int>> want;
  } cases[] = {
      {"horizontal along i", firHorizontal, {{1, 2}, {2, 2}, {3, 2}}, {}, {{1, 1, 2}, {1, 2, 2}, {1, 3, 2}}},
      // Horizontal Moving Average with only the j-neighbours selected: the
      // middle row of its kernel is 0 but the centre, so the point stays.
      {"horizontal, j-neighbours only", firHorizontal, {{2, 1}, {2, 2}, {2, 3}}, {}, {}},
      {"vertical along j", firVertical, {{2, 1}, {2, 2}, {2, 3}}, {}, {{1, 2, 1}, {1, 2, 2}, {1, 2, 3}}},
      {"vertical, i-neighbours only", firVertical, {{1, 2}, {2, 2}, {3, 2}}, {}, {}},
      {"moving average H only", firMovingAverage, {{1, 2}, {2, 2}, {3, 2}}, {}, {{2, 1, 2}, {4, 2, 2}, {2, 3, 2}}},
      {"moving average, a corner apart", firMovingAverage, {{2, 2}, {1, 1}}, {}, {}},
      {"locked neighbour", firMovingAverage, {{1, 2}, {2, 2}, {3, 2}, {2, 1}, {2, 3}}, {{1, 2}},
       {{2, 2, 1}, {4, 2, 2}, {2, 2, 3}}},
      {"locked point", firMovingAverage, {{1, 2}, {2, 2}, {3, 2}}, {{2, 2}}, {}},
  };
  for (const Case& c : cases) {
    Make(stitchPlane, 5, 5);
    for (auto [i, j] : c.sel) cs.selected[CellIndex(i, j)] = true;
    for (auto [i, j] : c.locks) Lock(i, j);
    auto b = Snapshot();
    SmoothPoints(cs, c.fir, 1.5);
    if (c.want.size() == 0)
      EXPECT_EQ(cs.P(2, 2), b->P(2, 2)) << c.name;
    else
      ExpectPoint(cs.P(2, 2), Mean(*b, c.want), c.name, 2, 2);
    for (auto [i, j] : c.locks) EXPECT_EQ(cs.P(i, j), b->P(i, j)) << c.name;
  }
}

// Gauss: radius 1.5 over the nine neighbours; 0.5 half-way from the old point
// to the sigma-1 mean; 0 nothing at all.
TEST_F(SmoothTest, GaussRadiusAndBlend) {
  auto gaussMean = [](const ControlGrid& g, int i, int j, double s) {
    const double w1 = std::exp(-1 / (2 * s * s)), w2 = std::exp(-2 / (2 * s * s));
    return Mean(g, {{w2, i - 1, j - 1}, {w1, i - 1, j}, {w2, i - 1, j + 1}, {w1, i, j - 1}, {1, i, j},
                    {w1, i, j + 1}, {w2, i + 1, j - 1}, {w1, i + 1, j}, {w2, i + 1, j + 1}});
  };
  struct Case {
    double radius, sigma, g;
  } cases[] = {{1.5, 1.5, 1}, {2.5, 2.5, 1}, {1, 1, 1}, {0.5, 1, 0.5}, {0.25, 1, 0.25}, {0, 1, 0}};
  for (const Case& c : cases) {
    Make(stitchPlane, 5, 5);
    Select(All(5), All(5));
    auto b = Snapshot();
    SmoothPoints(cs, firGauss, c.radius);
    for (int i = 1; i <= 3; ++i)
      for (int j = 1; j <= 3; ++j) {
        const Vec3 m = gaussMean(*b, i, j, c.sigma);
        ExpectPoint(cs.P(i, j), Vec3Add(Vec3Scale(m, c.g), Vec3Scale(b->P(i, j), 1 - c.g)), "gauss", i, j);
      }
    if (c.radius == 0) {
      EXPECT_EQ(std::memcmp(b->points, cs.points, sizeof cs.points), 0);
    }
  }
}

// Across the seams: the neighbours of column 0 are column I-2 and 1; of a
// torus's row 0 also row J-2; beyond a pole row, the pole.
TEST_F(SmoothTest, NeighboursAcrossTheSeams) {
  auto nine = [](const ControlGrid& g, int im, int i, int ip, int jm, int j, int jp) {
    return Mean(g, {{1, im, jm}, {2, im, j}, {1, im, jp}, {2, i, jm}, {4, i, j}, {2, i, jp}, {1, ip, jm}, {2, ip, j}, {1, ip, jp}});
  };
  Make(stitchCylinder, 9, 5);
  Select(All(9), All(5));
  auto b = Snapshot();
  SmoothPoints(cs, firMovingAverage, 1);
  ExpectPoint(cs.P(0, 2), nine(*b, 7, 0, 1, 1, 2, 3), "cylinder seam", 0, 2);
  ExpectPoint(cs.P(8, 2), nine(*b, 7, 0, 1, 1, 2, 3), "cylinder seam copy", 8, 2);
  ExpectPoint(cs.P(7, 0), nine(*b, 6, 7, 0, 0, 0, 1), "cylinder bottom", 7, 0);

  Make(stitchTorus, 9, 7);
  Select(All(9), All(7));
  b = Snapshot();
  SmoothPoints(cs, firMovingAverage, 1);
  ExpectPoint(cs.P(0, 0), nine(*b, 7, 0, 1, 5, 0, 1), "torus corner", 0, 0);
  ExpectPoint(cs.P(3, 5), nine(*b, 2, 3, 4, 4, 5, 0), "torus last row", 3, 5);

  Make(stitchSphere, 9, 7);
  Select(All(9), All(7));
  b = Snapshot();
  SmoothPoints(cs, firMovingAverage, 1);
  // Beyond a pole row lies the pole itself.
  ExpectPoint(cs.P(3, 0), Mean(*b, {{1, 0, 0}, {2, 2, 0}, {1, 2, 1}, {2, 0, 0}, {4, 3, 0}, {2, 3, 1}, {1, 0, 0}, {2, 4, 0}, {1, 4, 1}}),
              "sphere pole row", 3, 0);
  ExpectPoint(cs.P(3, 6), Mean(*b, {{1, 2, 5}, {2, 2, 6}, {1, 8, 6}, {2, 3, 5}, {4, 3, 6}, {2, 8, 6}, {1, 4, 5}, {2, 4, 6}, {1, 8, 6}}),
              "sphere top pole row", 3, 6);
}

}  // namespace
}  // namespace zolt::test
