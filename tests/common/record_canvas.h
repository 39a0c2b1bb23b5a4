/*
 * Setters only change the current pen, brush and font; drawing calls go through Add, which appends
 * a snapshot of that state and the call's coordinates to ops. Later setter calls therefore leave
 * earlier records as they were. A test lets a view draw, then reads ops in call order or picks one
 * kind with Of.
 */
#pragma once
// A canvas that records what is drawn on it, with the pen, brush and font in
// force at each call, for tests that check what a view draws without pixels.
#include <string>
#include <vector>

#include "canvas.h"

namespace zolt {

class RecordCanvas : public Canvas {
 public:
  enum Kind { kLine, kPolyline, kPolygon, kRectangle, kEllipse, kStretchGrey, kLayer, kText };
  struct Op {
    Kind kind;
    // For kPolyline and kPolygon, x0 and y0 are the first point and x1 is the point count: 3
    // points from (5, 7) give 5, 7, 3, 0.
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    Color pen = 0;
    int penWidth = 1;
    PenMode penMode = PenMode::Copy;
    bool brushClear = false;
    Color brush = 0;
    int fontHeight = 0;
    Color fontColour = 0;
    std::string text;
  };

  RecordCanvas(int w = 600, int h = 400) : w_(w), h_(h) {}
  int Width() const override { return w_; }
  int Height() const override { return h_; }
  // The style is dropped, so lines differing only in style leave equal records.
  void SetPen(Color colour, int width, PenStyle, PenMode mode) override {
    pen_ = colour;
    penWidth_ = width;
    penMode_ = mode;
  }
  void SetBrush(Color colour) override {
    brush_ = colour;
    brushClear_ = false;
  }
  // brush_ keeps its last colour, so check brushClear before trusting a record's brush.
  void SetBrushClear() override { brushClear_ = true; }
  void Line(int x0, int y0, int x1, int y1) override { Add(kLine, x0, y0, x1, y1); }
  void Polyline(const Point* p, int n) override { Add(kPolyline, n > 0 ? p[0].x : 0, n > 0 ? p[0].y : 0, n, 0); }
  void Polygon(const Point* p, int n) override { Add(kPolygon, n > 0 ? p[0].x : 0, n > 0 ? p[0].y : 0, n, 0); }
  void Rectangle(int x0, int y0, int x1, int y1) override { Add(kRectangle, x0, y0, x1, y1); }
  void Ellipse(int x0, int y0, int x1, int y1) override { Add(kEllipse, x0, y0, x1, y1); }
  void StretchGrey(const std::uint8_t*, int, int, int, int x0, int y0, int x1, int y1) override {
    Add(kStretchGrey, x0, y0, x1, y1);
  }
  void DrawLayer(const Bitmap&, int x, int y, int) override { Add(kLayer, x, y, 0, 0); }
  void SetFont(int height, Color colour) override {
    fontHeight_ = height;
    fontColour_ = colour;
  }
  // Every character is 6 pixels wide.
  int TextWidth(const std::string& text) override { return static_cast<int>(text.size()) * 6; }
  void TextOut(int x, int y, const std::string& text) override {
    // "abc" at (10, 20) with font height 12 gives the box 10, 20, 28, 32.
    Add(kText, x, y, x + TextWidth(text), y + fontHeight_);
    ops.back().text = text;
  }

  // The recorded calls of one kind.
  std::vector<Op> Of(Kind kind) const {
    std::vector<Op> r;
    for (const Op& o : ops)
      if (o.kind == kind) r.push_back(o);
    return r;
  }

  std::vector<Op> ops;

 private:
  void Add(Kind kind, int x0, int y0, int x1, int y1) {
    // The values are matched by position, so their order must follow Op's fields.
    ops.push_back(Op{kind, x0, y0, x1, y1, pen_, penWidth_, penMode_, brushClear_, brush_, fontHeight_, fontColour_, {}});
  }
  int w_, h_;
  Color pen_ = 0;
  int penWidth_ = 1;
  PenMode penMode_ = PenMode::Copy;
  bool brushClear_ = false;
  Color brush_ = 0xFFFFFF;
  int fontHeight_ = 0;
  Color fontColour_ = 0;
};

}  // namespace zolt
