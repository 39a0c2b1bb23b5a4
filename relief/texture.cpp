#include "texture.h"

#include <algorithm>
#include <atomic>
#include <bit>
#include <cstring>
#include <exception>
#include <memory>
#include <new>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "error.h"
#include "height_data.h"
#include "image_pair.h"
#include "parallel.h"
#include "picture_fit.h"
#include "picture_probe.h"
#include "rounding.h"
#include "picture.h"
#include "picture_ops.h"

// The fast ways of the painter must give the bit-for-bit results of the
// plain formulas, whatever the build options: no fusing of products and sums
// into multiply-adds anywhere in this file.
#if defined(__clang__)
#pragma STDC FP_CONTRACT OFF
#elif defined(__GNUC__)
#pragma GCC optimize("fp-contract=off")
#endif

namespace zolt {

static_assert(std::endian::native == std::endian::little, "pixels are handled as 0xAARRGGBB words");

namespace {

constexpr int kLast = kTexturePicture - 1;  // 1023

// k / 15 for k = 0..15: the fractions a and b of the 16 samples of a cell.
struct Fractions {
  double v[kTextureCellPixels];
  constexpr Fractions() : v() {
    for (int k = 0; k < kTextureCellPixels; ++k) v[k] = k / 15.0;
  }
};
constexpr Fractions kFrac;

// sum / w rounded to nearest, ties to even (sum >= 0, w > 0).
inline std::uint32_t DivRoundEven(std::uint32_t sum, std::uint32_t w) {
  std::uint32_t q = sum / w;
  const std::uint32_t rem2 = 2 * (sum - q * w);
  if (rem2 > w || (rem2 == w && (q & 1) != 0)) ++q;
  return q;
}

// sum / 16 rounded to nearest, ties to even.
inline std::uint32_t Div16RoundEven(std::uint32_t sum) { return (sum + 7 + ((sum >> 4) & 1)) >> 4; }

inline const std::uint8_t* SrcPixel(const TextureSource& src, int X, int Y) { return src.Entry(X + 1, Y + 1); }

// TexSampleColour for a pixel whose eight neighbours are all used
// (2 <= X <= 1022, 2 <= Y <= 1022): weights sum to 16.
inline std::uint32_t InteriorColour(const TextureSource& src, int X, int Y) {
  constexpr std::ptrdiff_t kRow = kTextureSourceSize * 3;
  const std::uint8_t* c = SrcPixel(src, X, Y);
  std::uint32_t out = 0;
  for (int ch = 0; ch < 3; ++ch) {
    const std::uint8_t* m = c + ch;
    const std::uint32_t sum = 7u * m[0] + m[-kRow - 3] + m[-kRow] + m[-kRow + 3] + m[-3] + m[0] + m[3] +
                              m[kRow - 3] + m[kRow] + m[kRow + 3];
    out |= Div16RoundEven(sum) << (8 * (2 - ch));  // red, green, blue -> 0x00RRGGBB
  }
  return out;
}

inline std::uint32_t FastColour(const TextureSource& src, int X, int Y) {
  if (X >= 2 && X <= kLast - 1 && Y >= 2 && Y <= kLast - 1) return InteriorColour(src, X, Y);
  return TexSampleColour(src, X, Y);
}

typedef std::uint32_t V4u __attribute__((vector_size(16)));

// Writes red, green and blue (0x00RRGGBB) of four pixels, keeping their
// fourth bytes.
inline void PutRGB4(std::uint8_t* px, const std::uint32_t* rgb) {
  V4u v, c;
  std::memcpy(&v, px, 16);
  std::memcpy(&c, rgb, 16);
  v = (v & 0xFF000000u) | c;
  std::memcpy(px, &v, 16);
}

// A picture of exactly w x h pixels from pic with the filter
// (picture_fit.h).
Bitmap ResampleTo(const Bitmap& pic, int w, int h, ResampleFilter filter) { return ResamplePicture(pic, w, h, filter); }

// Loads a picture file, through the document's reading runner when it has
// one; a file that gives no picture is an error.
void LoadPicture(const Document& doc, Picture& pic, const std::string& fileName) {
  if (doc.readFile) {
    auto loaded = std::make_shared<Picture>();
    doc.readFile([loaded, fileName] { loaded->LoadFromFile(fileName); });
    pic = std::move(*loaded);
  } else {
    pic.LoadFromFile(fileName);
  }
  if (pic.Empty()) throw ZoltError("It is not a picture file that can be read (TGA, PNG, JPEG, BMP, PSD).");
}

}  // namespace

// ---- The texture source ----

void SourceFromPicture(TextureSource& src, const Bitmap& pic) {
  if (pic.Width() != kTexturePicture || pic.Height() != kTexturePicture)
    throw ZoltError("The texture source needs a 1024 x 1024 picture, not " + std::to_string(pic.Width()) + " x " +
                    std::to_string(pic.Height()) + ".");
  for (int Y = 0; Y < kTexturePicture; ++Y) {
    const std::uint8_t* p = pic.ScanLine(Y);
    std::uint8_t* e = src.MutableEntry(1, Y + 1);
    for (int X = 0; X < kTexturePicture; ++X, p += 4, e += 3) {
      e[0] = p[2];  // red
      e[1] = p[1];  // green
      e[2] = p[0];  // blue
    }
  }
  // The border repeats the nearest picture pixel: first the top and bottom
  // rows, then the left and right columns (corners included).
  for (int a = 1; a <= kTexturePicture; ++a) {
    std::memcpy(src.MutableEntry(a, 0), src.Entry(a, 1), 3);
    std::memcpy(src.MutableEntry(a, kTextureSourceSize - 1), src.Entry(a, kTextureSourceSize - 2), 3);
  }
  for (int b = 0; b < kTextureSourceSize; ++b) {
    std::memcpy(src.MutableEntry(0, b), src.Entry(1, b), 3);
    std::memcpy(src.MutableEntry(kTextureSourceSize - 1, b), src.Entry(kTextureSourceSize - 2, b), 3);
  }
}

void RefreshTextureCopies(Document& doc) {
  TextureImages& im = doc.images;
  im.TextureCopy.Draw(0, 0, im.TextureBitmap);
  CopyAlphaImage(im.TextureAlpha, im.TextureCopyAlpha, doc.layout);
}

void ResetTextureImages(Document& doc) {
  // White and opaque: every byte 255. A big texture (4096 x 4096: 80 MB, its
  // pages fresh from the system) is filled in bands on several threads, so
  // that faulting its pages in is shared too; small ones on this thread.
  Bitmap& tx = doc.images.TextureBitmap;
  Bitmap8& alpha = doc.images.TextureAlpha;
  constexpr int kBandRows = 64;
  const std::size_t bytes = static_cast<std::size_t>(tx.Width()) * tx.Height() * 5;
  const int threads = static_cast<int>(std::min<std::size_t>(WorkerCount(doc.workerThreads), 1 + (bytes >> 23)));
  const int bands = (std::max(tx.Height(), alpha.Height()) + kBandRows - 1) / kBandRows;
  ParallelFor(bands, threads, [&](int k) {
    for (int y = k * kBandRows, end = y + kBandRows; y < end; ++y) {
      if (y < tx.Height()) std::memset(tx.ScanLine(y), 255, static_cast<std::size_t>(tx.Width()) * 4);
      if (y < alpha.Height()) std::memset(alpha.ScanLine(y), 255, static_cast<std::size_t>(alpha.Width()));
    }
  });
  RefreshTextureCopies(doc);
  doc.textureSource.Fill(255);
  doc.textureKind = TextureKind::Blank;
}

// ---- Painting one cell ----

TextureGridPos TexSampleQuad(const TextureQuad& q, int c, int r) {
  const double a = c / 15.0;
  const double b = (15 - r) / 15.0;
  const double G00x = q.g00.x, G00y = q.g00.y, G10x = q.g10.x, G10y = q.g10.y;
  const double G01x = q.g01.x, G01y = q.g01.y, G11x = q.g11.x, G11y = q.g11.y;
  // F1, F2: at fraction a along the two i-edges; E1, E2: at b along the j-edges.
  const double F1x = (1 - a) * G00x + a * G10x, F1y = (1 - a) * G00y + a * G10y;
  const double F2x = (1 - a) * G01x + a * G11x, F2y = (1 - a) * G01y + a * G11y;
  const double E1x = (1 - b) * G00x + b * G01x, E1y = (1 - b) * G00y + b * G01y;
  const double E2x = (1 - b) * G10x + b * G11x, E2y = (1 - b) * G10y + b * G11y;
  const double D = (F1x - F2x) * (E1y - E2y) - (E1x - E2x) * (F1y - F2y);
  double s = 0;
  if (D != 0) s = ((E1x - E2x) * (F2y - E2y) - (F2x - E2x) * (E1y - E2y)) / D;
  const int X = RoundEven((1 - s) * F2x + s * F1x);
  const int Y = RoundEven((1 - s) * F2y + s * F1y);
  return {std::clamp(X, 0, kLast), std::clamp(Y, 0, kLast)};
}

std::uint32_t TexSampleColour(const TextureSource& src, int X, int Y) {
  int sum[3] = {0, 0, 0};
  int weights = 0;
  for (int dy = -1; dy <= 1; ++dy) {
    if ((dy < 0 && Y < 2) || (dy > 0 && Y > kLast - 1)) continue;
    for (int dx = -1; dx <= 1; ++dx) {
      if ((dx < 0 && X < 2) || (dx > 0 && X > kLast - 1)) continue;
      const int w = dx == 0 && dy == 0 ? 8 : 1;
      const std::uint8_t* p = SrcPixel(src, X + dx, Y + dy);
      for (int ch = 0; ch < 3; ++ch) sum[ch] += w * p[ch];
      weights += w;
    }
  }
  std::uint32_t out = 0;
  for (int ch = 0; ch < 3; ++ch)
    out |= static_cast<std::uint32_t>(RoundEven(static_cast<double>(sum[ch]) / weights)) << (8 * (2 - ch));
  return out;
}

std::vector<std::uint32_t> TexColourTable(const TextureSource& src) {
  // The 3 x 3 sum with the centre at weight 8 is the box sum over the used
  // neighbours plus 7 times the centre, and the used neighbours are the used
  // columns times the used rows: sum along each row first (h), then add the
  // row sums of the used rows. The three channels travel together in one
  // 64-bit word, one 16-bit lane each (red << 32 | green << 16 | blue); no
  // sum exceeds 16 * 255, so the lanes never carry into each other.
  constexpr int N = kTexturePicture;
  constexpr std::uint64_t kLow = 0x0000000100010001ull;  // 1 in every lane
  auto spread = [](const std::uint8_t* e) {
    return static_cast<std::uint64_t>(e[0]) << 32 | static_cast<std::uint64_t>(e[1]) << 16 | e[2];
  };
  auto pack = [](std::uint64_t v) {
    return static_cast<std::uint32_t>((v >> 32 & 0xFF) << 16 | (v >> 16 & 0xFF) << 8 | (v & 0xFF));
  };
  std::vector<std::uint64_t> centre(N), rows(3 * N);  // rows: a ring of the row sums of rows Y-1, Y, Y+1
  auto rowSums = [&](int Y) {
    std::uint64_t* h = rows.data() + static_cast<std::size_t>(Y % 3) * N;
    const std::uint8_t* e = SrcPixel(src, 0, Y);
    std::uint64_t left = 0, mid = spread(e), right = spread(e + 3);
    for (int X = 0; X < N; ++X) {
      h[X] = mid + (X >= 2 ? left : 0) + (X <= kLast - 1 ? right : 0);
      left = mid;
      mid = right;
      right = X + 2 < N ? spread(e + 3 * (X + 2)) : 0;
    }
  };
  std::vector<std::uint32_t> table(static_cast<std::size_t>(N) * N);
  rowSums(0);
  for (int Y = 0; Y < N; ++Y) {
    if (Y + 1 < N) rowSums(Y + 1);
    const std::uint8_t* e = SrcPixel(src, 0, Y);
    for (int X = 0; X < N; ++X) centre[X] = spread(e + 3 * X);
    const std::uint64_t* hc = rows.data() + static_cast<std::size_t>(Y % 3) * N;
    const std::uint64_t* hu = Y >= 2 ? rows.data() + static_cast<std::size_t>((Y + 2) % 3) * N : nullptr;
    const std::uint64_t* hd = Y <= kLast - 1 ? rows.data() + static_cast<std::size_t>((Y + 1) % 3) * N : nullptr;
    std::uint32_t* out = table.data() + static_cast<std::size_t>(Y) * N;
    if (hu != nullptr && hd != nullptr) {
      // Rows with both neighbours: every pixel from column 2 to 1022 has all
      // eight, weights 16, rounded lane by lane: (sum + 7 + odd bit) >> 4.
      for (int X = 2; X <= kLast - 1; ++X) {
        const std::uint64_t sum = 7 * centre[X] + hc[X] + hu[X] + hd[X];
        out[X] = pack((sum + 7 * kLow + ((sum >> 4) & kLow)) >> 4);
      }
    }
    for (int X = 0; X < N; ++X) {
      const bool full = hu != nullptr && hd != nullptr && X >= 2 && X <= kLast - 1;
      if (full) continue;
      const int nRows = 1 + (hu != nullptr) + (hd != nullptr);
      const int nCols = 1 + (X >= 2) + (X <= kLast - 1);
      const std::uint32_t w = static_cast<std::uint32_t>(nRows * nCols + 7);
      const std::uint64_t sum = 7 * centre[X] + hc[X] + (hu ? hu[X] : 0) + (hd ? hd[X] : 0);
      out[X] = DivRoundEven(static_cast<std::uint32_t>(sum >> 32 & 0xFFFF), w) << 16 |
               DivRoundEven(static_cast<std::uint32_t>(sum >> 16 & 0xFFFF), w) << 8 |
               DivRoundEven(static_cast<std::uint32_t>(sum & 0xFFFF), w);
    }
  }
  return table;
}

namespace {

// Writes the colours of one row of a cell square from the source positions
// idx (Y * 1024 + X) of its 16 samples.
template <class Index>
inline void PutRow(const TextureSource& src, const std::uint32_t* colourTable, std::uint8_t* px, const Index* idx) {
  std::uint32_t rgb[kTextureCellPixels];
  if (colourTable != nullptr) {
    for (int c = 0; c < kTextureCellPixels; ++c) rgb[c] = colourTable[idx[c]];
  } else {
    for (int c = 0; c < kTextureCellPixels; ++c)
      rgb[c] = FastColour(src, static_cast<int>(idx[c] & kLast), static_cast<int>(idx[c] >> 10));
  }
  for (int c = 0; c < kTextureCellPixels; c += 4) PutRGB4(px + 4 * c, rgb + c);
}

// Vectors of N doubles and of N 64-bit integers (also the result of
// comparing two double vectors).
struct Lanes2 {
  static constexpr int N = 2;
  typedef double D __attribute__((vector_size(16)));
  typedef long long I __attribute__((vector_size(16)));
};
struct Lanes8 {
  static constexpr int N = 8;
  typedef double D __attribute__((vector_size(64)));
  typedef long long I __attribute__((vector_size(64)));
};
struct Lanes4 {
  static constexpr int N = 4;
  typedef double D __attribute__((vector_size(32)));
  typedef long long I __attribute__((vector_size(32)));
};

// The source positions idx (Y * 1024 + X, row by row) of the 256 samples of
// any quadrilateral. The same arithmetic as TexSampleQuad, operation for
// operation, so the samples are bit for bit the same; only every term that
// depends on the column alone (F1, F2) or on the row alone (E1, E2) is
// computed once per cell, and N columns go through the per-pixel part at a
// time.
//   Rounding: clamping the sample to [-0.5, 1023.25] first changes nothing
//   after rounding and clamping to 0..1023 (below -0.5 the rounded value is
//   negative, above 1023.25 it is at least 1023) and sends NaN, which
//   RoundEven turns into 0, to -0.5 -> 0. Adding 1.5 * 2^52 then rounds to an
//   integer, ties to even, exactly as nearbyint does in the default rounding
//   mode, and leaves that integer in the low bits of the sum.
template <class L>
__attribute__((always_inline)) inline void QuadSamples(const TextureQuad& q, std::int64_t* idx) {
  using D = typename L::D;
  using I = typename L::I;
  constexpr int N = L::N;
  constexpr int K = kTextureCellPixels / N;  // vectors per row
  const double G00x = q.g00.x, G00y = q.g00.y, G10x = q.g10.x, G10y = q.g10.y;
  const double G01x = q.g01.x, G01y = q.g01.y, G11x = q.g11.x, G11y = q.g11.y;
  const D zero = {}, lo = zero - 0.5, hi = zero + 1023.25, magic = zero + 6755399441055744.0;
  D F1x[K], F1y[K], F2x[K], F2y[K], dFx[K], dFy[K];
  for (int k = 0; k < K; ++k) {
    D a;
    for (int l = 0; l < N; ++l) a[l] = kFrac.v[N * k + l];
    F1x[k] = (1 - a) * G00x + a * G10x;
    F1y[k] = (1 - a) * G00y + a * G10y;
    F2x[k] = (1 - a) * G01x + a * G11x;
    F2y[k] = (1 - a) * G01y + a * G11y;
    dFx[k] = F1x[k] - F2x[k];
    dFy[k] = F1y[k] - F2y[k];
  }
  for (int r = 0; r < kTextureCellPixels; ++r) {
    const double b = kFrac.v[15 - r];
    const double E1x = (1 - b) * G00x + b * G01x, E1y = (1 - b) * G00y + b * G01y;
    const double E2x = (1 - b) * G10x + b * G11x, E2y = (1 - b) * G10y + b * G11y;
    const double dEx = E1x - E2x, dEy = E1y - E2y;
    for (int k = 0; k < K; ++k) {
      const D det = dFx[k] * dEy - dEx * dFy[k];
      const D num = dEx * (F2y[k] - E2y) - (F2x[k] - E2x) * dEy;
      const D s = reinterpret_cast<D>(reinterpret_cast<I>(num / det) & (det != zero));  // 0 where det = 0
      D x = (1 - s) * F2x[k] + s * F1x[k];
      D y = (1 - s) * F2y[k] + s * F1y[k];
      x = x > lo ? x : lo;
      x = x < hi ? x : hi;
      y = y > lo ? y : lo;
      y = y < hi ? y : hi;
      const I at = ((reinterpret_cast<I>(y + magic) & kLast) << 10) | (reinterpret_cast<I>(x + magic) & kLast);
      std::memcpy(idx + r * kTextureCellPixels + N * k, &at, sizeof at);
    }
  }
}

void QuadSamplesPortable(const TextureQuad& q, std::int64_t* idx) { QuadSamples<Lanes2>(q, idx); }

#if defined(__x86_64__) && defined(__GNUC__)
#define ZOLT_TEXTURE_AVX2 1
// Four columns at a time where the processor has AVX2.
__attribute__((target("avx2"))) void QuadSamplesAvx2(const TextureQuad& q, std::int64_t* idx) {
  QuadSamples<Lanes4>(q, idx);
}
#define ZOLT_TEXTURE_AVX512 1
// Eight columns at a time where the processor has AVX-512 (which brings FMA
// with it: hence no contraction in this file).
__attribute__((target("avx512f"))) void QuadSamplesAvx512(const TextureQuad& q, std::int64_t* idx) {
  QuadSamples<Lanes8>(q, idx);
}
#else
#define ZOLT_TEXTURE_AVX2 0
#define ZOLT_TEXTURE_AVX512 0
#endif

// Any quadrilateral.
void PaintQuad(const TextureSource& src, const std::uint32_t* colourTable, Bitmap& tx, int left, int top,
               const TextureQuad& q, TexturePainter painter) {
  std::int64_t idx[kTextureCellPixels * kTextureCellPixels];
#if ZOLT_TEXTURE_AVX2
#if ZOLT_TEXTURE_AVX512
  if (painter == TexturePainter::Best && __builtin_cpu_supports("avx512f"))
    QuadSamplesAvx512(q, idx);
  else
#endif
  if ((painter == TexturePainter::Best || painter == TexturePainter::Avx2) && __builtin_cpu_supports("avx2"))
    QuadSamplesAvx2(q, idx);
  else
    QuadSamplesPortable(q, idx);
#else
  (void)painter;
  QuadSamplesPortable(q, idx);
#endif
  for (int r = 0; r < kTextureCellPixels; ++r)
    PutRow(src, colourTable, tx.Pixel(left, top + r), idx + r * kTextureCellPixels);
}

// A parallelogram (G11 - G01 = G10 - G00 = u, G01 - G00 = v) whose corners
// lie on the source and whose sides u and v are not parallel. The two lines
// then cross at G00 + a u + b v, and 15 times that point is the integer
//   m = 15 G00 + c u + (15 - r) v.
// m / 15 is never a half (15 is odd), and the floating-point sample of
// TexSampleQuad lies within 1e-4 of it (|D| = |u x v| >= 1 and every term is
// below 2^11), while m / 15 is at least 1/30 away from every half: both round
// to the same integer, round(m / 15) = (m + 7) div 15, and stay on the source.
bool IsPlainParallelogram(const TextureQuad& q) {
  const auto onSource = [](const TextureGridPos& g) { return g.x >= 0 && g.x <= kLast && g.y >= 0 && g.y <= kLast; };
  if (!onSource(q.g00) || !onSource(q.g10) || !onSource(q.g01) || !onSource(q.g11)) return false;
  const int ux = q.g10.x - q.g00.x, uy = q.g10.y - q.g00.y;
  const int vx = q.g01.x - q.g00.x, vy = q.g01.y - q.g00.y;
  return q.g11.x - q.g01.x == ux && q.g11.y - q.g01.y == uy && ux * vy - uy * vx != 0;
}

void PaintParallelogram(const TextureSource& src, const std::uint32_t* colourTable, Bitmap& tx, int left, int top,
                        const TextureQuad& q) {
  const int ux = q.g10.x - q.g00.x, uy = q.g10.y - q.g00.y;
  const int vx = q.g01.x - q.g00.x, vy = q.g01.y - q.g00.y;
  std::uint32_t idx[kTextureCellPixels];
#if defined(__SSE2__)
  // Eight samples at a time in 16-bit lanes: 7 <= m + 7 <= 15 * 1023 + 7 =
  // 15352 (a point of the parallelogram), where (m + 7) div 15 equals the
  // high half of (m + 7) * 34953, shifted right by 3. The products c u may
  // leave the lane's range, but the sums wrap back to m. pmaddwd then gives
  // X + 1024 Y in 32-bit lanes.
  const __m128i c0 = _mm_setr_epi16(0, 1, 2, 3, 4, 5, 6, 7), c1 = _mm_setr_epi16(8, 9, 10, 11, 12, 13, 14, 15);
  const __m128i ux0 = _mm_mullo_epi16(c0, _mm_set1_epi16(static_cast<short>(ux)));
  const __m128i ux1 = _mm_mullo_epi16(c1, _mm_set1_epi16(static_cast<short>(ux)));
  const __m128i uy0 = _mm_mullo_epi16(c0, _mm_set1_epi16(static_cast<short>(uy)));
  const __m128i uy1 = _mm_mullo_epi16(c1, _mm_set1_epi16(static_cast<short>(uy)));
  const __m128i k15 = _mm_set1_epi16(static_cast<short>(34953)), xy = _mm_set1_epi32(1 | 1024 << 16);
  for (int r = 0; r < kTextureCellPixels; ++r) {
    const __m128i mx = _mm_set1_epi16(static_cast<short>(15 * q.g00.x + (15 - r) * vx + 7));
    const __m128i my = _mm_set1_epi16(static_cast<short>(15 * q.g00.y + (15 - r) * vy + 7));
    const __m128i X0 = _mm_srli_epi16(_mm_mulhi_epu16(_mm_add_epi16(mx, ux0), k15), 3);
    const __m128i X1 = _mm_srli_epi16(_mm_mulhi_epu16(_mm_add_epi16(mx, ux1), k15), 3);
    const __m128i Y0 = _mm_srli_epi16(_mm_mulhi_epu16(_mm_add_epi16(my, uy0), k15), 3);
    const __m128i Y1 = _mm_srli_epi16(_mm_mulhi_epu16(_mm_add_epi16(my, uy1), k15), 3);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(idx), _mm_madd_epi16(_mm_unpacklo_epi16(X0, Y0), xy));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(idx + 4), _mm_madd_epi16(_mm_unpackhi_epi16(X0, Y0), xy));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(idx + 8), _mm_madd_epi16(_mm_unpacklo_epi16(X1, Y1), xy));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(idx + 12), _mm_madd_epi16(_mm_unpackhi_epi16(X1, Y1), xy));
    PutRow(src, colourTable, tx.Pixel(left, top + r), idx);
  }
