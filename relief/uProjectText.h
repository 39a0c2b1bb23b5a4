#pragma once
// The project text files of the five project types: the view positions of
// the editable range and the height data.
//
// kind: 1 Normal, 2 Plane, 3 Plane with border, 4 Half Cylinder, 5 Half Sphere.
#include <string>

#include "uDbl3D.h"

namespace zolt {

class TScZoltBase;

// Reads a project text of the kind into the grid, the height data and the
// editor's range and side (front side active). 0 on success, -1 on failure.
int ImportProjectText(TScZoltBase& ed, int kind, const std::string& fn, TCS& CS);
// Writes the grid (the editor's range) and the height data as a project text
// of the kind, replacing the file.
void ExportProjectText(TScZoltBase& ed, int kind, TCS& CS, const std::string& fn);

}  // namespace zolt
