#pragma once
// The autosave of a project with unsaved changes, and its recovery.
//
// An autosave is a folder holding three files, each written atomically:
//   project.txt   the project text of the active editor
//   grid.bin      the grid's points exactly (the text holds them to a byte)
//   heights.bin   "ZOLTHD1\n", then both height layers (2 x 256 x 256 bytes)
//   project-tx.png, project-src.png  the texture, as beside a project text
//                 (project_text.h); none for a blank texture
//   autosave.ini  written last: "ZOLT autosave 1", the project type, the
//                 side, and the sizes of the other two files
// A folder whose manifest is missing, of a newer version, or whose files do
// not have the sizes it states cannot be restored.
#include <string>

#include "project.h"

namespace zolt {

constexpr int kAutosaveVersion = 1;

// Writes the project's autosave into `dir` (created when missing). Throws
// ZoltError when it cannot be written; a project of no type is not saved
// (returns false).
bool WriteAutosave(ZoltProject& project, const std::string& dir);

enum class AutosaveState { None, Usable, Unusable };
// What a folder holds. The reason of an unusable one says what is wrong with
// it (a verdict, no failure: "it was not written completely"); it is empty
// for the other states.
struct AutosaveProbe {
  AutosaveState state = AutosaveState::None;
  std::string reason;
};
AutosaveProbe ProbeAutosave(const std::string& dir);

// Restores the autosave into the project: the heights, the project of its
// type read from its text, the side, the texture. Throws ZoltError when it
// cannot be restored, the message saying why (a probe's reason, or the
// reading's error); the document is then as it was. Returns a note for the
// user, empty unless the texture could not be read (it is left white).
std::string RestoreAutosave(ZoltProject& project, const std::string& dir);

// Removes the autosave's files (nothing when there are none).
void RemoveAutosave(const std::string& dir);
// Renames the folder aside (dir + "-unusable-N") so that it is kept but no
// longer offered; returns the new name, empty when it could not be renamed.
std::string SetAsideAutosave(const std::string& dir);

}  // namespace zolt
