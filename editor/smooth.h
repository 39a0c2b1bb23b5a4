#pragma once
// Smoothing of the selected points with a 3 x 3 kernel.
//
//   K[di + 1][dj + 1], di along i, dj along j:
//
//     Gauss (0)             Moving Average (1)   Horizontal (2)   Vertical (3)
//     exp(-(di²+dj²)/2σ²)   1 2 1                0 1 0            0 0 0
//     ------------------    2 4 2                0 1 0            1 1 1
//        σ √(2π)            1 2 1                0 1 0            0 0 0
//                                                (rows: di = -1, 0, +1)
//
// The neighbours are read from a copy of the points taken before any point
// moves, so the result does not depend on the order of the points.
#include <array>

#include "geometry.h"

namespace zolt {

enum SmoothFilter : int {
  firGauss = 0,
  firMovingAverage = 1,
  firHorizontal = 2,  // averages along i
  firVertical = 3,    // averages along j
};

using SmoothWeights = std::array<std::array<double, 3>, 3>;  // [di + 1][dj + 1]

// The kernel of a FIRType; for Gauss σ = max(gaussRadius, 1). An unknown
// type gives the zero kernel (nothing moves).
SmoothWeights SmoothKernel(int FIRType, double gaussRadius);

// The cell index of the neighbour (i, j) (i and j may lie one step outside
// the grid) by stitching type, e = I-1, g = J-1:
//   sphere:   j < 0 -> pole (0, 0), j > g -> pole (e, g), else i wraps mod e
//   torus:    i wraps mod e, j wraps mod g
//   plane:    i clamped to 0..e, j to 0..g (the border point itself)
//   cylinder: i wraps mod e, j clamped to 0..g
int NeighbourIndex(const ControlGrid& CS, int i, int j);

// Smooths every selected unlocked point of the grid. A point whose two
// i-neighbours are selected and unlocked (H) and whose two j-neighbours are
// (V) takes the kernel over all nine neighbours; H only: the three with
// dj = 0; V only: the three with di = 0; neither: it stays. New value S / W
// per coordinate (S = sum K x neighbour, W = sum K, where W != 0); for
// Gauss with gaussRadius g < 1: g S / W + (1 - g) old (g = 0: no change).
void SmoothPoints(ControlGrid& CS, int FIRType, double gaussRadius);

}  // namespace zolt
