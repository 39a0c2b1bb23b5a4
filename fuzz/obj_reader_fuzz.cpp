// Fuzzes the OBJ reader (both the lattice and the sphere reader) and the
// fitting into the unit cube with files of any content.
//
// Input: the OBJ text itself. Replay: fuzz_obj_reader FILE...; seeds in
// fuzz/corpus/obj_reader/.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "obj_reader.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace zolt;
  static auto cs = std::make_unique<ControlGrid>();
  TileLayout layout;
  TextureImages images;
  const std::vector<std::uint8_t> bytes(data, data + size);
  std::string mtl;
  const int r = ImportObjData(*cs, bytes, "", -1, mtl, layout, images);
  if (r != 0 && r != -1) std::abort();
  // Whatever the input, the grid is a valid one inside the unit cube.
  if (cs->CPMaxI < 2 || cs->CPMaxI > kMaxPoints || cs->CPMaxJ < 2 || cs->CPMaxJ > kMaxPoints) std::abort();
  for (int i = 0; i < cs->CPMaxI; ++i)
    for (int j = 0; j < cs->CPMaxJ; ++j)
      for (double v : cs->P(i, j))
        if (!(v >= -1 - 1e-12 && v <= 1 + 1e-12)) std::abort();
  return 0;
}
