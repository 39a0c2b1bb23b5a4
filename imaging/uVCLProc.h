#pragma once
// The resampler: a separable two-pass filter with precomputed integer weights.
#include "uBitmap.h"

namespace zolt {

enum TResampleFilter {
  rfNone,
  rfTriangle,
  rfHermite,
  rfBell,
  rfBSpline,
  rfLanczos3,
  rfMitchell,
  rfNearest,
  rfLinear,
  rfFastLinear,
  rfBilinear,
  rfBicubic,
};

// Resizes Src into Dst. Width/Height: -1 keeps the aspect ratio from the other
// value, 0 takes the source's, another negative value its absolute value.
// Does nothing when Src is empty or both Width and Height are negative.
void ResampleBitmap(const TBitmap& Src, TBitmap& Dst, int Width, TResampleFilter Filter, int Height);

}  // namespace zolt
