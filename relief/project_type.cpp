#include "project_type.h"

#include <cstdlib>
#include <ostream>

#include "rounding.h"
#include "relief_editor.h"

namespace zolt {

const char* ZoltTypeName(ProjectType t) {
  switch (t) {
    case ntSphere: return "Normal";
    case ntPlane1: return "Plane";
    case ntPlane2: return "Plane with border";
    case ntHCylin: return "Half Cylinder";
    case ntHSpher: return "Half Sphere";
    default: return "none";
  }
}

StitchType ZoltStitchType(ProjectType t) {
  switch (t) {
    case ntPlane1:
    case ntPlane2: return stitchPlane;
    case ntHCylin: return stitchCylinder;
    default: return stitchSphere;
  }
}

bool ZoltLayoutFits(ProjectType t, int I, int J) {
  if (I > kMaxPoints || J > kMaxPoints) return false;
  switch (t) {
    case ntPlane1: return I >= 2 && J >= 2;
    case ntPlane2: return I >= 4 && J >= 4;
    case ntHCylin: return I >= 3 && J >= 2;
    case ntHSpher: return I >= 3 && J >= 6;
    default: return I >= 8 && J >= 6;
  }
}

namespace {

// The sculpt-map byte of a coordinate.
int CoordByte(double v) { return RoundEven((v + 1) * 127.5); }
bool Mid(int b) { return b == 127 || b == 128; }
bool Low(int b) { return b == 0; }
bool High(int b) { return b == 254 || b == 255; }

// A grid read in the front projection: h the horizontal view coordinate, d
// the depth, z the vertical one.
struct FrontView {
  static constexpr int H = CModeTable[0].X, D = CModeTable[0].Z, V = CModeTable[0].Y;
  const ControlGrid& CS;
  double h(int i, int j) const { return CS.P(i, j)[H]; }
  double d(int i, int j) const { return CS.P(i, j)[D]; }
  double z(int i, int j) const { return CS.P(i, j)[V]; }
  // (i, j) and (k, l) at the same view position.
  bool SameView(int i, int j, int k, int l) const { return h(i, j) == h(k, l) && z(i, j) == z(k, l); }
};

// Whether the sphere-stitched grid has the layout a Normal project builds
// (NormalType::ShapeFix), read in the front projection: h the horizontal
// view coordinate, d the depth, z the vertical one.
bool HasNormalLayout(const ControlGrid& CS) {
  const FrontView g{CS};
  const int I = CS.columns, J = CS.rows;
  if (I < 8 || J < 3) return false;

  // The poles, under the middle of the view, at the bottom and the top.
  for (int i = 0; i < I; ++i)
    if (!Mid(CoordByte(g.h(i, 0))) || !Low(CoordByte(g.z(i, 0))) || !Mid(CoordByte(g.h(i, J - 1))) ||
        !High(CoordByte(g.z(i, J - 1))))
      return false;
  // The closing columns: under the last relief column, the middle, the first.
  for (int j = 2; j <= J - 3; ++j)
    if (!g.SameView(I - 6, j, I - 7, j) || !g.SameView(I - 5, j, I - 7, j) || !Mid(CoordByte(g.h(I - 4, j))) ||
        !g.SameView(I - 3, j, 0, j) || !g.SameView(I - 2, j, 0, j) || g.h(I - 1, j) != g.h(0, j) ||
        g.z(I - 1, j) != g.z(0, j))
      return false;
  // The rows beside the poles: under the relief rows, at the poles' depth.
  for (int i = 0; i <= I - 7; ++i)
    if (g.h(i, 1) != g.h(i, 2) || g.d(i, 1) != g.d(i, 0) || !Low(CoordByte(g.z(i, 1))) ||
        g.h(i, J - 2) != g.h(i, J - 3) || g.d(i, J - 2) != g.d(i, J - 1) || !High(CoordByte(g.z(i, J - 2))))
      return false;
  // The corners of the closing columns.
  if (!g.SameView(I - 6, 1, I - 7, 1) || !g.SameView(I - 6, J - 2, I - 7, J - 2)) return false;
  for (int i = I - 5; i <= I - 3; ++i)
    if (!Low(CoordByte(g.z(i, 1))) || !High(CoordByte(g.z(i, J - 2)))) return false;
  if (!g.SameView(I - 2, 1, 0, 1) || !g.SameView(I - 2, J - 2, 0, J - 2)) return false;
  if (CS.P(I - 1, 1) != CS.P(0, 1) || CS.P(I - 1, J - 2) != CS.P(0, J - 2)) return false;
  // The first and last relief rows at the bottom and the top.
  for (int i = 0; i < I; ++i)
    if (!Low(CoordByte(g.z(i, 2))) || !High(CoordByte(g.z(i, J - 3)))) return false;
  return true;
}

// Whether the grid is what the Normal shape rule makes of any relief, also
// one edited at its middle column or its first and last rows (which the
// layout test above wants at the middle and at the bottom and the top).
// The rule copies view positions and depths, so those compare exactly, also
// after a sculpt map's quantisation; only the three corner points it
// averages may be a colour step off.
bool HasNormalShape(const ControlGrid& CS) {
  const FrontView g{CS};
  const int I = CS.columns, J = CS.rows;
  if (I < 8 || J < 6) return false;
  const int c = I - 7, m = c / 2;

  // The poles: one point each, under the middle column's first and last relief point.
  for (int i = 0; i < I; ++i)
    if (CS.P(i, 0) != CS.P(0, 0) || CS.P(i, J - 1) != CS.P(0, J - 1)) return false;
  if (!g.SameView(0, 0, m, 2) || !g.SameView(0, J - 1, m, J - 3)) return false;
  // The closing columns: under the last relief column, the middle, the first.
  for (int j = 2; j <= J - 3; ++j)
    if (!g.SameView(c + 1, j, c, j) || !g.SameView(c + 2, j, c, j) || !g.SameView(c + 3, j, m, j) ||
        !g.SameView(c + 4, j, 0, j) || !g.SameView(c + 5, j, 0, j) || !g.SameView(I - 1, j, 0, j))
      return false;
  // The rows beside the poles: under the first and last relief rows, at the poles' depth.
  for (int i = 0; i <= c; ++i)
    if (!g.SameView(i, 1, i, 2) || g.d(i, 1) != g.d(i, 0) || !g.SameView(i, J - 2, i, J - 3) ||
        g.d(i, J - 2) != g.d(i, J - 1))
      return false;
  // Their corners in the closing columns.
  if (!g.SameView(c + 1, 1, c, 1) || !g.SameView(c + 1, J - 2, c, J - 2)) return false;
  auto halfway = [&](int i, int row, int pole, int relief) {
    for (int k = 0; k < 3; ++k)
      if (std::abs(CoordByte(CS.P(i, row)[k]) - CoordByte((CS.P(i, pole)[k] + CS.P(i, relief)[k]) / 2)) > 1)
        return false;
    return true;
  };
  for (int i = c + 2; i <= c + 4; ++i)
    if (!halfway(i, 1, 0, 2) || !halfway(i, J - 2, J - 1, J - 3)) return false;
  if (!g.SameView(c + 5, 1, 0, 1) || !g.SameView(c + 5, J - 2, 0, J - 2)) return false;
  return CS.P(I - 1, 1) == CS.P(0, 1) && CS.P(I - 1, J - 2) == CS.P(0, J - 2);
}

}  // namespace

ProjectType RecognizeSphere(const ControlGrid& CS) {
  const int I = CS.columns, J = CS.rows;
  if (HasNormalLayout(CS) || HasNormalShape(CS)) return (I >= 8 && J >= 8) ? ntSphere : ntNone;
  return I >= 8 ? ntHSpher : ntNone;
}

ProjectType RecognizePlane(const ControlGrid& CS) {
  if (CS.columns >= 2 && CS.rows >= 2 && CS.P(0, 0) == CS.P(1, 0) && CS.P(0, 0) == CS.P(0, 1))
    return (CS.columns >= 8 && CS.rows >= 8) ? ntPlane2 : ntNone;
  return ntPlane1;
}

ProjectType RecognizeCylinder(const ControlGrid& CS) { return CS.columns >= 8 ? ntHCylin : ntNone; }

std::ostream& operator<<(std::ostream& out, ProjectType t) { return out << ZoltTypeName(t); }

}  // namespace zolt
