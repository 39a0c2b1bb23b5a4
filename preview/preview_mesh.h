#pragma once
// The 3-D preview's mesh and texture.
//
// The preview shows the object as the viewer would rebuild it from a saved
// sculpt map: every control point reduced to 8-bit precision inside its
// tile's box, scaled by the object's size factors, at the chosen level of
// detail. Its texture is the current texture with an optional overlay of the
// grid lines, point markers and cell labels.
//
// The records here are plain arrays, ready for a renderer: the window uploads
// them to OpenGL, tests read them directly.
#include <cstdint>
#include <vector>

#include "canvas.h"
#include "geometry.h"
#include "document.h"

namespace zolt {

// A triangle mesh with per-vertex texture coordinates and normals.
struct PreviewMesh {
  std::vector<float> positions;       // x, y, z per vertex
  std::vector<float> texCoords;       // u, v per vertex
  std::vector<float> normals;         // x, y, z per vertex, unit length (or 0 where unused)
  std::vector<std::uint32_t> indices; // three per triangle
  int VertexCount() const { return static_cast<int>(positions.size() / 3); }
  int TriangleCount() const { return static_cast<int>(indices.size() / 3); }
};

// An RGBA texture, 4 bytes per pixel, row 0 at the bottom of the picture
// (the row order of OpenGL textures).
struct PreviewTexture {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> rgba;
};

// The position an 8-bit sculpt map with "Auto Maximize" gives back for v in
// a box from `min` of size `extent` along one axis.
double QuantizeCoord(double min, double extent, double v);

// The preview mesh of the grid at "View Level" (settings), scaled by
// doc.sizeFactor.
void BuildPreviewMesh(const Document& doc, const ControlGrid& CS, PreviewMesh& mesh);
// Width, height and depth of the preview's frame cube: the box of the
// coordinates -1..1 scaled by doc.sizeFactor.
Vec3 PreviewCubeSize(const Document& doc);
// Per-vertex normals of mesh.positions and mesh.indices: the average of the
// unit normals of the triangles that use the vertex, at unit length (0 for a
// vertex of collapsed triangles only).
void ComputeVertexNormals(PreviewMesh& mesh);

// PreviewBitmap/PreviewAlpha := TextureCopy/TextureCopyAlpha, then the overlay
// when doc.ShowMeshOverlay is set. `bitmapCanvas` draws on PreviewBitmap and
// `alphaCanvas` on PreviewAlpha (the window wraps the images' memory).
// The label digits are drawn once through bitmapCanvas into the top-left
// corner of PreviewBitmap, read back and stamped at every label; a canvas
// that does not draw into PreviewBitmap gets every label as text instead.
void RefreshPreviewImage(Document& doc, const ControlGrid& CS, Canvas& bitmapCanvas, Canvas& alphaCanvas);

// The preview images as an RGBA texture (left unfilled, but sized, when the
// images are not TextureHeight rows high).
void SendPreviewTexture(const Document& doc, PreviewTexture& texture);

}  // namespace zolt
