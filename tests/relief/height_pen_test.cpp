/*
 * Paints on a document's height layers with pen types 0 (sets a height), 1 (adds to it) and 2
 * (blurs), and checks the resulting bytes. PenMaskLine marks the cells a segment covers. UsePen
 * puts width and depth into the settings, StrokeStart takes them and begins a stroke,
 * StrokeContinue adds a segment to the mask kept in doc->pen, and StrokeEnd clears mask and mode.
 * A test that needs the mask must therefore read it before StrokeEnd.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>
#include <memory>
#include <numbers>
#include <random>
#include <vector>

#include "document.h"
#include "height_pen.h"

namespace zolt {
namespace {

constexpr int kCells = 256 * 256;

int Cell(int x, int y) { return x * 256 + y; }

int CountSet(const std::vector<std::uint8_t>& mask) {
  return static_cast<int>(std::count(mask.begin(), mask.end(), 1));
}

// The blur of one cell straight from the rule: weights recomputed for every
// sample, the layer's edge cells standing in for the cells beyond it.
std::uint8_t ReferenceBlur(const std::uint8_t* before, int x, int y, double sigma) {
  auto s = [before](int a, int b) { return before[Cell(std::clamp(a, 0, 255), std::clamp(b, 0, 255))]; };
  if (sigma == 0) return s(x, y);
  double sum = 0, sumW = 0;
  for (int dy = -9; dy <= 9; ++dy) {
    for (int dx = -9; dx <= 9; ++dx) {
      const double w = std::exp(-(dx * dx + dy * dy) / (2 * sigma * sigma)) / (std::sqrt(2 * std::numbers::pi) * sigma);
      sum += w * s(x + dx, y + dy);
      sumW += w;
    }
  }
  const double blurred = sum / sumW;
  // Below one cell the blur is mixed with the old value in proportion to sigma. At sigma 1 the
  // share of the old value reaches 0, so the two branches meet.
  const double value = sigma < 1 ? (1 - sigma) * s(x, y) + sigma * blurred : blurred;
  return static_cast<std::uint8_t>(std::clamp(static_cast<int>(std::nearbyint(value)), 0, 255));
}

class PenTest : public ::testing::Test {
 protected:
  std::unique_ptr<Document> doc = NewDocument();
  std::uint8_t* layer = doc->heights.Layer(0);

  void UsePen(int type, int width, int depth) {
    doc->settings.PenType = type;
    doc->settings.PenWidth[type] = width;
    doc->settings.PenDepth[type] = depth;
  }
  // One stroke through the given cells, ended.
  void Stroke(std::initializer_list<std::pair<int, int>> path, std::uint8_t* target = nullptr) {
    // Without a target the stroke goes to layer 0. The path needs at least one point, as the first
    // is read unchecked; a single point paints a dot.
    std::uint8_t* l = target ? target : layer;
    auto it = path.begin();
    StrokeStart(doc->pen, doc->settings, it->first, it->second, l);
    for (++it; it != path.end(); ++it) StrokeContinue(doc->pen, it->first, it->second, l);
    StrokeEnd(doc->pen);
  }
};

// At width 3 the squared limit is 2.25, so the diagonal neighbours at squared distance 2 count and
// give 9 cells; at width 2 the limit is 1 and they do not. Width 0 paints like width 1.
TEST(PenMaskLine, DotsCoverTheCellsWithinHalfTheWidth) {
  // Lattice points of the disc x^2 + y^2 <= (w/2)^2.
  const struct {
    int width, cells;
  } cases[] = {{1, 1}, {2, 5}, {3, 9}, {4, 13}, {8, 49}, {0, 1}};
  for (const auto& c : cases) {
    std::vector<std::uint8_t> mask(kCells, 0);
    PenMaskLine(mask.data(), 100, 60, 100, 60, c.width);
    EXPECT_EQ(CountSet(mask), c.cells) << "width " << c.width;
    EXPECT_EQ(mask[Cell(100, 60)], 1);
  }
}

TEST(PenMaskLine, LinesHaveRoundEnds) {
  std::vector<std::uint8_t> mask(kCells, 0);
  PenMaskLine(mask.data(), 10, 50, 20, 50, 3);
  // Body 10..20 x 49..51, and at each end the cells within 1.5 of the end
  // point: (9, 49..51) and (21, 49..51), but not (8, 50) at distance 2.
  EXPECT_EQ(CountSet(mask), 13 * 3);
  for (int x = 9; x <= 21; ++x)
    for (int y = 49; y <= 51; ++y) EXPECT_EQ(mask[Cell(x, y)], 1) << x << "," << y;

  std::fill(mask.begin(), mask.end(), 0);
  PenMaskLine(mask.data(), 0, 0, 10, 10, 1);  // a thin diagonal: one cell per step
  EXPECT_EQ(CountSet(mask), 11);
  for (int k = 0; k <= 10; ++k) EXPECT_EQ(mask[Cell(k, k)], 1);

  std::fill(mask.begin(), mask.end(), 0);
  PenMaskLine(mask.data(), 0, 0, 3, 1, 1);  // y = x / 3: (1, 0) and (2, 1) lie 0.32 off it
  EXPECT_EQ(CountSet(mask), 4);
  EXPECT_EQ(mask[Cell(1, 0)], 1);
  EXPECT_EQ(mask[Cell(2, 1)], 1);
  EXPECT_EQ(mask[Cell(1, 1)], 0);  // 0.63 off
  EXPECT_EQ(mask[Cell(2, 0)], 0);
}

TEST(PenMaskLine, StartFarOutsideEntersAtTheEdge) {
  std::vector<std::uint8_t> mask(kCells, 0);
  PenMaskLine(mask.data(), -1000, 100, 0, 100, 5);
  // Column 0: |dy| <= 2.5; beyond it the round end around (0, 100).
  EXPECT_EQ(CountSet(mask), 5 + 5 + 3);
  EXPECT_EQ(mask[Cell(2, 99)], 1);
  EXPECT_EQ(mask[Cell(2, 98)], 0);

  std::fill(mask.begin(), mask.end(), 0);
  // 0 - INT_MIN does not fit an int, so the line has to be measured in a wider type. Only cell (0,
  // 0) lies on it.
  PenMaskLine(mask.data(), INT_MIN, INT_MIN, 0, 0, 1);  // extreme, along the diagonal
  EXPECT_EQ(CountSet(mask), 1);
  // PenMaskLine sets cells and does not clear old ones. The mask is not wiped here, so the 1
  // counted is still cell (0, 0) and this line added nothing.
  PenMaskLine(mask.data(), INT_MAX, INT_MIN, INT_MAX, INT_MAX, 128);  // all outside
  EXPECT_EQ(CountSet(mask), 1);
}

// The four values fit (v + 1) * 127.5: 0 gives 127.5, which goes to the even 128, and -2 gives
// -127.5, which goes to -128.
TEST(ViewToCell, RoundsHalvesToEven) {
  EXPECT_EQ(ViewToCell(-1), 0);
  EXPECT_EQ(ViewToCell(1), 255);
  EXPECT_EQ(ViewToCell(0), 128);  // 127.5
  EXPECT_EQ(ViewToCell(-2), -128);  // not clamped
}

// The snapshot is 274 = 256 + 2 * 9 wide, a border of 9 cells for the reach of the blur. Index a
// stands for x = a - 9, clamped to 0..255: 5 gives -4, so column 0, and likewise 270 gives 261, so
// 255.
TEST_F(PenTest, SnapshotRepeatsTheEdgeCells) {
  for (int k = 0; k < kCells; ++k) layer[k] = static_cast<std::uint8_t>(k * 7 + k / 256);
  TakePenSnapshot(doc->pen, layer);
  auto snap = [this](int a, int b) { return doc->pen.PenSnapshot[a * 274 + b]; };
  EXPECT_EQ(snap(9 + 17, 9 + 200), layer[Cell(17, 200)]);
  EXPECT_EQ(snap(0, 0), layer[Cell(0, 0)]);
  EXPECT_EQ(snap(273, 0), layer[Cell(255, 0)]);
  EXPECT_EQ(snap(0, 273), layer[Cell(0, 255)]);
  EXPECT_EQ(snap(273, 273), layer[Cell(255, 255)]);
  EXPECT_EQ(snap(5, 100), layer[Cell(0, 91)]);
  EXPECT_EQ(snap(100, 270), layer[Cell(91, 255)]);
}

TEST_F(PenTest, RelativePenClampsAndAddsOncePerStroke) {
  std::memset(layer, 250, kCells);
  UsePen(1, 3, 10);
  Stroke({{50, 50}});
  EXPECT_EQ(layer[Cell(50, 50)], 255);

  std::memset(layer, 100, kCells);
  UsePen(1, 3, -127);
  Stroke({{50, 50}});
  EXPECT_EQ(layer[Cell(50, 50)], 0);

  std::memset(layer, 100, kCells);
  UsePen(1, 5, 10);
  // The line is passed back and forth, yet its cells gain 10 once, since the pen adds to the
  // heights from before the stroke. A new stroke starts from that result, so the dot below brings
  // 110 to 120.
  Stroke({{20, 30}, {80, 30}, {20, 30}, {80, 30}, {50, 30}});
  EXPECT_EQ(layer[Cell(50, 30)], 110);
  EXPECT_EQ(layer[Cell(20, 32)], 110);
  EXPECT_EQ(layer[Cell(50, 33)], 100);  // beyond the pen's half width
  Stroke({{50, 30}});
  EXPECT_EQ(layer[Cell(50, 30)], 120);
  EXPECT_EQ(layer[Cell(20, 30)], 110);
}

TEST_F(PenTest, AbsolutePenPaintsItsHeightOnTheMaskOnly) {
  UsePen(0, 1, 0);
  StrokeStart(doc->pen, doc->settings, 100, 5, layer);
  EXPECT_EQ(doc->pen.StrokeMode, 1);
  // Leaving the view continues along the edge row.
  StrokeContinue(doc->pen, 100, -50, layer);
  // With y held at 0 this segment runs along row 0; taken at y = -50 it would touch no cell.
  StrokeContinue(doc->pen, 200, -50, layer);
  StrokeEnd(doc->pen);
  for (int y = 0; y <= 5; ++y) EXPECT_EQ(layer[Cell(100, y)], 0) << y;
  for (int x = 100; x <= 200; ++x) EXPECT_EQ(layer[Cell(x, 0)], 0) << x;
  EXPECT_EQ(layer[Cell(150, 1)], 100);
  EXPECT_EQ(std::count(layer, layer + kCells, 0), 6 + 100);

  EXPECT_EQ(doc->pen.StrokeMode, 0);
  EXPECT_EQ(CountSet(doc->pen.PenMask), 0);
  StrokeContinue(doc->pen, 10, 10, layer);  // no stroke running: nothing happens
  EXPECT_EQ(layer[Cell(10, 10)], 100);
}

TEST_F(PenTest, StrokeStaysOnTheLayerItStarted) {
  std::uint8_t* back = doc->heights.Layer(1);
  UsePen(0, 40, 200);
  Stroke({{128, 128}, {255, 0}}, back);
  EXPECT_EQ(back[Cell(128, 128)], 200);
  EXPECT_EQ(std::count(layer, layer + kCells, 100), kCells);
}

// The weights are divided by their sum, so the average of equal heights is that height. At the
// borders this holds because the edge cells are repeated; zeros beyond them would pull the rim
// down.
TEST_F(PenTest, BlurKeepsFlatGroundAndDegreeZero) {
  std::memset(layer, 77, kCells);
  UsePen(2, 128, 30);
  Stroke({{0, 0}, {255, 255}, {255, 0}, {0, 255}});
  EXPECT_EQ(std::count(layer, layer + kCells, 77), kCells);

  std::mt19937 rng(5);
  for (int k = 0; k < kCells; ++k) layer[k] = static_cast<std::uint8_t>(rng());
  std::vector<std::uint8_t> before(layer, layer + kCells);
  UsePen(2, 128, 0);
  Stroke({{128, 128}, {0, 0}});
  EXPECT_TRUE(std::equal(before.begin(), before.end(), layer));
}

TEST_F(PenTest, BlurSpreadsARaisedCellWithinThePaintedArea) {
  std::memset(layer, 0, kCells);
  layer[Cell(128, 128)] = 255;
  UsePen(2, 3, 30);
  Stroke({{128, 128}});  // paints the 3 x 3 block around the cell
  // With one raised cell, a blurred cell is 255 times its weight over the sum, and 18 is 2 *
  // sigma^2 for sigma 3. The sum is about 56.4, so the centre becomes 5 and its eight neighbours
  // 4. Samples must come from the heights before the stroke; reading cells already blurred would
  // change these numbers.
  double sumW = 0;
  for (int dy = -9; dy <= 9; ++dy)
    for (int dx = -9; dx <= 9; ++dx) sumW += std::exp(-(dx * dx + dy * dy) / 18.0);
  for (int a = -1; a <= 1; ++a)
    for (int b = -1; b <= 1; ++b)
      EXPECT_EQ(layer[Cell(128 + a, 128 + b)], std::nearbyint(255 * std::exp(-(a * a + b * b) / 18.0) / sumW))
          << a << "," << b;
  EXPECT_GT(layer[Cell(127, 127)], 0);
  EXPECT_EQ(layer[Cell(130, 128)], 0);  // outside the mask
  EXPECT_EQ(std::count(layer, layer + kCells, 0), kCells - 9);
}

TEST_F(PenTest, BlurBelowOneCellMixesOldAndBlurred) {
  std::memset(layer, 0, kCells);
  layer[Cell(40, 40)] = 200;
  UsePen(2, 1, 5);  // sigma 0.5
  Stroke({{40, 40}});
  double sumW = 0;
  for (int dy = -9; dy <= 9; ++dy)
    for (int dx = -9; dx <= 9; ++dx) sumW += std::exp(-(dx * dx + dy * dy) / 0.5);
  // The sum is about 1.616, so blurred is about 123.7 and the cell becomes 100 + 61.9, rounded to
  // 162.
  const double blurred = 200 / sumW;  // only the centre is non-zero, weight 1
  EXPECT_EQ(layer[Cell(40, 40)], std::nearbyint(0.5 * 200 + 0.5 * blurred));
}

// The stroke blur reuses one set of weights for every cell; it must give the
// very bytes of the plain rule, edges included.
TEST_F(PenTest, BlurMatchesThePerSampleReference) {
  std::mt19937 rng(1234);
  const int widths[] = {1, 2, 7, 33, 128};
  const int depths[] = {1, 5, 9, 10, 13, 29, 30};
  int checked = 0;
  // 5 and 7 share no factor, so the 12 rounds use 12 different pairs of width and depth; depths
  // below 10 take the mixing branch. The seed is fixed, so a failure repeats.
  for (int round = 0; round < 12; ++round) {
    // Smooth-ish random ground with spikes, so that rounding is exercised.
    for (int x = 0; x < 256; ++x)
      for (int y = 0; y < 256; ++y)
        layer[Cell(x, y)] = static_cast<std::uint8_t>((x * 3 + y * 5 + (rng() % 23 == 0 ? rng() : 0)) & 255);
    std::vector<std::uint8_t> before(layer, layer + kCells);
    const int width = widths[round % 5];
    const int depth = depths[round % 7];
    UsePen(2, width, depth);
    int x = static_cast<int>(rng() % 300) - 20, y = static_cast<int>(rng() % 300) - 20;
    StrokeStart(doc->pen, doc->settings, x, y, layer);
    for (int step = 0; step < 4; ++step) {
      x = static_cast<int>(rng() % 320) - 30;
      y = static_cast<int>(rng() % 320) - 30;
      StrokeContinue(doc->pen, x, y, layer);
    }
    const double sigma = depth / 10.0;
    for (int cx = 0; cx < 256; ++cx) {
      for (int cy = 0; cy < 256; ++cy) {
        const int k = Cell(cx, cy);
        // The reference reads the copy from before the stroke, however often a cell was passed.
        // The mask is still filled because StrokeEnd has not run yet.
        const std::uint8_t want = doc->pen.PenMask[k] ? ReferenceBlur(before.data(), cx, cy, sigma) : before[k];
        ASSERT_EQ(layer[k], want) << "cell " << cx << "," << cy << " width " << width << " depth " << depth;
        checked += doc->pen.PenMask[k];
      }
    }
    StrokeEnd(doc->pen);
  }
  EXPECT_GT(checked, 20000);  // the strokes did paint
}

}  // namespace
}  // namespace zolt
