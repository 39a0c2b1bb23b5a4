/*
 * Decodes BMP files held in memory into 32-bit pixels packed as 0xAARRGGBB, and writes pictures
 * back as 32-bit BMP. Loading goes through one ByteReader in file order: headers, masks, size
 * check, palette, then pixels, which DecodeRle unpacks for run-length files and a row loop for the
 * others. The caller's bitmap is replaced only once decoding has succeeded, so a file that throws
 * leaves it as it was.
 */
#include "bmp_codec.h"

#include <algorithm>
#include <bit>
#include <cstring>

#include "byte_reader.h"
#include "error.h"
#include "file_util.h"

namespace zolt {

namespace {

constexpr std::uint32_t kBiRgb = 0, kBiRle8 = 1, kBiRle4 = 2, kBiBitfields = 3, kBiAlphaBitfields = 6;

// Run-length encoded 8- or 4-bit pixels (ImageMagick's default for palette
// files). Pixels the codes skip keep palette colour 0; codes that reach past
// a row end are clipped to the row (the column stops at w, however many
// codes push it on).
void DecodeRle(ByteReader& in, int bpp, int w, int h, bool topDown, const std::uint32_t* palette, Bitmap& out) {
  out.Fill(static_cast<std::uint8_t>(palette[0]), static_cast<std::uint8_t>(palette[0] >> 8),
           static_cast<std::uint8_t>(palette[0] >> 16), 255);
  int x = 0, r = 0;
  auto put = [&](unsigned index) {
    if (x >= w) return;
    auto* d = reinterpret_cast<std::uint32_t*>(out.ScanLine(topDown ? r : h - 1 - r));
    d[x++] = palette[index & 0xFF];
  };
  // The row is checked only here, before each code. A move code may push r past h, and the loop
  // then ends before put works out a row from it. Each pass takes at least two bytes, so data
  // without an end code runs into the reader's error and cannot loop forever.
  while (r < h) {
    const unsigned count = in.U8(), value = in.U8();
    if (count > 0) {
      for (unsigned k = 0; k < count && x < w; ++k)
        put(bpp == 8 ? value : (k % 2 == 0 ? value >> 4 : value & 0x0F));
    } else if (value == 0) {  // end of line
      x = 0;
      ++r;
    } else if (value == 1) {  // end of bitmap
      break;
    } else if (value == 2) {  // move right and up
      x = std::min(w, x + in.U8());
      r += in.U8();
    } else {  // value literal pixels, padded to a 16-bit boundary
      // Three 4-bit pixels need 2 bytes; five need 3 and a padding byte, so 4 are taken. Take
      // checks the whole run before any pixel of it is read.
      const std::size_t bytes = bpp == 8 ? value : (value + 1) / 2;
      const std::uint8_t* p = in.Take(bytes + (bytes & 1));
      for (unsigned k = 0; k < value; ++k) put(bpp == 8 ? p[k] : (k % 2 == 0 ? p[k / 2] >> 4 : p[k / 2] & 0x0F));
    }
  }
}

// One colour channel described by a bit mask, scaled to 0..255.
struct Channel {
  std::uint32_t mask = 0;
  int shift = 0;
  // The largest value the masked bits can have once shifted down. It is 64 bits wide so that the
  // product with 255 in Get cannot overflow, even for a mask of all 32 bits.
  std::uint64_t max = 0;

