#include "png_codec.h"

#include <png.h>
#include <zlib.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>
#include <new>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "ansi_text.h"
#include "error.h"
#include "file_util.h"
#include "parallel.h"

namespace zolt {

namespace {

// libpng reports errors through a callback that must not return; it longjmps
// back to the setjmp of the calling function, which then throws. Only plain C
// data lives between the two, so nothing is skipped that needs destroying.
struct PngContext {
  const std::uint8_t* data = nullptr;
  std::size_t size = 0;
  std::size_t pos = 0;
  std::vector<std::uint8_t>* out = nullptr;
  char message[200] = {0};
};

void OnError(png_structp png, png_const_charp msg) {
  auto* ctx = static_cast<PngContext*>(png_get_error_ptr(png));
  std::snprintf(ctx->message, sizeof ctx->message, "%s", msg ? msg : "unknown error");
  png_longjmp(png, 1);
}

void OnWarning(png_structp, png_const_charp) {}

void OnRead(png_structp png, png_bytep dst, png_size_t n) {
  auto* ctx = static_cast<PngContext*>(png_get_io_ptr(png));
  if (n > ctx->size - ctx->pos) png_error(png, "the file ends early");
  std::memcpy(dst, ctx->data + ctx->pos, n);
  ctx->pos += n;
}

void OnWrite(png_structp png, png_bytep src, png_size_t n) {
  auto* ctx = static_cast<PngContext*>(png_get_io_ptr(png));
  ctx->out->insert(ctx->out->end(), src, src + n);
}

void OnFlush(png_structp) {}

void EncodeThroughLibpng(const Bitmap& bitmap, const std::string& author, bool withAlpha,
                         std::vector<std::uint8_t>& out, bool headerOnly);

// ---- The banded encoder ----
//
//   zlib stream:  78 01 | band 0 ... sync | band 1 ... sync | ... | last band ... final | Adler-32
//   file:         signature IHDR tEXt | IDAT(78 01 + band 0) | IDAT(band 1) | ... | IDAT(last + Adler) | IEND
//
// A band is the filtered rows y0 .. y1 - 1 deflated as raw deflate data
// (level 9, run-length matching, as libpng is set up); each band but the last
// ends with an empty stored block, which puts it on a byte boundary without
// ending the stream, and the last one with the final block. The bands refer
// to no earlier band's bytes, so they are deflated independently; the
// filters do read the row above the band, which is the picture's own.

constexpr std::size_t kBandBytes = std::size_t{1} << 20;  // filtered bytes per band, about

// One row as the file stores it: red, green, blue (and alpha).
void FileRow(const Bitmap& bitmap, int y, bool withAlpha, std::uint8_t* dst) {
  const std::uint8_t* s = bitmap.ScanLine(y);
  const int w = bitmap.Width();
  if (withAlpha) {
    for (int x = 0; x < w; ++x, s += 4, dst += 4) {
      dst[0] = s[2];
      dst[1] = s[1];
      dst[2] = s[0];
      dst[3] = s[3];
    }
  } else {
    for (int x = 0; x < w; ++x, s += 4, dst += 3) {
      dst[0] = s[2];
      dst[1] = s[1];
      dst[2] = s[0];
    }
  }
}

// A filtered byte's weight in libpng's choice: its distance from 0 as a
// signed byte.
inline unsigned Weight(std::uint8_t v) { return v < 128 ? v : 256u - v; }

// Filters row `cur` (above it `prev`, zeros over the first row) into out:
// the filter's type byte, then the row. libpng's choice among Up, Average and
// Paeth: the least sum of weights, the earlier filter on a tie; a picture one
// row high takes None, one pixel wide Up.
class RowFilter {
 public:
  RowFilter(std::size_t rowBytes, int bpp, int w, int h) : n_(rowBytes), bpp_(bpp), w_(w), h_(h), avg_(rowBytes + 1),
                                                            paeth_(rowBytes + 1) {}

