#pragma once
// glTF 2.0 binary files (".glb") of the Collada meshes: the same levels of
// detail and physics box as the Collada save, each level one self-contained
// file with its texture inside.
//
// Saving "house.glb" with levels and physics writes
//   house-lowest.glb  house-low.glb  house-medium.glb  house-high.glb  house-physics.glb
// and "house.glb" alone without levels.
//
// A file holds one mesh of one primitive of indexed triangles. ZOLT's grid is
// Z up in units of half the "Scale" setting; glTF is Y up in metres:
//
//      ZOLT   (x, y, z)  ->  glTF  (x, z, -y) * Scale / 2
//      texture (u, v)    ->  (u, 1 - v)        (glTF's v runs downwards)
#include <cstdint>
#include <string>
#include <vector>

#include "bitmap.h"
#include "document.h"
#include "lod_mesh.h"
#include "sl_mesh_cost.h"

namespace zolt {

// The texture a level file carries: the PNG bytes of the Collada save's
// texture picture and whether any of its pixels is not fully opaque.
struct GlbTexture {
  std::vector<std::uint8_t> png;
  bool transparent = false;
};

// What goes into one file besides the mesh.
struct GlbContent {
  std::string name;                     // the node and mesh name
  double scaleSetting = 1;              // "Scale": the mesh is scaled by half of it
  const GlbTexture* texture = nullptr;  // none: no material and no texture coordinates (the physics box)
  bool doubleSided = false;             // an open sheet, seen from both sides
  // With a texture: the material's normalTexture (a tangent-space normal map,
  // normal_map.h), and the vertices carry TANGENT.
  const GlbTexture* normalMap = nullptr;
};

// "ZOLT <version>", the asset's generator.
std::string GlbGenerator();

// The texture of the level files: TextureBitmap as the Collada save's PNG, encoded
// on `threads` threads (0: every core).
GlbTexture MakeGlbTexture(const Bitmap& textureBitmap, int threads = 0);

// The bytes of one .glb of the entries in use of the mesh. Empty when the
// mesh has no triangle in use (glTF has no empty mesh).
std::vector<std::uint8_t> GlbFileBytes(const LodMesh& mesh, const GlbContent& content);

// The chosen name with ".glb" (its other dots and blanks stay).
std::string GlbDocumentName(const std::string& chosenName);

// Writes the files of a grid under the name G (".glb") by the settings
// "Save LOD", "Save Cube Phisics", "Hard Angle", "Optimize Mesh" and "Scale",
// as one set (file_set.h): all of them or none, named by the rules of
// save_set.h (a name that exists numbers the whole set when "File OverWrite"
// is off). A level whose mesh has no triangle is not written (glTF has no
// empty mesh) but named in the report's skipped files. The report's notes
// give why the normal map is smaller than the texture (with "Save Normal
// Map"), the Second Life download weight and a texture the uploader scales
// down; its warnings what the uploader would refuse (SlMeshReport::AddTo).
// A file that cannot be written throws FileSetError naming it and its cause;
// the folder is then as it was.
// inputs: the files the save reads, never written over (save_set.h).
SaveReport ExportGlb(Document& doc, const ControlGrid& grid, const std::string& glbFile, const std::vector<std::string>& inputs = {});
// The same with the texture made beforehand (MakeGlbTexture of TextureBitmap).
SaveReport ExportGlb(Document& doc, const ControlGrid& grid, const std::string& glbFile, const GlbTexture& texture,
                     const std::vector<std::string>& inputs = {});

}  // namespace zolt
