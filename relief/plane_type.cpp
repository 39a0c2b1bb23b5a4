#include "plane_type.h"

#include "project_text.h"

namespace zolt {

EditRange PlaneType::RangeFor(int I, int J, int) const { return {0, I - 1, 0, J - 1}; }

void PlaneType::InitHD(ControlGrid& CS, bool isHDInit) {
  CheckLayout(CS);
  const EditRange r = RangeFor(CS.CPMaxI, CS.CPMaxJ, 0);
  nr_i0 = r.i0, nr_i1 = r.i1, nr_j0 = r.j0, nr_j1 = r.j1;
  CS.ScType = SCTYPE_PLANE;
  ReliefEditor::InitHD(CS, isHDInit);
}

void PlaneType::CModeSet(int i) {
  CModeIndex = 0;
  ReliefEditor::CModeSet(i);
}

void PlaneType::ShapeFix(ControlGrid& CS) {
  if (!ShapeFits(CS)) return;
  Reproject(CS);
}


void PlaneType::ExportToFile(ControlGrid& CS, const std::string& fn) { ExportProjectText(*this, ntPlane1, CS, fn); }

}  // namespace zolt
