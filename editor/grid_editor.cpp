#include "grid_editor.h"

#include <cmath>
#include <numbers>

#include "rounding.h"

namespace zolt {

GridEditor::GridEditor(Document& d) : doc(d) {
  isBitmap = false;
  SimpleDispSet();
  LayerBitmap.SetSize(0, 0);
  ed().RgType = -1;
  // A derived editor's own ZoomSet runs at the first redraw (PrepareRedraw).
  GridEditor::ZoomSet();
  DefaultPos();
  DefaultZoom();
}

// ---- Default bodies of the virtual operations ----

void GridEditor::FDSnap(Vec2&) const {}
void GridEditor::CPSnap(ControlGrid&) {}
void GridEditor::DrawBack(Canvas&) {}
int GridEditor::EditCount(ControlGrid& CS) { return CS.Count; }

void GridEditor::Setup(ControlGrid& CS) {
  ScSPSettle(CS);
  ScFDSet(CS);
  RgSet(CS, true);
}

void GridEditor::EditUnDoAfter(ControlGrid& CS) {
  ScCount(CS);
  ScFDSet(CS);
  RgSet(CS, true);
}

void GridEditor::ZoomSet() {
  ZOOM_RX = 1.0;
  ZOOM_RY = 1.0;
}

// ---- Edit operations of the plain grid editor (whole grid) ----

// Turns the selected unlocked points about the pivot by degree degrees.
bool GridEditor::EditRotate(ControlGrid& CS, double degree) {
  const double a = degree * std::numbers::pi / 180;
  const double c = std::cos(a), s = std::sin(a);
  const Vec2 rp = ed().Rg.rp;
  for (int i = 0; i < CS.CPMaxI; ++i)
    for (int j = 0; j < CS.CPMaxJ; ++j) {
      const int k = CellIndex(i, j);
      if (!CS.SP[k] || CS.RP[k]) continue;
      const Vec2 q = ed().FD[k];
      const double dx = q[0] - rp[0], dy = q[1] - rp[1];
      CS.CP[k] = FDToCP({rp[0] + dx * c - dy * s, rp[1] + dx * s + dy * c}, CS.CP[k]);
    }
  ScCPSettle(CS);
  RgSet(CS, true);
  return true;
}

// Puts the selected unlocked points on the line through the pivot:
// vh = 1 the horizontal line (same y), vh = 0 the vertical one (same x).
bool GridEditor::EditAlign(ControlGrid& CS, int vh) {
  const int axis = vh == 0 ? 0 : 1;
  const double v = ed().Rg.rp[axis];
  for (int i = 0; i < CS.CPMaxI; ++i)
    for (int j = 0; j < CS.CPMaxJ; ++j) {
      const int k = CellIndex(i, j);
      if (!CS.SP[k] || CS.RP[k]) continue;
      Vec2 q = ed().FD[k];
      q[axis] = v;
      CS.CP[k] = FDToCP(q, CS.CP[k]);
    }
  ScCPSettle(CS);
  RgSet(CS, true);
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

void GridEditor::ScFDSet(ControlGrid& CS) {
  for (int i = 0; i < CS.CPMaxI; ++i)
    for (int j = 0; j < CS.CPMaxJ; ++j) ed().FD[CellIndex(i, j)] = CPToFD(CS.CP[CellIndex(i, j)]);
}

void GridEditor::ScBKBackUp(ControlGrid& CS) {
  for (int i = 0; i < CS.CPMaxI; ++i)
    for (int j = 0; j < CS.CPMaxJ; ++j) ed().BK[CellIndex(i, j)] = ed().FD[CellIndex(i, j)];
  ed().RgBK = ed().Rg;
}

// ---- Redraw routines ----

// Direct2D is a Windows renderer; this program always draws through the
// canvas interface, so only the plain routines are chosen.
void GridEditor::SimpleDispSet() {
  FullRedraw = &GridEditor::DrawEditView;
  DragRedraw = settings().SimplifiedDisplay ? &GridEditor::DrawEditViewSimple : &GridEditor::DrawEditView;
}

void GridEditor::Redraw(ControlGrid& CS, EditView* view, RedrawFn disp) {
  if (!view || !disp) return;
  (this->*disp)(CS, view->ViewCanvas());
  view->Present();
}

}  // namespace zolt
