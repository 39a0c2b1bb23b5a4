// Fuzzes the OBJ reader (both the lattice and the sphere reader) and the
// fitting into the unit cube with files of any content: a grid inside the
// unit cube, or a refusal that left the grid as it was.
//
// Input: the OBJ text itself. Replay: fuzz_obj_reader FILE...; seeds in
// fuzz/corpus/obj_reader/.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "error.h"
#include "obj_reader.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace zolt;
  static auto cs = std::make_unique<ControlGrid>();
  TileLayout layout;
  TextureImages images;
  const std::vector<std::uint8_t> bytes(data, data + size);
  std::string mtl;
  // A refused file (a broken lattice, one point) leaves the grid as it was.
  const auto sum = [&] {
    double s = cs->columns * 1000.0 + cs->rows;
    for (int i = 0; i < cs->columns && i <= kMaxPoints; ++i)
      for (int j = 0; j < cs->rows && j <= kMaxPoints; ++j)
        for (double v : cs->P(i, j)) s = s * 1.0000001 + v;
    return s;
  };
  if (cs->columns < 2) cs->columns = cs->rows = 2;
  const double before = sum();
  int r = 0;
  try {
    r = ImportObjData(*cs, bytes, "", -1, mtl, layout, images);
  } catch (const ZoltError&) {
    if (sum() != before) std::abort();
    return 0;
  }
  if (r != 0 && r != -1) std::abort();
  // Whatever the input, the grid is a valid one inside the unit cube.
  if (cs->columns < 2 || cs->columns > kMaxPoints || cs->rows < 2 || cs->rows > kMaxPoints) std::abort();
  for (int i = 0; i < cs->columns; ++i)
    for (int j = 0; j < cs->rows; ++j)
      for (double v : cs->P(i, j))
        if (!(v >= -1 - 1e-12 && v <= 1 + 1e-12)) std::abort();
  return 0;
}
