#pragma once
// The grid editor: edits a control-point grid in a 2-D editing plane.
//
// Every point has a 2-D editing position (FD). The user zooms and pans a view
// of the plane, selects points, drags them (move, scale, rotate, bend the
// range box) and runs edit operations; the results go back into the 3-D
// points through FDToCP. This class knows nothing about 3-D: the mapping
// between a point and its editing position, picking, snapping, write-back
// and most drawing layers are virtual operations of the derived editors.
//
//   view pixels (x right, y down)  <->  editing plane [-1, 1] x [-1, 1]
//   ScreenToFD(x, y) = ((x + OFFSET_X - ZOOM_PX) / (ZOOM_MX * ZOOM_RX * s),
//                       (y + OFFSET_Y - ZOOM_PY) / (ZOOM_MY * ZOOM_RY * s))
//
// View pixels are device pixels; s = doc.pixelScale turns the zoom (logical
// pixels per plane unit) into them. Pointer Size and the other fixed pixel
// sizes are logical too: PointerPixels() and Px() give them in device pixels.
//
// The state shared by all editors (FD, BK, Rg, RgBK, RgType, RgTrans,
// ColShow, RowShow) lives in doc.ed; the settings are read from doc.settings.
// Input arrives as plain values (pixel position, button, TShiftState); the
// window side of a gesture is a TEditView (may be null: nothing is shown).
//
// A derived editor must implement CPToFD, FDToCP, ShapeFix, RelocateLinear,
// RelocateParent, PickPoint, PickRect, DrawPoints, DrawPointsD2D,
// ScFDRestore, LockReverse, SelectAll and SelectReverse, and may override
// the other virtual operations. The constructor runs this class's ZoomSet
// (C++ does not dispatch to a derived class during construction); a derived
// ZoomSet takes effect at the first redraw, or when its constructor calls it.
#include <algorithm>
#include <cstdint>
#include <memory>
#include <optional>
#include <unordered_map>
#include <vector>

#include "uBitmap.h"
#include "uCanvas.h"
#include "uDbl3D.h"
#include "uDocument.h"
#include "uEditInput.h"
#include "uEditorState.h"
#include "uRangeTrans.h"
#include "uScDraw.h"

namespace zolt {

class TScBase;

// A redraw routine of an editor: draws the grid on the canvas.
using TDisp = void (TScBase::*)(TCS& CS, TCanvas& canvas);

// A rectangle of the editing plane, each axis ordered (lo <= hi).
struct TRect2D {
  TDbl2D lo{};
  TDbl2D hi{};
};

class TScBase {
 public:
  explicit TScBase(Document& doc);
  virtual ~TScBase() = default;
  TScBase(const TScBase&) = delete;
  TScBase& operator=(const TScBase&) = delete;

