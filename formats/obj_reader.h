#pragma once
// The OBJ reader: rebuilds a grid from an OBJ whose texture coordinates form a
// regular lattice, or, failing that, from the vertex count of a sphere export.
#include <cstdint>
#include <string>
#include <vector>

#include "geometry.h"
#include "document.h"
#include "tile_layout.h"

namespace zolt {

// A face read from an "f" line: c corners (3 or 4), their OBJ vertex numbers p
// and texture-coordinate numbers t (both counted from 1; t is -1 when the
// corner gives none).
struct ObjFace {
  std::int32_t c = 0;
  std::int32_t p[4]{};
  std::int32_t t[4]{};
};
using ObjFaces = std::vector<ObjFace>;

// A texture coordinate turned into grid indices.
struct Tex {
  std::int32_t i = 0;
  std::int32_t j = 0;
};
using ObjTexCoords = std::vector<Tex>;

// The name resolved against a folder ("" meaning the current folder): a
// relative name is taken relative to the folder, an absolute one stays; "\"
// counts as "/". Empty when the folder cannot be entered. The process's
// current folder is never changed.
std::string ResolveBesideFile(const std::string& folder, const std::string& name);

// Fits the grid's points into the cube [-1, 1]^3: a model larger than 2 is
// scaled uniformly and centred; otherwise only the axes that leave [-1, 1]
// are centred.
void FitToUnitCube(ControlGrid& cs);

// The vertex of every lattice point (i, j), at i + j * I: of the texture
// entries equal to (i, j), in entry order, the first one that some face corner
// uses gives the vertex of the first such corner (0-based); -1 when none. A
// corner whose vertex number is not 1..vertexCount counts as no corner.
std::vector<int> FindGridVertices(const ObjTexCoords& texs, const ObjFaces& faces, int vertexCount, int I, int J);

// Fills the grid from an OBJ file. type: a stitching type 0..3 to impose, or
// -1 to detect it (seams and poles found within 1e-5 of the object's size).
// mtl receives the material file named by the last "mtllib" line (the whole
// rest of the line), resolved against the OBJ's folder (empty when none); the
// caller checks that it exists. Returns 0, or -1 when the sphere reader could
// not use the file (the grid is then left as the reader left it: type sphere,
// fitted). Throws ZoltError when the file cannot be read, and, leaving the
// grid untouched, when its texture coordinates name a lattice that its faces
// do not form completely ("NAME: not a sculpted prim: face 1203 of 2048 is
// missing", "...: no faces"), or when every point is the same.
int ImportObj(ControlGrid& cs, const std::string& file, int type, std::string& mtl, TileLayout& layout,
              TextureImages& images);
inline int ImportObj(Document& doc, const std::string& file, int type, std::string& mtl) {
  return ImportObj(doc.grid, file, type, mtl, doc.layout, doc.images);
}
// The same on the bytes of an OBJ file lying in folder.
// name: the file named in messages ("" for none).
int ImportObjData(ControlGrid& cs, const std::vector<std::uint8_t>& bytes, const std::string& folder, int type,
                  std::string& mtl, TileLayout& layout, TextureImages& images, const std::string& name = "");

// The texture named by the last "map_Kd" line of a material file (the whole
// rest of the line), resolved
// against the material file's folder; empty when there is none or the material
// file does not exist. Throws ZoltError when an existing file cannot be read.
std::string ReadMtlTexture(const std::string& mtl);

}  // namespace zolt
