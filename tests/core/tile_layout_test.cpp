/*
 * Checks how a control grid is divided into texture tiles and how its lines are coloured from that
 * layout. ComputeTileLayout reads the grid's columns and rows and fills both the layout and the
 * images; LineColour then needs only the finished layout.
 */
#include <gtest/gtest.h>

#include <memory>

#include "tile_layout.h"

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
  auto cs = std::make_unique<ControlGrid>();
  for (const Case& c : cases) {
    cs->columns = c.I;
    cs->rows = c.J;
    TileLayout l;
    TextureImages im;
    ComputeTileLayout(*cs, l, im);
    EXPECT_EQ(l.TileCellsI, c.cellsI) << c.I << "x" << c.J;
    EXPECT_EQ(l.TileCellsJ, c.cellsJ) << c.I << "x" << c.J;
    EXPECT_EQ(l.CapRows, c.capRows) << c.I << "x" << c.J;
    // For 33 rows with 8 cap rows this is 33 - 8 - 1 = 24.
    EXPECT_EQ(l.CapRow, c.J - c.capRows - 1);
    // Each cell is 16 pixels wide: 33 columns give 32 * 16 = 512.
    EXPECT_EQ(l.TextureWidth, (c.I - 1) * 16);
    EXPECT_EQ(im.PreviewAlpha.Height(), (c.J - 1) * 16);
    EXPECT_EQ(im.TextureAlpha.ScanLine(0)[0], 255);  // fresh alpha is opaque
  }
}

// Line colours of the edit view and the preview overlay.
TEST(LineColourTest, ColoursByIndexTileAndCapRow) {
  // The lambda refills this one grid, layout and image set on each call but returns the layout by
  // value, so l33 and l65 are separate copies.
  ControlGrid cs;
  TileLayout L;
  TextureImages im;
  auto layoutFor = [&](int ni, int nj) {
    cs.columns = ni;
    cs.rows = nj;
    ComputeTileLayout(cs, L, im);
    return L;
  };
  // 33 x 33: one tile; 0, 8, 16, 24, 32 red, 4, 12, 20, 28 blue, other even black, odd grey.
  const TileLayout l33 = layoutFor(33, 33);
  struct Case { int index; bool alongJ; std::uint32_t colour; };
  for (const Case& c : {Case{0, false, 0xFF0000}, Case{8, false, 0xFF0000}, Case{32, false, 0xFF0000},
                        Case{4, false, 0x0000FF}, Case{28, false, 0x0000FF}, Case{6, false, 0x000000},
                        Case{7, false, 0x808080}, Case{24, true, 0xFF0000}, Case{5, true, 0x808080}})
    EXPECT_EQ(LineColour(c.index, 33, c.alongJ, l33), c.colour) << c.index;
  // 65 x 65: four tiles of 32 x 32; lines 0, 32, 64 are tile borders.
  const TileLayout l65 = layoutFor(65, 65);
  for (int idx : {0, 32, 64}) {
    // 32 is also a multiple of 8, so this shows that the green of a tile border wins over red.
    EXPECT_EQ(LineColour(idx, 65, false, l65), 0x00FF00u) << idx;
    EXPECT_EQ(LineColour(idx, 65, true, l65), 0x00FF00u) << idx;
  }
  EXPECT_EQ(LineColour(16, 65, false, l65), 0xFF0000u);
  EXPECT_EQ(LineColour(l65.CapRow, 65, true, l65), 0xFF0000u);
}

}  // namespace
}  // namespace zolt
