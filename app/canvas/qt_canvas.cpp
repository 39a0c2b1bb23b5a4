/*
 * Draws lines, shapes, grey pictures, layers and text on a QImage by two routes: straight into the
 * pixel memory where the format allows it, and through a QPainter otherwise. The constructor picks
 * what is possible by caching the pixel pointer, and each drawing call then chooses its route from
 * that pointer and the current pen and brush. The pen and brush are therefore kept twice, in
 * members for the direct route and in the painter, and have to change together. Shapes are clipped
 * or refused before very distant coordinates can reach the painter.
 */
#include "qt_canvas.h"

#include <QFontMetrics>
#include <algorithm>
#include <cmath>
#include <cstring>

namespace zolt {

namespace {

// Coordinates within this distance of the image go to the painter as they
// are; anything further out is clipped first (the painter's fixed-point
// rasteriser is not meant for coordinates near the int range).
constexpr long long kNear = 1 << 14;
// The box far primitives are clipped to: a little larger than the image, so
// that no clipped edge (nor a pen of up to this width) shows.
constexpr double kClipMargin = 64;
// Ellipses wider or taller than this are not drawn.
constexpr long long kMaxEllipse = 1 << 15;

QColor Qc(Color c) { return QColor(ColorR(c), ColorG(c), ColorB(c)); }

// These are the formats in which an opaque pixel is the word 0xFFRRGGBB, which is what the direct
// writes rely on.
bool Is32(QImage::Format f) {
  return f == QImage::Format_ARGB32 || f == QImage::Format_ARGB32_Premultiplied ||
         f == QImage::Format_RGB32;
}

// Liang-Barsky: cuts the segment to the box; false when nothing is left.
bool ClipSegment(double& x0, double& y0, double& x1, double& y1, double lo_x, double lo_y,
                 double hi_x, double hi_y) {
  // The kept part runs from t0 to t1 along the segment. With a box from x = -64 to 164, a level
  // line from x = -264 to 236 has dx = 500; the left side gives t0 = 200 / 500 = 0.4 and the right
  // side t1 = 428 / 500 = 0.856, so the ends become -64 and 164.
  double t0 = 0, t1 = 1;
  const double dx = x1 - x0, dy = y1 - y0;
  const double p[4] = {-dx, dx, -dy, dy};
  const double q[4] = {x0 - lo_x, hi_x - x0, y0 - lo_y, hi_y - y0};
  for (int k = 0; k < 4; ++k) {
    // The segment runs parallel to this side, so there is nothing to divide by: it is either
    // wholly outside or not cut here at all. A single point inside the box passes all four sides
    // this way.
    if (p[k] == 0) {
      if (q[k] < 0) return false;
      continue;
    }
    const double t = q[k] / p[k];
    // A negative p means the line enters through this side and can only raise t0; a positive one
    // means it leaves and can only lower t1. Once the two would cross, nothing is left.
    if (p[k] < 0) {
      if (t > t1) return false;
      t0 = std::max(t0, t);
    } else {
      if (t < t0) return false;
      t1 = std::min(t1, t);
    }
  }
  // Both new ends are worked out before any is stored, because x0 and y0 are references and the
  // second end still needs their old values.
  const double ax = x0 + t0 * dx, ay = y0 + t0 * dy;
  const double bx = x0 + t1 * dx, by = y0 + t1 * dy;
  x0 = ax, y0 = ay, x1 = bx, y1 = by;
  return true;
}

// Sutherland-Hodgman against one edge of the box.
template <class Inside, class Cut>
std::vector<QPointF> ClipEdge(const std::vector<QPointF>& in, Inside inside, Cut cut) {
  // Walks the closed outline, with the last point joined back to the first. Points inside are
  // kept, and a crossing point is added wherever the outline changes sides. An empty input gives
  // an empty result.
  std::vector<QPointF> out;
  const std::size_t n = in.size();
  for (std::size_t k = 0; k < n; ++k) {
    const QPointF& a = in[k];
    const QPointF& b = in[(k + 1) % n];
    const bool ia = inside(a), ib = inside(b);
    if (ia) out.push_back(a);
    // The cut is asked for only when a and b lie on different sides, so their coordinates differ
    // and the division inside cut can't be by zero.
    if (ia != ib) out.push_back(cut(a, b));
  }
  return out;
}

}  // namespace

// The line length is passed explicitly as four bytes per pixel because the rows lie one after
// another with no padding. The image doesn't own the memory, so the bitmap has to outlive it.
QImage WrapBitmap(Bitmap& bitmap) {
  if (bitmap.Empty()) return QImage();
  return QImage(bitmap.Bits(), bitmap.Width(), bitmap.Height(), bitmap.Width() * 4, QImage::Format_ARGB32);
}

// Built from read-only memory, the QImage would make its own copy if something asked to write to
// it, so the bitmap stays unchanged.
QImage WrapBitmap(const Bitmap& bitmap) {
  if (bitmap.Empty()) return QImage();
  return QImage(bitmap.Bits(), bitmap.Width(), bitmap.Height(), bitmap.Width() * 4, QImage::Format_ARGB32);
}

// One byte per pixel, so the line length equals the width; QImage would otherwise assume rows
// padded to four bytes.
QImage WrapAlpha(Bitmap8& bitmap) {
  if (bitmap.Empty()) return QImage();
  return QImage(bitmap.Bits(), bitmap.Width(), bitmap.Height(), bitmap.Width(), QImage::Format_Alpha8);
}

// An unusable image returns early with no painter and a size of 0 x 0, and the drawing methods
// test for the missing painter through Active().
QtCanvas::QtCanvas(QImage& image) : image_(image) {
  if (image_.isNull() || image_.width() <= 0 || image_.height() <= 0) return;
  w_ = image_.width();
  h_ = image_.height();
  // For other formats bits_ stays null, which sends all drawing through the painter.
  if (Is32(image_.format()) || image_.format() == QImage::Format_Alpha8) {
    // bits() also detaches an image whose data is shared, so the pointer kept here belongs to this
    // image alone.
    bits_ = image_.bits();  // before the painter starts: no copy happens later
    bpl_ = image_.bytesPerLine();
    bpp_ = image_.format() == QImage::Format_Alpha8 ? 1 : 4;
    premultiplied_ = image_.format() == QImage::Format_ARGB32_Premultiplied;
  }
  painter_ = std::make_unique<QPainter>(&image_);
  // The painter could not start on this image. Everything set so far is taken back, so the canvas
  // behaves like one made over a null image.
  if (!painter_->isActive()) {
    painter_.reset();
    bits_ = nullptr;
    w_ = h_ = 0;
    return;
  }
  painter_->setRenderHint(QPainter::Antialiasing, false);
  painter_->setRenderHint(QPainter::TextAntialiasing, false);
  painter_->setRenderHint(QPainter::SmoothPixmapTransform, false);
  qfont_.setStyleStrategy(QFont::NoAntialias);
  // Hands the members' starting values to the new painter, whose own default brush is empty while
  // brushClear_ starts as false.
  ApplyPen();
  SetBrush(0xFFFFFF);
}

QtCanvas::~QtCanvas() {
  if (painter_) painter_->end();
}

// For an image 100 pixels wide, x = 16484 still counts as near and 16485 as far. The sums are made
// in long long, so no int coordinate can overflow them.
bool QtCanvas::Far(long long x, long long y) const {
  return x < -kNear || y < -kNear || x > w_ + kNear || y > h_ + kNear;
}

// ---- Pen and brush ----

void QtCanvas::SetPen(Color colour, int width, PenStyle style, PenMode mode) {
  // Cut to 24 bits so that Plot and XorRectangle can combine it with a pixel without disturbing
  // the alpha byte.
  pen_ = colour & 0xFFFFFF;
  // The upper limit matches kClipMargin: a wider pen could let a clipped edge show inside the
  // image.
  penWidth_ = std::clamp(width, 1, 64);
  penStyle_ = style;
  penMode_ = mode;
  ApplyPen();
}

// Rebuilds the painter's pen and mixing mode from the members. SetPen uses it after a change, and
// TextOut to get the drawing pen back after borrowing it for the text colour.
void QtCanvas::ApplyPen() {
  if (!Active()) return;
  QPen pen(Qc(pen_));
  if (penWidth_ == 1) {
    // A one-pixel line without its end pixel.
    pen.setWidth(1);
    // A cosmetic pen stays one pixel wide whatever transformation the painter has.
    pen.setCosmetic(true);
    pen.setCapStyle(Qt::FlatCap);
    pen.setJoinStyle(Qt::MiterJoin);
  } else {
    pen.setWidth(penWidth_);
    pen.setCapStyle(Qt::RoundCap);
    pen.setJoinStyle(Qt::RoundJoin);
  }
  // Dash lengths count in pen widths, so dots and gaps grow with the pen.
  if (penStyle_ == PenStyle::Dot) pen.setDashPattern({1, 1});
  painter_->setPen(pen);
  // The mode stays on the painter for later calls too, which is why pictures and text switch it to
  // their own and put it back.
  painter_->setCompositionMode(penMode_ == PenMode::Xor ? QPainter::RasterOp_SourceXorDestination
                                                         : QPainter::CompositionMode_SourceOver);
}

void QtCanvas::SetBrush(Color colour) {
  // The members are kept beside the painter's brush because Rectangle reads them to choose its
  // shortcuts.
  brushClear_ = false;
  brush_ = colour & 0xFFFFFF;
  if (Active()) painter_->setBrush(Qc(colour & 0xFFFFFF));
}

void QtCanvas::SetBrushClear() {
  brushClear_ = true;
  if (Active()) painter_->setBrush(Qt::NoBrush);
}

// ---- Lines ----

void QtCanvas::Plot(int x, int y) {
  // This test is the clipping for lines drawn directly: ThinLine may walk outside the image and
  // simply has no effect there.
  if (x < 0 || y < 0 || x >= w_ || y >= h_) return;
  std::uint8_t* row = bits_ + static_cast<std::size_t>(y) * bpl_;
  if (bpp_ == 1) {
    // An alpha image holds coverage, not colour. Copying writes 255 for any pen, black included;
    // in Xor mode a black pen changes nothing and any other inverts the byte.
    row[x] = penMode_ == PenMode::Xor ? static_cast<std::uint8_t>(row[x] ^ (pen_ ? 255 : 0)) : 255;
    return;
  }
  std::uint32_t& d = reinterpret_cast<std::uint32_t*>(row)[x];
  // Xor leaves the alpha byte as it was, since pen_ has its top byte clear, and drawing the same
  // line again restores the pixels. Copying makes the pixel opaque.
  d = penMode_ == PenMode::Xor ? d ^ pen_ : 0xFF000000u | pen_;
}

// Bresenham from (x0, y0) towards (x1, y1), leaving out (x1, y1).
void QtCanvas::ThinLine(int x0, int y0, int x1, int y1, long long& dot) {
  // From (0, 0) to (4, 2), err starts at 2 and the pixels are (0, 0), (1, 0), (2, 1) and (3, 1); y
  // steps whenever err drops below zero. A line whose ends are equal sets no pixel.
  const bool dotted = penStyle_ == PenStyle::Dot;
  const int dx = std::abs(x1 - x0), dy = std::abs(y1 - y0);
  const int sx = x0 < x1 ? 1 : -1, sy = y0 < y1 ? 1 : -1;
  int x = x0, y = y0;
  if (dx >= dy) {
    int err = dx / 2;
    for (int k = 0; k < dx; ++k) {
      // The count advances for pixels outside the image as well, so the dots don't shift when part
      // of the line is out of view.
      if (!dotted || (dot++ % 2 == 0)) Plot(x, y);
      x += sx;
      err -= dy;
      if (err < 0) {
        y += sy;
        err += dx;
      }
    }
  } else {
    // The same walk with the axes exchanged, for lines steeper than 45 degrees, so that every row
    // gets a pixel.
    int err = dy / 2;
    for (int k = 0; k < dy; ++k) {
      if (!dotted || (dot++ % 2 == 0)) Plot(x, y);
      y += sy;
      err -= dx;
      if (err < 0) {
        x += sx;
        err += dy;
      }
    }
  }
}

void QtCanvas::Line(int x0, int y0, int x1, int y1) {
  if (!Active()) return;
  // Checked before the direct route as well, because ThinLine steps through each pixel and would
  // take very long over a line of near int range.
  if (Far(x0, y0) || Far(x1, y1)) {
    ClippedLine(x0, y0, x1, y1);
    return;
  }
  if (DirectLines()) {
    long long dot = 0;
    ThinLine(x0, y0, x1, y1, dot);
    return;
  }
  painter_->drawLine(x0, y0, x1, y1);
}

void QtCanvas::ClippedLine(long long x0, long long y0, long long x1, long long y1) {
  double ax = static_cast<double>(x0), ay = static_cast<double>(y0);
  double bx = static_cast<double>(x1), by = static_cast<double>(y1);
  // The box edge is 64 pixels outside the image, so an end moved there, and the pixel left out at
  // it, can't be seen. An end inside the box keeps its exact place.
  if (!ClipSegment(ax, ay, bx, by, -kClipMargin, -kClipMargin, w_ + kClipMargin, h_ + kClipMargin)) return;
  if (DirectLines()) {
    long long dot = 0;
    ThinLine(static_cast<int>(std::lround(ax)), static_cast<int>(std::lround(ay)), static_cast<int>(std::lround(bx)),
             static_cast<int>(std::lround(by)), dot);
    return;
  }
  painter_->drawLine(static_cast<int>(std::lround(ax)), static_cast<int>(std::lround(ay)),
                     static_cast<int>(std::lround(bx)), static_cast<int>(std::lround(by)));
}

void QtCanvas::Polyline(const Point* points, int count) {
  if (!Active() || !points || count < 2) return;
  // One distant point is enough to send the whole polyline through Line, which clips each segment
  // separately.
  bool far = false;
  for (int k = 0; k < count && !far; ++k) far = Far(points[k].x, points[k].y);
  if (far) {
    // Each Line call starts its own dot count, so on this path a dotted pattern begins anew at
    // every corner.
    for (int k = 0; k + 1 < count; ++k) Line(points[k].x, points[k].y, points[k + 1].x, points[k + 1].y);
    return;
  }
  if (DirectLines()) {
    // One count runs through all segments, so the dots continue round the corners. As each segment
    // leaves out its end, a joint is set once, by the segment that starts there; in Xor mode a
    // second visit would undo it.
    long long dot = 0;
    for (int k = 0; k + 1 < count; ++k) ThinLine(points[k].x, points[k].y, points[k + 1].x, points[k + 1].y, dot);
    return;
  }
  // pts_ is a member so that its memory is reused from call to call.
  pts_.resize(count);
  for (int k = 0; k < count; ++k) pts_[k] = QPoint(points[k].x, points[k].y);
  painter_->drawPolyline(pts_.data(), count);
}

void QtCanvas::Polygon(const Point* points, int count) {
  if (!Active() || !points || count < 2) return;
  // The common case, with all points near, goes to the painter unchanged; the painter closes the
  // outline itself, so the first point need not be repeated.
  bool far = false;
  for (int k = 0; k < count && !far; ++k) far = Far(points[k].x, points[k].y);
  if (!far) {
    pts_.resize(count);
    for (int k = 0; k < count; ++k) pts_[k] = QPoint(points[k].x, points[k].y);
    painter_->drawPolygon(pts_.data(), count);
    return;
  }
  // Cut to a box a little larger than the image: the cut edges stay unseen.
  std::vector<QPointF> poly;
  for (int k = 0; k < count; ++k) poly.emplace_back(points[k].x, points[k].y);
  const double lo = -kClipMargin, hx = w_ + kClipMargin, hy = h_ + kClipMargin;
  // Returns a function that finds where an edge crosses the vertical line at x. The result carries
  // x itself instead of a computed value, so rounding can't put it outside the box.
  auto cutX = [](double x) {
    return [x](const QPointF& a, const QPointF& b) {
      const double t = (x - a.x()) / (b.x() - a.x());
      return QPointF(x, a.y() + t * (b.y() - a.y()));
    };
  };
  auto cutY = [](double y) {
    return [y](const QPointF& a, const QPointF& b) {
      const double t = (y - a.y()) / (b.y() - a.y());
      return QPointF(a.x() + t * (b.x() - a.x()), y);
    };
  };
  // Each pass cuts against one side and feeds the next, so after four passes the outline lies
  // within the box. For a 200 x 100 image that is -64 to 264 across and -64 to 164 down.
  poly = ClipEdge(poly, [&](const QPointF& p) { return p.x() >= lo; }, cutX(lo));
  poly = ClipEdge(poly, [&](const QPointF& p) { return p.x() <= hx; }, cutX(hx));
  poly = ClipEdge(poly, [&](const QPointF& p) { return p.y() >= lo; }, cutY(lo));
  poly = ClipEdge(poly, [&](const QPointF& p) { return p.y() <= hy; }, cutY(hy));
  // A polygon wholly beyond one side has lost all its points by now.
  if (poly.size() < 2) return;
  pts_.clear();
  for (const QPointF& p : poly) pts_.emplace_back(static_cast<int>(std::lround(p.x())), static_cast<int>(std::lround(p.y())));
  painter_->drawPolygon(pts_.data(), static_cast<int>(pts_.size()));
}

// ---- Rectangles and ellipses ----

void QtCanvas::Rectangle(int x0, int y0, int x1, int y1) {
  if (!Active()) return;
  // Corners may come in any order. Long long keeps the differences below from overflowing when the
  // corners lie at opposite ends of the int range.
  long long ax = std::min(x0, x1), bx = std::max(x0, x1);
  long long ay = std::min(y0, y1), by = std::max(y0, y1);
  // The right and lower edges are exclusive, so equal coordinates describe an empty rectangle.
  if (bx - ax < 1 || by - ay < 1) return;
  if (bx <= -kClipMargin || by <= -kClipMargin || ax >= w_ + kClipMargin || ay >= h_ + kClipMargin) return;
  // Edges far outside move to just outside the image: the same pixels show.
  const long long m = static_cast<long long>(kClipMargin);
  ax = std::max(ax, -m), ay = std::max(ay, -m);
  bx = std::min(bx, w_ + m), by = std::min(by, h_ + m);
  // Handled by hand so that each outline pixel, corners included, is flipped exactly once; a
  // repeated call then restores the picture.
  if (penMode_ == PenMode::Xor && brushClear_ && penWidth_ == 1 && Direct()) {
    XorRectangle(static_cast<int>(ax), static_cast<int>(ay), static_cast<int>(bx), static_cast<int>(by));
    return;
  }
  // The shortcut needs an opaque one-pixel solid pen of the brush's colour, since otherwise the
  // border would differ from the inside.
  if (Direct() && !brushClear_ && brush_ == pen_ && penWidth_ == 1 && penStyle_ == PenStyle::Solid &&
      penMode_ == PenMode::Copy) {
    // One colour inside and out: a plain fill.
    const int x0c = static_cast<int>(std::max<long long>(ax, 0)), x1c = static_cast<int>(std::min<long long>(bx, w_));
    const int y0c = static_cast<int>(std::max<long long>(ay, 0)), y1c = static_cast<int>(std::min<long long>(by, h_));
    for (int y = y0c; y < y1c; ++y) std::fill(Row(y) + x0c, Row(y) + x1c, 0xFF000000u | pen_);
    return;
  }
  // The painter's outline reaches one pixel beyond the size it is given. For x from 0 to 10 the
  // width passed is 9, and a one-pixel pen then covers columns 0 to 9.
  painter_->drawRect(QRect(static_cast<int>(ax), static_cast<int>(ay), static_cast<int>(bx - ax - 1),
                           static_cast<int>(by - ay - 1)));
}

// The outline x0 .. x1 - 1, y0 .. y1 - 1, each pixel inverted once (corners
// too), every other pixel along the outline for a dotted pen.
void QtCanvas::XorRectangle(int x0, int y0, int x1, int y1) {
  // A 3 x 3 rectangle flips 3 pixels on top, 2 on the right, 2 at the bottom and 1 on the left:
  // all 8 of the outline, none twice.
  const std::uint32_t bitsToFlip = pen_ & 0xFFFFFF;
  const bool dotted = penStyle_ == PenStyle::Dot;
  long long step = 0;  // position along the outline, for the dots
  auto flip = [&](int x, int y) {
    const bool on = !dotted || (step % 2 == 0);
    ++step;
    if (on && x >= 0 && y >= 0 && x < w_ && y < h_) Row(y)[x] ^= bitsToFlip;
  };
  const int xr = x1 - 1, yb = y1 - 1;
  for (int x = x0; x <= xr; ++x) flip(x, y0);                       // top, left to right
  for (int y = y0 + 1; y <= yb; ++y) flip(xr, y);                   // right, downwards
  // With a single row the bottom is also the top, and flipping it again would wipe it out.
  if (yb > y0)
    for (int x = xr - 1; x >= x0; --x) flip(x, yb);                 // bottom, right to left
  // Likewise for a single column, where the left side is the right side already flipped.
  if (xr > x0)
    for (int y = yb - 1; y > y0; --y) flip(x0, y);                  // left, upwards
}

void QtCanvas::Ellipse(int x0, int y0, int x1, int y1) {
  if (!Active()) return;
  const long long ax = std::min(x0, x1), bx = std::max(x0, x1);
  const long long ay = std::min(y0, y1), by = std::max(y0, y1);
  if (bx - ax < 1 || by - ay < 1) return;
  // Very large ellipses are dropped and not clamped as rectangles are, because moving an edge
  // would change the curve inside the image.
  if (bx - ax > kMaxEllipse || by - ay > kMaxEllipse) return;
  if (bx <= -kClipMargin || by <= -kClipMargin || ax >= w_ + kClipMargin || ay >= h_ + kClipMargin) return;
  painter_->drawEllipse(QRect(static_cast<int>(ax), static_cast<int>(ay), static_cast<int>(bx - ax - 1),
                              static_cast<int>(by - ay - 1)));
}

// ---- Pictures ----

void QtCanvas::StretchGrey(const std::uint8_t* pixels, int w, int h, int stride, int x0, int y0, int x1,
                            int y1) {
  if (!Active() || !pixels || w <= 0 || h <= 0 || stride < w) return;
  if (x1 <= x0 || y1 <= y0) return;
  // The full target size, taken before clipping, sets the scale; the clipped bounds merely limit
  // which pixels are written.
  const long long tw = static_cast<long long>(x1) - x0, th = static_cast<long long>(y1) - y0;
  const int cx0 = static_cast<int>(std::max<long long>(x0, 0)), cx1 = static_cast<int>(std::min<long long>(x1, w_));
  const int cy0 = static_cast<int>(std::max<long long>(y0, 0)), cy1 = static_cast<int>(std::min<long long>(y1, h_));
  if (cx0 >= cx1 || cy0 >= cy1) return;
  if (Direct()) {
    // Source column of every target column: pixel k of the target shows
    // source pixel floor(k * w / width).
    std::vector<int> sx(cx1 - cx0);
    // Counted from x0 and not from the clipped start, so a picture partly off the left edge keeps
    // its scale. A source 2 pixels wide shown over 4 gives the columns 0, 0, 1, 1.
    for (int x = cx0; x < cx1; ++x) sx[x - cx0] = static_cast<int>((x - static_cast<long long>(x0)) * w / tw);
    int lastRow = -1;
    std::uint32_t* last = nullptr;
    for (int y = cy0; y < cy1; ++y) {
      const int sy = static_cast<int>((y - static_cast<long long>(y0)) * h / th);
      std::uint32_t* d = Row(y) + cx0;
      // When enlarging, neighbouring target rows often show the same source row. Source rows come
      // in rising order, so comparing with the previous one is enough, and the finished row is
      // copied.
      if (sy == lastRow) {
        std::memcpy(d, last, sizeof(std::uint32_t) * (cx1 - cx0));
        continue;
      }
      const std::uint8_t* s = pixels + static_cast<std::size_t>(sy) * stride;
      // The multiplication repeats the grey value in all three colour bytes: 0x80 becomes
      // 0x808080.
      for (int k = 0; k < cx1 - cx0; ++k) d[k] = 0xFF000000u | (0x010101u * s[sx[k]]);
      lastRow = sy;
      last = d;
    }
    return;
  }
  // On the painter's route a picture with a distant corner is not drawn at all.
  if (Far(x0, y0) || Far(x1, y1)) return;
  const QImage grey(pixels, w, h, stride, QImage::Format_Grayscale8);
  // The pen's mode may be Xor, which must not affect the picture, so it is set aside for this
  // call.
  const QPainter::CompositionMode mode = painter_->compositionMode();
  painter_->setCompositionMode(QPainter::CompositionMode_SourceOver);
  painter_->drawImage(QRect(x0, y0, static_cast<int>(tw), static_cast<int>(th)), grey);
  painter_->setCompositionMode(mode);
}

void QtCanvas::DrawLayer(const Bitmap& layer, int x, int y, int opacity) {
  if (!Active() || layer.Empty()) return;
  opacity = std::clamp(opacity, 0, 255);
  if (opacity == 0) return;
  // The visible part in image coordinates. The sums are made in long long, so a position near the
  // int limit can't wrap round.
  const long long ax = std::max<long long>(x, 0), ay = std::max<long long>(y, 0);
  const long long bx = std::min<long long>(static_cast<long long>(x) + layer.Width(), w_);
  const long long by = std::min<long long>(static_cast<long long>(y) + layer.Height(), h_);
  if (ax >= bx || ay >= by) return;
  // The mixing below expects colours not yet multiplied by alpha, so premultiplied images take the
  // painter's route.
  if (Direct() && !premultiplied_) {
    // Each pixel mixed in with a = alpha x opacity / 255 (rounded):
    // c = (s a + d (255 - a)) / 255 over an opaque pixel, the plain
    // non-premultiplied rule over a transparent one. Alpha 0 costs nothing.
    for (long long yy = ay; yy < by; ++yy) {
      const std::uint8_t* s = layer.ScanLine(static_cast<int>(yy - y));
      std::uint32_t* d = Row(static_cast<int>(yy));
      for (long long xx = ax; xx < bx; ++xx) {
        const std::uint8_t* p = s + (xx - x) * 4;
        if (p[3] == 0) continue;
        // Adding 127 before dividing by 255 rounds to the nearest value: alpha 128 at opacity 128
        // gives 16511 / 255 = 64.
        const unsigned a = (p[3] * static_cast<unsigned>(opacity) + 127) / 255;
        if (a == 0) continue;
        const std::uint32_t o = d[xx];
        const unsigned da = o >> 24;
        if (a == 255) {
          d[xx] = 0xFF000000u | (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[1]) << 8) | p[0];
        } else if (da == 255) {
          auto mix = [a](unsigned sc, unsigned dc) { return (sc * a + dc * (255 - a) + 127) / 255; };
          d[xx] = 0xFF000000u | (mix(p[2], (o >> 16) & 255) << 16) | (mix(p[1], (o >> 8) & 255) << 8) | mix(p[0], o & 255);
        } else {
          // fd is the share of the old pixel still seen through the new one. The colours are
          // weighted by fa and fd and divided by their sum, which is above zero because a is at
          // least 1. Over a fully transparent pixel fd is 0 and the source colour comes through
          // unchanged.
          const double fa = a / 255.0, fd = da / 255.0 * (1 - fa), out = fa + fd;
          auto mix = [&](unsigned sc, unsigned dc) {
            return static_cast<std::uint32_t>(std::lround((sc * fa + dc * fd) / out));
          };
          d[xx] = (static_cast<std::uint32_t>(std::lround(out * 255)) << 24) | (mix(p[2], (o >> 16) & 255) << 16) |
                  (mix(p[1], (o >> 8) & 255) << 8) | mix(p[0], o & 255);
        }
      }
    }
    return;
  }
  const QImage src = WrapBitmap(layer);
  const QPainter::CompositionMode mode = painter_->compositionMode();
  painter_->setCompositionMode(QPainter::CompositionMode_SourceOver);
  painter_->setOpacity(opacity / 255.0);
  // Only the visible part of the layer is passed on, so the painter gets coordinates within the
  // image.
  painter_->drawImage(QPoint(static_cast<int>(ax), static_cast<int>(ay)), src,
                      QRect(static_cast<int>(ax - x), static_cast<int>(ay - y), static_cast<int>(bx - ax),
                            static_cast<int>(by - ay)));
  // The painter keeps its opacity between calls; without this, later shapes and text would be
  // drawn faintly.
  painter_->setOpacity(1.0);
  painter_->setCompositionMode(mode);
}

