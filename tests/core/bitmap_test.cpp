// Filling a bitmap: every pixel gets the four bytes, whatever the size.
#include <gtest/gtest.h>

#include <utility>

#include "bitmap.h"

namespace zolt {
namespace {

TEST(BitmapFill, EveryPixelGetsTheBytesAtAnySize) {
  const std::pair<int, int> sizes[] = {{0, 0}, {1, 1}, {3, 2}, {1, 7}, {1000, 3}};
  const std::uint8_t fills[][4] = {{255, 255, 255, 0}, {1, 2, 3, 4}, {9, 9, 9, 9}};
  for (const auto& [w, h] : sizes)
    for (const auto& f : fills) {
      Bitmap b(w, h);
      b.Fill(200, 100, 50, 25);  // something else first
      b.Fill(f[0], f[1], f[2], f[3]);
      for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
          for (int c = 0; c < 4; ++c)
            ASSERT_EQ(b.Pixel(x, y)[c], f[c]) << w << "x" << h << " at " << x << "," << y << " byte " << c;
    }
}

}  // namespace
}  // namespace zolt
