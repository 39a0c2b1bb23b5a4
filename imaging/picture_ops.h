#pragma once
// The resampler: a separable two-pass filter with precomputed integer weights.
#include "bitmap.h"

namespace zolt {

enum ResampleFilter {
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
void ResampleBitmap(const Bitmap& Src, Bitmap& Dst, int Width, ResampleFilter Filter, int Height);
// The same with the number of threads of the horizontal pass (at least 1);
// the result does not depend on it.
void ResampleBitmapThreads(const Bitmap& Src, Bitmap& Dst, int Width, ResampleFilter Filter, int Height,
                           int threads);

// Resamples Src into Dst at Dst's current size: a copy when the sizes agree,
// plain sampling for rfNone, the filtered resampling otherwise. A source
// smaller than 2 pixels both ways leaves Dst unwritten by the filters.
void ResampleDispatch(const Bitmap& Src, Bitmap& Dst, ResampleFilter Filter, int threads);

// Threads used by ResampleBitmap: both cores of the machine, at most 2.
int DefaultResampleThreads();

}  // namespace zolt