  void Filter(const std::uint8_t* prev, const std::uint8_t* cur, std::uint8_t* out) {
    const std::size_t n = n_, bpp = static_cast<std::size_t>(bpp_);
    if (h_ == 1) {
      out[0] = 0;
      std::memcpy(out + 1, cur, n);
      return;
    }
    std::uint8_t* up = out + 1;
    std::uint8_t* avg = avg_.data() + 1;
    std::uint8_t* paeth = paeth_.data() + 1;
    unsigned sumUp = 0, sumAvg = 0, sumPaeth = 0;
    for (std::size_t i = 0; i < bpp; ++i) {
      up[i] = static_cast<std::uint8_t>(cur[i] - prev[i]);
      avg[i] = static_cast<std::uint8_t>(cur[i] - (prev[i] >> 1));
      paeth[i] = up[i];
      sumUp += Weight(up[i]);
      sumAvg += Weight(avg[i]);
      sumPaeth += Weight(paeth[i]);
    }
    std::size_t i = bpp;
#if defined(__SSE2__)
    // Sixteen bytes at a time, the same values as the plain loop below.
    {
      const __m128i zero = _mm_setzero_si128(), one = _mm_set1_epi8(1);
      __m128i sums[3] = {zero, zero, zero};
      // The weight of a filtered byte, min(v, 256 - v), summed per 8 bytes.
      const auto weigh = [&](__m128i v, __m128i& sum) {
        sum = _mm_add_epi64(sum, _mm_sad_epu8(_mm_min_epu8(v, _mm_sub_epi8(zero, v)), zero));
      };
      // Paeth's predictor for eight 16-bit lanes.
      const auto predict = [](__m128i a, __m128i b, __m128i c) {
        const __m128i p = _mm_sub_epi16(b, c), q = _mm_sub_epi16(a, c), pq = _mm_add_epi16(p, q);
        const __m128i pa = _mm_max_epi16(p, _mm_sub_epi16(_mm_setzero_si128(), p));
        const __m128i pb = _mm_max_epi16(q, _mm_sub_epi16(_mm_setzero_si128(), q));
        const __m128i pc = _mm_max_epi16(pq, _mm_sub_epi16(_mm_setzero_si128(), pq));
        const __m128i takeA = _mm_andnot_si128(_mm_or_si128(_mm_cmpgt_epi16(pa, pb), _mm_cmpgt_epi16(pa, pc)),
                                               _mm_set1_epi16(-1));
        const __m128i takeB = _mm_andnot_si128(_mm_cmpgt_epi16(pb, pc), _mm_set1_epi16(-1));
        const __m128i bc = _mm_or_si128(_mm_and_si128(takeB, b), _mm_andnot_si128(takeB, c));
        return _mm_or_si128(_mm_and_si128(takeA, a), _mm_andnot_si128(takeA, bc));
      };
      for (; i + 16 <= n; i += 16) {
        const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(cur + i));
        const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(cur + i - bpp));
        const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(prev + i));
        const __m128i c = _mm_loadu_si128(reinterpret_cast<const __m128i*>(prev + i - bpp));
        const __m128i vu = _mm_sub_epi8(x, b);
        // (a + b) >> 1 is the rounded-up mean less the lowest bit of a ^ b.
        const __m128i mean = _mm_sub_epi8(_mm_avg_epu8(a, b), _mm_and_si128(_mm_xor_si128(a, b), one));
        const __m128i va = _mm_sub_epi8(x, mean);
        const __m128i lo = predict(_mm_unpacklo_epi8(a, zero), _mm_unpacklo_epi8(b, zero), _mm_unpacklo_epi8(c, zero));
        const __m128i hi = predict(_mm_unpackhi_epi8(a, zero), _mm_unpackhi_epi8(b, zero), _mm_unpackhi_epi8(c, zero));
        const __m128i vp = _mm_sub_epi8(x, _mm_packus_epi16(lo, hi));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(up + i), vu);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(avg + i), va);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(paeth + i), vp);
        weigh(vu, sums[0]);
        weigh(va, sums[1]);
        weigh(vp, sums[2]);
      }
      const auto total = [](__m128i v) {
        return static_cast<unsigned>(_mm_cvtsi128_si32(v)) + static_cast<unsigned>(_mm_cvtsi128_si32(_mm_srli_si128(v, 8)));
      };
      sumUp += total(sums[0]);
      sumAvg += total(sums[1]);
      sumPaeth += total(sums[2]);
    }
