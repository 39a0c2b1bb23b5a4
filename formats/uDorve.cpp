/*
 * Builds a text list with one line per map: name, centre and size of its box, rotation and
 * stitching type. The box comes from the given bounds and size factors, the type from comparing
 * the grid's border points. DorveLine joins the fields with colons, and WriteDorveList writes the
 * finished lines to a .txt file named after the map.
 */
#include "uDorve.h"

#include "uAutoRename.h"
#include "uFileUtil.h"
#include "uNumFmt.h"

namespace zolt {

namespace {

std::string Vec3(double a, double b, double c) {
  return "<" + FormatFixed(a, 8) + "," + FormatFixed(b, 8) + "," + FormatFixed(c, 8) + ">";
}

// The comparison is exact, so border points that differ only by rounding count as separate.
bool Same(const TDbl3D& p, const TDbl3D& q) { return p[0] == q[0] && p[1] == q[1] && p[2] == q[2]; }

}  // namespace

std::string DorveBoxText(const TDbl3D& lo, const TDbl3D& hi, const TDbl3D& sizeFactor) {
  // The sculpt range -1..1 becomes -0.5..0.5 before scaling.
  auto half = [](double v) { return (v + 1) / 2 - 0.5; };
  double pos[3], size[3];
  for (int k = 0; k < 3; ++k) {
    // With lo = -1, hi = 0 and factor 2, a is 0 and b is -1, giving centre -0.5 and size 1.
    const double a = half(hi[k]) * sizeFactor[k];
    const double b = half(lo[k]) * sizeFactor[k];
    pos[k] = (a + b) / 2;
    size[k] = a - b;
  }
  return Vec3(pos[0], pos[1], pos[2]) + ":" + Vec3(size[0], size[1], size[2]);
}

std::string TileTypeName(const TCS& cs, int i0, int j0, int nI, int nJ) {
  const int i1 = i0 + nI - 1, j1 = j0 + nJ - 1;
  bool wrapI = true, poles = true, wrapJ = true;
  for (int j = j0; j <= j1 && wrapI; ++j) wrapI = Same(cs.P(i0, j), cs.P(i1, j));
  for (int i = i0; i <= i1 && poles; ++i) poles = Same(cs.P(i, j0), cs.P(i0, j0)) && Same(cs.P(i, j1), cs.P(i0, j1));
  for (int i = i0; i <= i1 && wrapJ; ++i) wrapJ = Same(cs.P(i, j0), cs.P(i, j1));
  // An open border along i decides first, so a grid closed only along j is a PLANE. Poles are
  // tested before wrapJ because two rows collapsed to the same point satisfy both.
  if (!wrapI) return "PLANE";
  if (poles) return "SPHERE";
  if (wrapJ) return "TORUS";
  return "CYLINDER";
}

std::string DorveLine(const std::string& name, const std::string& boxText, const std::string& typeName) {
  return name + ":" + boxText + ":" + kDorveRotation + ":" + typeName;
}

std::string DorveListText(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) text += line + "\r\n";
  return text;
}

void WriteDorveList(const std::string& mapName, const std::vector<std::string>& lines, bool fileOverWrite,
                    std::string& renameLog, SaveReport& report) {
  // AutoRenameFile drops the extension itself; handing it the map's name
  // rather than its stem keeps a dotted stem whole (my.house.tga -> my.house.txt).
  std::string log = renameLog;
  const std::string name = AutoRenameFile(mapName, ".txt", fileOverWrite, log);
  try {
    WriteFileAtomic(name, DorveListText(lines));
  } catch (const std::exception& e) {
    report.failed.push_back({name, e.what()});
    return;
  }
  // The caller's log gains the rename only once the file is written.
  renameLog = log;
  report.written.push_back(name);
}

}  // namespace zolt
