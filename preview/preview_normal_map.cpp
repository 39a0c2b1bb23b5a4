/*
 * Copies the preview mesh into the baker's form and scales the relief by doc.sizeFactor, as the
 * mesh positions already are, so that BakeNormalMap compares two surfaces of one scale.
 */
#include "preview_normal_map.h"

#include <algorithm>

namespace zolt {

NormalMap BakePreviewNormalMap(const Document& doc, const ControlGrid& grid, const PreviewMesh& mesh, int maxSide) {
  BakeMesh level;
  level.positions = mesh.positions;
  level.texCoords = mesh.texCoords;
  level.normals = mesh.normals;
  level.indices = mesh.indices;
  // Missing or mismatched normals are computed on a copy, because the caller's mesh is const.
  if (level.normals.size() != level.positions.size()) {
    PreviewMesh m = mesh;
    ComputeVertexNormals(m);
    level.normals = m.normals;
  }
  const NormalMapSize full = ProjectNormalMapSize(doc);
  // Each side is capped by itself: with maxSide 1024, std::min turns 2048 x 512 into 1024 x 512.
  const int w = std::clamp(std::min(full.width, maxSide), 1, kMaxNormalMapSide);
  const int h = std::clamp(std::min(full.height, maxSide), 1, kMaxNormalMapSide);
  DetailSurface detail = ProjectDetail(doc, grid, !doc.textureSource.IsBlank());
  for (Vec3& p : detail.points)
    for (int k = 0; k < 3; ++k) p[k] *= doc.sizeFactor[k];
  // The picture taken at the preview map's pixels.
  if (detail.picture != nullptr) {
    detail.width = w;
    detail.height = h;
  }
  // The relief rises along x (the projection's depth axis), scaled by X:.
  detail.unitHeight *= doc.sizeFactor[0];
  if (level.indices.empty()) {
    NormalMap flat;
    flat.width = flat.height = 1;
    flat.rgb = {128, 128, 255};
    return flat;
  }
  return BakeNormalMap(level, detail, w, h, doc.workerThreads);
}

}  // namespace zolt
