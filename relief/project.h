#pragma once
// The five relief editors of a document and the active one (the project
// type, kept here alone), with the steps of the project actions that concern
// the grid. The commands themselves, with the texture and the undo record,
// are the project operations (operations/project_operations.h).
//
//   ZoltProject p(doc);
//   p.ProjectInit(ntSphere, false, 33, 33);   // New Project, 32 x 32 cells
//   p.FlipHeightData();  p.Wrap();  p.RotateObject();
//   p.Active()                                // the editor for everything else
#include <memory>
#include <string>

#include "document.h"
#include "relief_editor.h"
#include "project_type.h"

namespace zolt {

class ZoltProject {
 public:
  explicit ZoltProject(Document& doc);

  // The editor of a type (ntNone: the Normal editor).
  ReliefEditor& Editor(ProjectType t);
  ReliefEditor& Active() { return *active_; }
  ProjectType ZoltType() const { return type_; }
  ControlGrid& Grid() { return doc.grid; }

  // New Project, Reset Points, the start-up project: makes the type's editor
  // active, re-creates the grid with the type's stitching and width x height
  // points (GridInit) and lets the editor build the project on it (BuildNewGrid; both
  // height layers reset to 100 when resetHeights). Throws ZoltError, changing
  // nothing, when the type cannot be built on a grid of that size.
  void ProjectInit(ProjectType type, bool resetHeights, int width, int height);
  // Makes the type's editor active without touching the grid (after an import).
  void Activate(ProjectType type);
  // The views' device pixels per logical pixel (doc.pixelScale, limited to
  // 0.25..8); every editor's pan follows, so the view shows the same part of
  // the plane. False when nothing changed (or the scale is not a number).
  bool SetPixelScale(double scale);

  // Flip Height Data and Wrap of the active editor (Wrap: false and nothing
  // changed when the active layer is uniform).
  bool FlipHeightData();
  bool Wrap();
  // Rotate Object (the Side button): the two-sided types switch to their
  // other side and its height layer, with the selection cleared and the grid
  // rebuilt. False, and nothing changed, for the one-sided types.
  bool RotateObject();

  Document& doc;

 private:
  std::unique_ptr<ReliefEditor> editors_[5];  // by ProjectType - 1
  ReliefEditor* active_ = nullptr;
  ProjectType type_ = ntSphere;
};

}  // namespace zolt
