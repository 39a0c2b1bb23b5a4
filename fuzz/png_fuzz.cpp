// PNG reader (libpng): any input gives a picture or a ZoltError.
#include <cstddef>
#include <cstdint>

#include "uError.h"
#include "uFuzzImaging.h"
#include "uVCLPNG.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  zolt::TBitmap pic;
  try {
    zolt::LoadPNGMemory(data, size, pic, zolt::fuzz::kFuzzMaxPixels);
  } catch (const zolt::ZoltError&) {
  }
  return 0;
}
