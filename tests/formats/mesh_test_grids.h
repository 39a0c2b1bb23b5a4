#pragma once
// Grids for the mesh exchange tests: the default shapes and perturbed ones.
#include <algorithm>
#include <cmath>
#include <memory>
#include <random>

#include "document.h"
#include "grid_init.h"

namespace zolt::test {

// The default shape of a type, moved by up to amp per coordinate (a fixed
// seed), then stitched again so the seams and poles hold.
inline void PerturbGrid(ControlGrid& cs, double amp, unsigned seed) {
  std::mt19937 rng(seed);
  std::uniform_real_distribution<double> d(-amp, amp);
  for (int i = 0; i < cs.columns; ++i)
    for (int j = 0; j < cs.rows; ++j)
      for (double& c : cs.P(i, j)) c = std::clamp(c + d(rng), -1.0, 1.0);
  CopySeams(cs, 0);
}

inline std::unique_ptr<Document> GridDoc(StitchType type, int I, int J, double amp = 0, unsigned seed = 1) {
  auto doc = NewDocument();
  GridInit(*doc, type, I, J);
  if (amp > 0) PerturbGrid(doc->grid, amp, seed);
  return doc;
}

// A relief-like surface on the default sphere: the radius follows a smooth
// bumpy height, as a Normal project's depths would.
inline void ReliefSphere(ControlGrid& cs) {
  const int I = cs.columns, J = cs.rows;
  for (int i = 0; i < I - 1; ++i)
    for (int j = 1; j < J - 1; ++j) {
      Vec3& p = cs.P(i, j);
      const double f = 1 + 0.15 * std::sin(i * 0.21) * std::cos(j * 0.17) + 0.05 * std::sin(i * 1.3 + j * 0.9);
      p[0] = std::clamp(p[0] * f, -1.0, 1.0);
      p[1] = std::clamp(p[1] * f, -1.0, 1.0);
    }
  CopySeams(cs, 0);
}

}  // namespace zolt::test
