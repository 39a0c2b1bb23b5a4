#pragma once
// Normal: a slab. The relief on the front, a wall down to the floor along
// the last relief column, a flat back, a wall back up along the first relief
// column, both ends pinched into poles at the floor.
//
//   column:   0 .. c    c+1    c+2   c+3   c+4   c+5    c+6
//             relief    floor  back  back  back  floor  seam copy of 0
//   under:              c      c     m     0     0          (view position)
//
//   c = columns - 7, m = c / 2; rows 2 .. rows - 3 carry the relief, rows 1
//   and rows - 2 close it at the floor, rows 0 and rows - 1 are the poles
//   (under the middle column m).
#include <string>

#include "relief_editor.h"

namespace zolt {

class NormalType : public ReliefEditor {
 public:
  using ReliefEditor::ReliefEditor;

  void BuildNewGrid(ControlGrid& CS, bool resetHeights) override;
  void CModeSet(int i) override;
  void ShapeFix(ControlGrid& CS) override;
  void ExportToFile(ControlGrid& CS, const std::string& fn) override;
  ProjectType ZoltType() const override { return ntSphere; }
  EditRange RangeFor(int I, int J, int side) const override;
};

}  // namespace zolt
