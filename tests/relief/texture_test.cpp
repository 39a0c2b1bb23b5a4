// The texture source, the cell painter and the painting of a range, without
// an editor: quads and source positions are given directly.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <random>
#include <utility>
#include <vector>

#include "document.h"
#include "error.h"
#include "texture.h"
#include "relief_test_util.h"
#include "tile_layout.h"

namespace zolt {
namespace {

// A 1024 x 1024 picture whose pixel (x, y) has red x & 255, green y & 255 and
// blue x >> 8 | (y >> 8) << 2: every pixel tells where it comes from.
Bitmap WherePicture() {
  Bitmap pic(1024, 1024);
  for (int y = 0; y < 1024; ++y)
    for (int x = 0; x < 1024; ++x) {
      std::uint8_t* p = pic.Pixel(x, y);
      p[0] = static_cast<std::uint8_t>(x >> 8 | (y >> 8) << 2);
      p[1] = static_cast<std::uint8_t>(y);
      p[2] = static_cast<std::uint8_t>(x);
      p[3] = 7;
    }
  return pic;
}

std::uint32_t Rgb(int r, int g, int b) { return static_cast<std::uint32_t>(r << 16 | g << 8 | b); }

// Red, green, blue of a texture pixel as 0x00RRGGBB.
std::uint32_t RgbAt(const Bitmap& bmp, int x, int y) {
  const std::uint8_t* p = bmp.Pixel(x, y);
  return Rgb(p[2], p[1], p[0]);
}

TEST(TextureSourceTest, PictureFillsTheInsideAndTheBorderRepeatsTheEdge) {
  TextureSource src;
  SourceFromPicture(src, WherePicture());
  auto entry = [&](int a, int b) {
    const std::uint8_t* e = src.Entry(a, b);
    return Rgb(e[0], e[1], e[2]);
  };
  auto pixel = [](int x, int y) { return Rgb(x & 255, y & 255, x >> 8 | (y >> 8) << 2); };
  for (int y : {0, 1, 300, 1022, 1023})
    for (int x : {0, 5, 700, 1023}) EXPECT_EQ(entry(x + 1, y + 1), pixel(x, y)) << x << "," << y;
  // Border entries (first index 0 or 1025, second index 0 or 1025).
  EXPECT_EQ(entry(0, 0), pixel(0, 0));
  EXPECT_EQ(entry(1025, 0), pixel(1023, 0));
  EXPECT_EQ(entry(0, 1025), pixel(0, 1023));
  EXPECT_EQ(entry(1025, 1025), pixel(1023, 1023));
  EXPECT_EQ(entry(400, 0), pixel(399, 0));
  EXPECT_EQ(entry(400, 1025), pixel(399, 1023));
  EXPECT_EQ(entry(0, 600), pixel(0, 599));
  EXPECT_EQ(entry(1025, 600), pixel(1023, 599));
}

TEST(TextureSourceTest, WrongPictureSizeIsRefusedAndChangesNothing) {
  TextureSource src;
  for (auto size : {std::pair{1023, 1024}, std::pair{1024, 1}, std::pair{0, 0}}) {
    Bitmap pic(size.first, size.second);
    EXPECT_THROW(SourceFromPicture(src, pic), ZoltError);
  }
  EXPECT_EQ(src.Bytes(), std::vector<std::uint8_t>(kTextureSourceSize * kTextureSourceSize * 3, 255));
}

TEST(TextureImagesTest, InitMakesEverythingWhiteAndCopiesFollow) {
  auto doc = NewDocument();
  ControlGrid& cs = doc->grid;
  cs.columns = 9;
  cs.rows = 5;
  ComputeTileLayout(cs, doc->layout, doc->images);
  TextureImages& im = doc->images;
  im.TextureBitmap.Fill(1, 2, 3, 4);
  im.TextureAlpha.Fill(9);
  im.TextureCopy.Fill(5, 5, 5, 5);
  im.TextureCopyAlpha.Fill(5);
  SourceFromPicture(*doc, WherePicture());

  ResetTextureImages(*doc);
  for (const Bitmap* b : {&im.TextureBitmap, &im.TextureCopy}) {
    ASSERT_EQ(b->Width(), 128);
    ASSERT_EQ(b->Height(), 64);
    for (int k = 0; k < 128 * 64 * 4; ++k) ASSERT_EQ(b->Bits()[k], 255) << k;
  }
  for (const Bitmap8* a : {&im.TextureAlpha, &im.TextureCopyAlpha})
    for (int k = 0; k < 128 * 64; ++k) ASSERT_EQ(a->Bits()[k], 255) << k;
  EXPECT_EQ(doc->textureSource.Bytes(), std::vector<std::uint8_t>(kTextureSourceSize * kTextureSourceSize * 3, 255));

  // The copies take whatever the texture images hold.
  im.TextureBitmap.Pixel(127, 63)[1] = 42;
  im.TextureAlpha.ScanLine(63)[127] = 17;
  RefreshTextureCopies(*doc);
  EXPECT_EQ(im.TextureCopy.Pixel(127, 63)[1], 42);
  EXPECT_EQ(im.TextureCopyAlpha.ScanLine(63)[127], 17);
}

// ---- The weighted colour average ----

TEST(TexSampleColourTest, WeightsFollowTheMargins) {
  // Everything 0 but the sampled pixel: red 130, green 13, blue 0. The result
  // is 8 * value / (sum of the weights used).
  struct Case {
    int X, Y, weights;
  } cases[] = {
      {0, 0, 11},       {1, 1, 11},       {2, 2, 16},      {1022, 1022, 16}, {1023, 1023, 11},
      {1023, 0, 11},    {0, 1023, 11},    {1, 500, 13},    {500, 0, 13},     {500, 1, 13},
      {1023, 500, 13},  {500, 1023, 13},  {1022, 1, 13},   {512, 512, 16},
  };
  for (const Case& c : cases) {
    TextureSource src;
    src.Fill(0);
    std::uint8_t* e = src.MutableEntry(c.X + 1, c.Y + 1);
    e[0] = 130;
    e[1] = 13;
    // 1040 / 16 = 65, 1040 / 13 = 80, 1040 / 11 = 94.5454 -> 95;
    // 104 / 16 = 6.5 -> 6 (tie to even), 104 / 13 = 8, 104 / 11 = 9.45 -> 9.
    const int red = c.weights == 16 ? 65 : c.weights == 13 ? 80 : 95;
    const int green = c.weights == 16 ? 6 : c.weights == 13 ? 8 : 9;
    EXPECT_EQ(TexSampleColour(src, c.X, c.Y), Rgb(red, green, 0)) << c.X << "," << c.Y;
  }
}

TEST(TexSampleColourTest, NeighboursWeighOneAndTiesGoToEven) {
  TextureSource src;
  src.Fill(0);
  auto set = [&](int X, int Y, int r, int g, int b) {
    std::uint8_t* e = src.MutableEntry(X + 1, Y + 1);
    e[0] = static_cast<std::uint8_t>(r);
    e[1] = static_cast<std::uint8_t>(g);
    e[2] = static_cast<std::uint8_t>(b);
  };
  // Around (100, 100): one neighbour of each kind.
  set(99, 99, 8, 24, 40);   // diagonal
  set(101, 100, 0, 0, 1);   // right
  set(100, 101, 0, 0, 1);   // below
  set(100, 100, 0, 0, 1);   // the pixel itself, weight 8
  // red 8/16 = 0.5 -> 0, green 24/16 = 1.5 -> 2, blue (40 + 1 + 1 + 8) / 16 = 3.125 -> 3.
  EXPECT_EQ(TexSampleColour(src, 100, 100), Rgb(0, 2, 3));
  // Pixels two steps away are not part of the average.
  set(98, 100, 255, 255, 255);
  set(100, 102, 255, 255, 255);
  EXPECT_EQ(TexSampleColour(src, 100, 100), Rgb(0, 2, 3));
  // At X = 1 the left neighbour (picture column 0) is not used.
  set(0, 500, 255, 255, 255);
  EXPECT_EQ(TexSampleColour(src, 1, 500), 0u);
  EXPECT_EQ(TexSampleColour(src, 2, 500), 0u);  // column 1: the neighbour of 2 is 1, still 0
}

TEST(TexSampleColourTest, TableMatchesTheAverageEverywhere) {
  TextureSource src;
  SourceFromPicture(src, test::RandomPicture(11));
  const std::vector<std::uint32_t> table = TexColourTable(src);
  ASSERT_EQ(table.size(), 1024u * 1024u);
  for (int Y = 0; Y < 1024; ++Y)
    for (int X = 0; X < 1024; ++X) ASSERT_EQ(table[Y * 1024 + X], TexSampleColour(src, X, Y)) << X << "," << Y;
}

// ---- The sample position ----

TEST(TexSampleQuadTest, CornersBilinearPointsCrossingsAndClamps) {
  const TextureQuad square{{0, 0}, {15, 0}, {0, 15}, {15, 15}};
  for (int r = 0; r < 16; ++r)
    for (int c = 0; c < 16; ++c) EXPECT_EQ(TexSampleQuad(square, c, r), (TextureGridPos{c, 15 - r}));

  // The square's corners are the quad's corners, whatever its shape.
  const TextureQuad odd{{100, 40}, {300, 90}, {80, 500}, {410, 333}};
  EXPECT_EQ(TexSampleQuad(odd, 0, 15), odd.g00);
  EXPECT_EQ(TexSampleQuad(odd, 15, 15), odd.g10);
  EXPECT_EQ(TexSampleQuad(odd, 0, 0), odd.g01);
  EXPECT_EQ(TexSampleQuad(odd, 15, 0), odd.g11);

  // A trapezoid at a = 1/3, b = 1/3: F1 = (10, 0), F2 = (5, 30), E1 = (0, 10),
  // E2 = (25, 10); the line F1F2 meets y = 10 at x = 10 - 5/3.
  const TextureQuad trapezoid{{0, 0}, {30, 0}, {0, 30}, {15, 30}};
  EXPECT_EQ(TexSampleQuad(trapezoid, 5, 10), (TextureGridPos{8, 10}));

  // A parallelogram: the point G00 + a u + b v. u = (32, 4), v = (-3, 31);
  // c = 7, r = 4: (200 + 32 * 7/15 - 3 * 11/15, 100 + 4 * 7/15 + 31 * 11/15).
  const TextureQuad par{{200, 100}, {232, 104}, {197, 131}, {229, 135}};
  EXPECT_EQ(TexSampleQuad(par, 7, 4), (TextureGridPos{213, 125}));  // 212.73, 124.60

  // All four corners at one place: D = 0, s = 0, the sample is F2 = G01.
  const TextureQuad point{{512, 77}, {512, 77}, {512, 77}, {512, 77}};
  for (int r = 0; r < 16; ++r)
    for (int c = 0; c < 16; ++c) EXPECT_EQ(TexSampleQuad(point, c, r), (TextureGridPos{512, 77}));

  // Corners on one horizontal line: D = 0 everywhere, the sample is F2.
  const TextureQuad line{{0, 50}, {600, 50}, {300, 50}, {900, 50}};
  EXPECT_EQ(TexSampleQuad(line, 5, 3), (TextureGridPos{500, 50}));  // F2 = (2/3) 300 + (1/3) 900

  // Positions off the source are clamped.
  const TextureQuad off{{-40, -40}, {2000, -40}, {-40, 2000}, {2000, 2000}};
  EXPECT_EQ(TexSampleQuad(off, 0, 15), (TextureGridPos{0, 0}));
  EXPECT_EQ(TexSampleQuad(off, 15, 0), (TextureGridPos{1023, 1023}));
}

// ---- The fast painter against the plain one ----

class TexPaintCellTest : public ::testing::Test {
 protected:
  TextureSource src;
  std::vector<std::uint32_t> table;
  std::mt19937 rng{2024};

