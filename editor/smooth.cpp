/*
 * Moves grid points towards weighted averages of their 3 x 3 surroundings. SmoothPoints takes one
 * kernel per call, copies the points, and for each free point finds its nine neighbour cells
 * through NeighbourIndex, which alone knows the stitching rules. Dividing by the sum of the
 * weights used means a kernel need not add up to 1. Selection and locks are only read.
 */
#include "smooth.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "edit_ops.h"

namespace zolt {

SmoothWeights SmoothKernel(int FIRType, double gaussRadius) {
  SmoothWeights K{};
  switch (FIRType) {
    case firGauss: {
      const double s = std::max(gaussRadius, 1.0);
      for (int di = -1; di <= 1; ++di)
        for (int dj = -1; dj <= 1; ++dj)
          K[di + 1][dj + 1] = std::exp(-(di * di + dj * dj) / (2 * s * s)) / (s * std::sqrt(2 * std::numbers::pi));
      break;
    }
    case firMovingAverage: K = {{{1, 2, 1}, {2, 4, 2}, {1, 2, 1}}}; break;
    case firHorizontal: K = {{{0, 1, 0}, {0, 1, 0}, {0, 1, 0}}}; break;
    case firVertical: K = {{{0, 0, 0}, {1, 1, 1}, {0, 0, 0}}}; break;
    default: break;
  }
  return K;
}

int NeighbourIndex(const ControlGrid& CS, int i, int j) {
  // On a wrapped axis the last column reads as column 0: with 5 columns e = 4, so i = -1 gives 3
  // and i = 5 gives 1, stepping past the shared seam.
  const int e = CS.columns - 1, g = CS.rows - 1;
  // Wrapping by e needs e > 0; a one-point-wide grid has only itself.
  auto wrap = [](int v, int n) { return n > 0 ? ((v % n) + n) % n : 0; };
  switch (CS.stitch) {
    case stitchSphere:
      if (j < 0) return CellIndex(0, 0);
      if (j > g) return CellIndex(e, g);
      return CellIndex(wrap(i, e), std::min(j, g));
    case stitchTorus: return CellIndex(wrap(i, e), wrap(j, g));
    case stitchCylinder: return CellIndex(wrap(i, e), std::clamp(j, 0, g));
    default: return CellIndex(std::clamp(i, 0, e), std::clamp(j, 0, g));
  }
}

void SmoothPoints(ControlGrid& CS, int FIRType, double gaussRadius) {
  const SmoothWeights K = SmoothKernel(FIRType, gaussRadius);
  // Gauss below radius 1 blends towards the sigma-1 average by that radius.
  const bool blend = FIRType == firGauss && gaussRadius < 1;
  const double g = std::clamp(gaussRadius, 0.0, 1.0);
  if (blend && g == 0) return;

  const PointsCopy copy = PointsCopyOf(CS);
  auto free = [&CS](int k) { return CS.selected[k] && !CS.locked[k]; };
  for (int i = 0; i < CS.columns; ++i)
    for (int j = 0; j < CS.rows; ++j) {
      const int k = CellIndex(i, j);
      if (!free(k)) continue;
      int nb[3][3];
      for (int di = -1; di <= 1; ++di)
        for (int dj = -1; dj <= 1; ++dj) nb[di + 1][dj + 1] = NeighbourIndex(CS, i + di, j + dj);
      // On a clamped border the outer neighbour is the point itself, already known to be free, so
      // the inner one alone decides; the point's own position then enters the sum twice.
      const bool H = free(nb[0][1]) && free(nb[2][1]);
      const bool V = free(nb[1][0]) && free(nb[1][2]);
      if (!H && !V) continue;
      double W = 0;
      Vec3 S{0, 0, 0};
      for (int di = -1; di <= 1; ++di)
        for (int dj = -1; dj <= 1; ++dj) {
          // H only: the column dj = 0; V only: the row di = 0; both: all nine.
          if (!(H && V) && (H ? dj != 0 : di != 0)) continue;
          const double w = K[di + 1][dj + 1];
          const Vec3& p = copy[nb[di + 1][dj + 1]];
          W += w;
          for (int a = 0; a < 3; ++a) S[a] += w * p[a];
        }
      // The zero kernel of an unknown type leaves here, before the division by W.
      if (W == 0) continue;
      Vec3& P = CS.points[k];
      for (int a = 0; a < 3; ++a) P[a] = blend ? g * S[a] / W + (1 - g) * copy[k][a] : S[a] / W;
    }
}

}  // namespace zolt
