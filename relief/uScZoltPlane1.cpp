/*
 * Gives the base class a sheet whose every grid point is editable, so fixing its shape needs only
 * a reprojection.
 */
#include "uScZoltPlane1.h"

#include "uProjectText.h"

namespace zolt {

// Bounds are inclusive: 33 x 33 points give 0..32 both ways.
TEditRange TScZoltPlane1::RangeFor(int I, int J, int) const { return {0, I - 1, 0, J - 1}; }

void TScZoltPlane1::InitHD(TCS& CS, bool isHDInit) {
  CheckLayout(CS);
  const TEditRange r = RangeFor(CS.CPMaxI, CS.CPMaxJ, 0);
  nr_i0 = r.i0, nr_i1 = r.i1, nr_j0 = r.j0, nr_j1 = r.j1;
  CS.ScType = SCTYPE_PLANE;
  TScZoltBase::InitHD(CS, isHDInit);
}

void TScZoltPlane1::CModeSet(int i) {
  // Stays 0 for any i, though the base still receives i itself.
  CModeIndex = 0;
  TScZoltBase::CModeSet(i);
}

void TScZoltPlane1::ShapeFix(TCS& CS) {
  if (!ShapeFits(CS)) return;
  Reproject(CS);
}

int TScZoltPlane1::ImportFromFile(const std::string& fn, TCS& CS) { return ImportProjectText(*this, 2, fn, CS); }

void TScZoltPlane1::ExportToFile(TCS& CS, const std::string& fn) { ExportProjectText(*this, 2, CS, fn); }

}  // namespace zolt
