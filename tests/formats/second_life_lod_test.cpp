// The Second Life viewer's vertex grids of a sculpt map: sizes, sampled
// pixels, stitching, the placeholder verdict, the distances of the levels and
// the maps a save writes.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "document.h"
#include "grid_init.h"
#include "sculpt_map_reader.h"
#include "sculpt_map_writer.h"
#include "second_life_lod.h"
#include "test_util.h"

namespace zolt {
namespace {

// A map whose pixels tell where they are: red = x, green = y counted from
// the bottom row, blue = 7. A vertex's position then names its pixel.
Bitmap WhereMap(int W, int H) {
  Bitmap image(W, H);
  for (int row = 0; row < H; ++row)
    for (int x = 0; x < W; ++x) {
      std::uint8_t* px = image.Pixel(x, row);
      px[0] = 7;
      px[1] = static_cast<std::uint8_t>(H - 1 - row);
      px[2] = static_cast<std::uint8_t>(x);
      px[3] = 255;
    }
  return image;
}

float Unit(int byte) { return byte / 255.0f - 0.5f; }

TEST(SlLod, GridSizesOfEachMapAndLevel) {
  // Columns x rows, levels 0 (lowest) to 3, from V = min(sides^2, W H / 4),
  // s = floor(sqrt(V H / W)) (at least 4), t = V div s (at least 4),
  // s = V div t, each side count + 1 points.
  struct Case {
    int W, H;
    int cols[4], rows[4];
  } cases[] = {
      {64, 64, {7, 9, 17, 33}, {7, 9, 17, 33}},
      {128, 128, {7, 9, 17, 33}, {7, 9, 17, 33}},  // the level caps, not the map
      {128, 32, {10, 17, 33, 65}, {5, 5, 9, 17}},   // V = 36: s = 3 -> 4, t = 9
      {32, 128, {5, 5, 9, 17}, {10, 17, 33, 65}},   // V = 36: s = 12, t = 3 -> 4, s = 9
      {16, 16, {7, 9, 9, 9}, {7, 9, 9, 9}},         // the map caps: 16 x 16 / 4 = 64
  };
  for (const Case& c : cases)
    for (int level = 0; level < 4; ++level) {
      const LodGrid g = SlBuildLod(WhereMap(c.W, c.H), 4, stitchPlane, level);
      EXPECT_EQ(g.sizeT, c.cols[level]) << c.W << "x" << c.H << " level " << level;
      EXPECT_EQ(g.sizeS, c.rows[level]) << c.W << "x" << c.H << " level " << level;
      EXPECT_EQ(g.positions.size(), static_cast<std::size_t>(g.sizeS) * g.sizeT);
    }
}

TEST(SlLod, SingleStepsAddPointsForSomeSideCounts) {
  // 1/12 added up in single precision stays below 1 after 12 steps: the path
  // gets two more points, the profile one more; powers of two come out even.
  EXPECT_EQ(SlPathPoints(12), 14);
  EXPECT_EQ(SlProfilePoints(12), 13);
  for (int sides : {4, 6, 8, 9, 16, 32, 64}) {
    EXPECT_EQ(SlPathPoints(sides), sides + 1) << sides;
    EXPECT_EQ(SlProfilePoints(sides), sides + 1) << sides;
  }
}

TEST(SlLod, SampledPixelsAndStitching) {
  // Pixels worked out by hand from x = floor(t / (T - 1) W), y = floor(s /
  // (S - 1) H) in single precision: for 64 x 64 at the lowest level
  // (7 x 7) the columns take x = 0, 10, 21, 32, 42, 53, 64 and the rows
  // y = 0, 10, 21, 32, 42, 53, 64; for 128 x 32 (10 x 5) the columns take
  // x = 0, 14, 28, 42, 56, 71, 85, 99, 113, 128 and the rows y = 0, 8, 16, 24, 32.
  struct Vertex {
    int s, t;
    int x[4], y[4];  // sphere, torus, plane, cylinder
  };
  struct Case {
    int W, H;
    std::vector<Vertex> vertices;
  } cases[] = {
      {64,
       64,
       {
           {3, 3, {32, 32, 32, 32}, {32, 32, 32, 32}},       // inside: no stitching
           {2, 1, {10, 10, 10, 10}, {21, 21, 21, 21}},
           {0, 1, {32, 10, 10, 10}, {0, 0, 0, 0}},           // first row: sphere pinches to W / 2
           {6, 4, {32, 42, 42, 42}, {63, 0, 63, 63}},        // y = H: pinched, wrapped or clamped
           {3, 6, {0, 0, 63, 0}, {32, 32, 32, 32}},          // x = W: wrapped, or clamped for a plane
           {6, 6, {32, 0, 63, 0}, {63, 0, 63, 63}},          // the far corner
       }},
      {128,
       32,
       {
           {1, 1, {14, 14, 14, 14}, {8, 8, 8, 8}},
           {3, 5, {71, 71, 71, 71}, {24, 24, 24, 24}},       // 5/9 = 0.5555556 x 128 = 71.1
           {0, 9, {64, 0, 127, 0}, {0, 0, 0, 0}},
           {4, 3, {64, 42, 42, 42}, {31, 0, 31, 31}},
       }},
  };
  const StitchType stitches[4] = {stitchSphere, stitchTorus, stitchPlane, stitchCylinder};
  for (const Case& c : cases)
    for (int k = 0; k < 4; ++k) {
      const LodGrid g = SlBuildLod(WhereMap(c.W, c.H), 4, stitches[k], 0);
      for (const Vertex& v : c.vertices) {
        const std::size_t n = static_cast<std::size_t>(v.s) * g.sizeT + v.t;
        EXPECT_EQ(g.pixelX[n], v.x[k]) << c.W << "x" << c.H << " stitch " << k << " (" << v.s << ", " << v.t << ")";
        EXPECT_EQ(g.pixelY[n], v.y[k]) << c.W << "x" << c.H << " stitch " << k << " (" << v.s << ", " << v.t << ")";
        const auto& p = g.Position(v.s, v.t);
        EXPECT_EQ(p[0], Unit(v.x[k]));
        EXPECT_EQ(p[1], Unit(v.y[k]));
        EXPECT_EQ(p[2], Unit(7));
      }
    }
}

TEST(SlLod, HighestLevelOfA64MapTakesEverySecondPixel) {
  // 33 x 33 on 64 x 64: x = floor(t / 32 * 64) = 2 t exactly.
  const LodGrid g = SlBuildLod(WhereMap(64, 64), 4, stitchCylinder, 3);
  for (int t = 0; t < 32; ++t) EXPECT_EQ(g.pixelX[static_cast<std::size_t>(5) * g.sizeT + t], 2 * t);
  for (int s = 0; s < 32; ++s) EXPECT_EQ(g.pixelY[static_cast<std::size_t>(s) * g.sizeT + 5], 2 * s);
}

TEST(SlLod, PlaceholderVerdict) {
  Bitmap flat(64, 64);
  flat.Fill(90, 160, 30, 255);  // one colour: no area at all
  for (int level = 1; level < 4; ++level) {
    const LodGrid g = SlBuildLod(flat, 4, stitchSphere, level);
    EXPECT_EQ(g.placeholder, slAreaTooSmall) << level;
    EXPECT_EQ(g.area, 0.0f);
    // The placeholder is a sphere of radius 0.3: vertex (0, 0) at its top,
    // the middle column at its equator.
    EXPECT_NEAR(g.Position(0, 0)[2], 0.3f, 1e-6f);
    const int mid = (g.sizeT - 1) / 2;
    const auto& e = g.Position(0, mid);
    EXPECT_NEAR(std::hypot(e[0], e[1]), 0.3f, 1e-5f);
    EXPECT_NEAR(e[2], 0.0f, 1e-6f);
    EXPECT_EQ(g.pixelX[0], -1);
  }
  // The lowest level does not test the area: the flat map shows as it is.
  const LodGrid low = SlBuildLod(flat, 4, stitchSphere, 0);
  EXPECT_EQ(low.placeholder, slShapeShown);
  EXPECT_EQ(low.Position(2, 2)[0], Unit(30));
  // Fewer than three channels, or no pixels: empty at every level.
  for (int level = 0; level < 4; ++level) {
    EXPECT_EQ(SlBuildLod(WhereMap(64, 64), 2, stitchPlane, level).placeholder, slEmptyMap);
    EXPECT_EQ(SlBuildLod(Bitmap(), 4, stitchPlane, level).placeholder, slEmptyMap);
  }
  // A map spanning the whole box has plenty of area.
  EXPECT_EQ(SlBuildLod(WhereMap(64, 64), 4, stitchPlane, 3).placeholder, slShapeShown);
  EXPECT_STREQ(SlPlaceholderText(slAreaTooSmall), "surface area below 0.002");
}

TEST(SlLod, AreaOfAKnownMap) {
  // The where-map spans x 0..63 and y 0..63 bytes of a flat square: at the
  // highest level the plane's grid covers (63/255)^2 of the unit box.
  const LodGrid g = SlBuildLod(WhereMap(64, 64), 4, stitchPlane, 3);
  EXPECT_NEAR(g.area, (63.0 / 255) * (63.0 / 255), 1e-5);
}

TEST(SlLod, LevelDistances) {
  // A 1 m cube: radius 0.6 sqrt 3 = 1.04 (rounded to 0.01), factor 1.125.
  // The viewer rounds the tangent 1.125 x 1.04 / (d pi / 3) to 0.01, so the
  // level falls where it passes 0.245, 0.065, 0.035: d = 4.56, 17.19, 31.92 m.
  const Vec3 cube{1, 1, 1};
  double from = 0, to = 0;
  SlLevelDistances(3, cube, kSlDefaultLodFactor, from, to);
  EXPECT_EQ(from, 0);
  EXPECT_NEAR(to, 4.56, 0.02);
  SlLevelDistances(1, cube, kSlDefaultLodFactor, from, to);
  EXPECT_NEAR(from, 17.19, 0.03);
  EXPECT_NEAR(to, 31.92, 0.03);
  SlLevelDistances(0, cube, kSlDefaultLodFactor, from, to);
  EXPECT_NEAR(from, 31.92, 0.03);
  EXPECT_TRUE(std::isinf(to));
  EXPECT_EQ(SlLevelAtDistance(10, cube, kSlDefaultLodFactor), 2);
  EXPECT_EQ(SlLevelAtDistance(100, cube, kSlDefaultLodFactor), 0);
  EXPECT_EQ(SlDistanceText(17.19, 31.92), "seen from 17 m to 32 m");
  EXPECT_EQ(SlDistanceText(0, 4.56), "seen from 0 m to 4.6 m");
  EXPECT_EQ(SlDistanceText(31.92, INFINITY), "seen from 32 m on");
  // Ten times the size (radius 10.39): beyond the close-up ramp the
  // distances grow with it, 1.125 x 10.39 / 0.065 x 3 / pi = 171.7 m.
  SlLevelDistances(1, Vec3{10, 10, 10}, kSlDefaultLodFactor, from, to);
  EXPECT_NEAR(from, 171.7, 0.3);
}

// The maps the save writes, read back, are the maps the grids are built from.
TEST(SlLod, SavedMapsAreTheFilesTheSaveWrites) {
  struct Case {
    int I, J, tgaSize;
    bool autoMax;
  } cases[] = {{33, 33, 64, true}, {33, 33, 128, false}, {65, 17, 64, true}, {65, 65, 64, true}};
  for (const Case& c : cases) {
    auto doc = NewDocument();
    GridInit(*doc, stitchCylinder, c.I, c.J);
    for (int i = 0; i < c.I; ++i)
      for (int j = 0; j < c.J; ++j) doc->grid.P(i, j)[2] = 0.4 * std::sin(i * 0.3) * std::cos(j * 0.2);
    CopySeams(doc->grid, 0);
    doc->settings.TgaSize = c.tgaSize;
    doc->settings.AutoMaximize = c.autoMax;
    test::TempDir dir;
    std::string name = dir / "m.tga";
    ASSERT_TRUE(SaveSculptMap(*doc, name).ok());
    const std::vector<SavedSculptMap> maps = SlSavedMaps(*doc);
    const bool divided = (c.I - 1) * (c.J - 1) > 1024;
    ASSERT_EQ(maps.size(), divided ? 4u : 1u);
    for (std::size_t m = 0; m < maps.size(); ++m) {
      Bitmap written;
      ASSERT_GE(LoadSculptImage(divided ? SculptTileName(name, static_cast<int>(m) + 1) : name, written), 0);
      ASSERT_EQ(written.Width(), maps[m].image.Width());
      ASSERT_EQ(written.Height(), maps[m].image.Height());
      for (int y = 0; y < written.Height(); ++y)
        for (int x = 0; x < written.Width(); ++x)
          for (int k = 0; k < 3; ++k) ASSERT_EQ(written.Pixel(x, y)[k], maps[m].image.Pixel(x, y)[k]);
      EXPECT_EQ(maps[m].blockSize, c.tgaSize == 128 ? 4 : 2);
    }
    // The whole grid keeps the grid's stitching; tiles are each detected.
    if (!divided) {
      EXPECT_EQ(maps[0].stitch, stitchCylinder);
    }
  }
}

TEST(SlLod, GridCoordsUndoTheMapsBox) {
  SavedSculptMap fixed;  // without Auto Maximize: -1 .. 1
  fixed.lo = {-1, -1, -1};
  fixed.hi = {1, 1, 1};
  const Vec3 a = SlGridCoords(fixed, {Unit(0), Unit(255), Unit(128)});
  EXPECT_NEAR(a[0], -1, 1e-6);
  EXPECT_NEAR(a[1], 1, 1e-6);
  EXPECT_NEAR(a[2], (128 - 127.5) / 127.5, 1e-6);
  SavedSculptMap boxed;  // the tile's box
  boxed.lo = {0, -0.5, 0.2};
  boxed.hi = {1, 0.5, 0.2};
  const Vec3 b = SlGridCoords(boxed, {Unit(51), Unit(255), Unit(128)});
  EXPECT_NEAR(b[0], 0.2, 1e-6);
  EXPECT_NEAR(b[1], 0.5, 1e-6);
  EXPECT_NEAR(b[2], 0.2, 1e-9);
}

TEST(SlLod, SaveWarning) {
  // A smooth dome keeps its depth at the lowest level: no warning.
  auto doc = NewDocument();
  GridInit(*doc, stitchPlane, 33, 33);
  for (int i = 0; i < 33; ++i)
    for (int j = 0; j < 33; ++j) {
      const double x = i / 16.0 - 1, y = j / 16.0 - 1;
      doc->grid.P(i, j) = {x, y, 0.5 * (1 - (x * x + y * y) / 2)};
    }
  EXPECT_EQ(SlSaveWarning(*doc), "");
  // A spike on one point between the lowest level's samples vanishes there:
  // all of the depth is lost.
  for (int i = 0; i < 33; ++i)
    for (int j = 0; j < 33; ++j) doc->grid.P(i, j)[2] = 0;
  doc->grid.P(3, 3)[2] = 0.8;  // columns and rows 0, 5, 11, ... are sampled
  const std::string spike = SlSaveWarning(*doc);
  EXPECT_NE(spike.find("lowest level of detail"), std::string::npos) << spike;
  EXPECT_NE(spike.find("100%"), std::string::npos) << spike;
  // A flat grid is a placeholder from level Low up.
  doc->grid.P(3, 3)[2] = 0;
  for (int i = 0; i < 33; ++i)
    for (int j = 0; j < 33; ++j) doc->grid.P(i, j) = {0.1, 0.1, 0.1};
  EXPECT_EQ(SlSaveWarning(*doc),
            "Second Life shows this sculpt map as a placeholder at level High (surface area below 0.002).");
}

}  // namespace
}  // namespace zolt
