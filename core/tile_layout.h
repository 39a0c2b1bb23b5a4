#pragma once
// The tile layout of a grid and the texture image set it sizes.
//
// A sculpt map holds at most 1024 cells; a larger grid is cut into tiles of
// TileCellsI x TileCellsJ cells. The texture images have 16 pixels per cell.
#include <cstdint>

#include "bitmap.h"
#include "geometry.h"

namespace zolt {

struct TileLayout {
  int TileCellsI = 32;
  int TileCellsJ = 32;
  int CapRows = 8;          // rows of each cap of the default sphere shape, 1..8
  int CapRow = 24;          // rows - CapRows - 1
  int TextureWidth = 512;   // (columns - 1) * 16
  int TextureHeight = 512;  // (rows - 1) * 16
};

// The six texture images, 16 pixels per grid cell.
struct TextureImages {
  Bitmap TextureBitmap;      // the texture
  Bitmap8 TextureAlpha;      // its alpha, 255 opaque
  Bitmap TextureCopy;        // clean copy of TextureBitmap
  Bitmap8 TextureCopyAlpha;  // copy of TextureAlpha
  Bitmap PreviewBitmap;  // TextureCopy with the mesh overlay
  Bitmap8 PreviewAlpha;  // TextureCopyAlpha with the overlay at 255

  // Which pairs ComputeTileLayout sizes; the others stay empty (a 256 x 256
  // cell grid has 80 MB in each pair). The window keeps all three; a
  // conversion keeps only what its outputs write: none for a sculpt map or
  // project text, which then skip the texture work altogether.
  bool keepTexture = true;  // TextureBitmap, TextureAlpha (and the base picture's texture source)
  bool keepCopies = true;   // TextureCopy, TextureCopyAlpha
  bool keepPreview = true;  // PreviewBitmap, PreviewAlpha
};

// Colour (0xRRGGBB) of grid line `index` among `count` lines, for the edit
// view and the preview overlay alike. alongJ: a line of constant j (tiles of
// TileCellsJ cells, CapRow marked red); otherwise a line of constant i.
// Tile borders are green when there is more than one tile that way; then
// every 8th line red, every 4th blue, every 2nd black, the rest grey.
std::uint32_t LineColour(int index, int count, bool alongJ, const TileLayout& layout);

// Tiles along the longer and the shorter direction for cells div 1024.
void TileCounts(int gridColumns, int gridRows, int& tilesI, int& tilesJ);

// Recomputes the layout from the grid size and resizes the six images.
void ComputeTileLayout(const ControlGrid& cs, TileLayout& layout, TextureImages& images);

}  // namespace zolt
