#pragma once
// Wavefront OBJ writers: the grid as triangles with its texture and material
// file, and the optimised Collada mesh written beside a ".dae".
#include <string>

#include "uDocument.h"
#include "uScCollada.h"

namespace zolt {

// Text of the OBJ of a grid, laid out by stitching type so that seams and poles
// are written once; mtlName is the material file name written after "mtllib".
std::string ObjGridText(const TCS& grid, const std::string& mtlName);

// Writes the texture copy (stem.png from TxCopyBitmap/TxCopyAlpha), stem.mtl
// and the OBJ of the grid, the OBJ renamed when it exists and "File OverWrite"
// is off. fileName is the chosen name; on return it holds the written OBJ name.
// The texture is not essential: when it cannot be written the OBJ is still
// written and *textureError (when given) receives the reason.
void ExportObj(Document& doc, const TCS& grid, std::string& fileName, std::string* textureError = nullptr);

// Appends the OBJ of a mesh (entries in use, normals included) to out;
// numbers the entries in use (their field p) from 1.
void AppendObjMeshText(std::string& out, ColladaMesh& mesh, const std::string& mtlName);
// Writes D's ".obj" (renamed when it exists) and ".mtl" naming the texture T
// relative to them (no map_Kd line when T is empty). Returns the OBJ name.
std::string WriteObjBesideDae(Document& doc, const std::string& documentFile, const std::string& textureFile,
                              ColladaMesh& mesh);
// The same, building the text in the given buffer.
std::string WriteObjBesideDae(Document& doc, const std::string& documentFile, const std::string& textureFile,
                              ColladaMesh& mesh, std::string& buffer);

}  // namespace zolt