  explicit Channel(std::uint32_t m = 0) : mask(m) {
    if (m == 0) return;
    shift = std::countr_zero(m);
    max = m >> shift;
  }
  std::uint8_t Get(std::uint32_t v, std::uint8_t none) const {
    // A channel without a mask takes the caller's default; this also keeps the division below from
    // dividing by a max of 0.
    if (mask == 0) return none;
    const std::uint64_t c = (v & mask) >> shift;
    // Adding half of max rounds to the nearest value: mask 0x7C00 has max 31, and 16 gives (4080 +
    // 15) / 31 = 132. A mask with gaps stays within 255 too, because c is never larger than max.
    return static_cast<std::uint8_t>((c * 255 + max / 2) / max);
  }
};

[[noreturn]] void Bad(const std::string& what) { throw ZoltError("Unsupported or broken BMP file: " + what + "."); }

}  // namespace

bool LoadBMPMemory(const std::uint8_t* data, std::size_t size, Bitmap& bitmap, long long maxPixels) {
  ByteReader in(data, size, "The BMP file");
  if (size < 2 || data[0] != 'B' || data[1] != 'M') throw ZoltError("It is not a BMP file.");
  // Passes over the signature, the declared file size and the reserved fields; the bounds come
  // from the real size of the data.
  in.Skip(10);
  const std::uint32_t offBits = in.U32LE();
  const std::size_t infoStart = in.Pos();
  const std::uint32_t infoSize = in.U32LE();
  long long w = 0, h = 0;
  int bpp = 0;
  std::uint32_t compression = kBiRgb, colorsUsed = 0;
  std::uint32_t masks[4] = {0, 0, 0, 0};
  bool haveMasks = false;
  bool core = false;
  // The core header has unsigned 16-bit sizes, so its rows are always bottom-up, and its palette
  // entries have 3 bytes instead of 4.
  if (infoSize == 12) {
    core = true;
    w = in.U16LE();
    h = in.U16LE();
    in.U16LE();  // planes
    bpp = in.U16LE();
  } else if (infoSize >= 40 && infoSize <= 1024) {
    // Both sizes are signed, and a negative height means that the top row is stored first. The
    // 64-bit variables let even -2147483648 be negated further down.
    w = static_cast<std::int32_t>(in.U32LE());
    h = static_cast<std::int32_t>(in.U32LE());
    in.U16LE();  // planes
    bpp = in.U16LE();
    compression = in.U32LE();
    in.Skip(12);  // image size, resolution
    colorsUsed = in.U32LE();
    in.U32LE();  // important colours
    if (infoSize >= 52) {
      // Version 2 and later headers carry the masks themselves.
      const int n = infoSize >= 56 ? 4 : 3;
      for (int k = 0; k < n; ++k) masks[k] = in.U32LE();
      haveMasks = true;
    }
  } else {
    Bad("unknown header size " + std::to_string(infoSize));
  }
  // Jumps over header fields that were not read, such as the colour space data of version 4. After
  // a 40-byte header the position is already right, and bit field masks, if there are any, come
  // next.
  in.Seek(infoStart + infoSize);
  if (compression == kBiBitfields || compression == kBiAlphaBitfields) {
    if (bpp != 16 && bpp != 32) Bad("bit fields with " + std::to_string(bpp) + " bits per pixel");
    if (!haveMasks) {
      const int n = compression == kBiAlphaBitfields ? 4 : 3;
      for (int k = 0; k < n; ++k) masks[k] = in.U32LE();
    }
  } else if ((compression == kBiRle8 && bpp != 8) || (compression == kBiRle4 && bpp != 4)) {
    Bad("compression " + std::to_string(compression) + " with " + std::to_string(bpp) + " bits per pixel");
  } else if (compression != kBiRgb && compression != kBiRle8 && compression != kBiRle4) {
    Bad("compression " + std::to_string(compression) + " (only uncompressed files and bit fields are read)");
  }
  if (bpp != 1 && bpp != 4 && bpp != 8 && bpp != 16 && bpp != 24 && bpp != 32)
    Bad(std::to_string(bpp) + " bits per pixel");
  const bool topDown = h < 0;
  if (topDown) h = -h;
  // The check comes after the height has lost its sign and before the size is used for row
  // arithmetic and allocation.
  CheckPictureSize(w, h, "BMP", maxPixels);

  // The palette: up to 2^bpp entries; missing entries are black.
  std::uint32_t palette[256];
  for (std::uint32_t& c : palette) c = 0xFF000000u;
  if (bpp <= 8) {
    const std::uint32_t maxColors = 1u << bpp;
    const std::uint32_t n = colorsUsed == 0 || colorsUsed > maxColors ? maxColors : colorsUsed;
    const std::size_t entry = core ? 3 : 4;
    // Some writers give fewer entries than they declare: read what lies before the pixels.
    std::size_t avail = in.Left() / entry;
    if (offBits > in.Pos()) avail = std::min<std::size_t>(avail, (offBits - in.Pos()) / entry);
    for (std::uint32_t k = 0; k < n && k < avail; ++k) {
      const std::uint8_t* p = in.Take(entry);
      palette[k] = 0xFF000000u | (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[1]) << 8) | p[0];
    }
  }
  // An offset of 0 is taken to mean that the pixels follow the palette directly.
  const std::size_t pixelStart = offBits != 0 ? offBits : in.Pos();
  // Rows are padded to a multiple of 4 bytes. Five 4-bit pixels are 20 bits, so the stride is 51 /
  // 32 * 4 = 4, while lastRow below is 27 / 8 = 3.
  const std::size_t stride = (static_cast<std::size_t>(w) * bpp + 31) / 32 * 4;
  in.Seek(pixelStart);
  if (compression == kBiRle8 || compression == kBiRle4) {
    Bitmap out(static_cast<int>(w), static_cast<int>(h));
    DecodeRle(in, bpp, static_cast<int>(w), static_cast<int>(h), topDown, palette, out);
    bitmap = std::move(out);
    return false;
  }
  // The last row needs only its pixels, not its padding.
  const std::size_t lastRow = (static_cast<std::size_t>(w) * bpp + 7) / 8;
  // The row loop reads through plain pointers, so this is its bounds check. It needs h to be at
  // least 1, as h - 1 would wrap around for 0.
  if (in.Left() < stride * static_cast<std::size_t>(h - 1) + lastRow) in.Fail();

