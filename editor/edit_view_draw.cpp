// The redraws of the grid editor: background, layers, axes, mesh, range box
// and markers, all through the canvas interface.
//
// Drawing order of DrawEditView (DrawEditViewSimple leaves out the mixed layers and
// draws the View Grid lines straight in #E0E0E0):
//
//   white  ->  picture (DrawBack)  ->  mesh layer at 16/255  ->  View Grid
//   layer at 128/255  ->  axes  ->  lines and markers  ->  range box
//
// The first four steps do not depend on the grid (the relief editor has no
// mesh layer): their result is kept in backBitmap_ and copied back while the
// view, the View Grid step and the picture stay the same. Markers are
// stamped from small pictures prepared once per kind. Same pixels, less work.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "rounding.h"
#include "grid_editor.h"

namespace zolt {

namespace {

// Paints one frame of the edit view in two parts: a background that can be reused, then the axes,
// points and range box, which are drawn afresh on each redraw. RedrawLayers drives both, and the
// two public redraws differ just in its blended flag. The mesh and the View Grid take turns on the
// single LayerBitmap, so one must be blended before the next ClearLayer wipes it. Three caches are
// kept between calls: the background with its key, the clean state of the layer, and the marker
// pictures for the current pointer size.
constexpr Color kWhite = 0xFFFFFF;

// Forwards to another canvas and notes whether anything was drawn.
class TouchCanvas : public ForwardCanvas {
 public:
  using ForwardCanvas::ForwardCanvas;
  // Becomes true at the first drawing call and is never reset, so a fresh wrapper is needed for
  // each question. Pen, brush and font changes do not count. A shape that falls wholly outside the
  // surface still does.
  bool touched = false;
  void Line(int x0, int y0, int x1, int y1) override { Touch(), ForwardCanvas::Line(x0, y0, x1, y1); }
  void Polyline(const Point* p, int n) override { Touch(), ForwardCanvas::Polyline(p, n); }
  void Polygon(const Point* p, int n) override { Touch(), ForwardCanvas::Polygon(p, n); }
  void Rectangle(int x0, int y0, int x1, int y1) override { Touch(), ForwardCanvas::Rectangle(x0, y0, x1, y1); }
  void Ellipse(int x0, int y0, int x1, int y1) override { Touch(), ForwardCanvas::Ellipse(x0, y0, x1, y1); }
  void StretchGrey(const std::uint8_t* p, int w, int h, int s, int x0, int y0, int x1, int y1) override {
    Touch(), ForwardCanvas::StretchGrey(p, w, h, s, x0, y0, x1, y1);
  }
  void DrawLayer(const Bitmap& l, int x, int y, int o) override { Touch(), ForwardCanvas::DrawLayer(l, x, y, o); }
  void TextOut(int x, int y, const std::string& t) override { Touch(), ForwardCanvas::TextOut(x, y, t); }
  // The batch forms need their own overrides: ForwardCanvas hands them straight to the target, so
  // they would not pass through the DrawLayer override above.
  void Stamp(const Bitmap* const* p, const Point* at, int n) override { Touch(), ForwardCanvas::Stamp(p, at, n); }
  void CopyBitmap(const Bitmap& b, int x, int y) override { Touch(), ForwardCanvas::CopyBitmap(b, x, y); }

