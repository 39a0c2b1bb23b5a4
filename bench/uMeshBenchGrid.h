#pragma once
// The grid the mesh exchange benchmarks work on: 257 x 257 points, the
// default sphere with a relief-like bumpy radius (a stand-in for a Normal
// project until the project types can make one here).
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <string>

#include "uDocument.h"
#include "uScInit.h"

namespace zolt::bench {

inline std::unique_ptr<Document> ReliefSphere257() {
  auto doc = NewDocument();
  ScInit(*doc, SCTYPE_SPHERE, 257, 257);
  TCS& cs = doc->grid;
  for (int i = 0; i < 256; ++i)
    for (int j = 1; j < 256; ++j) {
      TDbl3D& p = cs.P(i, j);
      const double f = 1 + 0.15 * std::sin(i * 0.05) * std::cos(j * 0.04) + 0.03 * std::sin(i * 0.9 + j * 0.7);
      p[0] = std::clamp(p[0] * f, -1.0, 1.0);
      p[1] = std::clamp(p[1] * f, -1.0, 1.0);
    }
  ScSeamCopy(cs, 0);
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