#endif
    for (; i < n; ++i) {
      const int a = cur[i - bpp], b = prev[i], c = prev[i - bpp];
      up[i] = static_cast<std::uint8_t>(cur[i] - b);
      avg[i] = static_cast<std::uint8_t>(cur[i] - ((a + b) >> 1));
      const int p = b - c, q = a - c;
      const int pa = p < 0 ? -p : p, pb = q < 0 ? -q : q, pc = p + q < 0 ? -(p + q) : p + q;
      const int pred = (pa <= pb && pa <= pc) ? a : (pb <= pc ? b : c);
      paeth[i] = static_cast<std::uint8_t>(cur[i] - pred);
      sumUp += Weight(up[i]);
      sumAvg += Weight(avg[i]);
      sumPaeth += Weight(paeth[i]);
    }
    out[0] = 2;  // Up
    if (w_ == 1) return;
    unsigned best = sumUp;
    const std::uint8_t* chosen = nullptr;
    if (sumAvg < best) {
      best = sumAvg;
      out[0] = 3;
      chosen = avg;
    }
    if (sumPaeth < best) {
      out[0] = 4;
      chosen = paeth;
    }
    if (chosen != nullptr) std::memcpy(up, chosen, n);
  }

 private:
  std::size_t n_;
  int bpp_, w_, h_;
  std::vector<std::uint8_t> avg_, paeth_;
};

// A growing output buffer whose bytes are not touched before deflate writes
// them (no zero fill: fresh pages are costly).
struct ByteBuffer {
  std::unique_ptr<std::uint8_t[]> data;
  std::size_t size = 0, capacity = 0;
  void Reserve(std::size_t n) {
    if (n <= capacity) return;
    auto bigger = std::make_unique_for_overwrite<std::uint8_t[]>(n);
    if (size > 0) std::memcpy(bigger.get(), data.get(), size);
    data = std::move(bigger);
    capacity = n;
  }
};

struct DeflatedBand {
  ByteBuffer bytes;
  uLong adler = 1;          // Adler-32 of the band's filtered bytes
  uLong crc = 0;            // CRC-32 of the deflated bytes
  std::size_t filtered = 0;  // filtered bytes in the band
};

struct Deflater {
  z_stream z{};
  bool open = false;
  ~Deflater() {
    if (open) deflateEnd(&z);
  }
};

// Runs deflate with `flush` until it has taken all input (and, for Z_FINISH,
// ended the stream; for Z_SYNC_FLUSH, emptied its output), growing the buffer.
void Pump(z_stream& z, int flush, ByteBuffer& out) {
  for (;;) {
    if (out.size == out.capacity) out.Reserve(out.capacity * 2 + 4096);
    z.next_out = out.data.get() + out.size;
    z.avail_out = static_cast<uInt>(std::min<std::size_t>(out.capacity - out.size, 1u << 30));
    const uInt before = z.avail_out;
    const int ret = deflate(&z, flush);
    out.size += before - z.avail_out;
    if (ret == Z_STREAM_ERROR) throw ZoltError("Cannot write the PNG file: the compressor failed.");
    if (flush == Z_FINISH) {
      if (ret == Z_STREAM_END) return;
    } else if (z.avail_in == 0 && z.avail_out > 0) {
      return;
    }
  }
}

