/*
 * Checks the tile size, cap rows and image sizes that ComputeTileLayout derives from a range of
 * grid sizes.
 */
#include <gtest/gtest.h>

#include <memory>

#include "uTileLayout.h"

namespace zolt {
namespace {

TEST(TileLayout, TileSizesOfTheNewProjectGrids) {
  struct Case {
    int I, J, cellsI, cellsJ, capRows;
  } cases[] = {
      {33, 33, 32, 32, 8},   {65, 33, 32, 32, 8},  {257, 257, 32, 32, 8}, {257, 9, 128, 8, 2},
      {257, 33, 64, 16, 8},  {17, 17, 16, 16, 6},  {9, 257, 8, 128, 8},   {65, 17, 64, 16, 6},
      {5, 257, 4, 256, 8},   {129, 129, 32, 32, 8}, {9, 9, 8, 8, 2},      {257, 5, 256, 4, 1},
  };
  auto cs = std::make_unique<TCS>();
  for (const Case& c : cases) {
    cs->CPMaxI = c.I;
    cs->CPMaxJ = c.J;
    // Fresh objects for each case, so no result can be left over from the previous size.
    TileLayout l;
    TextureImages im;
    ComputeTileLayout(*cs, l, im);
    EXPECT_EQ(l.TileCellsI, c.cellsI) << c.I << "x" << c.J;
    EXPECT_EQ(l.TileCellsJ, c.cellsJ) << c.I << "x" << c.J;
    EXPECT_EQ(l.CapRows, c.capRows) << c.I << "x" << c.J;
    // The cap row lies capRows lines before the last line, J - 1: for J = 33 and 8 cap rows, 24.
    EXPECT_EQ(l.CapRow, c.J - c.capRows - 1);
    EXPECT_EQ(l.TxWidth, (c.I - 1) * 16);
    EXPECT_EQ(im.PreviewAlpha.Height(), (c.J - 1) * 16);
    EXPECT_EQ(im.TxAlpha.ScanLine(0)[0], 255);  // fresh alpha is opaque
  }
}

}  // namespace
}  // namespace zolt