void QtCanvas::Stamp(const Bitmap* const* pictures, const Point* at, int count) {
  if (!Active() || !pictures || !at) return;
  // The base class's version serves images whose pixels can't be written directly as 32-bit words.
  if (!Direct()) {
    Canvas::Stamp(pictures, at, count);
    return;
  }
  for (int k = 0; k < count; ++k) {
    const Bitmap* pic = pictures[k];
    // A missing or empty picture is skipped, and the remaining ones keep their own positions
    // because both arrays share the index k.
    if (!pic || pic->Empty()) continue;
    const long long px = at[k].x, py = at[k].y;
    const int ax = static_cast<int>(std::max<long long>(px, 0));
    const int ay = static_cast<int>(std::max<long long>(py, 0));
    const int bx = static_cast<int>(std::min<long long>(px + pic->Width(), w_));
    const int by = static_cast<int>(std::min<long long>(py + pic->Height(), h_));
    for (int y = ay; y < by; ++y) {
      const std::uint8_t* s = pic->ScanLine(static_cast<int>(y - py));
      std::uint32_t* d = Row(y);
      for (int x = ax; x < bx; ++x) {
        const std::uint8_t* p = s + (x - px) * 4;
        // Unlike DrawLayer, the target's alpha is ignored: any pixel touched here ends up opaque.
        const unsigned a = p[3];
        if (a == 0) continue;
        if (a == 255) {
          d[x] = 0xFF000000u | (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[1]) << 8) | p[0];
          continue;
        }
        // Partly covered: mixed as over an opaque surface.
        const std::uint32_t o = d[x];
        auto mix = [a](unsigned sc, unsigned dc) { return (sc * a + dc * (255 - a) + 127) / 255; };
        d[x] = 0xFF000000u | (mix(p[2], (o >> 16) & 255) << 16) | (mix(p[1], (o >> 8) & 255) << 8) | mix(p[0], o & 255);
      }
    }
  }
}

