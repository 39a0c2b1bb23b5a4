#pragma once
// The project operations: one function per user command, the commands of the
// window's menus and of `zolt convert` alike. Each runs the whole engine
// sequence of its command on the document (the relief editor, the loaders,
// the texture painter, the writers), records its undo step, and says what it
// changed; the front ends only ask for the values, call one of these and
// turn the result into redraws (the window) or output (the command line).
//
//   ProjectOperations ops(doc);                      // the window's way
//   ops.NewProject(ntSphere, 33, 33, true);          // the start-up project
//   CommandResult r = ops.LoadBasePicture("photo.jpg");
//   if (r.changed & kChangedMesh) ...                // the front end refreshes
//   ops.Save({SaveFormat::SculptMap, "photo_sp.tga"});
//
// A failure is an exception (ZoltError, FileSetError) with a message that
// names the file and the cause; the document is then as the command left it
// (each command below says how much that is). Only the front ends catch.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "document.h"
#include "project.h"
#include "project_type.h"
#include "save_report.h"
#include "texture.h"

namespace zolt {

// What a command changed: the window redraws after it in one place.
enum Change : unsigned {
  kChangedNothing = 0,
  kChangedView = 1u << 0,     // the grid or the heights: the edit view
  kChangedMesh = 1u << 1,     // the shape: the preview mesh
  kChangedTexture = 1u << 2,  // the texture images: the preview picture and texture
  kChangedProject = 1u << 3,  // the project type, the grid size or the side shown
  kChangedHistory = 1u << 4,  // an undo step was recorded or the history started anew
  kTextureOwed = 1u << 5,     // the texture is the blank one of a fresh project: update it when idle
  kTexturePainted = 1u << 6,  // the texture was painted from its source: nothing owed
};

struct CommandResult {
  // False when the command had nothing to do (Wrap of uniform heights, a
  // file of a kind the command does not read): nothing changed.
  bool done = true;
  unsigned changed = kChangedNothing;
  // Notices for the user, each shown on its own (the stitching type of a
  // sculpt map save); the command line writes them as notes.
  std::vector<std::string> notes;
  // Save: what was written, renamed, left out; the warnings after it.
  SaveReport save;
  // An automatic texture update (after an edit) painted from a blank source
  // (no picture loaded yet): the texture is plain white.
  bool blankTexture = false;
  // Parts that failed without stopping the command (an OBJ's texture that
  // cannot be read), each a message that names its file.
  std::vector<std::string> failures;

  // Load Sculpted Prim: the project type recognised (ntNone: none, and a
  // fresh project replaced what was read), whether the file was an OBJ, a
  // sculpt map ZOLT wrote, and the OBJ's texture file (when it exists).
  ProjectType type = ntNone;
  bool isObj = false;
  bool zoltWritten = false;
  std::string texture;
};

// The grid and selection commands of the Edit menu.
enum class EditCommand {
  AlignHorizontal,
  AlignVertical,
  EqualColumns,
  EqualIntervals,
  EqualDistance,
  Lock,
  Unlock,
  LockReverse,
  UnlockAll,
  SelectAll,
  SelectNone,
  SelectReverse,
  SmoothGauss,
  SmoothMovingAverage,
  SmoothHorizontal,
  SmoothVertical,
  Magnet,
  FlipHeightData,
  Wrap,
};

// What a save writes; the name carries the format's extension as it is to be
// written (the front ends choose it: the dialog's filter, the output name).
enum class SaveFormat {
  SculptMap,       // .tga or .png: the map, or its tiles and tile list
  Obj,             // .obj with its material and picture
  Collada,         // the documents named after the .dae name, with their texture
  Glb,             // the glTF levels and box named after the .glb name
  ProjectText,     // .txt of the project's type
  Texture,         // the texture picture
  DividedTexture,  // the texture cut into the tiles: name = stem + extension
  HeightData,      // the active height layer as a grey picture
};

struct SaveRequest {
  SaveFormat format = SaveFormat::SculptMap;
  std::string name;
  // The files the work was read from, which a save never writes over as a
  // companion (the base picture, the input of a conversion, ...).
  std::vector<std::string> inputs;
  // DividedTexture: the picture the tiles are cut from when it can be read.
  std::string textureFile;
};

// How the commands run: the window records every step for Undo and paints
// the texture after each load; the command line keeps no history and paints
// the texture once, when it is asked for (UpdateTexture).
struct OperationOptions {
  bool history = true;
  bool paintAfterLoad = true;
};

class ProjectOperations {
 public:
  explicit ProjectOperations(Document& doc, OperationOptions options = {});

