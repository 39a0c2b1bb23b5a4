#pragma once
// The mesh builder of the mesh saves (COLLADA, OBJ, glTF): levels of
// detail, the indexed triangle mesh of a grid (with the optional merging of
// flat, regular cells), and the box-shaped physics mesh.
//
// Cell (i, j) lies between grid points i, i + 1 and j, j + 1; its corners:
//
//        j + 1   2 ------- 3
//                |  T2   / |        T1 = 0, 1, 3   (first triangle)
//                |    /    |        T2 = 3, 2, 0   (second triangle)
//                | /   T1  |
//        j       0 ------- 1
//                i       i + 1
//
// A merged cell stands for the rectangle from (i, j) to its far cell
// (farI, farJ); its corners are then the rectangle's corners.
//
// The builder fills a LodMesh that one export owns from start to end: four
// arrays (vertices, texture coordinates, normals, triangles) whose entries
// carry an in-use flag, and the cell table. The writers number the entries in
// use through their field p.
#include <array>
#include <cstdint>
#include <vector>

#include "geometry.h"

namespace zolt {

struct MeshVertex {
  bool isUse = false;
  Vec3 v{};            // position
  std::int32_t p = 0;  // output number, given by the writer
};

struct MeshTexCoord {
  bool isUse = false;
  Vec2 t{};            // texture coordinate (u, v)
  std::int32_t p = 0;
};

struct MeshNormal {
  bool isUse = false;
  Vec3 n{};            // unit normal
  std::int32_t p = 0;
};

// One triangle.
struct MeshFace {
  bool isUse = false;
  std::array<std::int32_t, 3> vp{};  // vertex indices
  std::array<std::int32_t, 3> np{};  // normal indices
  std::array<std::int32_t, 3> tp{};  // texture-coordinate indices
  Vec3 n{};                          // unit face normal
  double area = 0;                   // half the length of the corner-0 edge cross product
};

using MeshVertices = std::vector<MeshVertex>;
using MeshTexCoords = std::vector<MeshTexCoord>;
using MeshNormals = std::vector<MeshNormal>;
using MeshFaces = std::vector<MeshFace>;

struct MeshCell {
  bool isUse = false;  // still exists (not collapsed, not merged into another cell)
  bool useT1 = false;  // first triangle emitted
  bool useT2 = false;  // second triangle emitted
  std::int32_t farI = 0;
  std::int32_t farJ = 0;
  Vec3 cornerN[4]{};  // unit corner normals, numbered as in the sketch above
  Vec3 faceN{};         // unit face normal
};

constexpr int kMaxCells = kMaxPoints - 1;  // 256 cells per direction

struct LodMesh {
  MeshVertices vertices;
  MeshTexCoords texCoords;
  MeshNormals normals;
  MeshFaces triangles;
  // Fixed 256 x 256 table, cell (i, j) at i * 256 + j; sized on first use.
  std::vector<MeshCell> cells;

  MeshCell& Cell(int i, int j) { return cells[static_cast<std::size_t>(i) * kMaxCells + j]; }
  const MeshCell& Cell(int i, int j) const { return cells[static_cast<std::size_t>(i) * kMaxCells + j]; }
};

// "Optimize Mesh" values.
enum : int {
  kOptimizeNone = 0,     // "Not optimize vertices"
  kOptimizeKeepUV = 1,   // "Optimize vertices - Keep UVMap"
  kOptimizeShape = 2,    // "Optimize vertices"
};

// Fills work with the reduced grid of a level (0 full detail .. 3 lowest).
// A level keeps at least two points along an open direction and three around
// a closed one (fewer would leave no triangle).
void MakeLODGrid(const ControlGrid& src, ControlGrid& work, int level);
// Points (I', J') of a level of a grid of I x J points of the stitching type.
void LODGridSize(int I, int J, int level, int& outI, int& outJ, StitchType type = stitchPlane);

// Builds the mesh of a (work) grid. hardAngle in degrees (0..180);
// optimize is one of the "Optimize Mesh" values.
// The vertex normals on `threads` threads (ComputeVertexNormals; the mesh the
// same on any number).
void BuildLodMesh(const ControlGrid& work, LodMesh& mesh, double hardAngle, int optimize, int threads = 1);
// The box of the grid's points as a 12-triangle mesh. The export passes a hard
// angle of 180: every corner normal is the average of all faces at its vertex.
void BuildPhysicsMesh(const ControlGrid& src, LodMesh& mesh, double hardAngle = 180.0);
// Empties the arrays and the cell table.
void ClearLodMesh(LodMesh& mesh);

// The steps of BuildLodMesh, for tests and tools.
// Cells, corner normals, collapsed cells, merging, triangle flags, the arrays.
void BuildCellMesh(const ControlGrid& work, LodMesh& mesh, double hardAngle, int optimize);
// Joins the vertices the stitching type makes one, then drops triangles with a
// repeated vertex and vertices no triangle uses.
void JoinSeams(const ControlGrid& work, LodMesh& mesh);
// Rebuilds the normals: one per triangle corner, the average of the faces at
// its vertex within the hard angle; then drops unused texture coordinates.
// On `threads` threads (0: every core) for a large mesh; the normals and
// their numbering are the same on any number.
void ComputeVertexNormals(LodMesh& mesh, double hardAngle, int threads = 1);
// What ComputeVertexNormals drops without the normals: vertices no triangle
// uses and texture coordinates no triangle uses.
void DropUnusedPoints(LodMesh& mesh);

// Counts of entries in use.
struct MeshCounts {
  int vertices = 0;
  int texCoords = 0;
  int normals = 0;
  int triangles = 0;
};
MeshCounts CountInUse(const LodMesh& mesh);

}  // namespace zolt
