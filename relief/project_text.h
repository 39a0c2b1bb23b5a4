#pragma once
// The project text files of the five project types: the view positions of
// the editable range and the height data. The depths are not stored; they
// follow the heights when the file is read.
//
// kind: 1 Normal, 2 Plane, 3 Plane with border, 4 Half Cylinder, 5 Half
// Sphere (the same numbers as ProjectType).
//
//   --ZOLT PLANE DATA V1 33 33          header: first-line text, columns, rows
//   8000...                             point lines: rows range.j1 down to range.j0,
//   ...                                 columns range.i1 down to range.i0, four hex
//                                       digits a point (y pair, z pair)
//   6464...  (256 lines of 512 digits)  height block: line y = cells (0..255, y)
//   --END OF ZOLT PLANE DATA V1
//
// Half Cylinder and Half Sphere (a = (columns - 1) div 2) write two point
// blocks, the front one with columns a .. 0 and the back one with columns
// columns - 1 .. columns - a + 1, and two height blocks (layer 0, layer 1).
// Every line ends with CR LF; hex digits are written upper case; no BOM.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "document.h"
#include "geometry.h"
#include "project_type.h"
#include "save_report.h"

namespace zolt {

class ReliefEditor;

// Files larger than this are refused (a 257 x 257 two-sided project is
// about 0.6 MB).
constexpr std::size_t kMaxProjectTextBytes = std::size_t(4) << 20;

// A project text's kind is its project type (ProjectType): five kinds, from
// "--ZOLT DATA V1" (Normal) to "--ZOLT SPHERE HALF DATA V1" (Half Sphere).

// The first-line and last-line texts of a kind ("" for ntNone or a number
// that is no type).
const char* ProjectTextHeader(ProjectType type);
const char* ProjectTextEnd(ProjectType type);

// round(127.5 - 127.5 v), kept to 0..255: the pair of a view coordinate
// (y is written as CoordToHex(y), z as CoordToHex(-z)).
int CoordToHex(double v);
// (n - 127.5) / 127.5 (y is read as -HexToCoord, z as +HexToCoord).
double HexToCoord(int n);
// The grid size of a header's size code (sculpt sizes of 1024 cells):
// 1 65 x 17, 2 129 x 9, 3 257 x 5, 4 17 x 65, 5 9 x 129, 6 5 x 257, any
// other 33 x 33.
void SizeCodeToDims(int code, int& columns, int& rows);

// The kind of a project text, ntNone when it is none: the first line beginning
// with one of the five first-line texts fixes the kind, and a later line
// equal to that kind's last-line text must follow. A file that cannot be
// read, or is larger than kMaxProjectTextBytes, gives ntNone.
ProjectType DetectProjectText(const std::string& fn);
ProjectType DetectProjectTextData(std::string_view text);
// The same kind, never ntNone: a text that is no project text throws
// ZoltError saying what is missing or why the file cannot be read (the reason
// alone; the caller names the file).
ProjectType RequireProjectText(const std::string& fn);
ProjectType RequireProjectTextData(std::string_view text);

// Reads a project text of the kind into the grid, the height data and the
// editor's range and side (front side active); ed must be the kind's editor
// and CS the grid of its document. A failure throws ZoltError whose message
// is the reason alone ("line 12: ..."; the caller names the file).
//
// A header whose size the grid cannot hold (more than 257 points either way,
// or too few for the type's editable range to have two columns and two rows)
// is refused before the grid or the heights are touched, as is a file
// without the kind's header or without its last line after the header. A
// failure found later leaves whatever the reading had written so far; the
// caller then starts a fresh project.
void ImportProjectText(ReliefEditor& ed, ProjectType type, const std::string& fn, ControlGrid& CS);
void ImportProjectTextData(ReliefEditor& ed, ProjectType type, std::string_view text, ControlGrid& CS);

// Writes the grid and the height data as a project text of the kind,
// replacing the file (through a temporary file renamed into place). The
// points are those of the kind's editable range for the grid's size; ed
// must be the kind's editor. Throws ZoltError when it is not, when the grid
// cannot hold a project of the kind or when the file cannot be written.
void ExportProjectText(ReliefEditor& ed, ProjectType type, ControlGrid& CS, const std::string& fn);
// The text ExportProjectText writes.
std::string ProjectTextData(const ReliefEditor& ed, ProjectType type, const ControlGrid& CS);

// ---- The texture beside a project text ----
//
//   house.txt      the project text (as above, readable by every reader it had)
//   house-tx.png   the texture image, its comment "ZOLT texture painted" or
//                  "ZOLT texture base picture" (TextureKind)
//   house-src.png  the picture an update projects: the texture source, 1024 x 1024
//
// A Blank texture writes neither picture.

// "dir/house.txt" -> "dir/house-tx.png" and "dir/house-src.png".
std::string ProjectTextureName(const std::string& textName);
std::string ProjectSourceName(const std::string& textName);

struct NamedBytes {
  std::string name;
  std::vector<std::uint8_t> bytes;
};
// The two pictures of the document's texture under the given names; none
// for a Blank texture or a document that keeps no texture images.
std::vector<NamedBytes> ProjectTextureFiles(const Document& doc, const std::string& textureName,
                                            const std::string& sourceName);

// Reads the two pictures back into the document (after the project text, so
// that the texture image has the grid's size): the source, the texture image
// and its kind. Returns "" when both were restored (or the document keeps no
// texture images); otherwise the texture is left Blank (white) and the
// result is a note that names the file and why ("No texture for house.txt:
// house-tx.png does not exist.").
std::string LoadProjectTexture(Document& doc, const std::string& textName, const std::string& textureName,
                               const std::string& sourceName);
inline std::string LoadProjectTexture(Document& doc, const std::string& textName) {
  return LoadProjectTexture(doc, textName, ProjectTextureName(textName), ProjectSourceName(textName));
}

// Saves the project text of the editor's type with its texture pictures as
// one set (save_set.h: SaveKind::ProjectText), all of them or none. name
// then holds the text's written name; the report lists the files written,
// or the one that failed.
// inputs: the files the save reads, never written over (save_set.h).
SaveReport SaveProjectText(Document& doc, ReliefEditor& ed, std::string& name, const std::vector<std::string>& inputs = {});

}  // namespace zolt
