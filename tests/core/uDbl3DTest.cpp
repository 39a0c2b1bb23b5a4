/*
 * Checks the TDbl3D helpers and the TCS grid's indexing with small hand-worked cases, giving
 * degenerate input a defined result.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <numbers>

#include "uDbl3D.h"

namespace zolt {
namespace {

constexpr double kPi = std::numbers::pi;

// A difference of exactly 0.00001 still counts as equal, and 0.0000101 does not; a NaN component
// makes vectors unequal.
TEST(Dbl3D, EqualUsesTolerance) {
  EXPECT_TRUE(D3Equal({0, 0, 0}, {0.00001, 0, 0}));
  EXPECT_FALSE(D3Equal({0, 0, 0}, {0.0000101, 0, 0}));
  EXPECT_FALSE(D3Equal({0, 0, 0}, {0, 0, -0.5}));
  EXPECT_FALSE(D3Equal({0, 0, NAN}, {0, 0, NAN}));
}

TEST(Dbl3D, NormalizeAndCosOfZeroVector) {
  TDbl3D z = D3Normalize({0, 0, 0});
  EXPECT_EQ(z, (TDbl3D{0, 0, 0}));
  EXPECT_EQ(D3Cos({0, 0, 0}, {1, 2, 3}), 1.0);
  EXPECT_DOUBLE_EQ(D3Cos({1, 0, 0}, {0, 3, 0}), 0.0);
  TDbl3D n = D3Normalize({3, 0, 4});
  EXPECT_DOUBLE_EQ(n[0], 0.6);
  EXPECT_DOUBLE_EQ(n[2], 0.8);
}

// Counter-clockwise points in the xy plane give +z, and swapping two flips the sign. With two
// points the same there is no plane, so the normal is zero.
TEST(Dbl3D, TriNormalFollowsWinding) {
  EXPECT_EQ(D3TriNormal({0, 0, 0}, {1, 0, 0}, {0, 1, 0}), (TDbl3D{0, 0, 1}));
  EXPECT_EQ(D3TriNormal({0, 0, 0}, {0, 1, 0}, {1, 0, 0}), (TDbl3D{0, 0, -1}));
  EXPECT_EQ(D3TriNormal({1, 1, 1}, {1, 1, 1}, {2, 2, 2}), (TDbl3D{0, 0, 0}));
}

TEST(Dbl3D, AngleTable) {
  struct Case {
    double ax, ay, bx, by, want;
  } cases[] = {
      {1, 0, 0, 0, 0},      {0, 1, 0, 0, kPi / 2}, {0, -1, 0, 0, -kPi / 2},
      {0, 0, 0, 0, kPi / 2}, {-1, 0, 0, 0, kPi},   {2, 3, 1, 2, kPi / 4},
  };
  // The second point is the origin of the angle, so (0, -1) from (0, 0) gives -pi / 2.
  for (const Case& c : cases) EXPECT_DOUBLE_EQ(D2Angle(c.ax, c.ay, c.bx, c.by), c.want) << c.ax << "," << c.ay;
}

TEST(Dbl3D, GridUsesEveryEntry) {
  auto cs = std::make_unique<TCS>();
  // Rows are 257 slots long, which makes (256, 256) the last entry.
  EXPECT_EQ(CellIndex(256, 256), 66048);
  EXPECT_EQ(CellIndex(1, 0), 257);
  cs->P(256, 256) = {1, 2, 3};
  EXPECT_EQ(cs->CP[kGridSlots - 1][2], 3);
}

}  // namespace
}  // namespace zolt
