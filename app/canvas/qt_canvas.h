#pragma once
// The engine's canvas over a QImage, drawn with QPainter (no antialiasing).
//
// The raster rules are the canvas interface's (canvas.h): line end pixels
// excluded, rectangles and ellipses cover x0 .. x1 - 1, y0 .. y1 - 1.
// Coordinates far outside the image are clipped before they reach the
// painter, so any int is safe. On images of 32 bits per pixel the grey
// pictures, stamps and bitmap copies are written straight into the image's
// memory (same pixels as the painter would give, much less work).
#include <QFont>
#include <QImage>
#include <QPainter>
#include <memory>
#include <vector>

#include "bitmap.h"
#include "canvas.h"

namespace zolt {

// An engine bitmap seen as a QImage, without a copy: Format_ARGB32 over the
// bitmap's own memory (bytes blue, green, red, alpha on little-endian
// machines). The image is valid while the bitmap keeps its size.
QImage WrapBitmap(Bitmap& bitmap);
QImage WrapBitmap(const Bitmap& bitmap);  // read-only
// An 8-bit alpha image seen as a QImage (Format_Alpha8), without a copy:
// painting on it with any opaque colour writes 255, a clear image stays 0.
QImage WrapAlpha(Bitmap8& bitmap);

class QtCanvas : public Canvas {
 public:
  // Draws on `image` (kept by reference; it must outlive the canvas and keep
  // its size). A null or 0 x 0 image gives a canvas that draws nothing.
  explicit QtCanvas(QImage& image);
  ~QtCanvas() override;

  int Width() const override { return w_; }
  int Height() const override { return h_; }

  void SetPen(Color colour, int width = 1, PenStyle style = PenStyle::Solid,
              PenMode mode = PenMode::Copy) override;
  void SetBrush(Color colour) override;
  void SetBrushClear() override;

  void Line(int x0, int y0, int x1, int y1) override;
  void Polyline(const Point* points, int count) override;
  void Polygon(const Point* points, int count) override;
  void Rectangle(int x0, int y0, int x1, int y1) override;
  void Ellipse(int x0, int y0, int x1, int y1) override;

  void StretchGrey(const std::uint8_t* pixels, int w, int h, int stride, int x0, int y0, int x1,
                   int y1) override;
  void DrawLayer(const Bitmap& layer, int x, int y, int opacity) override;

  void SetFont(int height, Color colour = 0) override;
  int TextWidth(const std::string& text) override;
  void TextOut(int x, int y, const std::string& text) override;

  std::unique_ptr<Canvas> CanvasOn(Bitmap& bitmap) override;
  void Stamp(const Bitmap* const* pictures, const Point* at, int count) override;
  void CopyBitmap(const Bitmap& bitmap, int x, int y) override;

 private:
  // The image's pixels as 32-bit words when it has 32 bits per pixel (ARGB32,
  // premultiplied ARGB32 or RGB32: an opaque colour is 0xFFRRGGBB in each).
  std::uint32_t* Row(int y) const { return reinterpret_cast<std::uint32_t*>(bits_ + static_cast<std::size_t>(y) * bpl_); }
  bool Direct() const { return bits_ != nullptr && bpp_ == 4; }
  // One-pixel lines are set straight into the memory of 32-bit and alpha images.
  bool DirectLines() const { return bits_ != nullptr && penWidth_ == 1; }
  // A one-pixel line without its end pixel; `dot` counts the pixels of a
  // dotted pen along a polyline.
  void ThinLine(int x0, int y0, int x1, int y1, long long& dot);
  void Plot(int x, int y);
  bool Active() const { return painter_ != nullptr; }
  // Whether (x, y) lies so far out that the painter should not see it.
  bool Far(long long x, long long y) const;
  void ClippedLine(long long x0, long long y0, long long x1, long long y1);
  void XorRectangle(int x0, int y0, int x1, int y1);
  void ApplyPen();

  QImage& image_;
  std::unique_ptr<QPainter> painter_;
  int w_ = 0, h_ = 0;
  std::uint8_t* bits_ = nullptr;
  qsizetype bpl_ = 0;
  int bpp_ = 0;  // bytes per pixel of bits_: 4, or 1 for an alpha image
  Color pen_ = 0;
  int penWidth_ = 1;
  PenStyle penStyle_ = PenStyle::Solid;
  PenMode penMode_ = PenMode::Copy;
  bool brushClear_ = false;
  Color brush_ = 0xFFFFFF;
  bool premultiplied_ = false;  // the image is ARGB32_Premultiplied
  Color font_ = 0;
  int fontHeight_ = 0;
  QFont qfont_;
  std::vector<QPoint> pts_;  // points handed to the painter
};

}  // namespace zolt
