/*
 * Checks a grid's size by counting whole maps, and words the refusal.
 */
#include "grid_rule.h"

namespace zolt {

bool GridSizeAllowed(int cellsI, int cellsJ, bool singleMap) {
  if (cellsI <= 0 || cellsJ <= 0) return false;
  // Widened before multiplying, so the product cannot overflow int.
  const long long cells = static_cast<long long>(cellsI) * cellsJ;
  if (cells % kMapCells != 0) return false;
  const long long maps = cells / kMapCells;
  if (singleMap) return maps == 1;
  // The bit test passes only powers of two: 64 x 48 gives 3 maps, 3 & 2 is 2, refused.
  return maps <= kMaxMaps && (maps & (maps - 1)) == 0;
}

// The numbers are literal text; change them together with the constants.
std::string GridSizeRule(bool singleMap) {
  if (singleMap) return "A single sculpt map has exactly 1024 cells: width x height must be 1024.";
  return "Width x height must be a multiple of 1024 cells (one sculpt map of 1024 cells each), at most 64 maps.";
}

}  // namespace zolt
