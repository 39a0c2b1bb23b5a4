// Pixels of the QPainter canvas: the raster rules of the canvas interface,
// the exclusive-or pen, pictures and layers, and coordinates far outside.
#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <vector>

#include "qt_canvas.h"

namespace zolt {
namespace {

constexpr QRgb kWhite = 0xFFFFFFFF;
constexpr QRgb kBlack = 0xFF000000;

// A new QImage holds undefined pixels, so the fill is needed before anything counts as ink. The
// raw value is opaque white in each of the 32-bit formats the tests pass.
QImage White(int w, int h, QImage::Format f = QImage::Format_ARGB32) {
  QImage im(w, h, f);
  im.fill(kWhite);
  return im;
}

// The set pixels (not white) of an image, as "x,y" pairs in row order.
std::vector<QPoint> Ink(const QImage& im) {
  // Only white counts as empty, so this needs an image that started white, and a shape drawn in
  // white leaves no trace here. A pixel that differs in one channel alone, even slightly, counts
  // as set.
  std::vector<QPoint> r;
  for (int y = 0; y < im.height(); ++y)
    for (int x = 0; x < im.width(); ++x)
      if (im.pixel(x, y) != kWhite) r.emplace_back(x, y);
  return r;
}

// Joins a 1 x 1 rectangle for each point. The null QRect at the start adds nothing to the union,
// so an empty list gives an empty rectangle. right() and bottom() name the last pixel set, not the
// one after it.
QRect Bounds(const std::vector<QPoint>& pts) {
  QRect r;
  for (const QPoint& p : pts) r |= QRect(p, QSize(1, 1));
  return r;
}

// ---- Raster rules ----

struct LineCase {
  // Becomes the test's name suffix, so it has to be unique in its suite and made of letters and
  // digits.
  const char* name;
  int x0, y0, x1, y1;
  // Equals the larger of the two distances: "steep" goes 2 across and 10 down, so it sets 10
  // pixels, one per row.
  int pixels;  // pixels set: the end pixel is not
};

class CanvasLine : public ::testing::TestWithParam<LineCase> {};

TEST_P(CanvasLine, SetsTheStartButNotTheEndPixel) {
  const LineCase& c = GetParam();
  // The same counts must hold in each format; the colours compared are opaque, so premultiplying
  // does not change them.
  for (const QImage::Format f : {QImage::Format_ARGB32, QImage::Format_RGB32, QImage::Format_ARGB32_Premultiplied}) {
    QImage im = White(20, 20, f);
    {
      // The inner block ends the canvas before the image is read.
      QtCanvas cv(im);
      cv.SetPen(0);
      cv.Line(c.x0, c.y0, c.x1, c.y1);
    }
    // For "none" the start is also the end, so the end rule wins and the pixel stays white.
    EXPECT_EQ(im.pixel(c.x0, c.y0), c.pixels > 0 ? kBlack : kWhite);
    EXPECT_EQ(im.pixel(c.x1, c.y1), kWhite);
    EXPECT_EQ(static_cast<int>(Ink(im).size()), c.pixels);
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, CanvasLine,
                         ::testing::Values(LineCase{"right", 2, 3, 9, 3, 7}, LineCase{"left", 9, 3, 2, 3, 7},
                                           LineCase{"down", 4, 1, 4, 15, 14}, LineCase{"diagonal", 1, 1, 6, 6, 5},
                                           LineCase{"steep", 2, 2, 4, 12, 10}, LineCase{"none", 5, 5, 5, 5, 0}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(CanvasRaster, PolylineJoinsItsPointsAndLeavesTheLastPixel) {
  QImage im = White(20, 20);
  {
    QtCanvas cv(im);
    cv.SetPen(0);
    const Point p[] = {{2, 2}, {10, 2}, {10, 8}, {4, 8}};
    cv.Polyline(p, 4);
  }
  // The segments set x = 2 .. 9, then y = 2 .. 7, then x = 10 down to 5. Each join is left out by
  // the segment that ends there and set by the one that starts there, so no pixel is counted
  // twice.
  EXPECT_EQ(Ink(im).size(), 8u + 6u + 6u);
  EXPECT_EQ(im.pixel(10, 2), kBlack);  // the joins are set
  EXPECT_EQ(im.pixel(10, 8), kBlack);
  EXPECT_EQ(im.pixel(4, 8), kWhite);   // the last point is not
}

struct BoxCase {
  const char* name;
  int x0, y0, x1, y1;
  bool ellipse;
};

class CanvasBox : public ::testing::TestWithParam<BoxCase> {};

// Rectangles and ellipses cover x0 .. x1 - 1, y0 .. y1 - 1 and touch every edge of it.
TEST_P(CanvasBox, CoversTheCornersRightAndBottomExclusive) {
  const BoxCase& c = GetParam();
  QImage im = White(24, 24);
  {
    QtCanvas cv(im);
    cv.SetPen(0);
    cv.SetBrush(0xFF0000);
    if (c.ellipse)
      cv.Ellipse(c.x0, c.y0, c.x1, c.y1);
    else
      cv.Rectangle(c.x0, c.y0, c.x1, c.y1);
  }
  // The corners may come in either order, so they are sorted first. QRect takes its second point
  // as inside, hence the - 1: "rectSwapped" (10, 12, 3, 4) must cover x = 3 .. 9 and y = 4 .. 11,
  // just like "rect".
  const QRect want(QPoint(std::min(c.x0, c.x1), std::min(c.y0, c.y1)), QPoint(std::max(c.x0, c.x1) - 1, std::max(c.y0, c.y1) - 1));
  EXPECT_EQ(Bounds(Ink(im)), want);
  // The inside is the brush, the outline the pen.
  EXPECT_EQ(im.pixel(want.center()), 0xFFFF0000);
  // Looks at the middle of the top edge, since an ellipse touches its box there but leaves the
  // corners empty.
  EXPECT_EQ(im.pixel(want.center().x(), want.top()), kBlack);
}

INSTANTIATE_TEST_SUITE_P(Cases, CanvasBox,
                         ::testing::Values(BoxCase{"rect", 3, 4, 10, 12, false}, BoxCase{"rectSwapped", 10, 12, 3, 4, false},
                                           BoxCase{"square7", 5, 5, 12, 12, false}, BoxCase{"ellipse", 3, 4, 14, 12, true},
                                           BoxCase{"circle5", 6, 6, 11, 11, true}, BoxCase{"circle7", 6, 6, 13, 13, true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(CanvasRaster, ClearBrushLeavesTheInside) {
  QImage im = White(20, 20);
  {
    QtCanvas cv(im);
    cv.SetPen(0x0000FF);
    cv.SetBrushClear();
    cv.Rectangle(2, 2, 10, 10);
  }
  EXPECT_EQ(im.pixel(5, 5), kWhite);
  EXPECT_EQ(im.pixel(9, 9), 0xFF0000FF);
  // The outline of the 8 x 8 square from 2 to 9: 4 * 8 sides less the 4 corners counted twice.
  EXPECT_EQ(Ink(im).size(), 28u);
}

// ---- Exclusive-or pen ----

TEST(CanvasXor, DottedRectangleTwiceRestoresThePicture) {
  for (const QImage::Format f : {QImage::Format_ARGB32, QImage::Format_RGB32, QImage::Format_ARGB32_Premultiplied}) {
    QImage im(40, 30, f);
    // Red changes with the column and green with the row, and both stay below 256 (39 * 6 = 234,
    // 29 * 8 = 232), so a change at a wrong place shows.
    for (int y = 0; y < 30; ++y)
      for (int x = 0; x < 40; ++x) im.setPixel(x, y, qRgb(x * 6, y * 8, (x * y) & 255));
    // A deep copy, so that drawing through the canvas cannot reach the picture compared with.
    const QImage before = im.copy();
    QtCanvas cv(im);
    // Exclusive-or with white flips the colour bits and a second pass flips them back. The alpha
    // byte has to stay as it was, which is why the masks below are 0x00FFFFFF.
    cv.SetPen(0xFFFFFF, 1, PenStyle::Dot, PenMode::Xor);
    cv.SetBrushClear();
    cv.Rectangle(5, 4, 31, 22);
    EXPECT_NE(im, before);
    // Every second pixel of the outline is inverted, the corner included.
    EXPECT_EQ(im.pixel(5, 4), before.pixel(5, 4) ^ 0x00FFFFFF);
    EXPECT_EQ(im.pixel(6, 4), before.pixel(6, 4));
    EXPECT_EQ(im.pixel(7, 4), before.pixel(7, 4) ^ 0x00FFFFFF);
    EXPECT_EQ(im.pixel(10, 10), before.pixel(10, 10));
    // Restores the picture only if the dots fall on the same pixels again, so the pattern must
    // start at the same phase on each call.
    cv.Rectangle(5, 4, 31, 22);
    EXPECT_EQ(im, before);
    // Reversed corners, a line-thin rectangle and one outside: the same.
    for (const QRect& r : {QRect(QPoint(30, 20), QPoint(3, 2)), QRect(10, 10, 1, 9), QRect(-5, -5, 3, 3)}) {
      cv.Rectangle(r.left(), r.top(), r.right(), r.bottom());
      cv.Rectangle(r.left(), r.top(), r.right(), r.bottom());
      EXPECT_EQ(im, before);
    }
  }
}

TEST(CanvasXor, SolidLineTwiceRestoresThePicture) {
  QImage im = White(20, 20, QImage::Format_ARGB32);
  im.setPixel(4, 4, qRgb(10, 20, 30));
  const QImage before = im.copy();
  QtCanvas cv(im);
  cv.SetPen(0xFFFFFF, 1, PenStyle::Solid, PenMode::Xor);
  cv.Line(1, 4, 15, 4);
  // Each channel becomes 255 minus itself: 10, 20, 30 turn into 245, 235, 225.
  EXPECT_EQ(im.pixel(4, 4), qRgb(245, 235, 225));
  cv.Line(1, 4, 15, 4);
  EXPECT_EQ(im, before);
}

// ---- Pictures and layers ----

TEST(CanvasPicture, StretchGreyMakesBlocksWithoutSmoothing) {
  // The 7s are padding between the width of 2 and the stride of 4; rows read without the stride
  // would bring them into the picture.
  const std::uint8_t grey[] = {0, 100, 7, 7, 200, 255, 7, 7};  // 2 x 2, stride 4
  QImage im = White(12, 12);
  {
    QtCanvas cv(im);
    cv.StretchGrey(grey, 2, 2, 4, 2, 3, 8, 9);  // 6 x 6: blocks of 3 x 3
  }
  // Two opposite corners of each block, so that smoothing or a shift by one pixel shows at the
  // block edges.
  struct { int x, y; int v; } want[] = {{2, 3, 0}, {4, 5, 0}, {5, 3, 100}, {7, 5, 100},
                                        {2, 6, 200}, {4, 8, 200}, {5, 6, 255}, {7, 8, 255}};
  for (const auto& w : want) EXPECT_EQ(im.pixel(w.x, w.y), qRgb(w.v, w.v, w.v)) << w.x << "," << w.y;
  // The block of 255 looks like the background, so the bounds come from the other three: 100
  // reaches the right edge at x = 7 and 200 the bottom at y = 8.
  EXPECT_EQ(Bounds(Ink(im)).adjusted(0, 0, 0, 0), QRect(2, 3, 6, 6) & QRect(0, 0, 12, 12));
  EXPECT_EQ(im.pixel(8, 3), kWhite);
  EXPECT_EQ(im.pixel(2, 9), kWhite);
}

TEST(CanvasPicture, StretchGreyPartlyOutsideKeepsTheBlocksInPlace) {
  std::vector<std::uint8_t> grey(16 * 16);
  // Each source pixel has its own value, so a block taken from the wrong place cannot pass.
  for (int k = 0; k < 256; ++k) grey[k] = static_cast<std::uint8_t>(k);
  QImage im = White(10, 10);
  {
    QtCanvas cv(im);
    // Only the part from block (8, 8) on is visible. Clipping must not rescale it: pixel (0, 0)
    // shows grey[136] and pixel (9, 9) grey[170].
    cv.StretchGrey(grey.data(), 16, 16, 16, -32, -32, 32, 32);  // blocks of 4
  }
  // Pixel (x, y) lies in block ((x + 32) / 4, (y + 32) / 4).
  for (int y = 0; y < 10; ++y)
    for (int x = 0; x < 10; ++x) {
      const int v = grey[(y + 32) / 4 * 16 + (x + 32) / 4];
      EXPECT_EQ(im.pixel(x, y), qRgb(v, v, v));
    }
}

struct LayerCase {
  const char* name;
  int alpha, opacity;
  // 255 * (1 - alpha / 255 * opacity / 255): for 128 and 128 the black covers about a quarter,
  // which leaves 191.
  int want;  // red channel over white for a black layer pixel
};

class CanvasLayer : public ::testing::TestWithParam<LayerCase> {};

TEST_P(CanvasLayer, MixesWithAlphaTimesOpacity) {
  const LayerCase& c = GetParam();
  Bitmap layer(4, 4);
  layer.Fill(0, 0, 0, static_cast<std::uint8_t>(c.alpha));
  QImage im = White(8, 8);
  {
    QtCanvas cv(im);
    cv.DrawLayer(layer, 2, 2, c.opacity);
  }
  // One step of leeway for the rounding of the two products. The layer covers 2 .. 5, so the white
  // pixels checked next lie just outside its corners.
  EXPECT_NEAR(qRed(im.pixel(3, 3)), c.want, 1);
  EXPECT_EQ(im.pixel(1, 1), kWhite);
  EXPECT_EQ(im.pixel(6, 6), kWhite);
}

INSTANTIATE_TEST_SUITE_P(Cases, CanvasLayer,
                         ::testing::Values(LayerCase{"opaque", 255, 255, 0}, LayerCase{"transparent", 0, 255, 255},
                                           LayerCase{"half", 255, 128, 127}, LayerCase{"sixteenth", 255, 16, 239},
                                           LayerCase{"halfAlphaHalfOpacity", 128, 128, 191},
                                           LayerCase{"zeroOpacity", 255, 0, 255}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(CanvasPicture, StampsAreTheLayersDrawnInOrder) {
  Bitmap a(5, 5), b(3, 3);
  a.Fill(0, 0, 255, 255);  // red
  a.Pixel(2, 2)[3] = 0;    // a hole
  b.Fill(255, 0, 0, 255);  // blue
  b.Pixel(0, 0)[3] = 0;
  const Bitmap* pics[] = {&a, &b, &a, &b};
  // The second picture overlaps the first, the third runs over the left and bottom edges, and the
  // last over the right and bottom ones, so order and clipping are both compared.
  const Point at[] = {{1, 1}, {2, 2}, {-2, 6}, {8, 8}};
  QImage fast = White(10, 10), slow = White(10, 10);
  {
    QtCanvas f(fast), s(slow);
    f.Stamp(pics, at, 4);
    for (int k = 0; k < 4; ++k) s.DrawLayer(*pics[k], at[k].x, at[k].y, 255);
  }
  EXPECT_EQ(fast, slow);
  EXPECT_EQ(fast.pixel(2, 2), 0xFFFF0000);  // under b's hole: a's red
  // The hole of a lies here, at its (2, 2), and is filled by b's pixel (1, 1).
  EXPECT_EQ(fast.pixel(3, 3), 0xFF0000FF);
}

TEST(CanvasPicture, CopyBitmapIsOpaque) {
  Bitmap b(3, 2);
  b.Fill(10, 20, 30, 0);  // the alpha byte is ignored
  QImage im = White(5, 5);
  {
    QtCanvas cv(im);
    cv.CopyBitmap(b, 3, 4);
  }
  EXPECT_EQ(im.pixel(3, 4), qRgb(30, 20, 10));
  EXPECT_EQ(im.pixel(4, 4), qRgb(30, 20, 10));
  // Of the 3 x 2 bitmap only columns 3 and 4 of row 4 fall inside the 5 x 5 image.
  EXPECT_EQ(Ink(im).size(), 2u);
}

// ---- Wrapped engine images ----

TEST(CanvasWrap, BitmapIsDrawnInPlaceInBlueGreenRedAlphaOrder) {
  Bitmap b(6, 4);
  b.Fill(0, 0, 0, 0);
  QImage im = WrapBitmap(b);
  // The image must share the bitmap's memory, or the drawing below would never reach b.
  // constBits() is used because bits() may detach the image into a copy.
  ASSERT_EQ(im.constBits(), b.Bits());
  {
    QtCanvas cv(im);
    cv.SetPen(RGBColor(10, 20, 30));
    cv.Line(0, 1, 6, 1);
  }
  const std::uint8_t* p = b.Pixel(3, 1);
  EXPECT_EQ(p[0], 30);
  EXPECT_EQ(p[1], 20);
  EXPECT_EQ(p[2], 10);
  EXPECT_EQ(p[3], 255);
  // The row above the line is not drawn on, so it keeps the alpha of 0 it was filled with.
  EXPECT_EQ(b.Pixel(3, 0)[3], 0);
}

TEST(CanvasWrap, AlphaGets255WhateverTheColour) {
  Bitmap8 a(8, 4);
  a.Fill(0);
  QImage im = WrapAlpha(a);
  ASSERT_EQ(im.constBits(), a.Bits());
  {
    QtCanvas cv(im);
    // Black is among the colours, so the value written cannot be a brightness taken from the pen.
    for (const Color c : {0xFF0000u, 0x000000u, 0x808080u}) {
      cv.SetPen(c);
      cv.Line(0, 1, 8, 1);
      EXPECT_EQ(a.ScanLine(1)[5], 255);
      // Clears the line through the shared memory, so the next colour is judged by its own pixels.
      a.Fill(0);
    }
    cv.SetPen(0x123456);
    cv.SetBrush(0x00FF00);
    // Covers 1 .. 3 each way, so (2, 2) is the one pixel inside the outline.
    cv.Rectangle(1, 1, 4, 4);
  }
  EXPECT_EQ(a.ScanLine(2)[2], 255);  // the brush
  EXPECT_EQ(a.ScanLine(1)[1], 255);  // the pen
  EXPECT_EQ(a.ScanLine(0)[0], 0);
  EXPECT_EQ(a.ScanLine(2)[6], 0);
}

TEST(CanvasWrap, CanvasOnBitmapDrawsOpaqueOnTransparent) {
  QImage host = White(4, 4);
  QtCanvas cv(host);
  Bitmap layer(10, 10);
  layer.Fill(255, 255, 255, 0);
  {
    // The host canvas only serves to make the second one; the drawing goes into the layer's own
    // pixels. The block ends that canvas before the layer is read.
    auto lc = cv.CanvasOn(layer);
    ASSERT_TRUE(lc);
    EXPECT_EQ(lc->Width(), 10);
    lc->SetPen(0xC0C0C0);
    lc->Line(0, 5, 10, 5);
  }
  EXPECT_EQ(layer.Pixel(4, 5)[0], 0xC0);
  EXPECT_EQ(layer.Pixel(4, 5)[3], 255);
  EXPECT_EQ(layer.Pixel(4, 4)[3], 0);
}

// ---- Bad input ----

// The image lies inside a larger buffer; nothing may be written around it.
TEST(CanvasClip, HostileCoordinatesStayInsideTheImage) {
  constexpr int W = 16, H = 12, G = 8;  // guard of G pixels on every side
  std::vector<std::uint32_t> buf((W + 2 * G) * (H + 2 * G), 0x12345678u);
  // The image starts 8 rows and 8 pixels into the buffer and uses the buffer's stride of 32
  // pixels. A write past either end of a row therefore lands in the guard, where the check below
  // finds it.
  QImage im(reinterpret_cast<uchar*>(buf.data() + G * (W + 2 * G) + G), W, H, (W + 2 * G) * 4, QImage::Format_ARGB32);
  // Both ends of int, where sums and differences can overflow, along with the edges of the image:
  // 15 is the last column and 16 the first one outside.
  const int big[] = {INT_MIN, INT_MIN / 2, -100000, -1, 0, 7, 15, 16, 100000, INT_MAX / 2, INT_MAX};
  std::vector<std::uint8_t> grey(4 * 4, 128);
  Bitmap layer(5, 5);
  layer.Fill(0, 0, 0, 255);
  {
    QtCanvas cv(im);
    // A pen of 3 also reaches beyond the coordinates given, so shapes that end at the edge are
    // clipped as well.
    for (const int penWidth : {1, 3}) {
      cv.SetPen(0x000000, penWidth);
      cv.SetBrush(0x00FF00);
      for (const int a : big)
        for (const int b : big) {
          cv.Line(a, b, b, a);
          cv.Line(a, -b, 3, 4);
          cv.Rectangle(a, b, -a, 5);
          cv.Rectangle(a, a, b, b);
          cv.Ellipse(a, b, 8, 8);
          cv.Ellipse(a, a, b, b);
          const Point poly[] = {{a, b}, {b, a}, {5, 5}, {-a, b}};
          cv.Polyline(poly, 4);
          cv.Polygon(poly, 4);
          cv.StretchGrey(grey.data(), 4, 4, 4, a, b, b, 9);
          cv.StretchGrey(grey.data(), 4, 4, 4, a, a, b, b);
          cv.DrawLayer(layer, a, b, 128);
          const Bitmap* pics[] = {&layer};
          const Point at[] = {{a, b}};
          cv.Stamp(pics, at, 1);
          cv.CopyBitmap(layer, b, a);
          cv.SetFont(12);
          cv.TextOut(a, b, "G0");
        }
    }
    cv.SetPen(0xFFFFFF, 1, PenStyle::Dot, PenMode::Xor);
    cv.SetBrushClear();
    for (const int a : big) cv.Rectangle(a, a, -a, 6);
  }
  for (int y = 0; y < H + 2 * G; ++y)
    for (int x = 0; x < W + 2 * G; ++x) {
      const bool inside = x >= G && x < G + W && y >= G && y < G + H;
      if (!inside) {
        // Only the guard is compared; what the calls leave inside the image is free.
        ASSERT_EQ(buf[y * (W + 2 * G) + x], 0x12345678u) << x << "," << y;
      }
    }
}

TEST(CanvasClip, EmptyImageDrawsNothing) {
  // QImage makes a null image when either side is 0, so the one of 0 x 5 has a height of 0 too.
  for (QImage im : {QImage(), QImage(0, 0, QImage::Format_ARGB32), QImage(0, 5, QImage::Format_ARGB32)}) {
    QtCanvas cv(im);
    EXPECT_EQ(cv.Width(), 0);
    EXPECT_EQ(cv.Height(), 0);
    cv.SetPen(0, 3);
    cv.Line(0, 0, 10, 10);
    cv.Rectangle(0, 0, 5, 5);
    cv.Ellipse(0, 0, 5, 5);
    const Point p[] = {{0, 0}, {4, 4}, {0, 4}};
    cv.Polygon(p, 3);
    cv.Polyline(p, 3);
    const std::uint8_t g = 1;
    cv.StretchGrey(&g, 1, 1, 1, 0, 0, 4, 4);
    Bitmap b(2, 2);
    cv.DrawLayer(b, 0, 0, 255);
    cv.CopyBitmap(b, 0, 0);
    cv.SetFont(10);
    cv.TextOut(0, 0, "x");
    // A canvas on another bitmap takes its size from that bitmap and must work even from an empty
    // host.
    EXPECT_EQ(cv.CanvasOn(b)->Width(), 2);
  }
  Bitmap empty;
  EXPECT_TRUE(WrapBitmap(empty).isNull());
  Bitmap8 empty8;
  EXPECT_TRUE(WrapAlpha(empty8).isNull());
}

// ---- Text ----

TEST(CanvasText, FitsItsLineBox) {
  QImage im = White(80, 30);
  int width = 0;
  {
    QtCanvas cv(im);
    cv.SetFont(14, 0x0000FF);
    // Measured after SetFont, so that the width belongs to the font the text is drawn with.
    width = cv.TextWidth("G0 00");
    cv.TextOut(5, 8, "G0 00");
  }
  EXPECT_GT(width, 10);
  const QRect r = Bounds(Ink(im));
  // Stops here when nothing was drawn, since the edges of an empty rectangle would say nothing
  // about the text.
  ASSERT_FALSE(r.isEmpty());
  EXPECT_GE(r.top(), 8);
  // The font size of 14 is taken as the height of the line box, which starts at the y given: rows
  // 8 .. 21.
  EXPECT_LT(r.bottom(), 8 + 14);
  EXPECT_GE(r.left(), 5);
  EXPECT_LE(r.right(), 5 + width);
}

}  // namespace
}  // namespace zolt