void DeflateBand(const Bitmap& bitmap, bool withAlpha, int y0, int y1, bool last, DeflatedBand& band) {
  const int w = bitmap.Width(), h = bitmap.Height();
  const int bpp = withAlpha ? 4 : 3;
  const std::size_t rowBytes = static_cast<std::size_t>(w) * bpp;
  std::vector<std::uint8_t> prev(rowBytes, 0), cur(rowBytes), filtered(rowBytes + 1);
  if (y0 > 0) FileRow(bitmap, y0 - 1, withAlpha, prev.data());
  RowFilter filter(rowBytes, bpp, w, h);
  Deflater d;
  if (deflateInit2(&d.z, 9, Z_DEFLATED, -15, 8, Z_RLE) != Z_OK) throw std::bad_alloc();
  d.open = true;
  band.filtered = (rowBytes + 1) * static_cast<std::size_t>(y1 - y0);
  band.bytes.Reserve(deflateBound(&d.z, static_cast<uLong>(band.filtered)) + 64);
  band.adler = adler32(0, nullptr, 0);
  for (int y = y0; y < y1; ++y) {
    FileRow(bitmap, y, withAlpha, cur.data());
    filter.Filter(prev.data(), cur.data(), filtered.data());
    band.adler = adler32(band.adler, filtered.data(), static_cast<uInt>(filtered.size()));
    d.z.next_in = filtered.data();
    d.z.avail_in = static_cast<uInt>(filtered.size());
    Pump(d.z, Z_NO_FLUSH, band.bytes);
    prev.swap(cur);
  }
  Pump(d.z, last ? Z_FINISH : Z_SYNC_FLUSH, band.bytes);
  band.crc = crc32(0, band.bytes.data.get(), static_cast<uInt>(band.bytes.size));
}

void PutBE32(std::uint8_t* p, std::uint32_t v) {
  p[0] = static_cast<std::uint8_t>(v >> 24);
  p[1] = static_cast<std::uint8_t>(v >> 16);
  p[2] = static_cast<std::uint8_t>(v >> 8);
  p[3] = static_cast<std::uint8_t>(v);
}

struct ReadGuard {
  png_structp png = nullptr;
  png_infop info = nullptr;
  ~ReadGuard() { png_destroy_read_struct(&png, &info, nullptr); }
};

struct WriteGuard {
  png_structp png = nullptr;
  png_infop info = nullptr;
  ~WriteGuard() { png_destroy_write_struct(&png, &info); }
};

// The last text chunk keyed `key`, as UTF-8 (left alone when there is none).
void TakeText(png_structp png, png_infop info, const char* key, std::string& author) {
  png_textp text = nullptr;
  int count = 0;
  png_get_text(png, info, &text, &count);
  for (int k = 0; k < count; ++k) {
    if (text[k].key == nullptr || std::strcmp(text[k].key, key) != 0) continue;
    const bool utf8 = text[k].compression == PNG_ITXT_COMPRESSION_NONE || text[k].compression == PNG_ITXT_COMPRESSION_zTXt;
    const std::string raw = text[k].text ? std::string(text[k].text, text[k].text_length ? text[k].text_length
                                                                                         : (text[k].itxt_length))
                                         : std::string();
    author = utf8 ? raw : AnsiToUtf8(raw);
  }
}

}  // namespace

