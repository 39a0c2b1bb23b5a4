/*
 * Gives the 32-bit and 8-bit pictures their storage, solid fills and clipped copying. Rows are
 * packed without padding. Both size changes go through Resize, which swaps in a new buffer, so
 * pointers into the pixels do not outlive a real change of size.
 */
#include "bitmap.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "error.h"

namespace zolt {

namespace {

// Refuses sizes that no picture of ours may have (2^28 pixels at most).
void CheckSize(int w, int h) {
  if (w < 0 || h < 0)
    throw ZoltError("A picture cannot be " + std::to_string(w) + " x " + std::to_string(h) + " pixels.");
  // Widened before multiplying: 65536 x 65536 would overflow an int.
  if (static_cast<long long>(w) * h > (1LL << 28))
    throw ZoltError("A picture of " + std::to_string(w) + " x " + std::to_string(h) +
                    " pixels is too large (at most 268435456 pixels).");
}

void Resize(PixelBytes& data, int& w, int& h, int nw, int nh, int bpp, std::uint8_t fill) {
  CheckSize(nw, nh);
  if (nw == w && nh == h) return;
  PixelBytes next(static_cast<std::size_t>(nw) * nh * bpp);  // zeros untouched
  if (fill != 0) std::memset(next.data(), fill, next.size());
  const int cw = std::min(w, nw);
  const int ch = std::min(h, nh);
  // Row by row, as the stride changes: widening 4 to 6 pixels at 4 bytes moves row 1 from offset
  // 16 to 24.
  for (int y = 0; y < ch; ++y)
    std::memcpy(next.data() + static_cast<std::size_t>(y) * nw * bpp, data.data() + static_cast<std::size_t>(y) * w * bpp,
                static_cast<std::size_t>(cw) * bpp);
  // Nothing throws from here on, so a refused size or failed allocation leaves the picture as it
  // was.
  data.swap(next);
  w = nw;
  h = nh;
}

}  // namespace

void Bitmap::SetSize(int w, int h) { Resize(data_, w_, h_, w, h, 4, 0); }

void Bitmap::Fill(std::uint8_t b, std::uint8_t g, std::uint8_t r, std::uint8_t a) {
  // A 5 x 0 picture has no storage, yet the first-row loop would write 20 bytes.
  if (data_.empty()) return;
  const std::uint8_t pixel[4] = {b, g, r, a};
  if (b == g && g == r && r == a) {
    std::memset(data_.data(), b, data_.size());
    return;
  }
  // The first row pixel by pixel, the others copied from it (it stays in
  // the cache).
  const std::size_t row = static_cast<std::size_t>(w_) * 4;
  for (std::size_t k = 0; k < row; k += 4) std::memcpy(data_.data() + k, pixel, 4);
  for (std::size_t k = row; k < data_.size(); k += row) std::memcpy(data_.data() + k, data_.data(), row);
}

void Bitmap::Draw(int x, int y, const Bitmap& src) {
  const int x0 = std::max(0, x), y0 = std::max(0, y);
  const int x1 = std::min(w_, x + src.Width()), y1 = std::min(h_, y + src.Height());
  // A negative width would become a huge size_t in memcpy; an empty y range just skips the loop.
  if (x1 <= x0) return;
  for (int yy = y0; yy < y1; ++yy)
    std::memcpy(Pixel(x0, yy), src.Pixel(x0 - x, yy - y), static_cast<std::size_t>(x1 - x0) * 4);
}

void Bitmap8::SetSize(int w, int h) { Resize(data_, w_, h_, w, h, 1, 255); }

void Bitmap8::Fill(std::uint8_t v) { std::fill(data_.begin(), data_.end(), v); }

}  // namespace zolt
