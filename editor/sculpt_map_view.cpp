#include "sculpt_map_view.h"

#include <algorithm>
#include <cstdlib>

#include "rounding.h"
#include "sculpt_map_writer.h"

namespace zolt {

namespace {

constexpr Color kWhite = RGBColor(255, 255, 255);
constexpr Color kSilver = RGBColor(192, 192, 192);
constexpr Color kYellow = RGBColor(255, 255, 0);
constexpr Color kAqua = RGBColor(0, 255, 255);
constexpr Color kRed = RGBColor(255, 0, 0);
constexpr char kHexDigits[] = "0123456789ABCDEF";

// The point's sculpt map colour over the fixed range -1..1 (no "Auto
// Maximize"): red from x, green from y, blue from z.
Color PointColour(const Vec3& p) {
  return RGBColor(SculptChannel(p[0]), SculptChannel(p[1]), SculptChannel(p[2]));
}

// Text centred horizontally in the cell of side S that starts at x.
void CentredLabel(Canvas& canvas, int S, int x, int y, const std::string& text) {
  canvas.TextOut(x + (S - canvas.TextWidth(text)) / 2, y, text);
}

}  // namespace

int SculptMapCell(const Document& doc) { return DevicePixels(doc, kSculptMapCell); }

std::string CellLabel(int a, int n) {
  if (a == n - 1) return "G0";
  const int m = ((a % 32) + 32) % 32;
  return std::string{kHexDigits[m / 2], static_cast<char>('0' + m % 2)};
}

void DrawSculptMapView(Document& doc, const ControlGrid& CS, Canvas& canvas) {
  SculptMapViewState& v = doc.smView;
  const EditorShared& e = doc.ed;
  const int W = canvas.Width(), H = canvas.Height();
  const int S = SculptMapCell(doc);
  canvas.SetPen(kWhite);
  canvas.SetBrush(kWhite);
  canvas.Rectangle(0, 0, W, H);

  // The last scroll position keeps the last column (row) in view.
  const int cols = W / S, rows = H / S;
  v.ScrollI = std::max(std::min(v.ScrollI, CS.columns - cols + 1), 0);
  v.ScrollJ = std::max(std::min(v.ScrollJ, CS.rows - rows + 1), 0);

  // Headers: a cell per column and per row in view, silver when switched off.
  canvas.SetFont(DevicePixels(doc, 11));
  for (int c = 0; (c + 1) * S < W; ++c) {
    const int i = c + v.ScrollI;
    if (i >= CS.columns) break;
    const int x = (c + 1) * S;
    canvas.SetPen(kSilver);
    canvas.SetBrush(e.ColShow[i] ? kWhite : kSilver);
    canvas.Rectangle(x, 0, x + S, S);
    CentredLabel(canvas, S, x, DevicePixels(doc, 2), CellLabel(i, CS.columns));
  }
  for (int r = 0; (r + 1) * S < H; ++r) {
    const int idx = r + v.ScrollJ;
    if (idx >= CS.rows) break;
    const int y = (r + 1) * S;
    canvas.SetPen(kSilver);
    canvas.SetBrush(e.RowShow[CS.rows - 1 - idx] ? kWhite : kSilver);
    canvas.Rectangle(0, y, S, y + S);
    CentredLabel(canvas, S, 0, r * S + DevicePixels(doc, 17), CellLabel(idx, CS.rows));
  }

  // Point cells: an outline for locked (yellow when also selected, aqua
  // otherwise) or selected (red) points, then the colour inside it.
  for (int c = 0; (c + 1) * S < W; ++c) {
    const int i = c + v.ScrollI;
    if (i >= CS.columns) break;
    const int x = (c + 1) * S;
    for (int r = 0; (r + 1) * S < H; ++r) {
      const int idx = r + v.ScrollJ;
      if (idx >= CS.rows) break;
      const int y = (r + 1) * S;
      const int k = CellIndex(i, CS.rows - 1 - idx);
      if (CS.locked[k] || CS.selected[k]) {
        canvas.SetPen(CS.locked[k] ? (CS.selected[k] ? kYellow : kAqua) : kRed);
        canvas.SetBrushClear();
        canvas.Rectangle(x, y, x + S, y + S);
      }
      const Color colour = PointColour(CS.points[k]);
      canvas.SetPen(colour);
      canvas.SetBrush(colour);
      canvas.Rectangle(x + 1, y + 1, x + S - 1, y + S - 1);
    }
  }
}

void ScrollSculptMapView(Document& doc, int dx, int dy, int extentPixels) {
  const int page = extentPixels / SculptMapCell(doc);
  auto step = [page](int d) {
    if (std::abs(d) == 1) return d;
    if (std::abs(d) == 2) return (d > 0 ? 1 : -1) * page;
    return 0;
  };
  doc.smView.ScrollI += step(dx);
  doc.smView.ScrollJ += step(dy);
}

void SetSculptMapScroll(Document& doc, const ControlGrid& CS, SculptMapAxis axis, int pos) {
  if (axis == SculptMapAxis::I)
    doc.smView.ScrollI = RoundEven(pos / 100.0 * CS.columns);
  else
    doc.smView.ScrollJ = RoundEven(pos / 100.0 * CS.rows);
}

void GetSculptMapScroll(const Document& doc, const ControlGrid& CS, int& posI, int& posJ) {
  posI = CS.columns > 0 ? RoundEven(doc.smView.ScrollI * 100.0 / CS.columns) : 0;
  posJ = CS.rows > 0 ? RoundEven(doc.smView.ScrollJ * 100.0 / CS.rows) : 0;
}

bool SculptMapPixelAt(const Document& doc, const ControlGrid& CS, int x, int y, int& r, int& g, int& b) {
  if (x < 0 || y < 0) return false;
  const int S = SculptMapCell(doc);
  const int a = x / S, bb = y / S;
  if (a < 1 || bb < 1) return false;
  const int i = a + doc.smView.ScrollI - 1;
  const int idx = bb + doc.smView.ScrollJ - 1;
  if (i < 0 || idx < 0 || i > CS.columns - 1 || idx > CS.rows - 1) return false;
  const Vec3& p = CS.P(i, CS.rows - 1 - idx);
  r = SculptChannel(p[0]);
  g = SculptChannel(p[1]);
  b = SculptChannel(p[2]);
  return true;
}

void SculptMapViewDown(Document& doc, EditView* view, int x, int y) {
  SculptMapViewState& v = doc.smView;
  v.dragging = true;
  v.x0 = v.x1 = x;
  v.y0 = v.y1 = y;
  if (view) view->DrawRubberBand(v.x0, v.y0, v.x1, v.y1);
}

void SculptMapViewMove(Document& doc, EditView* view, int x, int y) {
  SculptMapViewState& v = doc.smView;
  if (!v.dragging) return;
  if (view) view->DrawRubberBand(v.x0, v.y0, v.x1, v.y1);
  v.x1 = x;
  v.y1 = y;
  if (view) view->DrawRubberBand(v.x0, v.y0, v.x1, v.y1);
}

namespace {

// What one axis of a drag covers: the header band, a range of cells (grid
// columns, or rows counted from the top), or neither.
enum class DragSpan { None, Header, Cells };

DragSpan SpanOf(int S, int p0, int p1, int scroll, int count, int& lo, int& hi) {
  const int a = p0 / S, c = p1 / S;
  if (a == 0 && c == 0) return DragSpan::Header;
  if (a < 1 || c < 1) return DragSpan::None;
  lo = std::min(a - 1 + scroll, count - 1);
  hi = std::min(c - 1 + scroll, count - 1);
  if (lo > hi) std::swap(lo, hi);
  return DragSpan::Cells;
}

}  // namespace

bool SculptMapViewUp(Document& doc, ControlGrid& CS, EditView* view, bool shift, int x, int y) {
  SculptMapViewState& v = doc.smView;
  if (!v.dragging) return false;
  v.dragging = false;
  v.x1 = x;
  v.y1 = y;
  EditorShared& e = doc.ed;
  const int nI = CS.columns, nJ = CS.rows;

  int i0 = 0, i1 = -1, r0 = 0, r1 = -1;
  const int S = SculptMapCell(doc);
  const DragSpan sx = SpanOf(S, v.x0, v.x1, v.ScrollI, nI, i0, i1);
  const DragSpan sy = SpanOf(S, v.y0, v.y1, v.ScrollJ, nJ, r0, r1);

  if (sx == DragSpan::Cells && sy == DragSpan::Header) {
    // Over the header row: which columns are on.
    if (!shift) std::fill(e.ColShow, e.ColShow + nI, false);
    for (int i = i0; i <= i1; ++i) e.ColShow[i] = !e.ColShow[i];
  } else if (sx == DragSpan::Header && sy == DragSpan::Cells) {
    // Over the header column: which rows are on.
    if (!shift) std::fill(e.RowShow, e.RowShow + nJ, false);
    for (int idx = r0; idx <= r1; ++idx) e.RowShow[nJ - 1 - idx] = !e.RowShow[nJ - 1 - idx];
  } else if (sx == DragSpan::Cells && sy == DragSpan::Cells) {
    // Over the cells: which points are selected.
    if (!shift)
      for (int i = 0; i < nI; ++i) std::fill(CS.selected + CellIndex(i, 0), CS.selected + CellIndex(i, nJ), false);
    for (int i = i0; i <= i1; ++i)
      for (int idx = r0; idx <= r1; ++idx) {
        const int k = CellIndex(i, nJ - 1 - idx);
        CS.selected[k] = !CS.selected[k];
      }
  }

  // A point of a column or row that is off cannot stay selected.
  for (int i = 0; i < nI; ++i)
    for (int j = 0; j < nJ; ++j)
      if (!e.ColShow[i] || !e.RowShow[j]) CS.selected[CellIndex(i, j)] = false;

  if (view) {
    DrawSculptMapView(doc, CS, view->ViewCanvas());
    view->Present();
  }
  return true;
}

}  // namespace zolt
