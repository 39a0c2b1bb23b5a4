#include "height_pen.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numbers>

#include "error.h"
#include "rounding.h"

namespace zolt {

namespace {

constexpr int kN = 256;

std::uint8_t ClampByte(int v) { return static_cast<std::uint8_t>(std::clamp(v, 0, 255)); }

// Builds the double copy of the snapshot that the blur reads, rows of kBlurRow.
void TakeBlurSnapshot(PenStroke& pen) {
  pen.snapD.assign(static_cast<std::size_t>(kPenSnap) * kBlurRow, 0.0);
  for (int a = 0; a < kPenSnap; ++a) {
    const std::uint8_t* src = pen.PenSnapshot.data() + a * kPenSnap;
    double* dst = pen.snapD.data() + static_cast<std::size_t>(a) * kBlurRow;
    for (int b = 0; b < kPenSnap; ++b) dst[b] = src[b];
  }
}

// Two doubles in one register. Each lane is multiplied and added on its own,
// with the same rounding as plain doubles, as long as a * b + c is not fused
// into one multiply-add: the x86-64 baseline we build for has none (a build
// for processors with FMA would contract here and in the plain loop alike,
// not necessarily in the same places).
typedef double Double2 __attribute__((vector_size(16)));

Double2 Load2(const double* p) {
  Double2 v;
  std::memcpy(&v, p, sizeof v);
  return v;
}

static_assert(kBlurBlock == 8, "BlurBlock keeps 8 cells in four registers");

// The weighted sums of kBlurBlock cells (x, y0 .. y0 + 7): `rows` points at
// snapshot entry (x, y0), so s(dx, dy) of cell c is rows[(dx + 9) * kBlurRow +
// c + dy + 9]. Every cell has its own accumulator, fed in the order dy outer,
// dx inner, starting from 0.
void BlurBlock(const double* w, const double* rows, double* out) {
  Double2 a0 = {0, 0}, a1 = a0, a2 = a0, a3 = a0;
  for (int dy = 0; dy < kBlurTaps; ++dy) {
    const double* wRow = w + dy * kBlurTaps;
    const double* src = rows + dy;
    for (int dx = 0; dx < kBlurTaps; ++dx, src += kBlurRow) {
      const Double2 wt = {wRow[dx], wRow[dx]};
      a0 += wt * Load2(src);
      a1 += wt * Load2(src + 2);
      a2 += wt * Load2(src + 4);
      a3 += wt * Load2(src + 6);
    }
  }
  std::memcpy(out, &a0, sizeof a0);
  std::memcpy(out + 2, &a1, sizeof a1);
  std::memcpy(out + 4, &a2, sizeof a2);
  std::memcpy(out + 6, &a3, sizeof a3);
}

}  // namespace

int ViewToCell(double u) { return RoundEven(u * 127.5 + 127.5); }

double BlurWeight(int dx, int dy, double sigma) {
  return std::exp(-(dx * dx + dy * dy) / (2 * sigma * sigma)) / (std::sqrt(2 * std::numbers::pi) * sigma);
}

void PrecomputeBlurKernel(double sigma, BlurKernel& kernel) {
  kernel.sigma = sigma;
  kernel.sum = 0;
  if (!(sigma > 0)) {
    std::fill(std::begin(kernel.w), std::end(kernel.w), 0.0);
    return;
  }
  for (int dy = -kPenPad; dy <= kPenPad; ++dy) {
    for (int dx = -kPenPad; dx <= kPenPad; ++dx) {
      const double w = BlurWeight(dx, dy, sigma);
      kernel.w[(dy + kPenPad) * kBlurTaps + (dx + kPenPad)] = w;
      kernel.sum += w;
    }
  }
}

void TakePenSnapshot(PenStroke& pen, const std::uint8_t* layer) {
  pen.PenSnapshot.resize(static_cast<std::size_t>(kPenSnap) * kPenSnap);
  std::uint8_t* s = pen.PenSnapshot.data();
  auto at = [s](int a, int b) -> std::uint8_t& { return s[a * kPenSnap + b]; };
  for (int x = 0; x < kN; ++x) std::memcpy(&at(x + kPenPad, kPenPad), layer + x * kN, kN);
  // First index: 0..8 repeat 9, 265..273 repeat 264 (inner second indices).
  for (int b = kPenPad; b < kPenPad + kN; ++b) {
    for (int a = 0; a < kPenPad; ++a) at(a, b) = at(kPenPad, b);
    for (int a = kPenPad + kN; a < kPenSnap; ++a) at(a, b) = at(kPenPad + kN - 1, b);
  }
  // Second index, over all first indices, so the corners repeat the corner cells.
  for (int a = 0; a < kPenSnap; ++a) {
    for (int b = 0; b < kPenPad; ++b) at(a, b) = at(a, kPenPad);
    for (int b = kPenPad + kN; b < kPenSnap; ++b) at(a, b) = at(a, kPenPad + kN - 1);
  }
}

void PenMaskLine(std::uint8_t* mask, int x0, int y0, int x1, int y1, int width) {
  width = std::max(width, 1);
  // Far end points are pulled in so that every product below stays exact:
  // coordinates within 2^21, squares within 2^43, the last test in 128 bits.
  constexpr long long kFar = 1LL << 20;
  auto pull = [](int v) { return std::clamp<long long>(v, -kFar, kN - 1 + kFar); };
  const long long ax = pull(x0), ay = pull(y0), bx = pull(x1), by = pull(y1);

  // A covered cell lies at most width / 2 from the segment along each axis.
  const long long reach = width / 2;
  const long long loX = std::max<long long>(0, std::min(ax, bx) - reach);
  const long long hiX = std::min<long long>(kN - 1, std::max(ax, bx) + reach);
  const long long loY = std::max<long long>(0, std::min(ay, by) - reach);
  const long long hiY = std::min<long long>(kN - 1, std::max(ay, by) + reach);

  // Inside means distance <= width / 2, tested as 4 * distance^2 <= width^2.
  const long long w2 = static_cast<long long>(width) * width;
  const long long dx = bx - ax, dy = by - ay;
  const long long len2 = dx * dx + dy * dy;
  for (long long x = loX; x <= hiX; ++x) {
    std::uint8_t* col = mask + x * kN;
    for (long long y = loY; y <= hiY; ++y) {
      const long long px = x - ax, py = y - ay;
      const long long t = px * dx + py * dy;  // projection onto the segment, times len2
      bool in;
      if (len2 == 0 || t <= 0) {
        in = 4 * (px * px + py * py) <= w2;
      } else if (t >= len2) {
        const long long qx = x - bx, qy = y - by;
        in = 4 * (qx * qx + qy * qy) <= w2;
      } else {
        const __int128 cross = px * dy - py * dx;
        in = 4 * cross * cross <= static_cast<__int128>(w2) * len2;
      }
      if (in) col[y] = 1;
    }
  }
}

void ApplyAbsolute(const PenStroke& pen, std::uint8_t* layer) {
  const std::uint8_t v = ClampByte(pen.penDepth);
  for (int k = 0; k < kN * kN; ++k)
    if (pen.PenMask[k]) layer[k] = v;
}

void ApplyRelative(const PenStroke& pen, std::uint8_t* layer) {
  const std::uint8_t* s = pen.PenSnapshot.data();
  for (int x = 0; x < kN; ++x) {
    const std::uint8_t* m = pen.PenMask.data() + x * kN;
    const std::uint8_t* row = s + (x + kPenPad) * kPenSnap + kPenPad;
    for (int y = 0; y < kN; ++y)
      if (m[y]) layer[x * kN + y] = ClampByte(row[y] + pen.penDepth);
  }
}

// The blur of one cell is
//   sum over dy = -9..9 (outer), dx = -9..9 (inner) of w(dx, dy) * s(dx, dy),
// divided by the sum of the weights. The weights come from the stroke's kernel,
// computed once; the cells are summed kBlurBlock at a time along y, each cell
// keeping its own accumulator and the same order of additions, so every cell
// gets exactly the value of the plain per-cell loop.
void ApplyBlur(const PenStroke& pen, std::uint8_t* layer) {
  const BlurKernel& k = pen.kernel;
  const double sigma = k.sigma;
  if (!(sigma > 0)) return;
  if (pen.snapD.size() != static_cast<std::size_t>(kPenSnap) * kBlurRow)
    throw ZoltError("Blur pen: the stroke has no snapshot.");
  const double* snap = pen.snapD.data();
  for (int x = 0; x < kN; ++x) {
    const std::uint8_t* m = pen.PenMask.data() + x * kN;
    int first = 0;
    while (first < kN && !m[first]) ++first;
    if (first == kN) continue;
    int last = kN - 1;
    while (!m[last]) --last;
    for (int y0 = first; y0 <= last; y0 += kBlurBlock) {
      const int n = std::min(kBlurBlock, last - y0 + 1);
      if (std::none_of(m + y0, m + y0 + n, [](std::uint8_t f) { return f != 0; })) continue;
      double acc[kBlurBlock];
      BlurBlock(k.w, snap + static_cast<std::size_t>(x) * kBlurRow + y0, acc);
      const double* centre = snap + static_cast<std::size_t>(x + kPenPad) * kBlurRow + y0 + kPenPad;
      for (int c = 0; c < n; ++c) {
        if (!m[y0 + c]) continue;
        const double blurred = acc[c] / k.sum;
        const double value = sigma < 1 ? (1 - sigma) * centre[c] + sigma * blurred : blurred;
        layer[x * kN + y0 + c] = ClampByte(RoundEven(value));
      }
    }
  }
}

void StrokeStart(PenStroke& pen, const Settings& settings, int x, int y, std::uint8_t* layer) {
  const int t = std::clamp(settings.PenType, 0, 2);
  TakePenSnapshot(pen, layer);
  pen.StrokeMode = t + 1;
  pen.penWidth = std::max(settings.PenWidth[t], 1);
  pen.penDepth = settings.PenDepth[t];
  if (pen.StrokeMode == 3) {
    PrecomputeBlurKernel(std::max(pen.penDepth, 0) / 10.0, pen.kernel);
    TakeBlurSnapshot(pen);
  }
  pen.PenMask.assign(static_cast<std::size_t>(kN) * kN, 0);
  pen.penX = x;
  pen.penY = y;
  StrokeContinue(pen, x, y, layer);
}

void StrokeContinue(PenStroke& pen, int x, int y, std::uint8_t* layer) {
  if (pen.StrokeMode == 0) return;
  x = std::clamp(x, 0, kN - 1);
  y = std::clamp(y, 0, kN - 1);
  PenMaskLine(pen.PenMask.data(), pen.penX, pen.penY, x, y, pen.penWidth);
  pen.penX = x;
  pen.penY = y;
  switch (pen.StrokeMode) {
    case 1: ApplyAbsolute(pen, layer); break;
    case 2: ApplyRelative(pen, layer); break;
    case 3: ApplyBlur(pen, layer); break;
    default: break;
  }
}

void StrokeEnd(PenStroke& pen) {
  std::fill(pen.PenMask.begin(), pen.PenMask.end(), 0);
  pen.StrokeMode = 0;
}

}  // namespace zolt