  // Plain files have fixed layouts, 5 bits per colour in 16-bit pixels, and these replace masks
  // that a longer header may have supplied.
  if (bpp == 16 && compression == kBiRgb) masks[0] = 0x7C00, masks[1] = 0x03E0, masks[2] = 0x001F, masks[3] = 0;
  if (bpp == 32 && compression == kBiRgb) masks[0] = 0xFF0000, masks[1] = 0xFF00, masks[2] = 0xFF, masks[3] = 0xFF000000u;
  const Channel red(masks[0]), green(masks[1]), blue(masks[2]), alpha(masks[3]);
  // Only 16- and 32-bit pixels have room for alpha: a 24-bit file may still
  // carry an alpha mask in its header (ImageMagick writes one).
  bool hasAlpha = (bpp == 16 || bpp == 32) && masks[3] != 0;

  Bitmap out(static_cast<int>(w), static_cast<int>(h));
  const std::uint8_t* base = data + pixelStart;
  // Collects the alpha bits of all pixels, so a single nonzero one anywhere is enough to keep the
  // alpha.
  std::uint32_t alphaSeen = 0;
  for (long long r = 0; r < h; ++r) {
    const std::uint8_t* s = base + stride * static_cast<std::size_t>(r);
    auto* d = reinterpret_cast<std::uint32_t*>(out.ScanLine(static_cast<int>(topDown ? r : h - 1 - r)));
    switch (bpp) {
      case 1:
      case 4:
      case 8: {
        const int perByte = 8 / bpp;
        const unsigned mask = (1u << bpp) - 1;
        for (long long x = 0; x < w; ++x) {
          const unsigned byte = s[x / perByte];
          // The leftmost pixel sits in the highest bits: with 4 bits per pixel, x = 0 shifts by 4
          // and x = 1 by 0.
          const int shiftBits = (perByte - 1 - static_cast<int>(x % perByte)) * bpp;
          d[x] = palette[(byte >> shiftBits) & mask];
        }
        break;
      }
      case 24:
        for (long long x = 0; x < w; ++x, s += 3)
          d[x] = 0xFF000000u | (static_cast<std::uint32_t>(s[2]) << 16) | (static_cast<std::uint32_t>(s[1]) << 8) | s[0];
        break;
      default:
        for (long long x = 0; x < w; ++x) {
          const std::uint32_t v = bpp == 16 ? static_cast<std::uint32_t>(s[x * 2] | (s[x * 2 + 1] << 8))
                                            : static_cast<std::uint32_t>(s[x * 4]) | (static_cast<std::uint32_t>(s[x * 4 + 1]) << 8) |
                                                  (static_cast<std::uint32_t>(s[x * 4 + 2]) << 16) |
                                                  (static_cast<std::uint32_t>(s[x * 4 + 3]) << 24);
          const std::uint8_t a = alpha.Get(v, 255);
          alphaSeen |= v & masks[3];
          d[x] = (static_cast<std::uint32_t>(a) << 24) | (static_cast<std::uint32_t>(red.Get(v, 0)) << 16) |
                 (static_cast<std::uint32_t>(green.Get(v, 0)) << 8) | blue.Get(v, 0);
        }
        break;
    }
  }
  // A plain 32-bit file with every fourth byte zero means opaque pixels.
  if (bpp == 32 && compression == kBiRgb && alphaSeen == 0) {
    hasAlpha = false;
    for (int y = 0; y < out.Height(); ++y)
      for (int x = 0; x < out.Width(); ++x) out.Pixel(x, y)[3] = 255;
  }
  bitmap = std::move(out);
  return hasAlpha;
}

