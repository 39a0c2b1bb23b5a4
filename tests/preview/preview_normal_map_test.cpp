// The lit preview's normal map: the preview mesh's own layout, capped in
// size, flat for a picture of one colour, bent where the picture has relief.
#include "preview_normal_map.h"

#include <gtest/gtest.h>

#include <cmath>

#include "grid_init.h"

namespace zolt {
namespace {

TEST(PreviewNormalMap, CappedFlatOrBentByThePicture) {
  auto doc = NewDocument();
  GridInit(*doc, stitchPlane, 17, 17);
  doc->settings.ViewLevel = 1;
  doc->sizeFactor = {2, 1, 1};
  doc->images.TextureBitmap.SetSize(2048, 64);
  doc->images.TextureBitmap.Fill(100, 100, 100, 255);
  doc->textureSource.Fill(100);
  PreviewMesh mesh;
  BuildPreviewMesh(*doc, doc->grid, mesh);
  NormalMap map = BakePreviewNormalMap(*doc, doc->grid, mesh);
  ASSERT_EQ(map.width, 1024);
  ASSERT_EQ(map.height, 64);
  for (int y = 0; y < map.height; ++y)
    for (int x = 0; x < map.width; ++x) ASSERT_EQ(map.Pixel(x, y)[2], 255) << x << ", " << y;

  // Stripes across u: red swings both ways, green stays level.
  for (int y = 0; y < 64; ++y)
    for (int x = 0; x < 2048; ++x) {
      const auto v = static_cast<std::uint8_t>(128 + 100 * std::sin(x * 0.02));
      std::uint8_t* p = doc->images.TextureBitmap.Pixel(x, y);
      p[0] = p[1] = p[2] = v;
    }
  map = BakePreviewNormalMap(*doc, doc->grid, mesh);
  int lo = 255, hi = 0;
  for (int x = 8; x < map.width - 8; ++x) {
    lo = std::min<int>(lo, map.Pixel(x, 32)[0]);
    hi = std::max<int>(hi, map.Pixel(x, 32)[0]);
    EXPECT_NEAR(map.Pixel(x, 32)[1], 128, 2);
  }
  EXPECT_LT(lo, 110);
  EXPECT_GT(hi, 146);
}

}  // namespace
}  // namespace zolt
