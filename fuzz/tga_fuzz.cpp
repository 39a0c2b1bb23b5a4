// TGA reader: any input gives a picture or a ZoltError; a picture read
// round-trips through the writer.
#include <cstddef>
#include <cstdint>

#include "error.h"
#include "fuzz_imaging.h"
#include "tga_codec.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  zolt::Bitmap pic;
  bool alpha = false;
  try {
    zolt::LoadTGAMemory(data, size, pic, &alpha);
  } catch (const zolt::ZoltError&) {
    return 0;
  }
  if (!alpha)
    for (int y = 0; y < pic.Height(); ++y)
      for (int x = 0; x < pic.Width(); ++x) pic.Pixel(x, y)[3] = 255;
  const std::vector<std::uint8_t> out = zolt::EncodeTGA(pic, "fuzz", alpha);
  zolt::Bitmap back;
  zolt::LoadTGAMemory(out.data(), out.size(), back);
  zolt::fuzz::RequireSame(pic, back, "TGA");
  return 0;
}
