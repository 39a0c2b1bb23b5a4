#include "normal_type.h"

#include "project_text.h"

namespace zolt {

EditRange NormalType::RangeFor(int I, int J, int) const { return {0, I - 7, 2, J - 3}; }

void NormalType::BuildNewGrid(ControlGrid& CS, bool resetHeights) {
  CheckLayout(CS);
  const EditRange r = RangeFor(CS.columns, CS.rows, 0);
  range = r;
  CS.stitch = stitchSphere;
  ReliefEditor::BuildNewGrid(CS, resetHeights);
}

void NormalType::CModeSet(int i) {
  CModeIndex = 0;
  ReliefEditor::CModeSet(i);
}

void NormalType::ShapeFix(ControlGrid& CS) {
  if (!ShapeFits(CS)) return;
  const int I = CS.columns, J = CS.rows;
  const int c = range.i1, m = (range.i0 + range.i1) / 2;
  const double f = Floor(), b = Back();
  // 1. The relief follows the heights.
  Reproject(CS);
  // 2. The poles, under the middle column at the floor.
  const Vec3 south = AtDepth(CS.P(m, range.j0), f);
  for (int n = 0; n < I; ++n) CS.P(n, 0) = south;
  const Vec3 north = AtDepth(CS.P(m, range.j1), f);
  for (int n = 0; n < I; ++n) CS.P(n, J - 1) = north;
  // 3. The closing columns: down to the floor, the back, up again.
  for (int j = range.j0; j <= range.j1; ++j) {
    CS.P(c + 1, j) = AtDepth(CS.P(c, j), f);
    CS.P(c + 2, j) = AtDepth(CS.P(c, j), b);
    CS.P(c + 3, j) = AtDepth(CS.P(m, j), b);
    CS.P(c + 4, j) = AtDepth(CS.P(range.i0, j), b);
    CS.P(c + 5, j) = AtDepth(CS.P(range.i0, j), f);
  }
  // 4. The rows beside the poles, at the floor.
  for (int i = range.i0; i <= range.i1; ++i) {
    CS.P(i, 1) = AtDepth(CS.P(i, range.j0), f);
    CS.P(i, range.j1 + 1) = AtDepth(CS.P(i, range.j1), f);
  }
  // 5..7. Their corners in the closing columns.
  CS.P(c + 1, 1) = AtDepth(CS.P(c, 1), f);
  CS.P(c + 1, J - 2) = AtDepth(CS.P(c, J - 2), f);
  for (int i = c + 2; i <= c + 4; ++i) {
    CS.P(i, 1) = Mid(CS.P(i, 0), CS.P(i, 2));
    CS.P(i, J - 2) = Mid(CS.P(i, J - 1), CS.P(i, J - 3));
  }
  CS.P(c + 5, 1) = AtDepth(CS.P(0, 1), f);
  CS.P(c + 5, J - 2) = AtDepth(CS.P(0, J - 2), f);
}


void NormalType::ExportToFile(ControlGrid& CS, const std::string& fn) { ExportProjectText(*this, ntSphere, CS, fn); }

}  // namespace zolt
