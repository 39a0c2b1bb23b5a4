#pragma once
// The texture source: a 1024 x 1024 picture laid over the view square like the
// height data, stored with a one-pixel border as 1026 x 1026 entries of
// red, green, blue. Entry (X + 1, Y + 1) holds picture pixel (X, Y).
#include <cstdint>
#include <vector>

namespace zolt {

constexpr int kTxSrcSize = 1026;

struct TextureSource {
  std::vector<std::uint8_t> rgb = std::vector<std::uint8_t>(kTxSrcSize * kTxSrcSize * 3, 255);

  // Entry (a, b): first index a = column X + 1, second b = row Y + 1.
  std::uint8_t* Entry(int a, int b) { return rgb.data() + (static_cast<std::size_t>(b) * kTxSrcSize + a) * 3; }
  const std::uint8_t* Entry(int a, int b) const {
    return rgb.data() + (static_cast<std::size_t>(b) * kTxSrcSize + a) * 3;
  }
};

}  // namespace zolt
