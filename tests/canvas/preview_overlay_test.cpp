// The preview's overlay drawn through the QPainter canvas onto the preview
// images themselves: the texture copy, the lines, the point marks and the
// labels, on the picture and at 255 on the alpha image.
#include <gtest/gtest.h>

#include <QImage>
#include <cstring>
#include <memory>

#include "qt_canvas.h"
#include "grid_init.h"
#include "preview_mesh.h"

namespace zolt {
namespace {

// Passes the primitives on; the batch forms fall back to the primitives
// (no off-screen canvases), as on a canvas that offers nothing faster.
class PrimitivesCanvas : public ForwardCanvas {
 public:
  using ForwardCanvas::ForwardCanvas;
  std::unique_ptr<Canvas> CanvasOn(Bitmap& b) override { return Canvas::CanvasOn(b); }
  void Stamp(const Bitmap* const* p, const Point* at, int n) override { Canvas::Stamp(p, at, n); }
  void CopyBitmap(const Bitmap& b, int x, int y) override { Canvas::CopyBitmap(b, x, y); }
};

// Reports a size one pixel wider than its surface, so the overlay cannot
// take the digits from its pixels and writes every label as text: the plain
// way, to compare the stamped labels with.
class TextLabelsCanvas : public PrimitivesCanvas {
 public:
  using PrimitivesCanvas::PrimitivesCanvas;
  int Width() const override { return target_.Width() + 1; }
};

// Counts the ellipses; with `dropRectangles` it leaves out the filled
// rectangles, so the overlay finds that it cannot write the marks into the
// images itself and draws each of them through the canvas (the digits of
// the labels are still read back from its pixels).
class PassCanvas : public PrimitivesCanvas {
 public:
  PassCanvas(Canvas& c, bool dropRectangles) : PrimitivesCanvas(c), drop_(dropRectangles) {}
  int ellipses = 0;
  void Rectangle(int a, int b, int c, int d) override {
    if (!drop_) target_.Rectangle(a, b, c, d);
  }
  void Ellipse(int a, int b, int c, int d) override {
    ++ellipses;
    target_.Ellipse(a, b, c, d);
  }

