#include "equal_intervals.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace zolt {

namespace {

constexpr double kPi = std::numbers::pi;

bool Sel(const ControlGrid& CS, int i, int j) { return CS.selected[CellIndex(i, j)]; }

// Whether every line along one index is all selected or not at all over its
// distinct points, with at least one line selected. alongI: the lines of
// constant j over i = 0 .. I-2; otherwise the lines of constant i over
// j = 0 .. J-2.
bool UniformLines(const ControlGrid& CS, bool alongI) {
  const int lines = alongI ? CS.rows : CS.columns;
  const int n = (alongI ? CS.columns : CS.rows) - 1;
  if (n < 1) return false;
  bool any = false;
  for (int l = 0; l < lines; ++l) {
    auto at = [&](int k) { return alongI ? Sel(CS, k, l) : Sel(CS, l, k); };
    const bool first = at(0);
    for (int k = 1; k < n; ++k)
      if (at(k) != first) return false;
    any = any || first;
  }
  return any;
}

// The mean of the points and their mean distance from it.
struct Ring {
  Vec3 c{0, 0, 0};
  double r = 0;
};
template <class At>
Ring RingOf(int n, At at) {
  Ring g;
  for (int k = 0; k < n; ++k) Vec3AddTo(g.c, at(k));
  g.c = Vec3Scale(g.c, 1.0 / n);
  for (int k = 0; k < n; ++k) g.r += Vec3Length(Vec3Sub(at(k), g.c));
  g.r /= n;
  return g;
}

}  // namespace

RingKind EQRingKind(const ControlGrid& CS) {
  if (CS.stitch == stitchPlane) return eqRingNone;
  if (UniformLines(CS, true)) return eqRingI;
  if (CS.stitch == stitchTorus && UniformLines(CS, false)) return eqRingJ;
  return eqRingNone;
}

void EQRingCircleI(ControlGrid& CS) {
  const int n = CS.columns - 1;
  if (n < 1) return;
  for (int j = 0; j < CS.rows; ++j) {
    bool all = true;
    for (int i = 0; i < n && all; ++i) all = Sel(CS, i, j);
    if (!all) continue;
    const Ring g = RingOf(n, [&](int i) { return CS.P(i, j); });
    for (int i = 0; i < n; ++i) {
      const double a = 2 * kPi * i / n;
      CS.P(i, j) = {g.c[0] + g.r * std::cos(a), g.c[1] + g.r * std::sin(a), g.c[2]};
    }
    CS.P(n, j) = CS.P(0, j);
  }
}

void EQRingCircleJ(ControlGrid& CS) {
  const int n = CS.rows - 1;
  if (n < 1) return;
  for (int i = 0; i < CS.columns; ++i) {
    bool all = true;
    for (int j = 0; j < n && all; ++j) all = Sel(CS, i, j);
    if (!all) continue;
    const Ring g = RingOf(n, [&](int j) { return CS.P(i, j); });
    // Azimuth of the centre; straight up or down the y axis when c.x is 0.
    const double phi = g.c[0] == 0 ? (g.c[1] < 0 ? -kPi / 2 : kPi / 2) : std::atan2(g.c[1], g.c[0]);
    // The circle's centre stays on the ring's mean: R is the mean's distance
    // from the z axis (its height is c.z).
    const double R = std::hypot(g.c[0], g.c[1]);
    for (int j = 0; j < n; ++j) {
      const double w = 2 * kPi * j / n + kPi;
      const double rho = g.r * std::cos(w) + R;
      CS.P(i, j) = {std::cos(phi) * rho, std::sin(phi) * rho, g.c[2] + g.r * std::sin(w)};
    }
    CS.P(i, n) = CS.P(i, 0);
  }
}

// ---- Blocks ----

