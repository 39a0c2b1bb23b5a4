#pragma once
// A picture brought to a given size by the resampler.
#include "bitmap.h"
#include "picture_ops.h"

namespace zolt {

// The picture at exactly w x h pixels with the filter. A picture of a single
// pixel, which the filters leave unwritten, gives its colour everywhere.
// Throws ZoltError when the resampler gives no picture.
Bitmap ResamplePicture(const Bitmap& pic, int w, int h, ResampleFilter filter);

}  // namespace zolt
