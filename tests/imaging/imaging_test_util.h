/*
 * Makes test pictures, hands them to outside programs as raw bytes and compares what comes back. A
 * test typically builds a Pattern, writes it with WriteRawRGBA, lets a script or convert produce
 * files, then reads the result with ReadRawRGBA and passes it to PixelDiff. Bitmap keeps blue,
 * green, red, alpha while the raw files hold red first, so both raw helpers swap the two bytes.
 * Tests ask HavePillow or HaveConvert first and skip when the program is missing.
 */
#pragma once
// Helpers of the imaging tests: reference pictures and the outside programs
// (Pillow, ImageMagick) that make and check files.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "bitmap.h"
#include "test_util.h"

namespace zolt::test {

// The two checks below spell these paths out again, so change both places together.
inline const char* kPython = "/usr/bin/python3";
inline const char* kConvert = "/usr/bin/convert";

inline bool HavePillow() {
  // The static runs the program once per process; later calls reuse the answer.
  static const bool ok = std::system("/usr/bin/python3 -c 'import PIL' >/dev/null 2>&1") == 0;
  return ok;
}
inline bool HaveConvert() {
  static const bool ok = std::system("/usr/bin/convert -version >/dev/null 2>&1") == 0;
  return ok;
}

// Runs a Python script with Debian's python3; true on exit status 0.
inline bool RunPython(const TempDir& dir, const std::string& script) {
  const std::string path = dir / "script.py";
  {
    // The inner block closes the stream, so the script is fully on disk before Python starts.
    std::ofstream out(path);
    out << "from PIL import Image\nimport sys\n" << script;
  }
  // Output and errors both land in py.log, which a test can print when this returns false.
  return std::system((std::string(kPython) + " " + path + " >" + (dir / "py.log") + " 2>&1").c_str()) == 0;
}

// A picture whose every pixel differs from its neighbours in all four bytes.
inline Bitmap Pattern(int w, int h, unsigned seed = 1) {
  Bitmap b(w, h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      std::uint8_t* p = b.Pixel(x, y);
      p[0] = static_cast<std::uint8_t>(x * 7 + y * 3 + seed);
      p[1] = static_cast<std::uint8_t>(x * 13 + y * 29 + seed * 5);
      p[2] = static_cast<std::uint8_t>(x * x + y * 17 + seed * 11);
      // Values wrap to a byte: x = 28, y = 18, seed 4 gives -51, stored as 205.
      p[3] = static_cast<std::uint8_t>(255 - x * 5 - y * 9 - seed);
    }
  return b;
}

// Takes a copy, so the caller's picture keeps its alpha.
inline Bitmap Opaque(Bitmap b) {
  for (int y = 0; y < b.Height(); ++y)
    for (int x = 0; x < b.Width(); ++x) b.Pixel(x, y)[3] = 255;
  return b;
}

// Raw RGBA bytes (the order Pillow's Image.frombytes('RGBA', ...) takes).
inline void WriteRawRGBA(const std::string& name, const Bitmap& b) {
  std::vector<unsigned char> bytes;
  for (int y = 0; y < b.Height(); ++y)
    for (int x = 0; x < b.Width(); ++x) {
      const std::uint8_t* p = b.Pixel(x, y);
      bytes.insert(bytes.end(), {p[2], p[1], p[0], p[3]});
    }
  WriteBytes(name, bytes);
}

inline Bitmap ReadRawRGBA(const std::string& name, int w, int h) {
  const std::string s = ReadText(name);
  Bitmap b;
  // A file of the wrong length gives an empty picture, which PixelDiff then reports as a size
  // difference; 29 x 19 needs exactly 2204 bytes.
  if (s.size() != static_cast<std::size_t>(w) * h * 4) return b;
  b.SetSize(w, h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const auto* q = reinterpret_cast<const std::uint8_t*>(s.data()) + (static_cast<std::size_t>(y) * w + x) * 4;
      std::uint8_t* p = b.Pixel(x, y);
      p[0] = q[2];
      p[1] = q[1];
      p[2] = q[0];
      p[3] = q[3];
    }
  return b;
}

// First differing pixel as text, "" when equal.
inline std::string PixelDiff(const Bitmap& a, const Bitmap& b) {
  // Checked first because the loops read b at a's coordinates.
  if (a.Width() != b.Width() || a.Height() != b.Height())
    return "size " + std::to_string(a.Width()) + "x" + std::to_string(a.Height()) + " vs " +
           std::to_string(b.Width()) + "x" + std::to_string(b.Height());
  for (int y = 0; y < a.Height(); ++y)
    for (int x = 0; x < a.Width(); ++x) {
      const std::uint8_t* p = a.Pixel(x, y);
      const std::uint8_t* q = b.Pixel(x, y);
      for (int c = 0; c < 4; ++c)
        if (p[c] != q[c])
          return "pixel (" + std::to_string(x) + "," + std::to_string(y) + ") byte " + std::to_string(c) + ": " +
                 std::to_string(p[c]) + " vs " + std::to_string(q[c]);
    }
  return "";
}

inline std::vector<std::uint8_t> ReadBytesOf(const std::string& name) {
  const std::string s = ReadText(name);
  return std::vector<std::uint8_t>(s.begin(), s.end());
}

}  // namespace zolt::test
