#pragma once
// The preview of what the Second Life viewer shows at one of its levels of
// detail: the viewer's own vertex grid of every map a sculpt map save would
// write, back in the grid's coordinates and scaled by the size factors,
// textured as the viewer textures it (u along the columns, v along the rows
// from the bottom of the picture).
#include <string>

#include "document.h"
#include "preview_mesh.h"

namespace zolt {

// What the status bar says of the shown level.
struct LodPreviewInfo {
  int level = 0;
  int maps = 0;          // maps the save would write (one per tile)
  int sizeS = 0;         // rows of the (first) map's grid
  int sizeT = 0;         // columns
  int placeholders = 0;  // maps the viewer replaces by its placeholder
  std::string placeholderReason;  // of the first such map
  double from = 0, to = 0;        // distances of the level, for the largest map
};

// The mesh of `level` (0 lowest .. 3 highest) for the document's grid.
void BuildSlPreviewMesh(const Document& doc, int level, PreviewMesh& mesh, LodPreviewInfo& info);

// "Second Life Low: 9 x 9 points, seen from 19 m to 37 m (LOD factor 1.125)",
// with "placeholder (why)" instead of the points when the viewer shows its
// placeholder.
std::string SlPreviewStatus(const LodPreviewInfo& info);

}  // namespace zolt
