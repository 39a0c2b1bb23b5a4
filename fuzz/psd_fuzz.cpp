// PSD reader: any input gives a picture or a ZoltError; a picture
// read round-trips (colour bytes) through the writer.
#include <cstddef>
#include <cstdint>

#include "error.h"
#include "fuzz_imaging.h"
#include "psd_codec.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  zolt::Bitmap pic;
  try {
    zolt::LoadPSDMemory(data, size, pic, zolt::fuzz::kFuzzMaxPixels);
  } catch (const zolt::ZoltError&) {
    return 0;
  }
  for (int y = 0; y < pic.Height(); ++y)
    for (int x = 0; x < pic.Width(); ++x) pic.Pixel(x, y)[3] = 255;
  const std::vector<std::uint8_t> out = zolt::EncodePSD(pic);
  zolt::Bitmap back;
  try {
    zolt::LoadPSDMemory(out.data(), out.size(), back);
  } catch (const zolt::ZoltError&) {
    std::abort();
  }
  zolt::fuzz::RequireSame(pic, back, "PSD");
  return 0;
}
