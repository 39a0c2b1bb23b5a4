// PSD reader: any input gives a picture, a refusal or a ZoltError; a picture
// read round-trips (colour bytes) through the writer.
#include <cstddef>
#include <cstdint>

#include "error.h"
#include "fuzz_imaging.h"
#include "psd_codec.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  zolt::Bitmap pic;
  try {
    if (!zolt::LoadPSDMemory(data, size, pic, nullptr, zolt::fuzz::kFuzzMaxPixels)) return 0;
  } catch (const zolt::ZoltError&) {
    return 0;
  }
  for (int y = 0; y < pic.Height(); ++y)
    for (int x = 0; x < pic.Width(); ++x) pic.Pixel(x, y)[3] = 255;
  const std::vector<std::uint8_t> out = zolt::EncodePSD(pic);
  zolt::Bitmap back;
  if (!zolt::LoadPSDMemory(out.data(), out.size(), back)) std::abort();
  zolt::fuzz::RequireSame(pic, back, "PSD");
  return 0;
}
