#include "half_cylinder_type.h"

#include "project_text.h"

namespace zolt {

EditRange HalfCylinderType::RangeFor(int I, int J, int side) const {
  const int a = (I - 1) / 2;
  return side == 1 ? EditRange{a, I - 1, 0, J - 1} : EditRange{0, a, 0, J - 1};
}

// Side 0 gets the even grid of the common part, the back half the even grid
// seen from behind; then each side follows its own height layer (the back
// first, so that the front is the side edited and its seams hold), and
// switching sides moves nothing.
void HalfCylinderType::InitHD(ControlGrid& CS, bool isHDInit) {
  CheckLayout(CS);
  nr_j0 = 0;
  nr_j1 = CS.CPMaxJ - 1;
  CS.ScType = SCTYPE_CYLINDER;
  ReliefEditor::InitHD(CS, isHDInit);
  BackPlate(CS);
  SideChange(1, CS.CPMaxI);
  ScThicknessMod(CS);
  SideChange(0, CS.CPMaxI);
  ScThicknessMod(CS);
}

void HalfCylinderType::CModeSet(int i) {
  CModeIndex = i == 1 ? 1 : 0;
  ReliefEditor::CModeSet(i);
}

void HalfCylinderType::SideChange(int i, int CPMaxI) { TwoSidedSideChange(i, CPMaxI); }

void HalfCylinderType::ShapeFix(ControlGrid& CS) {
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


void HalfCylinderType::ExportToFile(ControlGrid& CS, const std::string& fn) { ExportProjectText(*this, ntHCylin, CS, fn); }

}  // namespace zolt
