#pragma once
// Shared pieces of the relief editor tests: a document with the five
// editors, a heights pattern, and the formulas the expectations are built from.
//
// The fixture's view is 600 x 400 pixels at 255 pixels per unit, no pan:
// view point (u, v) sits on pixel (300 + 255 u, 200 + 255 v).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <random>

#include "document.h"
#include "project.h"
#include "rounding.h"
#include "relief_editor.h"

namespace zolt::test {

// A 1024 x 1024 picture of random pixels (all four bytes), the same for a seed.
inline Bitmap RandomPicture(unsigned seed) {
  std::mt19937 rng(seed);
  Bitmap pic(1024, 1024);
  for (int y = 0; y < 1024; ++y)
    for (int x = 0; x < 1024; ++x) {
      const std::uint32_t v = rng();
      std::memcpy(pic.Pixel(x, y), &v, 4);
    }
  return pic;
}

// Heights in which every cell differs from its neighbours (by 7 along x and
// 31 along y, plus a per-layer shift), so that reading a neighbouring cell,
// or x and y swapped, shows.
inline std::uint8_t Pattern(int x, int y, int shift = 0) { return static_cast<std::uint8_t>((x * 7 + y * 31 + shift) & 255); }
inline void FillPattern(std::uint8_t* layer, int shift = 0) {
  for (int x = 0; x < 256; ++x)
    for (int y = 0; y < 256; ++y) layer[HeightData::Cell(x, y)] = Pattern(x, y, shift);
}

// The cell under a view coordinate: round(u * 127.5 + 127.5), clamped.
inline int CellOf(double u) { return std::clamp(RoundEven(u * 127.5 + 127.5), 0, 255); }

// depth(h) = h / 255 (T1 - T0) + (T0 - T1 / 2)
inline double Depth(const Settings& s, int h) {
  return h / 255.0 * (s.ReliefHeight - s.OverallThickness) + (s.OverallThickness - s.ReliefHeight / 2);
}
inline double FloorOf(const Settings& s) { return s.OverallThickness - s.ReliefHeight / 2; }
inline double BackOf(const Settings& s) { return -s.ReliefHeight / 2; }

// The even spread of a new project: column k of a range k0..k1 at the view's
// u = 2 (k - k0) / (k1 - k0) - 1, row k at v = 1 - 2 (k - k0) / (k1 - k0).
inline double EvenU(int k, int k0, int k1) { return 2.0 * (k - k0) / (k1 - k0) - 1; }
inline double EvenV(int k, int k0, int k1) { return 1 - 2.0 * (k - k0) / (k1 - k0); }

class ReliefEditorTest : public ::testing::Test {
 protected:
  std::unique_ptr<Document> doc = NewDocument();
  ZoltProject prj{*doc};
  ControlGrid& cs = doc->grid;
  const Settings& set = doc->settings;

  Vec3& P(int i, int j) { return cs.P(i, j); }
  ReliefEditor& Ed() { return prj.Active(); }
  std::uint8_t* Layer(int k) { return doc->heights.Layer(k); }
  // The height of layer k under view position (u, v).
  int H(int k, double u, double v) { return Layer(k)[HeightData::Cell(CellOf(u), CellOf(v))]; }

  // A project of the type on a grid of I x J points, the heights kept.
  void Start(ProjectType t, int I, int J) {
    prj.ProjectInit(t, false, I, J);
    Ed().PrepareRedraw(600, 400);
    Ed().Setup(cs);
  }
  Point Px(int i, int j) { return Ed().PointToScreen(P(i, j)); }
};

}  // namespace zolt::test
