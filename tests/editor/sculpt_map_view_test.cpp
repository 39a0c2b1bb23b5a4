// The sculpt map view: labels, scrolling and its limits, the colour under the
// mouse, and the drag selections over the headers and the cells.
#include "sculpt_map_view.h"

#include <gtest/gtest.h>

#include <memory>

#include "record_canvas.h"
#include "grid_init.h"

namespace zolt {
namespace {

TEST(CellLabel, ReadsHexPairsAndG0ForTheLast) {
  const struct {
    int a, n;
    const char* want;
  } cases[] = {{0, 33, "00"}, {1, 33, "01"}, {2, 33, "10"}, {21, 33, "A1"}, {31, 33, "F1"}, {32, 33, "G0"},
               {32, 257, "00"}, {63, 257, "F1"}, {255, 257, "F1"}, {256, 257, "G0"}, {0, 2, "00"}, {1, 2, "G0"}};
  for (const auto& c : cases) EXPECT_EQ(CellLabel(c.a, c.n), c.want) << c.a << " of " << c.n;
}

// A window side that counts what the gesture asks of it.
struct RecordView : EditView {
  RecordCanvas canvas{300, 300};
  int presents = 0;
  std::vector<std::array<int, 4>> bands;
  Canvas& ViewCanvas() override { return canvas; }
  void Present() override { ++presents; }
  void DrawRubberBand(int x0, int y0, int x1, int y1) override { bands.push_back({x0, y0, x1, y1}); }
  void SetCursor(CursorKind) override {}
};

struct SculptMapViewTest : ::testing::Test {
  std::unique_ptr<Document> doc = NewDocument();
  ControlGrid& cs = doc->grid;
  void SetUp() override { GridInit(*doc, stitchPlane, 33, 33); }

