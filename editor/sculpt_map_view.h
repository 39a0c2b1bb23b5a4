#pragma once
// The sculpt map view of the Bitmap tab: the grid as its sculpt map, one
// square of 15 x 15 logical pixels per control point, with a header row and
// a header column of cell labels.
//
//        x 0    15     30     45
//   y 0   +------+------+------+--     header row: one cell per grid column
//         |      |  00  |  01  |       i = c + ScrollI (view column c from 0)
//   15    +------+------+------+--
//         |  00  | top  |      |       header column: one cell per grid row
//   30    +------+------+------+--     counted from the top, idx = r + ScrollJ,
//         |  01  |      |      |       j = rows - 1 - idx
//
// The scroll position and the drag in progress live in doc.smView; the
// column and row switches are doc.ed.ColShow / RowShow.
#include <string>

#include "canvas.h"
#include "geometry.h"
#include "document.h"
#include "edit_input.h"

namespace zolt {

// Side of one cell of the view in logical pixels.
constexpr int kSculptMapCell = 15;
// The same in device pixels (doc.pixelScale); the view's pixel positions are
// device pixels.
int SculptMapCell(const Document& doc);

// Which scroll bar of the view.
enum class SculptMapAxis { I, J };

// Redraws the whole view on the canvas (its size is the view's size) and
// limits doc.smView's scroll position to what the view can show.
void DrawSculptMapView(Document& doc, const ControlGrid& CS, Canvas& canvas);

// A scroll bar step: dx, dy of +-1 move one column or row, +-2 one page of
// extent / SculptMapCell cells; other values change nothing. The next redraw applies the
// limits.
void ScrollSculptMapView(Document& doc, int dx, int dy, int extentPixels);

// Scroll bar position 0..100 along one axis -> ScrollI or ScrollJ.
void SetSculptMapScroll(Document& doc, const ControlGrid& CS, SculptMapAxis axis, int pos);
// ScrollI and ScrollJ as scroll bar positions 0..100.
void GetSculptMapScroll(const Document& doc, const ControlGrid& CS, int& posI, int& posJ);

// The sculpt map colour of the point under view pixel (x, y); false over the
// headers and outside the grid.
bool SculptMapPixelAt(const Document& doc, const ControlGrid& CS, int x, int y, int& r, int& g, int& b);

// Mouse drag over the view. Down starts the rubber band (view may be null),
// Move moves its corner, Up applies the selection to doc.ed.ColShow/RowShow
// and CS.selected and, when a view is given, redraws it on view->ViewCanvas() and
// presents it. Up without a Down before it does nothing and returns false;
// otherwise it returns true (the selection may have changed).
void SculptMapViewDown(Document& doc, EditView* view, int x, int y);
void SculptMapViewMove(Document& doc, EditView* view, int x, int y);
bool SculptMapViewUp(Document& doc, ControlGrid& CS, EditView* view, bool shift, int x, int y);

// Label of index a of n along one direction: "G0" for the last, otherwise
// the hex digit of (a mod 32) div 2 and the decimal digit a mod 2
// (00, 01, 10, 11, ..., F0, F1, 00, ...).
std::string CellLabel(int a, int n);

}  // namespace zolt
