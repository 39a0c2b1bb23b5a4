#pragma once
// A level set on disk as the Second Life uploader would take it: the files
// of the set of any one of them (house-lowest.dae .. house-high.dae, or
// house_LOD0.glb .. house.glb), their meshes read back, and the estimate.
//
// The readers take the COLLADA documents and glTF binaries ZOLT writes (one
// mesh of triangles each); anything else is refused with a message.
#include <array>
#include <string>

#include "lod_mesh.h"
#include "sl_mesh_cost.h"

namespace zolt {

// The level files (lowest .. high; "" for a level not there) and the
// physics file of the set that `anyFile` belongs to. A file alone (no level
// beside it) is the set's High.
struct SlMeshSetFiles {
  std::array<std::string, 4> levels;
  std::string physics;
};
SlMeshSetFiles FindSlMeshSet(const std::string& anyFile);

// The mesh of one .dae or .glb file in the file's own units, and the metres
// one unit makes along each axis (the document's node scale; 1 for glTF).
// Throws ZoltError naming the file when it cannot be read.
LodMesh ReadMeshFile(const std::string& file, Vec3& metresPerUnit);

// The estimate of the set on disk: each level's triangles, vertices and
// deflated bytes, and the download weight at `size` metres (null: the
// set's own box as the uploader imports it).
SlSetEstimate EstimateSlMeshFiles(const std::string& anyFile, const Vec3* size);

}  // namespace zolt
