// Resampling speed: 4000 x 3000 -> 1024 x 1024 with rfLanczos3 (a base
// picture into the texture source) and 1024 x 1024 -> 256 x 256 with
// rfNearest (a picture into height data). The destination is reused, so the
// timed loop does not pay for fresh pages. bench/run_imaging.py runs the
// peers (Pillow, libvips) on the same input.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <random>
#include <string>

#include "picture.h"
#include "picture_ops.h"

namespace {

using namespace zolt;

// A photograph-like input: smooth gradients plus noise. With ZOLT_BENCH_INPUT
// set, that picture file is used instead (the script passes the peers' input).
const Bitmap& Input(int w, int h) {
  static Bitmap pic;
  if (pic.Width() == w && pic.Height() == h) return pic;
  const char* file = std::getenv(w == 4000 ? "ZOLT_BENCH_INPUT" : "ZOLT_BENCH_INPUT_SMALL");
  if (file != nullptr) {
    Picture loaded;
    loaded.LoadFromFile(file);
    if (loaded.Width() == w && loaded.Height() == h) {
      pic = loaded;
      return pic;
    }
  }
  pic.SetSize(w, h);
  std::mt19937 rng(1);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      std::uint8_t* p = pic.Pixel(x, y);
      p[0] = static_cast<std::uint8_t>(x * 255 / w + (rng() & 15));
      p[1] = static_cast<std::uint8_t>(y * 255 / h + (rng() & 15));
      p[2] = static_cast<std::uint8_t>((x + y) * 127 / (w + h) + (rng() & 31));
      p[3] = 255;
    }
  return pic;
}

void Run(benchmark::State& state, int sw, int sh, int dw, int dh, ResampleFilter filter) {
  const Bitmap& src = Input(sw, sh);
  const int threads = static_cast<int>(state.range(0));
  Bitmap dst(dw, dh);
  for (auto _ : state) {
    ResampleDispatch(src, dst, filter, threads);
    benchmark::DoNotOptimize(dst.Bits());
  }
}

void BM_Lanczos3_4000x3000_to_1024(benchmark::State& state) { Run(state, 4000, 3000, 1024, 1024, rfLanczos3); }
void BM_Nearest_1024_to_256(benchmark::State& state) { Run(state, 1024, 1024, 256, 256, rfNearest); }

}  // namespace

BENCHMARK(BM_Lanczos3_4000x3000_to_1024)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Nearest_1024_to_256)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond)->UseRealTime();
