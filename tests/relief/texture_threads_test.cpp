// The texture painted on several threads: the same bytes as on one, and the
// progress reported on the calling thread, one row after the other.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "document.h"
#include "parallel.h"
#include "relief_test_util.h"
#include "texture.h"

namespace zolt {
namespace {

TEST(PaintTextureRangeThreads, SameBytesAndProgressForAnyThreadCount) {
  TextureSource src;
  SourceFromPicture(src, test::RandomPicture(11));
  // Ranges of a grid of gridColumns x gridRows points: one cell, a few rows, the
  // size from which rows go to other threads (256 cells), one from which the
  // colours are tabled, tall and wide ones; offset ranges leave cells
  // untouched around them.
  struct Case {
    int gridColumns, gridRows;
    EditRange range;
  } cases[] = {{2, 2, {0, 1, 0, 1}},     {9, 6, {2, 7, 1, 4}},      {17, 17, {0, 16, 0, 16}},
               {18, 20, {1, 17, 2, 19}}, {66, 66, {0, 65, 0, 65}}, {130, 41, {3, 129, 0, 40}},
               {33, 129, {0, 32, 5, 128}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.gridColumns) + " x " + std::to_string(c.gridRows) + " points");
    std::mt19937 rng(static_cast<unsigned>(c.gridColumns * 1000 + c.gridRows));
    // Points near a lattice, each moved a little: quads of every shape.
    std::vector<TextureGridPos> pts(static_cast<std::size_t>(c.gridColumns) * c.gridRows);
    const int step = std::max(1, 1023 / std::max(c.gridColumns, c.gridRows));
    for (int j = 0; j < c.gridRows; ++j)
      for (int i = 0; i < c.gridColumns; ++i)
        pts[static_cast<std::size_t>(j) * c.gridColumns + i] = {
            std::clamp(i * step + static_cast<int>(rng() % 7) - 3, 0, 1023),
            std::clamp(1023 - j * step + static_cast<int>(rng() % 7) - 3, 0, 1023)};
    auto pos = [&](int i, int j) { return pts[static_cast<std::size_t>(j) * c.gridColumns + i]; };
    auto paint = [&](int threads, std::vector<int>* progress) {
      Bitmap tx(16 * (c.gridColumns - 1), 16 * (c.gridRows - 1));
      tx.Fill(10, 20, 30, 40);
      const std::thread::id caller = std::this_thread::get_id();
      PaintTextureRange(src, tx, c.gridRows, c.range, pos,
                   [&](int p, int m) {
                     EXPECT_EQ(std::this_thread::get_id(), caller);
                     EXPECT_EQ(m, c.range.j1 - c.range.j0);
                     progress->push_back(p);
                   },
                   threads);
      return std::vector<std::uint8_t>(tx.Bits(), tx.Bits() + static_cast<std::size_t>(tx.Width()) * tx.Height() * 4);
    };
    std::vector<int> steps;
    const std::vector<std::uint8_t> one = paint(1, &steps);
    std::vector<int> expected{0};
    for (int k = 1; k <= c.range.j1 - c.range.j0; ++k) expected.push_back(k);
    expected.push_back(0);
    EXPECT_EQ(steps, expected);
    for (int threads : {2, 3, 7, 16, 0}) {
      std::vector<int> more;
      ASSERT_TRUE(paint(threads, &more) == one) << threads << " threads";
      EXPECT_EQ(more, expected) << threads << " threads";
    }
  }
}

// A new texture is white and opaque in every byte, whatever its size (bands
// of rows filled on several threads; the alpha image may differ in size).
TEST(ResetTextureImagesThreads, EveryByteWhiteAndOpaque) {
  const struct {
    int w, h, aw, ah, threads;
  } cases[] = {{16, 16, 16, 16, 4}, {2048, 1100, 2048, 1100, 8}, {2048, 1100, 64, 1200, 3}, {4096, 65, 0, 0, 0}};
  for (const auto& c : cases) {
    const std::unique_ptr<Document> owned = NewDocument();
    Document& doc = *owned;
    doc.workerThreads = c.threads;
    doc.images.TextureBitmap.SetSize(c.w, c.h);
    doc.images.TextureAlpha.SetSize(c.aw, c.ah);
    doc.images.TextureBitmap.Fill(1, 2, 3, 4);
    doc.images.TextureAlpha.Fill(5);
    ResetTextureImages(doc);
    const Bitmap& tx = doc.images.TextureBitmap;
    const Bitmap8& alpha = doc.images.TextureAlpha;
    const std::size_t n = static_cast<std::size_t>(c.w) * c.h * 4, an = static_cast<std::size_t>(c.aw) * c.ah;
    EXPECT_EQ(std::count(tx.Bits(), tx.Bits() + n, 255), static_cast<std::ptrdiff_t>(n)) << c.w << "x" << c.h;
    EXPECT_EQ(std::count(alpha.Bits(), alpha.Bits() + an, 255), static_cast<std::ptrdiff_t>(an)) << c.aw << "x" << c.ah;
  }
}

TEST(ParallelForTest, EveryTaskOnceAndTheFirstErrorComesBack) {
  for (int threads : {1, 2, 5, 64}) {
    std::vector<int> runs(100, 0);
    const std::thread::id caller = std::this_thread::get_id();
    ParallelFor(100, threads, [&](int k) { ++runs[static_cast<std::size_t>(k)]; },
                [&] { EXPECT_EQ(std::this_thread::get_id(), caller); });
    EXPECT_EQ(std::count(runs.begin(), runs.end(), 1), 100) << threads;
    EXPECT_THROW(ParallelFor(100, threads,
                             [&](int k) {
                               if (k == 37) throw std::runtime_error("task 37");
                             }),
                 std::runtime_error);
  }
  ParallelFor(0, 4, [](int) { FAIL() << "no task for a count of 0"; });
  EXPECT_EQ(WorkerCount(3), 3);
  EXPECT_GE(WorkerCount(0), 1);
}

}  // namespace
}  // namespace zolt
