#pragma once
// Plane: a bare sheet, the whole grid carries the relief.
#include <string>

#include "uScZoltBase.h"

namespace zolt {

class TScZoltPlane1 : public TScZoltBase {
 public:
  using TScZoltBase::TScZoltBase;

  void InitHD(TCS& CS, bool isHDInit) override;
  void CModeSet(int i) override;
  void ShapeFix(TCS& CS) override;
  int ImportFromFile(const std::string& fn, TCS& CS) override;
  void ExportToFile(TCS& CS, const std::string& fn) override;
  TZoltType ZoltType() const override { return ntPlane1; }
  TEditRange RangeFor(int I, int J, int side) const override;
};

}  // namespace zolt
