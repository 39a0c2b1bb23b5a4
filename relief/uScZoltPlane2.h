#pragma once
// Plane with border: a sheet whose outer ring of points folds down under
// the rim of the relief to the back plane.
#include <string>

#include "uScZoltBase.h"

namespace zolt {

class TScZoltPlane2 : public TScZoltBase {
 public:
  using TScZoltBase::TScZoltBase;

  void InitHD(TCS& CS, bool isHDInit) override;
  void CModeSet(int i) override;
  void ShapeFix(TCS& CS) override;
  int ImportFromFile(const std::string& fn, TCS& CS) override;
  void ExportToFile(TCS& CS, const std::string& fn) override;
  TZoltType ZoltType() const override { return ntPlane2; }
  TEditRange RangeFor(int I, int J, int side) const override;
};

}  // namespace zolt
