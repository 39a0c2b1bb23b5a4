/*
 * Checks picture resampling against a slow reference built here from the kernel formulas.
 * Reference asks Taps for the weighted source pixels of each axis, applies them in a horizontal
 * and then a vertical pass, and brings every sum back to a byte through Divide. The tests feed
 * seeded noise or small hand-made pictures to ResampleBitmap and compare the result with that
 * reference, with a single-threaded run or with values worked out by hand. The last test turns to
 * the picture class and its alpha functions.
 */
#include "picture_ops.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "imaging_test_util.h"
#include "picture.h"

namespace zolt {
namespace {

using test::PixelDiff;

// The filtered resampling written out plainly, from the formulas: kernels,
// contributors with weights rounded half to even, mirrored edges, the
// horizontal pass into a work picture, then the vertical pass.
double Kernel(ResampleFilter f, double x) {
  const double a = std::fabs(x), pi = 3.14159265358979323846;
  // The formula is 0/0 at v = 0, so the limit 1 is given there.
  auto sinc = [&](double v) { return v == 0 ? 1.0 : std::sin(pi * v) / (pi * v); };
  switch (f) {
    case rfTriangle: return a < 1 ? 1 - a : 0;
    case rfHermite: return a < 1 ? (2 * a - 3) * a * a + 1 : 0;
    case rfBell: return a < 0.5 ? 0.75 - a * a : a < 1.5 ? 0.5 * (a - 1.5) * (a - 1.5) : 0;
    case rfBSpline: return a < 1 ? 0.5 * a * a * a - a * a + 2.0 / 3 : a < 2 ? (2 - a) * (2 - a) * (2 - a) / 6 : 0;
    case rfLanczos3: return a < 3 ? sinc(x) * sinc(x / 3) : 0;
    case rfMitchell:
      return a < 1 ? (7 * a * a * a - 12 * a * a + 16.0 / 3) / 6
                   : a < 2 ? (-7.0 / 3 * a * a * a + 12 * a * a - 20 * a + 32.0 / 3) / 6 : 0;
    // The box is open on one side so that a centre halfway between two pixels takes just one: at
    // centre 0.5, pixel 0 gives x = 0.5 and counts, pixel 1 gives -0.5 and does not.
    case rfNearest: return x > -0.5 && x <= 0.5 ? 1 : 0;
    case rfLinear: return x >= -1 && x < 0 ? x + 1 : x >= 0 && x < 1 ? 1 - x : 0;
    default: return 0;
  }
}

// Must be no less than the kernel's reach, or Taps would miss weights. A larger value is harmless:
// rfNearest ends at 0.5 but gets 1, and the extra candidates weigh 0 and are dropped.
double Support(ResampleFilter f) {
  return f == rfBell ? 1.5 : f == rfBSpline || f == rfMitchell ? 2 : f == rfLanczos3 ? 3 : 1;
}

// The pixel index is already mirrored and clamped into the source. The weight is in 1/256 and can
// be negative under rfLanczos3 and rfMitchell.
struct Tap {
  int pixel, weight;
};

std::vector<std::vector<Tap>> Taps(ResampleFilter f, int src, int dst) {
  // Maps the end pixels onto each other: 40 to 13 gives 12/39, so destination 12 is centred on
  // source 39. With a side of 1 that ratio would divide by zero or put the centre at 0/0, hence
  // the plain ratio.
  const double scale = src == 1 || dst == 1 ? double(dst) / src : double(dst - 1) / (src - 1);
  std::vector<std::vector<Tap>> all(dst);
  for (int i = 0; i < dst; ++i) {
    const double centre = i / scale;
    const double width = scale < 1 ? Support(f) / scale : Support(f);
    for (int j = static_cast<int>(std::floor(centre - width)); j <= static_cast<int>(std::ceil(centre + width)); ++j) {
      // When shrinking, the kernel is stretched by 1/scale and so catches more pixels; multiplying
      // by scale keeps the weights' sum near 256.
      const double v = scale < 1 ? Kernel(f, (centre - j) * scale) * scale : Kernel(f, centre - j);
      const int w = static_cast<int>(std::nearbyint(v * 256));
      if (w == 0) continue;
      // The two edges mirror differently: with 10 source pixels, -1 becomes 1, but 10 becomes 9
      // and 11 becomes 8. The clamp below catches what still falls outside, as when the source has
      // a single pixel.
      int n = j < 0 ? -j : j >= src ? 2 * src - 1 - j : j;
      n = std::max(0, std::min(src - 1, n));
      all[i].push_back({n, w});
    }
  }
  return all;
}

// Dividing by the actual weight sum keeps flat areas exact when rounding makes it miss 256: 100 *
// 254 / 254 is 100. The quotient is cut toward zero, and the clamp takes up the overshoot of
// negative weights.
std::uint8_t Divide(int sum, int wsum) {
  const int q = sum / (wsum == 0 ? 256 : wsum);
  return static_cast<std::uint8_t>(std::max(0, std::min(255, q)));
}

Bitmap Reference(const Bitmap& src, int dw, int dh, ResampleFilter f) {
  const int sw = src.Width(), sh = src.Height();
  // The work picture holds bytes, so the first pass is cut and clamped before the second reads it.
  // Swapping the passes could change the result.
  Bitmap work(dw, sh), dst(dw, dh);
  const auto hx = Taps(f, sw, dw);
  for (int y = 0; y < sh; ++y)
    for (int x = 0; x < dw; ++x)
      for (int c = 0; c < 4; ++c) {
        int sum = 0, ws = 0;
        for (const Tap& t : hx[x]) sum += t.weight * src.Pixel(t.pixel, y)[c], ws += t.weight;
        work.Pixel(x, y)[c] = Divide(sum, ws);
      }
  const auto vy = Taps(f, sh, dh);
  for (int y = 0; y < dh; ++y)
    for (int x = 0; x < dw; ++x)
      for (int c = 0; c < 4; ++c) {
        int sum = 0, ws = 0;
        for (const Tap& t : vy[y]) sum += t.weight * work.Pixel(x, t.pixel)[c], ws += t.weight;
        dst.Pixel(x, y)[c] = Divide(sum, ws);
      }
  return dst;
}

// The same seed and size give the same picture, so a test can build an expected picture again
// instead of keeping a copy.
Bitmap Noise(int w, int h, unsigned seed) {
  std::mt19937 rng(seed);
  Bitmap b(w, h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      for (int c = 0; c < 4; ++c) b.Pixel(x, y)[c] = static_cast<std::uint8_t>(rng() & 0xFF);
  return b;
}

const ResampleFilter kKernelFilters[] = {rfTriangle, rfHermite, rfBell,   rfBSpline,
                                          rfLanczos3, rfMitchell, rfNearest, rfLinear};

TEST(Resample, FastPassesMatchThePlainFormulas) {
  // Shrinking and enlarging, one-pixel sides, widths that are and are not
  // multiples of the vector width; noise makes every tap count.
  const int sizes[][4] = {{40, 30, 13, 11}, {13, 11, 40, 30}, {64, 64, 16, 16}, {7, 5, 29, 3},  {1, 9, 6, 4},
                          {9, 1, 4, 6},     {100, 3, 17, 1},  {2, 2, 4, 4},     {33, 17, 33, 5}, {5, 40, 8, 40}};
  unsigned seed = 1;
  for (ResampleFilter f : kKernelFilters)
    for (const auto& s : sizes) {
      const Bitmap src = Noise(s[0], s[1], seed++);
      Bitmap dst;
      ResampleBitmap(src, dst, s[2], f, s[3]);
      EXPECT_EQ(PixelDiff(dst, Reference(src, s[2], s[3], f)), "")
          << "filter " << f << " " << s[0] << "x" << s[1] << " -> " << s[2] << "x" << s[3];
    }
}

TEST(Resample, ResultDoesNotDependOnTheThreadCount) {
  const Bitmap src = Noise(301, 203, 9);
  for (ResampleFilter f : {rfLanczos3, rfNearest, rfMitchell}) {
    Bitmap one;
    ResampleBitmapThreads(src, one, 97, f, 61, 1);
    // The 61 destination rows divide by none of 2, 3 and 7, and 500 threads outnumber the rows of
    // both pictures.
    for (int threads : {2, 3, 7, 500}) {
      Bitmap many;
      ResampleBitmapThreads(src, many, 97, f, 61, threads);
      EXPECT_EQ(PixelDiff(many, one), "") << threads << " threads, filter " << f;
    }
  }
}

TEST(Resample, NearestEnlargesByRepeatingAndShrinksByAveraging) {
  Bitmap src(2, 2);
  src.Pixel(0, 0)[0] = 10, src.Pixel(1, 0)[0] = 20, src.Pixel(0, 1)[0] = 30, src.Pixel(1, 1)[0] = 40;
  Bitmap dst;
  ResampleBitmap(src, dst, 4, rfNearest, 4);
  // The scale is 3/1, so the four centres are 0, 1/3, 2/3 and 1, nearest to source 0, 0, 1 and 1.
  const int cols[4] = {0, 0, 1, 1};
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 4; ++x) EXPECT_EQ(dst.Pixel(x, y)[0], src.Pixel(cols[x], cols[y])[0]) << x << "," << y;

  // 1024 -> 256 with the box: each destination pixel is close to the mean of
  // about four source pixels (a row of alternating 0 and 200 averages to ~100).
  Bitmap stripes(1024, 4);
  for (int x = 0; x < 1024; ++x)
    for (int y = 0; y < 4; ++y) stripes.Pixel(x, y)[1] = x % 2 ? 200 : 0;
  ResampleBitmap(stripes, dst, 256, rfNearest, 4);
  // The box spans 1023/255, about 4.01 pixels. Four equal taps average to 100, five to 80 or 120,
  // hence the tolerance.
  for (int x = 1; x < 255; ++x) EXPECT_NEAR(dst.Pixel(x, 2)[1], 100, 30) << x;
  EXPECT_EQ(PixelDiff(dst, Reference(stripes, 256, 4, rfNearest)), "");
}

TEST(Resample, SizesCopiesAndTinySources) {
  const Bitmap src = Noise(2048, 8, 3);
  Bitmap dst;
  // A side of -1 follows the other in proportion: 2048 * 4 / 8 is 1024. Below, 0 keeps the
  // source's side and -3 comes out as 3.
  ResampleBitmap(src, dst, -1, rfNearest, 4);
  EXPECT_EQ(dst.Width(), 1024);
  ResampleBitmap(src, dst, 0, rfNone, -3);
  EXPECT_EQ(dst.Width(), 2048);
  EXPECT_EQ(dst.Height(), 3);
  ResampleBitmap(src, dst, 512, rfNone, -1);
  EXPECT_EQ(dst.Height(), 2);
  Bitmap untouched = Noise(5, 5, 1);
  // With -1 for both sides there is nothing to derive a size from, and the destination must stay
  // as it was.
  ResampleBitmap(src, untouched, -1, rfNone, -1);
  EXPECT_EQ(PixelDiff(untouched, Noise(5, 5, 1)), "");
  Bitmap wide = Noise(2048, 1024, 4);
  ResampleBitmap(wide, dst, -1, rfLanczos3, 512);
  EXPECT_EQ(dst.Width(), 1024);
  EXPECT_EQ(dst.Height(), 512);
  // The same size copies the picture unchanged, whatever the filter.
  for (ResampleFilter f : {rfLanczos3, rfBicubic, rfNone}) {
    ResampleBitmap(src, dst, 0, f, 0);
    EXPECT_EQ(PixelDiff(dst, src), "");
  }
  // A 1 x 1 source leaves the destination unwritten except under rfNone.
  const Bitmap dot = Noise(1, 1, 2);
  for (int f = rfNone; f <= rfBicubic; ++f) {
    // The rfNone turn comes first and fills dst with the dot at this same size, so the zeros
    // expected afterwards also show that no old pixels remain.
    ResampleBitmap(dot, dst, 3, static_cast<ResampleFilter>(f), 2);
    const std::uint8_t* p = dst.Pixel(2, 1);
    if (f == rfNone)
      EXPECT_EQ(p[0], dot.Pixel(0, 0)[0]);
    else
      EXPECT_EQ(p[0] | p[1] | p[2] | p[3], 0) << f;
  }
}

TEST(Resample, PlainSamplingAndInterpolators) {
  const Bitmap src = Noise(10, 6, 8);
  Bitmap dst;
  ResampleBitmap(src, dst, 4, rfNone, 5);
  for (int y = 0; y < 5; ++y)
    for (int x = 0; x < 4; ++x)
      EXPECT_EQ(*reinterpret_cast<const std::uint32_t*>(dst.Pixel(x, y)),
                *reinterpret_cast<const std::uint32_t*>(src.Pixel(x * 10 / 4, y * 6 / 5)));

  // A linear ramp stays linear under the interpolators: 0, 30, ..., 270 over
  // 10 columns sampled at 19 columns gives 15 x column.
  Bitmap ramp(10, 2);
  for (int x = 0; x < 10; ++x)
    for (int y = 0; y < 2; ++y) ramp.Pixel(x, y)[2] = static_cast<std::uint8_t>(x * 25), ramp.Pixel(x, y)[3] = 255;
  for (ResampleFilter f : {rfFastLinear, rfBilinear, rfBicubic}) {
    ResampleBitmap(ramp, dst, 19, f, 3);
    for (int x = 0; x < 19; ++x) {
      // The cubic's outer taps see the mirrored edge in the first and last two columns.
      if (f == rfBicubic && (x < 3 || x > 15)) continue;
      // The scale is 18/9 = 2, so each column moves half a source pixel and adds 12.5. Halves go
      // to the even number: column 5 is 62.5 and expects 62.
      const int expect = static_cast<int>(std::nearbyint(x * 12.5));
      EXPECT_NEAR(dst.Pixel(x, 1)[2], expect, f == rfFastLinear ? 1 : 0) << f << " column " << x;
      EXPECT_EQ(dst.Pixel(x, 1)[3], 255);
    }
  }
  // Bicubic overshoot is limited to 0..255.
  Bitmap step(6, 1);
  for (int x = 3; x < 6; ++x) step.Pixel(x, 0)[0] = 255;
  ResampleBitmap(step, dst, 23, rfBicubic, 1);
  // Column 5 lies near source 5 * 5 / 22, about 1.14, where the step ahead pulls the cubic below
  // 0; without the limit the byte would wrap to a bright value.
  for (int x = 0; x < 23; ++x) EXPECT_TRUE(dst.Pixel(x, 0)[0] == 0 || x > 5);
}

TEST(Resample, PictureClassKeepsItsAlphaFlag) {
  Picture pic;
  // Assigning through the base reference replaces only the Bitmap part of the picture.
  static_cast<Bitmap&>(pic) = test::Pattern(6, 4);
  pic.AlphaDefined = false;
  pic.Resample(3, 2, rfLanczos3);
  EXPECT_EQ(pic.Width(), 3);
  EXPECT_FALSE(pic.AlphaDefined);

  static_cast<Bitmap&>(pic) = test::Pattern(5, 3);

  Bitmap8 alpha(5, 3);
  alpha.Fill(7);
  pic.LoadAlpha(alpha);
  EXPECT_EQ(pic.Pixel(4, 2)[3], 7);
  Bitmap8 other(4, 3);
  other.Fill(9);
  pic.LoadAlpha(other);  // another size changes nothing
  EXPECT_EQ(pic.Pixel(4, 2)[3], 7);
  Bitmap8 out;
  pic.SaveAlpha(out);
  EXPECT_EQ(out.Width(), 5);
  // The last pixel of the last row, the same one checked through Pixel(4, 2) above.
  EXPECT_EQ(out.ScanLine(2)[4], 7);
}

}  // namespace
}  // namespace zolt
