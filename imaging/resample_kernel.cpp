/*
 * Scales a 32-bit bitmap with a chosen filter in two passes, first across the columns into a work
 * bitmap, then down the rows into the destination. BuildContributors lists the source pixels and
 * integer weights behind each output position, and Prepare flattens those lists into byte offsets,
 * weights and divisors. FilterLine then applies one such entry to a whole line of bytes, using the
 * widest vector code the processor offers and finishing with the scalar loop. The vector paths
 * must give the same bytes as the scalar one, since a single line may be split between them.
 */
#include "resample_kernel.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <system_error>
#include <thread>

#include "rounding.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#include <immintrin.h>
// The AVX2 code is compiled through a per-function target attribute and chosen at run time, so the
// rest of the program need not be built for AVX2.
#define ZOLT_HAVE_AVX2_PATH 1
#endif

namespace zolt {

namespace {

constexpr double kPi = 3.14159265358979323846;

// The limit at zero is returned directly, as the formula would divide 0 by 0 there.
double Sinc(double x) {
  if (x == 0) return 1.0;
  x *= kPi;
  return std::sin(x) / x;
}

// A filter's precomputed weights laid out for FilterLine: for output index i,
// taps count[i] starting at first[i] in offs/w, divided by div[i].
struct Prepared {
  // Byte distances from the base pointer, already multiplied by the stride. Entry k here belongs
  // with entry k of w, whose 16-bit type is what the multiply-and-add instructions take.
  std::vector<std::ptrdiff_t> offs;
  std::vector<std::int16_t> w;
  std::vector<int> first, count, div;
};

// stride is the distance in bytes between neighbouring source pixels along the filtered direction:
// 32 in the transposed blocks of the horizontal pass, a whole row in the vertical one.
Prepared Prepare(const std::vector<ContributorList>& lists, std::ptrdiff_t stride, int limit) {
  Prepared p;
  for (const ContributorList& l : lists) {
    p.first.push_back(static_cast<int>(p.w.size()));
    p.count.push_back(l.n);
    int sum = 0;
    for (int k = 0; k < l.n; ++k) {
      const int pixel = std::min(l.p[static_cast<std::size_t>(k)].pixel, limit - 1);
      p.offs.push_back(pixel * stride);
      p.w.push_back(static_cast<std::int16_t>(l.p[static_cast<std::size_t>(k)].weight));
      sum += l.p[static_cast<std::size_t>(k)].weight;
    }
    // Dividing by the real sum keeps flat areas flat after the weights were rounded: three weights
    // of 85 on the value 200 give 51000 / 255 = 200, where 256 would give 199. An output without
    // taps gets 256 to avoid dividing by zero and comes out as 0.
    p.div.push_back(sum == 0 ? 256 : sum);
  }
  return p;
}

// Each byte is filtered by itself, alpha like the colours. The quotient is cut towards zero, then
// clamped, because filters with negative weights can leave the range 0 to 255. from lets it finish
// a line the vector loops began.
void FilterLineScalar(const std::uint8_t* base, const std::ptrdiff_t* offs, const std::int16_t* w, int taps, int div,
                      std::uint8_t* out, int from, int n) {
  for (int x = from; x < n; ++x) {
    int sum = 0;
    for (int k = 0; k < taps; ++k) sum += w[k] * base[offs[k] + x];
    const int q = sum / div;
    out[x] = static_cast<std::uint8_t>(q < 0 ? 0 : q > 255 ? 255 : q);
  }
}

// The horizontal pass over source rows [y0, y1). Rows are taken eight at a
// time and transposed, so that the taps of one destination column read
// contiguous bytes (the eight rows' pixels at one source column) and the same
// line filter serves both passes.
void HorizontalPass(const Bitmap& src, Bitmap& work, const Prepared& p, int y0, int y1) {
  // Eight rows of 4-byte pixels make 32 bytes, one AVX2 register. The stride ResampleFiltered
  // passes to Prepare for this pass, 4 * 8, must change together with this number.
  constexpr int kBlock = 8;
  const int sw = src.Width(), dw = work.Width();
  // Pixel x of row r lies at x * 8 + r, so source column 3 starts at byte 96. The buffer belongs
  // to this call, which lets several threads run the pass at once.
  std::vector<std::uint32_t> block(static_cast<std::size_t>(sw) * kBlock);
  std::uint8_t line[kBlock * 4];
  for (int yb = y0; yb < y1; yb += kBlock) {
    const int rows = std::min(kBlock, y1 - yb);
    for (int r = 0; r < kBlock; ++r) {
      if (r < rows) {
        const auto* s = reinterpret_cast<const std::uint32_t*>(src.ScanLine(yb + r));
        for (int x = 0; x < sw; ++x) block[static_cast<std::size_t>(x) * kBlock + r] = s[x];
      } else {
        // A short last block is padded with zeros so that the filter still handles 32 bytes; only
        // the real rows are copied out. Rows 0 to 9 make one block of 8 and one of 2.
        for (int x = 0; x < sw; ++x) block[static_cast<std::size_t>(x) * kBlock + r] = 0;
      }
    }
    const auto* base = reinterpret_cast<const std::uint8_t*>(block.data());
    for (int i = 0; i < dw; ++i) {
      const int f = p.first[static_cast<std::size_t>(i)];
      FilterLine(base, p.offs.data() + f, p.w.data() + f, p.count[static_cast<std::size_t>(i)],
                 p.div[static_cast<std::size_t>(i)], line, kBlock * 4);
      for (int r = 0; r < rows; ++r) std::memcpy(work.Pixel(i, yb + r), line + r * 4, 4);
    }
  }
}

}  // namespace

// x is the distance from the output's centre to a source pixel, in source pixels (divided by the
// stretch when shrinking). Most cases use its absolute value; the last two look at the sign.
double ResampleKernel(ResampleFilter filter, double x) {
  const double a = std::fabs(x);
  switch (filter) {
    case rfTriangle:
      return a < 1 ? 1 - a : 0;
    case rfHermite:
      return a < 1 ? (2 * a - 3) * x * x + 1 : 0;
    case rfBell:
      if (a < 0.5) return 0.75 - x * x;
      if (a < 1.5) return 0.5 * (a - 1.5) * (a - 1.5);
      return 0;
    case rfBSpline:
      if (a < 1) return 0.5 * a * a * a - x * x + 2.0 / 3.0;
      if (a < 2) return (2 - a) * (2 - a) * (2 - a) / 6.0;
      return 0;
    case rfLanczos3:
      // This goes below zero between 1 and 2, about -0.135 at 1.5, which is one reason the
      // filtered sums need clamping.
      return a < 3 ? Sinc(x) * Sinc(x / 3) : 0;
    case rfMitchell:
      // The two pieces meet at a = 1, where both give 1/18; a changed coefficient in one needs a
      // matching change in the other.
      if (a < 1) return (7 * a * a * a - 12 * x * x + 16.0 / 3.0) / 6.0;
      if (a < 2) return (-7.0 / 3.0 * a * a * a + 12 * x * x - 20 * a + 32.0 / 3.0) / 6.0;
      return 0;
    case rfNearest:
      // Only one end of the interval counts, so a centre halfway between two pixels picks just
      // one: centre 2.5 takes pixel 2 (x = 0.5) and not pixel 3 (x = -0.5).
      return (x > -0.5 && x <= 0.5) ? 1 : 0;
    case rfLinear:
      if (x >= -1 && x < 0) return x + 1;
      if (x >= 0 && x < 1) return 1 - x;
      return 0;
    default:
      return 0;
  }
}

// The radius beyond which ResampleKernel gives zero. It may be larger than needed, as for
// rfNearest, since zero weights are dropped; a smaller one would cut off part of the filter.
double ResampleSupport(ResampleFilter filter) {
  switch (filter) {
    case rfBell:
      return 1.5;
    case rfBSpline:
    case rfMitchell:
      return 2.0;
    case rfLanczos3:
      return 3.0;
    default:
      return 1.0;
  }
}

// Maps the first and last pixels onto each other: from 5 to 9 pixels the scale is 8 / 4 = 2, and
// output 8 reads around source 4. A side of one pixel uses the plain ratio, which avoids a zero
// divisor or a zero scale.
double ResampleScale(int srcSize, int dstSize) {
  if (srcSize == 1 || dstSize == 1) return static_cast<double>(dstSize) / srcSize;
  return static_cast<double>(dstSize - 1) / (srcSize - 1);
}

// When shrinking, the filter is stretched by 1 / scale so that it covers the source pixels being
// merged. From 9 to 5 pixels with rfTriangle the scale is 0.5 and the width 2: output 1 has its
// centre at 2 and takes pixels 1, 2 and 3 with weights 64, 128 and 64.
std::vector<ContributorList> BuildContributors(ResampleFilter filter, int srcSize, int dstSize, double scale) {
  const double support = ResampleSupport(filter);
  std::vector<ContributorList> lists(static_cast<std::size_t>(dstSize));
  const bool shrink = scale < 1;
  const double width = shrink ? support / scale : support;
  const double fscale = shrink ? 1.0 / scale : 1.0;
  for (int i = 0; i < dstSize; ++i) {
    ContributorList& l = lists[static_cast<std::size_t>(i)];
    const double centre = i / scale;
    const long long left = static_cast<long long>(std::floor(centre - width));
    const long long right = static_cast<long long>(std::ceil(centre + width));
    for (long long j = left; j <= right; ++j) {
      const double v = shrink ? ResampleKernel(filter, (centre - j) / fscale) / fscale : ResampleKernel(filter, centre - j);
      const int weight = RoundEven(v * 256);
      if (weight == 0) continue;
      // Positions outside the picture are folded back: -1 reads pixel 1, and with 10 pixels 10
      // reads 9 and 11 reads 8. The clamp below catches folds that overshoot a very small source.
      // A pixel may therefore be listed twice, and its weights add up.
      long long n = j < 0 ? -j : j >= srcSize ? 2LL * srcSize - 1 - j : j;
      n = std::clamp<long long>(n, 0, srcSize - 1);
      l.p.push_back({static_cast<int>(n), weight});
    }
    l.n = static_cast<int>(l.p.size());
  }
  return lists;
}

#if defined(ZOLT_HAVE_AVX2_PATH)
namespace {

__attribute__((target("avx2"))) inline __m256i Quot256(__m256i acc, __m256 inv, __m256 bias, __m256 top) {
  const __m256 s = _mm256_min_ps(_mm256_cvtepi32_ps(acc), top);
  return _mm256_cvttps_epi32(_mm256_add_ps(_mm256_mul_ps(s, inv), bias));
}

// The same as the SSE2 loop of FilterLine below, 32 bytes at a time. The
// unpacking and packing instructions work within 128-bit lanes, so each lane
// comes out in its own byte order and no permutation is needed.
__attribute__((target("avx2"))) int FilterLineAvx2(const std::uint8_t* base, const std::ptrdiff_t* offs,
                                                  const std::int16_t* w, int taps, int div, std::uint8_t* out, int n) {
  // Ends as the number of bytes written, a multiple of 32, which is where the caller goes on.
  int x = 0;
  const __m256i zero = _mm256_setzero_si256();
  const __m256 inv = _mm256_set1_ps(1.0f / static_cast<float>(div));
  const __m256 bias = _mm256_set1_ps(0.5f / static_cast<float>(div));
  const __m256 top = _mm256_set1_ps(256.0f * static_cast<float>(div));
  for (; x + 32 <= n; x += 32) {
    __m256i acc0 = zero, acc1 = zero, acc2 = zero, acc3 = zero;
    for (int k = 0; k < taps; k += 2) {
      const __m256i a = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(base + offs[k] + x));
      // An odd last tap is paired with zero bytes and a zero weight, so nothing is read past the
      // end of offs and w.
      const bool pair = k + 1 < taps;
      const __m256i b =
          pair ? _mm256_loadu_si256(reinterpret_cast<const __m256i*>(base + offs[k + 1] + x)) : zero;
      const std::uint16_t w1 = pair ? static_cast<std::uint16_t>(w[k + 1]) : 0;
      // The low weight is cast to unsigned first; a negative one would otherwise extend its sign
      // over the weight in the upper half.
      const __m256i wp = _mm256_set1_epi32(
          static_cast<int>((static_cast<std::uint32_t>(w1) << 16) | static_cast<std::uint16_t>(w[k])));
      const __m256i lo = _mm256_unpacklo_epi8(a, b);
      const __m256i hi = _mm256_unpackhi_epi8(a, b);
      acc0 = _mm256_add_epi32(acc0, _mm256_madd_epi16(_mm256_unpacklo_epi8(lo, zero), wp));
      acc1 = _mm256_add_epi32(acc1, _mm256_madd_epi16(_mm256_unpackhi_epi8(lo, zero), wp));
      acc2 = _mm256_add_epi32(acc2, _mm256_madd_epi16(_mm256_unpacklo_epi8(hi, zero), wp));
      acc3 = _mm256_add_epi32(acc3, _mm256_madd_epi16(_mm256_unpackhi_epi8(hi, zero), wp));
    }
    // Packing saturates first to signed 16 bits, then to unsigned 8, so negative results become 0
    // and those above 255 become 255, just as the scalar clamp does.
    const __m256i q01 = _mm256_packs_epi32(Quot256(acc0, inv, bias, top), Quot256(acc1, inv, bias, top));
    const __m256i q23 = _mm256_packs_epi32(Quot256(acc2, inv, bias, top), Quot256(acc3, inv, bias, top));
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + x), _mm256_packus_epi16(q01, q23));
  }
  return x;
}