namespace {

// Collects the edges of a line: every rising edge (not selected -> selected)
// must lie at one index, every falling edge at one index.
struct Edges {
  int rise = -1;  // index of the first selected point after a rising edge
  int fall = -1;  // index of the last selected point before a falling edge
  bool ok = true;
  void Rise(int k) {
    if (rise < 0) rise = k;
    else if (k != rise) ok = false;
  }
  void Fall(int k) {
    if (fall < 0) fall = k;
    else if (k != fall) ok = false;
  }
};

// Sphere and cylinder: the edges along i of the lines j = jlo .. jhi; the
// lines with a falling edge must follow each other.
std::optional<SelectionBlock> FindAlongI(const ControlGrid& CS, int jlo, int jhi) {
  const int I = CS.columns;
  Edges e;
  int j0 = -1, j1 = -1;
  for (int j = jlo; j <= jhi; ++j)
    for (int i = 1; i < I; ++i) {
      const bool a = Sel(CS, i - 1, j), c = Sel(CS, i, j);
      if (!a && c) {
        if (j0 < 0) j0 = j;
        e.Rise(i);
      } else if (a && !c) {
        if (j1 >= 0 && j != j1 + 1) e.ok = false;
        j1 = j;
        e.Fall(i - 1);
      }
    }
  if (!e.ok || e.fall < 0 || e.rise < 0 || j0 < 0) return std::nullopt;
  return SelectionBlock{e.rise == I - 1 ? 0 : e.rise, e.fall, j0, j1};
}

// Torus: the edges along i give i0 and i1, the edges along j (of the
// columns 0 .. I-2) give j0 and j1.
std::optional<SelectionBlock> FindTorus(const ControlGrid& CS) {
  const int I = CS.columns, J = CS.rows;
  Edges ei, ej;
  for (int j = 0; j <= J - 2; ++j)
    for (int i = 1; i < I; ++i) {
      const bool a = Sel(CS, i - 1, j), c = Sel(CS, i, j), d = Sel(CS, i - 1, j + 1);
      if (!a && c) ei.Rise(i);
      if (a && !c) ei.Fall(i - 1);
      if (!a && d) ej.Rise(j + 1);
      if (a && !d) ej.Fall(j);
    }
  if (!ei.ok || !ej.ok || ei.fall < 0 || ej.fall < 0 || ei.rise < 0 || ej.rise < 0) return std::nullopt;
  return SelectionBlock{ei.rise == I - 1 ? 0 : ei.rise, ei.fall, ej.rise == J - 1 ? 0 : ej.rise, ej.fall};
}

// Plane: the bounding box of the selection, every point of it selected.
std::optional<SelectionBlock> FindPlane(const ControlGrid& CS) {
  SelectionBlock b{CS.columns, -1, CS.rows, -1};
  for (int i = 0; i < CS.columns; ++i)
    for (int j = 0; j < CS.rows; ++j)
      if (Sel(CS, i, j)) {
        b.i0 = std::min(b.i0, i), b.i1 = std::max(b.i1, i);
        b.j0 = std::min(b.j0, j), b.j1 = std::max(b.j1, j);
      }
  if (b.i1 < 0) return std::nullopt;
  for (int i = b.i0; i <= b.i1; ++i)
    for (int j = b.j0; j <= b.j1; ++j)
      if (!Sel(CS, i, j)) return std::nullopt;
  return b;
}

}  // namespace

std::optional<SelectionBlock> EQBlockFind(const ControlGrid& CS) {
  const int I = CS.columns, J = CS.rows;
  if (I < 2 || J < 2) return std::nullopt;
  switch (CS.stitch) {
    case stitchSphere:
      if (Sel(CS, 0, 0) || Sel(CS, I - 1, J - 1)) return std::nullopt;
      return FindAlongI(CS, 1, J - 2);
    case stitchCylinder: return FindAlongI(CS, 0, J - 1);
    case stitchTorus: return FindTorus(CS);
    default: return FindPlane(CS);
  }
}

