#pragma once
// The grid editor: edits a control-point grid in a 2-D editing plane.
//
// Every point has a 2-D editing position (viewPos). The user zooms and pans a view
// of the plane, selects points, drags them (move, scale, rotate, bend the
// range box) and runs edit operations; the results go back into the 3-D
// points through ToPoint. This class knows nothing about 3-D: the mapping
// between a point and its editing position, picking, snapping, write-back
// and most drawing layers are virtual operations of the derived editors.
//
//   view pixels (x right, y down)  <->  editing plane [-1, 1] x [-1, 1]
//   ScreenToViewPos(x, y) = ((x + panX - originX) / (zoomX * aspectX * s),
//                       (y + panY - originY) / (zoomY * aspectY * s))
//
// View pixels are device pixels; s = doc.pixelScale turns the zoom (logical
// pixels per plane unit) into them. Pointer Size and the other fixed pixel
// sizes are logical too: PointerPixels() and Px() give them in device pixels.
//
// The state shared by all editors (viewPos, dragStart, rangeBox, rangeBoxStart, dragMode, rangeTransform,
// ColShow, RowShow) lives in doc.ed; the settings are read from doc.settings.
// Input arrives as plain values (pixel position, button, ShiftState); the
// window side of a gesture is a EditView (may be null: nothing is shown).
//
// A derived editor must implement ToViewPos, ToPoint, ShapeFix, RelocateLinear,
// RelocateParent, PickPoint, PickRect, DrawPoints, WriteBackViewPositions,
// LockReverse, SelectAll and SelectReverse, and may override
// the other virtual operations. The constructor runs this class's ZoomSet
// (C++ does not dispatch to a derived class during construction); a derived
// ZoomSet takes effect at the first redraw, or when its constructor calls it.
#include <algorithm>
#include <cstdint>
#include <memory>
#include <optional>
#include <unordered_map>
#include <vector>

#include "bitmap.h"
#include "canvas.h"
#include "geometry.h"
#include "document.h"
#include "edit_input.h"
#include "editor_state.h"
#include "range_transform.h"
#include "edit_view_draw.h"

namespace zolt {

class GridEditor;

// A redraw routine of an editor: draws the grid on the canvas.
using RedrawFn = void (GridEditor::*)(ControlGrid& CS, Canvas& canvas);

// A rectangle of the editing plane, each axis ordered (lo <= hi).
struct Rect2D {
  Vec2 lo{};
  Vec2 hi{};
};

class GridEditor {
 public:
  explicit GridEditor(Document& doc);
  virtual ~GridEditor() = default;
  GridEditor(const GridEditor&) = delete;
  GridEditor& operator=(const GridEditor&) = delete;

  // ---- Virtual operations ----
  // Editing position of a 3-D point and back (old supplies what the
  // plane does not fix).
  virtual Vec2 ToViewPos(const Vec3& p) const = 0;
  virtual Vec3 ToPoint(const Vec2& q, const Vec3& old) const = 0;
  // Snap one dragged position to the drag lattice (Shift held).
  virtual void SnapViewPos(Vec2& q) const;
  // Snap the selected unlocked points to the View Grid lattice.
  virtual void SnapPoints(ControlGrid& CS);
  // The project type's shape rule after an edit.
  virtual void ShapeFix(ControlGrid& CS) = 0;
  // Edit Level relocation "by Linear" and "by Parent".
  virtual void RelocateLinear(ControlGrid& CS) = 0;
  virtual void RelocateParent(ControlGrid& CS) = 0;
  // Select the point under the pixel (x, y); true when one was found.
  virtual bool PickPoint(ControlGrid& CS, int x, int y, bool isMulti) = 0;
  // Select the points inside the pixel rectangle (corners ordered).
  virtual void PickRect(ControlGrid& CS, int x0, int y0, int x1, int y1) = 0;
  // Drawing layers.
  virtual void DrawBack(Canvas& canvas);
  virtual void DrawPoints(ControlGrid& CS, Canvas& canvas) = 0;
  virtual void DrawAxes(Canvas& canvas);
  virtual void DrawMesh(ControlGrid& CS, Canvas& canvas);
  // Prepare the editor for the current grid.
  virtual void Setup(ControlGrid& CS);
  // Write the changed 2-D positions back into the 3-D points.
  virtual void WriteBackViewPositions(ControlGrid& CS) = 0;
  // Number of selected points (Count here).
  virtual int EditCount(ControlGrid& CS);
  // Edit operations (true when the grid changed) and their Can
  // companions (whether the operation would do anything).
  virtual bool EditRotate(ControlGrid& CS, double degree);
  virtual bool EditAlign(ControlGrid& CS, int vh);
  virtual bool EditAlignCan(const ControlGrid& CS);
  virtual bool EditEQLine(ControlGrid& CS);
  virtual bool EditEQLineCan(const ControlGrid& CS);
  virtual bool EditEQDist(ControlGrid& CS);
  virtual bool EditEQDistCan(const ControlGrid& CS);
  virtual bool EditSmooth(ControlGrid& CS, int FIRType);
  virtual bool EditMagnet(ControlGrid& CS);
  virtual bool EditEQColumn(ControlGrid& CS);
  virtual bool EditEQColumnCan(const ControlGrid& CS);
  // Refresh after an undo or redo.
  virtual void EditUnDoAfter(ControlGrid& CS);
  // Locks and selection over the editor's editable part.
  virtual bool LockReverse(ControlGrid& CS) = 0;
  virtual void SelectAll(ControlGrid& CS, bool b) = 0;
  virtual bool SelectReverse(ControlGrid& CS) = 0;
  // The per-axis aspect factors aspectX, aspectY (1.0 here).
  virtual void ZoomSet();

