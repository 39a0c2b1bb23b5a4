// PNG reader (libpng): any input gives a picture or a ZoltError.
#include <cstddef>
#include <cstdint>

#include "error.h"
#include "fuzz_imaging.h"
#include "png_codec.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  zolt::Bitmap pic;
  try {
    zolt::LoadPNGMemory(data, size, pic, zolt::fuzz::kFuzzMaxPixels);
  } catch (const zolt::ZoltError&) {
  }
  return 0;
}