 private:
  bool drop_;
};

std::unique_ptr<Document> WhiteGrid(int I, int J, std::uint8_t alpha) {
  auto doc = NewDocument();
  GridInit(*doc, stitchPlane, I, J);
  doc->images.TextureCopy.Fill(255, 255, 255, 255);
  doc->images.TextureCopyAlpha.Fill(alpha);
  return doc;
}

void Refresh(Document& doc) {
  QImage bits = WrapBitmap(doc.images.PreviewBitmap);
  QImage alpha = WrapAlpha(doc.images.PreviewAlpha);
  QtCanvas bc(bits), ac(alpha);
  RefreshPreviewImage(doc, doc.grid, bc, ac);
}

bool SamePixels(const Bitmap& a, const Bitmap& b) {
  if (a.Width() != b.Width() || a.Height() != b.Height()) return false;
  return std::memcmp(a.Bits(), b.Bits(), static_cast<std::size_t>(a.Width()) * a.Height() * 4) == 0;
}

QRgb Rgb(const Bitmap& b, int x, int y) {
  const std::uint8_t* p = b.Pixel(x, y);
  return qRgb(p[2], p[1], p[0]) & 0xFFFFFF;
}

TEST(PreviewOverlay, OffShowsTheTextureOnTurningOnKeepsTheCopy) {
  auto doc = WhiteGrid(33, 33, 0);
  TextureImages& im = doc->images;
  for (int y = 0; y < 512; ++y)
    for (int x = 0; x < 512; ++x) im.TextureCopy.Pixel(x, y)[0] = static_cast<std::uint8_t>(x ^ y);
  const Bitmap clean = im.TextureCopy;
  doc->ShowMeshOverlay = false;
  Refresh(*doc);
  EXPECT_TRUE(SamePixels(im.PreviewBitmap, clean));
  for (int y = 0; y < 512; ++y)
    for (int x = 0; x < 512; ++x) ASSERT_EQ(im.PreviewAlpha.ScanLine(y)[x], 0);

  doc->ShowMeshOverlay = true;
  Refresh(*doc);
  EXPECT_TRUE(SamePixels(im.TextureCopy, clean));
  EXPECT_FALSE(SamePixels(im.PreviewBitmap, clean));
  doc->ShowMeshOverlay = false;
  Refresh(*doc);
  EXPECT_TRUE(SamePixels(im.PreviewBitmap, clean));
}

TEST(PreviewOverlay, LinesAndMarksInTheirColoursAndOpaque) {
  auto doc = WhiteGrid(33, 33, 0);
  ControlGrid& cs = doc->grid;
  cs.selected[CellIndex(3, 30)] = true;                                // red
  cs.locked[CellIndex(5, 30)] = true;                                  // aqua
  cs.locked[CellIndex(7, 30)] = cs.selected[CellIndex(7, 30)] = true;  // red inside aqua
  Refresh(*doc);
  const Bitmap& b = doc->images.PreviewBitmap;
  const Bitmap8& a = doc->images.PreviewAlpha;
  // Column lines at x = 16 i, in a cell row below the labels of its block.
  const int y = 32 * 3 + 24;
  const struct {
    int i;
    QRgb colour;
  } cols[] = {{8, qRgb(255, 0, 0)}, {4, qRgb(0, 0, 255)}, {2, qRgb(0, 0, 0)}, {1, qRgb(128, 128, 128)}};
  for (const auto& c : cols) {
    EXPECT_EQ(Rgb(b, 16 * c.i, y), c.colour & 0xFFFFFF) << c.i;
    EXPECT_EQ(a.ScanLine(y)[16 * c.i], 255) << c.i;
    EXPECT_EQ(Rgb(b, 16 * c.i + 8, y), 0xFFFFFFu) << c.i;  // between lines: the texture
    EXPECT_EQ(a.ScanLine(y)[16 * c.i + 8], 0) << c.i;
  }
  // Row 24 (the cap row) is red; y = 16 (32 - 24).
  EXPECT_EQ(Rgb(b, 16 * 9 + 24, 16 * 8), qRgb(255, 0, 0) & 0xFFFFFF);
  // Marks: the point's centre and a pixel 4 away, and 5.5 away for the ring.
  const int py = 16 * 2;
  EXPECT_EQ(Rgb(b, 48, py + 3), qRgb(255, 0, 0) & 0xFFFFFF);
  EXPECT_EQ(Rgb(b, 80, py + 3), qRgb(0, 255, 255) & 0xFFFFFF);
  EXPECT_EQ(Rgb(b, 112, py + 3), qRgb(255, 0, 0) & 0xFFFFFF);
  EXPECT_EQ(a.ScanLine(py + 3)[48], 255);
  EXPECT_EQ(a.ScanLine(py + 3)[80], 255);
  EXPECT_EQ(a.ScanLine(py - 8)[56], 0);  // between the marks, lines and labels
}

// The labels, stamped from digits drawn once, look like the labels the
// canvas writes as text, on the picture and on the alpha image.
TEST(PreviewOverlay, StampedLabelsMatchTextLabels) {
  for (const auto& [I, J] : {std::pair{33, 33}, std::pair{65, 17}, std::pair{5, 9}}) {
    auto doc = WhiteGrid(I, J, 0);
    doc->grid.selected[CellIndex(1, 1)] = true;
    Refresh(*doc);

    auto ref = WhiteGrid(I, J, 0);
    ref->grid.selected[CellIndex(1, 1)] = true;
    QImage bits = WrapBitmap(ref->images.PreviewBitmap);
    QImage alpha = WrapAlpha(ref->images.PreviewAlpha);
    QtCanvas bc(bits), ac(alpha);
    TextLabelsCanvas tb(bc), ta(ac);
    RefreshPreviewImage(*ref, ref->grid, tb, ta);

    const Bitmap& s = doc->images.PreviewBitmap;
    const Bitmap& t = ref->images.PreviewBitmap;
    int worst = 0, worstA = 0, dark = 0;
    for (int y = 0; y < s.Height(); ++y)
      for (int x = 0; x < s.Width(); ++x) {
        for (int k = 0; k < 3; ++k) worst = std::max(worst, std::abs(s.Pixel(x, y)[k] - t.Pixel(x, y)[k]));
        worstA = std::max(worstA, std::abs(doc->images.PreviewAlpha.ScanLine(y)[x] - ref->images.PreviewAlpha.ScanLine(y)[x]));
        dark += s.Pixel(x, y)[1] < 64;
      }
    EXPECT_LE(worst, 2) << I << "x" << J;
    EXPECT_LE(worstA, 2) << I << "x" << J;
    EXPECT_GT(dark, 0);
  }
}

// Overlays of the largest and the narrowest textures stay inside them (the
// sanitizer builds check the writes; here the images keep their sizes and
// the marks reach the last pixels).
TEST(PreviewOverlay, LargestAndNarrowGridsStayInside) {
  for (const auto& [I, J] : {std::pair{257, 257}, std::pair{5, 257}, std::pair{257, 5}, std::pair{2, 2}}) {
    auto doc = WhiteGrid(I, J, 0);
    ControlGrid& cs = doc->grid;
    for (int i = 0; i < I; ++i)
      for (int j = 0; j < J; ++j) cs.selected[CellIndex(i, j)] = cs.locked[CellIndex(i, j)] = (i + j) % 3 == 0;
    Refresh(*doc);
    const TextureImages& im = doc->images;
    EXPECT_EQ(im.PreviewBitmap.Width(), (I - 1) * 16);
    EXPECT_EQ(im.PreviewBitmap.Height(), (J - 1) * 16);
    EXPECT_EQ(im.PreviewAlpha.Width(), (I - 1) * 16);
    // The last row's line (j = 0) is at the bottom edge; the column lines reach it.
    EXPECT_EQ(im.PreviewAlpha.ScanLine((J - 1) * 16 - 1)[0], 255);
  }
}

// The lines and circles written into the images' memory give exactly the
// pixels of drawing every mark through the canvas, on the picture and on
// the alpha image, at the image edges and with tiles of their own.
TEST(PreviewOverlay, MarksInMemoryMatchMarksThroughTheCanvas) {
  struct Case {
    int I, J, tileI, tileJ;
  };
  for (const Case& c : {Case{257, 257, 0, 0}, Case{33, 33, 8, 16}, Case{5, 257, 0, 0}, Case{257, 5, 0, 0},
                        Case{65, 17, 16, 4}, Case{2, 2, 0, 0}}) {
    std::unique_ptr<Document> docs[2];
    int ellipses[2] = {0, 0};
    for (int slow = 0; slow < 2; ++slow) {
      auto& doc = docs[slow];
      doc = WhiteGrid(c.I, c.J, 0);
      if (c.tileI > 0) {
        doc->layout.TileCellsI = c.tileI;
        doc->layout.TileCellsJ = c.tileJ;
      }
      TextureImages& im = doc->images;
      for (int y = 0; y < im.TextureCopy.Height(); ++y)
        for (int x = 0; x < im.TextureCopy.Width(); ++x) {
          std::uint8_t* p = im.TextureCopy.Pixel(x, y);
          p[0] = static_cast<std::uint8_t>(x * 3);
          p[1] = static_cast<std::uint8_t>(y * 5);
          p[2] = static_cast<std::uint8_t>(x ^ y);
          im.TextureCopyAlpha.ScanLine(y)[x] = static_cast<std::uint8_t>(x + 2 * y);
        }
      ControlGrid& cs = doc->grid;
      for (int i = 0; i < c.I; ++i)
        for (int j = 0; j < c.J; ++j) {
          cs.locked[CellIndex(i, j)] = (i + j) % 3 == 0;
          cs.selected[CellIndex(i, j)] = (7 * i + j) % 4 == 0;
        }
      QImage bits = WrapBitmap(im.PreviewBitmap);
      QImage alpha = WrapAlpha(im.PreviewAlpha);
      QtCanvas bc(bits), ac(alpha);
      PassCanvas pb(bc, slow != 0), pa(ac, slow != 0);
      RefreshPreviewImage(*doc, cs, pb, pa);
      ellipses[slow] = pb.ellipses + pa.ellipses;
    }
    const TextureImages& fast = docs[0]->images;
    const TextureImages& slow = docs[1]->images;
    EXPECT_LE(ellipses[0], 4) << c.I << "x" << c.J;  // the shapes read back, two per image
    EXPECT_GT(ellipses[1], 4) << c.I << "x" << c.J;
    EXPECT_TRUE(SamePixels(fast.PreviewBitmap, slow.PreviewBitmap)) << c.I << "x" << c.J;
    const Bitmap8& fa = fast.PreviewAlpha;
    const Bitmap8& sa = slow.PreviewAlpha;
    ASSERT_EQ(fa.Width(), sa.Width());
    ASSERT_EQ(fa.Height(), sa.Height());
    EXPECT_EQ(0, std::memcmp(fa.Bits(), sa.Bits(), static_cast<std::size_t>(fa.Width()) * fa.Height()))
        << c.I << "x" << c.J;
    EXPECT_FALSE(SamePixels(fast.PreviewBitmap, fast.TextureCopy));
  }
}

TEST(PreviewOverlay, PictureForALook) {
  auto doc = WhiteGrid(33, 33, 0);
  ControlGrid& cs = doc->grid;
  for (int i = 10; i < 14; ++i)
    for (int j = 10; j < 13; ++j) cs.selected[CellIndex(i, j)] = true;
  cs.locked[CellIndex(12, 12)] = cs.locked[CellIndex(20, 20)] = true;
  Refresh(*doc);
  const QImage out = WrapBitmap(doc->images.PreviewBitmap).copy(0, 0, 512, 512);
  EXPECT_TRUE(out.save(QString(ZOLT_BINARY_DIR) + "/preview-overlay-33.png"));
}

}  // namespace
}  // namespace zolt
