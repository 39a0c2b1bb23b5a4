// The sculpt map view drawn through the QPainter canvas: the point colours,
// the outlines of marked points, the headers and their labels.
#include <gtest/gtest.h>

#include <QColor>
#include <QImage>
#include <memory>

#include "qt_canvas.h"
#include "grid_init.h"
#include "sculpt_map_view.h"

namespace zolt {
namespace {

struct SculptMapViewPixels : ::testing::Test {
  std::unique_ptr<Document> doc = NewDocument();
  ControlGrid& cs = doc->grid;
  QImage image{300, 300, QImage::Format_ARGB32};
  void SetUp() override { GridInit(*doc, stitchPlane, 33, 33); }
  void Draw() {
    image.fill(Qt::black);  // the view paints every pixel itself
    QtCanvas canvas(image);
    DrawSculptMapView(*doc, cs, canvas);
  }
  QRgb At(int x, int y) const { return image.pixel(x, y) & 0xFFFFFF; }
  // Pixels of the 13 x 13 inside of the cell at view column c, row r that
  // differ from the colour.
  int OffInside(int c, int r, QRgb colour) const {
    int n = 0;
    for (int y = (r + 1) * 15 + 1; y < (r + 1) * 15 + 14; ++y)
      for (int x = (c + 1) * 15 + 1; x < (c + 1) * 15 + 14; ++x) n += At(x, y) != (colour & 0xFFFFFF);
    return n;
  }
};

TEST_F(SculptMapViewPixels, CellsShowTheSculptMapColours) {
  cs.P(0, 32) = {-1, 0, 1};
  cs.P(5, 30) = {1, -1, 0.5};  // view column 5, row 2
  Draw();
  EXPECT_EQ(OffInside(0, 0, qRgb(0, 128, 255)), 0);
  EXPECT_EQ(OffInside(5, 2, qRgb(255, 0, 191)), 0);
  // An unmarked cell keeps a white frame; the view's last partial band is white.
  EXPECT_EQ(At(15, 20), 0xFFFFFFu);
  EXPECT_EQ(At(29, 20), 0xFFFFFFu);
  EXPECT_EQ(At(299, 299), 0xFFFFFFu);
  // The top-left corner is blank.
  for (int y = 0; y < 15; ++y)
    for (int x = 0; x < 15; ++x) ASSERT_EQ(At(x, y), 0xFFFFFFu);
}

TEST_F(SculptMapViewPixels, OutlinesOfMarkedPoints) {
  const struct {
    int i, j;
    bool locked, selected;
    QRgb outline;
  } cases[] = {{0, 32, true, false, qRgb(0, 255, 255)},
               {1, 32, true, true, qRgb(255, 255, 0)},
               {2, 32, false, true, qRgb(255, 0, 0)}};
  for (const auto& c : cases) {
    cs.locked[CellIndex(c.i, c.j)] = c.locked;
    cs.selected[CellIndex(c.i, c.j)] = c.selected;
  }
  Draw();
  for (const auto& c : cases) {
    const int x = (c.i + 1) * 15, y = (32 - c.j + 1) * 15;
    for (int k = 0; k < 15; ++k) {
      EXPECT_EQ(At(x + k, y), c.outline & 0xFFFFFF) << c.i;
      EXPECT_EQ(At(x + k, y + 14), c.outline & 0xFFFFFF) << c.i;
      EXPECT_EQ(At(x, y + k), c.outline & 0xFFFFFF) << c.i;
      EXPECT_EQ(At(x + 14, y + k), c.outline & 0xFFFFFF) << c.i;
    }
  }
}

TEST_F(SculptMapViewPixels, HeadersShowLabelsAndSwitchedOffCellsInSilver) {
  doc->ed.ColShow[1] = false;
  doc->ed.RowShow[32] = false;  // the top row
  Draw();
  const QRgb silver = qRgb(192, 192, 192) & 0xFFFFFF;
  EXPECT_EQ(At(15, 0), silver);      // every header cell has a silver frame
  EXPECT_EQ(At(16, 1), 0xFFFFFFu);   // column 0 on
  EXPECT_EQ(At(31, 1), silver);      // column 1 off
  EXPECT_EQ(At(1, 16), silver);      // top row off
  EXPECT_EQ(At(1, 31), 0xFFFFFFu);
  // Each header cell of the first columns carries dark label pixels.
  for (int c = 0; c < 19; ++c) {
    int dark = 0;
    for (int y = 1; y < 14; ++y)
      for (int x = (c + 1) * 15 + 1; x < (c + 1) * 15 + 14; ++x) dark += qGray(image.pixel(x, y)) < 128;
    EXPECT_GT(dark, 3) << c;
  }
}

TEST_F(SculptMapViewPixels, PictureForALook) {
  GridInit(*doc, stitchSphere, 33, 33);
  for (int i = 3; i < 6; ++i)
    for (int j = 25; j < 28; ++j) cs.selected[CellIndex(i, j)] = true;
  cs.locked[CellIndex(4, 26)] = cs.locked[CellIndex(8, 20)] = true;
  doc->ed.ColShow[10] = false;
  Draw();
  EXPECT_TRUE(image.save(QString(ZOLT_BINARY_DIR) + "/sculpt-map-view.png"));
}

}  // namespace
}  // namespace zolt
