#pragma once
// Half Cylinder: two reliefs back to back, each with its own height layer,
// open at both ends.
//
//   side 0 (front, layer 0): columns 0 .. a       a = (CPMaxI - 1) div 2
//   side 1 (back, layer 1):  columns a .. CPMaxI - 1 (the last is the seam
//   copy of column 0); every row carries the relief.
#include <string>

#include "uScZoltBase.h"

namespace zolt {

class TScZoltHalfCylinder : public TScZoltBase {
 public:
  using TScZoltBase::TScZoltBase;

  void InitHD(TCS& CS, bool isHDInit) override;
  void CModeSet(int i) override;
  void SideChange(int i, int CPMaxI) override;
  void ShapeFix(TCS& CS) override;
  int ImportFromFile(const std::string& fn, TCS& CS) override;
  void ExportToFile(TCS& CS, const std::string& fn) override;
  TZoltType ZoltType() const override { return ntHCylin; }
  TEditRange RangeFor(int I, int J, int side) const override;
};

}  // namespace zolt
