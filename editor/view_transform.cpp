// The view transform of the grid editor: zoom, wheel, scroll bars, panning
// and the pixel <-> editing plane conversions.
#include <algorithm>
#include <cmath>

#include "rounding.h"
#include "grid_editor.h"

namespace zolt {

void GridEditor::DefaultPos() {
  OFFSET_X = 0;
  OFFSET_Y = 0;
}

void GridEditor::DefaultZoom() {
  ZOOM_Count = 0;
  ZOOM_MX = ZOOM_MY = settings().EditScaleMin;
}

// One zoom step; the plane point under the view centre stays under it.
void GridEditor::Zoom(int WheelDelta) {
  const double f = settings().EditScaleFactor;
  const double lo = settings().EditScaleMin, hi = settings().EditScaleMax;
  const double s = ZOOM_MX;
  if (WheelDelta > 0) {
    ZOOM_MX *= f;
    if (ZOOM_MX > hi) ZOOM_MX = hi;
    ZOOM_MY *= f;
    if (ZOOM_MY > hi) ZOOM_MY = hi;
  } else {
    ZOOM_MX /= f;
    if (ZOOM_MX < lo) ZOOM_MX = lo;
    ZOOM_MY /= f;
    if (ZOOM_MY < lo) ZOOM_MY = lo;
  }
  OFFSET_X = RoundEven(OFFSET_X * ZOOM_MX / s);
  OFFSET_Y = RoundEven(OFFSET_Y * ZOOM_MY / s);
  ZOOM_Count = 0;
}

// The first two wheel events do nothing, the third zooms (whatever the
// directions of the first two).
void GridEditor::ZoomWheel(int WheelDelta) {
  ++ZOOM_Count;
  if (ZOOM_Count > 2) Zoom(WheelDelta);
}

void GridEditor::Scroll0(int X, int Y, int Width, int Height) {
  auto step = [](int k, int size) {
    const int sg = k > 0 ? 1 : -1;
    if (k == 1 || k == -1) return RoundEven(sg * size * 0.05);
    if (k == 2 || k == -2) return RoundEven(sg * size * 0.48);
    return 0;
  };
  OFFSET_X += step(X, Width);
  OFFSET_Y += step(Y, Height);
}

void GridEditor::Scroll1H(int X) { OFFSET_X = RoundEven((X - 50) / 50.0 * ScaleX()); }

void GridEditor::Scroll1V(int Y) { OFFSET_Y = RoundEven((Y - 50) / 50.0 * ScaleY()); }

void GridEditor::Scroll1Update(int& X, int& Y) const {
  X = RoundEven((OFFSET_X / ScaleX() + 1) * 50);
  Y = RoundEven((OFFSET_Y / ScaleY() + 1) * 50);
}

void GridEditor::Scroll2(int dx, int dy) {
  OFFSET_X += dx;
  OFFSET_Y += dy;
}

void GridEditor::RescaleOffset(double f) {
  if (!(f > 0) || !std::isfinite(f)) return;
  OFFSET_X = RoundEven(OFFSET_X * f);
  OFFSET_Y = RoundEven(OFFSET_Y * f);
}


// The plane origin may leave the view centre by at most one plane unit.
void GridEditor::PrepareRedraw(int width, int height) {
  ZOOM_PX = width / 2.0;
  ZOOM_PY = height / 2.0;
  const int ax = RoundEven(ScaleX());
  OFFSET_X = std::clamp(OFFSET_X, -ax, ax);
  const int ay = RoundEven(ScaleY());
  OFFSET_Y = std::clamp(OFFSET_Y, -ay, ay);
  ZoomSet();
}

Vec2 GridEditor::ScreenToFD(int x, int y) const {
  return {(x + OFFSET_X - ZOOM_PX) / ScaleX(), (y + OFFSET_Y - ZOOM_PY) / ScaleY()};
}

Point GridEditor::FDToScreen(const Vec2& q) const {
  return {RoundEven(q[0] * ScaleX() + ZOOM_PX - OFFSET_X),
          RoundEven(q[1] * ScaleY() + ZOOM_PY - OFFSET_Y)};
}

PointF GridEditor::FDToScreenF(const Vec2& q) const {
  return {static_cast<float>(q[0] * ScaleX() + ZOOM_PX - OFFSET_X + 0.5),
          static_cast<float>(q[1] * ScaleY() + ZOOM_PY - OFFSET_Y + 0.5)};
}

Vec2 GridEditor::ScreenDelta(int x0, int y0, int x1, int y1) const {
  const Vec2 a = ScreenToFD(x0, y0), b = ScreenToFD(x1, y1);
  return {b[0] - a[0], b[1] - a[1]};
}

Rect2D GridEditor::ScreenRectToFD(int x0, int y0, int x1, int y1) const {
  const Vec2 a = ScreenToFD(x0, y0), b = ScreenToFD(x1, y1);
  return {{std::min(a[0], b[0]), std::min(a[1], b[1])}, {std::max(a[0], b[0]), std::max(a[1], b[1])}};
}

}  // namespace zolt
