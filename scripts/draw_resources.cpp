// Draws the window's own pictures: the eleven edit-view cursors (32 x 32,
// transparent, black with a white rim) and the 512 x 256 splash picture,
// each also at twice the size (NAME@2x.png) for screens of pixel ratio 2.
//
//   scripts/draw-resources            writes into app/resources/
//
// Built and run by scripts/draw-resources; the PNGs it writes are committed,
// so the build itself never runs this.
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QTransform>
#include <QFont>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <vector>

namespace {

constexpr double kPi = 3.14159265358979323846;

// A double-headed arrow along the x axis from -len to +len, as a closed outline.
QPainterPath DoubleArrow(double len, double shaft, double head, double headLen) {
  QPainterPath p;
  p.moveTo(-len, 0);
  p.lineTo(-len + headLen, -head);
  p.lineTo(-len + headLen, -shaft);
  p.lineTo(len - headLen, -shaft);
  p.lineTo(len - headLen, -head);
  p.lineTo(len, 0);
  p.lineTo(len - headLen, head);
  p.lineTo(len - headLen, shaft);
  p.lineTo(-len + headLen, shaft);
  p.lineTo(-len + headLen, head);
  p.closeSubpath();
  return p;
}

// An arc of a ring (radius r, half width w) from angle a0 to a1 (degrees,
// counter-clockwise, y up) with an arrow head at a1.
QPainterPath TurnArrow(double r, double w, double a0, double a1, double head) {
  QPainterPath p;
  const int n = 48;
  auto at = [](double rad, double deg) {
    const double a = deg * kPi / 180;
    return QPointF(rad * std::cos(a), -rad * std::sin(a));
  };
  p.moveTo(at(r + w, a0));
  for (int k = 1; k <= n; ++k) p.lineTo(at(r + w, a0 + (a1 - a0) * k / n));
  // The head: wider than the ring, pointing along the turn.
  p.lineTo(at(r + head, a1));
  const double tip = a1 + (a1 > a0 ? 1 : -1) * (head * 1.5 / r) * 180 / kPi;
  p.lineTo(at(r, tip));
  p.lineTo(at(r - head, a1));
  p.lineTo(at(r - w, a1));
  for (int k = n - 1; k >= 0; --k) p.lineTo(at(r - w, a0 + (a1 - a0) * k / n));
  p.closeSubpath();
  return p;
}

// A hand seen from the back: four fingers up (open) or curled (closed), a thumb.
QPainterPath Hand(bool open) {
  QPainterPath p;
  p.setFillRule(Qt::WindingFill);
  const double fingerTop[4] = {6, 3.5, 4, 7};
  const double closedTop[4] = {13, 12, 12.5, 13.5};
  for (int f = 0; f < 4; ++f) {
    const double x = 9 + f * 4;
    const double top = open ? fingerTop[f] : closedTop[f];
    p.addRoundedRect(QRectF(x, top, 3.6, 20 - top), 1.8, 1.8);
  }
  // Palm.
  p.addRoundedRect(QRectF(8.6, 14, 15.8, 12), 4, 4);
  // Wrist.
  p.addRect(QRectF(11, 24, 11, 5));
  // Thumb, leaning out to the left.
  QPainterPath thumb;
  if (open) {
    thumb.addRoundedRect(QRectF(0, -1.9, 11, 3.8), 1.9, 1.9);
    thumb = QTransform().translate(11, 22).rotate(-140).map(thumb);
  } else {
    thumb.addRoundedRect(QRectF(-1, -1.8, 8, 3.6), 1.8, 1.8);
    thumb = QTransform().translate(7, 18).rotate(-10).map(thumb);
  }
  p.addPath(thumb);
  return p.simplified();
}

// Black shape with a white rim, the way desktop cursors read on any background;
// 32 x 32 logical pixels drawn at `scale` pixels each.
QImage Cursor(int scale, const QPainterPath& shape, const std::function<void(QPainter&)>& extra = {}) {
  QImage img(32 * scale, 32 * scale, QImage::Format_ARGB32_Premultiplied);
  img.fill(Qt::transparent);
  QPainter g(&img);
  g.scale(scale, scale);
  g.setRenderHint(QPainter::Antialiasing);
  g.setPen(QPen(Qt::white, 2.4, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
  g.setBrush(Qt::white);
  g.drawPath(shape);
  g.setPen(Qt::NoPen);
  g.setBrush(Qt::black);
  g.drawPath(shape);
  if (extra) extra(g);
  return img;
}

QPainterPath Centred(const QPainterPath& p, double angleDeg) {
  return QTransform().translate(16, 16).rotate(angleDeg).map(p);
}

// The small mark of the bilinear corner cursors: a skewed four-sided patch.
QPainterPath SkewPatch(bool mirror) {
  QPainterPath p;
  QPolygonF q;
  q << QPointF(0, 0) << QPointF(9, 1.5) << QPointF(8, 9) << QPointF(1.5, 7);
  if (mirror) for (auto& pt : q) pt.setX(-pt.x());
  p.addPolygon(q);
  p.closeSubpath();
  return p;
}

void Save(const QImage& img, const QString& path) {
  if (!img.save(path)) std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
  else std::printf("%s\n", qPrintable(path));
}

// The cursors at 1 and 2 pixels per logical pixel: NAME.png and NAME@2x.png
// (for screens of pixel ratio 2).
void DrawCursors(const QString& dir, int scale) {
  const QString suffix = scale == 1 ? QStringLiteral(".png") : QStringLiteral("@%1x.png").arg(scale);
  const QPainterPath diag = DoubleArrow(11.5, 1.6, 4.6, 5.5);
  const QPainterPath shortDiag = DoubleArrow(10, 1.6, 4.6, 5.5);

  // Rotate: three quarters of a ring with a head, and a dot at the pivot
  // where the click lands.
  Save(Cursor(scale, QTransform().translate(16, 16).map(TurnArrow(9, 1.9, 200, -60, 4.6)),
              [](QPainter& g) {
                g.setPen(QPen(Qt::white, 1.2));
                g.setBrush(Qt::black);
                g.drawEllipse(QPointF(16, 16), 2.2, 2.2);
              }),
       dir + "/ROTURN" + suffix);

  // Bilinear corner: a diagonal arrow and a skewed patch in the free corner.
  auto bilinear = [&](double angle, bool mirror) {
    QPainterPath s = Centred(shortDiag, angle);
    QPainterPath patch = QTransform().translate(mirror ? 29 : 3, 21).map(SkewPatch(mirror));
    return Cursor(scale, s, [patch](QPainter& g) {
      g.setPen(QPen(Qt::white, 3.0, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
      g.setBrush(Qt::NoBrush);
      g.drawPath(patch);
      g.setPen(QPen(Qt::black, 1.4, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
      g.drawPath(patch);
    });
  };
  Save(bilinear(45, false), dir + "/RONWSE" + suffix);
  Save(bilinear(-45, true), dir + "/RONESW" + suffix);

  Save(Cursor(scale, Hand(true)), dir + "/HAND1" + suffix);
  Save(Cursor(scale, Hand(false)), dir + "/HAND2" + suffix);

  // Rotation about one axis: a straight double arrow through a flat ring.
  auto axisTurn = [&](double angle) {
    QPainterPath s = Centred(DoubleArrow(13, 1.5, 4.6, 5.5), angle);
    QPainterPath ring;
    ring.addEllipse(QPointF(0, 0), 4.5, 10);
    QPainterPathStroker stroker;
    stroker.setWidth(2.6);
    QPainterPath band = QTransform().translate(16, 16).rotate(angle).map(stroker.createStroke(ring));
    return Cursor(scale, s.united(band));
  };
  Save(axisTurn(90), dir + "/RONS" + suffix);
  Save(axisTurn(0), dir + "/ROEW" + suffix);

  // Scale about the centre: a double arrow with a ringed dot at its middle.
  auto centreScale = [&](double angle) {
    QPainterPath s = Centred(diag, angle);
    return Cursor(scale, s, [](QPainter& g) {
      g.setPen(QPen(Qt::black, 1.6));
      g.setBrush(Qt::white);
      g.drawEllipse(QPointF(16, 16), 4.2, 4.2);
      g.setPen(Qt::NoPen);
      g.setBrush(Qt::black);
      g.drawEllipse(QPointF(16, 16), 1.6, 1.6);
    });
  };
  Save(centreScale(45), dir + "/BTNWSE" + suffix);
  Save(centreScale(-45), dir + "/BTNESW" + suffix);
  Save(centreScale(90), dir + "/BTNS" + suffix);
  Save(centreScale(0), dir + "/BTEW" + suffix);
}

// Separable box blur of a float field, three passes give a near-Gaussian.
void Blur(std::vector<float>& f, int w, int h, int r) {
  std::vector<float> t(f.size());
  for (int pass = 0; pass < 3; ++pass) {
    for (int y = 0; y < h; ++y) {
      float acc = 0;
      int n = 0;
      for (int x = -r; x < w + r; ++x) {
        if (x + r < w && x + r >= 0) { acc += f[y * w + x + r]; ++n; }
        if (x - r - 1 >= 0 && x - r - 1 < w) { acc -= f[y * w + x - r - 1]; --n; }
        if (x >= 0 && x < w) t[y * w + x] = n ? acc / n : 0;
      }
    }
    for (int x = 0; x < w; ++x) {
      float acc = 0;
      int n = 0;
      for (int y = -r; y < h + r; ++y) {
        if (y + r < h && y + r >= 0) { acc += t[(y + r) * w + x]; ++n; }
        if (y - r - 1 >= 0 && y - r - 1 < h) { acc -= t[(y - r - 1) * w + x]; --n; }
        if (y >= 0 && y < h) f[y * w + x] = n ? acc / n : 0;
      }
    }
  }
}

// The splash: a lit relief of soft hills with the name pressed up out of it,
// the way the program raises a picture into a sculpted prim. 512 x 256
// logical pixels drawn at `scale` pixels each (heights scale along, so the
// slopes and the light stay the same).
void DrawSplash(const QString& path, int scale) {
  const int W0 = 512, H0 = 256;
  const int W = W0 * scale, H = H0 * scale;
  std::vector<float> height(W * H, 0.0f);
  // Gentle rolling ground: a few long waves.
  for (int y = 0; y < H; ++y)
    for (int x = 0; x < W; ++x) {
      const double u = x / double(W), v = y / double(H);
      height[y * W + x] = float(scale * (6 * std::sin(u * 7.1 + v * 2.3) + 4 * std::sin(v * 9.4 - u * 3.7) +
                                         3 * std::cos((u + v) * 13.0)));
    }
  // The name, as a raised plateau with rounded flanks.
  QImage mask(W, H, QImage::Format_Grayscale8);
  mask.fill(0);
  {
    QPainter g(&mask);
    g.scale(scale, scale);
    g.setRenderHint(QPainter::Antialiasing);
    g.setRenderHint(QPainter::TextAntialiasing);
    QFont f("DejaVu Sans", 10, QFont::Black);
    f.setPixelSize(108);
    f.setLetterSpacing(QFont::AbsoluteSpacing, 6);
    g.setFont(f);
    g.setPen(Qt::white);
    g.drawText(QRect(0, 18, W0, 150), Qt::AlignCenter, "ZOLT 4");
  }
  std::vector<float> raised(W * H);
  for (int y = 0; y < H; ++y)
    for (int x = 0; x < W; ++x) raised[y * W + x] = mask.pixelColor(x, y).redF();
  std::vector<float> soft = raised;
  Blur(soft, W, H, 2 * scale);
  for (int k = 0; k < W * H; ++k) height[k] += 38 * scale * soft[k];

  // Light from the upper left; a warm clay colour, darker in the hollows.
  QImage img(W, H, QImage::Format_RGB32);
  const double lx = -0.55, ly = -0.6, lz = 0.58;
  for (int y = 0; y < H; ++y)
    for (int x = 0; x < W; ++x) {
      const int x0 = std::max(x - 1, 0), x1 = std::min(x + 1, W - 1);
      const int y0 = std::max(y - 1, 0), y1 = std::min(y + 1, H - 1);
      const double dx = (height[y * W + x1] - height[y * W + x0]) / (x1 - x0);
      const double dy = (height[y1 * W + x] - height[y0 * W + x]) / (y1 - y0);
      double nx = -dx, ny = -dy, nz = 1.0;
      const double len = std::sqrt(nx * nx + ny * ny + nz * nz);
      nx /= len; ny /= len; nz /= len;
      const double diffuse = std::max(0.0, -(nx * lx + ny * ly) + nz * lz);
      const double hgt = height[y * W + x] / scale;
      const double lift = std::clamp((hgt + 13) / 60.0, 0.0, 1.0);
      // Ground: dusky blue-grey; the raised name: warm pale clay.
      const double t = std::clamp(double(soft[y * W + x]) * 1.4, 0.0, 1.0);
      const double r0 = 0.30 + 0.62 * t, g0 = 0.36 + 0.46 * t, b0 = 0.48 + 0.20 * t;
      const double shade = 0.25 + 0.95 * diffuse * (0.75 + 0.25 * lift);
      auto c = [&](double v) { return int(std::clamp(v * shade, 0.0, 1.0) * 255 + 0.5); };
      img.setPixel(x, y, qRgb(c(r0), c(g0), c(b0)));
    }

  // A fine grid of control points over the lower band, as on the GRAVON tab.
  QPainter g(&img);
  g.scale(scale, scale);
  g.setRenderHint(QPainter::Antialiasing);
  g.fillRect(QRect(0, H0 - 62, W0, 62), QColor(10, 16, 28, 150));
  g.setPen(QPen(QColor(255, 255, 255, 40), 1));
  for (int x = 8; x < W0; x += 16) g.drawLine(QPointF(x + 0.5, H0 - 62), QPointF(x + 0.5, H0));
  g.setPen(QColor(240, 236, 225));
  QFont sub("DejaVu Sans", 10);
  sub.setPixelSize(19);
  g.setFont(sub);
  g.drawText(QRect(0, H0 - 58, W0, 28), Qt::AlignCenter, "Relief sculpted prim editor");
  QFont maker("DejaVu Sans", 10, QFont::Bold);
  maker.setPixelSize(12);
  maker.setLetterSpacing(QFont::AbsoluteSpacing, 3);
  g.setFont(maker);
  g.setPen(QColor(200, 206, 218));
  g.drawText(QRect(0, H0 - 28, W0, 20), Qt::AlignCenter, "TORVA PROJECT");
  g.setPen(QPen(QColor(255, 255, 255, 90), 1));
  g.setBrush(Qt::NoBrush);
  g.drawRect(QRectF(0.5, 0.5, W0 - 1, H0 - 1));
  g.end();
  Save(img, path);
}

}  // namespace

int main(int argc, char** argv) {
  QGuiApplication app(argc, argv);
  const QString out = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("app/resources");
  DrawCursors(out + "/cursors", 1);
  DrawCursors(out + "/cursors", 2);
  DrawSplash(out + "/splash.png", 1);
  DrawSplash(out + "/splash@2x.png", 2);
  return 0;
}
