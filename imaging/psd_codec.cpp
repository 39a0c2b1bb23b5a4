/*
 * Converts between PSD files and the 32-bit blue-green-red-alpha bitmap. Loading walks the file
 * front to back: header, sections that are skipped, then the merged image, one colour plane after
 * another, with each row going through a row buffer into one byte slot of the pixels. Writing
 * appends everything to a single vector; lengths not yet known are first stored as zeros and
 * patched by PutBE once the data behind them exists. PackBits and UnpackBits work on one row at a
 * time, and packets do not cross rows.
 */
#include "psd_codec.h"

#include <cstring>

#include "byte_reader.h"
#include "error.h"
#include "file_util.h"

namespace zolt {

namespace {

enum { kModeBitmap = 0, kModeGrey = 1, kModeRGB = 3 };
constexpr int kMaxPSDSide = 30000;

// Overwrites bytes that must already exist in out, last byte first: 0x0102 in 2 bytes puts 2 at at
// + 1, then 1 at at. Higher bits that do not fit are dropped.
void PutBE(std::vector<std::uint8_t>& out, std::size_t at, std::uint32_t v, int bytes) {
  for (int k = bytes - 1; k >= 0; --k, v >>= 8) out[at + static_cast<std::size_t>(k)] = static_cast<std::uint8_t>(v);
}

}  // namespace

// The loop ends when dst is full, so source bytes left over after that are ignored.
void UnpackBits(const std::uint8_t* src, std::size_t srcSize, std::uint8_t* dst, std::size_t n) {
  std::size_t i = 0, o = 0;
  while (o < n) {
    if (i >= srcSize) throw ZoltError("A PackBits row of the PSD file ends early.");
    const std::uint8_t h = src[i++];
    // A literal packet: header h is followed by h + 1 bytes to copy, so 2 announces 3 bytes.
    if (h < 128) {
      const std::size_t len = static_cast<std::size_t>(h) + 1;
      // Both limits are compared with what remains, which cannot wrap because o < n and i <=
      // srcSize hold here.
      if (len > n - o) throw ZoltError("A PackBits row of the PSD file overruns its width.");
      if (len > srcSize - i) throw ZoltError("A PackBits row of the PSD file ends early.");
      std::memcpy(dst + o, src + i, len);
      i += len;
      o += len;
    } else if (h > 128) {
      // A repeat packet: 254 gives 257 - 254 = 3 copies of the next byte, and 129 gives the
      // longest run, 128.
      const std::size_t len = 257 - static_cast<std::size_t>(h);
      if (len > n - o) throw ZoltError("A PackBits row of the PSD file overruns its width.");
      if (i >= srcSize) throw ZoltError("A PackBits row of the PSD file ends early.");
      std::memset(dst + o, src[i++], len);
      o += len;
    }
    // 128: no operation.
  }
}

// Bytes from s up to p are literals waiting to be written. The row A A A A A B gives the run
// packet 252, A, after which s = p = 5, and the final flush adds 0, B.
void PackBits(const std::uint8_t* row, std::size_t n, std::vector<std::uint8_t>& out) {
  std::size_t p = 0, s = 0;
  auto flushLiteral = [&](std::size_t end) {
    if (end > s) {
      out.push_back(static_cast<std::uint8_t>(end - s - 1));
      out.insert(out.end(), row + s, row + end);
    }
  };
  while (p < n) {
    std::size_t run = 1;
    while (run < 128 && p + run < n && row[p + run] == row[p]) ++run;
    // A run packet costs 2 bytes and reopening a literal costs a third, so a run of three between
    // literals would save nothing and stays in the literal.
    if (run >= 4) {
      flushLiteral(p);
      out.push_back(static_cast<std::uint8_t>(257 - run));  // 1 - run as a signed byte
      out.push_back(row[p]);
      p += run;
      s = p;
    } else if (p - s == 128) {
      // A literal packet holds at most 128 bytes. p stays where it is, so the next pass looks at
      // the same byte again with an empty literal.
      flushLiteral(p);
      s = p;
    } else {
      ++p;
    }
  }
  flushLiteral(n);
}

// Every check on the header and the data size comes before the image is allocated, so a short file
// cannot demand a large picture.
void LoadPSDMemory(const std::uint8_t* data, std::size_t size, Bitmap& bitmap, long long maxPixels) {
  ByteReader in(data, size, "The PSD file");
  // The fixed header takes 26 bytes; testing this first also keeps the signature comparison inside
  // the data.
  if (size < 26) throw ZoltError("It is not a PSD file.");
  if (std::memcmp(data, "8BPS", 4) != 0) throw ZoltError("It is not a PSD file.");
  in.Skip(4);
  PsdFile f;
  const std::uint16_t version = in.U16BE();
  in.Skip(6);
  f.Channels = in.U16BE();
  // Height is stored before width.
  f.Height = static_cast<std::int32_t>(in.U32BE());
  f.Width = static_cast<std::int32_t>(in.U32BE());
  f.Depth = in.U16BE();
  f.ColorMode = in.U16BE();
  if (version != 1) throw ZoltError("Unsupported PSD file: version " + std::to_string(version) + ".");
  const bool modeOk = (f.ColorMode == kModeBitmap && f.Depth == 1) ||
                      ((f.ColorMode == kModeGrey || f.ColorMode == kModeRGB) && f.Depth == 8);
  if (!modeOk)
    throw ZoltError("Unsupported PSD file: colour mode " + std::to_string(f.ColorMode) + " with depth " +
                    std::to_string(f.Depth) + " (8-bit RGB, 8-bit grey and 1-bit bitmap files are read).");
  if (f.Channels == 0) throw ZoltError("Unsupported PSD file: no channels.");
  const std::uint32_t colourData = in.U32BE();
  if (colourData != 0) throw ZoltError("Unsupported PSD file: it has colour mode data.");
  CheckPictureSize(f.Width, f.Height, "PSD", maxPixels);

  in.Skip(in.U32BE());  // image resources
  const std::uint32_t layers = in.U32BE();
  in.Skip(layers);      // layer and mask information: only the merged image is read
  const std::uint16_t compression = in.U16BE();
  if (compression > 1)
    throw ZoltError("Unsupported PSD file: image data compression " + std::to_string(compression) + ".");

  const std::size_t w = static_cast<std::size_t>(f.Width), h = static_cast<std::size_t>(f.Height);
  // Bits rounded up to whole bytes: 10 pixels take (10 + 7) / 8 = 2 bytes at depth 1 and 10 bytes
  // at depth 8.
  const std::size_t rowLen = (w * f.Depth + 7) / 8;
  const std::size_t rowsInAll = static_cast<std::size_t>(f.Channels) * h;
  const std::uint8_t* counts = nullptr;
  if (compression == 1) {
    // The table of 16-bit packed row lengths covers all channels, including those skipped later,
    // and stands before the first packed row.
    counts = in.Take(rowsInAll * 2);
    // Each row needs at least one packet header and byte for every 128 bytes.
    if (in.Left() / 2 < rowsInAll * ((rowLen + 127) / 128)) in.Fail();
  } else if (in.Left() / rowLen < rowsInAll) {
    // Dividing the bytes left by the row length avoids a product that could overflow.
    in.Fail();
  }

  Bitmap image(f.Width, f.Height);
  // Opaque black is the starting point: a file without an alpha channel stays at alpha 255, and an
  // absent colour channel stays 0.
  image.Fill(0, 0, 0, 255);
  std::vector<std::uint8_t> row(rowLen);
  for (std::size_t c = 0; c < f.Channels; ++c) {
    // Channel c goes into byte slot: red 2, green 1, blue 0, alpha 3. A grey
    // file's second channel is its transparency. Other channels are skipped.
    int slot = -1;
    if (f.ColorMode == kModeRGB && c < 4) slot = c == 3 ? 3 : 2 - static_cast<int>(c);
    if (f.ColorMode == kModeGrey && c < 2) slot = c == 1 ? 3 : 0;
    if (f.ColorMode == kModeBitmap && c == 0) slot = 0;
    for (std::size_t y = 0; y < h; ++y) {
      if (compression == 1) {
        // Lengths are big-endian and ordered by channel, then row: with h = 100, row 5 of channel
        // 1 is at byte (100 + 5) * 2 = 210.
        const std::size_t k = (c * h + y) * 2;
        const std::size_t n = (static_cast<std::size_t>(counts[k]) << 8) | counts[k + 1];
        const std::uint8_t* src = in.Take(n);
        // The row's bytes are taken before this test, so the reader stays in step even for
        // channels that are not used.
        if (slot < 0) continue;
        UnpackBits(src, n, row.data(), rowLen);
      } else {
        const std::uint8_t* src = in.Take(rowLen);
        if (slot < 0) continue;
        std::memcpy(row.data(), src, rowLen);
      }
      std::uint8_t* d = image.ScanLine(static_cast<int>(y));
      if (f.ColorMode == kModeBitmap) {
        for (std::size_t x = 0; x < w; ++x) {
          // The leftmost pixel is the highest bit and a set bit is black: x = 10 tests 0x20 in
          // row[1].
          const std::uint8_t v = (row[x >> 3] & (0x80 >> (x & 7))) ? 0 : 255;
          d[x * 4] = d[x * 4 + 1] = d[x * 4 + 2] = v;
        }
      } else if (f.ColorMode == kModeGrey && slot == 0) {
        for (std::size_t x = 0; x < w; ++x) d[x * 4] = d[x * 4 + 1] = d[x * 4 + 2] = row[x];
      } else {
        for (std::size_t x = 0; x < w; ++x) d[x * 4 + static_cast<std::size_t>(slot)] = row[x];
      }
    }
  }
  // Any failure has thrown before this point, so the caller's bitmap changes only after a complete
  // decode.
  bitmap = std::move(image);
}

void LoadPSDFile(const std::string& fileName, Bitmap& bitmap) {
  const std::vector<std::uint8_t> bytes = ReadFileBytes(fileName);
  LoadPSDMemory(bytes.data(), bytes.size(), bitmap);
}

// Writes three planes, red, green and blue; the bitmap's alpha is dropped.
std::vector<std::uint8_t> EncodePSD(const Bitmap& bitmap) {
  const int w = bitmap.Width(), h = bitmap.Height();
  if (w <= 0 || h <= 0) throw ZoltError("Cannot write an empty picture as PSD.");
  // The format's own limit; it also keeps every packed row's byte count
  // within the 16 bits of its table entry.
  if (w > kMaxPSDSide || h > kMaxPSDSide)
    throw ZoltError("The picture is too large for a PSD file (at most " + std::to_string(kMaxPSDSide) +
                    " pixels on a side).");
  std::vector<std::uint8_t> out;
  out.insert(out.end(), {'8', 'B', 'P', 'S'});
  PutU16BE(out, 1);
  out.insert(out.end(), 6, 0);
  PutU16BE(out, 3);
  PutU32BE(out, static_cast<std::uint32_t>(h));
  PutU32BE(out, static_cast<std::uint32_t>(w));
  PutU16BE(out, 8);
  PutU16BE(out, kModeRGB);
  PutU32BE(out, 0);  // colour mode data

  // Image resources: one resolution block, 300 pixels per inch.
  const std::size_t resStart = out.size();
  // Placeholder for the section length, patched below when the block is complete.
  PutU32BE(out, 0);
  if (out.size() % 2) out.push_back(0);
  out.insert(out.end(), {'8', 'B', 'I', 'M'});
  PutU16BE(out, 1005);
  PutU16BE(out, 0);  // empty name
  PutU32BE(out, 16);
  // Resolution as 16.16 fixed point: 0x012C is 300 in the upper half.
  PutU32BE(out, 0x012C0000);
  PutU16BE(out, 1);
  PutU16BE(out, 1);
  PutU32BE(out, 0x012C0000);
  PutU16BE(out, 1);
  PutU16BE(out, 1);
  if (out.size() % 2) out.push_back(0);
  // The length leaves out its own 4 bytes: 12 bytes of block header and 16 of data give 28.
  PutBE(out, resStart, static_cast<std::uint32_t>(out.size() - resStart - 4), 4);

  PutU32BE(out, 0);  // layer and mask information
  PutU16BE(out, 1);  // PackBits
  const std::size_t table = out.size();
  // Reserves the row length table, 2 bytes per row and plane; the loop fills each entry once its
  // row is packed.
  out.resize(out.size() + static_cast<std::size_t>(3) * h * 2);
  std::vector<std::uint8_t> row(static_cast<std::size_t>(w));
  for (int c = 0; c < 3; ++c)
    for (int y = 0; y < h; ++y) {
      const std::uint8_t* s = bitmap.ScanLine(y);
      // Pixels are stored blue first, so plane 0 (red) reads byte 2 and plane 2 (blue) byte 0.
      for (int x = 0; x < w; ++x) row[static_cast<std::size_t>(x)] = s[x * 4 + 2 - c];
      const std::size_t before = out.size();
      PackBits(row.data(), row.size(), out);
      PutBE(out, table + (static_cast<std::size_t>(c) * h + y) * 2, static_cast<std::uint32_t>(out.size() - before), 2);
    }
  return out;
}

// The result is true whenever the call returns; failures of the encoding leave as exceptions
// before the file is written.
bool SavePSDFile(const std::string& fileName, const Bitmap& bitmap) {
  WriteFileAtomic(fileName, EncodePSD(bitmap));
  return true;
}

}  // namespace zolt
