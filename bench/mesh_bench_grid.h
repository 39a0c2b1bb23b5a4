#pragma once
// The grid the mesh exchange benchmarks work on: a Normal project of 256 x 256
// cells (257 x 257 points) over a relief of rolling hills.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <string>

#include "document.h"
#include "project.h"

namespace zolt::bench {

inline std::unique_ptr<Document> NormalProject257() {
  auto doc = NewDocument();
  ZoltProject project(*doc);
  project.ProjectInit(ntSphere, false, 257, 257);
  std::uint8_t* layer = doc->heights.Layer(0);
  for (int x = 0; x < 256; ++x)
    for (int y = 0; y < 256; ++y) {
      const double h = 128 + 90 * std::sin(x * 0.05) * std::cos(y * 0.04) + 30 * std::sin(x * 0.9 + y * 0.7);
      layer[HeightData::Cell(x, y)] = static_cast<std::uint8_t>(std::clamp(h, 0.0, 255.0));
    }
  project.Active().RebuildFromHeights(doc->grid);
  return doc;
}

// The folder the benchmarks write into: $ZOLT_BENCH_DIR, else a fresh
// temporary folder.
inline std::string BenchDir() {
  if (const char* d = std::getenv("ZOLT_BENCH_DIR"); d != nullptr && *d != 0) return d;
  static std::string dir = [] {
    char tmpl[] = "/tmp/zolt-bench-XXXXXX";
    const char* d = ::mkdtemp(tmpl);
    return std::string(d != nullptr ? d : "/tmp");
  }();
  return dir;
}

}  // namespace zolt::bench