 private:
  void Touch() { touched = true; }
};

}  // namespace

// ---- Colours ----

Color PointColour(int i, int j, const TileLayout& layout) {
  // The cap row gets red points even when its index is no multiple of 8. Otherwise the coarsest
  // step that fits decides: (8, 16) is red, (4, 8) blue, (2, 4) black and (1, 4) grey.
  if (i % 8 == 0 && j == layout.CapRow) return 0xFF0000;
  if (i % 8 == 0 && j % 8 == 0) return 0xFF0000;
  if (i % 4 != 0 || j % 4 != 0) return (i % 2 != 0 || j % 2 != 0) ? 0x808080 : 0x000000;
  return 0x0000FF;
}

// The double remainder brings negative groups into 0..10 too. Hues advance by 4/11 of a turn, so
// neighbouring groups differ strongly and the 11 hues stay distinct. Group 1: hue 131, c = 0.5, x
// = 0.092, m = 0.5, which gives (127, 255, 150).
Color GroupColor(int group) {
  const int k = ((group % 11) + 11) % 11;
  const double h = RoundEven(k * 1440.0 / 11) % 360;
  const double s = 1.0, l = 0.75;
  const double c = (1 - std::abs(2 * l - 1)) * s;
  const double x = c * (1 - std::abs(std::fmod(h / 60, 2.0) - 1));
  const double m = l - c / 2;
  double r = 0, g = 0, b = 0;
  switch (static_cast<int>(h) / 60) {
    case 0: r = c, g = x; break;
    case 1: r = x, g = c; break;
    case 2: g = c, b = x; break;
    case 3: g = x, b = c; break;
    case 4: r = x, b = c; break;
    default: r = c, b = x; break;
  }
  auto channel = [m](double v) { return std::clamp(static_cast<int>((v + m) * 255), 0, 255); };
  return RGBColor(channel(r), channel(g), channel(b));
}

// The weights add up to 1, so the result stays within 0..255; pure green gives 149.685, rounded to
// 150.
int Luminance(Color c) { return RoundEven(0.299 * ColorR(c) + 0.587 * ColorG(c) + 0.114 * ColorB(c)); }

void DrawRubberBand(Canvas& canvas, int x0, int y0, int x1, int y1) {
  canvas.SetPen(kWhite, 1, PenStyle::Dot, PenMode::Xor);
  canvas.SetBrushClear();
  canvas.Rectangle(x0, y0, x1, y1);
  // Goes back to a solid pen in Copy mode through the default arguments; without it, later lines
  // on this canvas would still be dotted and inverted.
  canvas.SetPen(kWhite);
}

// ---- Redraws ----

void GridEditor::DrawEditView(ControlGrid& CS, Canvas& canvas) { RedrawLayers(CS, canvas, true); }

void GridEditor::DrawEditViewSimple(ControlGrid& CS, Canvas& canvas) { RedrawLayers(CS, canvas, false); }

// Adds no bytes, so with this body the picture never makes a kept background stale. Whatever
// DrawBack depends on beyond the fields of BackView has to be written into this key, or an
// outdated picture is copied back.
void GridEditor::BackKey(std::vector<std::uint8_t>&) const {}

void GridEditor::RedrawLayers(ControlGrid& CS, Canvas& canvas, bool blended) {
  const int w = std::max(canvas.Width(), 0), h = std::max(canvas.Height(), 0);
  PrepareRedraw(w, h);
  const int step = settings().ViewGridStep;

  // The mesh layer first, on its own: whether it shows anything decides
  // whether the background can be kept.
  bool meshDrawn = false;
  // Tells a layer that stayed empty from a canvas that offers no layers. Both leave meshDrawn
  // false, but just the second needs the mesh drawn directly further down.
  bool layered = false;
  if (blended) {
    if (std::unique_ptr<Canvas> layer = ClearLayer(canvas)) {
      layered = true;
      TouchCanvas touch(*layer);
      DrawMesh(CS, touch);
      meshDrawn = touch.touched;
      // An untouched layer is still clean, which spares the next ClearLayer a full refill.
      if (meshDrawn) layerClean_ = false;
    }
  }

  // The values the background is compared by. A new setting that changes the background's pixels
  // must be added here, or the old image stays on screen.
  const BackView view{w, h, zoomX, zoomY, aspectX, aspectY, originX, originY, doc.pixelScale,
                       panX, panY, step, isBitmap, blended};
  std::vector<std::uint8_t> key;
  if (isBitmap) BackKey(key);
  bool kept = false;
  std::unique_ptr<Canvas> back;
  // A visible mesh follows the grid's points, so a background containing it is neither looked up
  // nor kept.
  if (!meshDrawn) {
    if (backBitmap_.Width() != w || backBitmap_.Height() != h) {
      backBitmap_.SetSize(w, h);
      backValid_ = false;
    }
    if (backValid_ && view == backView_ && key == backKey_) {
      canvas.CopyBitmap(backBitmap_, 0, 0);
      kept = true;
    } else {
      // May be null; the background is then painted straight onto the canvas, and backValid_ stays
      // false so that the next redraw paints it again.
      back = canvas.CanvasOn(backBitmap_);
    }
  }

  if (!kept) {
    // Cleared before painting and set again after the finished copy, so a half-painted bitmap is
    // never taken for a valid one.
    backValid_ = false;
    Canvas& target = back ? *back : canvas;
    target.SetPen(kWhite);
    target.SetBrush(kWhite);
    target.Rectangle(0, 0, w + 1, h + 1);
    if (isBitmap) DrawBack(target);
    if (blended) {
      if (meshDrawn) {
        // Has to come before the View Grid's ClearLayer, which erases the mesh from the shared
        // bitmap.
        BlendLayer(target, 16);
      } else if (!layered) {
        target.SetPen(0);
        target.SetBrush(0);
        DrawMesh(CS, target);  // a canvas without layers: drawn as it stands
      }
      if (step > 0) {
        if (std::unique_ptr<Canvas> layer = ClearLayer(canvas)) {
          DrawGridLines(*layer, 0xC0C0C0);
          // The drawing canvas is released before BlendLayer reads and rewrites the bitmap's bytes
          // directly.
          layer.reset();
          layerClean_ = false;
          BlendLayer(target, 128);
        } else {
          DrawGridLines(target, 0xC0C0C0);
        }
      }
    } else if (step > 0) {
      DrawGridLines(target, 0xE0E0E0);
    }
    if (back) {
      back.reset();
      canvas.CopyBitmap(backBitmap_, 0, 0);
      backView_ = view;
      backKey_ = std::move(key);
      backValid_ = true;
    }
  }

  DrawAxes(canvas);
  DrawPoints(CS, canvas);
  DrawRange(CS, canvas);
}

// Hands out a canvas on the shared layer, white with alpha 0, with black pen and brush. Whoever
// draws on it must set layerClean_ to false afterwards, since this call sets it to true. Returns
// null when the view cannot make such a canvas.
std::unique_ptr<Canvas> GridEditor::ClearLayer(Canvas& view) {
  const int w = std::max(view.Width(), 0), h = std::max(view.Height(), 0);
  if (LayerBitmap.Width() != w || LayerBitmap.Height() != h) {
    LayerBitmap.SetSize(w, h);
    layerClean_ = false;
  }
  if (!layerClean_) {
    LayerBitmap.Fill(255, 255, 255, 0);
    layerClean_ = true;
  }
  std::unique_ptr<Canvas> layer = view.CanvasOn(LayerBitmap);
  if (layer) {
    layer->SetPen(0);
    layer->SetBrush(0);
  }
  return layer;
}

// Rebuilds alpha from colour: white becomes transparent, anything else opaque, so white drawn on a
// layer disappears. A #C0C0C0 line at opacity 128 over white gives 255 - 63 * 128 / 255, about
// 223, close to the #E0E0E0 (224) of the simple redraw.
void GridEditor::BlendLayer(Canvas& view, int opacity) {
  // A pixel at a time as one 32-bit word; the masks are built from bytes,
  // so the word's byte order does not matter.
  static constexpr std::uint8_t kColourBytes[4] = {255, 255, 255, 0}, kAlphaBytes[4] = {0, 0, 0, 255};
  std::uint32_t colourMask, alphaMask;
  std::memcpy(&colourMask, kColourBytes, 4);
  std::memcpy(&alphaMask, kAlphaBytes, 4);
  bool any = false;
  const std::size_t n = static_cast<std::size_t>(LayerBitmap.Width()) * LayerBitmap.Height();
  std::uint8_t* bits = LayerBitmap.Bits();
  for (std::size_t k = 0; k < n; ++k) {
    std::uint32_t v;
    std::memcpy(&v, bits + k * 4, 4);
    const std::uint32_t colour = v & colourMask;
    const bool white = colour == colourMask;
    v = white ? colour : (colour | alphaMask);
    std::memcpy(bits + k * 4, &v, 4);
    any |= !white;
  }
  if (!any) return;  // a white layer leaves the view as it is
  view.DrawLayer(LayerBitmap, 0, 0, opacity);
}

// ---- Layers ----

void GridEditor::DrawGridLines(Canvas& canvas, Color colour) {
  const int g = settings().ViewGridStep;
  if (g <= 0) return;
  canvas.SetPen(colour);
  const int n = 256 / g;
  for (int k = 0; k <= n; ++k) {
    // Maps steps of 0..255 to -1..1 and pins the last line to the edge. With g = 16, k = 16 would
    // give 512 / 255 - 1 = 1.008, just outside the range.
    const double a = k < n ? k * g * 2 / 255.0 - 1 : 1.0;
    const Point p0 = ViewPosToScreen({a, -1}), p1 = ViewPosToScreen({a, 1});
    canvas.Line(p0.x, p0.y, p1.x, p1.y);
  }
  for (int k = 0; k <= n; ++k) {
    const double a = k < n ? k * g * 2 / 255.0 - 1 : 1.0;
    const Point p0 = ViewPosToScreen({-1, a}), p1 = ViewPosToScreen({1, a});
    canvas.Line(p0.x, p0.y, p1.x, p1.y);
  }
}

void GridEditor::DrawAxes(Canvas& canvas) {
  static constexpr struct {
    double x, y, z;
    Color colour;
  } kAxes[] = {{1.2, 0, 0, 0xFF0000}, {-1.2, 0, 0, 0x990000}, {0, 1.2, 0, 0x00FF00},
               {0, -1.2, 0, 0x009900}, {0, 0, 1.2, 0x0000FF}, {0, 0, -1.2, 0x000099}};
  // The axes reach 1.2, past the -1..1 range points are clamped to, so their ends stick out; the
  // negative halves are darker. An axis whose ends fall on the same pixel sets nothing, because
  // Line leaves out its end point.
  const Point o = PointToScreen({0, 0, 0});
  for (const auto& a : kAxes) {
    canvas.SetPen(a.colour);
    const Point p = PointToScreen({a.x, a.y, a.z});
    canvas.Line(o.x, o.y, p.x, p.y);
  }
}

// The level-of-detail quads, filled with the canvas's pen and brush:
//
//   (bi L, bj L) ---- ((bi+1) L, bj L)
//        |                  |
//   (bi L, (bj+1) L) - ((bi+1) L, (bj+1) L)
void GridEditor::DrawMesh(ControlGrid& CS, Canvas& canvas) {
  // At least 1, as L is a divisor below. Rows or columns that do not fill a whole quad are left
  // out: 34 rows at L = 8 give 33 / 8 = 4 quads, ending at row 32. An L larger than the grid draws
  // nothing.
  const int L = std::max(settings().ViewLevel, 1);
  const int nj = (CS.rows - 1) / L, ni = (CS.columns - 1) / L;
  for (int bj = 0; bj < nj; ++bj)
    for (int bi = 0; bi < ni; ++bi) {
      const Point q[4] = {PointToScreen(CS.P(bi * L, bj * L)), PointToScreen(CS.P((bi + 1) * L, bj * L)),
                           PointToScreen(CS.P((bi + 1) * L, (bj + 1) * L)), PointToScreen(CS.P(bi * L, (bj + 1) * L))};
      canvas.Polygon(q, 4);
    }
}

void GridEditor::DrawRange(ControlGrid& CS, Canvas& canvas) {
  if (CS.Count < 2) return;
  const int P = PointerPixels();
  const RangeCorners& rg = ed().rangeBox;
  // Taken in order around the box, r00, r01, r11, r10, so the outline does not cross itself.
  const Point a = ViewPosToScreen(rg.r00), b = ViewPosToScreen(rg.r01), c = ViewPosToScreen(rg.r11), d = ViewPosToScreen(rg.r10);
  const Point p = ViewPosToScreen(rg.pivot);
  canvas.SetPen(0x808080, Px(3));
  canvas.SetBrushClear();
  const Point outline[5] = {a, b, c, d, a};
  canvas.Polyline(outline, 5);
  // The extra 1 makes up for the excluded end pixel and keeps both arms of the cross equally long.
  canvas.Line(p.x - 5 * P, p.y, p.x + 5 * P + 1, p.y);
  canvas.Line(p.x, p.y - 5 * P, p.x, p.y + 5 * P + 1);
  canvas.SetPen(0x000000);
  canvas.SetBrush(kWhite);
  // Corner and pivot handles are 2P + 1 pixels wide and centred on their pixel; the edge handles
  // below are 2P wide. For P = 3 that is 7 against 6.
  auto big = [&](Point q) { canvas.Rectangle(q.x - P, q.y - P, q.x + P + 1, q.y + P + 1); };
  auto mid = [&](Point u, Point v) {
    const int x = RoundEven((u.x + v.x) / 2.0), y = RoundEven((u.y + v.y) / 2.0);
    canvas.Rectangle(x - P, y - P, x + P, y + P);
  };
  // Later handles cover earlier ones, so the pivot lies beneath the others and r11 ends on top
  // when the box collapses.
  big(p);
  mid(a, b);
  mid(b, c);
  mid(c, d);
  mid(d, a);
  big(a);
  big(b);
  big(d);
  big(c);
}

// ---- Markers ----

void GridEditor::DrawMarker(Canvas& canvas, Color c, bool locked, bool selected, int group, bool square, int x,
                         int y) {
  // The group ring spans 2P + 1 pixels and the marker inside it 2P - 1, so neither hides the other
  // and both fit the prepared picture. A group of -1 has no ring. A lock decides the fill before
  // the selection does.
  const int P = PointerPixels();
  auto shape = [&](int x0, int y0, int x1, int y1) {
    if (square)
      canvas.Rectangle(x0, y0, x1, y1);
    else
      canvas.Ellipse(x0, y0, x1, y1);
  };
  if (group != -1) {
    canvas.SetBrushClear();
    canvas.SetPen(GroupColor(group));
    shape(x - P, y - P, x + P + 1, y + P + 1);
  }
  canvas.SetPen(c);
  if (locked)
    canvas.SetBrush(selected ? 0xFFFF00 : 0x00FFFF);
  else if (selected)
    canvas.SetBrush(c);
  else
    canvas.SetBrushClear();
  shape(x - P + 1, y - P + 1, x + P, y + P);
}

void GridEditor::DrawMarkers(Canvas& canvas, const std::vector<Marker>& markers) {
  const int P = PointerPixels();
  // The pictures are sized by P, so a new pointer size discards them.
  if (P != markerP_) {
    markerPictures_.clear();
    markerP_ = P;
  }
  std::vector<const Bitmap*> pictures;
  std::vector<Point> at;
  pictures.reserve(markers.size());
  at.reserve(markers.size());
  for (const Marker& m : markers) {
    // 0 stands for no group and 1..11 for the colours of GroupColor; groups 0 and 11 therefore
    // share a picture.
    const int g = m.group == -1 ? 0 : ((m.group % 11) + 11) % 11 + 1;
    // The flags take bits 0..2, g bits 3..6 and the colour the bits from 8 up, so the fields
    // cannot overlap. Red, group 4 (g = 5), selected: 0xFF000000 + 40 + 2 = 0xFF00002A.
    const std::uint64_t kind = (static_cast<std::uint64_t>(m.colour & 0xFFFFFF) << 8) | (g << 3) |
                               (m.locked ? 4u : 0u) | (m.selected ? 2u : 0u) | (m.square ? 1u : 0u);
    auto it = markerPictures_.find(kind);
    if (it == markerPictures_.end()) {
      Bitmap pic(2 * P + 1, 2 * P + 1);
      pic.Fill(0, 0, 0, 0);
      std::unique_ptr<Canvas> pc = canvas.CanvasOn(pic);
      if (!pc) {  // no prepared pictures on this canvas: one by one
        // Starts over from the first marker; nothing has been stamped yet, so none is drawn twice.
        for (const Marker& n : markers)
          DrawMarker(canvas, n.colour, n.locked, n.selected, n.group, n.square, n.at.x, n.at.y);
        return;
      }
      DrawMarker(*pc, m.colour, m.locked, m.selected, m.group, m.square, P, P);
      // The canvas draws on pic, so it must be gone before pic is moved into the cache.
      pc.reset();
      it = markerPictures_.emplace(kind, std::move(pic)).first;
    }
    // Keeps the address of a cached picture while more are added, so the container must not move
    // its elements as it grows.
    pictures.push_back(&it->second);
    at.push_back({m.at.x - P, m.at.y - P});
  }
  canvas.Stamp(pictures.data(), at.data(), static_cast<int>(pictures.size()));
}

}  // namespace zolt
