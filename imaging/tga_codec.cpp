/*
 * Converts between TGA files and the 32-bit blue-green-red-alpha bitmap, carrying the file's
 * texts, date and ratios in TgaParams. TgaHeaderLayout decides from the 18 header bytes whether
 * and how a file can be read; ReadTGAStream then takes the optional extension area, the id text,
 * the colour map and the rows, which DecodeRow expands through PixelFormat. WriteTGAStream appends
 * header, pixels, extension area and footer in one pass. Offsets count from where the picture
 * starts in the buffer, so other data may stand before it. Texts in TgaParams are in the ANSI code
 * page; EncodeTGA and the loaders that return the author convert from and to UTF-8.
 */
#include "tga_codec.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <ctime>

#include "ansi_text.h"
#include "error.h"
#include "file_util.h"
#include "picture_limits.h"

namespace zolt {

namespace {

constexpr std::size_t kHeaderSize = 18;
constexpr std::size_t kExtensionSize = 495;
constexpr std::size_t kFooterSize = 26;
// 17 letters plus the terminating 0 make the 18 bytes that close the footer, behind two 4-byte
// offsets.
const char kSignature[] = "TRUEVISION-XFILE.";

// Days from 1970-01-01 to the given civil date (proleptic Gregorian).
long long DaysFromCivil(long long y, unsigned m, unsigned d) {
  // Years are counted from March, so that a leap day falls at the end of the year; January and
  // February belong to the year before.
  y -= m <= 2;
  // Division truncates toward zero, so negative years are shifted first to round down to their
  // 400-year block.
  const long long era = (y >= 0 ? y : y - 399) / 400;
  const unsigned yoe = static_cast<unsigned>(y - era * 400);
  // March counts as month 0; the unsigned addition of -3 wraps to the right value. (153 * month +
  // 2) / 5 gives the days before that month: 31 for April, 61 for May.
  const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  // A 400-year block has 146097 days, and 719468 days lie between 1 March of year 0 and
  // 1970-01-01, which therefore gives 0.
  return era * 146097 + static_cast<long long>(doe) - 719468;
}

// The inverse of DaysFromCivil, with the same March-based years: z = 0 gives day 135080 of block
// 4, year 369 in it, day 306 of that year, and so 1 January 1970.
void CivilFromDays(long long z, int& y, int& m, int& d) {
  z += 719468;
  const long long era = (z >= 0 ? z : z - 146096) / 146097;
  const unsigned doe = static_cast<unsigned>(z - era * 146097);
  // Takes out the leap days passed so far, so that dividing by 365 cannot run into the next year
  // on the last day of a leap year.
  const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const unsigned mp = (5 * doy + 2) / 153;
  d = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
  // Months 10 and 11 of the March-based year are January and February, for which the next line
  // adds the year back.
  m = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
  y = static_cast<int>(static_cast<long long>(yoe) + era * 400 + (m <= 2));
}

constexpr long long kUnixEpochDate = 25569;  // 1970-01-01 in days from 30 December 1899

bool LeapYear(int y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

// The local calendar date as a whole number of days, with no time of day.
double Today() {
  std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  return static_cast<double>(DaysFromCivil(local.tm_year + 1900, static_cast<unsigned>(local.tm_mon + 1),
                                           static_cast<unsigned>(local.tm_mday)) +
                             kUnixEpochDate);
}

// A 0-terminated text field of at most n bytes.
std::string FieldText(const std::uint8_t* p, std::size_t n) {
  // The field may fill all n bytes without a terminator, so the search is bounded by n.
  std::size_t len = 0;
  while (len < n && p[len] != 0) ++len;
  return std::string(reinterpret_cast<const char*>(p), len);
}

std::uint16_t Le16(const std::uint8_t* p) { return static_cast<std::uint16_t>(p[0] | (p[1] << 8)); }
// Each byte is widened before shifting; a top byte of 128 or more would not fit a signed int when
// shifted by 24.
std::uint32_t Le32(const std::uint8_t* p) {
  return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
         (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}

// Reads the footer and the extension area when the file has them.
void ReadExtension(ByteReader& in, std::size_t start, TgaParams& params) {
  // Defaults come first, so that each early return below leaves usable values for a file without
  // an extension area.
  params.TGA_Author.clear();
  params.TGA_ImageName.clear();
  params.TGA_SoftwareID.clear();
  params.TGA_SoftwareVersion = 0;
  params.TGA_SoftwareLetter = 0;
  params.TGA_Date = Today();
  params.TGA_Background = TgaRgb{};
  params.TGA_AspectRatio = 1.0;
  params.TGA_Gamma = 2.2;
  // Ensures that a header and a footer both fit behind start before the footer pointer is formed.
  if (in.Size() - start < kHeaderSize + kFooterSize) return;
  // The footer is looked for at the end of all the data, so the picture must be the last thing in
  // it.
  const std::uint8_t* footer = in.Data() + in.Size() - kFooterSize;
  // The comparison also requires the closing 0: with another byte there the text would be 18
  // letters long.
  if (FieldText(footer + 8, 18) != kSignature) return;
  const std::uint32_t offset = Le32(footer);
  // An extension area that does not lie wholly inside the file is ignored:
  // it only carries optional information.
  if (offset == 0 || offset > in.Size() - start || in.Size() - start - offset < kExtensionSize) return;
  // The offset is relative to the start of the picture, as WriteTGAStream stores it. The fields
  // read below lie within the 495 bytes just checked.
  const std::uint8_t* ext = in.Data() + start + offset;
  params.TGA_Author = FieldText(ext + 2, 41);
  params.TGA_Comments = FieldText(ext + 43, 81);
  params.TGA_ImageName = FieldText(ext + 379, 41);
  params.TGA_SoftwareID = FieldText(ext + 426, 41);
  params.TGA_SoftwareVersion = Le16(ext + 467);
  params.TGA_SoftwareLetter = static_cast<char>(ext[469]);
  // The date is stored as month, day, year, followed by the time.
  const int month = Le16(ext + 367), day = Le16(ext + 369), year = Le16(ext + 371);
  const int hour = Le16(ext + 373), minute = Le16(ext + 375), second = Le16(ext + 377);
  // A field of zeros fails month >= 1 and keeps today's date. EncodeTGADate then catches days the
  // month does not have, such as 31 April.
  if (month >= 1 && month <= 12 && day >= 1 && day <= 31 && year >= 1 && year <= 2499 && hour < 24 && minute < 60 &&
      second < 60) {
    bool valid = false;
    const double date = EncodeTGADate(year, month, day, hour, minute, second, &valid);
    if (valid) params.TGA_Date = date;
  }
  params.TGA_Background.r = ext[471];
  params.TGA_Background.g = ext[472];
  params.TGA_Background.b = ext[473];
  const int aspectNum = Le16(ext + 474), aspectDiv = Le16(ext + 476);
  // A zero in either half means no value, so the default stays; this also avoids dividing by zero.
  if (aspectNum != 0 && aspectDiv != 0) params.TGA_AspectRatio = static_cast<double>(aspectNum) / aspectDiv;
  const int gammaNum = Le16(ext + 478), gammaDiv = Le16(ext + 480);
  if (gammaNum != 0 && gammaDiv != 0) params.TGA_Gamma = static_cast<double>(gammaNum) / gammaDiv;
}

// Turns stored pixels (bytesPerPixel bytes each) into blue, green, red, alpha.
struct PixelFormat {
  int bytesPerPixel = 3;
  TgaLayout::Kind kind = TgaLayout::TrueColour;
  const std::vector<std::uint8_t>* palette = nullptr;  // 4 bytes per entry (BGRA)
  // The index value that the first palette entry stands for.
  int mapFirst = 0;

  // Reads bytesPerPixel bytes and writes 4. For colour-mapped pixels the palette must be set and
  // must outlive this object.
  void Put(const std::uint8_t* p, std::uint8_t* dst) const {
    switch (kind) {
      case TgaLayout::Grey:
        dst[0] = dst[1] = dst[2] = p[0];
        dst[3] = 255;
        break;
      case TgaLayout::ColourMapped: {
        // With mapFirst 16, a stored 20 means entry 4, at bytes 16 to 19 of the palette. Values
        // below mapFirst give a negative index and are refused like those past the end.
        const int index = p[0] - mapFirst;
        if (index < 0 || static_cast<std::size_t>(index) * 4 >= palette->size())
          throw ZoltError("The TGA file has colour index " + std::to_string(p[0]) + ", outside its colour map.");
        std::memcpy(dst, palette->data() + static_cast<std::size_t>(index) * 4, 4);
        break;
      }
      default:
        dst[0] = p[0];
        dst[1] = p[1];
        dst[2] = p[2];
        dst[3] = bytesPerPixel == 4 ? p[3] : 255;
    }
  }
};

// Run-length state that lives for the whole image: packets may cross rows.
struct RleCarry {
  int left = 0;  // pixels of the current packet not yet delivered
  // True: pixel is repeated. False: the pixels of the packet still follow in the stream.
  bool run = false;
  std::uint8_t pixel[4] = {0, 0, 0, 255};  // the value of a run packet
};

// Decodes one stored row of w pixels into row (blue, green, red, alpha).
void DecodeRow(ByteReader& in, int w, const PixelFormat& format, bool rle, RleCarry& carry, std::uint8_t* row) {
  const int bytesPerPixel = format.bytesPerPixel;
  // Takes the bytes of all n pixels in one call, then converts them one by one.
  auto copyRaw = [&](std::uint8_t* dst, int n) {
    const std::uint8_t* p = in.Take(static_cast<std::size_t>(n) * bytesPerPixel);
    for (int k = 0; k < n; ++k, p += bytesPerPixel, dst += 4) format.Put(p, dst);
  };
  if (!rle) {
    copyRaw(row, w);
    return;
  }
  int x = 0;
  while (x < w) {
    // A packet header is read only when the previous packet is used up, which may have begun in an
    // earlier row.
    if (carry.left == 0) {
      const std::uint8_t header = in.U8();
      // The low 7 bits hold the count less one and the top bit marks a run: 0x85 is a run of 6
      // pixels.
      carry.left = (header & 0x7F) + 1;
      carry.run = (header & 0x80) != 0;
      // The run's value is converted once and kept in carry, since its bytes are already consumed
      // when the run continues in the next row.
      if (carry.run) format.Put(in.Take(static_cast<std::size_t>(bytesPerPixel)), carry.pixel);
    }
    // Stops at the row's end: with w = 10, x = 7 and 6 pixels left, 3 go here and 3 remain for the
    // next row.
    const int n = std::min(carry.left, w - x);
    std::uint8_t* dst = row + static_cast<std::size_t>(x) * 4;
    if (carry.run) {
      for (int k = 0; k < n; ++k) std::memcpy(dst + k * 4, carry.pixel, 4);
    } else {
      // A raw packet cut off by the row's end needs no saved pixels, because the reader stands at
      // the first one not yet taken.
      copyRaw(dst, n);
    }
    carry.left -= n;
    x += n;
  }
}

void PutText(std::vector<std::uint8_t>& out, const std::string& text, std::size_t fieldSize) {
  // At most fieldSize - 1 bytes of text, then zeros.
  const std::size_t n = std::min(text.size(), fieldSize - 1);
  out.insert(out.end(), text.begin(), text.begin() + static_cast<std::ptrdiff_t>(n));
  // Fills up to exactly fieldSize bytes, at least one of them 0, so the fields after it keep their
  // fixed positions.
  out.insert(out.end(), fieldSize - n, 0);
}

unsigned Ratio10000(double v) {
  const double t = std::trunc(v * 10000.0);
  // Written as a negation so that NaN also ends here, along with zero and negative values.
  // ReadExtension takes a stored 0 as no value.
  if (!(t > 0)) return 0;
  return t > 65535 ? 65535u : static_cast<unsigned>(t);
}

}  // namespace

// Days since 30 December 1899 with the time as a fraction. An invalid date returns 0, which is
// also a real date, so callers that must tell them apart pass valid; it may be null.
double EncodeTGADate(int year, int month, int day, int hour, int minute, int second, bool* valid) {
  static const int kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  bool ok = year >= 1 && year <= 9999 && month >= 1 && month <= 12 && day >= 1 && hour >= 0 && hour < 24 &&
            minute >= 0 && minute < 60 && second >= 0 && second < 60;
  // Runs only after the month has been checked, since the month indexes the table.
  if (ok) ok = day <= kDays[month - 1] + ((month == 2 && LeapYear(year)) ? 1 : 0);
  if (valid) *valid = ok;
  if (!ok) return 0;
  const double days = static_cast<double>(
      DaysFromCivil(year, static_cast<unsigned>(month), static_cast<unsigned>(day)) + kUnixEpochDate);
  // Noon on 1970-01-01 gives 25569 + 43200 / 86400 = 25569.5.
  return days + (hour * 3600.0 + minute * 60.0 + second) / 86400.0;
}

void DecodeTGADate(double date, int& year, int& month, int& day, int& hour, int& minute, int& second) {
  if (!std::isfinite(date) || date < -693593 || date > 2958465) date = 0;  // years 1..9999
  // Whole milliseconds, as the toolkit's date type keeps them.
  const long long ms = static_cast<long long>(std::llround(date * 86400000.0));
  long long days = ms / 86400000;
  long long rest = ms % 86400000;
  // Before the epoch the remainder is negative and must borrow a day: -0.25 becomes day -1 with 18
  // hours, the evening of 29 December 1899, as EncodeTGADate counts it.
  if (rest < 0) {
    rest += 86400000;
    --days;
  }
  CivilFromDays(days - kUnixEpochDate, year, month, day);
  const long long secs = rest / 1000;
  hour = static_cast<int>(secs / 3600);
  minute = static_cast<int>(secs / 60 % 60);
  second = static_cast<int>(secs % 60);
}

// Expects 18 readable bytes. The kind is set only after the checks of its image type have passed,
// so an early return hands back the default kind.
TgaLayout TgaHeaderLayout(const std::uint8_t* h) {
  TgaLayout r;
  const int mapType = h[1], imageType = h[2], depth = h[16];
  const int mapFirst = Le16(h + 3), mapLength = Le16(h + 5), mapDepth = h[7];
  if (Le16(h + 12) == 0 || Le16(h + 14) == 0) return r;
  // Types 9, 10 and 11 are the run-length forms of 1, 2 and 3.
  r.compressed = imageType >= 9;
  switch (imageType) {
    case 2:
    case 10:  // true colour; a colour map in front of the pixels is skipped
      if (!((depth == 24 || depth == 32) && (mapType == 0 || mapType == 1))) return r;
      r.kind = TgaLayout::TrueColour;
      r.bytesPerPixel = depth / 8;
      r.channels = r.bytesPerPixel;
      break;
    case 3:
    case 11:  // 8-bit grey
      if (!(depth == 8 && (mapType == 0 || mapType == 1))) return r;
      r.kind = TgaLayout::Grey;
      r.bytesPerPixel = 1;
      r.channels = 1;
      break;
    case 1:
    case 9:  // 8-bit indices into a map of 24- or 32-bit colours
      if (!(depth == 8 && mapType == 1 && (mapDepth == 24 || mapDepth == 32) && mapLength > 0)) return r;
      r.kind = TgaLayout::ColourMapped;
      r.bytesPerPixel = 1;
      // bytesPerPixel is what one stored pixel takes, here an index byte; channels is what the
      // picture has after the palette lookup.
      r.channels = mapDepth / 8;
      break;
    default:
      return r;
  }
  // Entry sizes are rounded up to whole bytes: 256 entries of 15 bits take 512. This matters for
  // maps that are skipped, whose depth is not checked.
  if (mapType == 1) r.mapBytes = static_cast<std::size_t>(mapLength) * ((static_cast<std::size_t>(mapDepth) + 7) / 8);
  r.mapFirst = mapFirst;
  r.mapLength = mapLength;
  return r;
}

// Looks at the header without moving the reader, so ReadTGAStream can start from the same
// position.
bool IsTGAStream(const ByteReader& in) {
  if (in.Left() < kHeaderSize) return false;
  return TgaHeaderLayout(in.Data() + in.Pos()).kind != TgaLayout::None;
}

void ReadTGAStream(ByteReader& in, Bitmap& bitmap, TgaParams& params) {
  const std::size_t start = in.Pos();
  ReadExtension(in, start, params);
  in.Seek(start);

  std::uint8_t h[kHeaderSize];
  in.Read(h, kHeaderSize);
  params.TGA_XPos = Le16(h + 8);
  params.TGA_YPos = Le16(h + 10);
  const TgaLayout layout = TgaHeaderLayout(h);
  // Returns with the bitmap unchanged and no exception, though params already has new values;
  // LoadTGAMemory rules this case out by calling IsTGAStream first.
  if (layout.kind == TgaLayout::None) return;
  // The id text lies between header and colour map and must be consumed even when empty, to keep
  // the reader in step.
  const std::uint8_t* id = in.Take(h[0]);
  params.TGA_Descriptor.assign(reinterpret_cast<const char*>(id), h[0]);
  params.TGA_Compressed = layout.compressed;
  // The colour map: the palette of a colour-mapped file, skipped in front of
  // grey or true-colour pixels.
  std::vector<std::uint8_t> palette;
  if (layout.kind == TgaLayout::ColourMapped) {
    const int entryBytes = layout.channels;
    const std::uint8_t* map = in.Take(layout.mapBytes);
    // Entries are widened to 4 bytes so that Put can copy a pixel whole; 24-bit entries become
    // opaque.
    palette.resize(static_cast<std::size_t>(layout.mapLength) * 4);
    for (int k = 0; k < layout.mapLength; ++k) {
      const std::uint8_t* e = map + static_cast<std::size_t>(k) * entryBytes;
      std::uint8_t* d = palette.data() + static_cast<std::size_t>(k) * 4;
      d[0] = e[0];
      d[1] = e[1];
      d[2] = e[2];
      d[3] = entryBytes == 4 ? e[3] : 255;
    }
  } else {
    in.Skip(layout.mapBytes);
  }

  const int w = Le16(h + 12), ht = Le16(h + 14);
  CheckPictureSize(w, ht, "TGA");
  params.Width = params.OriginalWidth = w;
  params.Height = params.OriginalHeight = ht;
  params.BitsPerSample = 8;
  params.SamplesPerPixel = layout.channels;
  // True for 32-bit pixels and also for indexed files whose colour map has 32-bit entries.
  params.AlphaUsed = layout.channels == 4;
  const int bytesPerPixel = layout.bytesPerPixel;
  // The smallest possible encoding of the pixels (one 2-byte packet header
  // plus pixel per 128 pixels) must fit in what is left, before we allocate.
  const std::size_t pixels = static_cast<std::size_t>(w) * static_cast<std::size_t>(ht);
  // For 640 x 480 run-length pixels of 3 bytes this is 2400 packets of 4 bytes, 9600 in all.
  const std::size_t minBytes =
      params.TGA_Compressed ? (pixels + 127) / 128 * (1 + static_cast<std::size_t>(bytesPerPixel))
                            : pixels * static_cast<std::size_t>(bytesPerPixel);
  if (minBytes > in.Left()) in.Fail();

  // Bit 5 of the descriptor: the first stored row is the top one; bit 4: each
  // row is stored right to left.
  const std::uint8_t descriptor = h[17];
  const bool topFirst = (descriptor & 0x20) != 0;
  const bool mirrored = (descriptor & 0x10) != 0;
  PixelFormat format;
  format.bytesPerPixel = bytesPerPixel;
  format.kind = layout.kind;
  format.palette = &palette;
  format.mapFirst = layout.mapFirst;
  // Decoding goes into a local bitmap, so a file that breaks off halfway leaves the caller's
  // picture as it was; params has been changed by then.
  Bitmap result(w, ht);
  RleCarry carry;
  for (int k = 0; k < ht; ++k) {
    // Without the top-first bit, the first stored row is the lowest one and lands in row ht - 1.
    std::uint8_t* row = result.ScanLine(topFirst ? k : ht - 1 - k);
    DecodeRow(in, w, format, params.TGA_Compressed, carry, row);
    if (mirrored) {
      // Reverses whole 4-byte pixels, which leaves the channel order inside each one alone.
      auto* px = reinterpret_cast<std::uint32_t*>(row);
      std::reverse(px, px + w);
    }
  }
  bitmap = std::move(result);
}

// Appends to out and keeps what is already there. The pixels are written uncompressed, top row
// first; with alpha set, TGA_Compressed is cleared in the caller's params.
void WriteTGAStream(std::vector<std::uint8_t>& out, const Bitmap& bitmap, TgaParams& params) {
  const std::size_t start = out.size();
  const bool alpha = params.AlphaUsed;
  if (alpha) params.TGA_Compressed = false;
  const int w = bitmap.Width(), h = bitmap.Height();
  // Width and height are 16-bit fields in the header.
  if (w > 65535 || h > 65535) throw ZoltError("The picture is too large for a TGA file.");
  // The id length is a single byte: 254 letters plus the closing 0 make 255, the most it can hold.
  const std::string id = params.TGA_Descriptor.substr(0, 254);

  PutU8(out, static_cast<unsigned>(id.size() + 1));
  PutU8(out, 0);  // no colour map
  PutU8(out, 2);  // uncompressed true colour
  out.insert(out.end(), 5, 0);
  PutU16LE(out, static_cast<unsigned>(params.TGA_XPos));
  PutU16LE(out, static_cast<unsigned>(params.TGA_YPos));
  PutU16LE(out, static_cast<unsigned>(w));
  PutU16LE(out, static_cast<unsigned>(h));
  PutU8(out, alpha ? 32 : 24);
  // 0x20 is the bit that ReadTGAStream tests as topFirst.
  PutU8(out, alpha ? 0x28 : 0x20);  // top-left origin (+ 8 alpha bits)
  out.insert(out.end(), id.begin(), id.end());
  PutU8(out, 0);

  const int bpp = alpha ? 4 : 3;
  std::size_t pos = out.size();
  // Grows the buffer once for all pixels; the loop then writes at pos instead of appending.
  out.resize(pos + static_cast<std::size_t>(w) * h * bpp);
  for (int y = 0; y < h; ++y) {
    const std::uint8_t* src = bitmap.ScanLine(y);
    if (alpha) {
      std::memcpy(out.data() + pos, src, static_cast<std::size_t>(w) * 4);
      pos += static_cast<std::size_t>(w) * 4;
    } else {
      // The first three bytes of a bitmap pixel are blue, green and red, the order the file uses;
      // alpha is left behind.
      for (int x = 0; x < w; ++x, src += 4, pos += 3) std::memcpy(out.data() + pos, src, 3);
    }
  }

  // Relative to start, so it stays right when out already held other data.
  const std::size_t extOffset = out.size() - start;
  int year, month, day, hour, minute, second;
  DecodeTGADate(params.TGA_Date, year, month, day, hour, minute, second);
  // From here to the attributes byte exactly 495 bytes must be written, at the positions
  // ReadExtension reads; a changed field size would shift all fields after it.
  PutU16LE(out, kExtensionSize);
  PutText(out, params.TGA_Author, 41);
  PutText(out, params.TGA_Comments, 81);  // author comments: the first of four lines of 81 bytes
  out.insert(out.end(), 324 - 81, 0);
  for (int v : {month, day, year, hour, minute, second}) PutU16LE(out, static_cast<unsigned>(v));
  PutText(out, params.TGA_ImageName, 41);
  out.insert(out.end(), 6, 0);  // job time
  PutText(out, params.TGA_SoftwareID, 41);
  // Limited to the 16 bits of the field instead of wrapping.
  PutU16LE(out, static_cast<unsigned>(std::clamp(params.TGA_SoftwareVersion, 0, 65535)));
  PutU8(out, static_cast<std::uint8_t>(params.TGA_SoftwareLetter));
  // Fills the byte before the background colour, which ReadExtension reads from position 471 on.
  PutU8(out, 0);
  PutU8(out, params.TGA_Background.r);
  PutU8(out, params.TGA_Background.g);
  PutU8(out, params.TGA_Background.b);
  // Ratios are stored as numerator and denominator, the latter fixed at 10000.
  PutU16LE(out, Ratio10000(params.TGA_AspectRatio));
  PutU16LE(out, 10000);
  PutU16LE(out, Ratio10000(params.TGA_Gamma));
  PutU16LE(out, 10000);
  out.insert(out.end(), 4 + 4 + 4 + 1, 0);  // colour correction, stamp, scan line table, attributes

  PutU32LE(out, static_cast<std::uint32_t>(extOffset));
  // The second footer offset is 0, as no other area is written.
  PutU32LE(out, 0);
  // sizeof counts the terminating 0, which ReadExtension needs to recognise the footer.
  out.insert(out.end(), kSignature, kSignature + sizeof kSignature);  // with its 0 byte
}

// The id must match exactly, while any version from kZoltSoftwareVersion up is accepted.
bool HasZoltMarker(const std::string& softwareID, int softwareVersion) {
  return softwareID == kZoltSoftwareID && softwareVersion >= kZoltSoftwareVersion;
}

void LoadTGAMemory(const std::uint8_t* data, std::size_t size, Bitmap& bitmap, TgaParams& params) {
  ByteReader in(data, size, "The TGA file");
  // Drops whatever the caller had in params, even when the data is then refused.
  params = TgaParams{};
  params.ResetInfo();
  if (!IsTGAStream(in)) throw ZoltError("It is not TGA File.");
  ReadTGAStream(in, bitmap, params);
}

void LoadTGAFile(const std::string& fileName, Bitmap& bitmap, TgaParams& params) {
  const std::vector<std::uint8_t> bytes = ReadFileBytes(fileName);
  LoadTGAMemory(bytes.data(), bytes.size(), bitmap, params);
}

// For callers that need just the author, returned as UTF-8, and whether the picture has four
// channels; alphaUsed may be null.
std::string LoadTGAMemory(const std::uint8_t* data, std::size_t size, Bitmap& bitmap, bool* alphaUsed) {
  TgaParams params;
  LoadTGAMemory(data, size, bitmap, params);
  if (alphaUsed) *alphaUsed = params.SamplesPerPixel == 4;
  return AnsiToUtf8(params.TGA_Author);
}

std::string LoadTGAFile(const std::string& fileName, Bitmap& bitmap, bool* alphaUsed) {
  const std::vector<std::uint8_t> bytes = ReadFileBytes(fileName);
  return LoadTGAMemory(bytes.data(), bytes.size(), bitmap, alphaUsed);
}

// Fills in a fresh set of parameters with the kZolt marker values that HasZoltMarker looks for,
// and converts both texts from UTF-8.
std::vector<std::uint8_t> EncodeTGA(const Bitmap& bitmap, const std::string& author, bool alphaUsed,
                                    const std::string& comment) {
  TgaParams params;
  params.ResetInfo();
  params.TGA_Compressed = false;
  params.TGA_Author = Utf8ToAnsi(author);
  params.TGA_Comments = Utf8ToAnsi(comment);
  params.AlphaUsed = alphaUsed;
  params.TGA_SoftwareID = kZoltSoftwareID;
  params.TGA_SoftwareVersion = kZoltSoftwareVersion;
  params.TGA_SoftwareLetter = kZoltSoftwareLetter;
  std::vector<std::uint8_t> out;
  // Four bytes per pixel is the larger case, and 1024 covers the rest: 18 + 255 + 495 + 26 = 794
  // bytes at most, so the buffer need not grow.
  out.reserve(static_cast<std::size_t>(bitmap.Width()) * bitmap.Height() * 4 + 1024);
  WriteTGAStream(out, bitmap, params);
  return out;
}

// Encodes the whole picture first, so one that is too large throws before the file is written.
void SaveTGAFile(const std::string& fileName, const Bitmap& bitmap, const std::string& author, bool alphaUsed) {
  WriteFileAtomic(fileName, EncodeTGA(bitmap, author, alphaUsed));
}

}  // namespace zolt