#else
  for (int r = 0; r < kTextureCellPixels; ++r) {
    // m + 7 at column 0; rounding is then a division by 15 (no ties).
    const int mx = 15 * q.g00.x + (15 - r) * vx + 7, my = 15 * q.g00.y + (15 - r) * vy + 7;
    for (int c = 0; c < kTextureCellPixels; ++c) {
      const unsigned X = static_cast<unsigned>(mx + c * ux) / 15u;
      const unsigned Y = static_cast<unsigned>(my + c * uy) / 15u;
      idx[c] = Y << 10 | X;
    }
    PutRow(src, colourTable, tx.Pixel(left, top + r), idx);
  }
#endif
}

}  // namespace

void TexPaintCell(const TextureSource& src, const std::uint32_t* colourTable, Bitmap& tx, int left, int top,
                  const TextureQuad& q, TexturePainter painter) {
  if (painter != TexturePainter::General && IsPlainParallelogram(q))
    PaintParallelogram(src, colourTable, tx, left, top, q);
  else
    PaintQuad(src, colourTable, tx, left, top, q, painter);
}

void TexPaintCellPlain(const TextureSource& src, Bitmap& tx, int left, int top, const TextureQuad& q) {
  for (int r = 0; r < kTextureCellPixels; ++r)
    for (int c = 0; c < kTextureCellPixels; ++c) {
      const TextureGridPos g = TexSampleQuad(q, c, r);
      const std::uint32_t rgb = TexSampleColour(src, g.x, g.y);
      std::uint8_t* px = tx.Pixel(left + c, top + r);
      px[0] = static_cast<std::uint8_t>(rgb);
      px[1] = static_cast<std::uint8_t>(rgb >> 8);
      px[2] = static_cast<std::uint8_t>(rgb >> 16);
    }
}

