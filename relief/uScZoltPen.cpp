// The height pens of the ZOLT tab: a press, drag and release over the view
// paint on layer HDIndex; the grid follows the new heights at the release.
#include "uHeightPen.h"
#include "uScZoltBase.h"

namespace zolt {

void TScZoltBase::DrawDown(TCS& CS, TEditView* view, TShiftState, int X, int Y) {
  const TDbl2D q = ScreenToFD(X, Y);
  StrokeStart(doc.pen, settings(), ViewToCell(q[0]), ViewToCell(q[1]), Layer());
  Redraw(CS, view, Disp);
}

void TScZoltBase::DrawDrag(TCS& CS, TEditView* view, TShiftState, int X, int Y) {
  const TDbl2D q = ScreenToFD(X, Y);
  StrokeContinue(doc.pen, ViewToCell(q[0]), ViewToCell(q[1]), Layer());
  Redraw(CS, view, Disp);
}

void TScZoltBase::DrawUp(TCS& CS, TEditView* view, TShiftState, int, int) {
  StrokeEnd(doc.pen);
  ScThicknessMod(CS);
  ScBKBackUp(CS);
  Redraw(CS, view, Disp);
  DrawInit(view);
}

void TScZoltBase::DrawHover(TCS&, TEditView*, TShiftState, int, int) {}

void TScZoltBase::DrawInit(TEditView*) {}

}  // namespace zolt
