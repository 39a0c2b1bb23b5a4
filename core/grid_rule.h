#pragma once
// The grid sizes a new project may have (File > New Project, zolt convert
// --cells): width x height cells a multiple of 1024, one sculpt map of 1024
// cells each, so that every map is one Second Life reads; with a single map
// exactly 1024; at most 64 maps. (With each side 8 to 256 cells and a power
// of two, every multiple of 1024 up to 64 maps is itself a power of two.)
#include <string>

namespace zolt {

// The cells of one sculpt map: a grid of more cells is saved as tiles.
inline constexpr int kMapCells = 1024;
inline constexpr int kMaxMaps = 64;

// Whether a grid of cellsI x cellsJ cells may be made; singleMap: the
// project is to be saved as one map ("Mesh Size Type" single prim).
bool GridSizeAllowed(int cellsI, int cellsJ, bool singleMap);
// The rule in one sentence, for the refusal's second line.
std::string GridSizeRule(bool singleMap);

}  // namespace zolt
