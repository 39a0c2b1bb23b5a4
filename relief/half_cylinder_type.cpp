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
void HalfCylinderType::BuildNewGrid(ControlGrid& CS, bool resetHeights) {
  CheckLayout(CS);
  range.j0 = 0;
  range.j1 = CS.rows - 1;
  CS.stitch = stitchCylinder;
  ReliefEditor::BuildNewGrid(CS, resetHeights);
  BackPlate(CS);
  SideChange(1, CS.columns);
  RebuildFromHeights(CS);
  SideChange(0, CS.columns);
  RebuildFromHeights(CS);
}

void HalfCylinderType::CModeSet(int i) {
  CModeIndex = i == 1 ? 1 : 0;
  ReliefEditor::CModeSet(i);
}

void HalfCylinderType::SideChange(int i, int columns) { TwoSidedSideChange(i, columns); }

void HalfCylinderType::ShapeFix(ControlGrid& CS) {
  if (!ShapeFits(CS)) return;
  const int I = CS.columns, J = CS.rows;
  const double f = Floor();
  Reproject(CS);
  // On the back side the edited seam column is the last one; column 0 follows it.
  if (range.i0 != 0)
    for (int j = 0; j < J; ++j) CS.P(0, j) = CS.P(I - 1, j);
  // The seams between the sides and the top and bottom rims held at the floor.
  if (settings().FixedEdge) {
    for (int j = 0; j < J; ++j) {
      CS.P(0, j)[CMode.Z] = f;
      CS.P((I - 1) / 2, j)[CMode.Z] = f;
    }
    for (int i = 0; i < I; ++i) {
      CS.P(i, range.j0)[CMode.Z] = f;
      CS.P(i, range.j1)[CMode.Z] = f;
    }
  }
}


void HalfCylinderType::ExportToFile(ControlGrid& CS, const std::string& fn) { ExportProjectText(*this, ntHCylin, CS, fn); }

}  // namespace zolt