void QtCanvas::CopyBitmap(const Bitmap& bitmap, int x, int y) {
  if (!Active() || bitmap.Empty()) return;
  const long long ax = std::max<long long>(x, 0), ay = std::max<long long>(y, 0);
  const long long bx = std::min<long long>(static_cast<long long>(x) + bitmap.Width(), w_);
  const long long by = std::min<long long>(static_cast<long long>(y) + bitmap.Height(), h_);
  if (ax >= bx || ay >= by) return;
  if (Direct()) {
    for (long long yy = ay; yy < by; ++yy) {
      const std::uint8_t* s = bitmap.ScanLine(static_cast<int>(yy - y)) + (ax - x) * 4;
      std::uint32_t* d = Row(static_cast<int>(yy)) + ax;
      const long long n = bx - ax;
      std::memcpy(d, s, static_cast<std::size_t>(n) * 4);  // B, G, R, A bytes = 0xAARRGGBB words
      // The copy brings the bitmap's alpha along; this overwrites it, so transparent source pixels
      // show their colour as opaque ones.
      for (long long k = 0; k < n; ++k) d[k] |= 0xFF000000u;
    }
    return;
  }
  const QImage src = WrapBitmap(bitmap);
  const QPainter::CompositionMode mode = painter_->compositionMode();
  // Source mode replaces the pixels instead of blending them, and ignores the pen's mode.
  painter_->setCompositionMode(QPainter::CompositionMode_Source);
  painter_->drawImage(QPoint(static_cast<int>(ax), static_cast<int>(ay)), src,
                      QRect(static_cast<int>(ax - x), static_cast<int>(ay - y), static_cast<int>(bx - ax),
                            static_cast<int>(by - ay)));
  painter_->setCompositionMode(mode);
}

