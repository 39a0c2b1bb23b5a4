/*
 * Edits a relief that covers the whole grid, so settling the shape needs only a reprojection, with
 * no closing points to place.
 */
#include "plane_type.h"

#include "project_text.h"

namespace zolt {

// Both ends are inclusive: 33 x 33 points give 0..32 each way.
EditRange PlaneType::RangeFor(int I, int J, int) const { return {0, I - 1, 0, J - 1}; }

void PlaneType::BuildNewGrid(ControlGrid& CS, bool resetHeights) {
  CheckLayout(CS);
  const EditRange r = RangeFor(CS.columns, CS.rows, 0);
  range = r;
  CS.stitch = stitchPlane;
  ReliefEditor::BuildNewGrid(CS, resetHeights);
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
