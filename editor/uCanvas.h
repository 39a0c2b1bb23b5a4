#pragma once
// The surface the edit view draws on.
//
// The engine draws its layers through this interface only; the window
// implements it over its own painter, tests over a recorder or an image.
// Only the size is needed so far (the view arithmetic of a redraw); the
// drawing primitives join it together with the layers that use them.
namespace zolt {

// A pixel position of the view (x to the right, y downwards).
struct TPoint {
  int x = 0;
  int y = 0;
  friend bool operator==(const TPoint&, const TPoint&) = default;
};

// A sub-pixel position, for renderers that place primitives between pixels.
struct TPointF {
  float x = 0;
  float y = 0;
};

class TCanvas {
 public:
  virtual ~TCanvas() = default;
  // Size of the view in pixels.
  virtual int Width() const = 0;
  virtual int Height() const = 0;
};

}  // namespace zolt
