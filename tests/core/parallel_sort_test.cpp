// ParallelSort gives std::sort's result on any number of threads, around the
// sizes where it starts to split the values into pieces.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <utility>
#include <vector>

#include "parallel.h"

namespace zolt {
namespace {

TEST(ParallelSort, EqualsStdSortOnAnyThreads) {
  std::mt19937 random(7);
  for (const std::size_t n : {std::size_t{0}, std::size_t{1}, std::size_t{40000}, std::size_t{65536},
                              std::size_t{300001}}) {
    // Values with many repeated keys, ties broken by the index (as the mesh
    // levels sort edges of triangles).
    std::vector<std::pair<std::uint64_t, std::int32_t>> values(n);
    for (std::size_t k = 0; k < n; ++k) values[k] = {random() % (n / 4 + 1), static_cast<std::int32_t>(k)};
    std::shuffle(values.begin(), values.end(), random);
    auto want = values;
    std::sort(want.begin(), want.end());
    for (const int threads : {1, 2, 3, 8, 15}) {
      auto got = values;
      ParallelSort(got, threads);
      EXPECT_EQ(got, want) << n << " values on " << threads << " threads";
    }
    // With an order of its own (descending by key, then by index).
    std::vector<std::int32_t> order(n);
    for (std::size_t k = 0; k < n; ++k) order[k] = static_cast<std::int32_t>(k);
    std::shuffle(order.begin(), order.end(), random);
    auto less = [&](std::int32_t a, std::int32_t b) {
      return values[a].first != values[b].first ? values[a].first > values[b].first : a < b;
    };
    auto wantOrder = order;
    std::sort(wantOrder.begin(), wantOrder.end(), less);
    auto gotOrder = order;
    ParallelSort(gotOrder, 8, less);
    EXPECT_EQ(gotOrder, wantOrder) << n;
  }
}

}  // namespace
}  // namespace zolt
