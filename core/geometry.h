#pragma once
// The control-point grid and the small geometry types every part works on.
//
//   grid point (i, j):  i = column of the sculpt map (outer, slow index)
//                       j = row of the sculpt map (j = 0 is the bottom row)
//   flat index:         CellIndex(i, j) = i * 257 + j
//
// The arrays always have room for 257 x 257 points, whatever the grid size.
#include <array>
#include <cstdint>

namespace zolt {

using Vec2 = std::array<double, 2>;  // [0] x, [1] y
using Vec3 = std::array<double, 3>;  // [0] x, [1] y, [2] z

// A range of the 2-D editing view: four corners and a reference point.
struct RangeCorners {
  Vec2 r00{};
  Vec2 r01{};
  Vec2 r10{};
  Vec2 r11{};
  Vec2 pivot{};
};

// A block of grid points, columns i0..i1 and rows j0..j1, both ends
// included: the part of the grid an editor works on.
struct EditRange {
  int i0 = 0, i1 = 0;
  int j0 = 0, j1 = 0;
};

// Stitching type: which rows and columns of the grid coincide.
enum StitchType : std::uint8_t {
  stitchSphere = 0,     // column I-1 repeats column 0; rows 0 and J-1 are poles
  stitchTorus = 1,      // column I-1 repeats column 0, row J-1 repeats row 0
  stitchPlane = 2,      // no seams
  stitchCylinder = 3,   // column I-1 repeats column 0
};

constexpr int kMaxPoints = 257;                       // points per direction
constexpr int kGridSlots = kMaxPoints * kMaxPoints;   // 66049

constexpr int CellIndex(int i, int j) { return i * kMaxPoints + j; }

// The control-point grid. A plain value without pointers; ~2 MB, so keep it
// in static or heap storage, never on a thread's stack.
struct ControlGrid {
  StitchType stitch = stitchSphere;
  std::int32_t columns = 33;
  std::int32_t rows = 33;
  std::int32_t Count = 0;            // distinct selected points, seams counted once
  Vec3 points[kGridSlots]{};         // positions
  bool selected[kGridSlots]{};       // selected
  bool locked[kGridSlots]{};         // locked
  std::int32_t group[kGridSlots]{};  // group number, -1 for none

  Vec3& P(int i, int j) { return points[CellIndex(i, j)]; }
  const Vec3& P(int i, int j) const { return points[CellIndex(i, j)]; }
};

// Vector functions.
bool Vec3Equal(const Vec3& a, const Vec3& b);       // each component within 1e-5
double Vec3Length(const Vec3& v);
Vec3 Vec3Add(const Vec3& a, const Vec3& b);
void Vec3AddTo(Vec3& a, const Vec3& b);
Vec3 Vec3Sub(const Vec3& a, const Vec3& b);
Vec3 Vec3Scale(const Vec3& a, double s);
double Vec3Dot(const Vec3& a, const Vec3& b);
Vec3 Vec3Normalize(const Vec3& v);                  // zero vector for length <= 0
Vec3 Vec3Cross(const Vec3& a, const Vec3& b);
Vec3 TriangleNormal(const Vec3& p0, const Vec3& p1, const Vec3& p2);
double Vec3Cos(const Vec3& a, const Vec3& b);       // 1 when a length is 0
double Angle2D(double ax, double ay, double bx, double by);  // direction b -> a

}  // namespace zolt