// ---- Painting the editable range ----

void PaintTextureRange(const TextureSource& src, Bitmap& tx, int gridRows, const EditRange& range, const TextureGridFn& gridPos,
                  const ProgressFn& progress, int threads) {
  const EditRange& g = range;
  const bool fits = gridRows >= 2 && gridRows <= kMaxPoints && g.i0 >= 0 && g.i0 <= g.i1 && g.i1 < kMaxPoints &&
                    g.j0 >= 0 && g.j0 <= g.j1 && g.j1 <= gridRows - 1 &&
                    tx.Width() >= kTextureCellPixels * g.i1 && tx.Height() >= kTextureCellPixels * (gridRows - 1 - g.j0);
  if (!fits) throw ZoltError("The texture image does not match the grid; the texture was not generated.");

  // The source position of every point of the range, once.
  const int ni = g.i1 - g.i0 + 1;
  std::vector<TextureGridPos> pos(static_cast<std::size_t>(ni) * (g.j1 - g.j0 + 1));
  for (int j = g.j0; j <= g.j1; ++j)
    for (int i = g.i0; i <= g.i1; ++i) pos[static_cast<std::size_t>(j - g.j0) * ni + (i - g.i0)] = gridPos(i, j);
  auto at = [&](int i, int j) { return pos[static_cast<std::size_t>(j - g.j0) * ni + (i - g.i0)]; };

  // Averaging the colours of the whole source once pays off from about a
  // million painted pixels on (a 64 x 64 cell range); the table is kept
  // with the source for the next time, until the source changes.
  const long long pixels = 1LL * (g.i1 - g.i0) * (g.j1 - g.j0) * kTextureCellPixels * kTextureCellPixels;
  if (src.Colours().empty() && pixels >= 1LL * kTexturePicture * kTexturePicture) src.KeepColours(TexColourTable(src));
  const std::uint32_t* colours = src.Colours().empty() ? nullptr : src.Colours().data();

  // Each row of cells is its own 16 pixel rows of tx, so the rows are
  // painted on several threads at once; the calling thread paints too and
  // reports the rows done so far after each of its own.
  const int rows = g.j1 - g.j0;
  if (progress) progress(0, rows);
  std::atomic<int> done{0};
  int reported = 0;
  const auto report = [&] {
    if (!progress) return;
    for (const int n = done.load(std::memory_order_acquire); reported < n;) progress(++reported, rows);
  };
  // Small ranges are not worth a thread: 16 rows of 16 cells at least each.
  const long long cells = 1LL * (g.i1 - g.i0) * rows;
  const int workers = static_cast<int>(std::min<long long>(WorkerCount(threads), std::max(1LL, cells / 256)));
  ParallelFor(
      rows, workers,
      [&](int k) {
        const int j = g.j0 + k;
        const int top = kTextureCellPixels * (gridRows - 2 - j);
        for (int i = g.i0; i < g.i1; ++i) {
          const TextureQuad q{at(i, j), at(i + 1, j), at(i, j + 1), at(i + 1, j + 1)};
          TexPaintCell(src, colours, tx, kTextureCellPixels * i, top, q);
        }
        done.fetch_add(1, std::memory_order_release);
      },
      report);
  done.store(rows);
  report();
  if (progress) progress(0, rows);
}

