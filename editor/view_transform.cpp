// The view transform of the grid editor: zoom, wheel, scroll bars, panning
// and the pixel <-> editing plane conversions.
#include <algorithm>
#include <cmath>

#include "rounding.h"
#include "grid_editor.h"

namespace zolt {

void GridEditor::DefaultPos() {
  panX = 0;
  panY = 0;
}

void GridEditor::DefaultZoom() {
  wheelCount = 0;
  zoomX = zoomY = settings().EditScaleMin;
}

// One zoom step; the plane point under the view centre stays under it.
void GridEditor::Zoom(int WheelDelta) {
  const double f = settings().EditScaleFactor;
  const double lo = settings().EditScaleMin, hi = settings().EditScaleMax;
  const double s = zoomX;
  if (WheelDelta > 0) {
    zoomX *= f;
    if (zoomX > hi) zoomX = hi;
    zoomY *= f;
    if (zoomY > hi) zoomY = hi;
  } else {
    zoomX /= f;
    if (zoomX < lo) zoomX = lo;
    zoomY /= f;
    if (zoomY < lo) zoomY = lo;
  }
  panX = RoundEven(panX * zoomX / s);
  panY = RoundEven(panY * zoomY / s);
  wheelCount = 0;
}

// The first two wheel events do nothing, the third zooms (whatever the
// directions of the first two).
void GridEditor::ZoomWheel(int WheelDelta) {
  ++wheelCount;
  if (wheelCount > 2) Zoom(WheelDelta);
}

void GridEditor::Scroll0(int X, int Y, int Width, int Height) {
  auto step = [](int k, int size) {
    const int sg = k > 0 ? 1 : -1;
    if (k == 1 || k == -1) return RoundEven(sg * size * 0.05);
    if (k == 2 || k == -2) return RoundEven(sg * size * 0.48);
    return 0;
  };
  panX += step(X, Width);
  panY += step(Y, Height);
}

void GridEditor::Scroll1H(int X) { panX = RoundEven((X - 50) / 50.0 * ScaleX()); }

void GridEditor::Scroll1V(int Y) { panY = RoundEven((Y - 50) / 50.0 * ScaleY()); }

void GridEditor::Scroll1Update(int& X, int& Y) const {
  X = RoundEven((panX / ScaleX() + 1) * 50);
  Y = RoundEven((panY / ScaleY() + 1) * 50);
}

void GridEditor::Scroll2(int dx, int dy) {
  panX += dx;
  panY += dy;
}

void GridEditor::RescaleOffset(double f) {
  if (!(f > 0) || !std::isfinite(f)) return;
  panX = RoundEven(panX * f);
  panY = RoundEven(panY * f);
}


// The plane origin may leave the view centre by at most one plane unit.
void GridEditor::PrepareRedraw(int width, int height) {
  originX = width / 2.0;
  originY = height / 2.0;
  const int ax = RoundEven(ScaleX());
  panX = std::clamp(panX, -ax, ax);
  const int ay = RoundEven(ScaleY());
  panY = std::clamp(panY, -ay, ay);
  ZoomSet();
}

Vec2 GridEditor::ScreenToViewPos(int x, int y) const {
  return {(x + panX - originX) / ScaleX(), (y + panY - originY) / ScaleY()};
}

Point GridEditor::ViewPosToScreen(const Vec2& q) const {
  return {RoundEven(q[0] * ScaleX() + originX - panX),
          RoundEven(q[1] * ScaleY() + originY - panY)};
}

PointF GridEditor::ViewPosToScreenF(const Vec2& q) const {
  return {static_cast<float>(q[0] * ScaleX() + originX - panX + 0.5),
          static_cast<float>(q[1] * ScaleY() + originY - panY + 0.5)};
}

Vec2 GridEditor::ScreenDelta(int x0, int y0, int x1, int y1) const {
  const Vec2 a = ScreenToViewPos(x0, y0), b = ScreenToViewPos(x1, y1);
  return {b[0] - a[0], b[1] - a[1]};
}

Rect2D GridEditor::ScreenRectToView(int x0, int y0, int x1, int y1) const {
  const Vec2 a = ScreenToViewPos(x0, y0), b = ScreenToViewPos(x1, y1);
  return {{std::min(a[0], b[0]), std::min(a[1], b[1])}, {std::max(a[0], b[0]), std::max(a[1], b[1])}};
}

}  // namespace zolt
