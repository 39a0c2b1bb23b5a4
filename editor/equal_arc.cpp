/*
 * Spreads the points of a selected block evenly by arc length, one grid line at a time. Lines are
 * read from the grid while results gather in a copy, where the pass along i averages with the pass
 * along j. The grid is written only at the end.
 */
#include "equal_arc.h"

#include <vector>

#include "equal_intervals.h"
#include "edit_ops.h"

namespace zolt {

void EqualArcResample(std::span<Vec3> P) {
  const std::size_t n = P.size();
  if (n <= 2) return;
  // P is overwritten in the loop below, so interpolation needs this snapshot.
  const std::vector<Vec3> Q(P.begin(), P.end());
  std::vector<double> L(n, 0.0);  // arc length up to each point
  for (std::size_t k = 1; k < n; ++k) L[k] = L[k - 1] + Vec3Length(Vec3Sub(Q[k], Q[k - 1]));
  const double T = L[n - 1];
  if (T == 0) return;
  std::size_t f = 1;
  for (std::size_t k = 1; k + 1 < n; ++k) {
    // Points at arc lengths 0, 1 and 4 give T = 4; for k = 1, t = 2, f advances to 2 and s = 1/3.
    const double t = T / static_cast<double>(n - 1) * static_cast<double>(k);
    // The segment f-1 .. f that holds the arc length t (t grows with k).
    while (f < n - 1 && t > L[f]) ++f;
    const double len = L[f] - L[f - 1];
    const double s = len > 0 ? (t - L[f - 1]) / len : 0.0;
    for (int a = 0; a < 3; ++a) P[k][a] = (1 - s) * Q[f - 1][a] + s * Q[f][a];
  }
}

bool EQDistApply(ControlGrid& CS) {
  const std::optional<SelectionBlock> found = EQBlockFind(CS);
  if (!found) return false;
  const SelectionBlock& b = *found;
  const int m = EQBlockStepsJ(CS, b), e = EQBlockStepsI(CS, b);
  PointsCopy copy = PointsCopyOf(CS);
  std::vector<Vec3> line;

  if (m >= 2)
    for (int s = 0; s <= e; ++s) {
      const int i = EQBlockI(CS, b, s);
      line.clear();
      for (int t = 0; t <= m; ++t) line.push_back(CS.P(i, EQBlockJ(CS, b, t)));
      EqualArcResample(line);
      for (int t = 1; t < m; ++t) copy[CellIndex(i, EQBlockJ(CS, b, t))] = line[t];
    }
  if (e >= 2)
    for (int t = 0; t <= m; ++t) {
      const int j = EQBlockJ(CS, b, t);
      line.clear();
      for (int s = 0; s <= e; ++s) line.push_back(CS.P(EQBlockI(CS, b, s), j));
      EqualArcResample(line);
      // With m below 2 every line is a side, so nothing is averaged with values the j pass
      // skipped.
      const bool side = t == 0 || t == m;
      for (int s = 1; s < e; ++s) {
        Vec3& c = copy[CellIndex(EQBlockI(CS, b, s), j)];
        c = side ? line[s] : Vec3Scale(Vec3Add(line[s], c), 0.5);
      }
    }
  EQBlockSeams(CS, b, copy.data());
  for (int i = 0; i < CS.columns; ++i)
    for (int j = 0; j < CS.rows; ++j) {
      const int k = CellIndex(i, j);
      // Locked points still shape the polylines; only their resampled values are dropped here.
      if (CS.selected[k] && !CS.locked[k]) CS.points[k] = copy[k];
    }
  return true;
}

bool EQDistCan(const ControlGrid& CS) { return EQBlockFind(CS).has_value(); }

}  // namespace zolt
