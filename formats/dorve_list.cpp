/*
 * Builds the text of the tile list from plain values and writes no file itself. A tile's box text
 * and type name go into DorveLine, and the finished lines into DorveListText. CheckTileListName
 * has to run before the save writes anything, because its message states that nothing was saved.
 */
#include "dorve_list.h"

#include "file_set.h"

#include "auto_rename.h"
#include "error.h"
#include "file_util.h"
#include "number_format.h"
#include "grid_init.h"

namespace zolt {

namespace {

std::string DorveTriple(double a, double b, double c) {
  return "<" + FormatFixed(a, 8) + "," + FormatFixed(b, 8) + "," + FormatFixed(c, 8) + ">";
}

}  // namespace

std::string DorveBoxText(const Vec3& lo, const Vec3& hi, const Vec3& sizeFactor) {
  // The sculpt range -1..1 becomes -0.5..0.5 before scaling.
  auto half = [](double v) { return (v + 1) / 2 - 0.5; };
  double pos[3], size[3];
  for (int k = 0; k < 3; ++k) {
    // With hi 1, lo 0 and factor 10, a is 5 and b is 0, which gives centre 2.5 and size 5.
    const double a = half(hi[k]) * sizeFactor[k];
    const double b = half(lo[k]) * sizeFactor[k];
    pos[k] = (a + b) / 2;
    size[k] = a - b;
  }
  return DorveTriple(pos[0], pos[1], pos[2]) + ":" + DorveTriple(size[0], size[1], size[2]);
}

std::string TileTypeName(const ControlGrid& cs, int i0, int j0, int nI, int nJ) {
  switch (DetectTileType(cs, i0, j0, nI, nJ)) {
    case stitchSphere: return "SPHERE";
    case stitchTorus: return "TORUS";
    case stitchCylinder: return "CYLINDER";
    // Leaves the switch for the final return, so a value outside the four cases also yields PLANE.
    case stitchPlane: break;
  }
  return "PLANE";
}

std::string DorveLine(const std::string& name, const std::string& boxText, const std::string& typeName) {
  return name + ":" + boxText + ":" + kDorveRotation + ":" + typeName;
}

void CheckTileListName(const std::string& fileName) {
  const std::string stem = ExtractFileName(RemoveFileExt(fileName));
  // Only the file name's stem is searched, so a ":" in the folder part passes; the first bad
  // character found decides the message.
  const std::size_t bad = stem.find_first_of(":\r\n");
  if (bad == std::string::npos) return;
  const std::string what = stem[bad] == ':' ? "\":\", which separates the fields of the tile list"
                                            : std::string("a line break, which ends a line of the tile list");
  throw ZoltError("Cannot save the tiles of \"" + ExtractFileName(fileName) + "\": the name holds " + what +
                  "; nothing was saved.");
}

std::string DorveListText(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) text += line + "\r\n";
  return text;
}

}  // namespace zolt
