/*
 * Converts between Windows-1252 bytes and UTF-8 one character at a time, with Unicode code points
 * in between. Both directions share one table for bytes 0x80 to 0x9F; for the other bytes the
 * value and the code point are the same number. Bad text is not an error: what cannot be converted
 * is replaced, so a round trip can lose characters.
 */
#include "ansi_text.h"

#include <cstdint>

namespace zolt {

namespace {

// Code points of bytes 0x80..0x9F in Windows-1252 (0 = undefined).
const char32_t kHigh[32] = {0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
                            0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
                            0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

// Three bytes are the longest form needed, since the caller passes nothing above U+FFFD. The euro
// sign, 0x20AC, becomes E2 82 AC.
void PutUtf8(std::string& out, char32_t c) {
  if (c < 0x80) {
    out.push_back(static_cast<char>(c));
  } else if (c < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (c >> 6)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xE0 | (c >> 12)));
    out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  }
}

int AnsiOf(char32_t c) {
  if (c < 0x80 || (c >= 0xA0 && c <= 0xFF)) return static_cast<int>(c);
  for (int k = 0; k < 32; ++k)
    if (kHigh[k] == c && c != 0) return 0x80 + k;
  return '?';
}

}  // namespace

std::string AnsiToUtf8(const std::string& ansi) {
  std::string out;
  for (unsigned char b : ansi) {
    char32_t c = b;
    if (b >= 0x80 && b < 0xA0) c = kHigh[b - 0x80] ? kHigh[b - 0x80] : 0xFFFD;
    PutUtf8(out, c);
  }
  return out;
}

std::string Utf8ToAnsi(const std::string& utf8) {
  std::string out;
  const std::size_t n = utf8.size();
  for (std::size_t i = 0; i < n;) {
    const unsigned char b = static_cast<unsigned char>(utf8[i]);
    int len = b < 0x80 ? 1 : (b >> 5) == 6 ? 2 : (b >> 4) == 14 ? 3 : (b >> 3) == 30 ? 4 : 0;
    if (len == 0 || i + len > n) {
      out.push_back('?');
      // Only one byte is passed over, so that reading can pick up again at the next one. A
      // sequence cut off at the end, such as E2 82, therefore gives two question marks.
      ++i;
      continue;
    }
    char32_t c = len == 1 ? b : len == 2 ? (b & 0x1F) : len == 3 ? (b & 0x0F) : (b & 0x07);
    bool ok = true;
    for (int k = 1; k < len; ++k) {
      const unsigned char t = static_cast<unsigned char>(utf8[i + k]);
      if ((t & 0xC0) != 0x80) ok = false;
      c = (c << 6) | (t & 0x3F);
    }
    if (!ok) {
      out.push_back('?');
      ++i;
      continue;
    }
    out.push_back(static_cast<char>(AnsiOf(c)));
    i += static_cast<std::size_t>(len);
  }
  return out;
}

}  // namespace zolt
