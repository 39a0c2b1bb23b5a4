#include "plane_border_type.h"

#include "project_text.h"

namespace zolt {

EditRange PlaneBorderType::RangeFor(int I, int J, int) const { return {1, I - 2, 1, J - 2}; }

void PlaneBorderType::BuildNewGrid(ControlGrid& CS, bool resetHeights) {
  CheckLayout(CS);
  const EditRange r = RangeFor(CS.columns, CS.rows, 0);
  range = r;
  CS.stitch = stitchPlane;
  ReliefEditor::BuildNewGrid(CS, resetHeights);
}

void PlaneBorderType::CModeSet(int i) {
  CModeIndex = 0;
  ReliefEditor::CModeSet(i);
}

// The outer ring takes the view positions of the ring inside it, at the
// back plane; each corner those of its inner diagonal neighbour.
void PlaneBorderType::ShapeFix(ControlGrid& CS) {
  if (!ShapeFits(CS)) return;
  const int I = CS.columns, J = CS.rows;
  const double b = Back();
  Reproject(CS);
  for (int j = 0; j < J; ++j) {
    CS.P(0, j) = AtDepth(CS.P(1, j), b);
    CS.P(I - 1, j) = AtDepth(CS.P(I - 2, j), b);
  }
  for (int i = 0; i < I; ++i) {
    CS.P(i, 0) = AtDepth(CS.P(i, 1), b);
    CS.P(i, J - 1) = AtDepth(CS.P(i, J - 2), b);
  }
  auto corner = [&](int i, int j, int ni, int nj) {
    CS.P(i, j)[CMode.X] = CS.P(ni, nj)[CMode.X];
    CS.P(i, j)[CMode.Y] = CS.P(ni, nj)[CMode.Y];
  };
  corner(0, 0, 1, 1);
  corner(0, J - 1, 1, J - 2);
  corner(I - 1, 0, I - 2, 1);
  corner(I - 1, J - 1, I - 2, J - 2);
}


void PlaneBorderType::ExportToFile(ControlGrid& CS, const std::string& fn) { ExportProjectText(*this, ntPlane2, CS, fn); }

}  // namespace zolt
