#include "half_sphere_type.h"

#include "project_text.h"

namespace zolt {

EditRange HalfSphereType::RangeFor(int I, int J, int side) const {
  const int a = (I - 1) / 2;
  return side == 1 ? EditRange{a, I - 1, 2, J - 3} : EditRange{0, a, 2, J - 3};
}

// Side 0 gets the even grid of the common part, the back half the even grid
// seen from behind; then each side follows its own height layer (the back
// first, so that the front is the side edited and its seams and poles hold),
// and switching sides moves nothing.
void HalfSphereType::BuildNewGrid(ControlGrid& CS, bool resetHeights) {
  CheckLayout(CS);
  const int I = CS.columns, J = CS.rows;
  range.j0 = 2;
  range.j1 = J - 3;
  CS.stitch = stitchSphere;
  ReliefEditor::BuildNewGrid(CS, resetHeights);
  BackPlate(CS);
  SideChange(1, I);
  RebuildFromHeights(CS);
  SideChange(0, I);
  RebuildFromHeights(CS);
}

void HalfSphereType::CModeSet(int i) {
  CModeIndex = i == 1 ? 1 : 0;
  ReliefEditor::CModeSet(i);
}

void HalfSphereType::SideChange(int i, int columns) { TwoSidedSideChange(i, columns); }

void HalfSphereType::ShapeFix(ControlGrid& CS) {
  if (!ShapeFits(CS)) return;
  const int I = CS.columns, J = CS.rows;
  const double f = Floor();
  // 1. The relief of the current side follows its heights.
  Reproject(CS);
  // 2. Each pole at the mean view position of its relief row, at the floor.
  const int n = range.i1 - range.i0 + 1;
  auto pole = [&](int row, int to) {
    Vec3 A{0, 0, 0};
    for (int i = range.i0; i <= range.i1; ++i) Vec3AddTo(A, CS.P(i, row));
    A[CMode.X] /= n;
    A[CMode.Y] /= n;
    A[CMode.Z] = f;
    for (int k = 0; k < I; ++k) CS.P(k, to) = A;
  };
  pole(range.j0, 0);
  pole(range.j1, J - 1);
  // 3. On the back side the edited seam column is the last one; column 0
  //    follows it (the seam copy then runs from column 0 as always).
  if (range.i0 != 0)
    for (int j = range.j0; j <= range.j1; ++j) CS.P(0, j) = CS.P(I - 1, j);
  // 4. The two columns where the sides meet held at the floor.
  if (settings().FixedEdge)
    for (int j = range.j0; j <= range.j1; ++j) {
      CS.P(0, j)[CMode.Z] = f;
      CS.P((I - 1) / 2, j)[CMode.Z] = f;
    }
  // 5. The rows beside the poles halfway between pole and relief.
  for (int i = range.i0; i <= range.i1; ++i) {
    CS.P(i, 1) = Mid(CS.P(i, 0), CS.P(i, 2));
    CS.P(i, J - 2) = Mid(CS.P(i, J - 1), CS.P(i, J - 3));
  }
}


void HalfSphereType::ExportToFile(ControlGrid& CS, const std::string& fn) { ExportProjectText(*this, ntHSpher, CS, fn); }

}  // namespace zolt
