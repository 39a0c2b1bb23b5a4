// BMP reader: any input gives a picture or a ZoltError; a picture read
// round-trips through the writer.
#include <cstddef>
#include <cstdint>

#include "error.h"
#include "fuzz_imaging.h"
#include "bmp_codec.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  zolt::Bitmap pic;
  bool alpha = false;
  try {
    alpha = zolt::LoadBMPMemory(data, size, pic, zolt::fuzz::kFuzzMaxPixels);
  } catch (const zolt::ZoltError&) {
    return 0;
  }
  const std::vector<std::uint8_t> out = zolt::EncodeBMP(pic, alpha);
  zolt::Bitmap back;
  if (zolt::LoadBMPMemory(out.data(), out.size(), back) != alpha) std::abort();
  zolt::fuzz::RequireSame(pic, back, "BMP");
  return 0;
}