bool HaveAvx2() {
  __builtin_cpu_init();
  return __builtin_cpu_supports("avx2");
}

// Set during static initialisation. A FilterLine call from an earlier initialiser would find it
// false and take the other paths, with the same result.
const bool kAvx2 = HaveAvx2();

}  // namespace
#endif

// x is handed from one stage to the next: on a processor with AVX2, 60 bytes go as 32, then 16,
// then 12 in the scalar loop. A divisor that is not between 1 and 4096 leaves the whole line to
// the scalar loop.
void FilterLine(const std::uint8_t* base, const std::ptrdiff_t* offs, const std::int16_t* w, int taps, int div,
                std::uint8_t* out, int n) {
  int x = 0;
#if defined(ZOLT_HAVE_AVX2_PATH)
  if (kAvx2 && div > 0 && div <= 4096) x = FilterLineAvx2(base, offs, w, taps, div, out, n);
#endif
#if defined(__SSE2__)
  // Two taps at a time: the bytes of both rows are interleaved into 16-bit
  // pairs and multiplied-and-added with the weight pair (pmaddwd). The sums
  // are divided in single precision: with 0 < div <= 4096 and the sum limited
  // to 256 x div, floor(sum / div + 1 / (2 div)) computed that way equals the
  // integer quotient, because the float error stays below 1 / (2 div).
  if (div > 0 && div <= 4096) {
    const __m128i zero = _mm_setzero_si128();
    const __m128 inv = _mm_set1_ps(1.0f / static_cast<float>(div));
    const __m128 bias = _mm_set1_ps(0.5f / static_cast<float>(div));
    const __m128 top = _mm_set1_ps(256.0f * static_cast<float>(div));
    for (; x + 16 <= n; x += 16) {
      __m128i acc0 = zero, acc1 = zero, acc2 = zero, acc3 = zero;
      int k = 0;
      for (; k + 2 <= taps; k += 2) {
        const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(base + offs[k] + x));
        const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(base + offs[k + 1] + x));
        const __m128i wp = _mm_set1_epi32(static_cast<int>((static_cast<std::uint32_t>(static_cast<std::uint16_t>(w[k + 1])) << 16) |
                                                           static_cast<std::uint16_t>(w[k])));
        const __m128i lo = _mm_unpacklo_epi8(a, b);
        const __m128i hi = _mm_unpackhi_epi8(a, b);
        acc0 = _mm_add_epi32(acc0, _mm_madd_epi16(_mm_unpacklo_epi8(lo, zero), wp));
        acc1 = _mm_add_epi32(acc1, _mm_madd_epi16(_mm_unpackhi_epi8(lo, zero), wp));
        acc2 = _mm_add_epi32(acc2, _mm_madd_epi16(_mm_unpacklo_epi8(hi, zero), wp));
        acc3 = _mm_add_epi32(acc3, _mm_madd_epi16(_mm_unpackhi_epi8(hi, zero), wp));
      }
      // The odd last tap is widened with zeros to 32 bits, so each multiply-and-add yields its one
      // product, in the same pixel order as the pairs above.
      if (k < taps) {
        const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(base + offs[k] + x));
        const __m128i wp = _mm_set1_epi32(static_cast<std::uint16_t>(w[k]));
        const __m128i lo = _mm_unpacklo_epi8(a, zero);
        const __m128i hi = _mm_unpackhi_epi8(a, zero);
        acc0 = _mm_add_epi32(acc0, _mm_madd_epi16(_mm_unpacklo_epi16(lo, zero), wp));
        acc1 = _mm_add_epi32(acc1, _mm_madd_epi16(_mm_unpackhi_epi16(lo, zero), wp));
        acc2 = _mm_add_epi32(acc2, _mm_madd_epi16(_mm_unpacklo_epi16(hi, zero), wp));
        acc3 = _mm_add_epi32(acc3, _mm_madd_epi16(_mm_unpackhi_epi16(hi, zero), wp));
      }
      auto quot = [&](__m128i acc) {
        const __m128 s = _mm_min_ps(_mm_cvtepi32_ps(acc), top);
        return _mm_cvttps_epi32(_mm_add_ps(_mm_mul_ps(s, inv), bias));
      };
      const __m128i q01 = _mm_packs_epi32(quot(acc0), quot(acc1));
      const __m128i q23 = _mm_packs_epi32(quot(acc2), quot(acc3));
      _mm_storeu_si128(reinterpret_cast<__m128i*>(out + x), _mm_packus_epi16(q01, q23));
    }
  }
