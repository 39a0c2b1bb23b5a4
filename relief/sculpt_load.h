#pragma once
// Load Sculpted Prim: a sculpt map picture, an OBJ or a project text into
// the document, with the project type recognised from what was read.
//
// The window adds the texture, the status texts and the undo record; this
// part decides what the file gives.
#include <string>
#include <vector>

#include "project.h"
#include "project_type.h"

namespace zolt {

struct SculptLoadResult {
  enum Status {
    Loaded,   // read; `type` says what it is (ntNone: no project type)
    Ignored,  // not a kind of file this action reads; nothing changed
  };
  Status status = Ignored;
  ProjectType type = ntNone;
  // Loaded, but of no type after all: the project text changed between its
  // two readings (what went wrong, naming the file).
  std::string error;
  bool isObj = false;
  // A sculpt map picture ZOLT wrote; false for any other picture, which may
  // be a photograph read as a map.
  bool zoltWritten = false;
  // OBJ only: the texture its material names, when that file exists.
  std::string texture;
  // What the user should know about what was read (a project text whose
  // texture pictures are missing or unreadable: see LoadProjectTexture).
  std::vector<std::string> notes;
};

// By the file's extension (any case):
//   .tga .png .bmp  the sculpt map import, then the type recognition
//   .obj            the OBJ import, its material's texture, the recognition
//   .txt            the project text of the kind the file shows; its editor
//                   becomes the active one. A file that is no project text or
//                   cannot be read changes nothing: it is read into a
//                   scratch document before the project's own.
// A file that cannot be read throws ZoltError naming it; the document is
// then as it was.
// A recognised picture or OBJ makes the editor of its type active, with the
// range the type gives the grid, so that the shape rules and the project
// text apply to what was loaded. A picture or OBJ that cannot be read leaves
// the grid, the tile layout and the editor as they were.
SculptLoadResult SculptLoadFile(ZoltProject& project, const std::string& fn);

// The project type of an imported grid by its stitching type.
ProjectType RecognizeLoadedGrid(const ControlGrid& CS);

}  // namespace zolt
