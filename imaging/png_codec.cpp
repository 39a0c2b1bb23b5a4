#include "png_codec.h"

#include <png.h>
#include <zlib.h>

#include <cstdio>
#include <cstring>

#include "ansi_text.h"
#include "error.h"
#include "file_util.h"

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

void TakeAuthor(png_structp png, png_infop info, std::string& author) {
  png_textp text = nullptr;
  int count = 0;
  png_get_text(png, info, &text, &count);
  for (int k = 0; k < count; ++k) {
    if (text[k].key == nullptr || std::strcmp(text[k].key, "Author") != 0) continue;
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
  TakeAuthor(g.png, g.info, result.Author);
  bitmap = std::move(image);
  return result;
}

PngInfo LoadPNGFile(const std::string& fileName, Bitmap& bitmap) {
  const std::vector<std::uint8_t> bytes = ReadFileBytes(fileName);
  return LoadPNGMemory(bytes.data(), bytes.size(), bitmap);
}

std::vector<std::uint8_t> EncodePNG(const Bitmap& bitmap, const std::string& author, bool withAlpha) {
  std::vector<std::uint8_t> out;
  out.reserve(static_cast<std::size_t>(bitmap.Width()) * bitmap.Height() + 4096);
  EncodePNGInto(bitmap, author, withAlpha, out);
  return out;
}

void EncodePNGInto(const Bitmap& bitmap, const std::string& author, bool withAlpha, std::vector<std::uint8_t>& out) {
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
  if (!withAlpha) {
    // Three bytes per pixel: the colour bytes of each pixel.
    rgb.resize(static_cast<std::size_t>(w) * h * 3);
    for (int y = 0; y < h; ++y) {
      const std::uint8_t* s = bitmap.ScanLine(y);
      std::uint8_t* d = rgb.data() + static_cast<std::size_t>(y) * w * 3;
      for (int x = 0; x < w; ++x, s += 4, d += 3) std::memcpy(d, s, 3);
    }
  }
  for (int y = 0; y < h; ++y)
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
  png_set_bgr(g.png);
  png_write_image(g.png, rows.data());
  png_write_end(g.png, g.info);
}

void SavePNGFile(const std::string& fileName, const Bitmap& bitmap, const std::string& author, bool withAlpha) {
  WriteFileAtomic(fileName, EncodePNG(bitmap, author, withAlpha));
}

}  // namespace zolt
