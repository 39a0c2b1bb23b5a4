#pragma once
// Grid initialisation, the default shape of each stitching type, the seam
// copy and the detection of the stitching type from the points.
#include "geometry.h"
#include "document.h"
#include "tile_layout.h"

namespace zolt {

// Size, type, tile layout, no selection, no locks, no groups, default shape, seams.
// Throws ZoltError, changing nothing, for a size outside 2..257 points.
void GridInit(ControlGrid& cs, StitchType type, int I, int J, TileLayout& layout, TextureImages& images);
inline void GridInit(Document& doc, StitchType type, int I, int J) {
  GridInit(doc.grid, type, I, J, doc.layout, doc.images);
}
// Writes the default shape of the grid's stitching type into points.
void DefaultShape(ControlGrid& cs, const TileLayout& layout);
// Re-establishes the seams of the grid's stitching type (points, flags, groups);
// the poles take the points of column a.
void CopySeams(ControlGrid& cs, int a);
// The requested type when it is 0..3, otherwise the type detected from the
// points (two points count as one when no coordinate differs by more than
// tolerance).
StitchType DetectStitchType(const ControlGrid& cs, int requested, double tolerance = 0);
// The stitching type of the nI x nJ points starting at (i0, j0), tested on
// those points alone: first column = last column (else a plane), first and
// last row each a single point (a sphere), first row = last row (a torus),
// otherwise a cylinder. Points are equal when no coordinate differs by more
// than tolerance (0: exact equality, as the bytes of a sculpt map give them).
StitchType DetectTileType(const ControlGrid& cs, int i0, int j0, int nI, int nJ, double tolerance = 0);

}  // namespace zolt
