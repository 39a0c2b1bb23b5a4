/*
 * Works out from the grid's column and row counts how it is cut into tiles, where the cap line
 * lies and how large the texture images are. ComputeTileLayout stores the results in a TileLayout,
 * which LineColour then reads. The layout must therefore be recomputed after the grid changes size
 * and before its lines are coloured.
 */
#include "tile_layout.h"

#include <algorithm>

namespace zolt {

// A 129 x 65 grid has 8192 cells, quotient 8, so 4 x 2 tiles of 32 x 32 cells; the longer side
// takes the larger count.
void TileCounts(int gridColumns, int gridRows, int& tilesI, int& tilesJ) {
  const int cells = (gridColumns - 1) * (gridRows - 1);
  int longer = 1, shorter = 1;
  switch (cells / 1024) {
    case 2: longer = 2; shorter = 1; break;
    case 4: longer = 2; shorter = 2; break;
    case 8: longer = 4; shorter = 2; break;
    case 16: longer = 4; shorter = 4; break;
    case 32: longer = 8; shorter = 4; break;
    case 64: longer = 8; shorter = 8; break;
    default: break;
  }
  if (gridColumns >= gridRows) {
    tilesI = longer;
    tilesJ = shorter;
  } else {
    tilesI = shorter;
    tilesJ = longer;
  }
}

std::uint32_t LineColour(int index, int count, bool alongJ, const TileLayout& layout) {
  const int e = alongJ ? layout.TileCellsJ : layout.TileCellsI;
  // The first match wins, so a tile border hides the 8, 4 and 2 line colours. Testing e > 0 first
  // avoids a remainder by zero.
  if (e > 0 && count != e + 1 && index % e == 0) return 0x00FF00;
  if (alongJ && index == layout.CapRow) return 0xFF0000;
  if (index % 8 == 0) return 0xFF0000;
  if (index % 4 == 0) return 0x0000FF;
  if (index % 2 == 0) return 0x000000;
  return 0x808080;
}

void ComputeTileLayout(const ControlGrid& cs, TileLayout& layout, TextureImages& images) {
  int tilesI = 1, tilesJ = 1;
  TileCounts(cs.columns, cs.rows, tilesI, tilesJ);
  layout.TileCellsI = (cs.columns - 1) / tilesI;
  layout.TileCellsJ = (cs.rows - 1) / tilesJ;
  // 33 rows give 14, clamped to 8, and CapRow 24; 9 rows give 2 and CapRow 6.
  layout.CapRows = std::clamp((cs.rows - 1) / 2 - 2, 1, 8);
  layout.CapRow = cs.rows - layout.CapRows - 1;
  layout.TextureWidth = (cs.columns - 1) * 16;
  layout.TextureHeight = (cs.rows - 1) * 16;
  const auto size = [&](bool keep, Bitmap& colour, Bitmap8& alpha) {
    colour.SetSize(keep ? layout.TextureWidth : 0, keep ? layout.TextureHeight : 0);
    alpha.SetSize(keep ? layout.TextureWidth : 0, keep ? layout.TextureHeight : 0);
  };
  size(images.keepTexture, images.TextureBitmap, images.TextureAlpha);
  size(images.keepCopies, images.TextureCopy, images.TextureCopyAlpha);
  size(images.keepPreview, images.PreviewBitmap, images.PreviewAlpha);
}

}  // namespace zolt