// ---- Loading pictures ----

void ReadBasePicture(Document& doc, int side, const std::string& fileName) {
  try {
    if (side != 0 && side != 1) throw ZoltError("There is no height data layer " + std::to_string(side) + ".");
    Picture pic;
    LoadPicture(doc, pic, fileName);
    // Everything that can fail comes before the first change, so that a
    // failure leaves both the source and the layer as they were.
    // Without texture images (a conversion to a sculpt map) the texture
    // source is never read: its resampling is left out.
    Bitmap texture;
    if (doc.images.keepTexture) texture = ResampleTo(pic, kTexturePicture, kTexturePicture, rfLanczos3);
    const Bitmap heights = ResampleTo(pic, kHeightSize, kHeightSize, rfNearest);
    if (doc.images.keepTexture) SourceFromPicture(doc.textureSource, texture);
    HeightsFromBitmap(heights, doc.heights.Layer(side));
    doc.textureKind = TextureKind::BasePicture;
  } catch (const std::bad_alloc&) {
    RefreshTextureCopies(doc);
    throw NotEnoughMemoryError(fileName);
  } catch (const FileError& e) {
    RefreshTextureCopies(doc);
    // A failure that names the picture already (it could not be opened) is
    // not wrapped in a second one.
    if (e.File() == fileName) throw;
    throw FileError::Cannot("load the base picture", fileName, e.what());
  } catch (const std::exception& e) {
    RefreshTextureCopies(doc);
    throw FileError::Cannot("load the base picture", fileName, e.what());
  }
  RefreshTextureCopies(doc);
}

