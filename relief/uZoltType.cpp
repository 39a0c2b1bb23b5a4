#include "uZoltType.h"

#include "uRound.h"
#include "uScZoltBase.h"

namespace zolt {

const char* ZoltTypeName(TZoltType t) {
  switch (t) {
    case ntSphere: return "Normal";
    case ntPlane1: return "Plane";
    case ntPlane2: return "Plane with border";
    case ntHCylin: return "Half Cylinder";
    case ntHSpher: return "Half Sphere";
    default: return "none";
  }
}

TScType ZoltScType(TZoltType t) {
  switch (t) {
    case ntPlane1:
    case ntPlane2: return SCTYPE_PLANE;
    case ntHCylin: return SCTYPE_CYLINDER;
    default: return SCTYPE_SPHERE;
  }
}

bool ZoltLayoutFits(TZoltType t, int I, int J) {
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

// Whether the sphere-stitched grid has the layout a Normal project builds
// (TScZoltNormal::ShapeFix), read in the front projection: h the horizontal
// view coordinate, d the depth, z the vertical one.
bool HasNormalLayout(const TCS& CS) {
  constexpr int H = CModeTable[0].X, D = CModeTable[0].Z, V = CModeTable[0].Y;
  const int I = CS.CPMaxI, J = CS.CPMaxJ;
  if (I < 8 || J < 3) return false;
  auto h = [&](int i, int j) { return CS.P(i, j)[H]; };
  auto d = [&](int i, int j) { return CS.P(i, j)[D]; };
  auto z = [&](int i, int j) { return CS.P(i, j)[V]; };
  // h and z of (i, j) equal those of (k, l): the same view position.
  auto sameView = [&](int i, int j, int k, int l) { return h(i, j) == h(k, l) && z(i, j) == z(k, l); };

  // The poles, under the middle of the view, at the bottom and the top.
  for (int i = 0; i < I; ++i)
    if (!Mid(CoordByte(h(i, 0))) || !Low(CoordByte(z(i, 0))) || !Mid(CoordByte(h(i, J - 1))) ||
        !High(CoordByte(z(i, J - 1))))
      return false;
  // The closing columns: under the last relief column, the middle, the first.
  for (int j = 2; j <= J - 3; ++j)
    if (!sameView(I - 6, j, I - 7, j) || !sameView(I - 5, j, I - 7, j) || !Mid(CoordByte(h(I - 4, j))) ||
        !sameView(I - 3, j, 0, j) || !sameView(I - 2, j, 0, j) || h(I - 1, j) != h(0, j) || z(I - 1, j) != z(0, j))
      return false;
  // The rows beside the poles: under the relief rows, at the poles' depth.
  for (int i = 0; i <= I - 7; ++i)
    if (h(i, 1) != h(i, 2) || d(i, 1) != d(i, 0) || !Low(CoordByte(z(i, 1))) || h(i, J - 2) != h(i, J - 3) ||
        d(i, J - 2) != d(i, J - 1) || !High(CoordByte(z(i, J - 2))))
      return false;
  // The corners of the closing columns.
  if (!sameView(I - 6, 1, I - 7, 1) || !sameView(I - 6, J - 2, I - 7, J - 2)) return false;
  for (int i = I - 5; i <= I - 3; ++i)
    if (!Low(CoordByte(z(i, 1))) || !High(CoordByte(z(i, J - 2)))) return false;
  if (!sameView(I - 2, 1, 0, 1) || !sameView(I - 2, J - 2, 0, J - 2)) return false;
  if (CS.P(I - 1, 1) != CS.P(0, 1) || CS.P(I - 1, J - 2) != CS.P(0, J - 2)) return false;
  // The first and last relief rows at the bottom and the top.
  for (int i = 0; i < I; ++i)
    if (!Low(CoordByte(z(i, 2))) || !High(CoordByte(z(i, J - 3)))) return false;
  return true;
}

}  // namespace

TZoltType RecognizeSphere(const TCS& CS) {
  const int I = CS.CPMaxI, J = CS.CPMaxJ;
  if (HasNormalLayout(CS)) return (I >= 8 && J >= 8) ? ntSphere : ntNone;
  return I >= 8 ? ntHSpher : ntNone;
}

TZoltType RecognizePlane(const TCS& CS) {
  if (CS.CPMaxI >= 2 && CS.CPMaxJ >= 2 && CS.P(0, 0) == CS.P(1, 0) && CS.P(0, 0) == CS.P(0, 1))
    return (CS.CPMaxI >= 8 && CS.CPMaxJ >= 8) ? ntPlane2 : ntNone;
  return ntPlane1;
}

TZoltType RecognizeCylinder(const TCS& CS) { return CS.CPMaxI >= 8 ? ntHCylin : ntNone; }

}  // namespace zolt
