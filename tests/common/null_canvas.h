#pragma once
// A canvas of a given size that draws nothing, for tests of the view
// arithmetic and the gestures.
#include "canvas.h"

namespace zolt {

class NullCanvas : public Canvas {
 public:
  NullCanvas(int w = 600, int h = 400) : w_(w), h_(h) {}
  int Width() const override { return w_; }
  int Height() const override { return h_; }
  void SetPen(Color, int, PenStyle, PenMode) override {}
  void SetBrush(Color) override {}
  void SetBrushClear() override {}
  void Line(int, int, int, int) override {}
  void Polyline(const Point*, int) override {}
  void Polygon(const Point*, int) override {}
  void Rectangle(int, int, int, int) override {}
  void Ellipse(int, int, int, int) override {}
  void StretchGrey(const std::uint8_t*, int, int, int, int, int, int, int) override {}
  void DrawLayer(const Bitmap&, int, int, int) override {}
  void SetFont(int, Color) override {}
  int TextWidth(const std::string& text) override { return static_cast<int>(text.size()) * 6; }
  void TextOut(int, int, const std::string&) override {}

 private:
  int w_, h_;
};

}  // namespace zolt
