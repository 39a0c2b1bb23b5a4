#pragma once
// What the Second Life viewer builds from a sculpt map at each of its four
// levels of detail, and from how far away it shows each level.
//
// The viewer does not use every pixel of a sculpt map. At level L (0 lowest,
// 3 highest) it makes a grid of sizeS rows by sizeT columns of vertices, at
// most 6, 8, 16 or 32 sides a way and at most one vertex per 4 pixels, with
// the map's aspect ratio:
//
//   V = min(sides^2, W*H/4)   s = floor(sqrt(V / (W/H))) (>= 4)
//   t = V div s (>= 4)        s = V div t
//
// s sides along the rows (picture height), t along the columns (picture
// width); each gets sides + 1 points (one more for some side counts, where
// the viewer's single-precision stepping falls short of the end).
// Vertex (s, t) takes the pixel
//
//   x = floor(t / (sizeT - 1) * W)   y = floor(s / (sizeS - 1) * H)
//
// in single precision, y counted from the bottom row of the picture, and the
// stitching mends the edges: a sphere pinches rows y = 0 and y = H to the
// middle column (x = W div 2) and wraps x = W to column 0; a torus wraps both
// x = W and y = H to 0; a cylinder wraps x and clamps y = H to H - 1; a plane
// clamps both. Red, green and blue give x, y, z in the unit box as
// n / 255 - 0.5. At levels 1 to 3 a grid whose surface area is below 0.002 or
// above 384 (unit box) is replaced by a placeholder sphere of radius 0.3; so
// is a map with fewer than three channels, at every level.
#include <array>
#include <limits>
#include <string>
#include <vector>

#include "bitmap.h"
#include "geometry.h"
#include "document.h"

namespace zolt {

// Why the viewer shows its placeholder instead of the map's shape.
enum LodPlaceholder : int {
  slShapeShown = 0,  // no placeholder: the map's own shape
  slEmptyMap,        // no pixels or fewer than three channels
  slAreaTooSmall,    // surface area below 0.002 (levels 1 to 3)
  slAreaTooLarge,    // surface area above 384 (levels 1 to 3)
};

// The reason as the command line prints it: "" for slShapeShown.
const char* SlPlaceholderText(LodPlaceholder p);

// The captions of the four levels, 0 to 3: "Lowest", "Low", "Medium", "High".
const char* SlLevelName(int level);

// The viewer's vertex grid of one sculpt map at one level.
struct LodGrid {
  int level = 0;
  StitchType stitch = stitchSphere;
  int sizeS = 0;  // rows (along the picture's height, from its bottom)
  int sizeT = 0;  // columns (along its width)
  // Per vertex, row-major (s * sizeT + t): the pixel it took, after
  // stitching (x from the left, y from the bottom row; -1 under a
  // placeholder), and its position in the unit box.
  std::vector<int> pixelX, pixelY;
  std::vector<std::array<float, 3>> positions;
  // Before stitching, per column and per row: the unclamped x (0..W) and y
  // (0..H) the vertex's parameter points at.
  std::vector<int> columnX, rowY;
  float area = 0;  // surface area of the map's grid (before any placeholder)
  LodPlaceholder placeholder = slShapeShown;

  const std::array<float, 3>& Position(int s, int t) const {
    return positions[static_cast<std::size_t>(s) * sizeT + t];
  }
};

// Sides along the rows (s) and the columns (t) that the viewer asks for at
// `level` for a W x H map.
void SlMeshSides(int width, int height, int level, int& sidesS, int& sidesT);
// Points of the viewer's circular path and profile made with `sides` sides.
int SlPathPoints(int sides);
int SlProfilePoints(int sides);

// The viewer's grid of the map `image` (rows from the top, blue, green, red,
// alpha per pixel, as Bitmap holds them) with `components` channels.
LodGrid SlBuildLod(const Bitmap& image, int components, StitchType stitch, int level);

// One sculpt map exactly as SaveSculptMap writes it: the whole grid, or one
// tile of a divided map with the points i0 .. i0 + nI - 1, j0 .. j0 + nJ - 1.
struct SavedSculptMap {
  int i0 = 0, j0 = 0, nI = 0, nJ = 0;
  int blockSize = 2;
  Bitmap image;
  StitchType stitch = stitchSphere;
  bool autoMaximize = false;
  Vec3 lo{}, hi{};      // the tile's box (Auto Maximize), else -1 .. 1
  Vec3 scale{1, 1, 1};  // the prim's size in metres: X:, Y:, Z:, or the tile's DORVE size
  bool divided = false;   // one tile of a divided map
};
// The maps a sculpt map save would write for the document (one, or one per
// tile), with the setup's "Tga Size" and "Auto Maximize".
std::vector<SavedSculptMap> SlSavedMaps(const Document& doc);

// A unit-box position of `map` back in the grid's coordinates (-1 .. 1, or
// the tile's box under Auto Maximize), before the size factors.
Vec3 SlGridCoords(const SavedSculptMap& map, const std::array<float, 3>& p);

// ---- Distances ----

// The level-of-detail factor the viewer's "Mid" and "High" graphics settings
// use (RenderVolumeLODFactor).
constexpr double kSlDefaultLodFactor = 1.125;

// The level the viewer shows for a prim of the given size (metres) seen from
// `distance` metres, at `lodFactor`.
int SlLevelAtDistance(double distance, const Vec3& scale, double lodFactor);
// From how far (`from`) to how far (`to`) the viewer shows `level`; `to` is
// infinity for the lowest level, and from == to when it never shows it.
void SlLevelDistances(int level, const Vec3& scale, double lodFactor, double& from, double& to);
// "seen from 19 m to 37 m", "seen from 0 m to 4.7 m", "seen from 37 m on".
std::string SlDistanceText(double from, double to);

// ---- The save's warning ----

// How much depth the lowest level loses: the largest distance in depth (z)
// of the level-0 surface from the full-detail surface, each full-detail point
// against the level-0 surface interpolated at its place in the grid, over the
// depth (z extent) of the map, both in metres of the prim. 0 for a map
// without depth or a placeholder at level 0.
double SlLowestDepthLoss(const SavedSculptMap& map);
// One line for the save's message box, or "" when nothing is wrong: a map
// the viewer replaces by its placeholder at some level, or a shape whose
// lowest level loses more than half of its depth.
std::string SlSaveWarning(const Document& doc);

}  // namespace zolt