bool LoadBMPFile(const std::string& fileName, Bitmap& bitmap) {
  const std::vector<std::uint8_t> bytes = ReadFileBytes(fileName);
  return LoadBMPMemory(bytes.data(), bytes.size(), bitmap);
}

// The pixels start at byte 122, after 14 bytes of file header and 108 of picture header. Four
// bytes per pixel need no row padding, so a 2 by 2 picture takes 122 + 16 = 138 bytes.
std::vector<std::uint8_t> EncodeBMP(const Bitmap& bitmap, bool withAlpha) {
  const int w = bitmap.Width(), h = bitmap.Height();
  if (w <= 0 || h <= 0) throw ZoltError("Cannot write an empty picture as BMP.");
  const std::uint32_t pixelBytes = static_cast<std::uint32_t>(w) * static_cast<std::uint32_t>(h) * 4;
  std::vector<std::uint8_t> out;
  out.reserve(14 + 108 + pixelBytes);
  out.push_back('B');
  out.push_back('M');
  PutU32LE(out, 14 + 108 + pixelBytes);
  PutU32LE(out, 0);
  PutU32LE(out, 14 + 108);
  PutU32LE(out, 108);  // version 4 header
  PutU32LE(out, static_cast<std::uint32_t>(w));
  PutU32LE(out, static_cast<std::uint32_t>(h));  // bottom-up
  PutU16LE(out, 1);
  PutU16LE(out, 32);
  PutU32LE(out, kBiBitfields);
  PutU32LE(out, pixelBytes);
  PutU32LE(out, 2835);  // 72 dots per inch
  PutU32LE(out, 2835);
  PutU32LE(out, 0);
  PutU32LE(out, 0);
  PutU32LE(out, 0x00FF0000);
  PutU32LE(out, 0x0000FF00);
  PutU32LE(out, 0x000000FF);
  // This mask is what LoadBMPMemory bases its answer on, so the alpha flag survives a round trip
  // even if every alpha value is 0.
  PutU32LE(out, withAlpha ? 0xFF000000u : 0);
  PutU32LE(out, 0x73524742);  // 'sRGB'
  // The fields since the header size make 60 bytes, and these 48 complete the 108; the pixel
  // offset written above depends on it.
  out.insert(out.end(), 36 + 12, 0);  // end points, gamma
  for (int y = h - 1; y >= 0; --y) {
    const std::uint8_t* s = bitmap.ScanLine(y);
    if (withAlpha) {
      out.insert(out.end(), s, s + static_cast<std::size_t>(w) * 4);
    } else {
      // The alpha of the picture is dropped here; with no alpha mask the reader gives these pixels
      // 255.
      for (int x = 0; x < w; ++x, s += 4) out.insert(out.end(), {s[0], s[1], s[2], 0});
    }
  }
  return out;
}

void SaveBMPFile(const std::string& fileName, const Bitmap& bitmap, bool withAlpha) {
  WriteFileAtomic(fileName, EncodeBMP(bitmap, withAlpha));
}

}  // namespace zolt