// ---- Text ----

void QtCanvas::SetFont(int height, Color colour) {
  // Stored before the early return below, so a call that changes the colour but not the height
  // still takes effect.
  font_ = colour & 0xFFFFFF;
  height = std::clamp(height, 1, 512);
  // Skips the search for a fitting size. fontHeight_ starts at 0 and the height is at least 1, so
  // the first call always gets past this.
  if (height == fontHeight_) return;
  fontHeight_ = height;
  // The largest pixel size whose line box fits the height.
  int px = height;
  // Starts at the full height and shrinks a pixel at a time, because the line box, with its ascent
  // and descent, is often taller than the pixel size. It stops at 1 even if that doesn't fit.
  qfont_.setPixelSize(px);
  while (px > 1 && QFontMetrics(qfont_).height() > height) qfont_.setPixelSize(--px);
  if (Active()) painter_->setFont(qfont_);
}

// Measures with the font alone and needs no painter, so it also works on a canvas that draws
// nothing.
int QtCanvas::TextWidth(const std::string& text) {
  return QFontMetrics(qfont_).horizontalAdvance(QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())));
}

void QtCanvas::TextOut(int x, int y, const std::string& text) {
  if (!Active() || text.empty() || Far(x, y)) return;
  const QFontMetrics fm(qfont_);
  const QPainter::CompositionMode mode = painter_->compositionMode();
  painter_->setCompositionMode(QPainter::CompositionMode_SourceOver);
  painter_->setPen(Qc(font_));
  // The caller gives the top of the line while the painter wants the baseline: with an ascent of
  // 12, y = 100 draws at 112.
  painter_->drawText(QPoint(x, y + fm.ascent()), QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())));
  ApplyPen();
  painter_->setCompositionMode(mode);
}

// ---- Off-screen canvases ----

namespace {

// Holds the QImage over a bitmap for as long as the canvas drawing on it.
struct WrappedImage {
  QImage image;
};

// The order of the base classes matters. WrappedImage is built first, so QtCanvas receives a
// reference to a finished image, and it is destroyed last, so the painter has ended before the
// image goes.
class BitmapCanvas : private WrappedImage, public QtCanvas {
 public:
  explicit BitmapCanvas(Bitmap& bitmap) : WrappedImage{WrapBitmap(bitmap)}, QtCanvas(WrappedImage::image) {}
};

}  // namespace

// The canvas writes into the bitmap's own memory, so the bitmap must outlive it and keep its size.
// An empty bitmap gives a canvas that draws nothing.
std::unique_ptr<Canvas> QtCanvas::CanvasOn(Bitmap& bitmap) { return std::make_unique<BitmapCanvas>(bitmap); }

}  // namespace zolt