  void SetUp() override {
    SourceFromPicture(src, test::RandomPicture(5));
    table = TexColourTable(src);
  }

  int Uniform(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); }

  // Paints q with every way of the fast painter and with the plain one over
  // a texture of random bytes; the pixels (fourth bytes included) must agree.
  void Check(const TextureQuad& q) {
    Bitmap plain(48, 32);
    for (int k = 0; k < 48 * 32 * 4; ++k) plain.Bits()[k] = static_cast<std::uint8_t>(rng());
    Bitmap fast = plain;
    TexPaintCellPlain(src, plain, 16, 8, q);
    for (TexturePainter way : {TexturePainter::Best, TexturePainter::Portable, TexturePainter::Avx2, TexturePainter::General})
      for (const std::uint32_t* colours : {static_cast<const std::uint32_t*>(nullptr), std::as_const(table).data()}) {
        Bitmap out = fast;
        TexPaintCell(src, colours, out, 16, 8, q, way);
        for (int y = 0; y < 32; ++y)
          ASSERT_EQ(std::memcmp(out.ScanLine(y), plain.ScanLine(y), 48 * 4), 0)
              << "row " << y << " way " << static_cast<int>(way) << (colours ? " table" : "") << " quad ("
              << q.g00.x << "," << q.g00.y << ") (" << q.g10.x << "," << q.g10.y << ") (" << q.g01.x << ","
              << q.g01.y << ") (" << q.g11.x << "," << q.g11.y << ")";
      }
  }
  TextureGridPos Near(const TextureGridPos& g, int d) { return {g.x + Uniform(-d, d), g.y + Uniform(-d, d)}; }
};

TEST_F(TexPaintCellTest, RandomQuadsAnywhere) {
  for (int n = 0; n < 2000; ++n)
    Check({{Uniform(0, 1023), Uniform(0, 1023)},
           {Uniform(0, 1023), Uniform(0, 1023)},
           {Uniform(0, 1023), Uniform(0, 1023)},
           {Uniform(0, 1023), Uniform(0, 1023)}});
}

TEST_F(TexPaintCellTest, RandomSmallCellsAsAnEditedGridHasThem) {
  for (int n = 0; n < 3000; ++n) {
    const int size = Uniform(1, 40);
    const TextureGridPos g00{Uniform(0, 1023 - size), Uniform(0, 1023 - size)};
    Check({Near(g00, 3), Near({g00.x + size, g00.y}, 3), Near({g00.x, g00.y + size}, 3),
           Near({g00.x + size, g00.y + size}, 3)});
  }
}

TEST_F(TexPaintCellTest, ParallelogramsIncludingThinAndLongOnes) {
  for (int n = 0; n < 3000; ++n) {
    TextureGridPos u, v;
    if (n % 3 == 0) {
      // |u x v| = 1: the thinnest parallelograms there are.
      const int k = Uniform(1, 300);
      u = {k, k + 1};
      v = {k - 1, k};
      if (n % 2) std::swap(u, v);
    } else {
      u = {Uniform(-1023, 1023), Uniform(-1023, 1023)};
      v = {Uniform(-1023, 1023), Uniform(-1023, 1023)};
    }
    const TextureGridPos g00{Uniform(0, 1023), Uniform(0, 1023)};
    const TextureQuad q{g00, {g00.x + u.x, g00.y + u.y}, {g00.x + v.x, g00.y + v.y},
                   {g00.x + u.x + v.x, g00.y + u.y + v.y}};
    Check(q);  // corners off the source take the general way: still the same pixels
  }
}

TEST_F(TexPaintCellTest, DegenerateAndFarOffQuads) {
  const TextureQuad quads[] = {
      {{500, 600}, {500, 600}, {500, 600}, {500, 600}},    // one point
      {{0, 0}, {1023, 1023}, {1023, 1023}, {0, 0}},        // crossing diagonals
      {{10, 10}, {20, 20}, {30, 30}, {40, 40}},            // all on a line
      {{10, 10}, {20, 10}, {10, 10}, {20, 10}},            // rows coincide
      {{10, 10}, {10, 10}, {10, 30}, {10, 30}},            // columns coincide
      {{0, 0}, {0, 0}, {1023, 0}, {1023, 1023}},           // a triangle
      {{300, 300}, {600, 300}, {600, 600}, {300, 600}},    // twisted (bow tie)
      {{-5000, -70}, {90000, 3}, {7, 2000000}, {-1, -1}},  // far off the source
      {{1023, 1023}, {0, 1023}, {1023, 0}, {0, 0}},        // mirrored both ways
      {{0, 0}, {1, 0}, {0, 1}, {1, 1}},                    // one source pixel wide
      {{INT32_MAX / 4, 0}, {-INT32_MAX / 4, 5}, {0, INT32_MAX / 4}, {9, -INT32_MAX / 4}},
  };
  for (const TextureQuad& q : quads) Check(q);
  for (int n = 0; n < 1000; ++n) {
    // Nearly degenerate: corners within a pixel or two of a line.
    const TextureGridPos a{Uniform(0, 1023), Uniform(0, 1023)}, b{Uniform(0, 1023), Uniform(0, 1023)};
    auto on = [&](double t) {
      return TextureGridPos{static_cast<int>(a.x + t * (b.x - a.x)) + Uniform(-1, 1),
                       static_cast<int>(a.y + t * (b.y - a.y)) + Uniform(-1, 1)};
    };
    Check({on(0), on(0.3), on(0.6), on(1)});
  }
}

TEST_F(TexPaintCellTest, OnePointPaintsOneColourAndKeepsTheFourthByte) {
  Bitmap tx(16, 16);
  tx.Fill(1, 2, 3, 99);
  TexPaintCell(src, nullptr, tx, 0, 0, {{700, 31}, {700, 31}, {700, 31}, {700, 31}});
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 16; ++x) {
      ASSERT_EQ(RgbAt(tx, x, y), TexSampleColour(src, 700, 31));
      ASSERT_EQ(tx.Pixel(x, y)[3], 99);
    }
}

