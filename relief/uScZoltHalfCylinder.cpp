#include "uScZoltHalfCylinder.h"

#include "uProjectText.h"

namespace zolt {

TEditRange TScZoltHalfCylinder::RangeFor(int I, int J, int side) const {
  const int a = (I - 1) / 2;
  return side == 1 ? TEditRange{a, I - 1, 0, J - 1} : TEditRange{0, a, 0, J - 1};
}

// Side 0 gets the even grid of the common part; the back half starts as a
// flat plate at the far back.
void TScZoltHalfCylinder::InitHD(TCS& CS, bool isHDInit) {
  CheckLayout(CS);
  nr_j0 = 0;
  nr_j1 = CS.CPMaxJ - 1;
  CS.ScType = SCTYPE_CYLINDER;
  TScZoltBase::InitHD(CS, isHDInit);
  BackPlate(CS);
}

void TScZoltHalfCylinder::CModeSet(int i) {
  CModeIndex = i == 1 ? 1 : 0;
  TScZoltBase::CModeSet(i);
}

void TScZoltHalfCylinder::SideChange(int i, int CPMaxI) { TwoSidedSideChange(i, CPMaxI); }

void TScZoltHalfCylinder::ShapeFix(TCS& CS) {
  if (!ShapeFits(CS)) return;
  const int I = CS.CPMaxI, J = CS.CPMaxJ;
  const double f = Floor();
  Reproject(CS);
  // On the back side the edited seam column is the last one; column 0 follows it.
  if (nr_i0 != 0)
    for (int j = 0; j < J; ++j) CS.P(0, j) = CS.P(I - 1, j);
  // The seams between the sides and the top and bottom rims held at the floor.
  if (settings().FixedEdge) {
    for (int j = 0; j < J; ++j) {
      CS.P(0, j)[CMode.Z] = f;
      CS.P((I - 1) / 2, j)[CMode.Z] = f;
    }
    for (int i = 0; i < I; ++i) {
      CS.P(i, nr_j0)[CMode.Z] = f;
      CS.P(i, nr_j1)[CMode.Z] = f;
    }
  }
}

int TScZoltHalfCylinder::ImportFromFile(const std::string& fn, TCS& CS) { return ImportProjectText(*this, 4, fn, CS); }

void TScZoltHalfCylinder::ExportToFile(TCS& CS, const std::string& fn) { ExportProjectText(*this, 4, CS, fn); }

}  // namespace zolt
