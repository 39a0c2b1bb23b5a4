#pragma once
// Height data: two layers of 256 x 256 byte heights (0 lowest, 255 highest).
// Layer 0 is the front side, layer 1 the back side. Cell (x, y) of a layer is
// byte x * 256 + y: x the picture column (0 = left), y the row (0 = top).
#include <cstdint>
#include <cstring>

namespace zolt {

constexpr int kHeightSize = 256;
constexpr int kHeightCells = kHeightSize * kHeightSize;  // 65536

struct HeightData {
  std::uint8_t data[2 * kHeightCells];

  HeightData() { std::memset(data, 100, sizeof data); }
  std::uint8_t* Layer(int k) { return data + k * kHeightCells; }
  const std::uint8_t* Layer(int k) const { return data + k * kHeightCells; }
  static constexpr int Cell(int x, int y) { return x * kHeightSize + y; }
};

}  // namespace zolt