  // ---- 2-D positions ----
  void SetViewPositions(ControlGrid& CS);  // viewPos := ToViewPos(points) for every point
  void SaveDragStart(ControlGrid& CS);  // dragStart := viewPos, rangeBoxStart := rangeBox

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
  void PrepareRedraw(int width, int height);
  // Chooses FullRedraw and DragRedraw from the settings.
  void ChooseRedraws();

  // ---- Conversions ----
  Vec2 ScreenToViewPos(int x, int y) const;
  Point ViewPosToScreen(const Vec2& q) const;
  PointF ViewPosToScreenF(const Vec2& q) const;
  Point PointToScreen(const Vec3& p) const { return ViewPosToScreen(ToViewPos(p)); }
  PointF PointToScreenF(const Vec3& p) const { return ViewPosToScreenF(ToViewPos(p)); }
  Vec2 ScreenDelta(int x0, int y0, int x1, int y1) const;
  Rect2D ScreenRectToView(int x0, int y0, int x1, int y1) const;
  // Device pixels per plane unit along x and y.
  double ScaleX() const { return zoomX * aspectX * doc.pixelScale; }
  double ScaleY() const { return zoomY * aspectY * doc.pixelScale; }
  // n logical pixels in device pixels (at least 1 for n >= 1).
  int Px(int n) const { return DevicePixels(doc, n); }
  // "Pointer Size" in device pixels.
  int PointerPixels() const { return Px(std::max(settings().PointerSize, 1)); }

  // ---- Selection and locks ----
  bool Check1(ControlGrid& CS, int x, int y, bool isMulti);
  void CheckM(ControlGrid& CS, int x0, int y0, int x1, int y1, bool isMulti);
  void GroupSelect(ControlGrid& CS);
  void SettleSelection(ControlGrid& CS);
  void CountSelected(ControlGrid& CS);
  void LockSelected(ControlGrid& CS, bool v);
  // Joins a flag array (CS.selected or CS.locked) across the seams with a logical OR.
  static void FlagStitch(const ControlGrid& CS, bool (&F)[kGridSlots]);
  // F := v for every point of the grid's size.
  static void FlagFill(const ControlGrid& CS, bool (&F)[kGridSlots], bool v);

  // ---- Range box ----
  void SetRangeBox(ControlGrid& CS, bool withPivot);
  void PlaceRangeCorners();
  int RangeHandleAt(int x, int y) const;
  int DragModeAt(ControlGrid& CS, ShiftState Shift, int x, int y);

  // ---- Gestures ----
  // The cursor for the pointer at (X, Y) with no button down; nothing while
  // a gesture runs.
  std::optional<CursorKind> MouseHover(ControlGrid& CS, ShiftState Shift, int X, int Y);
  void MouseDown(ControlGrid& CS, EditView* view, MouseButton Button, ShiftState Shift, int X, int Y);
  void MouseDrag(ControlGrid& CS, EditView* view, ShiftState Shift, int X, int Y);
  // True when the released gesture was a rubber band.
  bool MouseUp(ControlGrid& CS, EditView* view, ShiftState Shift, int X, int Y);
  // An arrow key: (wx, wy) is (-1, 0) left, (1, 0) right, (0, -1) up, (0, 1) down.
  void MouseKey(ControlGrid& CS, int wx, int wy, ShiftState Shift);

  // ---- Moving and settling ----
  void EditMove(ControlGrid& CS, const Vec2& d, bool isGrid);
  void MoveRangeBox(const Vec2& d, bool isGrid);
  void MovePivot(const Vec2& d, bool isGrid);
  void TransformRange(ControlGrid& CS, int x0, int y0, int x1, int y1, RangeFitFn FTrans, RangeMapFn RangeTrans, bool isGrid);
  void EditMod(ControlGrid& CS, RangeMapFn RangeTrans, bool isGrid);
  void EditDone(ControlGrid& CS);
  void SettlePoints(ControlGrid& CS);
  static void ClampPoints(ControlGrid& CS);
  void Relocate(ControlGrid& CS);