  // ---- Virtual operations, in this order (0..52). ----
  // 0, 1: editing position of a 3-D point and back (old supplies what the
  // plane does not fix).
  virtual TDbl2D CPToFD(const TDbl3D& p) const = 0;
  virtual TDbl3D FDToCP(const TDbl2D& q, const TDbl3D& old) const = 0;
  // 2: not used by the program; (0, 0) here.
  virtual TDbl2D GPGet(TCS& CS);
  // 3: snap one dragged position to the drag lattice (Shift held).
  virtual void FDSnap(TDbl2D& q) const;
  // 4: snap the selected unlocked points to the View Grid lattice.
  virtual void CPSnap(TCS& CS);
  // 5: the project type's shape rule after an edit.
  virtual void ShapeFix(TCS& CS) = 0;
  // 6: hook after clamping.
  virtual void StitchHook(TCS& CS);
  // 7: hook after one point was moved in 2-D.
  virtual void FDMoved(int i, int j);
  // 8, 9, 10: relocation variants not used by the program; nothing here.
  virtual void RelocateCPLinear(TCS& CS);
  virtual void RelocateCPParent(TCS& CS);
  virtual void RelocateSubdivide(TCS& CS);
  // 11, 12: Edit Level relocation "by Linear" and "by Parent".
  virtual void RelocateLinear(TCS& CS) = 0;
  virtual void RelocateParent(TCS& CS) = 0;
  // 13: select the point under the pixel (x, y); true when one was found.
  virtual bool PickPoint(TCS& CS, int x, int y, bool isMulti) = 0;
  // 14: select the points inside the pixel rectangle (corners ordered).
  virtual void PickRect(TCS& CS, int x0, int y0, int x1, int y1) = 0;
  // 15..22: drawing layers.
  virtual void DrawBack(TCanvas& canvas);
  virtual void DrawPoints(TCS& CS, TCanvas& canvas) = 0;
  virtual void DrawAxes(TCanvas& canvas);
  virtual void DrawMesh(TCS& CS, TCanvas& canvas);
  virtual void DrawBackD2D(TCanvas& canvas);
  virtual void DrawPointsD2D(TCS& CS, TCanvas& canvas) = 0;
  virtual void DrawAxesD2D(TCanvas& canvas);
  virtual void DrawMeshD2D(TCS& CS, TCanvas& canvas);
  // 23: toggles isBitmap.
  virtual void isBitmapChange();
  // 24: prepare the editor for the current grid.
  virtual void Setup(TCS& CS);
  // 25: not used by the program; nothing here.
  virtual void Init(TCS& CS);
  // 26: write the changed 2-D positions back into the 3-D points.
  virtual void ScFDRestore(TCS& CS) = 0;
  // 27: number of selected points (Count here).
  virtual int EditCount(TCS& CS);
  // 28..47: edit operations (true when the grid changed) and their Can
  // companions (whether the operation would do anything).
  virtual bool EditRotate(TCS& CS, double degree);
  virtual bool EditAlign(TCS& CS, int vh);
  virtual bool EditAlignCan(const TCS& CS);
  virtual bool EditEQLine(TCS& CS);
  virtual bool EditEQLineCan(const TCS& CS);
  virtual bool EditEQDist(TCS& CS);
  virtual bool EditEQDistCan(const TCS& CS);
  virtual bool EditEQCurves(TCS& CS);
  virtual bool EditEQCurvesCan(const TCS& CS);
  virtual bool EditTwist(TCS& CS, int degTag);
  virtual bool EditTwistCanV(TScType ScType);
  virtual bool EditTwistCanE(const TCS& CS);
  virtual bool EditSmooth(TCS& CS, int FIRType);
  virtual bool EditMagnet(TCS& CS);
  virtual bool EditSameWidth(TCS& CS);
  virtual bool EditSameWidthCan(const TCS& CS);
  virtual bool EditEQColumn(TCS& CS);
  virtual bool EditEQColumnCan(const TCS& CS);
  virtual bool EditOptimaize(TCS& CS);
  virtual bool EditOptimaizeCan(const TCS& CS);
  // 48: refresh after an undo or redo.
  virtual void EditUnDoAfter(TCS& CS);
  // 49..51: locks and selection over the editor's editable part.
  virtual bool LockReverse(TCS& CS) = 0;
  virtual void SelectAll(TCS& CS, bool b) = 0;
  virtual bool SelectReverse(TCS& CS) = 0;
  // 52: the per-axis aspect factors ZOOM_RX, ZOOM_RY (1.0 here).
  virtual void ZoomSet();

  // ---- 2-D positions ----
  void ScFDSet(TCS& CS);      // FD := CPToFD(CP) for every point
  void ScBKBackUp(TCS& CS);   // BK := FD, RgBK := Rg

  // ---- View: zoom, wheel, scroll, pan ----
  void DefaultPos();
  void DefaultZoom();
  void Zoom(int WheelDelta);       // > 0 in, otherwise out
  void ZoomWheel(int WheelDelta);  // every third wheel event zooms
  void Scroll0(int X, int Y, int Width, int Height);  // "Smart ScrollBar" step
  void Scroll1H(int X);            // plain scroll bar position 0..100
  void Scroll1V(int Y);
  void Scroll1Update(int& X, int& Y) const;
  void Scroll2(int dx, int dy);    // pan by pixels
  // The pan after the pixel scale changed by the factor f (new / old).
  void RescaleOffset(double f);
  // The view arithmetic at the start of every redraw: origin at the view's
  // centre, pan clamped to one plane unit, aspect factors refreshed.
  void DispPrepare(int width, int height);
  // Chooses Disp and Disp2 from the settings.
  void SimpleDispSet();

