#include "grid_editor.h"

#include <cmath>
#include <numbers>

#include "rounding.h"

namespace zolt {

GridEditor::GridEditor(Document& d) : doc(d) {
  isBitmap = false;
  ChooseRedraws();
  LayerBitmap.SetSize(0, 0);
  ed().dragMode = -1;
  // A derived editor's own ZoomSet runs at the first redraw (PrepareRedraw).
  GridEditor::ZoomSet();
  DefaultPos();
  DefaultZoom();
}

// ---- Default bodies of the virtual operations ----

void GridEditor::SnapViewPos(Vec2&) const {}
void GridEditor::SnapPoints(ControlGrid&) {}
void GridEditor::DrawBack(Canvas&) {}
int GridEditor::EditCount(ControlGrid& CS) { return CS.Count; }

void GridEditor::Setup(ControlGrid& CS) {
  SettleSelection(CS);
  SetViewPositions(CS);
  SetRangeBox(CS, true);
}

void GridEditor::EditUnDoAfter(ControlGrid& CS) {
  CountSelected(CS);
  SetViewPositions(CS);
  SetRangeBox(CS, true);
}

void GridEditor::ZoomSet() {
  aspectX = 1.0;
  aspectY = 1.0;
}

// ---- Edit operations of the plain grid editor (whole grid) ----

// Turns the selected unlocked points about the pivot by degree degrees.
bool GridEditor::EditRotate(ControlGrid& CS, double degree) {
  const double a = degree * std::numbers::pi / 180;
  const double c = std::cos(a), s = std::sin(a);
  const Vec2 pivot = ed().rangeBox.pivot;
  for (int i = 0; i < CS.columns; ++i)
    for (int j = 0; j < CS.rows; ++j) {
      const int k = CellIndex(i, j);
      if (!CS.selected[k] || CS.locked[k]) continue;
      const Vec2 q = ed().viewPos[k];
      const double dx = q[0] - pivot[0], dy = q[1] - pivot[1];
      CS.points[k] = ToPoint({pivot[0] + dx * c - dy * s, pivot[1] + dx * s + dy * c}, CS.points[k]);
    }
  SettlePoints(CS);
  SetRangeBox(CS, true);
  return true;
}

// Puts the selected unlocked points on the line through the pivot:
// vh = 1 the horizontal line (same y), vh = 0 the vertical one (same x).
bool GridEditor::EditAlign(ControlGrid& CS, int vh) {
  const int axis = vh == 0 ? 0 : 1;
  const double v = ed().rangeBox.pivot[axis];
  for (int i = 0; i < CS.columns; ++i)
    for (int j = 0; j < CS.rows; ++j) {
      const int k = CellIndex(i, j);
      if (!CS.selected[k] || CS.locked[k]) continue;
      Vec2 q = ed().viewPos[k];
      q[axis] = v;
      CS.points[k] = ToPoint(q, CS.points[k]);
    }
  SettlePoints(CS);
  SetRangeBox(CS, true);
  return true;
}

bool GridEditor::EditAlignCan(const ControlGrid& CS) { return CS.Count > 1; }
bool GridEditor::EditEQLine(ControlGrid&) { return false; }
bool GridEditor::EditEQLineCan(const ControlGrid&) { return false; }
bool GridEditor::EditEQDist(ControlGrid&) { return false; }
bool GridEditor::EditEQDistCan(const ControlGrid&) { return false; }
bool GridEditor::EditSmooth(ControlGrid&, int) { return false; }
bool GridEditor::EditMagnet(ControlGrid&) { return false; }
bool GridEditor::EditEQColumn(ControlGrid&) { return false; }
bool GridEditor::EditEQColumnCan(const ControlGrid&) { return false; }

// ---- 2-D positions ----

void GridEditor::SetViewPositions(ControlGrid& CS) {
  for (int i = 0; i < CS.columns; ++i)
    for (int j = 0; j < CS.rows; ++j) ed().viewPos[CellIndex(i, j)] = ToViewPos(CS.points[CellIndex(i, j)]);
}

void GridEditor::SaveDragStart(ControlGrid& CS) {
  for (int i = 0; i < CS.columns; ++i)
    for (int j = 0; j < CS.rows; ++j) ed().dragStart[CellIndex(i, j)] = ed().viewPos[CellIndex(i, j)];
  ed().rangeBoxStart = ed().rangeBox;
}

// ---- Redraw routines ----

// Direct2D is a Windows renderer; this program always draws through the
// canvas interface, so only the plain routines are chosen.
void GridEditor::ChooseRedraws() {
  FullRedraw = &GridEditor::DrawEditView;
  DragRedraw = settings().SimplifiedDisplay ? &GridEditor::DrawEditViewSimple : &GridEditor::DrawEditView;
}

void GridEditor::Redraw(ControlGrid& CS, EditView* view, RedrawFn disp) {
  if (!view || !disp) return;
  (this->*disp)(CS, view->ViewCanvas());
  view->Present();
}

}  // namespace zolt
