#pragma once
// The levels of detail of the mesh saves (COLLADA and glTF sets), chosen by
// the error the Second Life viewer would show.
//
// High is the full-detail mesh of the grid, merged by "Optimize Mesh" as
// always. Medium, Low and Lowest are simplified from the full-detail mesh
// (every grid cell two triangles) by meshoptimizer, each to the fewest
// triangles whose deviation from the full-detail surface, seen from the
// nearest distance at which the viewer shows that level for the object's
// size (LOD factor 1.125), stays within "LOD Pixel Error" pixels of a
// 1920 x 1080 view at the viewer's default camera angle (60 degrees high).
//
// What every level keeps of High:
// - the box: the vertices of a level are vertices of the full-detail mesh,
//   and one vertex at each side of the box is locked, so the box is equal
//   to the bit (and so after the uploader's 16-bit quantisation);
// - the outline and the seams: the surface is cut into parts along its
//   creases (faces meeting at more than 45 degrees: the slab's rim, the
//   closing columns) and along the texture seams; a cut is a seam to the
//   simplifier, whose vertices move only along it, both sides together, so
//   no crack opens; each cut and open border first keeps, locked, the
//   vertices of its own simplification within 15 % of Lowest's error
//   across (seen from the front, the box's thinnest side being the depth)
//   and 37.5 % in depth, so the outline moves by no more than that;
// - the corners: the grid's corners and every vertex where three parts
//   meet are locked (a vertex of three or more copies is never moved);
// - the texture: each kept vertex keeps its own texture coordinates.
//
// A vertex is locked by giving it copies of equal position: meshoptimizer
// (0.18) never moves a vertex of more than two copies, nor one of two copies
// that do not form a seam. Points of equal position (a row pulled onto its
// neighbour) are one vertex to the simplifier, and texture coordinates a
// cell apart one copy.
#include <array>
#include <limits>
#include <memory>
#include <vector>

#include "lod_mesh.h"
#include "document.h"
#include "sl_mesh_cost.h"
#include "geometry.h"

namespace zolt {

struct LevelOptions {
  Vec3 size{1, 1, 1};      // object size in metres spanned by the grid's -1 .. 1 (X:, Y:, Z:)
  double pixelError = 1;   // "LOD Pixel Error"
  double hardAngle = 75;   // "Hard Angle"
  int optimize = kOptimizeKeepUV;  // "Optimize Mesh" of High
  bool byError = true;     // false: the lower levels by decimating the grid (MakeLODGrid)
  // Above 0: the uploader's figures of each level (SlLevelFigures) are
  // worked out beside, on a thread of their own, as soon as the level is
  // made, with faces of at most this many vertices (kSlFaceVertexLimit,
  // kSlGltfFaceVertexLimit); 0: when asked for.
  int figuresFaceVertexLimit = 0;
  int threads = 0;         // threads of the levels (Document::workerThreads; 0: every core); the meshes the same on any number
};

// Radians per pixel of the view the error is measured in: the viewer's
// default camera angle (1.047 rad, the view's height) over 1080 pixels.
double SlRadiansPerPixel();
// The size of the object the mesh makes in metres: its box with the grid's
// -1 .. 1 spanning `size`.
Vec3 MeshBoxSize(const LodMesh& mesh, const Vec3& size);
// The deviation (metres) allowed for level slLevel (0 lowest, 1 low,
// 2 medium) of an object of `objectSize` metres: the pixel error at the
// nearest distance the viewer shows it from; for a level never shown, the
// object's diagonal.
double SlLevelErrorBudget(int slLevel, const Vec3& objectSize, double pixelError);

// The deviation (metres) of the level from the full-detail surface, both
// with the grid spanning `size`: at every vertex and triangle centre of the
// full-detail mesh, the distance to the nearest point of the level's
// triangles; the largest and the root mean square. With stopAbove, the
// measure stops at the first sample beyond it (max then tells only that).
// On `threads` threads (0: every core) for large meshes; the result is the
// same on any number.
struct Deviation {
  double max = 0;
  double rms = 0;
};
Deviation MeshDeviation(const LodMesh& full, const LodMesh& level, const Vec3& size,
                        double stopAbove = std::numeric_limits<double>::infinity(), int threads = 0);

// The four levels of one grid. Build(3) is High; Build(0..2) the simplified
// levels (made on the first call for any of them).
class LevelBuilder {
 public:
  LevelBuilder(const ControlGrid& grid, const LevelOptions& options);
  ~LevelBuilder();
  LevelBuilder(const LevelBuilder&) = delete;
  LevelBuilder& operator=(const LevelBuilder&) = delete;

  // slLevel 0 lowest .. 3 high.
  void Build(int slLevel, LodMesh& mesh);
  // The full-detail mesh the levels are simplified from (every cell two triangles).
  const LodMesh& FullDetail();
  // The error allowed and the deviation reached of the simplified levels
  // (0 .. 2), in metres.
  double Budget(int slLevel);
  Deviation Reached(int slLevel);
  // What AddSlLevel gives for level slLevel (0 lowest .. 3 high) with faces
  // of at most faceVertexLimit vertices and the grid spanning `size` (the
  // material left out), and the level's box (MeshBoxSize): ready made when
  // the options asked for that limit and size, else worked out now.
  struct Figures {
    SlSetLevel level;
    Vec3 box{0, 0, 0};
  };
  Figures SlFigures(int slLevel, int faceVertexLimit, const Vec3& size);

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

// The options of a save of the document: X:, Y:, Z:, "LOD Pixel Error",
// "Hard Angle" and "Optimize Mesh".
LevelOptions LevelOptionsFor(const Document& doc);

// The estimate of the mesh set a save of the grid would write ("Save LOD",
// "Save Cube Phisics"), without writing it, at the given pixel error.
SlMeshReport EstimateSlMesh(const Document& doc, const ControlGrid& grid, double pixelError);
// The report of levels already built (lowest .. high; an empty mesh is a
// level left out) with the physics box (or none) and the save's material name.
SlMeshReport SlReportOf(const Document& doc, const std::array<const LodMesh*, 4>& levels,
                        const LodMesh* physics, const std::string& material,
                        int faceVertexLimit = kSlFaceVertexLimit);

// The same from the builder of the levels the save wrote (Build(0 .. 3), or
// Build(3) alone without lowerLevels): with LevelOptions::figuresFaceVertexLimit
// equal to faceVertexLimit, the levels' figures were made while the save went
// on. A level without triangles is one left out, as above.
SlMeshReport SlReportOf(const Document& doc, LevelBuilder& levels, bool lowerLevels, const LodMesh* physics,
                        const std::string& material, int faceVertexLimit = kSlFaceVertexLimit);

// The smallest pixel error (the best look) whose estimate stays at or under
// maxWeight; when even the largest error (100) does not, met is false and
// weight is the least reachable.
struct WeightBudgetChoice {
  bool met = false;
  double pixelError = 1;
  double weight = 0;
};
WeightBudgetChoice PixelErrorForWeight(const Document& doc, const ControlGrid& grid, double maxWeight);
// The pixel error of a mesh save: "LOD Pixel Error", or with "Max LI" above
// 0 the choice of PixelErrorForWeight, with a note for the save's message
// ("" without a budget).
double SavePixelError(const Document& doc, const ControlGrid& grid, std::string& note);

}  // namespace zolt
