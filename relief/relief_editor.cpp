#include "relief_editor.h"

#include <algorithm>
#include <string>

#include "error.h"
#include "height_data.h"
#include "rounding.h"

namespace zolt {

namespace {

// The height cell under a view coordinate, clamped to the layer.
int CellOf(double u) { return std::clamp(RoundEven(u * 127.5 + 127.5), 0, 255); }

// k / n as a double; 0 for an empty span.
double Ratio(int k, int n) { return n != 0 ? static_cast<double>(k) / n : 0.0; }

}  // namespace

ReliefEditor::ReliefEditor(Document& d) : GridEditor(d) {
  CModeIndex = 0;
  side = 0;
  isBitmap = true;
  CMode = CModeTable[0];
  ZoomSet();
}

// ---- Projection and depth ----

double ReliefEditor::ThicknessDepth(std::uint8_t h) const {
  const double T0 = settings().OverallThickness, T1 = settings().ReliefHeight;
  return h / 255.0 * (T1 - T0) + (T0 - T1 / 2);
}

double ReliefEditor::Floor() const { return settings().OverallThickness - settings().ReliefHeight / 2; }
double ReliefEditor::Back() const { return -settings().ReliefHeight / 2; }

std::uint8_t* ReliefEditor::Layer() { return doc.heights.Layer(side == 1 ? 1 : 0); }
const std::uint8_t* ReliefEditor::Layer() const { return doc.heights.Layer(side == 1 ? 1 : 0); }

std::uint8_t ReliefEditor::HeightAt(const Vec2& q) const {
  return Layer()[HeightData::Cell(CellOf(q[0]), CellOf(q[1]))];
}

Vec2 ReliefEditor::ToViewPos(const Vec3& P) const { return {P[CMode.X] * CMode.p[0], P[CMode.Y] * CMode.p[1]}; }

Vec3 ReliefEditor::ToPoint(const Vec2& q, const Vec3& old) const {
  Vec3 R = old;
  R[CMode.X] = q[0] * CMode.p[0];
  R[CMode.Y] = q[1] * CMode.p[1];
  R[CMode.Z] = ThicknessDepth(HeightAt(q)) * CMode.p[2];
  return R;
}

double ReliefEditor::PointDepth(const Vec3& P) const { return P[CMode.Z] * CMode.p[2]; }

TextureGridPos ReliefEditor::ToTextureGrid(const Vec3& P) const {
  const Vec2 q = ToViewPos(P);
  return {RoundEven((q[0] + 1) / 2 * 1023), RoundEven((q[1] + 1) / 2 * 1023)};
}

void ReliefEditor::ZoomSet() {
  auto size = [this](int axis) { return (axis >= 0 && axis <= 2) ? doc.sizeFactor[axis] : 1.0; };
  aspectX = size(CMode.X);
  aspectY = size(CMode.Y);
}

// ---- Project set-up and sides ----

void ReliefEditor::CheckLayout(const ControlGrid& CS) const {
  if (!ZoltLayoutFits(ZoltType(), CS.columns, CS.rows))
    throw ZoltError("A grid of " + std::to_string(CS.columns) + " x " + std::to_string(CS.rows) +
                    " points cannot hold a project of the type \"" + ZoltTypeName(ZoltType()) + "\".");
}

bool ReliefEditor::ShapeFits(const ControlGrid& CS) const {
  if (!ZoltLayoutFits(ZoltType(), CS.columns, CS.rows)) return false;
  const EditRange r = RangeFor(CS.columns, CS.rows, CModeIndex);
  return r.i0 == range.i0 && r.i1 == range.i1 && r.j0 == range.j0 && r.j1 == range.j1;
}

EditRange ReliefEditor::Span(const ControlGrid& CS) const {
  return {std::max(range.i0, 0), std::min(range.i1, CS.columns - 1), std::max(range.j0, 0), std::min(range.j1, CS.rows - 1)};
}

void ReliefEditor::RangeFit(const ControlGrid& CS) {
  SideChange(0, CS.columns);
  const EditRange r = RangeFor(CS.columns, CS.rows, CModeIndex);
  range = r;
}

// The common part; the project type has set its range and stitching type.
//
//   view:  (-1,-1) ----------- (1,-1)     row range.j1 along the top (z = +1)
//             |                  |
//          (-1, 1) ----------- (1, 1)     row range.j0 along the bottom (z = -1)
//          column range.i0 at the left, range.i1 at the right
void ReliefEditor::BuildNewGrid(ControlGrid& CS, bool resetHeights) {
  CheckLayout(CS);
  SideChange(0, CS.columns);
  for (int k = 0; k < kMaxPoints; ++k) ed().ColShow[k] = ed().RowShow[k] = true;
  for (int j = range.j0; j <= range.j1; ++j)
    for (int i = range.i0; i <= range.i1; ++i) {
      const Vec2 q{Ratio(2 * (i - range.i0), range.i1 - range.i0) - 1, 1 - Ratio(2 * (j - range.j0), range.j1 - range.j0)};
      CS.P(i, j) = ToPoint(q, {0, 0, 0});
    }
  if (resetHeights) ResetHeights(doc.heights);
  RebuildFromHeights(CS);
}

void ReliefEditor::CModeSet(int) { CMode = CModeTable[CModeIndex == 1 ? 1 : 0]; }

void ReliefEditor::SideChange(int i, int) { CModeSet(i); }

void ReliefEditor::TwoSidedSideChange(int i, int columns) {
  CModeSet(i);
  side = CModeIndex;
  const int a = (columns - 1) / 2;
  if (CModeIndex == 0) {
    range.i0 = 0;
    range.i1 = a;
  } else {
    range.i0 = a;
    range.i1 = columns - 1;
  }
}

void ReliefEditor::Reproject(ControlGrid& CS) {
  for (int j = range.j0; j <= range.j1; ++j)
    for (int i = range.i0; i <= range.i1; ++i) CS.P(i, j) = ToPoint(ToViewPos(CS.P(i, j)), CS.P(i, j));
}

// Seen from the front the plate lies at x = -1; its view positions run from
// u = 1 at column range.i1 to u = -1 at the seam, so that seen from behind
// (u mirrored) they run evenly from the middle column to the last one.
void ReliefEditor::BackPlate(ControlGrid& CS) {
  for (int j = range.j0; j <= range.j1; ++j)
    for (int i = range.i1 + 1; i <= CS.columns - 2; ++i) {
      const double u = 1 - Ratio(2 * (i - range.i1), range.i1 - range.i0);
      const double v = 1 - Ratio(2 * (j - range.j0), range.j1 - range.j0);
      Vec3& P = CS.P(i, j);
      P[CMode.X] = u * CMode.p[0];
      P[CMode.Y] = v * CMode.p[1];
      P[CMode.Z] = -1 * CMode.p[2];
    }
}

// ---- Relief actions ----

void ReliefEditor::RebuildFromHeights(ControlGrid& CS) { SettlePoints(CS); }

bool ReliefEditor::EditFlipHeights(ControlGrid& CS) {
  InvertHeights(Layer());
  RebuildFromHeights(CS);
  return true;
}

// Fits the range onto the silhouette: the rows of the range spread evenly
// from the lowest foreground row of the picture (first range row) to the
// highest (last range row); in each, the columns spread evenly over that
// picture row's foreground. A row without foreground collapses to its
// middle (the first and last range rows look one row further in for it).
// A range that belongs to a grid of another size is left alone, as the
// shape rule leaves it.
bool ReliefEditor::EditWrap(ControlGrid& CS) {
  if (!ShapeFits(CS)) return false;
  const std::uint8_t* layer = Layer();
  const HeightSpan rows = HeightRowSpan(layer, settings());
  if (!rows.found) return false;
  const double vA = rows.first / 127.5 - 1, vB = rows.last / 127.5 - 1;
  for (int j = range.j0; j <= range.j1; ++j) {
    const double v = vA + (1 - Ratio(j - range.j0, range.j1 - range.j0)) * (vB - vA);
    const int b = CellOf(v);
    double uA = 0, uB = 0;
    const HeightSpan cols = HeightColumnSpan(layer, b, settings());
    if (cols.found) {
      uA = cols.first / 127.5 - 1;
      uB = cols.last / 127.5 - 1;
    } else {
      int near = -1;
      if (j == range.j1) {
        if (b < 255) near = b + 1;
      } else if (j == range.j0) {
        if (b > 0) near = b - 1;
      }
      if (near >= 0) {
        const HeightSpan c = HeightColumnSpan(layer, near, settings());
        if (c.found) uA = uB = ((c.first + c.last) / 2.0) / 127.5 - 1;
      }
    }
    for (int i = range.i0; i <= range.i1; ++i) {
      const double u = uB + (Ratio(i - range.i0, range.i1 - range.i0) - 1) * (uB - uA);
      CS.P(i, j) = ToPoint({u, v}, {0, 0, 0});
    }
  }
  RebuildFromHeights(CS);
  SetRangeBox(CS, true);
  return true;
}

std::uint8_t ReliefEditor::HeightPicker(int X, int Y) const {
  Vec2 q = ScreenToViewPos(X, Y);
  q[0] = std::clamp(q[0], -1.0, 1.0);
  q[1] = std::clamp(q[1], -1.0, 1.0);
  return HeightAt(q);
}

}  // namespace zolt