PngInfo LoadPNGMemory(const std::uint8_t* data, std::size_t size, Bitmap& bitmap, long long maxPixels) {
  PngInfo result;
  PngContext ctx;
  ctx.data = data;
  ctx.size = size;
  Bitmap image;
  std::vector<png_bytep> rows;
  ReadGuard g;
  if (size < 8 || png_sig_cmp(data, 0, 8) != 0) throw ZoltError("It is not a PNG file.");
  auto be32 = [&](std::size_t at) {
    return (static_cast<std::uint32_t>(data[at]) << 24) | (static_cast<std::uint32_t>(data[at + 1]) << 16) |
           (static_cast<std::uint32_t>(data[at + 2]) << 8) | data[at + 3];
  };
  // The header chunk comes first: refuse an oversized picture with a clear
  // message before libpng looks further.
  if (size >= 24 && std::memcmp(data + 12, "IHDR", 4) == 0) CheckPictureSize(be32(16), be32(20), "PNG", maxPixels);
  // Walk the chunks first: one whose length runs past the end of the file is
  // refused here, so libpng never sizes a buffer by a length the file does
  // not hold (it zero-fills its chunk buffers, which costs seconds for a
  // declared gigabyte).
  for (std::size_t pos = 8;;) {
    if (size - pos < 12) throw ZoltError("Broken PNG file: the file ends early.");
    const std::uint32_t len = be32(pos);
    if (len > size - pos - 12) throw ZoltError("Broken PNG file: a chunk runs past the end of the file.");
    const bool end = std::memcmp(data + pos + 4, "IEND", 4) == 0;
    pos += 12 + static_cast<std::size_t>(len);
    if (end) break;
  }
  g.png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &ctx, OnError, OnWarning);
  if (g.png == nullptr) throw ZoltError("Out of memory reading the PNG file.");
  g.info = png_create_info_struct(g.png);
  if (g.info == nullptr) throw ZoltError("Out of memory reading the PNG file.");
  if (setjmp(png_jmpbuf(g.png))) throw ZoltError(std::string("Broken PNG file: ") + ctx.message + ".");

  png_set_read_fn(g.png, &ctx, OnRead);
  png_set_user_limits(g.png, kMaxPictureSide, kMaxPictureSide);
  png_set_chunk_malloc_max(g.png, 16u << 20);
  png_read_info(g.png, g.info);
  png_uint_32 w = 0, h = 0;
  int depth = 0, colorType = 0, interlace = 0;
  png_get_IHDR(g.png, g.info, &w, &h, &depth, &colorType, &interlace, nullptr, nullptr);
  CheckPictureSize(w, h, "PNG", maxPixels);
  result.HasAlpha = (colorType & PNG_COLOR_MASK_ALPHA) != 0 || png_get_valid(g.png, g.info, PNG_INFO_tRNS) != 0;

  // Whatever the file holds becomes 8-bit blue, green, red, alpha.
  png_set_expand(g.png);
  png_set_strip_16(g.png);
  png_set_gray_to_rgb(g.png);
  png_set_bgr(g.png);
  if (!result.HasAlpha) png_set_filler(g.png, 0xFF, PNG_FILLER_AFTER);
  png_set_interlace_handling(g.png);
  png_read_update_info(g.png, g.info);
  if (png_get_rowbytes(g.png, g.info) != static_cast<png_size_t>(w) * 4)
    throw ZoltError("Broken PNG file: unexpected row layout.");

  image.SetSize(static_cast<int>(w), static_cast<int>(h));
  rows.resize(h);
  for (png_uint_32 y = 0; y < h; ++y) rows[y] = image.ScanLine(static_cast<int>(y));
  png_read_image(g.png, rows.data());
  png_read_end(g.png, g.info);
  TakeText(g.png, g.info, "Author", result.Author);
  TakeText(g.png, g.info, "Comment", result.Comment);
  bitmap = std::move(image);
  return result;
}

PngInfo LoadPNGFile(const std::string& fileName, Bitmap& bitmap) {
  const std::vector<std::uint8_t> bytes = ReadFileBytes(fileName);
  return LoadPNGMemory(bytes.data(), bytes.size(), bitmap);
}

std::vector<std::uint8_t> EncodePNG(const Bitmap& bitmap, const std::string& author, bool withAlpha, int threads) {
  std::vector<std::uint8_t> out;
  out.reserve(static_cast<std::size_t>(bitmap.Width()) * bitmap.Height() + 4096);
  EncodePNGInto(bitmap, author, withAlpha, out, threads);
  return out;
}

void EncodePNGInto(const Bitmap& bitmap, const std::string& author, bool withAlpha, std::vector<std::uint8_t>& out,
                   int threads) {
  const int bands = PngBandCount(bitmap.Width(), bitmap.Height(), withAlpha);
  if (bands > 1)
    EncodePNGBands(bitmap, author, withAlpha, bands, threads, out);
  else
    EncodeThroughLibpng(bitmap, author, withAlpha, out, false);
}