  // ---- Redraw routines (chosen by ChooseRedraws; edit_view_draw.cpp) ----
  // White background; picture layer (isBitmap); the mesh layer mixed in at
  // 16/255; the View Grid lines (#C0C0C0) mixed in at 128/255; axes; lines
  // and markers; range box.
  void DrawEditView(ControlGrid& CS, Canvas& canvas);
  // The same without the mixed layers: the View Grid lines are drawn
  // straight in #E0E0E0 (the redraws during a drag).
  void DrawEditViewSimple(ControlGrid& CS, Canvas& canvas);

  // ---- Layers and marks of the redraws (edit_view_draw.cpp) ----
  // LayerBitmap becomes white with alpha 0 at the view's size; returns a canvas
  // on it with a black pen and a black solid brush, made by `view` (null
  // when the view cannot make one).
  std::unique_ptr<Canvas> ClearLayer(Canvas& view);
  // LayerBitmap over the view: pixels that are not exactly white are mixed in
  // at opacity / 255, white ones leave the view as it is.
  void BlendLayer(Canvas& view, int opacity);
  // The View Grid lines (step 1, 4 or 8 sculpt-map steps) over [-1, 1]^2.
  void DrawGridLines(Canvas& canvas, Color colour);
  // The range box with its pivot and handles, when two or more points are selected.
  void DrawRange(ControlGrid& CS, Canvas& canvas);
  // One marker at pixel (x, y), P = PointerPixels(): the group outline
  // (x - P, y - P)-(x + P + 1, y + P + 1) when group != -1, then the shape
  // (x - P + 1, y - P + 1)-(x + P, y + P) outlined in c and filled yellow
  // (locked, selected), aqua (locked), c (selected) or not at all; a square
  // or a circle.
  void DrawMarker(Canvas& canvas, Color c, bool locked, bool selected, int group, bool square, int x, int y);
  // DrawMarker for each marker in order, from small prepared pictures when
  // the canvas can make them (the same pixels).
  void DrawMarkers(Canvas& canvas, const std::vector<Marker>& markers);

  // ---- Fields ----
  Document& doc;
  Bitmap LayerBitmap;         // off-screen layer of the redraws
  double originX = 0, originY = 0;  // pixel position of the plane origin before panning
  double zoomX = 0, zoomY = 0;      // pixels per plane unit (always equal)
  double aspectX = 1, aspectY = 1;  // per-axis aspect factors
  int panX = 0, panY = 0;           // pan in (device) pixels
  int wheelCount = 0;               // wheel events since the last zoom step
  int mx0 = 0, my0 = 0;             // press position (while panning: last pan position)
  int mx1 = 0, my1 = 0;             // current corner of the rubber band
  RedrawFn FullRedraw = nullptr;    // full redraw
  RedrawFn DragRedraw = nullptr;    // redraws during a drag
  bool isBitmap = false;            // draw the picture layer

 protected:
  EditorShared& ed() { return doc.ed; }
  const EditorShared& ed() const { return doc.ed; }
  const Settings& settings() const { return doc.settings; }
  // Runs a redraw routine on the view's canvas and shows the result.
  void Redraw(ControlGrid& CS, EditView* view, RedrawFn disp);

 protected:
  // Appends what the picture layer (DrawBack) shows, so that a redraw can
  // tell whether the kept background is still right. Nothing here.
  virtual void BackKey(std::vector<std::uint8_t>& key) const;

 private:
  // DrawEditView (blended) and DrawEditViewSimple.
  void RedrawLayers(ControlGrid& CS, Canvas& canvas, bool blended);
  // What the background (white, picture, View Grid lines) depends on besides
  // the picture itself.
  struct BackView {
    int w = -1, h = -1;
    double mx = 0, my = 0, rx = 0, ry = 0, px = 0, py = 0, scale = 0;
    int ox = 0, oy = 0, step = 0;
    bool bitmap = false, blended = false;
    bool operator==(const BackView&) const = default;
  };
  Bitmap backBitmap_;                   // the kept background of the last redraw
  BackView backView_;
  std::vector<std::uint8_t> backKey_;   // BackKey of the kept background
  bool backValid_ = false;
  bool layerClean_ = false;               // LayerBitmap is white with alpha 0
  std::unordered_map<std::uint64_t, Bitmap> markerPictures_;  // by marker kind
  int markerP_ = -1;                    // the pointer size of markerPictures_

  // One drag step of the current dragMode at (X, Y): the points and the range
  // box as the press point and (X, Y) give them, or one pan step.
  void DragStep(ControlGrid& CS, ShiftState Shift, int X, int Y);
};

}  // namespace zolt