// ---- Painting a range ----

TEST(PaintTextureRangeTest, PaintsTheRangeRowByRowAndNothingElse) {
  // A grid of 9 x 6 points, range columns 2..7, rows 1..4: cells 2..6 x 1..3.
  TextureSource src;
  SourceFromPicture(src, WherePicture());
  Bitmap tx(8 * 16, 5 * 16);
  tx.Fill(10, 20, 30, 40);
  const EditRange range{2, 7, 1, 4};
  // Points on an even lattice of step 64 source pixels: every cell a square.
  auto pos = [](int i, int j) { return TextureGridPos{64 * i, 1023 - 64 * j}; };
  std::vector<std::pair<int, int>> calls;
  PaintTextureRange(src, tx, 6, range, pos, [&](int p, int m) { calls.emplace_back(p, m); });
  EXPECT_EQ(calls, (std::vector<std::pair<int, int>>{{0, 3}, {1, 3}, {2, 3}, {3, 3}, {0, 3}}));

  for (int y = 0; y < tx.Height(); ++y)
    for (int x = 0; x < tx.Width(); ++x) {
      const int i = x / 16, j = 6 - 2 - y / 16;  // the cell of the pixel
      const bool inside = i >= 2 && i < 7 && j >= 1 && j < 4;
      ASSERT_EQ(tx.Pixel(x, y)[3], 40);
      if (!inside) {
        ASSERT_EQ(RgbAt(tx, x, y), Rgb(30, 20, 10)) << x << "," << y;
        continue;
      }
      // Column c of the square samples 64 i + round(64 c / 15), row r samples
      // 1023 - 64 j - round(64 (15 - r) / 15); the source is linear there.
      const int c = x % 16, r = y % 16;
      const int X = 64 * i + (64 * c * 2 + 15) / 30;
      const int Y = 1023 - 64 * j - (64 * (15 - r) * 2 + 15) / 30;
      ASSERT_EQ(RgbAt(tx, x, y), TexSampleColour(src, X, Y)) << x << "," << y;
      if (X % 256 != 0 && X % 256 != 255 && Y % 256 != 0 && Y % 256 != 255 && Y < 1022) {
        ASSERT_EQ(RgbAt(tx, x, y), Rgb(X & 255, Y & 255, X >> 8 | (Y >> 8) << 2)) << x << "," << y;
      }
    }
}