  // Header cells and their labels as drawn in a view of w x h pixels.
  struct Headers {
    std::vector<RecordCanvas::Op> cols, rows;
    std::vector<std::string> colLabels, rowLabels;
  };
  Headers Draw(RecordCanvas& canvas) {
    DrawSculptMapView(*doc, cs, canvas);
    Headers h;
    for (const auto& o : canvas.ops) {
      if (o.kind == RecordCanvas::kRectangle && o.pen == 0xC0C0C0) (o.y0 == 0 ? h.cols : h.rows).push_back(o);
      if (o.kind == RecordCanvas::kText) (o.y0 == 2 ? h.colLabels : h.rowLabels).push_back(o.text);
    }
    return h;
  }
  void Drag(int x0, int y0, int x1, int y1, bool shift) {
    SculptMapViewDown(*doc, nullptr, x0, y0);
    SculptMapViewMove(*doc, nullptr, x1, y1);
    ASSERT_TRUE(SculptMapViewUp(*doc, cs, nullptr, shift, x1, y1));
  }
  void SelectAll() {
    for (int i = 0; i < 33; ++i)
      for (int j = 0; j < 33; ++j) cs.selected[CellIndex(i, j)] = true;
  }
};

TEST_F(SculptMapViewTest, ShowsNineteenColumnsAndScrollsAtMostFourteen) {
  RecordCanvas canvas(300, 300);
  Headers h = Draw(canvas);
  ASSERT_EQ(h.cols.size(), 19u);
  EXPECT_EQ(h.cols[0].x0, 15);
  EXPECT_EQ(h.cols.back().x1, 300);
  EXPECT_EQ(h.colLabels.front(), "00");
  EXPECT_EQ(h.colLabels.back(), "90");  // column 18

  ScrollSculptMapView(*doc, 1, 0, 300);
  RecordCanvas c2(300, 300);
  h = Draw(c2);
  EXPECT_EQ(doc->smView.ScrollI, 1);
  EXPECT_EQ(h.colLabels.front(), "01");
  EXPECT_EQ(h.colLabels.back(), "91");  // column 19

  // A page is 300 div 15 = 20 columns; the redraw limits it to 33 - 20 + 1.
  ScrollSculptMapView(*doc, 2, 0, 300);
  EXPECT_EQ(doc->smView.ScrollI, 21);
  RecordCanvas c3(300, 300);
  h = Draw(c3);
  EXPECT_EQ(doc->smView.ScrollI, 14);
  EXPECT_EQ(h.colLabels.back(), "G0");
  ScrollSculptMapView(*doc, -2, 0, 300);
  RecordCanvas c4(300, 300);
  Draw(c4);
  EXPECT_EQ(doc->smView.ScrollI, 0);
  ScrollSculptMapView(*doc, 3, -5, 300);  // not a step: nothing
  EXPECT_EQ(doc->smView.ScrollI, 0);
  EXPECT_EQ(doc->smView.ScrollJ, 0);
}

TEST_F(SculptMapViewTest, TopRowReadsZeroZeroAndBottomRowG0) {
  RecordCanvas canvas(300, 600);  // every row in view
  Headers h = Draw(canvas);
  ASSERT_EQ(h.rowLabels.size(), 33u);
  EXPECT_EQ(h.rowLabels.front(), "00");  // j = 32
  EXPECT_EQ(h.rowLabels.back(), "G0");   // j = 0
  EXPECT_EQ(h.rows.back().y0, 33 * 15);
}

TEST_F(SculptMapViewTest, ScrollBarPositions) {
  SetSculptMapScroll(*doc, cs, SculptMapAxis::I, 50);  // 16.5 -> 16
  SetSculptMapScroll(*doc, cs, SculptMapAxis::J, 100);
  EXPECT_EQ(doc->smView.ScrollI, 16);
  EXPECT_EQ(doc->smView.ScrollJ, 33);
  int pi = -1, pj = -1;
  GetSculptMapScroll(*doc, cs, pi, pj);
  EXPECT_EQ(pi, 48);  // 1600 / 33 = 48.48
  EXPECT_EQ(pj, 100);
}

TEST_F(SculptMapViewTest, PointColourUnderTheMouseAndInTheCell) {
  cs.P(0, 32) = {-1, 0, 1};  // top-left cell
  int r = -1, g = -1, b = -1;
  ASSERT_TRUE(SculptMapPixelAt(*doc, cs, 15, 15, r, g, b));
  EXPECT_EQ(r, 0);
  EXPECT_EQ(g, 128);
  EXPECT_EQ(b, 255);
  EXPECT_FALSE(SculptMapPixelAt(*doc, cs, 14, 20, r, g, b));  // header column
  EXPECT_FALSE(SculptMapPixelAt(*doc, cs, 20, 14, r, g, b));  // header row
  EXPECT_FALSE(SculptMapPixelAt(*doc, cs, 34 * 15, 20, r, g, b));  // right of the grid
  EXPECT_TRUE(SculptMapPixelAt(*doc, cs, 33 * 15 + 14, 33 * 15 + 14, r, g, b));

  RecordCanvas canvas(300, 300);
  DrawSculptMapView(*doc, cs, canvas);
  bool found = false;
  for (const auto& o : canvas.Of(RecordCanvas::kRectangle))
    if (o.x0 == 16 && o.y0 == 16) {
      EXPECT_EQ(o.x1, 29);
      EXPECT_EQ(o.brush, RGBColor(0, 128, 255));
      found = true;
    }
  EXPECT_TRUE(found);
}

TEST_F(SculptMapViewTest, OutlinesOfLockedAndSelectedPoints) {
  cs.locked[CellIndex(0, 32)] = true;                          // aqua
  cs.locked[CellIndex(1, 32)] = cs.selected[CellIndex(1, 32)] = true;  // yellow
  cs.selected[CellIndex(2, 32)] = true;                          // red
  RecordCanvas canvas(300, 300);
  DrawSculptMapView(*doc, cs, canvas);
  std::vector<Color> outlines;
  for (const auto& o : canvas.Of(RecordCanvas::kRectangle))
    if (o.brushClear) {
      EXPECT_EQ(o.y0, 15);
      EXPECT_EQ(o.x1 - o.x0, 15);
      outlines.push_back(o.pen);
    }
  EXPECT_EQ(outlines, (std::vector<Color>{0x00FFFF, 0xFFFF00, 0xFF0000}));
}

TEST_F(SculptMapViewTest, HeaderRowDragLeavesFourColumnsOn) {
  SelectAll();
  Drag(2 * 15 + 3, 5, 5 * 15 + 7, 9, false);  // view columns 2..5 -> i 1..4
  for (int i = 0; i < 33; ++i) {
    const bool on = i >= 1 && i <= 4;
    EXPECT_EQ(doc->ed.ColShow[i], on) << i;
    for (int j = 0; j < 33; ++j) ASSERT_EQ(cs.selected[CellIndex(i, j)], on) << i << "," << j;
  }
  // The header draws the columns that are off in silver.
  RecordCanvas canvas(300, 300);
  const Headers h = Draw(canvas);
  EXPECT_EQ(h.cols[0].brush, 0xC0C0C0u);
  EXPECT_EQ(h.cols[1].brush, 0xFFFFFFu);
}

TEST_F(SculptMapViewTest, HeaderColumnDragSwitchesRowsFromTheTop) {
  doc->smView.ScrollJ = 3;
  Drag(4, 3 * 15 + 1, 10, 15 + 2, false);  // view rows 1..3 (idx 3..5) -> j 29..27
  for (int j = 0; j < 33; ++j) EXPECT_EQ(doc->ed.RowShow[j], j >= 27 && j <= 29) << j;
  // With Shift, the rows are inverted and the others kept.
  Drag(4, 15, 4, 15, true);  // idx 3 -> j 29
  EXPECT_FALSE(doc->ed.RowShow[29]);
  EXPECT_TRUE(doc->ed.RowShow[28]);
}

TEST_F(SculptMapViewTest, CellDragsSelectAndShiftInverts) {
  Drag(15, 15, 2 * 15, 2 * 15, false);  // i 0..1, j 32..31
  int count = 0;
  for (int k = 0; k < kGridSlots; ++k) count += cs.selected[k];
  EXPECT_EQ(count, 4);
  // Shift: the covered points flip, the others stay.
  Drag(2 * 15, 2 * 15, 3 * 15, 2 * 15, true);  // i 1..2, j 31
  EXPECT_TRUE(cs.selected[CellIndex(0, 32)]);
  EXPECT_TRUE(cs.selected[CellIndex(1, 32)]);
  EXPECT_TRUE(cs.selected[CellIndex(0, 31)]);
  EXPECT_FALSE(cs.selected[CellIndex(1, 31)]);
  EXPECT_TRUE(cs.selected[CellIndex(2, 31)]);
  // Without Shift the selection starts again.
  Drag(100, 100, 100, 100, false);
  count = 0;
  for (int k = 0; k < kGridSlots; ++k) count += cs.selected[k];
  EXPECT_EQ(count, 1);
  EXPECT_TRUE(cs.selected[CellIndex(100 / 15 - 1, 32 - (100 / 15 - 1))]);
}

TEST_F(SculptMapViewTest, DragFromHeaderIntoCellsChangesNothingButDropsHiddenPoints) {
  SelectAll();
  doc->ed.ColShow[7] = false;
  Drag(40, 5, 60, 60, false);  // header row into the cells
  for (int i = 0; i < 33; ++i) EXPECT_EQ(doc->ed.ColShow[i], i != 7);
  for (int j = 0; j < 33; ++j) {
    EXPECT_FALSE(cs.selected[CellIndex(7, j)]);
    EXPECT_TRUE(cs.selected[CellIndex(6, j)]);
  }
  // A drag beyond the last column takes the last one.
  Drag(34 * 15, 20, 40 * 15, 20, false);
  int count = 0;
  for (int k = 0; k < kGridSlots; ++k) count += cs.selected[k];
  EXPECT_EQ(count, 1);
  EXPECT_TRUE(cs.selected[CellIndex(32, 32)]);
}

TEST_F(SculptMapViewTest, RubberBandIsDrawnAndErasedThenTheViewRedrawn) {
  RecordView view;
  SculptMapViewDown(*doc, &view, 20, 20);
  SculptMapViewMove(*doc, &view, 50, 40);
  SculptMapViewMove(*doc, &view, 60, 70);
  const std::vector<std::array<int, 4>> want = {
      {20, 20, 20, 20}, {20, 20, 20, 20}, {20, 20, 50, 40}, {20, 20, 50, 40}, {20, 20, 60, 70}};
  EXPECT_EQ(view.bands, want);
  EXPECT_TRUE(SculptMapViewUp(*doc, cs, &view, false, 60, 70));
  EXPECT_EQ(view.presents, 1);
  EXPECT_FALSE(view.canvas.ops.empty());
  // A release without a press is ignored.
  EXPECT_FALSE(SculptMapViewUp(*doc, cs, &view, false, 60, 70));
  EXPECT_EQ(view.presents, 1);
}

TEST_F(SculptMapViewTest, TinyViewsAndGridsDrawSafely) {
  GridInit(*doc, stitchPlane, 2, 2);
  for (const auto& [w, h] : {std::pair{0, 0}, std::pair{14, 14}, std::pair{15, 15}, std::pair{1000, 16}}) {
    doc->smView.ScrollI = 50;
    doc->smView.ScrollJ = -3;
    RecordCanvas canvas(w, h);
    DrawSculptMapView(*doc, cs, canvas);
    EXPECT_EQ(doc->smView.ScrollI, std::max(0, 2 - w / 15 + 1));
    EXPECT_EQ(doc->smView.ScrollJ, 0);
    for (const auto& o : canvas.ops) {
      if (o.kind == RecordCanvas::kRectangle) {
        EXPECT_TRUE(o.x0 <= w && o.y0 <= h);
      }
    }
  }
}

// On a screen of pixel ratio 2 the view is counted in device pixels: cells of
// 30, labels of 22 pixels, and the mouse positions read the same cells.
TEST_F(SculptMapViewTest, CellsFollowThePixelScale) {
  doc->pixelScale = 2;
  cs.P(0, 32) = {-1, 0, 1};
  RecordCanvas canvas(600, 600);
  DrawSculptMapView(*doc, cs, canvas);
  std::vector<RecordCanvas::Op> cols, labels;
  for (const auto& o : canvas.ops) {
    if (o.kind == RecordCanvas::kRectangle && o.pen == 0xC0C0C0 && o.y0 == 0) cols.push_back(o);
    if (o.kind == RecordCanvas::kText) labels.push_back(o);
  }
  ASSERT_EQ(cols.size(), 19u);  // as in a 300-pixel view at ratio 1
  EXPECT_EQ(cols[0].x0, 30);
  EXPECT_EQ(cols[0].x1, 60);
  ASSERT_FALSE(labels.empty());
  EXPECT_EQ(labels[0].y0, 4);
  EXPECT_EQ(labels[0].fontHeight, 22);

  int r = -1, g = -1, b = -1;
  ASSERT_TRUE(SculptMapPixelAt(*doc, cs, 30, 59, r, g, b));
  EXPECT_EQ(RGBColor(r, g, b), RGBColor(0, 128, 255));
  EXPECT_FALSE(SculptMapPixelAt(*doc, cs, 29, 40, r, g, b));  // header column

  // Columns 0..3 of the header row, as at ratio 1 from 15 to 74.
  Drag(30, 5, 149, 5, false);
  for (int i = 0; i < 33; ++i) EXPECT_EQ(doc->ed.ColShow[i], i < 4) << i;
  ScrollSculptMapView(*doc, 2, 0, 600);  // a page is still 20 columns
  EXPECT_EQ(doc->smView.ScrollI, 20);
}

}  // namespace
}  // namespace zolt
