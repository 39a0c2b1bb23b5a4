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

using TDbl2D = std::array<double, 2>;  // [0] x, [1] y
using TDbl3D = std::array<double, 3>;  // [0] x, [1] y, [2] z

// A range of the 2-D editing view: four corners and a reference point.
struct TRgD {
  TDbl2D r00{};
  TDbl2D r01{};
  TDbl2D r10{};
  TDbl2D r11{};
  TDbl2D rp{};
};

// Stitching type: which rows and columns of the grid coincide.
enum TScType : std::uint8_t {
  SCTYPE_SPHERE = 0,    // column I-1 repeats column 0; rows 0 and J-1 are poles
  SCTYPE_TORUS = 1,     // column I-1 repeats column 0, row J-1 repeats row 0
  SCTYPE_PLANE = 2,     // no seams
  SCTYPE_CYLINDER = 3,  // column I-1 repeats column 0
};

constexpr int kMaxPoints = 257;                       // points per direction
constexpr int kGridSlots = kMaxPoints * kMaxPoints;   // 66049

constexpr int CellIndex(int i, int j) { return i * kMaxPoints + j; }

// The control-point grid. A plain value without pointers; ~2 MB, so keep it
// in static or heap storage, never on a thread's stack.
struct TCS {
  TScType ScType = SCTYPE_SPHERE;
  std::int32_t CPMaxI = 33;
  std::int32_t CPMaxJ = 33;
  std::int32_t Count = 0;           // distinct selected points, seams counted once
  TDbl3D CP[kGridSlots]{};          // positions
  bool SP[kGridSlots]{};            // selected
  bool RP[kGridSlots]{};            // locked
  std::int32_t GP[kGridSlots]{};    // group number, -1 for none

  TDbl3D& P(int i, int j) { return CP[CellIndex(i, j)]; }
  const TDbl3D& P(int i, int j) const { return CP[CellIndex(i, j)]; }
};

// Vector functions (unit uDbl3D).
bool D3Equal(const TDbl3D& a, const TDbl3D& b);     // each component within 1e-5
double D3Length(const TDbl3D& v);
TDbl3D D3Add(const TDbl3D& a, const TDbl3D& b);
void D3AddTo(TDbl3D& a, const TDbl3D& b);
TDbl3D D3Sub(const TDbl3D& a, const TDbl3D& b);
TDbl3D D3Scale(const TDbl3D& a, double s);
double D3Dot(const TDbl3D& a, const TDbl3D& b);
TDbl3D D3Normalize(const TDbl3D& v);                // zero vector for length <= 0
TDbl3D D3Cross(const TDbl3D& a, const TDbl3D& b);
TDbl3D D3TriNormal(const TDbl3D& p0, const TDbl3D& p1, const TDbl3D& p2);
double D3Cos(const TDbl3D& a, const TDbl3D& b);     // 1 when a length is 0
double D2Angle(double ax, double ay, double bx, double by);  // direction b -> a

}  // namespace zolt