  // ---- Conversions ----
  TDbl2D ScreenToFD(int x, int y) const;
  TPoint FDToScreen(const TDbl2D& q) const;
  TPointF FDToScreenF(const TDbl2D& q) const;
  TPoint CPToScreen(const TDbl3D& p) const { return FDToScreen(CPToFD(p)); }
  TPointF CPToScreenF(const TDbl3D& p) const { return FDToScreenF(CPToFD(p)); }
  TDbl2D ScreenDelta(int x0, int y0, int x1, int y1) const;
  TRect2D ScreenRectToFD(int x0, int y0, int x1, int y1) const;
  // Device pixels per plane unit along x and y.
  double ScaleX() const { return ZOOM_MX * ZOOM_RX * doc.pixelScale; }
  double ScaleY() const { return ZOOM_MY * ZOOM_RY * doc.pixelScale; }
  // n logical pixels in device pixels (at least 1 for n >= 1).
  int Px(int n) const { return DevicePixels(doc, n); }
  // "Pointer Size" in device pixels.
  int PointerPixels() const { return Px(std::max(settings().PointerSize, 1)); }

  // ---- Selection and locks ----
  bool Check1(TCS& CS, int x, int y, bool isMulti);
  void CheckM(TCS& CS, int x0, int y0, int x1, int y1, bool isMulti);
  void GroupSelect(TCS& CS);
  void ScSPSettle(TCS& CS);
  void ScCount(TCS& CS);
  void RPSetSelected(TCS& CS, bool v);
  // Joins a flag array (CS.SP or CS.RP) across the seams with a logical OR.
  static void FlagStitch(const TCS& CS, bool (&F)[kGridSlots]);
  // F := v for every point of the grid's size.
  static void FlagFill(const TCS& CS, bool (&F)[kGridSlots], bool v);

  // ---- Range box ----
  void RgSet(TCS& CS, bool isSetRP);
  void RgCorners();
  int _RgChk(int x, int y) const;
  int RgChk(TCS& CS, TShiftState Shift, int x, int y);

  // ---- Gestures ----
  // The cursor for the pointer at (X, Y) with no button down; nothing while
  // a gesture runs.
  std::optional<TCursorKind> MouseHover(TCS& CS, TShiftState Shift, int X, int Y);
  void MouseDown(TCS& CS, TEditView* view, TMouseButton Button, TShiftState Shift, int X, int Y);
  void MouseDrag(TCS& CS, TEditView* view, TShiftState Shift, int X, int Y);
  // True when the released gesture was a rubber band.
  bool MouseUp(TCS& CS, TEditView* view, TShiftState Shift, int X, int Y);
  // An arrow key: (wx, wy) is (-1, 0) left, (1, 0) right, (0, -1) up, (0, 1) down.
  void MouseKey(TCS& CS, int wx, int wy, TShiftState Shift);

  // ---- Moving and settling ----
  void EditMove(TCS& CS, const TDbl2D& d, bool isGrid);
  void RgMove(const TDbl2D& d, bool isGrid);
  void RpMove(const TDbl2D& d, bool isGrid);
  void RgMod(TCS& CS, int x0, int y0, int x1, int y1, TFTrans FTrans, TRangeTrans RangeTrans, bool isGrid);
  void EditMod(TCS& CS, TRangeTrans RangeTrans, bool isGrid);
  void EditDone(TCS& CS);
  void ScCPSettle(TCS& CS);
  static void CPClamp(TCS& CS);
  void ScRelocate(TCS& CS);

  // ---- Redraw routines (chosen by SimpleDispSet; uScDraw.cpp) ----
  // White background; picture layer (isBitmap); the mesh layer mixed in at
  // 16/255; the View Grid lines (#C0C0C0) mixed in at 128/255; axes; lines
  // and markers; range box.
  void DispGDI(TCS& CS, TCanvas& canvas);
  // The same without the mixed layers: the View Grid lines are drawn
  // straight in #E0E0E0 (the redraws during a drag).
  void DispGDISimple(TCS& CS, TCanvas& canvas);

