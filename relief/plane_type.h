#pragma once
// Plane: a bare sheet, the whole grid carries the relief.
#include <string>

#include "relief_editor.h"

namespace zolt {

class PlaneType : public ReliefEditor {
 public:
  using ReliefEditor::ReliefEditor;

  void BuildNewGrid(ControlGrid& CS, bool resetHeights) override;
  void CModeSet(int i) override;
  void ShapeFix(ControlGrid& CS) override;
  void ExportToFile(ControlGrid& CS, const std::string& fn) override;
  ProjectType ZoltType() const override { return ntPlane1; }
  EditRange RangeFor(int I, int J, int side) const override;
};

}  // namespace zolt
