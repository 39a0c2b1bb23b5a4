// Fuzzes the sculpt map reader's size table and sampling with pictures of
// any size and content (the picture decoders have their own targets).
//
// Input: width (2 bytes, little endian, 0..8191), height (2 bytes), a flag
// byte (bit 0: decode as a TGA written by ZOLT; bits 1..3: requested type,
// 4..7 meaning "detect"), then pixel bytes, repeated to fill the picture.
// Replay: fuzz_sculpt_map_reader FILE...; seeds in fuzz/corpus/sculpt_map_reader/.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>

#include "document.h"
#include "error.h"
#include "grid_init.h"
#include "sculpt_map_reader.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace zolt;
  if (size < 5) return 0;
  const int w = (data[0] | data[1] << 8) & 0x1FFF;
  const int h = (data[2] | data[3] << 8) & 0x1FFF;
  const int flags = data[4];
  if (static_cast<long long>(w) * h > (1 << 22)) return 0;
  Bitmap img(w, h);
  const std::uint8_t* px = data + 5;
  const std::size_t n = size - 5;
  if (n > 0) {
    std::uint8_t* out = img.Bits();
    const std::size_t total = static_cast<std::size_t>(w) * h * 4;
    for (std::size_t k = 0; k < total; ++k) out[k] = px[k % n];
  }
  static auto cs = std::make_unique<ControlGrid>();
  TileLayout layout;
  TextureImages images;
  try {
    ImportSculptImage(*cs, layout, images, img, flags & 1, (flags >> 1) & 7);
  } catch (const ZoltError& e) {
    if (std::string(e.what()).empty()) std::abort();
  }
  // Whatever the input, the grid is a valid one.
  if (cs->columns < 2 || cs->columns > kMaxPoints || cs->rows < 2 || cs->rows > kMaxPoints) std::abort();
  for (int i = 0; i < cs->columns; ++i)
    for (int j = 0; j < cs->rows; ++j)
      for (double v : cs->P(i, j))
        if (!(v >= -1 && v <= 1)) std::abort();
  return 0;
}
