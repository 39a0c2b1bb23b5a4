/*
 * Checks which grid sizes in cells are allowed, with one map or several, and that the rule's text
 * states the same limits.
 */
#include "grid_rule.h"

#include <gtest/gtest.h>

namespace zolt {
namespace {

TEST(GridRule, MultiplesOf1024CellsUpTo64Maps) {
  struct Case {
    int w, h;
    bool several, single;  // allowed with several maps, with one map
  } cases[] = {
      {32, 32, true, true},     {16, 64, true, true},    {8, 128, true, true},   {128, 8, true, true},
      {64, 32, true, false},    {256, 8, true, false},   {256, 256, true, false}, {256, 128, true, false},
      {16, 8, false, false},    {8, 8, false, false},    {16, 16, false, false}, {8, 64, false, false},
      {256, 512, false, false},  // 128 maps
      {48, 64, false, false},    // 3 maps
      {0, 1024, false, false},   {-32, -32, false, false},
  };
  for (const Case& c : cases) {
    // 256 x 256 is 65536 cells, exactly 64 maps, so still allowed. 48 x 64 is a multiple of 1024
    // yet refused, and -32 x -32 shows that a positive product alone is not enough.
    EXPECT_EQ(GridSizeAllowed(c.w, c.h, false), c.several) << c.w << "x" << c.h;
    EXPECT_EQ(GridSizeAllowed(c.w, c.h, true), c.single) << c.w << "x" << c.h;
  }
  EXPECT_NE(GridSizeRule(false).find("multiple of 1024 cells"), std::string::npos);
  EXPECT_NE(GridSizeRule(false).find("at most 64 maps"), std::string::npos);
  EXPECT_NE(GridSizeRule(true).find("exactly 1024 cells"), std::string::npos);
}

}  // namespace
}  // namespace zolt
