/*
 * Brings a picture to an exact size, filling flat from a one-pixel source and checking the
 * result's dimensions before handing it back.
 */
#include "picture_fit.h"

#include "error.h"

namespace zolt {

Bitmap ResamplePicture(const Bitmap& pic, int w, int h, ResampleFilter filter) {
  Bitmap out;
  if (pic.Width() == 1 && pic.Height() == 1) {
    const std::uint8_t* p = pic.Pixel(0, 0);
    out.SetSize(w, h);
    out.Fill(p[0], p[1], p[2], p[3]);
  } else {
    ResampleBitmap(pic, out, w, filter, h);
  }
  if (out.Width() != w || out.Height() != h) throw ZoltError("The picture could not be resampled.");
  return out;
}

}  // namespace zolt