#endif
  FilterLineScalar(base, offs, w, taps, div, out, x, n);
}

// Dst must already have the wanted size, which sets both scales. The work bitmap has the new width
// and the old height.
void ResampleFiltered(const Bitmap& Src, Bitmap& Dst, ResampleFilter filter, int threads) {
  const int sw = Src.Width(), sh = Src.Height(), dw = Dst.Width(), dh = Dst.Height();
  Bitmap work(dw, sh);
  {
    const Prepared ph = Prepare(BuildContributors(filter, sw, dw, ResampleScale(sw, dw)), 4 * 8, sw);
    // Rows are split among the threads: each gets sh / threads consecutive
    // rows, the last one the remainder too. Rows are independent, so the
    // result is the same for any split.
    threads = std::clamp(threads, 1, std::max(1, sh));
    // Ten rows on four threads give shares of 2, 2, 2 and 4; the calling thread does the first one
    // itself.
    const int per = sh / threads;
    std::vector<std::thread> pool;
    for (int t = 1; t < threads; ++t) {
      const int y0 = t * per, y1 = t == threads - 1 ? sh : y0 + per;
      try {
        // y0 and y1 are copied because they end with this loop step; the rest is shared by
        // reference and lives until the joins.
        pool.emplace_back([&, y0, y1] { HorizontalPass(Src, work, ph, y0, y1); });
      } catch (const std::system_error&) {
        HorizontalPass(Src, work, ph, y0, y1);  // no thread to be had: this share runs here
      }
    }
    HorizontalPass(Src, work, ph, 0, threads == 1 ? sh : per);
    // The joins must come before ph goes out of scope and before the vertical pass reads the work
    // bitmap.
    for (std::thread& t : pool) t.join();
  }
  const std::ptrdiff_t rowBytes = static_cast<std::ptrdiff_t>(dw) * 4;
  // Here a tap's offset is a whole number of rows from the start of the work bitmap, which relies
  // on its rows lying one after another, dw * 4 bytes apart.
  const Prepared pv = Prepare(BuildContributors(filter, sh, dh, ResampleScale(sh, dh)), rowBytes, sh);
  for (int y = 0; y < dh; ++y) {
    const int f = pv.first[static_cast<std::size_t>(y)];
    // One call filters a full destination row, all its pixels sharing the same taps. This pass
    // runs on the calling thread alone.
    FilterLine(work.Bits(), pv.offs.data() + f, pv.w.data() + f, pv.count[static_cast<std::size_t>(y)],
               pv.div[static_cast<std::size_t>(y)], Dst.ScanLine(y), dw * 4);
  }
}

}  // namespace zolt
