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
  int CapRows = 8;     // rows of each cap of the default sphere shape, 1..8
  int CapRow = 24;     // CPMaxJ - CapRows - 1
  int TxWidth = 512;   // (CPMaxI - 1) * 16
  int TxHeight = 512;  // (CPMaxJ - 1) * 16
};

// The six texture images, 16 pixels per grid cell.
struct TextureImages {
  Bitmap TxBitmap;        // the texture
  Bitmap8 TxAlpha;        // its alpha, 255 opaque
  Bitmap TxCopyBitmap;    // clean copy of TxBitmap
  Bitmap8 TxCopyAlpha;    // copy of TxAlpha
  Bitmap PreviewBitmap;  // TxCopyBitmap with the mesh overlay
  Bitmap8 PreviewAlpha;  // TxCopyAlpha with the overlay at 255

  // Which pairs ComputeTileLayout sizes; the others stay empty (a 256 x 256
  // cell grid has 80 MB in each pair). The window keeps all three; a
  // conversion keeps only what its outputs write: none for a sculpt map or
  // project text, which then skip the texture work altogether.
  bool keepTexture = true;  // TxBitmap, TxAlpha (and the base picture's texture source)
  bool keepCopies = true;   // TxCopyBitmap, TxCopyAlpha
  bool keepPreview = true;  // PreviewBitmap, PreviewAlpha
};

// Colour (0xRRGGBB) of grid line `index` among `count` lines, for the edit
// view and the preview overlay alike. alongJ: a line of constant j (tiles of
// TileCellsJ cells, CapRow marked red); otherwise a line of constant i.
// Tile borders are green when there is more than one tile that way; then
// every 8th line red, every 4th blue, every 2nd black, the rest grey.
std::uint32_t LineColour(int index, int count, bool alongJ, const TileLayout& layout);

// Tiles along the longer and the shorter direction for cells div 1024.
void TileCounts(int cpMaxI, int cpMaxJ, int& tilesI, int& tilesJ);

// Recomputes the layout from the grid size and resizes the six images.
void ComputeTileLayout(const ControlGrid& cs, TileLayout& layout, TextureImages& images);

}  // namespace zolt
