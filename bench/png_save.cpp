// Writing a 4096 x 4096 RGBA PNG at compression level 9 (the texture of a
// 256 x 256-cell project), on a smooth and on a noisy picture: encoding into
// a reused buffer, then the atomic file write. bench/run_imaging.py passes
// the pictures the peers get (ZOLT_BENCH_PNG_DIR/{smooth,noisy}.png) and
// compares times and file sizes.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdlib>
#include <random>
#include <string>

#include "file_util.h"
#include "picture.h"
#include "png_codec.h"

namespace {

using namespace zolt;

Bitmap MakePicture(bool noisy) {
  const char* dir = std::getenv("ZOLT_BENCH_PNG_DIR");
  if (dir != nullptr) {
    Picture pic;
    pic.LoadFromFile(std::string(dir) + (noisy ? "/noisy.png" : "/smooth.png"));
    return pic;
  }
  Bitmap pic(4096, 4096);
  std::mt19937 rng(7);
  for (int y = 0; y < 4096; ++y)
    for (int x = 0; x < 4096; ++x) {
      std::uint8_t* p = pic.Pixel(x, y);
      const int n = noisy ? static_cast<int>(rng() % 49) - 24 : 0;
      p[0] = static_cast<std::uint8_t>(std::clamp(x / 16 + n, 0, 255));
      p[1] = static_cast<std::uint8_t>(std::clamp(y / 16 + n, 0, 255));
      p[2] = static_cast<std::uint8_t>(std::clamp((x + y) / 32 + n, 0, 255));
      p[3] = 255;
    }
  return pic;
}

void Save(benchmark::State& state, bool noisy) {
  const Bitmap pic = MakePicture(noisy);
  const char* outDir = std::getenv("ZOLT_BENCH_OUT_DIR");
  const std::string target = std::string(outDir ? outDir : "/tmp") + (noisy ? "/zolt-noisy.png" : "/zolt-smooth.png");
  std::vector<std::uint8_t> buffer;
  EncodePNGInto(pic, "TORVA PROJECT", true, buffer);  // touch the buffer's pages once
  for (auto _ : state) {
    EncodePNGInto(pic, "TORVA PROJECT", true, buffer);
    WriteFileAtomic(target, buffer);
  }
  state.counters["bytes"] = static_cast<double>(buffer.size());
}

void BM_PngSave_Smooth(benchmark::State& state) { Save(state, false); }
void BM_PngSave_Noisy(benchmark::State& state) { Save(state, true); }

}  // namespace

BENCHMARK(BM_PngSave_Smooth)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2);
BENCHMARK(BM_PngSave_Noisy)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2);
