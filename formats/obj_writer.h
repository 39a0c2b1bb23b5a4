#pragma once
// Wavefront OBJ writers: the grid as triangles with its texture and material
// file, and the optimised Collada mesh written beside a ".dae".
#include <string>
#include <vector>

#include "document.h"
#include "lod_mesh.h"
#include "save_report.h"

namespace zolt {

// Text of the OBJ of a grid, laid out by stitching type so that seams and poles
// are written once; mtlName is the material file name written after "mtllib".
std::string ObjGridText(const ControlGrid& grid, const std::string& mtlName);

// Writes the OBJ of the grid, its material stem.mtl and the texture copy
// stem.png (TextureCopy with TextureCopyAlpha) as one set (file_set.h): all three
// or none. The names follow save_set.h: a renamed set renames all three, and
// the mtllib and map_Kd lines name the renamed files. fileName is the chosen
// name; on return it holds the written OBJ name. The report lists the
// written files (OBJ, material, picture); throws ZoltError (FileSetError when
// a file could not be written, the folder then as it was).
// inputs: the files the save reads, never written over (save_set.h).
SaveReport ExportObj(Document& doc, const ControlGrid& grid, std::string& fileName, const std::vector<std::string>& inputs = {});

// Appends the OBJ of a mesh (entries in use, normals included) to out;
// numbers the entries in use (their field p) from 1.
void AppendObjMeshText(std::string& out, LodMesh& mesh, const std::string& mtlName);
// The material file written beside a Collada document: "newmtl pelta" and
// the texture T relative to the material's folder (no map_Kd line when T is
// empty).
std::string ObjBesideDaeMaterialText(const std::string& materialFile, const std::string& textureFile);

}  // namespace zolt
