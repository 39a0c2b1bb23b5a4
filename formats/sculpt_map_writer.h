#pragma once
// Encoding the grid as sculpt maps and saving them.
//
// A sculpt map has one colour block of s x s pixels per control point (red x,
// green y, blue z); the top row of blocks is the highest j. The blocks of the
// first and last row and column are cut in half by the picture's edges:
//
//        x = 0   s/2         s/2+s  ...        W-1
//   y=0   +-----+-------------+- ... -+-----+     block (c, r) covers
//         |c0r0 |    c1 r0    |       |     |     x = c*s - s/2 .. c*s + s/2 - 1
//   s/2   +-----+-------------+- ... -+-----+     y = r*s - s/2 .. r*s + s/2 - 1
//         |c0r1 |    c1 r1    |       |     |
//
// so a picture of (nI - 1) x s by (nJ - 1) x s pixels holds nI x nJ points.
#include <cstdint>
#include <string>

#include "bitmap.h"
#include "geometry.h"
#include "document.h"
#include "save_report.h"

namespace zolt {

// The channel of coordinate v over the fixed range -1..1: 127.5 v + 127.5,
// rounded (ties to even) and clamped to 0..255.
std::uint8_t SculptChannel(double v);
// The channel of v stretched to the box lo..hi of its tile: 128 when the box
// is flat, otherwise (v - lo) / (hi - lo) x 255 rounded and clamped.
std::uint8_t SculptChannel(double v, double lo, double hi);

// The box of the nI x nJ points starting at (i0, j0), per axis.
void SculptTileBox(const ControlGrid& cs, int i0, int j0, int nI, int nJ, Vec3& lo, Vec3& hi);

// Paints the nI x nJ points starting at (i0, j0) as blocks of s x s pixels
// into image (which should be (nI - 1) s by (nJ - 1) s pixels; blocks are
// clipped to it) and returns the tile's DORVE position and size text.
// autoMaximize stretches each axis to the tile's box; the text then places
// the box in object units of sizeFactor.
std::string PaintSculptTile(Bitmap& image, int s, int i0, int j0, int nI, int nJ, const ControlGrid& cs, bool autoMaximize,
                            const Vec3& sizeFactor);
inline std::string PaintSculptTile(const Document& doc, Bitmap& image, int s, int i0, int j0, int nI, int nJ) {
  return PaintSculptTile(image, s, i0, j0, nI, nJ, doc.grid, doc.settings.AutoMaximize, doc.sizeFactor);
}

// Pixels per point for "Tga Size": 4 for 128, 2 for anything else (64).
int SculptBlockSize(int tgaSize);

// The name of divided map n (from 1): "dir/house.tga" -> "dir/house-01.tga".
std::string SculptTileName(const std::string& fileName, int n);

// Saves the document's grid as a sculpt map, with "Tga Size", "Auto
// Maximize", "Sculpt Transparent" and, for divided maps, "Output text for
// DORVE" from the settings; the names follow the rules of save_set.h.
// - At most 1024 cells: one map under fileName (".png" gives PNG, anything
//   else TGA); fileName then holds the written name.
// - More cells: one map per tile of doc.layout, numbered from the lowest j
//   (house-01.tga, house-02.tga, ...), then the DORVE list (house.txt).
//   fileName is left as it was, or holds the numbered name of a renamed set
//   (house_001.tga for house_001-01.tga ...).
// With Auto Maximize each map's comment states its prim size (prim_size.h),
// and the report of a single map notes it: "Set the prim size in Second Life
// to 1.000 x 1.000 x 0.100 m." (a divided map's sizes are in its DORVE list).
// The files are written as one FileSet: all of them or none. The report lists
// the written files, or the file that failed with the system's cause (the
// folder is then as it was). A companion collision throws ZoltError before
// anything is written.
// inputs: the files the save reads, never written over (save_set.h).
SaveReport SaveSculptMap(Document& doc, std::string& fileName, const std::vector<std::string>& inputs = {});

}  // namespace zolt
