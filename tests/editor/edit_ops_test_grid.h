#pragma once
// The grids of the edit operation tests: the default shape of a stitching
// type (GridInit) with every point moved by a small, different amount, so that
// reading a wrong neighbour or a wrong copy shows.
#include <gtest/gtest.h>

#include <cctype>
#include <cmath>
#include <memory>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "document.h"
#include "grid_editor.h"
#include "grid_init.h"

namespace zolt::test {

inline void ExpectPoint(const Vec3& got, const Vec3& want, const char* what, int i, int j) {
  for (int a = 0; a < 3; ++a) EXPECT_NEAR(got[a], want[a], 1e-12) << what << " (" << i << ", " << j << ") axis " << a;
}

// (1 - s) p + s q
inline Vec3 Lerp(const Vec3& p, const Vec3& q, double s) {
  return {(1 - s) * p[0] + s * q[0], (1 - s) * p[1] + s * q[1], (1 - s) * p[2] + s * q[2]};
}

// A selected block to run an operation on: is x js of a grid of the type,
// both in step order, with some of its points locked.
struct SelectedBlock {
  const char* name;
  StitchType type;
  int I, J;
  std::vector<int> is, js;
  std::vector<std::pair<int, int>> locks;
};
inline void PrintTo(const SelectedBlock& c, std::ostream* os) { *os << c.name; }

// A case's name as a test name: letters and digits, everything else "_".
struct CaseName {
  template <class Case>
  std::string operator()(const ::testing::TestParamInfo<Case>& p) const {
    std::string s = p.param.name;
    for (char& ch : s)
      if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
    return s;
  }
};

class EditOpsGrid : public ::testing::Test {
 protected:
  std::unique_ptr<Document> doc = NewDocument();
  ControlGrid& cs = doc->grid;

  // The default shape of the type, jittered, seams copied.
  void Make(StitchType t, int I, int J) {
    GridInit(*doc, t, I, J);
    for (int i = 0; i < I; ++i)
      for (int j = 0; j < J; ++j) {
        Vec3& p = cs.P(i, j);
        p[0] += 0.05 * std::sin(1.7 * i + 2.3 * j);
        p[1] += 0.05 * std::cos(0.9 * i - 1.3 * j);
        p[2] += 0.04 * std::sin(2.9 * i + 0.7 * j + 1);
      }
    CopySeams(cs, 0);
  }
  // Selects is x js, then joins the selection across the seams.
  void Select(const std::vector<int>& is, const std::vector<int>& js) {
    for (int i : is)
      for (int j : js) cs.selected[CellIndex(i, j)] = true;
    GridEditor::FlagStitch(cs, cs.selected);
  }
  // The grid of the case with its block selected and its points locked.
  void Make(const SelectedBlock& c) {
    Make(c.type, c.I, c.J);
    Select(c.is, c.js);
    for (auto [i, j] : c.locks) Lock(i, j);
  }
  // Locks (i, j) and its seam copies.
  void Lock(int i, int j) {
    cs.locked[CellIndex(i, j)] = true;
    GridEditor::FlagStitch(cs, cs.locked);
  }
  // The seam copies equal the points they copy (column 0, row 0 of a torus).
  void ExpectSeams(const char* what) const {
    const int I = cs.columns, J = cs.rows;
    if (cs.stitch != stitchPlane) {
      for (int j = 0; j < J; ++j) EXPECT_EQ(cs.P(I - 1, j), cs.P(0, j)) << what << ": column seam at j = " << j;
    }
    if (cs.stitch == stitchTorus) {
      for (int i = 0; i < I; ++i) EXPECT_EQ(cs.P(i, J - 1), cs.P(i, 0)) << what << ": row seam at i = " << i;
    }
  }
  bool Sel(int i, int j) const { return cs.selected[CellIndex(i, j)]; }
  std::unique_ptr<ControlGrid> Snapshot() const { return std::make_unique<ControlGrid>(cs); }
};

}  // namespace zolt::test
