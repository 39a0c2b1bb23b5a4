#pragma once
// Tangent-space normal maps: per-vertex tangents, and the bake of a detailed
// relief onto the surface of a saved level.
//
// Tangents follow MikkTSpace's rules: each triangle's tangent and bitangent
// from its positions and texture coordinates, each corner's tangent made
// perpendicular to the corner's normal (Gram-Schmidt) and weighted by the
// corner's angle, summed per vertex and normalised; w = +1 when the
// triangle's texture coordinates run counter-clockwise, -1 when mirrored. The
// bitangent is w * cross(normal, tangent).
//
// The map is 8-bit RGB in OpenGL's convention (the one glTF and Second Life
// use): red along the tangent (+u), green along the bitangent (+v, the top of
// the picture), blue along the normal; a flat texel is (128, 128, 255).
//
//   texture coordinates         the map's pixels
//   v = 1 +--------+            row 0      (top)
//         |        |            ...
//   v = 0 +--------+ u = 1      row H - 1  (bottom); pixel x covers u from x / W
//        u = 0                  to (x + 1) / W, sampled at its centre
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "bitmap.h"
#include "lod_mesh.h"
#include "document.h"
#include "geometry.h"
#include "save_report.h"

namespace zolt {

// The largest side a normal map is made at.
constexpr int kMaxNormalMapSide = 4096;

// An allocator whose resize leaves new numbers unset (no pass over tens of
// megabytes before the threads fill them).
template <class T>
struct UnsetAllocator : std::allocator<T> {
  template <class U>
  struct rebind {
    using other = UnsetAllocator<U>;
  };
  UnsetAllocator() = default;
  template <class U>
  UnsetAllocator(const UnsetAllocator<U>&) noexcept {}
  template <class U, class... Args>
  void construct(U* p, Args&&... args) {
    if constexpr (sizeof...(Args) == 0)
      ::new (static_cast<void*>(p)) U;
    else
      ::new (static_cast<void*>(p)) U(std::forward<Args>(args)...);
  }
};
template <class T>
using UnsetVector = std::vector<T, UnsetAllocator<T>>;

// A triangle mesh in plain arrays, one position, normal and texture
// coordinate per vertex.
struct BakeMesh {
  std::vector<float> positions;        // x, y, z per vertex
  std::vector<float> normals;          // x, y, z per vertex, unit length
  std::vector<float> texCoords;        // u, v per vertex (v up)
  std::vector<std::uint32_t> indices;  // three per triangle
};

// Per-vertex tangents x, y, z, w of the mesh (four floats per vertex): unit
// length and perpendicular to the vertex normal, w = +1 or -1. A vertex no
// triangle with texture coordinates of some area reaches gets a unit vector
// perpendicular to its normal and w = +1.
std::vector<float> ComputeTangents(const BakeMesh& mesh);

// The mesh of the entries in use of a Collada mesh, one vertex per distinct
// (point, texture coordinate, normal) of the triangles' corners, in the
// order the glTF writer gives them. A corner normal that is not of unit length
// takes the face's normal (up when that is degenerate too).
BakeMesh BakeMeshOf(const LodMesh& mesh);

// The detailed relief: the surface of the full grid (bilinear in each cell,
// point (i, j) at texture coordinate (i / (I - 1), j / (J - 1))), raised
// along its normal by the sub-cell detail of a height picture: the picture's
// heights minus their bilinear interpolation between the grid's points, times
// unitHeight.
struct DetailSurface {
  int pointsI = 0, pointsJ = 0;  // at least 2 each
  std::vector<Vec3> points;      // point (i, j) at i * pointsJ + j
  int width = 0, height = 0;     // the height picture, row 0 at the top (v = 1)
  UnsetVector<float> heights;    // width * height
  // Or, with no heights, the brightness (0.299 R + 0.587 G + 0.114 B) of a
  // picture (Bitmap's B, G, R, A, row 0 at the top) taken at the height
  // picture's pixels (nearest); neither: no detail beyond the grid.
  const Bitmap* picture = nullptr;
  double unitHeight = 0;         // grid units per unit of height
};

// An 8-bit RGB picture, row 0 at the top.
struct NormalMap {
  int width = 0, height = 0;
  UnsetVector<std::uint8_t> rgb;
  // (r, g, b) of pixel (x, y).
  const std::uint8_t* Pixel(int x, int y) const {
    return rgb.data() + (static_cast<std::size_t>(y) * width + x) * 3;
  }
};

// The tangent-space normals of the detailed surface on the level's surface,
// width x height pixels. Pixels no triangle covers take the nearest covered
// pixel's value a few pixels out (so filtering across a seam stays right) and
// are flat beyond. threads as WorkerCount (core/parallel.h) takes them.
NormalMap BakeNormalMap(const BakeMesh& level, const DetailSurface& detail, int width, int height,
                        int threads = 0);

// The project's detailed relief: the full grid, and the brightness of the
// texture picture (TextureBitmap, at its own resolution capped as
// ProjectNormalMapSize caps it; the surface refers to it) when `withPicture`
// (a base picture is what the texture shows), scaled as "Relief Height"
// scales the relief: (ReliefHeight - OverallThickness) / 255 per step of
// brightness, spread over 0..255 with "HeightDataNormalized". Without the
// picture the surface is the full grid alone.
DetailSurface ProjectDetail(const Document& doc, const ControlGrid& grid, bool withPicture);

// The size a project's normal map is made at: the texture's, each side capped
// at kMaxNormalMapSide (capped reports whether it was).
struct NormalMapSize {
  int width = 0, height = 0;
  bool capped = false;
};
NormalMapSize ProjectNormalMapSize(const Document& doc);
// "The normal map is made at 4096 x 4096, not at the texture's 8192 x 4096."
std::string CappedNormalMapNote(const Document& doc, const NormalMapSize& size);

// The normal map as a picture (Bitmap's B, G, R, A order, opaque).
Bitmap NormalMapBitmap(const NormalMap& map);

// The companion of a COLLADA, OBJ or sculpt map save: the project's normal
// map baked onto the grid's High level (high: the COLLADA High file, with
// "Optimize Mesh") or onto its full-detail mesh (the OBJ and the sculpted
// prim), written as stem + "-nm.png". A file of that name that is not one of
// the project's own is kept when "File OverWrite" is off: the map takes the
// next free number (stem_001-nm.png). The save's report takes the picture
// written (appended to written), the notes for the user (a capped size,
// which level it is baked onto) and a folder that could not be flushed as a
// warning; returns the picture's name. Throws FileSetError naming the file
// when it cannot be written (the report untouched).
std::string SaveProjectNormalMap(Document& doc, const ControlGrid& grid, const std::string& stem, bool high,
                                 SaveReport& report);
// The note of a sculpt map save's normal map.
std::string SculptNormalMapNote(const std::string& file);

}  // namespace zolt
