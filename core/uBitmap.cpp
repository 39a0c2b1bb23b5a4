/*
 * Resizes, fills and copies pixel buffers of four bytes per pixel in one class and one byte in the
 * other; both share one resize that keeps the overlapping top-left part.
 */
#include "uBitmap.h"

#include <algorithm>
#include <cstring>

#include "uError.h"

namespace zolt {

namespace {

// Refuses sizes that no picture of ours may have (2^28 pixels at most).
void CheckSize(int w, int h) {
  if (w < 0 || h < 0) throw ZoltError("Invalid bitmap size.");
  // Widened before multiplying, since 65536 x 65536 would overflow an int.
  if (static_cast<long long>(w) * h > (1LL << 28)) throw ZoltError("Bitmap too large.");
}

void Resize(std::vector<std::uint8_t>& data, int& w, int& h, int nw, int nh, int bpp, std::uint8_t fill) {
  CheckSize(nw, nh);
  if (nw == w && nh == h) return;
  std::vector<std::uint8_t> next(static_cast<std::size_t>(nw) * nh * bpp, fill);
  const int cw = std::min(w, nw);
  const int ch = std::min(h, nh);
  // Rows move one by one because the row length may differ between the buffers.
  for (int y = 0; y < ch; ++y)
    std::memcpy(next.data() + static_cast<std::size_t>(y) * nw * bpp, data.data() + static_cast<std::size_t>(y) * w * bpp,
                static_cast<std::size_t>(cw) * bpp);
  // Swapped only now, so a failed allocation leaves the old picture intact.
  data.swap(next);
  w = nw;
  h = nh;
}

}  // namespace

void TBitmap::SetSize(int w, int h) { Resize(data_, w_, h_, w, h, 4, 0); }

void TBitmap::Fill(std::uint8_t b, std::uint8_t g, std::uint8_t r, std::uint8_t a) {
  for (std::size_t k = 0; k < data_.size(); k += 4) {
    data_[k] = b;
    data_[k + 1] = g;
    data_[k + 2] = r;
    data_[k + 3] = a;
  }
}

void TBitmap::Draw(int x, int y, const TBitmap& src) {
  const int x0 = std::max(0, x), y0 = std::max(0, y);
  const int x1 = std::min(w_, x + src.Width()), y1 = std::min(h_, y + src.Height());
  // A negative width cast to size_t would be huge, while a negative height just ends the loop.
  // With x = -3 the copy starts at source column 3.
  if (x1 <= x0) return;
  for (int yy = y0; yy < y1; ++yy)
    std::memcpy(Pixel(x0, yy), src.Pixel(x0 - x, yy - y), static_cast<std::size_t>(x1 - x0) * 4);
}

void TBitmap8::SetSize(int w, int h) { Resize(data_, w_, h_, w, h, 1, 255); }

void TBitmap8::Fill(std::uint8_t v) { std::fill(data_.begin(), data_.end(), v); }

}  // namespace zolt
