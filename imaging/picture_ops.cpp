/*
 * Resizes 32-bit bitmaps. ResampleBitmap adds a thread count, ResampleBitmapThreads turns the
 * requested size into real dimensions and allocates the destination, and ResampleDispatch picks a
 * copy, plain sampling, interpolation or the kernel filters. Only the kernel filters receive the
 * thread count. Source and destination must be different bitmaps, because the destination is
 * emptied before the source is read.
 */
#include "picture_ops.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <thread>

#include "resample_kernel.h"
#include "rounding.h"

namespace zolt {

namespace {

// Plain sampling: destination pixel (x, y) copies source pixel
// (trunc(x * sw / dw), trunc(y * sh / dh)).
void SamplePlain(const Bitmap& src, Bitmap& dst) {
  const int sw = src.Width(), sh = src.Height(), dw = dst.Width(), dh = dst.Height();
  // The source columns are the same for every row, so they are worked out once. Going from 5 to 3
  // pixels gives columns 0, 1 and 3. The product is taken in 64 bits so that it cannot overflow.
  std::vector<int> cols(static_cast<std::size_t>(dw));
  for (int x = 0; x < dw; ++x) cols[static_cast<std::size_t>(x)] = static_cast<int>(static_cast<long long>(x) * sw / dw);
  for (int y = 0; y < dh; ++y) {
    const auto* s = reinterpret_cast<const std::uint32_t*>(src.ScanLine(static_cast<int>(static_cast<long long>(y) * sh / dh)));
    auto* d = reinterpret_cast<std::uint32_t*>(dst.ScanLine(y));
    for (int x = 0; x < dw; ++x) d[x] = s[cols[static_cast<std::size_t>(x)]];
  }
}

// Folds an index outside the image back into it. With size 4, -1 becomes 1, 4 becomes 3 and 5
// becomes 2. The final clamp serves very small images: with size 1, index 2 folds to -1 and ends
// at 0.
int Mirror(int j, int size) {
  if (j < 0) j = -j;
  if (j >= size) j = 2 * size - 1 - j;
  return std::clamp(j, 0, size - 1);
}

// The cubic convolution kernel with a = -1.
double Cubic(double x) {
  // The kernel is 1 at distance 0 and 0 at distances 1 and 2, so a position exactly on a source
  // pixel returns that pixel.
  const double a = -1.0, t = std::fabs(x);
  if (t < 1) return (a + 2) * t * t * t - (a + 3) * t * t + 1;
  if (t < 2) return a * t * t * t - 5 * a * t * t + 8 * a * t - 4 * a;
  return 0;
}

// The interpolating filters: each destination pixel is interpolated at the
// source position i / scale (the first and last pixels of both sit on each
// other, as with the kernel filters).
//   rfFastLinear  bilinear, weights in 1/256 steps, integer arithmetic;
//   rfBilinear    bilinear in double precision, rounded to nearest (ties even);
//   rfBicubic     cubic convolution (a = -1) over 4 x 4 pixels, edges mirrored.
void Interpolate(const Bitmap& src, Bitmap& dst, ResampleFilter filter) {
  const int sw = src.Width(), sh = src.Height(), dw = dst.Width(), dh = dst.Height();
  const double xs = ResampleScale(sw, dw), ys = ResampleScale(sh, dh);
  for (int y = 0; y < dh; ++y) {
    // The limit keeps rounding in the division from going past the last source row.
    const double fy = std::min(y / ys, static_cast<double>(sh - 1));
    const int y0 = static_cast<int>(std::floor(fy));
    const double ty = fy - y0;
    std::uint8_t* d = dst.ScanLine(y);
    for (int x = 0; x < dw; ++x, d += 4) {
      const double fx = std::min(x / xs, static_cast<double>(sw - 1));
      const int x0 = static_cast<int>(std::floor(fx));
      const double tx = fx - x0;
      if (filter == rfBicubic) {
        double wx[4], wy[4];
        // The four taps lie at offsets -1, 0, 1 and 2 from the base pixel. A fraction of 0.5 gives
        // the weights -0.125, 0.625, 0.625 and -0.125, which add up to 1.
        for (int k = 0; k < 4; ++k) {
          wx[k] = Cubic(tx - (k - 1));
          wy[k] = Cubic(ty - (k - 1));
        }
        for (int c = 0; c < 4; ++c) {
          double v = 0;
          for (int m = 0; m < 4; ++m) {
            const std::uint8_t* row = src.ScanLine(Mirror(y0 + m - 1, sh));
            double h = 0;
            for (int k = 0; k < 4; ++k) h += wx[k] * row[Mirror(x0 + k - 1, sw) * 4 + c];
            v += wy[m] * h;
          }
          // Negative weights can push the sum below 0 or above 255 near sharp edges, hence the
          // clamp.
          d[c] = static_cast<std::uint8_t>(std::clamp(RoundEven(v), 0, 255));
        }
        continue;
      }
      const int x1 = std::min(x0 + 1, sw - 1), y1 = std::min(y0 + 1, sh - 1);
      const std::uint8_t* p00 = src.Pixel(x0, y0);
      const std::uint8_t* p10 = src.Pixel(x1, y0);
      const std::uint8_t* p01 = src.Pixel(x0, y1);
      const std::uint8_t* p11 = src.Pixel(x1, y1);
      if (filter == rfFastLinear) {
        // Both weights run from 0 to 256, with 256 reached when the fraction rounds up.
        const int ax = RoundEven(tx * 256), ay = RoundEven(ty * 256);
        for (int c = 0; c < 4; ++c) {
          const int top = p00[c] * (256 - ax) + p10[c] * ax;
          const int bottom = p01[c] * (256 - ax) + p11[c] * ax;
          // The two weightings multiply the value by 256 * 256 = 65536; adding 32768 rounds before
          // the shift divides it out. The largest sum, 255 * 65536 + 32768, fits in an int.
          d[c] = static_cast<std::uint8_t>((top * (256 - ay) + bottom * ay + 32768) >> 16);
        }
      } else {
        for (int c = 0; c < 4; ++c) {
          const double top = p00[c] * (1 - tx) + p10[c] * tx;
          const double bottom = p01[c] * (1 - tx) + p11[c] * tx;
          d[c] = static_cast<std::uint8_t>(std::clamp(RoundEven(top * (1 - ty) + bottom * ty), 0, 255));
        }
      }
    }
  }
}

}  // namespace

int DefaultResampleThreads() {
  // The library may return 0 when the number is unknown, which gives one thread.
  const unsigned n = std::thread::hardware_concurrency();
  return n >= 2 ? 2 : 1;
}

void ResampleDispatch(const Bitmap& Src, Bitmap& Dst, ResampleFilter Filter, int threads) {
  if (Src.Width() == Dst.Width() && Src.Height() == Dst.Height()) {
    std::memcpy(Dst.Bits(), Src.Bits(), static_cast<std::size_t>(Src.Width()) * Src.Height() * 4);
    return;
  }
  // Plain sampling comes before the small-source test, so it can still enlarge a 1 x 1 picture.
  if (Filter == rfNone) {
    SamplePlain(Src, Dst);
    return;
  }
  if (Src.Width() < 2 && Src.Height() < 2) return;
  if (Filter == rfFastLinear || Filter == rfBilinear || Filter == rfBicubic) {
    Interpolate(Src, Dst, Filter);
    return;
  }
  ResampleFiltered(Src, Dst, Filter, threads);
}

void ResampleBitmapThreads(const Bitmap& Src, Bitmap& Dst, int Width, ResampleFilter Filter, int Height,
                           int threads) {
  if (Src.Empty() || (Width < 0 && Height < 0)) return;
  const long long sw = Src.Width(), sh = Src.Height();
  // For an 800 x 600 source, Width -1 with Height 300 gives 300 * 800 / 600 = 400. The height
  // below is derived from this resolved width.
  long long w = Width == -1 ? Height * sw / sh : Width == 0 ? sw : Width < 0 ? -static_cast<long long>(Width) : Width;
  w = std::max(1LL, w);
  long long h = Height == -1 ? w * sh / sw : Height == 0 ? sh : Height < 0 ? -static_cast<long long>(Height) : Height;
  // Integer division can reach 0: a 1000 x 2 source at width 100 gives 100 * 2 / 1000 = 0, raised
  // to 1.
  h = std::max(1LL, h);
  Dst.SetSize(0, 0);  // fresh pixels: SetSize keeps an overlap otherwise
  Dst.SetSize(static_cast<int>(std::min<long long>(w, 1 << 30)), static_cast<int>(std::min<long long>(h, 1 << 30)));
  ResampleDispatch(Src, Dst, Filter, threads);
}

void ResampleBitmap(const Bitmap& Src, Bitmap& Dst, int Width, ResampleFilter Filter, int Height) {
  ResampleBitmapThreads(Src, Dst, Width, Filter, Height, DefaultResampleThreads());
}

}  // namespace zolt