  // ---- Layers and marks of the redraws (uScDraw.cpp) ----
  // GDIBitmap becomes white with alpha 0 at the view's size; returns a canvas
  // on it with a black pen and a black solid brush, made by `view` (null
  // when the view cannot make one).
  std::unique_ptr<TCanvas> GDIClear(TCanvas& view);
  // GDIBitmap over the view: pixels that are not exactly white are mixed in
  // at opacity / 255, white ones leave the view as it is.
  void GDIBlend(TCanvas& view, int opacity);
  // The View Grid lines (step 1, 4 or 8 sculpt-map steps) over [-1, 1]^2.
  void DrawGridLines(TCanvas& canvas, TColor colour);
  // The range box with its pivot and handles, when two or more points are selected.
  void DrawRange(TCS& CS, TCanvas& canvas);
  // One marker at pixel (x, y), P = PointerPixels(): the group outline
  // (x - P, y - P)-(x + P + 1, y + P + 1) when group != -1, then the shape
  // (x - P + 1, y - P + 1)-(x + P, y + P) outlined in c and filled yellow
  // (locked, selected), aqua (locked), c (selected) or not at all; a square
  // or a circle.
  void DrawMarker(TCanvas& canvas, TColor c, bool locked, bool selected, int group, bool square, int x, int y);
  // DrawMarker for each marker in order, from small prepared pictures when
  // the canvas can make them (the same pixels).
  void DrawMarkers(TCanvas& canvas, const std::vector<TMarker>& markers);

  // ---- Fields ----
  Document& doc;
  TBitmap GDIBitmap;          // off-screen layer of the redraws
  double ZOOM_PX = 0, ZOOM_PY = 0;  // pixel position of the plane origin before panning
  double ZOOM_MX = 0, ZOOM_MY = 0;  // pixels per plane unit (always equal)
  double ZOOM_RX = 1, ZOOM_RY = 1;  // per-axis aspect factors
  int OFFSET_X = 0, OFFSET_Y = 0;   // pan in (device) pixels
  int ZOOM_Count = 0;               // wheel events since the last zoom step
  int mx0 = 0, my0 = 0;             // press position (while panning: last pan position)
  int mx1 = 0, my1 = 0;             // current corner of the rubber band
  TDisp Disp = nullptr;             // full redraw
  TDisp Disp2 = nullptr;            // redraws during a drag
  bool isBitmap = false;            // draw the picture layer

 protected:
  EditorShared& ed() { return doc.ed; }
  const EditorShared& ed() const { return doc.ed; }
  const Settings& settings() const { return doc.settings; }
  // Runs a redraw routine on the view's canvas and shows the result.
  void Redraw(TCS& CS, TEditView* view, TDisp disp);

 protected:
  // Appends what the picture layer (DrawBack) shows, so that a redraw can
  // tell whether the kept background is still right. Nothing here.
  virtual void BackKey(std::vector<std::uint8_t>& key) const;

 private:
  // DispGDI (blended) and DispGDISimple.
  void DispLayers(TCS& CS, TCanvas& canvas, bool blended);
  // What the background (white, picture, View Grid lines) depends on besides
  // the picture itself.
  struct TBackView {
    int w = -1, h = -1;
    double mx = 0, my = 0, rx = 0, ry = 0, px = 0, py = 0, scale = 0;
    int ox = 0, oy = 0, step = 0;
    bool bitmap = false, blended = false;
    bool operator==(const TBackView&) const = default;
  };
  TBitmap backBitmap_;                  // the kept background of the last redraw
  TBackView backView_;
  std::vector<std::uint8_t> backKey_;   // BackKey of the kept background
  bool backValid_ = false;
  bool gdiClean_ = false;               // GDIBitmap is white with alpha 0
  std::unordered_map<std::uint64_t, TBitmap> markerPictures_;  // by marker kind
  int markerP_ = -1;                    // the pointer size of markerPictures_

  // One drag step of the current RgType at (X, Y): the points and the range
  // box as the press point and (X, Y) give them, or one pan step.
  void DragStep(TCS& CS, TShiftState Shift, int X, int Y);
};

}  // namespace zolt
