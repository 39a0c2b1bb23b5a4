// Filling and resizing a bitmap: every pixel gets the four bytes, whatever
// the size; a resize keeps the overlap and gives new pixels their fill.
#include <gtest/gtest.h>

#include <cstring>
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

// Resizing keeps the overlapping top-left part; every other byte is new: 0
// in a Bitmap, 255 in a Bitmap8, also where the memory was used before (the
// storage hands out zeroed memory without writing it).
TEST(BitmapSetSize, KeepsTheOverlapAndNewBytesAreTheFill) {
  const std::pair<int, int> steps[] = {{3, 2}, {5, 4}, {2, 6}, {0, 0}, {1500, 1100}, {700, 30}, {1500, 1100}};
  Bitmap b;
  Bitmap8 a;
  int w = 0, h = 0;
  for (const auto& [nw, nh] : steps) {
    {
      Bitmap dirty(nw, nh);  // memory freed just before, full of 7s
      dirty.Fill(7, 7, 7, 7);
    }
    b.SetSize(nw, nh);
    a.SetSize(nw, nh);
    for (int y = 0; y < nh; ++y)
      for (int x = 0; x < nw; ++x) {
        const bool kept = x < w && y < h;
        const std::uint8_t want = kept ? static_cast<std::uint8_t>((x * 3 + y) & 0x7f) : 0;
        for (int c = 0; c < 4; ++c) ASSERT_EQ(b.Pixel(x, y)[c], want) << nw << "x" << nh << " at " << x << "," << y;
        ASSERT_EQ(a.ScanLine(y)[x], kept ? 200 : 255) << nw << "x" << nh << " at " << x << "," << y;
      }
    // Marks for the next step's overlap.
    for (int y = 0; y < nh; ++y)
      for (int x = 0; x < nw; ++x) {
        std::memset(b.Pixel(x, y), (x * 3 + y) & 0x7f, 4);
        a.ScanLine(y)[x] = 200;
      }
    w = nw;
    h = nh;
  }
}

}  // namespace
}  // namespace zolt
