#pragma once
// Texture generation: the texture source and the painting of the texture
// image cell by cell from the control points' view positions.
//
// The texture source is a 1024 x 1024 picture laid over the view square
// [-1, 1]^2 like the height data. Every cell of the editable range gets a
// 16 x 16 pixel square of TextureBitmap, resampled from the quadrilateral of the
// source that its four corners span:
//
//   texture image (16 px per cell)         cell square of cell (i, j)
//   +---------------------------+          c = 0 .. 15 left to right
//   | j = rows - 2  (top row) |          r = 0 .. 15 top to bottom
//   |            ...            |          a = c / 15, b = (15 - r) / 15
//   | j = 0        (bottom row) |          G01 ---- G11   b = 1 (r = 0)
//   +---------------------------+           |        |
//   left column of cell (i, j) = 16 i      G00 ---- G10   b = 0 (r = 15)
//   top row = 16 (rows - 2 - j)          a = 0    a = 1
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "bitmap.h"
#include "geometry.h"
#include "document.h"
#include "texture_source.h"

namespace zolt {

constexpr int kTexturePicture = 1024;   // side of the picture the source holds
constexpr int kTextureCellPixels = 16;  // texture pixels per cell side

// An integer position on the texture source grid (picture pixel x, y).
struct TextureGridPos {
  int x = 0;
  int y = 0;
  friend bool operator==(const TextureGridPos&, const TextureGridPos&) = default;
};

// ---- The texture source ----

// Fills the source from a 1024 x 1024 picture (red, green, blue of each pixel)
// and repeats the outermost pixels into the one-pixel border. Throws ZoltError
// (source untouched) for a picture of any other size.
void SourceFromPicture(TextureSource& src, const Bitmap& pic);
inline void SourceFromPicture(Document& doc, const Bitmap& pic) { SourceFromPicture(doc.textureSource, pic); }

// TextureCopy := TextureBitmap, TextureCopyAlpha := TextureAlpha.
void RefreshTextureCopies(Document& doc);
// TextureBitmap and TextureAlpha white and opaque over their whole size, the copies
// refreshed, the source white, the texture Blank.
void ResetTextureImages(Document& doc);

// ---- Painting one cell ----

// The corners' source positions of one cell: G00 = point (i, j),
// G10 = (i + 1, j), G01 = (i, j + 1), G11 = (i + 1, j + 1).
struct TextureQuad {
  TextureGridPos g00, g10, g01, g11;
};

// The source pixel sampled for pixel (c, r) of a cell square: the crossing of
// the line F1F2 (at a = c / 15 along both i-edges) with the line E1E2 (at
// b = (15 - r) / 15 along both j-edges), rounded and clamped to 0..1023.
// The plain formulas; TexPaintCell computes the same values faster.
TextureGridPos TexSampleQuad(const TextureQuad& q, int c, int r);

// The weighted average around source pixel (X, Y): weight 8 for the pixel,
// 1 for each of its eight neighbours that lies inside the margins (left only
// when X >= 2, right only when X <= 1022, above only when Y >= 2, below only
// when Y <= 1022; a diagonal neighbour needs both), each channel rounded with
// ties to even. Returned as a pixel value 0x00RRGGBB (blue in the low byte).
std::uint32_t TexSampleColour(const TextureSource& src, int X, int Y);

// TexSampleColour for every source pixel: 1024 x 1024 values, row by row.
// Worth it when more than about a million texture pixels are painted.
std::vector<std::uint32_t> TexColourTable(const TextureSource& src);

// Paints the 16 x 16 square with top-left pixel (left, top) of tx: red, green
// and blue of each pixel from the quad; the fourth byte is kept. The square
// must lie inside tx (not checked here). With a colour table (from
// TexColourTable) the colours are looked up instead of averaged.
// The painter gives the same pixels as TexPaintCellPlain in fewer steps:
// parallelograms in integers, other quads with the vector units. painter
// chooses among its ways for the tests: Best (the program's choice: the
// widest vectors the processor has), Portable (no processor-specific code),
// Avx2 (AVX2 where the processor has it, else Portable), General
// (parallelograms too take the way of other quads, Portable).
enum class TexturePainter { Best, Portable, Avx2, General };
void TexPaintCell(const TextureSource& src, const std::uint32_t* colourTable, Bitmap& tx, int left, int top,
                  const TextureQuad& q, TexturePainter painter = TexturePainter::Best);
// The same pixel by pixel with TexSampleQuad and TexSampleColour: the
// reference the fast painter is tested against.
void TexPaintCellPlain(const TextureSource& src, Bitmap& tx, int left, int top, const TextureQuad& q);

// ---- Painting the editable range ----

// The cells of an editable range (geometry.h) are i0..i1 - 1 by j0..j1 - 1.

// Source position of grid point (i, j) (the editor's ToTextureGrid).
using TextureGridFn = std::function<TextureGridPos(int i, int j)>;
// Progress of a long texture job: pos of max rows done. It is called with 0
// before the first row, after every row, and with 0 again at the end (the
// window repaints its progress bar and lets pending messages run there).
using ProgressFn = std::function<void(int pos, int max)>;

// Repaints the square of every cell of the range in tx from src, rows j from
// j0 to j1 - 1, columns i from i0 to i1 - 1; the squares of all other cells
// keep their pixels. gridPos is called once per point of the range, on the
// calling thread. The rows of cells are shared among `threads` threads (0:
// every core; WorkerCount in parallel.h), the pixels the same for any count;
// progress runs on the calling thread alone, with the count of rows done
// going up one by one. Throws ZoltError, before painting anything, when the
// range does not fit the grid of gridRows rows or its squares do not fit tx.
void PaintTextureRange(const TextureSource& src, Bitmap& tx, int gridRows, const EditRange& range, const TextureGridFn& gridPos,
                  const ProgressFn& progress = {}, int threads = 0);

// ---- Loading pictures ----

// The base picture: the texture source from the picture resampled to
// 1024 x 1024 (Lanczos-3; left as it is when the document keeps no texture
// images, see TextureImages::keepTexture) and the height layer of side (0 or 1) from its
// brightness (Brightness) at 256 x 256 (nearest neighbour, not normalised).
// A file that cannot be read or is no picture throws ZoltError with the
// reason and the file's name. Either both the source and the layer take the
// new picture, and the texture is a BasePicture, or nothing changes. The
// texture copies are refreshed in both cases.
void ReadBasePicture(Document& doc, int side, const std::string& fileName);

// The rectangle of a texture picture (W x H pixels, meant for the whole sculpt
// map of gridColumns x gridRows points) that stands for the editable range: the
// place where the texture painter puts the range's cells (cell column i from
// the left, cell row j from the bottom), so that a texture ZOLT wrote comes
// back onto the cells it was painted for:
//   cw = round(W (i1 - i0) / (gridColumns - 1)),  x0 = round(W i0 / (gridColumns - 1))
//   ch = round(H (j1 - j0) / (gridRows - 1)),  y0 = round(H (gridRows - 1 - j1) / (gridRows - 1))
// (ties to even).
//
//   picture of a Half Sphere, 33 columns:
//   +--------+--------+
//   | side 0 | side 1 |   side 0 edits columns 0..16, side 1 columns 16..32
//   +--------+--------+
//
// The rectangle is then kept inside the picture and at least one pixel wide
// and high (only tiny pictures need that).
struct TextureCut {
  int x0 = 0, y0 = 0, cw = 0, ch = 0;
  friend bool operator==(const TextureCut&, const TextureCut&) = default;
};
TextureCut TextureCutRect(int W, int H, int gridColumns, int gridRows, const EditRange& range);

// Copies the rectangle out of the picture, resamples it to 1024 x 1024
// (Lanczos-3) and makes it the texture source. Throws ZoltError for an empty
// picture (source untouched).
void SourceFromCutOut(TextureSource& src, const Bitmap& pic, const TextureCut& rect);

// Lays the rectangle of the picture onto the cells of the range in the
// texture image tx (of a grid of gridRows rows): copied pixel for pixel when it
// has the cells' size (16 pixels a cell), resampled (Lanczos-3) otherwise;
// the fourth bytes of tx are kept. Nothing happens when the cells do not fit tx.
void LayOnCells(Bitmap& tx, int gridRows, const EditRange& range, const Bitmap& pic, const TextureCut& rect);

// Loads a texture picture meant for the whole sculpt map: the rectangle of
// the range becomes the texture source and lands on the range's cells of the
// texture image (LayOnCells), where it stays: the texture is then Painted,
// and updates no longer project it through the points. Throws ZoltError
// naming the file when it cannot be read or is no picture; the source, the
// image and the kind are then unchanged.
void TextureLoadPicture(Document& doc, int gridColumns, int gridRows, const EditRange& range, const std::string& fileName);

}  // namespace zolt
