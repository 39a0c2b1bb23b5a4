// The press, drag and release state machine of the grid editor, the arrow
// keys, and the moving and settling of points.
//
// dragMode while the left button is down:
//   -3 pan (space bar)          0 move the selection     10 move the pivot
//   -2 rubber band              1..8 scale from a handle  9 rotate
//   101..108 scale about the centre (Ctrl)   201..204 bilinear corner (Ctrl+Shift)
// Every drag step starts again from dragStart and rangeBoxStart, so the points depend only
// on the press point and the current point.
#include <algorithm>

#include "grid_editor.h"

namespace zolt {

namespace {
bool IsScaleMode(int t) { return t >= 1 && t <= 9; }
bool IsCenterMode(int t) { return t >= 101 && t <= 108; }
bool IsCornerMode(int t) { return t >= 201 && t <= 204; }
}  // namespace

void GridEditor::MouseDown(ControlGrid& CS, EditView* view, MouseButton Button, ShiftState Shift, int X, int Y) {
  if (Button != mbLeft) return;
  EditorShared& e = ed();
  mx0 = mx1 = X;
  my0 = my1 = Y;
  if (Shift.space) {
    if (view) view->SetCursor(crHand2);
    e.dragMode = -3;
    return;
  }
  int t;
  if (Shift.shift && !Shift.ctrl)
    t = -1;
  else if (Shift.alt)
    t = EditCount(CS) > 0 ? 0 : -1;
  else
    t = DragModeAt(CS, Shift, X, Y);
  // A press on a point selects it (added with Shift) and moves the selection.
  if (t == -1 && Check1(CS, X, Y, Shift.shift)) {
    SetRangeBox(CS, true);
    Redraw(CS, view, FullRedraw);
    t = 0;
  }
  if (t == -1) {
    e.dragMode = -2;
    if (view) view->DrawRubberBand(mx0, my0, mx1, my1);
  } else {
    e.dragMode = t;
    SaveDragStart(CS);
  }
}

void GridEditor::DragStep(ControlGrid& CS, ShiftState Shift, int X, int Y) {
  const bool g = Shift.shift;
  const int t = ed().dragMode;
  if (t == 0) {
    const Vec2 d = ScreenDelta(mx0, my0, X, Y);
    MoveRangeBox(d, g);
    EditMove(CS, d, g);
  } else if (IsScaleMode(t)) {
    TransformRange(CS, mx0, my0, X, Y, FTransScale, RangeTransAffine, g);
    EditMod(CS, RangeTransAffine, g && t != 9);  // a rotation snaps its angle, not the points
  } else if (t == 10) {
    MovePivot(ScreenDelta(mx0, my0, X, Y), g);
  } else if (IsCenterMode(t)) {
    TransformRange(CS, mx0, my0, X, Y, FTransCenter, RangeTransAffine, g);
    EditMod(CS, RangeTransAffine, g);
  } else if (IsCornerMode(t)) {
    TransformRange(CS, mx0, my0, X, Y, FTransCorner, RangeTransBilinear, g);
    EditMod(CS, RangeTransBilinear, g);
  } else if (t == -3) {
    Scroll2(mx0 - X, my0 - Y);
    mx0 = X;
    my0 = Y;
  }
}

void GridEditor::MouseDrag(ControlGrid& CS, EditView* view, ShiftState Shift, int X, int Y) {
  const int t = ed().dragMode;
  if (t == -1) return;
  if (t == -2) {
    // Erase the band at the old corner, draw it at the new one.
    if (view) view->DrawRubberBand(mx0, my0, mx1, my1);
    mx1 = X;
    my1 = Y;
    if (view) view->DrawRubberBand(mx0, my0, mx1, my1);
    return;
  }
  DragStep(CS, Shift, X, Y);
  Redraw(CS, view, DragRedraw);
}

bool GridEditor::MouseUp(ControlGrid& CS, EditView* view, ShiftState Shift, int X, int Y) {
  EditorShared& e = ed();
  const int t = e.dragMode;
  bool band = false;
  if (t == 0 || IsScaleMode(t) || IsCenterMode(t) || IsCornerMode(t)) {
    DragStep(CS, Shift, X, Y);
    EditDone(CS);
  } else if (t == -3) {
    DragStep(CS, Shift, X, Y);
  } else if (t == -2) {
    CheckM(CS, mx0, my0, X, Y, Shift.shift);
    SetRangeBox(CS, true);
    band = true;
  }
  // t == 10: the pivot stays where the last drag step put it.
  e.dragMode = -1;
  Redraw(CS, view, FullRedraw);
  return band;
}

// Arrow keys: one sculpt-map step, four with Shift, one pixel with Ctrl
// alone; the moved points snap unless Ctrl is held.
void GridEditor::MouseKey(ControlGrid& CS, int wx, int wy, ShiftState Shift) {
  const double s = settings().GridSpacing;
  Vec2 d;
  if (Shift.shift)
    d = {wx * 4 * s / 127.5, wy * 4 * s / 127.5};
  else if (!Shift.ctrl)
    d = {wx * s / 127.5, wy * s / 127.5};
  else
    d = ScreenDelta(0, 0, wx, wy);
  const bool g = !Shift.ctrl;
  SaveDragStart(CS);
  MoveRangeBox(d, g);
  EditMove(CS, d, g);
  EditDone(CS);
}

// ---- Moving ----

void GridEditor::EditMove(ControlGrid& CS, const Vec2& d, bool isGrid) {
  EditorShared& e = ed();
  for (int i = 0; i < CS.columns; ++i)
    for (int j = 0; j < CS.rows; ++j) {
      const int k = CellIndex(i, j);
      if (!CS.selected[k] || CS.locked[k]) continue;
      e.viewPos[k] = {e.dragStart[k][0] + d[0], e.dragStart[k][1] + d[1]};
      if (isGrid) SnapViewPos(e.viewPos[k]);
    }
  Relocate(CS);
}

void GridEditor::MoveRangeBox(const Vec2& d, bool isGrid) {
  EditorShared& e = ed();
  auto move = [&](Vec2& to, const Vec2& from) {
    to = {from[0] + d[0], from[1] + d[1]};
    if (isGrid) SnapViewPos(to);
  };
  move(e.rangeBox.pivot, e.rangeBoxStart.pivot);
  move(e.rangeBox.r00, e.rangeBoxStart.r00);
  move(e.rangeBox.r01, e.rangeBoxStart.r01);
  move(e.rangeBox.r10, e.rangeBoxStart.r10);
  move(e.rangeBox.r11, e.rangeBoxStart.r11);
}

void GridEditor::MovePivot(const Vec2& d, bool isGrid) {
  EditorShared& e = ed();
  e.rangeBox.pivot = {e.rangeBoxStart.pivot[0] + d[0], e.rangeBoxStart.pivot[1] + d[1]};
  if (isGrid) SnapViewPos(e.rangeBox.pivot);
}

// The range box follows the transform of the drag; only a rotation uses
// the snap flag (for its angle).
void GridEditor::TransformRange(ControlGrid&, int x0, int y0, int x1, int y1, RangeFitFn FTrans, RangeMapFn RangeTrans, bool isGrid) {
  EditorShared& e = ed();
  const Vec2 p0 = ScreenToViewPos(x0, y0), p1 = ScreenToViewPos(x1, y1);
  FTrans(e.rangeTransform, e.rangeBoxStart, e.dragMode, p0, p1, e.dragMode == 9 && isGrid, settings().RotationStepAngle);
  e.rangeBox.pivot = RangeTrans(e.rangeTransform, e.rangeBoxStart.pivot);
  e.rangeBox.r00 = RangeTrans(e.rangeTransform, e.rangeBoxStart.r00);
  e.rangeBox.r01 = RangeTrans(e.rangeTransform, e.rangeBoxStart.r01);
  e.rangeBox.r10 = RangeTrans(e.rangeTransform, e.rangeBoxStart.r10);
  e.rangeBox.r11 = RangeTrans(e.rangeTransform, e.rangeBoxStart.r11);
}

void GridEditor::EditMod(ControlGrid& CS, RangeMapFn RangeTrans, bool isGrid) {
  EditorShared& e = ed();
  for (int i = 0; i < CS.columns; ++i)
    for (int j = 0; j < CS.rows; ++j) {
      const int k = CellIndex(i, j);
      if (!CS.selected[k] || CS.locked[k]) continue;
      e.viewPos[k] = RangeTrans(e.rangeTransform, e.dragStart[k]);
      if (isGrid) SnapViewPos(e.viewPos[k]);
    }
  Relocate(CS);
}

// ---- Finishing and settling ----

void GridEditor::EditDone(ControlGrid& CS) {
  WriteBackViewPositions(CS);
  SettlePoints(CS);
  SetRangeBox(CS, true);
}

void GridEditor::SettlePoints(ControlGrid& CS) {
  if (settings().ViewGridStep > 0) SnapPoints(CS);
  ClampPoints(CS);
  ShapeFix(CS);
  ClampPoints(CS);
  CountSelected(CS);
  SetViewPositions(CS);
}

void GridEditor::ClampPoints(ControlGrid& CS) {
  for (int i = 0; i < CS.columns; ++i)
    for (int j = 0; j < CS.rows; ++j)
      for (double& v : CS.points[CellIndex(i, j)]) v = std::clamp(v, -1.0, 1.0);
}

// Every drag step starts from the positions at the press: an unselected
// point is moved by the relocation alone, so it goes back to its backup
// first, and a drag that comes back to where it started leaves every point
// where it was.
void GridEditor::Relocate(ControlGrid& CS) {
  if (settings().EditLevel <= 1) return;
  EditorShared& e = ed();
  for (int i = 0; i < CS.columns; ++i)
    for (int j = 0; j < CS.rows; ++j) {
      const int k = CellIndex(i, j);
      if (!CS.selected[k] && !CS.locked[k]) e.viewPos[k] = e.dragStart[k];
    }
  switch (settings().RearrangeType) {
    case 1: RelocateLinear(CS); break;
    case 2: RelocateParent(CS); break;
    default: break;
  }
}

}  // namespace zolt