namespace {

// The file through libpng, or with headerOnly its signature, header and text
// chunks alone (the rows then follow from the banded encoder).
void EncodeThroughLibpng(const Bitmap& bitmap, const std::string& author, bool withAlpha,
                         std::vector<std::uint8_t>& out, bool headerOnly) {
  const int w = bitmap.Width(), h = bitmap.Height();
  if (w <= 0 || h <= 0) throw ZoltError("Cannot write an empty picture as PNG.");
  out.clear();
  PngContext ctx;
  ctx.out = &out;
  std::string ansiAuthor = Utf8ToAnsi(author);
  std::vector<png_bytep> rows(static_cast<std::size_t>(h));
  std::vector<std::uint8_t> rgb;
  WriteGuard g;
  g.png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &ctx, OnError, OnWarning);
  if (g.png == nullptr) throw ZoltError("Out of memory writing the PNG file.");
  g.info = png_create_info_struct(g.png);
  if (g.info == nullptr) throw ZoltError("Out of memory writing the PNG file.");
  if (!withAlpha && !headerOnly) {
    // Three bytes per pixel: the colour bytes of each pixel.
    rgb.resize(static_cast<std::size_t>(w) * h * 3);
    for (int y = 0; y < h; ++y) {
      const std::uint8_t* s = bitmap.ScanLine(y);
      std::uint8_t* d = rgb.data() + static_cast<std::size_t>(y) * w * 3;
      for (int x = 0; x < w; ++x, s += 4, d += 3) std::memcpy(d, s, 3);
    }
  }
  for (int y = 0; y < h && !headerOnly; ++y)
    rows[static_cast<std::size_t>(y)] =
        withAlpha ? const_cast<png_bytep>(bitmap.ScanLine(y)) : rgb.data() + static_cast<std::size_t>(y) * w * 3;
  if (setjmp(png_jmpbuf(g.png))) throw ZoltError(std::string("Cannot write the PNG file: ") + ctx.message + ".");

  png_set_write_fn(g.png, &ctx, OnWrite, OnFlush);
  png_set_IHDR(g.png, g.info, static_cast<png_uint_32>(w), static_cast<png_uint_32>(h), 8,
               withAlpha ? PNG_COLOR_TYPE_RGBA : PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
               PNG_FILTER_TYPE_DEFAULT);
  // Level 9 with run-length matching only, after the adaptive choice among
  // the Up, Average and Paeth row filters: on textures this gives files about
  // half the size of unfiltered level 9 at the same speed, where full match
  // searching on filtered rows would take several times as long.
  png_set_compression_level(g.png, 9);
  png_set_compression_strategy(g.png, Z_RLE);
  png_set_filter(g.png, PNG_FILTER_TYPE_BASE, PNG_FILTER_UP | PNG_FILTER_AVG | PNG_FILTER_PAETH);
  png_text text{};
  text.compression = PNG_TEXT_COMPRESSION_NONE;
  text.key = const_cast<char*>("Author");
  text.text = ansiAuthor.data();
  text.text_length = ansiAuthor.size();
  png_set_text(g.png, g.info, &text, 1);
  png_write_info(g.png, g.info);
  if (headerOnly) return;
  png_set_bgr(g.png);
  png_write_image(g.png, rows.data());
  png_write_end(g.png, g.info);
}

}  // namespace

void SavePNGFile(const std::string& fileName, const Bitmap& bitmap, const std::string& author, bool withAlpha) {
  WriteFileAtomic(fileName, EncodePNG(bitmap, author, withAlpha));
}

int PngBandCount(int w, int h, bool withAlpha) {
  if (w <= 0 || h <= 0) return 1;
  const std::size_t filtered = (static_cast<std::size_t>(w) * (withAlpha ? 4 : 3) + 1) * static_cast<std::size_t>(h);
  return static_cast<int>(std::clamp<std::size_t>(filtered / kBandBytes, 1, static_cast<std::size_t>(h)));
}

