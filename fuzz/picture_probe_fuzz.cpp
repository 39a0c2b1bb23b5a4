// The header probe, for every picture format: any input gives a header or a
// ZoltError, and a picture the decoder reads has the size the probe told.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "error.h"
#include "fuzz_imaging.h"
#include "picture_probe.h"
#include "bmp_codec.h"
#include "jpeg_codec.h"
#include "png_codec.h"
#include "psd_codec.h"
#include "tga_codec.h"

namespace {

void Decode(const std::string& ext, const std::uint8_t* data, std::size_t size, zolt::Bitmap& b) {
  constexpr long long kMax = zolt::fuzz::kFuzzMaxPixels;
  if (ext == ".tga") zolt::LoadTGAMemory(data, size, b);
  if (ext == ".psd") zolt::LoadPSDMemory(data, size, b, kMax);
  if (ext == ".bmp") zolt::LoadBMPMemory(data, size, b, kMax);
  if (ext == ".png") zolt::LoadPNGMemory(data, size, b, kMax);
  if (ext == ".jpg") zolt::LoadJPEGMemory(data, size, b, kMax);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  for (const char* ext : {".tga", ".psd", ".bmp", ".png", ".jpg"}) {
    zolt::PictureHeader h;
    bool probed = true;
    try {
      h = zolt::ProbePictureMemory(data, size, ext);
    } catch (const zolt::ZoltError&) {
      probed = false;
    }
    // Only headers of a size the fuzz ceiling allows are decoded.
    if (probed && h.Pixels() > zolt::fuzz::kFuzzMaxPixels) continue;
    zolt::Bitmap b;
    try {
      Decode(ext, data, size, b);
    } catch (const zolt::ZoltError&) {
    }
    if (!b.Empty() && (!probed || h.width != b.Width() || h.height != b.Height())) {
      std::fprintf(stderr, "%s: the probe and the decoder disagree\n", ext);
      std::abort();
    }
  }
  return 0;
}