TEST(PaintTextureRangeTest, RangeThatDoesNotFitIsRefusedBeforePainting) {
  TextureSource src;
  Bitmap tx(4 * 16, 4 * 16);
  tx.Fill(1, 2, 3, 4);
  const Bitmap before = tx;
  auto pos = [](int, int) { return TextureGridPos{0, 0}; };
  const EditRange bad[] = {{0, 5, 0, 4}, {0, 4, 0, 5}, {-1, 4, 0, 4}, {0, 4, -1, 3}, {3, 2, 0, 4}, {0, 4, 3, 2}};
  for (const EditRange& r : bad) {
    EXPECT_THROW(PaintTextureRange(src, tx, 5, r, pos), ZoltError) << r.i0 << " " << r.i1 << " " << r.j0 << " " << r.j1;
    EXPECT_EQ(std::memcmp(tx.Bits(), before.Bits(), 64 * 64 * 4), 0);
  }
  // A grid taller than the texture image.
  EXPECT_THROW(PaintTextureRange(src, tx, 6, {0, 4, 0, 4}, pos), ZoltError);
  // An empty range paints nothing, and says so.
  std::vector<int> calls;
  PaintTextureRange(src, tx, 5, {1, 1, 2, 2}, pos, [&](int p, int m) { calls.push_back(p * 100 + m); });
  EXPECT_EQ(calls, (std::vector<int>{0, 0}));
  EXPECT_EQ(std::memcmp(tx.Bits(), before.Bits(), 64 * 64 * 4), 0);
}