int EQBlockStepsI(const ControlGrid& CS, const SelectionBlock& b) {
  return WrapsI(CS) ? CycSteps(b.i0, b.i1, CS.columns) : b.i1 - b.i0;
}
int EQBlockStepsJ(const ControlGrid& CS, const SelectionBlock& b) {
  return WrapsJ(CS) ? CycSteps(b.j0, b.j1, CS.rows) : b.j1 - b.j0;
}
int EQBlockI(const ControlGrid& CS, const SelectionBlock& b, int s) {
  return WrapsI(CS) && CS.columns > 1 ? (b.i0 + s) % (CS.columns - 1) : b.i0 + s;
}
int EQBlockJ(const ControlGrid& CS, const SelectionBlock& b, int t) {
  return WrapsJ(CS) && CS.rows > 1 ? (b.j0 + t) % (CS.rows - 1) : b.j0 + t;
}

//   j1  o---o---o---o        1. the side lines i0 and i1 along j, from
//       |   |   |   |           their corners
//       o---o---o---o        2. every line j0 .. j1 along i, from its
//       |   |   |   |           points on the side lines
//   j0  o---o---o---o        3. the locked points back
//       i0          i1
void EQBlockFill(ControlGrid& CS, const SelectionBlock& b, const PointsCopy& old) {
  const int m = EQBlockStepsJ(CS, b), e = EQBlockStepsI(CS, b);
  auto lerp = [](const Vec3& p, const Vec3& q, int s, int n) {
    // (s q + (n - s) p) / n
    return Vec3{(s * q[0] + (n - s) * p[0]) / n, (s * q[1] + (n - s) * p[1]) / n, (s * q[2] + (n - s) * p[2]) / n};
  };
  if (m >= 2)
    for (int ic : {b.i0, b.i1})
      for (int t = 1; t < m; ++t) CS.P(ic, EQBlockJ(CS, b, t)) = lerp(CS.P(ic, b.j0), CS.P(ic, b.j1), t, m);
  if (e >= 2)
    for (int t = 0; t <= m; ++t) {
      const int j = EQBlockJ(CS, b, t);
      for (int s = 1; s < e; ++s) CS.P(EQBlockI(CS, b, s), j) = lerp(CS.P(b.i0, j), CS.P(b.i1, j), s, e);
    }
  for (int s = 0; s <= e; ++s)
    for (int t = 0; t <= m; ++t) {
      const int k = CellIndex(EQBlockI(CS, b, s), EQBlockJ(CS, b, t));
      if (CS.locked[k]) CS.points[k] = old[k];
    }
  EQBlockSeams(CS, b, CS.points);
}

void EQBlockSeams(const ControlGrid& CS, const SelectionBlock& b, Vec3* P) {
  const int I = CS.columns, J = CS.rows;
  const bool wi = WrapsI(CS), wj = WrapsJ(CS);
  const int e = EQBlockStepsI(CS, b), m = EQBlockStepsJ(CS, b);
  for (int s = 0; s <= e; ++s)
    for (int t = 0; t <= m; ++t) {
      const int i = EQBlockI(CS, b, s), j = EQBlockJ(CS, b, t);
      const Vec3 p = P[CellIndex(i, j)];
      if (wi && i == 0) P[CellIndex(I - 1, j)] = p;
      if (wj && j == 0) P[CellIndex(i, J - 1)] = p;
      if (wi && wj && i == 0 && j == 0) P[CellIndex(I - 1, J - 1)] = p;
    }
}

bool EQLineApply(ControlGrid& CS) {
  switch (EQRingKind(CS)) {
    case eqRingI: EQRingCircleI(CS); return true;
    case eqRingJ: EQRingCircleJ(CS); return true;
    default: break;
  }
  const std::optional<SelectionBlock> b = EQBlockFind(CS);
  if (!b) return false;
  const PointsCopy old = PointsCopyOf(CS);
  EQBlockFill(CS, *b, old);
  return true;
}

bool EQLineCan(const ControlGrid& CS) { return EQRingKind(CS) != eqRingNone || EQBlockFind(CS).has_value(); }

}  // namespace zolt
