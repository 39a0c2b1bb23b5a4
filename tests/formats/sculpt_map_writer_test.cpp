// Encoding points into sculpt map colours and painting the blocks.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "document.h"
#include "dorve_list.h"
#include "grid_init.h"
#include "sculpt_map_writer.h"

namespace zolt {
namespace {

TEST(SculptChannel, FixedRangeRoundsHalvesToEvenAndClamps) {
  struct Case {
    double v;
    int byte;
  } cases[] = {
      {-1, 0},    {0, 128},  // 127.5 -> 128 (even)
      {1, 255},   {1.0 / 255, 128},  // 128.0
      {-1.0 / 255, 127},      // 127.0
      {0.5, 191},             // 191.25
      {-3.0 / 255, 126},      // 126.0: 125.99.. or 126.00.. both round to 126
      {1.004, 255},           // 256.01 would wrap to 0: clamped
      {-1.004, 0},            // -0.51 would wrap to 255: clamped
  };
  for (const Case& c : cases) EXPECT_EQ(SculptChannel(c.v), c.byte) << c.v;
  // Ties go to the even neighbour: 127.5 v + 127.5 is exactly 128.5, 126.5, 130.5.
  EXPECT_EQ(SculptChannel(1 / 127.5), 128);
  EXPECT_EQ(SculptChannel(-1 / 127.5), 126);
  EXPECT_EQ(SculptChannel(3 / 127.5), 130);
}

TEST(SculptChannel, BoxStretchesToFullRange) {
  EXPECT_EQ(SculptChannel(-0.2, -0.2, 0.6), 0);
  EXPECT_EQ(SculptChannel(0.6, -0.2, 0.6), 255);
  EXPECT_EQ(SculptChannel(0.2, -0.2, 0.6), 128);  // 127.5 -> 128
  EXPECT_EQ(SculptChannel(0.3, 0.0, 0.6), 128);   // exactly 127.5
  EXPECT_EQ(SculptChannel(0.0, -1.0, 3.0), 64);   // 63.75
  EXPECT_EQ(SculptChannel(0.3, 0.3, 0.3), 128);   // flat axis
}

// Which point a pixel shows, worked out from the block rule the other way
// round: pixel x lies in block c = floor((x + s/2) / s).
struct Sampled {
  int i, j;
};
Sampled PointOfPixel(int x, int y, int s, int i0, int j0, int nJ) {
  return {i0 + (x + s / 2) / s, j0 + nJ - 1 - (y + s / 2) / s};
}

// A grid whose three axes have different ranges, so that a swapped or
// mis-stretched channel shows.
std::unique_ptr<Document> SkewDoc(int I, int J) {
  auto doc = NewDocument();
  GridInit(*doc, stitchPlane, I, J);
  for (int i = 0; i < I; ++i)
    for (int j = 0; j < J; ++j)
      doc->grid.P(i, j) = {-0.5 + 1.4 * i / (I - 1), -1 + 1.2 * j / (J - 1), 0.3 * std::sin(i * 0.7 + j * 0.3)};
  return doc;
}

TEST(PaintSculptTile, EveryPixelShowsItsBlocksPoint) {
  for (int s : {2, 4}) {
    for (bool autoMax : {false, true}) {
      SCOPED_TRACE("s=" + std::to_string(s) + " autoMax=" + std::to_string(autoMax));
      auto doc = SkewDoc(17, 9);
      doc->settings.AutoMaximize = autoMax;
      // A tile of 9 x 5 points from (4, 2): 8 x 4 cells.
      const int i0 = 4, j0 = 2, nI = 9, nJ = 5;
      Bitmap img((nI - 1) * s, (nJ - 1) * s);
      img.Fill(1, 2, 3, 4);
      PaintSculptTile(*doc, img, s, i0, j0, nI, nJ);
      Vec3 lo{2, 2, 2}, hi{-2, -2, -2};
      for (int i = i0; i < i0 + nI; ++i)
        for (int j = j0; j < j0 + nJ; ++j)
          for (int k = 0; k < 3; ++k) {
            lo[k] = std::min(lo[k], doc->grid.P(i, j)[k]);
            hi[k] = std::max(hi[k], doc->grid.P(i, j)[k]);
          }
      for (int y = 0; y < img.Height(); ++y)
        for (int x = 0; x < img.Width(); ++x) {
          const Sampled p = PointOfPixel(x, y, s, i0, j0, nJ);
          const Vec3& v = doc->grid.P(p.i, p.j);
          int want[3];
          for (int k = 0; k < 3; ++k)
            want[k] = autoMax ? static_cast<int>(std::nearbyint((v[k] - lo[k]) / (hi[k] - lo[k]) * 255))
                              : static_cast<int>(std::nearbyint(127.5 * v[k] + 127.5));
          const std::uint8_t* px = img.Pixel(x, y);
          ASSERT_EQ(px[2], want[0]) << x << "," << y;  // red: x
          ASSERT_EQ(px[1], want[1]) << x << "," << y;  // green: y
          ASSERT_EQ(px[0], want[2]) << x << "," << y;  // blue: z
        }
    }
  }
}

TEST(PaintSculptTile, CornersOfA33x33Map) {
  auto doc = NewDocument();
  GridInit(*doc, stitchPlane, 33, 33);
  doc->settings.AutoMaximize = false;
  doc->grid.P(0, 32) = {-1, 0, 1};   // highest j: top-left block
  doc->grid.P(32, 0) = {1, -1, 0};   // highest i, lowest j: bottom-right block
  for (int s : {2, 4}) {
    Bitmap img(32 * s, 32 * s);
    EXPECT_EQ(PaintSculptTile(*doc, img, s, 0, 0, 33, 33), kDorveFixedText);
    // Half blocks at the edges: s/2 pixels of the first and last point.
    for (int d = 0; d < s / 2; ++d) {
      const std::uint8_t* tl = img.Pixel(d, d);
      EXPECT_EQ((std::array<int, 3>{tl[2], tl[1], tl[0]}), (std::array<int, 3>{0, 128, 255}));
      const std::uint8_t* br = img.Pixel(32 * s - 1 - d, 32 * s - 1 - d);
      EXPECT_EQ((std::array<int, 3>{br[2], br[1], br[0]}), (std::array<int, 3>{255, 0, 128}));
    }
    // The next block along the top row is the point (1, 32) of the plane: x = -15/16.
    EXPECT_EQ(img.Pixel(s / 2, 0)[2], SculptChannel(-15.0 / 16));
  }
}

TEST(PaintSculptTile, AutoMaximizeFlatAxisIsMidGreyAndTextPlacesTheBox) {
  auto doc = SkewDoc(9, 9);
  for (int i = 0; i < 9; ++i)
    for (int j = 0; j < 9; ++j) doc->grid.P(i, j)[2] = 0.3;
  doc->settings.AutoMaximize = true;
  Bitmap img(16, 16);
  const std::string text = PaintSculptTile(*doc, img, 2, 0, 0, 9, 9);
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 16; ++x) ASSERT_EQ(img.Pixel(x, y)[0], 128);
  // x spans -0.5..0.9, y -1..0.2, z 0.3: centre and extent of half the range.
  EXPECT_EQ(text, DorveBoxText({-0.5, -1, 0.3}, {0.9, 0.2, 0.3}, {1, 1, 1}));
  EXPECT_EQ(text, "<0.10000000,-0.20000000,0.15000000>:<0.70000000,0.60000000,0.00000000>");
  // Extremes of each axis are 0 and 255.
  EXPECT_EQ(img.Pixel(0, 15)[2], 0);    // point (0, 0): x = -0.5
  EXPECT_EQ(img.Pixel(15, 15)[2], 255); // point (8, 0): x = 0.9
  EXPECT_EQ(img.Pixel(0, 0)[1], 255);   // point (0, 8): y = 0.2
  EXPECT_EQ(img.Pixel(0, 15)[1], 0);    // y = -1
}

TEST(SculptMapNames, BlockSizeAndTileNames) {
  EXPECT_EQ(SculptBlockSize(64), 2);
  EXPECT_EQ(SculptBlockSize(128), 4);
  EXPECT_EQ(SculptBlockSize(100), 2);  // anything but 128 counts as 64
  EXPECT_EQ(SculptTileName("dir/house.tga", 1), "dir/house-01.tga");
  EXPECT_EQ(SculptTileName("dir/house.tga", 64), "dir/house-64.tga");
  EXPECT_EQ(SculptTileName("dir/house.tga", 123), "dir/house-123.tga");
  EXPECT_EQ(SculptTileName("d.x/my.house.png", 2), "d.x/my.house-02.png");
  EXPECT_EQ(SculptTileName("dir/house", 3), "dir/house-03");
}

}  // namespace
}  // namespace zolt
