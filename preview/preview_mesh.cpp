#include "preview_mesh.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <initializer_list>
#include <utility>
#include <vector>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "image_pair.h"
#include "rounding.h"

namespace zolt {

double QuantizeCoord(double min, double extent, double v) {
  if (extent == 0) return min;
  // The byte a sculpt map stores, from the single-precision ratio.
  const float s = static_cast<float>((v - min) / extent * 255.0);
  const double q = std::nearbyint(static_cast<double>(s));
  return min + extent * q / 255.0;
}

namespace {

// The level of detail as a step of grid lines: 1, 2 or 4.
int PreviewStep(const Document& doc) {
  const int L = doc.settings.ViewLevel;
  return L == 2 || L == 4 ? L : 1;
}

// Per-axis box of each tile (border points belong to both neighbours).
struct TileBoxes {
  int cellsI = 1, cellsJ = 1;  // cells per tile
  int tilesI = 1, tilesJ = 1;
  std::vector<Vec3> lo, ext;  // per tile, ti * tilesJ + tj

  int TileOf(int i, int j) const {
    const int ti = std::min(std::max(i - 1, 0) / cellsI, tilesI - 1);
    const int tj = std::min(std::max(j - 1, 0) / cellsJ, tilesJ - 1);
    return ti * tilesJ + tj;
  }
};

void ComputeTileBoxes(const ControlGrid& CS, const TileLayout& layout, TileBoxes& t) {
  const int cellsI = CS.columns - 1, cellsJ = CS.rows - 1;
  // A layout left from a grid of another size still gives sound tiles.
  t.cellsI = layout.TileCellsI > 0 ? std::min(layout.TileCellsI, cellsI) : cellsI;
  t.cellsJ = layout.TileCellsJ > 0 ? std::min(layout.TileCellsJ, cellsJ) : cellsJ;
  t.cellsI = std::max(t.cellsI, 1);
  t.cellsJ = std::max(t.cellsJ, 1);
  t.tilesI = std::max(cellsI / t.cellsI, 1);
  t.tilesJ = std::max(cellsJ / t.cellsJ, 1);
  t.lo.assign(static_cast<std::size_t>(t.tilesI) * t.tilesJ, Vec3{});
  t.ext.assign(t.lo.size(), Vec3{});
  for (int ti = 0; ti < t.tilesI; ++ti)
    for (int tj = 0; tj < t.tilesJ; ++tj) {
      Vec3 mn{2, 2, 2}, mx{-2, -2, -2};
      const int iEnd = std::min((ti + 1) * t.cellsI, CS.columns - 1);
      const int jEnd = std::min((tj + 1) * t.cellsJ, CS.rows - 1);
      for (int i = ti * t.cellsI; i <= iEnd; ++i)
        for (int j = tj * t.cellsJ; j <= jEnd; ++j) {
          const Vec3& p = CS.P(i, j);
          for (int k = 0; k < 3; ++k) {
            mn[k] = std::min(mn[k], p[k]);
            mx[k] = std::max(mx[k], p[k]);
          }
        }
      const int n = ti * t.tilesJ + tj;
      t.lo[n] = mn;
      for (int k = 0; k < 3; ++k) t.ext[n][k] = mx[k] - mn[k];
    }
}

}  // namespace

// Vertices run in rows from the top of the sculpt map (highest j) down;
// each quad of rows e (above) and e + 1 (below) makes two triangles:
//
//   p = v(e, c) ---- p + 1
//     |  \            |
//     |     \         |       (p, q, p + 1) and (p + 1, q, q + 1)
//     |        \      |
//   q = v(e+1, c) -- q + 1
void BuildPreviewMesh(const Document& doc, const ControlGrid& CS, PreviewMesh& mesh) {
  const int L = PreviewStep(doc);
  const int nI = CS.columns;
  const int nJ = CS.rows;
  const int a = (nI - 1) / L, b = (nJ - 1) / L;

  TileBoxes tiles;
  ComputeTileBoxes(CS, doc.layout, tiles);

  const std::size_t nv = static_cast<std::size_t>(a + 1) * (b + 1);
  mesh.positions.resize(nv * 3);
  mesh.texCoords.resize(nv * 2);
  float* pos = mesh.positions.data();
  float* uv = mesh.texCoords.data();
  for (int r = b; r >= 0; --r) {
    const int j = L * r;
    for (int c = 0; c <= a; ++c) {
      const int i = L * c;
      const int t = tiles.TileOf(i, j);
      const Vec3& p = CS.P(i, j);
      for (int k = 0; k < 3; ++k)
        *pos++ = static_cast<float>(QuantizeCoord(tiles.lo[t][k], tiles.ext[t][k], p[k]) * doc.sizeFactor[k]);
      *uv++ = static_cast<float>(static_cast<double>(i) / (nI - 1));
      *uv++ = static_cast<float>(static_cast<double>(j) / (nJ - 1));
    }
  }

  mesh.indices.resize(static_cast<std::size_t>(a) * b * 6);
  std::uint32_t* idx = mesh.indices.data();
  for (int e = 0; e < b; ++e)
    for (int c = 0; c < a; ++c) {
      const std::uint32_t p = static_cast<std::uint32_t>(e * (a + 1) + c);
      const std::uint32_t q = p + static_cast<std::uint32_t>(a + 1);
      *idx++ = p;
      *idx++ = q;
      *idx++ = p + 1;
      *idx++ = p + 1;
      *idx++ = q;
      *idx++ = q + 1;
    }

  ComputeVertexNormals(mesh);
}

Vec3 PreviewCubeSize(const Document& doc) {
  return {2 * doc.sizeFactor[0], 2 * doc.sizeFactor[1], 2 * doc.sizeFactor[2]};
}

// One pass over the triangles adds each unit face normal to its three
// vertices; a second pass over the vertices brings the sums to unit length.
void ComputeVertexNormals(PreviewMesh& mesh) {
  const std::size_t nv = mesh.positions.size() / 3;
  mesh.normals.assign(nv * 3, 0.0f);
  const float* P = mesh.positions.data();
  float* N = mesh.normals.data();
  const std::uint32_t* I = mesh.indices.data();
  const std::size_t nt = mesh.indices.size() / 3;
  for (std::size_t t = 0; t < nt; ++t) {
    const std::uint32_t v0 = I[3 * t], v1 = I[3 * t + 1], v2 = I[3 * t + 2];
    const float* p0 = P + 3 * v0;
    const float* p1 = P + 3 * v1;
    const float* p2 = P + 3 * v2;
    const float ax = p1[0] - p0[0], ay = p1[1] - p0[1], az = p1[2] - p0[2];
    const float bx = p2[0] - p0[0], by = p2[1] - p0[1], bz = p2[2] - p0[2];
    float nx = ay * bz - az * by, ny = az * bx - ax * bz, nz = ax * by - ay * bx;
    const float len = std::sqrt(nx * nx + ny * ny + nz * nz);
    if (!(len > 0)) continue;  // a collapsed triangle has no direction
    nx /= len;
    ny /= len;
    nz /= len;
    for (const std::uint32_t v : {v0, v1, v2}) {
      N[3 * v] += nx;
      N[3 * v + 1] += ny;
      N[3 * v + 2] += nz;
    }
  }
  for (std::size_t v = 0; v < nv; ++v) {
    float* n = N + 3 * v;
    const float len = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
    if (len > 0) {
      n[0] /= len;
      n[1] /= len;
      n[2] /= len;
    }
  }
}

// ---- The overlay ----

namespace {

constexpr Color kBlack = RGBColor(0, 0, 0);
constexpr Color kWhite = RGBColor(255, 255, 255);
constexpr Color kAqua = RGBColor(0, 255, 255);
constexpr Color kRed = RGBColor(255, 0, 0);
constexpr int kLabelFont = 16;
constexpr char kHexDigits[] = "0123456789ABCDEF";

// One digit as the canvas draws it: coverage 0..255 per pixel of a box
// placed at (dx, dy) from the text position.
struct Glyph {
  int dx = 0, dy = 0, w = 0, h = 0;
  std::vector<std::uint8_t> cov;
};

// Draws the first `count` digits white on black through the canvas into the
// top-left corner of `bmp` (the canvas's own pixels) and reads back how
// much of each pixel they cover. False when there is no room or nothing
// reached the pixels (a canvas that does not draw into `bmp`); the caller
// then writes the labels as text. The corner is overwritten afterwards.
bool CaptureDigits(Canvas& canvas, Bitmap& bmp, int count, std::array<Glyph, 16>& glyphs) {
  if (canvas.Width() != bmp.Width() || canvas.Height() != bmp.Height()) return false;
  canvas.SetFont(kLabelFont, kWhite);
  int tw = 0;
  for (int d = 0; d < count; ++d) tw = std::max(tw, canvas.TextWidth(std::string(1, kHexDigits[d])));
  constexpr int kMargin = 4;
  const int cellW = tw + 2 * kMargin, cellH = kLabelFont + 2 * kMargin;
  const int perRow = bmp.Width() / cellW;
  if (perRow < 1) return false;
  const int rows = (count + perRow - 1) / perRow;
  if (rows * cellH > bmp.Height()) return false;
  // Cleared here as well, so that a canvas that draws elsewhere reads as
  // drawing nothing rather than as the picture left from last time.
  for (int y = 0; y < rows * cellH; ++y) std::memset(bmp.ScanLine(y), 0, static_cast<std::size_t>(perRow) * cellW * 4);
  canvas.SetPen(kBlack);
  canvas.SetBrush(kBlack);
  canvas.Rectangle(0, 0, perRow * cellW, rows * cellH);
  canvas.SetFont(kLabelFont, kWhite);
  for (int d = 0; d < count; ++d)
    canvas.TextOut((d % perRow) * cellW + kMargin, (d / perRow) * cellH + kMargin, std::string(1, kHexDigits[d]));

  bool any = false;
  for (int d = 0; d < count; ++d) {
    const int x0 = (d % perRow) * cellW, y0 = (d / perRow) * cellH;
    // Keep the box of the covered pixels only.
    int minX = cellW, minY = cellH, maxX = -1, maxY = -1;
    for (int y = 0; y < cellH; ++y)
      for (int x = 0; x < cellW; ++x)
        if (bmp.Pixel(x0 + x, y0 + y)[1] != 0) {
          minX = std::min(minX, x);
          maxX = std::max(maxX, x);
          minY = std::min(minY, y);
          maxY = std::max(maxY, y);
        }
    Glyph& g = glyphs[d];
    if (maxX < 0) {
      g = Glyph{};
      continue;
    }
    any = true;
    g.dx = minX - kMargin;
    g.dy = minY - kMargin;
    g.w = maxX - minX + 1;
    g.h = maxY - minY + 1;
    g.cov.resize(static_cast<std::size_t>(g.w) * g.h);
    for (int y = 0; y < g.h; ++y)
      for (int x = 0; x < g.w; ++x) g.cov[static_cast<std::size_t>(y) * g.w + x] = bmp.Pixel(x0 + minX + x, y0 + minY + y)[1];
  }
  return any;
}

// Black text of coverage c over a pixel (blue, green, red, alpha) and 255
// over an alpha byte, mixed as the canvas mixes them.
inline std::uint8_t Darken(std::uint8_t v, int c) { return static_cast<std::uint8_t>((v * (255 - c) + 127) / 255); }
inline std::uint8_t Raise(std::uint8_t v, int c) { return static_cast<std::uint8_t>(v + ((255 - v) * c + 127) / 255); }

void StampGlyph(const Glyph& g, int x, int y, Bitmap& bmp, Bitmap8& alpha) {
  x += g.dx;
  y += g.dy;
  const int x0 = std::max(x, 0), y0 = std::max(y, 0);
  const int x1 = std::min({x + g.w, bmp.Width(), alpha.Width()});
  const int y1 = std::min({y + g.h, bmp.Height(), alpha.Height()});
  for (int yy = y0; yy < y1; ++yy) {
    const std::uint8_t* c = g.cov.data() + static_cast<std::size_t>(yy - y) * g.w - x;
    std::uint8_t* p = bmp.ScanLine(yy);
    std::uint8_t* a = alpha.ScanLine(yy);
    for (int xx = x0; xx < x1; ++xx) {
      const int cv = c[xx];
      if (cv == 0) continue;
      std::uint8_t* px = p + 4 * xx;
      if (cv == 255) {  // a whole pixel of the digit (every pixel, without smoothing)
        px[0] = px[1] = px[2] = 0;
        px[3] = a[xx] = 255;
        continue;
      }
      px[0] = Darken(px[0], cv);
      px[1] = Darken(px[1], cv);
      px[2] = Darken(px[2], cv);
      px[3] = Raise(px[3], cv);
      a[xx] = Raise(a[xx], cv);
    }
  }
}

// Lines and point marks, on the picture in their colours (alpha = false) or
// on the alpha image at 255.
void DrawMarks(const ControlGrid& CS, const TileLayout& layout, Canvas& canvas, bool alpha) {
  const int nI = CS.columns, nJ = CS.rows;
  // Lines 2 pixels wide, as pairs of 1-pixel lines: a line at x covers the
  // pixels x - 1 and x over the whole height (its end included), which is
  // what a pen of width 2 gives, at a fraction of the cost of wide lines.
  for (int i = 0; i < nI; ++i) {
    const int x = 16 * i;
    canvas.SetPen(alpha ? kWhite : LineColour(i, nI, false, layout), 1);
    canvas.Line(x - 1, 0, x - 1, layout.TextureHeight);
    canvas.Line(x, 0, x, layout.TextureHeight);
  }
  for (int j = 0; j < nJ; ++j) {
    const int y = 16 * (nJ - 1 - j);
    canvas.SetPen(alpha ? kWhite : LineColour(j, nJ, true, layout), 1);
    canvas.Line(0, y - 1, layout.TextureWidth, y - 1);
    canvas.Line(0, y, layout.TextureWidth, y);
  }
  for (int j = 0; j < nJ; ++j)
    for (int i = 0; i < nI; ++i) {
      const int k = CellIndex(i, j);
      if (!CS.locked[k] && !CS.selected[k]) continue;
      const int x = 16 * i, y = 16 * (nJ - 1 - j);
      if (alpha) {
        canvas.SetPen(kWhite);
        canvas.SetBrush(kWhite);
        const int r = CS.locked[k] ? 6 : 5;
        canvas.Ellipse(x - r, y - r, x + r, y + r);
        continue;
      }
      if (CS.locked[k]) {
        canvas.SetPen(kAqua);
        canvas.SetBrush(kAqua);
        canvas.Ellipse(x - 6, y - 6, x + 6, y + 6);
      }
      if (CS.selected[k]) {
        canvas.SetPen(kRed);
        canvas.SetBrush(kRed);
        canvas.Ellipse(x - 5, y - 5, x + 5, y + 5);
      }
    }
}

// ---- The marks straight into memory ----
//
// The lines and point marks are simple shapes in a handful of colours, so
// they are drawn once through each canvas into a corner of its image (before
// the texture is copied over it), read back, and then written into the
// images' memory wherever they go: the same pixels as drawing each mark
// through the canvas, without some 4,000 ellipses and 1,000 line pairs per
// image. Only when the canvases draw into these images, every mark comes
// out in one value and the lines cover the pixels the raster rules give;
// otherwise the marks are drawn through the canvases.

// One row of a shape: pixels x0 .. x1 - 1 of row dy, from its box's corner.
struct MarkSpan {
  int dy = 0, x0 = 0, x1 = 0;
};

// A mark as the canvas draws it: its pixels and the value they receive
// (a 32-bit pixel, bytes blue, green, red, alpha, or an alpha byte).
struct Shape {
  std::vector<MarkSpan> spans;
  std::uint32_t value = 0;
};

// The marks of one image, read back from its canvas.
struct MarkShapes {
  Shape big, small;  // circles of radius 6 and 5 (aqua and red on the picture)
  std::vector<std::pair<Color, std::uint32_t>> lineValues;  // pen colour -> pixel value

