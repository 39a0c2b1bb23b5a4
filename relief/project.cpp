/*
 * Keeps one editor per project type, all on the same document, and sends grid actions to the
 * active one. Creating a project checks the size, switches editor, initialises the grid and then
 * lets the editor build on it.
 */
#include "project.h"

#include <algorithm>
#include <cmath>

#include "error.h"
#include "grid_init.h"
#include "half_cylinder_type.h"
#include "half_sphere_type.h"
#include "normal_type.h"
#include "plane_type.h"
#include "plane_border_type.h"

namespace zolt {

namespace {

// Values outside the five types fall back to slot 0, the Normal editor.
int Slot(ProjectType t) { return (t >= ntSphere && t <= ntHSpher) ? static_cast<int>(t) - 1 : 0; }

}  // namespace

ZoltProject::ZoltProject(Document& d) : doc(d) {
  editors_[Slot(ntSphere)] = std::make_unique<NormalType>(doc);
  editors_[Slot(ntPlane1)] = std::make_unique<PlaneType>(doc);
  editors_[Slot(ntPlane2)] = std::make_unique<PlaneBorderType>(doc);
  editors_[Slot(ntHCylin)] = std::make_unique<HalfCylinderType>(doc);
  editors_[Slot(ntHSpher)] = std::make_unique<HalfSphereType>(doc);
  active_ = editors_[Slot(ntSphere)].get();
}

ReliefEditor& ZoltProject::Editor(ProjectType t) { return *editors_[Slot(t)]; }

void ZoltProject::Activate(ProjectType type) {
  type_ = type;
  active_ = &Editor(type);
}

bool ZoltProject::SetPixelScale(double scale) {
  // Tested before the clamp, which would let a NaN through and turn infinity into a limit.
  if (!std::isfinite(scale)) return false;
  scale = std::clamp(scale, 0.25, 8.0);
  if (scale == doc.pixelScale) return false;
  // The ratio needs the old scale, so doc.pixelScale is updated only after the loop: going from 1
  // to 2 passes 2 to each editor, active or not.
  for (auto& e : editors_) e->RescaleOffset(scale / doc.pixelScale);
  doc.pixelScale = scale;
  return true;
}

void ZoltProject::ProjectInit(ProjectType type, bool resetHeights, int width, int height) {
  // Asks the editor for its type, so ntNone is checked and stitched as Normal.
  const ProjectType built = Editor(type).ZoltType();
  if (!ZoltLayoutFits(built, width, height))
    throw ZoltError("A " + std::string(ZoltTypeName(built)) + " project cannot have " + std::to_string(width) +
                    " x " + std::to_string(height) + " points.");
  Activate(type);
  GridInit(doc, ZoltStitchType(built), width, height);
  active_->BuildNewGrid(doc.grid, resetHeights);
  active_->SaveDragStart(doc.grid);
}

bool ZoltProject::FlipHeightData() { return active_->EditFlipHeights(doc.grid); }

bool ZoltProject::Wrap() { return active_->EditWrap(doc.grid); }

bool ZoltProject::RotateObject() {
  const ProjectType t = active_->ZoltType();
  if (t != ntHCylin && t != ntHSpher) return false;
  active_->SelectAll(doc.grid, false);
  // Index 0 goes to side 1, anything else back to 0; the rebuild then runs on the new side.
  active_->SideChange(active_->CModeIndex == 0 ? 1 : 0, doc.grid.columns);
  active_->RebuildFromHeights(doc.grid);
  return true;
}

}  // namespace zolt
