#pragma once
// The surface the views draw on.
//
// The engine draws the edit view, the sculpt map view and the preview's grid
// overlay through this interface only; the window implements it over its own
// painter (app/), tests over an image or a recorder.
//
// Coordinates are pixels, x to the right, y downwards, (0, 0) the top-left
// pixel. The primitives follow the classic raster rules:
//   - Line(x0, y0, x1, y1) sets the pixels from (x0, y0) up to, but not
//     including, (x1, y1); Polyline joins its points the same way.
//   - Rectangle(x0, y0, x1, y1) and Ellipse(x0, y0, x1, y1) cover the pixels
//     x0 .. x1 - 1 and y0 .. y1 - 1: the right and bottom edges are exclusive.
//     The outline is drawn with the pen, the inside filled with the brush.
//   - Polygon fills with the brush and outlines with the pen.
// Everything is clipped to the surface: any coordinates are safe.
#include <cstdint>
#include <memory>
#include <string>

namespace zolt {

class Bitmap;

// A pixel position of the view (x to the right, y downwards).
struct Point {
  int x = 0;
  int y = 0;
  friend bool operator==(const Point&, const Point&) = default;
};

// A sub-pixel position, for renderers that place primitives between pixels.
struct PointF {
  float x = 0;
  float y = 0;
};

// A colour as 0xRRGGBB.
using Color = std::uint32_t;
constexpr Color RGBColor(int r, int g, int b) {
  return (static_cast<Color>(r & 255) << 16) | (static_cast<Color>(g & 255) << 8) |
         static_cast<Color>(b & 255);
}
constexpr int ColorR(Color c) { return (c >> 16) & 255; }
constexpr int ColorG(Color c) { return (c >> 8) & 255; }
constexpr int ColorB(Color c) { return c & 255; }

enum class PenStyle { Solid, Dot };
// Copy replaces the pixels; Xor inverts the bits the pen colour sets (so a
// white pen drawn twice leaves the surface as it was).
enum class PenMode { Copy, Xor };

class Canvas {
 public:
  virtual ~Canvas() = default;
  // Size of the surface in pixels.
  virtual int Width() const = 0;
  virtual int Height() const = 0;

  // Pen for lines and outlines. Width in pixels (at least 1).
  virtual void SetPen(Color colour, int width = 1, PenStyle style = PenStyle::Solid,
                      PenMode mode = PenMode::Copy) = 0;
  // Brush for the insides of rectangles, ellipses and polygons.
  virtual void SetBrush(Color colour) = 0;
  virtual void SetBrushClear() = 0;

  virtual void Line(int x0, int y0, int x1, int y1) = 0;
  virtual void Polyline(const Point* points, int count) = 0;
  virtual void Polygon(const Point* points, int count) = 0;
  virtual void Rectangle(int x0, int y0, int x1, int y1) = 0;
  virtual void Ellipse(int x0, int y0, int x1, int y1) = 0;

  // An 8-bit grey picture (w x h bytes, rows `stride` bytes apart, row 0 at
  // the top) stretched onto the rectangle x0 .. x1 - 1, y0 .. y1 - 1 without
  // smoothing: each source pixel becomes a block of equal pixels.
  virtual void StretchGrey(const std::uint8_t* pixels, int w, int h, int stride, int x0, int y0,
                           int x1, int y1) = 0;
  // A 32-bit layer (bytes blue, green, red, alpha) drawn over the surface at
  // (x, y): each pixel is mixed in with its own alpha times opacity / 255.
  virtual void DrawLayer(const Bitmap& layer, int x, int y, int opacity) = 0;

  // Text on a transparent background, in a font whose line height is
  // `height` pixels, in the given colour (black unless set). TextOut places
  // the top-left corner of the text's line box.
  virtual void SetFont(int height, Color colour = 0) = 0;
  virtual int TextWidth(const std::string& text) = 0;
  virtual void TextOut(int x, int y, const std::string& text) = 0;

  // ---- Batch forms and off-screen drawing (optional) ----
  // The bodies here are built from the primitives above; a canvas overrides
  // them when it can do the same faster.

  // A canvas of the same kind drawing on `bitmap` (its size), for layers and
  // prepared pictures; it draws with the same raster rules, opaque colours
  // giving alpha 255. Null when this canvas cannot make one: the caller then
  // draws straight onto this canvas.
  virtual std::unique_ptr<Canvas> CanvasOn(Bitmap& bitmap);
  // Small prepared pictures stamped in order: pictures[k] with its top-left
  // pixel at at[k], mixed in like DrawLayer at full opacity (a pixel of alpha
  // 0 leaves the surface as it was, one of alpha 255 replaces it).
  virtual void Stamp(const Bitmap* const* pictures, const Point* at, int count);
  // An opaque bitmap (every alpha 255) copied onto the surface at (x, y).
  virtual void CopyBitmap(const Bitmap& bitmap, int x, int y);
};

// A canvas that passes every call on to another, batch forms included; a
// derived class overrides the calls it watches or changes.
class ForwardCanvas : public Canvas {
 public:
  explicit ForwardCanvas(Canvas& target) : target_(target) {}
  int Width() const override { return target_.Width(); }
  int Height() const override { return target_.Height(); }
  void SetPen(Color c, int w, PenStyle s, PenMode m) override { target_.SetPen(c, w, s, m); }
  void SetBrush(Color c) override { target_.SetBrush(c); }
  void SetBrushClear() override { target_.SetBrushClear(); }
  void Line(int x0, int y0, int x1, int y1) override { target_.Line(x0, y0, x1, y1); }
  void Polyline(const Point* p, int n) override { target_.Polyline(p, n); }
  void Polygon(const Point* p, int n) override { target_.Polygon(p, n); }
  void Rectangle(int x0, int y0, int x1, int y1) override { target_.Rectangle(x0, y0, x1, y1); }
  void Ellipse(int x0, int y0, int x1, int y1) override { target_.Ellipse(x0, y0, x1, y1); }
  void StretchGrey(const std::uint8_t* p, int w, int h, int s, int x0, int y0, int x1, int y1) override {
    target_.StretchGrey(p, w, h, s, x0, y0, x1, y1);
  }
  void DrawLayer(const Bitmap& l, int x, int y, int o) override { target_.DrawLayer(l, x, y, o); }
  void SetFont(int h, Color c) override { target_.SetFont(h, c); }
  int TextWidth(const std::string& t) override { return target_.TextWidth(t); }
  void TextOut(int x, int y, const std::string& t) override { target_.TextOut(x, y, t); }
  std::unique_ptr<Canvas> CanvasOn(Bitmap& b) override { return target_.CanvasOn(b); }
  void Stamp(const Bitmap* const* p, const Point* at, int n) override { target_.Stamp(p, at, n); }
  void CopyBitmap(const Bitmap& b, int x, int y) override { target_.CopyBitmap(b, x, y); }

 protected:
  Canvas& target_;
};

inline std::unique_ptr<Canvas> Canvas::CanvasOn(Bitmap&) { return nullptr; }
inline void Canvas::Stamp(const Bitmap* const* pictures, const Point* at, int count) {
  for (int k = 0; k < count; ++k) DrawLayer(*pictures[k], at[k].x, at[k].y, 255);
}
inline void Canvas::CopyBitmap(const Bitmap& bitmap, int x, int y) { DrawLayer(bitmap, x, y, 255); }

}  // namespace zolt
