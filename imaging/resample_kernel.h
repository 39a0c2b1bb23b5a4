#pragma once
// The pieces of the filtered resampling: the filter kernels, the contributor
// lists (integer weights x 256, mirrored at the edges) and the two passes.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "bitmap.h"
#include "picture_ops.h"

namespace zolt {

struct Contributor {
  int pixel;   // source index
  int weight;  // weight x 256
};

// The contributors of one destination column (or row).
struct ContributorList {
  int n = 0;
  std::vector<Contributor> p;
};

double ResampleKernel(ResampleFilter filter, double x);
double ResampleSupport(ResampleFilter filter);
// Source size -> destination size along one axis, with the scale of that axis.
std::vector<ContributorList> BuildContributors(ResampleFilter filter, int srcSize, int dstSize, double scale);
// The scale of one axis: (dst - 1) / (src - 1), or dst / src when either is 1.
double ResampleScale(int srcSize, int dstSize);

// The weighted sum of one output line: out[x] = clamp(sum_k w[k] * base[offs[k] + x] / div)
// for x in [0, n), with the integer division of the sums (toward zero) limited to 0..255.
void FilterLine(const std::uint8_t* base, const std::ptrdiff_t* offs, const std::int16_t* w, int taps, int div,
                std::uint8_t* out, int n);

// Both passes of the kernel-filtered resampling; Dst already has its size.
void ResampleFiltered(const Bitmap& Src, Bitmap& Dst, ResampleFilter filter, int threads);

}  // namespace zolt