TEST(PaintTextureRangeTest, LargeRangesUseTheColourTableWithTheSameResult) {
  // 65 x 65 cells cross the size from which the colours are tabled; the
  // result must not depend on it.
  TextureSource src;
  SourceFromPicture(src, test::RandomPicture(3));
  std::mt19937 rng(9);
  std::vector<TextureGridPos> pts(66 * 66);
  for (int i = 0; i < 66; ++i)
    for (int j = 0; j < 66; ++j)
      pts[i * 66 + j] = {std::clamp(i * 15 + static_cast<int>(rng() % 9) - 4, 0, 1023),
                         std::clamp(1023 - j * 15 + static_cast<int>(rng() % 9) - 4, 0, 1023)};
  auto pos = [&](int i, int j) { return pts[i * 66 + j]; };
  Bitmap big(65 * 16, 65 * 16), small(65 * 16, 65 * 16);
  PaintTextureRange(src, big, 66, {0, 65, 0, 65}, pos);
  for (int j = 0; j < 65; ++j) PaintTextureRange(src, small, 66, {0, 65, j, j + 1}, pos);  // one row at a time
  EXPECT_EQ(std::memcmp(big.Bits(), small.Bits(), static_cast<std::size_t>(65 * 16) * 65 * 16 * 4), 0);
}

