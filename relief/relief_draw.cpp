// The drawing layers of the relief editor: the picture of the heights, and
// the lines and markers of the editable range. The view has no axis cross
// and no level-of-detail mesh.
#include "rounding.h"
#include "relief_editor.h"

namespace zolt {

void ReliefEditor::BackKey(std::vector<std::uint8_t>& key) const {
  const std::uint8_t* layer = Layer();
  key.push_back(static_cast<std::uint8_t>(side));
  key.insert(key.end(), layer, layer + kHeightCells);
}

// Layer cell (x, y) is byte x * 256 + y; the picture is row by row, so the
// layer is turned over its diagonal first.
void ReliefEditor::DrawBack(Canvas& canvas) {
  const std::uint8_t* layer = Layer();
  backGrey_.resize(kHeightCells);
  for (int x = 0; x < kHeightSize; ++x)
    for (int y = 0; y < kHeightSize; ++y) backGrey_[y * kHeightSize + x] = layer[HeightData::Cell(x, y)];
  const Point a = ViewPosToScreen({-256 / 255.0, -256 / 255.0});
  const Point b = ViewPosToScreen({256 / 255.0, 256 / 255.0});
  canvas.StretchGrey(backGrey_.data(), kHeightSize, kHeightSize, kHeightSize, a.x, a.y, b.x + 1, b.y + 1);
}

bool ReliefEditor::NearGrey(int i, int j, Color c) const {
  const int v = HeightAt(ed().viewPos[CellIndex(i, j)]);
  return std::abs(v - Luminance(c)) < 50;
}

void ReliefEditor::DrawPoints(ControlGrid& CS, Canvas& canvas) {
  const EditRange r = Span(CS);
  if (r.i1 < r.i0 || r.j1 < r.j0) return;
  const int ni = r.i1 - r.i0 + 1, nj = r.j1 - r.j0 + 1;
  drawPos_.resize(static_cast<std::size_t>(ni) * nj);
  auto pos = [&](int i, int j) -> Point& { return drawPos_[static_cast<std::size_t>(j - r.j0) * ni + (i - r.i0)]; };
  for (int j = r.j0; j <= r.j1; ++j)
    for (int i = r.i0; i <= r.i1; ++i) pos(i, j) = ViewPosToScreen(ed().viewPos[CellIndex(i, j)]);

  // Each line of points is one polyline: its segments in order, each without
  // its end pixel, as single segments would draw them.
  canvas.SetBrushClear();
  drawLine_.resize(std::max(ni, nj));
  for (int j = r.j0; j <= r.j1; ++j) {
    canvas.SetPen(LineColour(j, CS.rows, true, doc.layout));
    for (int i = r.i0; i <= r.i1; ++i) drawLine_[i - r.i0] = pos(i, j);
    canvas.Polyline(drawLine_.data(), ni);
  }
  for (int i = r.i0; i <= r.i1; ++i) {
    canvas.SetPen(LineColour(i, CS.columns, false, doc.layout));
    for (int j = r.j0; j <= r.j1; ++j) drawLine_[j - r.j0] = pos(i, j);
    canvas.Polyline(drawLine_.data(), nj);
  }

  drawMarkers_.clear();
  for (int j = r.j0; j <= r.j1; ++j)
    for (int i = r.i0; i <= r.i1; ++i) {
      if (!ed().ColShow[i] && !ed().RowShow[j]) continue;
      Color c = PointColour(i, j, doc.layout);
      if (c == 0x808080 && NearGrey(i, j, c))
        c = 0xC8C8C8;
      else if (c == 0x000000 && NearGrey(i, j, c))
        c = 0xFFFFFF;
      const int k = CellIndex(i, j);
      drawMarkers_.push_back({pos(i, j), c, CS.locked[k], CS.selected[k], i % 2 == 0 && j % 2 == 0, CS.group[k]});
    }
  DrawMarkers(canvas, drawMarkers_);
}

void ReliefEditor::DrawAxes(Canvas&) {}
void ReliefEditor::DrawMesh(ControlGrid&, Canvas&) {}

}  // namespace zolt
