// The height pens of the ZOLT tab: a press, drag and release over the view
// paint on the side's height layer; the grid follows the new heights at the release.
#include "height_pen.h"
#include "relief_editor.h"

namespace zolt {

void ReliefEditor::DrawDown(ControlGrid& CS, EditView* view, ShiftState, int X, int Y) {
  const Vec2 q = ScreenToViewPos(X, Y);
  StrokeStart(doc.pen, settings(), ViewToCell(q[0]), ViewToCell(q[1]), Layer());
  Redraw(CS, view, FullRedraw);
}

void ReliefEditor::DrawDrag(ControlGrid& CS, EditView* view, ShiftState, int X, int Y) {
  const Vec2 q = ScreenToViewPos(X, Y);
  StrokeContinue(doc.pen, ViewToCell(q[0]), ViewToCell(q[1]), Layer());
  Redraw(CS, view, FullRedraw);
}

void ReliefEditor::DrawUp(ControlGrid& CS, EditView* view, ShiftState, int, int) {
  StrokeEnd(doc.pen);
  RebuildFromHeights(CS);
  SaveDragStart(CS);
  Redraw(CS, view, FullRedraw);
  DrawInit(view);
}

void ReliefEditor::DrawHover(ControlGrid&, EditView*, ShiftState, int, int) {}

void ReliefEditor::DrawInit(EditView*) {}

}  // namespace zolt
