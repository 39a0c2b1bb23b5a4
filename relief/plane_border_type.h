#pragma once
// Plane with border: a sheet whose outer ring of points folds down under
// the rim of the relief to the back plane.
#include <string>

#include "relief_editor.h"

namespace zolt {

class PlaneBorderType : public ReliefEditor {
 public:
  using ReliefEditor::ReliefEditor;

  void BuildNewGrid(ControlGrid& CS, bool resetHeights) override;
  void CModeSet(int i) override;
  void ShapeFix(ControlGrid& CS) override;
  void ExportToFile(ControlGrid& CS, const std::string& fn) override;
  ProjectType ZoltType() const override { return ntPlane2; }
  EditRange RangeFor(int I, int J, int side) const override;
};

}  // namespace zolt
