#pragma once
// The DORVE list: one line per divided sculpt map that tells the tool DORVE
// where the tile's box lies within the whole object, how large it is, and
// which stitching type the tile has.
//
//   house-03:<px,py,pz>:<sx,sy,sz>:<0.0,0.0,0.0>:PLANE
//
// Numbers are "%1.8f" with "." whatever the locale.
#include <string>
#include <vector>

#include "geometry.h"
#include "document.h"
#include "save_report.h"

namespace zolt {

// Position and size of a tile drawn with "Auto Maximize" off: the map spans
// the whole coordinate range.
inline constexpr const char* kDorveFixedText = "<0.0,0.0,0.0>:<1.0,1.0,1.0>";
// The rotation field, always the same.
inline constexpr const char* kDorveRotation = "<0.0,0.0,0.0>";

// "<px,py,pz>:<sx,sy,sz>" of a tile whose points span [lo, hi] per axis
// (coordinates in -1..1), in object units of the size factors.
std::string DorveBoxText(const Vec3& lo, const Vec3& hi, const Vec3& sizeFactor);

// Stitching type of the nI x nJ points starting at (i0, j0), tested on the
// tile's own points with exact equality: "PLANE", "SPHERE", "TORUS" or "CYLINDER".
std::string TileTypeName(const ControlGrid& cs, int i0, int j0, int nI, int nJ);

// One line of the list (without line break): name is the tile file's name
// without folder and extension, boxText what PaintSculptTile returned.
std::string DorveLine(const std::string& name, const std::string& boxText, const std::string& typeName);

// Throws ZoltError, before anything is written, when the tiles of the map
// file fileName would have names that break the list: a ":" (the list's
// field separator) or a line break in the file name's stem. The message
// names the character.
void CheckTileListName(const std::string& fileName);

// The list file's bytes: every line followed by CR LF.
std::string DorveListText(const std::vector<std::string>& lines);

}  // namespace zolt
