#pragma once
// The names a save writes, and the rules that keep it from replacing what it
// must not.
//
// Every save writes a set of files derived from the name the user chose:
//
//   sculpt map      house.tga                 (more than 1024 cells: house-01.tga ..
//                                              house-NN.tga and the tile list house.txt)
//   OBJ             house.obj house.mtl house.png
//   COLLADA         house-tx.png house-lowest.dae .. house-high.dae [house.obj house.mtl]
//                   [house-phisics.dae]       (or house.dae without levels)
//                   with "SL Names": house_LOD0.dae house_LOD1.dae house_LOD2.dae
//                   house.dae [house_PHYS.dae], the names the Second Life
//                   uploader looks for beside the High file (glTF the same)
//   texture         house.png                 divided: house-11.png house-12.png ..
//   project text    house.txt house-tx.png house-src.png (the texture; see project_text.h)
//   height data     house.tga
//
// The files beside the ones the user named (the tile list, an OBJ's material
// and picture, the COLLADA texture and OBJ) are companions. Rules:
// - Auto Rename ("File OverWrite" off): when a name of the set exists, the
//   whole set takes the next free number (house_001.obj with house_001.mtl
//   and house_001.png; house_001-lowest.dae and house_001-tx.png;
//   house_001-01.tga and house_001.txt: the set is what a save under the
//   numbered name writes) and one line of the save's report says so. Files of
//   doc.ownFiles (what the project was loaded from or last saved to) are
//   replaced without a number.
// - "File OverWrite" on (the window has asked, the command line was given
//   --overwrite): the names as chosen, existing files replaced.
// - Either way a companion never replaces a file of another kind: the save's
//   own input (PlanSave's inputs) or, where the tile list goes, a text that is no
//   tile list (a project text). With "File OverWrite" on such a collision stops
//   the save before anything is written; with Auto Rename the set is numbered.
#include <string>
#include <vector>

#include "document.h"
#include "file_util.h"

namespace zolt {

enum class SaveKind {
  SculptMap,
  Obj,
  Collada,           // the texture and the documents
  ColladaDocuments,  // the documents alone (the texture written before)
  Texture,
  DividedTexture,
  ProjectText,
  HeightData,
  Glb  // the glTF levels and box: house-lowest.glb .. house-high.glb, house-physics.glb (or house.glb)
};

struct SaveTarget {
  std::string name;
  bool companion = false;  // written beside the files the user named
  bool tileList = false;   // the DORVE tile list: only a tile list may be replaced there
};

// The files a save of `kind` under `name` writes, with the set's number k (0:
// the names as chosen). `name` carries the extension of the format (".tga" or
// ".png" for pictures, ".obj", ".dae", ".txt"); a divided texture is given as
// stem + extension. The order is the order of writing and of listing.
std::vector<SaveTarget> SaveSetTargets(const Document& doc, SaveKind kind, const std::string& name, int k = 0);

// A stem with the set's number k: "house", 1 -> "house_001"; a stem that
// already ends in a counter goes on from it ("house_007", 1 -> "house_008").
std::string NumberedStem(const std::string& stem, int k);

// The names a save writes, in order, the set's number (0: as chosen) and,
// for a numbered set, the line that says so ("Renamed ..."; empty otherwise),
// which the save's report takes once the set is in place.
struct SavePlan {
  std::vector<std::string> names;
  int number = 0;
  std::string renamed;
};
// Chooses the names for the save by the rules above. Throws ZoltError
// naming the file when a companion would replace a file of another kind and
// "File OverWrite" is on.
// inputs: the files the save reads (its base picture, a conversion's input),
// which it never writes over as a companion.
SavePlan PlanSave(const Document& doc, SaveKind kind, const std::string& name,
                  const std::vector<std::string>& inputs = {});
// The name of a set numbered k: "dir/house.dae", 1 -> "dir/house_001.dae".
inline std::string NumberedName(const std::string& name, int k) {
  return NumberedStem(RemoveFileExt(name), k) + ExtractFileExt(name);
}

// The existing files that the set as chosen would replace and that are not
// the project's own: what the window asks about before a save with "File
// OverWrite" on.
std::vector<std::string> FilesToReplace(const Document& doc, SaveKind kind, const std::string& name);

// Whether the file holds a DORVE tile list (told by its first line).
bool IsTileListFile(const std::string& name);
// Whether two names are the same existing file (links and relative paths included).
bool SameFile(const std::string& a, const std::string& b);

}  // namespace zolt
