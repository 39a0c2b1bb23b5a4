#pragma once
// The normal map of the lit preview: the project's detailed relief baked
// onto the preview mesh, so that the preview shows what a saved normal map
// adds to the level it shows.
#include "normal_map.h"
#include "preview_mesh.h"

namespace zolt {

// The preview's map is made at the texture's size, at most this a side.
constexpr int kMaxPreviewNormalMapSide = 1024;

// The map of the mesh (BuildPreviewMesh or BuildSlPreviewMesh of the grid:
// positions scaled by doc.sizeFactor, texture coordinates laid out as the
// texture), the detail scaled alike. A mesh without triangles gives a flat
// map of 1 x 1.
NormalMap BakePreviewNormalMap(const Document& doc, const ControlGrid& grid, const PreviewMesh& mesh,
                               int maxSide = kMaxPreviewNormalMapSide);

}  // namespace zolt
