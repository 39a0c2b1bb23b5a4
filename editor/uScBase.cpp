#include "uScBase.h"

#include <cmath>
#include <numbers>

#include "uRound.h"

namespace zolt {

TScBase::TScBase(Document& d) : doc(d) {
  isBitmap = false;
  SimpleDispSet();
  GDIBitmap.SetSize(0, 0);
  ed().RgType = -1;
  // A derived editor's own ZoomSet runs at the first redraw (DispPrepare).
  TScBase::ZoomSet();
  DefaultPos();
  DefaultZoom();
}

// ---- Default bodies of the virtual operations ----

TDbl2D TScBase::GPGet(TCS&) { return {0, 0}; }
void TScBase::FDSnap(TDbl2D&) const {}
void TScBase::CPSnap(TCS&) {}
void TScBase::StitchHook(TCS&) {}
void TScBase::FDMoved(int, int) {}
void TScBase::RelocateCPLinear(TCS&) {}
void TScBase::RelocateCPParent(TCS&) {}
void TScBase::RelocateSubdivide(TCS&) {}
void TScBase::DrawBack(TCanvas&) {}
void TScBase::DrawBackD2D(TCanvas&) {}
void TScBase::DrawAxesD2D(TCanvas&) {}
void TScBase::DrawMeshD2D(TCS&, TCanvas&) {}
void TScBase::isBitmapChange() { isBitmap = !isBitmap; }
void TScBase::Init(TCS&) {}
int TScBase::EditCount(TCS& CS) { return CS.Count; }

void TScBase::Setup(TCS& CS) {
  ScSPSettle(CS);
  ScFDSet(CS);
  RgSet(CS, true);
}

void TScBase::EditUnDoAfter(TCS& CS) {
  ScCount(CS);
  ScFDSet(CS);
  RgSet(CS, true);
}

void TScBase::ZoomSet() {
  ZOOM_RX = 1.0;
  ZOOM_RY = 1.0;
}

// ---- Edit operations of the plain grid editor (whole grid) ----

// Turns the selected unlocked points about the pivot by degree degrees.
bool TScBase::EditRotate(TCS& CS, double degree) {
  const double a = degree * std::numbers::pi / 180;
  const double c = std::cos(a), s = std::sin(a);
  const TDbl2D rp = ed().Rg.rp;
  for (int i = 0; i < CS.CPMaxI; ++i)
    for (int j = 0; j < CS.CPMaxJ; ++j) {
      const int k = CellIndex(i, j);
      if (!CS.SP[k] || CS.RP[k]) continue;
      const TDbl2D q = ed().FD[k];
      const double dx = q[0] - rp[0], dy = q[1] - rp[1];
      CS.CP[k] = FDToCP({rp[0] + dx * c - dy * s, rp[1] + dx * s + dy * c}, CS.CP[k]);
    }
  ScCPSettle(CS);
  RgSet(CS, true);
  return true;
}

// Puts the selected unlocked points on the line through the pivot:
// vh = 1 the horizontal line (same y), vh = 0 the vertical one (same x).
bool TScBase::EditAlign(TCS& CS, int vh) {
  const int axis = vh == 0 ? 0 : 1;
  const double v = ed().Rg.rp[axis];
  for (int i = 0; i < CS.CPMaxI; ++i)
    for (int j = 0; j < CS.CPMaxJ; ++j) {
      const int k = CellIndex(i, j);
      if (!CS.SP[k] || CS.RP[k]) continue;
      TDbl2D q = ed().FD[k];
      q[axis] = v;
      CS.CP[k] = FDToCP(q, CS.CP[k]);
    }
  ScCPSettle(CS);
  RgSet(CS, true);
  return true;
}

bool TScBase::EditAlignCan(const TCS& CS) { return CS.Count > 1; }
bool TScBase::EditEQLine(TCS&) { return false; }
bool TScBase::EditEQLineCan(const TCS&) { return false; }
bool TScBase::EditEQDist(TCS&) { return false; }
bool TScBase::EditEQDistCan(const TCS&) { return false; }
bool TScBase::EditEQCurves(TCS&) { return false; }
bool TScBase::EditEQCurvesCan(const TCS&) { return false; }
bool TScBase::EditTwist(TCS&, int) { return false; }
bool TScBase::EditTwistCanV(TScType) { return false; }
bool TScBase::EditTwistCanE(const TCS&) { return false; }
bool TScBase::EditSmooth(TCS&, int) { return false; }
bool TScBase::EditMagnet(TCS&) { return false; }
bool TScBase::EditSameWidth(TCS&) { return false; }
bool TScBase::EditSameWidthCan(const TCS&) { return false; }
bool TScBase::EditEQColumn(TCS&) { return false; }
bool TScBase::EditEQColumnCan(const TCS&) { return false; }
bool TScBase::EditOptimaize(TCS&) { return false; }
bool TScBase::EditOptimaizeCan(const TCS&) { return false; }

// ---- 2-D positions ----

void TScBase::ScFDSet(TCS& CS) {
  for (int i = 0; i < CS.CPMaxI; ++i)
    for (int j = 0; j < CS.CPMaxJ; ++j) ed().FD[CellIndex(i, j)] = CPToFD(CS.CP[CellIndex(i, j)]);
}

void TScBase::ScBKBackUp(TCS& CS) {
  for (int i = 0; i < CS.CPMaxI; ++i)
    for (int j = 0; j < CS.CPMaxJ; ++j) ed().BK[CellIndex(i, j)] = ed().FD[CellIndex(i, j)];
  ed().RgBK = ed().Rg;
}

// ---- Redraw routines ----

// Direct2D is a Windows renderer; this program always draws through the
// canvas interface, so only the plain routines are chosen.
void TScBase::SimpleDispSet() {
  Disp = &TScBase::DispGDI;
  Disp2 = settings().SimplifiedDisplay ? &TScBase::DispGDISimple : &TScBase::DispGDI;
}

void TScBase::Redraw(TCS& CS, TEditView* view, TDisp disp) {
  if (!view || !disp) return;
  (this->*disp)(CS, view->Canvas());
  view->Present();
}

}  // namespace zolt