TEST(PaintTextureRangeTest, KeptColourTableFollowsTheSource) {
  TextureSource src;
  SourceFromPicture(src, test::RandomPicture(4));
  std::vector<TextureGridPos> pts(66 * 66);
  for (int i = 0; i < 66; ++i)
    for (int j = 0; j < 66; ++j) pts[i * 66 + j] = {i * 15, 1023 - j * 15};
  auto pos = [&](int i, int j) { return pts[i * 66 + j]; };
  auto paint = [&](TextureSource& s, bool rowByRow) {
    Bitmap tx(65 * 16, 65 * 16);
    if (rowByRow)
      for (int j = 0; j < 65; ++j) PaintTextureRange(s, tx, 66, {0, 65, j, j + 1}, pos);
    else
      PaintTextureRange(s, tx, 66, {0, 65, 0, 65}, pos);
    return std::vector<std::uint8_t>(tx.Bits(), tx.Bits() + static_cast<std::size_t>(65 * 16) * 65 * 16 * 4);
  };
  const std::vector<std::uint8_t> first = paint(src, false);
  ASSERT_FALSE(src.Colours().empty());
  // Every way of writing the source drops the table.
  std::uint8_t* e = src.MutableEntry(301, 301);
  EXPECT_TRUE(src.Colours().empty());
  e[0] ^= 0xFF;
  const std::vector<std::uint8_t> second = paint(src, false);
  EXPECT_NE(second, first);
  EXPECT_EQ(second, paint(src, true));
  SourceFromPicture(src, test::RandomPicture(6));
  EXPECT_TRUE(src.Colours().empty());
  EXPECT_EQ(paint(src, false), paint(src, true));
  ASSERT_FALSE(src.Colours().empty());
  src.Fill(255);
  EXPECT_TRUE(src.Colours().empty());
}

