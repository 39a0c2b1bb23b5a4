#pragma once
// State of a height pen stroke: the mask of the cells the stroke covers, a
// padded snapshot of the layer taken when the stroke began, and the pen as it
// was set up at the start (the settings do not change during a stroke).
//
// Snapshot layout, 274 x 274 bytes, entry (a, b) at a * 274 + b:
//
//        b: 0 .. 8 | 9 ......... 264 | 265 .. 273
//   a: 0..8          border (copies of the nearest edge cell)
//   a: 9..264  ...  | cell (a-9, b-9) |  ...
//   a: 265..273      border
#include <cstdint>
#include <vector>

namespace zolt {

// The pens of the ZOLT tab ("Pen Type" of the settings), also the index of
// the pen's width and depth in the settings.
enum PenType : int { penAbsolute = 0, penRelative = 1, penBlur = 2 };

constexpr int kPenPad = 9;                   // snapshot border, cells; also the blur radius
constexpr int kPenSnap = 256 + 2 * kPenPad;  // 274
constexpr int kBlurTaps = 2 * kPenPad + 1;   // 19 samples along each axis

// Gaussian weights of one blur stroke, computed once at its start.
struct BlurKernel {
  double sigma = 0;                      // depth / 10 cells
  double w[kBlurTaps * kBlurTaps] = {};  // weight of (dx, dy) at (dy + 9) * 19 + (dx + 9)
  double sum = 0;                        // sum of w, added in the same order (dy outer, dx inner)
};

struct PenStroke {
  // One flag per cell, indexed like a layer (x * 256 + y): 1 = covered by the
  // current stroke. All 0 between strokes.
  std::vector<std::uint8_t> PenMask = std::vector<std::uint8_t>(256 * 256, 0);
  // The stroked layer at the start of the stroke, with its border.
  std::vector<std::uint8_t> PenSnapshot = std::vector<std::uint8_t>(kPenSnap * kPenSnap, 0);
  int StrokeMode = 0;  // 0 none, 1 absolute, 2 relative, 3 blur

  int penX = 0;      // the mask pen's current position (cells, may lie outside 0..255)
  int penY = 0;
  int penWidth = 1;  // W of the stroke's pen type, cells
  int penDepth = 0;  // D of the stroke's pen type

  // Blur strokes only: the weights and the snapshot as doubles, in rows of
  // kBlurRow entries (the tail of each row is zero padding so that the blur
  // can work on whole blocks of cells).
  BlurKernel kernel;
  std::vector<double> snapD;
};

constexpr int kBlurBlock = 8;                         // cells blurred together along y
constexpr int kBlurRow = kPenSnap + kBlurBlock;       // row length of PenStroke::snapD

}  // namespace zolt
