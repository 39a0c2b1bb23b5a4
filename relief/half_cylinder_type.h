#pragma once
// Half Cylinder: two reliefs back to back, each with its own height layer,
// open at both ends.
//
//   side 0 (front, layer 0): columns 0 .. a       a = (columns - 1) div 2
//   side 1 (back, layer 1):  columns a .. columns - 1 (the last is the seam
//   copy of column 0); every row carries the relief.
#include <string>

#include "relief_editor.h"

namespace zolt {

class HalfCylinderType : public ReliefEditor {
 public:
  using ReliefEditor::ReliefEditor;

  void BuildNewGrid(ControlGrid& CS, bool resetHeights) override;
  void CModeSet(int i) override;
  void SideChange(int i, int columns) override;
  void ShapeFix(ControlGrid& CS) override;
  void ExportToFile(ControlGrid& CS, const std::string& fn) override;
  ProjectType ZoltType() const override { return ntHCylin; }
  EditRange RangeFor(int I, int J, int side) const override;
};

}  // namespace zolt