TextureCut TextureCutRect(int W, int H, int gridColumns, int gridRows, const EditRange& range) {
  if (W <= 0 || H <= 0) return {};
  TextureCut r{0, 0, W, H};
  if (gridColumns >= 2) {
    const double n = gridColumns - 1;
    r.cw = RoundEven(static_cast<double>(W) * (range.i1 - range.i0) / n);
    r.x0 = RoundEven(static_cast<double>(W) * range.i0 / n);
  }
  if (gridRows >= 2) {
    const double n = gridRows - 1;
    r.ch = RoundEven(static_cast<double>(H) * (range.j1 - range.j0) / n);
    r.y0 = RoundEven(static_cast<double>(H) * (gridRows - 1 - range.j1) / n);
  }
  r.x0 = std::clamp(r.x0, 0, W - 1);
  r.cw = std::clamp(r.cw, 1, W - r.x0);
  r.y0 = std::clamp(r.y0, 0, H - 1);
  r.ch = std::clamp(r.ch, 1, H - r.y0);
  return r;
}

void SourceFromCutOut(TextureSource& src, const Bitmap& pic, const TextureCut& rect) {
  if (pic.Empty()) throw ZoltError("The texture picture is empty.");
  const TextureCut& r = rect;
  if (r.x0 < 0 || r.y0 < 0 || r.cw < 1 || r.ch < 1 || r.x0 + r.cw > pic.Width() || r.y0 + r.ch > pic.Height())
    throw ZoltError("The part to cut out lies outside the texture picture.");
  Bitmap cut(r.cw, r.ch);
  for (int y = 0; y < r.ch; ++y)
    std::memcpy(cut.ScanLine(y), pic.Pixel(r.x0, r.y0 + y), static_cast<std::size_t>(r.cw) * 4);
  SourceFromPicture(src, ResampleTo(cut, kTexturePicture, kTexturePicture, rfLanczos3));
}

