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
// The same with the number of threads of the horizontal pass (at least 1);
// the result does not depend on it.
void ResampleBitmapThreads(const TBitmap& Src, TBitmap& Dst, int Width, TResampleFilter Filter, int Height,
                           int threads);

// Resamples Src into Dst at Dst's current size: a copy when the sizes agree,
// plain sampling for rfNone, the filtered resampling otherwise. A source
// smaller than 2 pixels both ways leaves Dst unwritten by the filters.
void ResampleDispatch(const TBitmap& Src, TBitmap& Dst, TResampleFilter Filter, int threads);

// Threads used by ResampleBitmap: both cores of the machine, at most 2.
int DefaultResampleThreads();

}  // namespace zolt
