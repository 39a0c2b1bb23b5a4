#pragma once
// Collada documents: the export driver (levels of detail, physics shape, OBJ
// beside) and the writer of one ".dae".
//
// Saving "house.dae" with levels and physics writes
//   house-lowest.dae  house-low.dae  house-medium.dae  house-high.dae  house-phisics.dae
// all referring to one texture picture (house-tx.png) written in the same set.
#include <ctime>
#include <string>
#include <vector>

#include "document.h"
#include "lod_mesh.h"
#include "sl_mesh_cost.h"

namespace zolt {

// The Collada namespace written into every document.
inline constexpr const char* kColladaNamespace = "http://www.collada.org/2005/11/COLLADASchema";

// The id made from a file name: the file name part without its last extension,
// with every character other than an ASCII letter, digit, "_" or "-" ("." and
// " " included) replaced by "_" (a multi-byte character by a single one), and
// a leading "_" when it does not begin with a letter or "_" (so every id is a
// valid XML id).
std::string ColladaId(const std::string& fileName);
// Escapes &, <, >, " and ' for XML text and attribute values.
std::string XmlEscape(const std::string& text);
// The reference from the document to the texture: the texture's path relative
// to the document's folder, as a URI reference (characters a URI cannot carry
// are %-escaped; letters, digits, "_", "-", ".", "/" stay). Not XML-escaped.
std::string ColladaTextureRef(const std::string& documentFile, const std::string& textureFile);
// Local time as 2012-03-04T17:05:09.
std::string ColladaTimeStamp(std::time_t t);

// The text of one document (UTF-8 with its byte-order mark, CR LF lines),
// appended to out. Numbers the entries in use of the mesh (their field p).
// documentFile is the file the text goes to (for the texture reference);
// stem gives the ids. The long lists of a large mesh are made on `threads`
// threads (the same text on any number).
void AppendColladaDocument(std::string& out, const std::string& stem, const std::string& documentFile,
                           const std::string& textureFile, LodMesh& mesh, double scaleSetting,
                           const std::string& timeStamp, int threads = 1);
// The COLLADA save of the window and the command line: the texture
// (TextureBitmap as the "-tx" picture of the document name D, ".dae") and the
// documents of a grid, by the settings "Save LOD", "Save Cube Phisics",
// "Save OBJ2", "Hard Angle", "Optimize Mesh", "LOD Pixel Error", "SL Names"
// and "Scale" (the lower levels by error, mesh_levels.h), as one set
// (file_set.h, names by save_set.h): all of them or none. The report lists
// the written files, the texture first; a level with no triangle is left out
// (named in its skipped files); its notes give the Second Life download
// weight and a texture the uploader scales down, its warnings what the
// uploader would refuse (SlMeshReport::AddTo). When no level has a triangle,
// ZoltError says that nothing was written; a file that cannot be written
// throws FileSetError. documentFile then holds the set's name (numbered when
// the set was renamed: house_001.dae).
// inputs: the files the save reads, never written over (save_set.h).
SaveReport SaveCollada(Document& doc, const ControlGrid& grid, std::string& documentFile, const std::vector<std::string>& inputs = {});

// Helpers for the save command.
// The chosen name with ".dae", every blank of its file name part replaced by "_".
std::string ColladaDocumentName(const std::string& chosenName);

}  // namespace zolt
