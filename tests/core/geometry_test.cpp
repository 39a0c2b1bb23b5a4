/*
 * Pins down the edge cases of the vector helpers and the grid's index formula: tolerance, zero
 * vectors, winding, coinciding points and the last slot.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <numbers>

#include "geometry.h"

namespace zolt {
namespace {

constexpr double kPi = std::numbers::pi;

TEST(Vec3, EqualUsesTolerance) {
  EXPECT_TRUE(Vec3Equal({0, 0, 0}, {0.00001, 0, 0}));
  EXPECT_FALSE(Vec3Equal({0, 0, 0}, {0.0000101, 0, 0}));
  EXPECT_FALSE(Vec3Equal({0, 0, 0}, {0, 0, -0.5}));
  // NaN compares false with everything, so a point holding one is not even equal to itself.
  EXPECT_FALSE(Vec3Equal({0, 0, NAN}, {0, 0, NAN}));
}

TEST(Vec3, NormalizeAndCosOfZeroVector) {
  Vec3 z = Vec3Normalize({0, 0, 0});
  EXPECT_EQ(z, (Vec3{0, 0, 0}));
  EXPECT_EQ(Vec3Cos({0, 0, 0}, {1, 2, 3}), 1.0);
  EXPECT_DOUBLE_EQ(Vec3Cos({1, 0, 0}, {0, 3, 0}), 0.0);
  Vec3 n = Vec3Normalize({3, 0, 4});
  EXPECT_DOUBLE_EQ(n[0], 0.6);
  EXPECT_DOUBLE_EQ(n[2], 0.8);
}

TEST(Vec3, TriNormalFollowsWinding) {
  EXPECT_EQ(TriangleNormal({0, 0, 0}, {1, 0, 0}, {0, 1, 0}), (Vec3{0, 0, 1}));
  EXPECT_EQ(TriangleNormal({0, 0, 0}, {0, 1, 0}, {1, 0, 0}), (Vec3{0, 0, -1}));
  // Two equal corners span no area; the result is the zero vector, not NaN.
  EXPECT_EQ(TriangleNormal({1, 1, 1}, {1, 1, 1}, {2, 2, 2}), (Vec3{0, 0, 0}));
}

TEST(Vec3, AngleTable) {
  struct Case {
    double ax, ay, bx, by, want;
  } cases[] = {
      {1, 0, 0, 0, 0},      {0, 1, 0, 0, kPi / 2}, {0, -1, 0, 0, -kPi / 2},
      {0, 0, 0, 0, kPi / 2}, {-1, 0, 0, 0, kPi},   {2, 3, 1, 2, kPi / 4},
  };
  // The angle runs from b to a: (2, 3) seen from (1, 2) is (1, 1), so kPi / 4. Coinciding points
  // give kPi / 2.
  for (const Case& c : cases) EXPECT_DOUBLE_EQ(Angle2D(c.ax, c.ay, c.bx, c.by), c.want) << c.ax << "," << c.ay;
}

TEST(Vec3, GridUsesEveryEntry) {
  auto cs = std::make_unique<ControlGrid>();
  // The index is i * 257 + j: 256 * 257 + 256 = 66048, the last slot.
  EXPECT_EQ(CellIndex(256, 256), 66048);
  EXPECT_EQ(CellIndex(1, 0), 257);
  cs->P(256, 256) = {1, 2, 3};
  EXPECT_EQ(cs->points[kGridSlots - 1][2], 3);
}

}  // namespace
}  // namespace zolt