  std::uint32_t LineValue(Color c) const {
    for (const auto& [colour, value] : lineValues)
      if (colour == c) return value;
    return 0;
  }
};

constexpr int kProbe = 16;  // the corner used for reading marks back
constexpr int kProbeAt = 2;  // where the shapes are drawn in it

inline std::uint32_t PixelValue(const Bitmap& b, int x, int y) {
  std::uint32_t v;
  std::memcpy(&v, b.Pixel(x, y), 4);
  return v;
}
inline std::uint32_t PixelValue(const Bitmap8& b, int x, int y) { return b.ScanLine(y)[x]; }
inline void ClearCorner(Bitmap& b) {
  for (int y = 0; y < kProbe; ++y) std::memset(b.ScanLine(y), 0, kProbe * 4);
}
inline void ClearCorner(Bitmap8& b) {
  for (int y = 0; y < kProbe; ++y) std::memset(b.ScanLine(y), 0, kProbe);
}

// Clears the corner, lets `draw` draw into it and reads back the pixels it
// changed, as spans from (kProbeAt, kProbeAt). False when nothing changed or
// the changed pixels differ in value (a mixed edge, say).
template <class Image, class Draw>
bool CaptureShape(Image& img, Draw draw, Shape& shape) {
  ClearCorner(img);
  draw();
  shape.spans.clear();
  bool any = false;
  for (int y = 0; y < kProbe; ++y)
    for (int x = 0; x < kProbe; ++x) {
      const std::uint32_t v = PixelValue(img, x, y);
      if (v == 0) continue;
      if (!any) shape.value = v;
      if (v != shape.value) return false;
      any = true;
      MarkSpan* last = shape.spans.empty() ? nullptr : &shape.spans.back();
      if (last && last->dy == y - kProbeAt && last->x1 == x - kProbeAt)
        ++last->x1;
      else
        shape.spans.push_back({y - kProbeAt, x - kProbeAt, x - kProbeAt + 1});
    }
  return any;
}

bool SameSpans(const std::vector<MarkSpan>& a, std::initializer_list<MarkSpan> b) {
  if (a.size() != b.size()) return false;
  auto it = b.begin();
  for (const MarkSpan& s : a) {
    if (s.dy != it->dy || s.x0 != it->x0 || s.x1 != it->x1) return false;
    ++it;
  }
  return true;
}

// Reads the marks of one image back from its canvas: a filled square first
// (a canvas that does not draw into `img` stops here, having drawn no line
// nor ellipse), then both circles and a line down and across in every colour.
template <class Image>
bool ProbeMarks(Canvas& canvas, Image& img, Color bigColour, Color smallColour,
                const std::vector<Color>& lineColours, MarkShapes& m) {
  if (canvas.Width() != img.Width() || canvas.Height() != img.Height()) return false;
  if (img.Width() < kProbe || img.Height() < kProbe) return false;
  Shape s;
  if (!CaptureShape(
          img,
          [&] {
            canvas.SetPen(kWhite);
            canvas.SetBrush(kWhite);
            canvas.Rectangle(kProbeAt, kProbeAt, kProbeAt + 2, kProbeAt + 2);
          },
          s) ||
      !SameSpans(s.spans, {{0, 0, 2}, {1, 0, 2}}))
    return false;
  auto circle = [&](Color c, int r, Shape& out) {
    return CaptureShape(
        img,
        [&] {
          canvas.SetPen(c);
          canvas.SetBrush(c);
          canvas.Ellipse(kProbeAt, kProbeAt, kProbeAt + 2 * r, kProbeAt + 2 * r);
        },
        out);
  };
  if (!circle(bigColour, 6, m.big) || !circle(smallColour, 5, m.small)) return false;
  m.lineValues.clear();
  for (const Color c : lineColours) {
    Shape down, across;
    canvas.SetPen(c, 1);
    if (!CaptureShape(img, [&] { canvas.Line(kProbeAt, kProbeAt, kProbeAt, kProbeAt + 3); }, down) ||
        !SameSpans(down.spans, {{0, 0, 1}, {1, 0, 1}, {2, 0, 1}}))
      return false;
    if (!CaptureShape(img, [&] { canvas.Line(kProbeAt, kProbeAt, kProbeAt + 3, kProbeAt); }, across) ||
        !SameSpans(across.spans, {{0, 0, 3}}) || across.value != down.value)
      return false;
    m.lineValues.emplace_back(c, down.value);
  }
  return true;
}

inline void Put(std::uint32_t* row, int x, std::uint32_t v) { row[x] = v; }
inline void Put(std::uint8_t* row, int x, std::uint32_t v) { row[x] = static_cast<std::uint8_t>(v); }
inline std::uint32_t* Row(Bitmap& b, int y) { return reinterpret_cast<std::uint32_t*>(b.ScanLine(y)); }
inline std::uint8_t* Row(Bitmap8& b, int y) { return b.ScanLine(y); }
inline const std::uint32_t* Row(const Bitmap& b, int y) { return reinterpret_cast<const std::uint32_t*>(b.ScanLine(y)); }
inline const std::uint8_t* Row(const Bitmap8& b, int y) { return b.ScanLine(y); }

void StampShape(const Shape& s, int x, int y, Bitmap& bmp) {
  const int W = bmp.Width(), H = bmp.Height();
  for (const MarkSpan& sp : s.spans) {
    const int yy = y + sp.dy;
    if (yy < 0 || yy >= H) continue;
    const int x0 = std::max(x + sp.x0, 0), x1 = std::min(x + sp.x1, W);
    if (x0 < x1) std::fill(Row(bmp, yy) + x0, Row(bmp, yy) + x1, s.value);
  }
}
void StampShape(const Shape& s, int x, int y, Bitmap8& bmp) {
  const int W = bmp.Width(), H = bmp.Height();
  for (const MarkSpan& sp : s.spans) {
    const int yy = y + sp.dy;
    if (yy < 0 || yy >= H) continue;
    const int x0 = std::max(x + sp.x0, 0), x1 = std::min(x + sp.x1, W);
    if (x0 < x1) std::memset(Row(bmp, yy) + x0, static_cast<int>(s.value), static_cast<std::size_t>(x1 - x0));
  }
}

// The texture copied into the preview image and the 2-pixel lines written
// over it, row by row: a row of a line across takes that line's value
// throughout (it is drawn after the lines down, over the whole width), so
// its copy is skipped; every other row gets the pixels of all lines down.
template <class Image>
void CopyWithLines(const Image& src, Image& dst, const ControlGrid& CS, const TileLayout& layout, bool alpha,
                   const MarkShapes& m) {
  const int W = dst.Width(), H = dst.Height();
  const int nI = CS.columns, nJ = CS.rows;
  std::vector<std::pair<int, std::uint32_t>> cols;  // pixel columns of the lines down
  for (int i = 0; i < nI; ++i) {
    const std::uint32_t v = m.LineValue(alpha ? kWhite : LineColour(i, nI, false, layout));
    for (const int x : {16 * i - 1, 16 * i})
      if (x >= 0 && x < W) cols.emplace_back(x, v);
  }
  std::vector<std::int64_t> across(static_cast<std::size_t>(H), -1);  // value of a line across, or -1
  for (int j = 0; j < nJ; ++j) {
    const std::uint32_t v = m.LineValue(alpha ? kWhite : LineColour(j, nJ, true, layout));
    const int y = 16 * (nJ - 1 - j);
    for (const int yy : {y - 1, y})
      if (yy >= 0 && yy < H) across[static_cast<std::size_t>(yy)] = v;
  }
  constexpr std::size_t px = sizeof(*Row(dst, 0));
  for (int y = 0; y < H; ++y) {
    auto* d = Row(dst, y);
    if (across[static_cast<std::size_t>(y)] >= 0) {
      const auto v = static_cast<std::uint32_t>(across[static_cast<std::size_t>(y)]);
      if constexpr (px == 1)
        std::memset(d, static_cast<int>(v), static_cast<std::size_t>(W));
      else
        std::fill(d, d + W, v);
      continue;
    }
    std::memcpy(d, Row(src, y), static_cast<std::size_t>(W) * px);
    for (const auto& [x, v] : cols) Put(d, x, v);
  }
}

// The circles of the marked points, in the order the canvas would draw them.
void StampCircles(const ControlGrid& CS, const MarkShapes& bm, const MarkShapes& am, Bitmap& bmp, Bitmap8& alpha) {
  const int nI = CS.columns, nJ = CS.rows;
  for (int j = 0; j < nJ; ++j)
    for (int i = 0; i < nI; ++i) {
      const int k = CellIndex(i, j);
      if (!CS.locked[k] && !CS.selected[k]) continue;
      const int x = 16 * i, y = 16 * (nJ - 1 - j);
      if (CS.locked[k]) StampShape(bm.big, x - 6, y - 6, bmp);
      if (CS.selected[k]) StampShape(bm.small, x - 5, y - 5, bmp);
      if (CS.locked[k])
        StampShape(am.big, x - 6, y - 6, alpha);
      else
        StampShape(am.small, x - 5, y - 5, alpha);
    }
}

// Whether the marks can be written into memory: the preview and copy images
// all of the texture's size, and both canvases drawing into them as read back.
bool ProbeAllMarks(const Document& doc, const ControlGrid& CS, TextureImages& im, Canvas& bitmapCanvas,
                   Canvas& alphaCanvas, MarkShapes& bm, MarkShapes& am) {
  const TileLayout& layout = doc.layout;
  const int W = layout.TextureWidth, H = layout.TextureHeight;
  auto fits = [&](const auto& b) { return b.Width() == W && b.Height() == H; };
  if (!fits(im.PreviewBitmap) || !fits(im.TextureCopy) || !fits(im.PreviewAlpha) || !fits(im.TextureCopyAlpha))
    return false;
  std::vector<Color> colours;
  auto add = [&](Color c) {
    if (std::find(colours.begin(), colours.end(), c) == colours.end()) colours.push_back(c);
  };
  for (int i = 0; i < CS.columns; ++i) add(LineColour(i, CS.columns, false, layout));
  for (int j = 0; j < CS.rows; ++j) add(LineColour(j, CS.rows, true, layout));
  return ProbeMarks(bitmapCanvas, im.PreviewBitmap, kAqua, kRed, colours, bm) &&
         ProbeMarks(alphaCanvas, im.PreviewAlpha, kWhite, kWhite, {kWhite}, am);
}

}  // namespace

void RefreshPreviewImage(Document& doc, const ControlGrid& CS, Canvas& bitmapCanvas, Canvas& alphaCanvas) {
  TextureImages& im = doc.images;
  const TileLayout& layout = doc.layout;
  const bool overlay = doc.ShowMeshOverlay;

  // Labels: one per 2 x 2 cells, the column's and the row's hex digit.
  const int blocksI = (CS.columns - 1) / 2, blocksJ = (CS.rows - 1) / 2;
  const bool labels = overlay && blocksI > 0 && blocksJ > 0;
  const int digits = std::min(std::max(blocksI, blocksJ), 16);

  // The digits are drawn once through the canvas (before the texture is
  // copied over that corner) and then stamped at every label: tens of
  // thousands of text calls would cost far more than the rest together.
  std::array<Glyph, 16> glyphs;
  const bool stamp = labels && im.PreviewBitmap.Width() == im.TextureCopy.Width() &&
                     im.PreviewBitmap.Height() == im.TextureCopy.Height() &&
                     CaptureDigits(bitmapCanvas, im.PreviewBitmap, digits, glyphs);

  MarkShapes bm, am;
  if (overlay && ProbeAllMarks(doc, CS, im, bitmapCanvas, alphaCanvas, bm, am)) {
    CopyWithLines(im.TextureCopy, im.PreviewBitmap, CS, layout, false, bm);
    CopyWithLines(im.TextureCopyAlpha, im.PreviewAlpha, CS, layout, true, am);
    StampCircles(CS, bm, am, im.PreviewBitmap, im.PreviewAlpha);
  } else {
    im.PreviewBitmap.Draw(0, 0, im.TextureCopy);
    CopyAlphaImage(im.TextureCopyAlpha, im.PreviewAlpha, layout);
    if (!overlay) return;
    DrawMarks(CS, layout, bitmapCanvas, false);
    DrawMarks(CS, layout, alphaCanvas, true);
  }
  if (!labels) return;

  const int cw = layout.TextureWidth / blocksI, ch = layout.TextureHeight / blocksJ;
  if (stamp) {
    for (int l = 0; l < blocksJ; ++l)
      for (int f = 0; f < blocksI; ++f) {
        StampGlyph(glyphs[f % 16], f * cw + 4, l * ch + 4, im.PreviewBitmap, im.PreviewAlpha);
        StampGlyph(glyphs[l % 16], f * cw + cw / 2, l * ch + 4, im.PreviewBitmap, im.PreviewAlpha);
      }
    return;
  }
  for (int pass = 0; pass < 2; ++pass) {
    Canvas& canvas = pass == 0 ? bitmapCanvas : alphaCanvas;
    canvas.SetFont(kLabelFont, pass == 0 ? kBlack : kWhite);
    for (int l = 0; l < blocksJ; ++l)
      for (int f = 0; f < blocksI; ++f) {
        canvas.TextOut(f * cw + 4, l * ch + 4, std::string(1, kHexDigits[f % 16]));
        canvas.TextOut(f * cw + cw / 2, l * ch + 4, std::string(1, kHexDigits[l % 16]));
      }
  }
}

void SendPreviewTexture(const Document& doc, PreviewTexture& texture) {
  const TextureImages& im = doc.images;
  const int W = std::max(doc.layout.TextureWidth, 0), H = std::max(doc.layout.TextureHeight, 0);
  texture.width = W;
  texture.height = H;
  texture.rgba.resize(static_cast<std::size_t>(W) * H * 4);
  if (im.PreviewBitmap.Height() != H || im.PreviewAlpha.Height() != H || im.PreviewBitmap.Width() < W ||
      im.PreviewAlpha.Width() < W) {
    std::fill(texture.rgba.begin(), texture.rgba.end(), 0);
    return;
  }
  // Texture row 0 is the bottom of the picture.
  for (int r = 0; r < H; ++r) {
    const std::uint8_t* src = im.PreviewBitmap.ScanLine(r);
    const std::uint8_t* a = im.PreviewAlpha.ScanLine(r);
    std::uint8_t* dst = texture.rgba.data() + static_cast<std::size_t>(H - 1 - r) * W * 4;
    int x = 0;
#if defined(__SSE2__)
    // Four pixels at a time: swap the red and blue bytes of each 32-bit
    // pixel and put the alpha byte on top.
    const __m128i byte0 = _mm_set1_epi32(0xFF), byte1 = _mm_set1_epi32(0xFF00), zero = _mm_setzero_si128();
    for (; x + 4 <= W; x += 4) {
      const __m128i w = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + 4 * x));
      std::int32_t a4;
      std::memcpy(&a4, a + x, 4);
      const __m128i al = _mm_unpacklo_epi16(_mm_unpacklo_epi8(_mm_cvtsi32_si128(a4), zero), zero);
      const __m128i o = _mm_or_si128(
          _mm_or_si128(_mm_and_si128(_mm_srli_epi32(w, 16), byte0), _mm_and_si128(w, byte1)),
          _mm_or_si128(_mm_slli_epi32(_mm_and_si128(w, byte0), 16), _mm_slli_epi32(al, 24)));
      _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + 4 * x), o);
    }
#endif
    for (; x < W; ++x) {
      dst[4 * x] = src[4 * x + 2];
      dst[4 * x + 1] = src[4 * x + 1];
      dst[4 * x + 2] = src[4 * x];
      dst[4 * x + 3] = a[x];
    }
  }
}

}  // namespace zolt