void LayOnCells(Bitmap& tx, int gridRows, const EditRange& range, const Bitmap& pic, const TextureCut& rect) {
  const int left = kTextureCellPixels * range.i0, top = kTextureCellPixels * (gridRows - 1 - range.j1);
  const int w = kTextureCellPixels * (range.i1 - range.i0), h = kTextureCellPixels * (range.j1 - range.j0);
  if (w <= 0 || h <= 0 || left < 0 || top < 0 || left + w > tx.Width() || top + h > tx.Height()) return;
  Bitmap cut(rect.cw, rect.ch);
  for (int y = 0; y < rect.ch; ++y)
    std::memcpy(cut.ScanLine(y), pic.Pixel(rect.x0, rect.y0 + y), static_cast<std::size_t>(rect.cw) * 4);
  // A texture ZOLT wrote for this grid has the cells' own size: its pixels
  // come back as they were.
  const Bitmap fitted = rect.cw == w && rect.ch == h ? std::move(cut) : ResampleTo(cut, w, h, rfLanczos3);
  for (int y = 0; y < h; ++y) {
    const std::uint8_t* from = fitted.ScanLine(y);
    std::uint8_t* to = tx.Pixel(left, top + y);
    for (int x = 0; x < w; ++x) std::memcpy(to + 4 * x, from + 4 * x, 3);  // the fourth byte is kept
  }
}

void TextureLoadPicture(Document& doc, int gridColumns, int gridRows, const EditRange& range, const std::string& fileName) {
  try {
    Picture pic;
    LoadPicture(doc, pic, fileName);
    const TextureCut rect = TextureCutRect(pic.Width(), pic.Height(), gridColumns, gridRows, range);
    SourceFromCutOut(doc.textureSource, pic, rect);
    if (doc.images.keepTexture) LayOnCells(doc.images.TextureBitmap, gridRows, range, pic, rect);
    doc.textureKind = TextureKind::Painted;
  } catch (const std::exception& e) {
    throw FileError::Cannot("load the texture", fileName, e.what());
  }
}

}  // namespace zolt
