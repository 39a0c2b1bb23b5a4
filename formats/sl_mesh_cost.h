#pragma once
// What the Second Life mesh uploader makes of a set of levels: the mesh asset
// it writes for each level (its size after deflate), the download weight the
// viewer computes from those sizes for an object size, and the uploader's own
// checks of a set before it lets a creator upload it.
//
// The download weight is a lower bound of the land impact: the physics and
// server weights are the server's and can only raise it.
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "lod_mesh.h"
#include "geometry.h"
#include "save_report.h"

namespace zolt {

// The viewer's defaults of its mesh cost settings.
struct SlCostSettings {
  double metadataDiscount = 384;  // "MeshMetaDataDiscount": bytes not charged per level
  double minimumBytes = 16;       // "MeshMinimumByteSize": the least a level is charged
  double bytesPerTriangle = 16;   // "MeshBytesPerTriangle"
  double triangleBudget = 250000; // "MeshTriangleBudget"
};

// A level as the uploader holds it: faces of at most 65,532 vertices, each
// vertex one position, normal and texture coordinate.
struct SlFace {
  std::vector<std::array<float, 3>> positions;
  std::vector<std::array<float, 3>> normals;
  std::vector<std::array<float, 2>> texCoords;
  std::vector<std::uint16_t> indices;
};
struct SlLevel {
  std::vector<SlFace> faces;
  int Triangles() const;
  int Vertices() const;
};

// The vertex count at which the COLLADA loader closes a face, and the glTF
// loader's.
constexpr int kSlFaceVertexLimit = 65532;
constexpr int kSlGltfFaceVertexLimit = 65525;

// The level of a mesh of ZOLT's builder: every corner's vertex, texture
// coordinate and normal in use; positions in metres of an object whose grid
// (-1 .. 1) spans `size`.
SlLevel SlLevelFromMesh(const LodMesh& mesh, const Vec3& size, int faceVertexLimit = kSlFaceVertexLimit);

// The binary LLSD of one level as the uploader writes it (an array of face
// maps: PositionDomain, Position, Normal, TexCoord0Domain, TexCoord0,
// TriangleList), before and after zlib's deflate at its best compression.
std::vector<std::uint8_t> SlLevelLlsd(const SlLevel& level);
std::vector<std::uint8_t> SlDeflate(const std::vector<std::uint8_t>& data);
// The deflated size: what the viewer's cost reads from the asset's header.
int SlLevelBytes(const SlLevel& level);

// The download weight of a mesh whose levels take `bytes` (lowest, low,
// medium, high; 0 for a level that is missing, which takes the next level's
// size as the viewer does) for an object of `size` metres.
double SlDownloadWeight(const std::array<int, 4>& bytes, const Vec3& size, const SlCostSettings& s = {});
// The triangles the viewer charges for a level of `bytes`.
double SlChargedTriangles(int bytes, const SlCostSettings& s = {});
// The shares of the four levels (lowest .. high) in the weighted triangles:
// the areas of the rings in which each is shown, within a region's circle.
std::array<double, 4> SlLevelWeights(const Vec3& size);

// One level of a set for the estimate and the uploader's checks.
struct SlSetLevel {
  bool present = false;
  int triangles = 0;
  int vertices = 0;
  int faces = 0;   // faces (material groups after the 65,532-vertex split)
  int bytes = 0;   // deflated LLSD
  std::vector<std::string> materials;
};
struct SlSetEstimate {
  std::array<SlSetLevel, 4> levels;  // lowest, low, medium, high
  Vec3 size{1, 1, 1};
  double downloadWeight = 0;
};
// Adds a level's figures (its mesh with the grid spanning `gridSize`).
void AddSlLevel(SlSetEstimate& set, int slLevel, const LodMesh& mesh, const Vec3& gridSize,
                const std::string& material, int faceVertexLimit = kSlFaceVertexLimit);
// The download weight of the levels present.
double SlSetWeight(const SlSetEstimate& set);

// What a mesh save says about its set for Second Life: the estimate and
// the uploader's pre-check.
struct SlMeshReport {
  bool made = false;
  SlSetEstimate estimate;
  std::vector<std::string> problems;  // what the uploader refuses
  std::string textureNote;            // a texture it scales down, or ""
  // The weight line and the problems, for the save's message.
  std::vector<std::string> Lines() const;
  // Into a save's report: the weight line and the texture note as notes,
  // what the uploader refuses as warnings. Nothing when not made.
  void AddTo(SaveReport& report) const;
};

// "Second Life download weight about 3.1 at 1.0 x 1.0 x 0.1 m; land impact is
// at least that (physics and server weights are the server's)."
std::string SlWeightText(double weight, const Vec3& size);

// The uploader's errors and warnings for a set (none for a sound set): a
// level missing while a coarser one is given, a level with more faces than High, a
// material of a level that High does not have, a degenerate triangle in the
// physics shape, a texture over 2048 pixels (scaled down on upload).
std::vector<std::string> SlPreCheck(const SlSetEstimate& set, const LodMesh* physics, int textureWidth,
                                    int textureHeight);
// "The texture is 4096 x 1024 pixels: Second Life scales it down to 2048 on
// upload.", or "" for a texture of at most 2048 pixels a side.
std::string SlTextureNote(int textureWidth, int textureHeight);

}  // namespace zolt
