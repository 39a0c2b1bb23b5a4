// The preview of a Second Life level: the viewer's grid of the map the save
// writes, placed back in the grid's coordinates, textured as the viewer
// textures it, and the status text.
#include "lod_preview.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "grid_init.h"
#include "sculpt_map_writer.h"
#include "second_life_lod.h"

namespace zolt {
namespace {

// A grid with a relief, so that every axis has a range of its own.
std::unique_ptr<Document> ReliefDoc(StitchType type, int I, int J) {
  auto doc = NewDocument();
  GridInit(*doc, type, I, J);
  for (int i = 0; i < I; ++i)
    for (int j = 0; j < J; ++j) doc->grid.P(i, j)[2] += 0.3 * std::sin(i * 0.4) * std::cos(j * 0.25);
  CopySeams(doc->grid, 0);
  return doc;
}

TEST(SlPreview, VertexCountsAtEachLevel) {
  auto doc = ReliefDoc(stitchPlane, 33, 33);  // a 64 x 64 map
  const int side[4] = {7, 9, 17, 33};
  for (int level = 0; level < 4; ++level) {
    PreviewMesh mesh;
    LodPreviewInfo info;
    BuildSlPreviewMesh(*doc, level, mesh, info);
    EXPECT_EQ(mesh.VertexCount(), side[level] * side[level]) << level;
    EXPECT_EQ(mesh.TriangleCount(), 2 * (side[level] - 1) * (side[level] - 1)) << level;
    EXPECT_EQ(info.sizeS, side[level]);
    EXPECT_EQ(info.sizeT, side[level]);
    EXPECT_EQ(info.maps, 1);
  }
  // A 128 x 128 map (Tga Size 128) reaches the same caps.
  doc->settings.TgaSize = 128;
  PreviewMesh mesh;
  LodPreviewInfo info;
  BuildSlPreviewMesh(*doc, 0, mesh, info);
  EXPECT_EQ(mesh.VertexCount(), 49);
}

// The preview's vertex (s, t) is the viewer's vertex of the saved map, back
// through the map's box and scaled by the size factors, for every stitching.
TEST(SlPreview, PositionsAreTheSavedMapsPixels) {
  for (StitchType type : {stitchSphere, stitchTorus, stitchPlane, stitchCylinder})
    for (bool autoMax : {true, false}) {
      auto doc = ReliefDoc(type, 33, 33);
      doc->settings.AutoMaximize = autoMax;
      doc->sizeFactor = {2, 1, 0.5};
      PreviewMesh mesh;
      LodPreviewInfo info;
      BuildSlPreviewMesh(*doc, 0, mesh, info);
      ASSERT_EQ(mesh.VertexCount(), 49);
      // The map as the save paints it.
      Bitmap map(64, 64);
      PaintSculptTile(map, 2, 0, 0, 33, 33, doc->grid, autoMax, doc->sizeFactor);
      Vec3 lo{-1, -1, -1}, hi{1, 1, 1};
      if (autoMax) SculptTileBox(doc->grid, 0, 0, 33, 33, lo, hi);
      // Pixels worked by hand: columns and rows take 0, 10, 21, 32, 42, 53, 64.
      const int at[7] = {0, 10, 21, 32, 42, 53, 64};
      for (int s = 0; s < 7; ++s)
        for (int t = 0; t < 7; ++t) {
          int x = at[t], y = at[s];
          if (type == stitchSphere && (y == 0 || y == 64)) x = 32;
          if (y == 64) y = type == stitchTorus ? 0 : 63;
          if (x == 64) x = type == stitchPlane ? 63 : 0;
          const std::uint8_t* px = map.Pixel(x, 63 - y);
          const int bytes[3] = {px[2], px[1], px[0]};
          const int v = (6 - s) * 7 + t;  // rows appended from the top
          for (int k = 0; k < 3; ++k) {
            const double want = (lo[k] + (hi[k] - lo[k]) * bytes[k] / 255.0) * doc->sizeFactor[k];
            EXPECT_NEAR(mesh.positions[3 * v + k], want, 1e-5) << type << " " << s << "," << t << " axis " << k;
          }
          EXPECT_NEAR(mesh.texCoords[2 * v], t / 6.0, 1e-6);
          EXPECT_NEAR(mesh.texCoords[2 * v + 1], s / 6.0, 1e-6);
        }
    }
}

TEST(SlPreview, DividedMapsShowEachTile) {
  auto doc = ReliefDoc(stitchPlane, 65, 65);  // 64 x 64 cells: four tiles of 32 x 32
  PreviewMesh mesh;
  LodPreviewInfo info;
  BuildSlPreviewMesh(*doc, 0, mesh, info);
  EXPECT_EQ(info.maps, 4);
  EXPECT_EQ(mesh.VertexCount(), 4 * 49);
  EXPECT_EQ(mesh.TriangleCount(), 4 * 72);
  // The second tile (i from 32) is textured from the middle of the texture
  // on: its first vertex of the top row has u = 32 / 64.
  EXPECT_NEAR(mesh.texCoords[2 * 49], 0.5, 1e-6);
  EXPECT_NEAR(mesh.texCoords[2 * 49 + 1], 0.5, 1e-6);
  EXPECT_EQ(SlPreviewStatus(info).rfind("Second Life Lowest: 7 x 7 points in each of 4 maps, seen from ", 0), 0u)
      << SlPreviewStatus(info);
}

TEST(SlPreview, StatusAndPlaceholder) {
  auto doc = ReliefDoc(stitchPlane, 33, 33);
  PreviewMesh mesh;
  LodPreviewInfo info;
  BuildSlPreviewMesh(*doc, 1, mesh, info);
  // A 1 m cube: Low from 17 m to 32 m at factor 1.125.
  EXPECT_EQ(SlPreviewStatus(info), "Second Life Low: 9 x 9 points, seen from 17 m to 32 m (LOD factor 1.125)");

  // A flat grid has no area: the viewer's placeholder sphere from level Low
  // up, shown in the prim (radius 0.3 of its 1 m becomes 0.6 of -1 .. 1).
  for (int i = 0; i < 33; ++i)
    for (int j = 0; j < 33; ++j) doc->grid.P(i, j) = {0.2, 0.2, 0.2};
  BuildSlPreviewMesh(*doc, 3, mesh, info);
  EXPECT_EQ(info.placeholders, 1);
  EXPECT_EQ(SlPreviewStatus(info),
            "Second Life High: placeholder (surface area below 0.002), seen from 0 m to 4.6 m (LOD factor 1.125)");
  ASSERT_EQ(mesh.VertexCount(), 33 * 33);
  for (int v = 0; v < mesh.VertexCount(); ++v) {
    const float* p = &mesh.positions[3 * v];
    EXPECT_NEAR(std::sqrt(p[0] * p[0] + p[1] * p[1] + p[2] * p[2]), 0.6, 1e-5) << v;
  }
  // The lowest level has no area test: the flat map shows as a point.
  BuildSlPreviewMesh(*doc, 0, mesh, info);
  EXPECT_EQ(info.placeholders, 0);
  EXPECT_NEAR(mesh.positions[0], 0.2, 1e-6);
}

}  // namespace
}  // namespace zolt
