#pragma once
// State of a height pen stroke: the mask of the cells the stroke covers and a
// padded snapshot of the layer taken when the stroke began.
#include <cstdint>
#include <vector>

namespace zolt {

constexpr int kPenPad = 9;                       // snapshot border, cells
constexpr int kPenSnap = 256 + 2 * kPenPad;      // 274

struct PenStroke {
  std::vector<std::uint8_t> mask = std::vector<std::uint8_t>(256 * 256, 0);  // cell x*256+y covered
  std::vector<std::uint8_t> snapshot = std::vector<std::uint8_t>(kPenSnap * kPenSnap, 0);
  int StrokeMode = 0;  // 0 none, 1 absolute, 2 relative, 3 blur
  int penX = 0;        // the mask pen's current position (not clamped)
  int penY = 0;
  int penWidth = 1;
};

}  // namespace zolt