// ---- The cut-out of a texture picture ----

TEST(TextureCutRectTest, RoundsTiesToEvenAndStaysInsideThePicture) {
  struct Case {
    int W, H, I, J;
    EditRange range;
    TextureCut want;
  } cases[] = {
      {320, 320, 33, 33, {0, 26, 2, 30}, {0, 20, 260, 280}},    // Normal 33 x 33
      {320, 320, 33, 33, {0, 16, 2, 30}, {0, 20, 160, 280}},    // Half Sphere side 0: the left half
      {320, 320, 33, 33, {16, 32, 2, 30}, {160, 20, 160, 280}}, // side 1: the right half
      {320, 320, 33, 33, {0, 32, 0, 32}, {0, 0, 320, 320}},     // Plane
      {100, 50, 9, 5, {0, 6, 1, 3}, {0, 12, 75, 25}},           // rows 1..3 of 4 from the bottom: 12.5 -> 12
      {36, 12, 9, 9, {1, 6, 3, 4}, {4, 6, 22, 2}},              // 4.5 -> 4, 22.5 -> 22; 1.5 -> 2
      {1, 1, 33, 33, {0, 16, 2, 30}, {0, 0, 1, 1}},             // 0.5 -> 0 wide: kept at 1
      {3, 3, 3, 3, {0, 1, 0, 1}, {0, 2, 2, 1}},                 // 1.5 -> 2 at y0 and height: kept inside
      {0, 10, 33, 33, {0, 32, 0, 32}, {0, 0, 0, 0}},            // no picture
  };
  for (const Case& c : cases)
    EXPECT_EQ(TextureCutRect(c.W, c.H, c.I, c.J, c.range), c.want) << c.W << "x" << c.H << " " << c.range.i0;
}

TEST(TextureCutRectTest, CutOutBecomesTheWholeSource) {
  // A 64 x 32 picture: columns 0..31 red, 32..63 blue. Cutting the right
  // half gives a blue source, the left half a red one.
  Bitmap pic(64, 32);
  for (int y = 0; y < 32; ++y)
    for (int x = 0; x < 64; ++x) {
      std::uint8_t* p = pic.Pixel(x, y);
      p[0] = x < 32 ? 0 : 255;
      p[1] = 0;
      p[2] = x < 32 ? 255 : 0;
      p[3] = 255;
    }
  TextureSource src;
  for (auto [x0, rgb] : {std::pair{32, Rgb(0, 0, 255)}, std::pair{0, Rgb(255, 0, 0)}}) {
    SourceFromCutOut(src, pic, {x0, 0, 32, 32});
    for (int b : {0, 1, 513, 1025})
      for (int a : {0, 2, 700, 1025}) {
        const std::uint8_t* e = src.Entry(a, b);
        ASSERT_EQ(Rgb(e[0], e[1], e[2]), rgb) << a << "," << b;
      }
  }
  const std::vector<std::uint8_t> before = src.Bytes();
  EXPECT_THROW(SourceFromCutOut(src, pic, {60, 0, 5, 32}), ZoltError);
  EXPECT_THROW(SourceFromCutOut(src, Bitmap(), {0, 0, 1, 1}), ZoltError);
  EXPECT_EQ(src.Bytes(), before);
}

}  // namespace
}  // namespace zolt