void EncodePNGBands(const Bitmap& bitmap, const std::string& author, bool withAlpha, int bands, int threads,
                    std::vector<std::uint8_t>& out) {
  const int h = bitmap.Height();
  if (bitmap.Width() <= 0 || h <= 0) throw ZoltError("Cannot write an empty picture as PNG.");
  bands = std::clamp(bands, 1, h);
  std::vector<DeflatedBand> done(static_cast<std::size_t>(bands));
  // Band k holds rows h k / bands .. h (k + 1) / bands - 1.
  auto firstRow = [&](int k) { return static_cast<int>(static_cast<long long>(h) * k / bands); };
  ParallelFor(bands, WorkerCount(threads), [&](int k) {
    DeflateBand(bitmap, withAlpha, firstRow(k), firstRow(k + 1), k == bands - 1, done[static_cast<std::size_t>(k)]);
  });

  EncodeThroughLibpng(bitmap, author, withAlpha, out, true);
  static constexpr std::uint8_t kStreamHeader[2] = {0x78, 0x01};  // deflate, 32 KiB window, no preset dictionary
  static constexpr std::uint8_t kIdat[4] = {'I', 'D', 'A', 'T'};
  static constexpr std::uint8_t kIend[12] = {0, 0, 0, 0, 'I', 'E', 'N', 'D', 0xAE, 0x42, 0x60, 0x82};
  std::size_t total = out.size() + sizeof kStreamHeader + 4 + sizeof kIend;
  uLong adler = adler32(0, nullptr, 0);
  for (const DeflatedBand& b : done) {
    total += 12 + b.bytes.size;
    adler = adler32_combine(adler, b.adler, static_cast<z_off_t>(b.filtered));
  }
  std::uint8_t adlerBytes[4];
  PutBE32(adlerBytes, static_cast<std::uint32_t>(adler));
  out.reserve(total);
  for (int k = 0; k < bands; ++k) {
    const DeflatedBand& b = done[static_cast<std::size_t>(k)];
    const bool first = k == 0, last = k == bands - 1;
    const std::size_t length = b.bytes.size + (first ? sizeof kStreamHeader : 0) + (last ? 4 : 0);
    if (length > 0x7FFFFFFFu) throw ZoltError("Cannot write the PNG file: a band is too large.");
    std::uint8_t head[8];
    PutBE32(head, static_cast<std::uint32_t>(length));
    std::memcpy(head + 4, kIdat, 4);
    uLong crc = crc32(0, kIdat, 4);
    out.insert(out.end(), head, head + 8);
    if (first) {
      out.insert(out.end(), kStreamHeader, kStreamHeader + sizeof kStreamHeader);
      crc = crc32(crc, kStreamHeader, sizeof kStreamHeader);
    }
    out.insert(out.end(), b.bytes.data.get(), b.bytes.data.get() + b.bytes.size);
    crc = crc32_combine(crc, b.crc, static_cast<z_off_t>(b.bytes.size));
    if (last) {
      out.insert(out.end(), adlerBytes, adlerBytes + 4);
      crc = crc32(crc, adlerBytes, 4);
    }
    std::uint8_t tail[4];
    PutBE32(tail, static_cast<std::uint32_t>(crc));
    out.insert(out.end(), tail, tail + 4);
  }
  out.insert(out.end(), kIend, kIend + sizeof kIend);
}

void AddPNGText(std::vector<std::uint8_t>& png, const std::string& key, const std::string& text) {
  // signature (8) | IHDR: length, type, 13 bytes, CRC (25) | the new chunk ...
  constexpr std::size_t kAfterHeader = 8 + 25;
  static constexpr std::uint8_t kIhdr[4] = {'I', 'H', 'D', 'R'};
  if (png.size() < kAfterHeader || std::memcmp(png.data() + 12, kIhdr, 4) != 0)
    throw ZoltError("Cannot add a text to the PNG data: it has no header chunk.");
  if (key.empty() || key.size() > 79) throw ZoltError("A PNG text key has 1 to 79 letters.");
  const std::string ansi = Utf8ToAnsi(text);
  std::vector<std::uint8_t> chunk(4);
  PutBE32(chunk.data(), static_cast<std::uint32_t>(key.size() + 1 + ansi.size()));
  chunk.insert(chunk.end(), {'t', 'E', 'X', 't'});
  chunk.insert(chunk.end(), key.begin(), key.end());
  chunk.push_back(0);
  chunk.insert(chunk.end(), ansi.begin(), ansi.end());
  std::uint8_t crc[4];
  PutBE32(crc, static_cast<std::uint32_t>(crc32(0, chunk.data() + 4, static_cast<uInt>(chunk.size() - 4))));
  chunk.insert(chunk.end(), crc, crc + 4);
  png.insert(png.begin() + kAfterHeader, chunk.begin(), chunk.end());
}

}  // namespace zolt