  Document& Doc() { return doc_; }
  ZoltProject& Project() { return project_; }
  ReliefEditor& Editor() { return project_.Active(); }
  ProjectType Type() const { return project_.ZoltType(); }
  // The progress of the texture painting (the window's progress bar).
  void SetProgress(ProgressFn progress) { progress_ = std::move(progress); }

  // ---- File ----
  // New Project (and the start-up project, with fresh heights): the type's
  // grid of width x height points, a white texture, a history of its own, no
  // file of its own. Throws ZoltError, changing nothing, when the type does
  // not fit that size.
  CommandResult NewProject(ProjectType type, int width, int height, bool freshHeights = false);
  // Reset Points: the project built anew on its grid size, undoable.
  CommandResult ResetPoints();
  // Load Base Picture: the picture becomes the texture source and the active
  // height layer, the grid follows it, and the next saves' names are proposed
  // beside it. Throws ZoltError naming the file; the project is then as it was.
  CommandResult LoadBasePicture(const std::string& fn);
  // Load Height Data: a picture or a RAW terrain file into the active layer
  // (read aside first: a file that cannot be used changes nothing), the grid
  // following it. Throws ZoltError naming the file.
  CommandResult LoadHeightData(const std::string& fn);
  // How Load Sculpted Prim takes an OBJ's texture: as the texture source
  // (Load Texture, the window), or as the texture picture itself, resampled
  // to the texture's size (a conversion keeps the OBJ's texture as it is).
  enum class ObjTexture { AsSource, AsPicture };
  // Load Sculpted Prim: a sculpt map, OBJ or project text (by extension); the
  // project type it shows becomes the active one and the project gets a
  // history of its own. A file that cannot be read throws ZoltError naming it
  // and changes nothing; one of no project type gives a fresh Normal project
  // (result.type ntNone) unless keepUnknown, when the grid stays as read (a
  // conversion writes it on).
  CommandResult LoadSculptedPrim(const std::string& fn, ObjTexture objTexture = ObjTexture::AsSource,
                                 bool keepUnknown = false);
  // Save: the set of files of the request (save_set.h names them). A failure
  // to write is in result.save (nothing of the set is then in place); other
  // errors throw. On success the files become the project's own.
  CommandResult Save(const SaveRequest& request);

  // ---- Texture ----
  // Texture Reset: white texture images and source.
  CommandResult ResetTexture();
  // Texture Load: the part of the picture that stands for the editable range
  // becomes the source; the texture is painted from it. Throws ZoltError
  // naming the file; the source is then as it was.
  CommandResult LoadTexture(const std::string& fn);
  // Texture Update: the texture painted from its source over the grid. A
  // texture that cannot be painted keeps the previous one.
  CommandResult UpdateTexture();
  // The automatic update after an edit: UpdateTexture unless "Manual Texture
  // Update" is set.
  CommandResult AutoUpdateTexture();

  // ---- Edit ----
  // An edit command; nothing changes (and no step is recorded) when the
  // command does not apply (Wrap of uniform heights, Align of one point...).
  CommandResult Edit(EditCommand command);
  CommandResult Undo();
  CommandResult Redo();
  // Side (Rotate Object): the two-sided types turn to their other side.
  CommandResult Side();
  // The thickness settings changed: the grid follows them (no undo step).
  CommandResult ThicknessChanged();
  // The settings changed (Setup): the grid follows them.
  CommandResult SettingsChanged();

  // ---- History ----
  // One undo step of the grid and the active height layer.
  CommandResult RecordStep();
  // After a gesture: a step when the shape changed; a selection alone goes
  // into the current step.
  CommandResult RecordStepIfChanged();
  // A fresh history with the current state as its only, saved, step.
  CommandResult StartHistory();
  // A project read from a file or from the autosave: its backup positions,
  // the texture painted (paint false: kept as it was read, a project text's
  // own texture picture), a history of its own.
  CommandResult ShowReadProject(bool paint = true);

 private:
  unsigned Push();
  unsigned PaintTexture();
  unsigned TextureReset();
  void AfterRestore();
  // Undo or Redo: the ring's step, then the restored side and the texture.
  CommandResult Restore(bool (*step)(Document&));
  CommandResult LoadObjTexturePicture(const std::string& fn);
  void SaveNormalMapBeside(SaveFormat format, const std::string& name, SaveReport& report);

  Document& doc_;
  ZoltProject project_;
  OperationOptions options_;
  ProgressFn progress_;
};

// The save format of a file name's extension (any case): ".tga" ".png"
// SculptMap, ".obj", ".dae", ".glb", ".txt"; false for any other.
bool SaveFormatOf(const std::string& name, SaveFormat& format);

}  // namespace zolt
