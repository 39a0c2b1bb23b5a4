#include "lod_mesh.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "parallel.h"
#include "rounding.h"

namespace zolt {

namespace {

double HardCos(double hardAngle) { return std::cos(hardAngle * std::numbers::pi / 180.0); }

bool NearZero(const Vec3& v, double eps) {
  return std::fabs(v[0]) <= eps && std::fabs(v[1]) <= eps && std::fabs(v[2]) <= eps;
}

bool SameDirection(const Vec3& a, const Vec3& b) { return NearZero(Vec3Sub(a, b), 1e-6); }

// Continuation tests of the merge. The six points, for growth along j:
//
//      E ---- D      row h + 2
//      |      |
//      M ---- F      row h + 1
//      |      |
//      A ---- B      row h
//      i     i + 1
//
// "Keep UVMap": both side lines straight and evenly spaced, and the three
// cross edges equal, so texture coordinates stay linear across a merged quad.
bool ContinuesKeepUV(const Vec3& A, const Vec3& B, const Vec3& M, const Vec3& D, const Vec3& E,
                     const Vec3& F) {
  const double eps = 1e-5;
  Vec3 a, b, c, d;
  for (int k = 0; k < 3; ++k) {
    a[k] = A[k] + E[k] - 2 * M[k];
    b[k] = B[k] + D[k] - 2 * F[k];
    c[k] = (A[k] - B[k]) - (E[k] - D[k]);
    d[k] = (M[k] - F[k]) - (E[k] - D[k]);
  }
  return NearZero(a, eps) && NearZero(b, eps) && NearZero(c, eps) && NearZero(d, eps);
}

// "Optimize vertices": both side lines stay straight (a collapsed cross edge,
// as at a pole, continues only into another collapsed one).
bool ContinuesShape(const Vec3& A, const Vec3& B, const Vec3& M, const Vec3& D, const Vec3& E,
                    const Vec3& F) {
  if (Vec3Equal(A, B)) {
    if (Vec3Equal(M, F)) return Vec3Equal(E, D);
  } else if (Vec3Equal(M, F)) {
    return false;
  }
  return SameDirection(Vec3Normalize(Vec3Sub(A, E)), Vec3Normalize(Vec3Sub(M, E))) &&
         SameDirection(Vec3Normalize(Vec3Sub(B, D)), Vec3Normalize(Vec3Sub(F, D)));
}

bool PairwiseDistinct(const Vec3& a, const Vec3& b, const Vec3& c) {
  return !Vec3Equal(a, b) && !Vec3Equal(b, c) && !Vec3Equal(a, c);
}

// Sets the triangle's texture indices, use flag, face normal and area.
void FinishTriangle(MeshFace& f, const MeshVertices& v) {
  f.tp = f.vp;
  const Vec3& p0 = v[f.vp[0]].v;
  const Vec3& p1 = v[f.vp[1]].v;
  const Vec3& p2 = v[f.vp[2]].v;
  if (PairwiseDistinct(p0, p1, p2)) {
    f.n = TriangleNormal(p0, p1, p2);
    f.area = Vec3Length(Vec3Cross(Vec3Sub(p1, p0), Vec3Sub(p2, p0))) / 2;
    if (!std::isfinite(f.area)) f.area = 0;
  } else {
    f.isUse = false;
    f.n = {0, 0, 0};
    f.area = 0;
  }
}

void DropTriangle(MeshFace& f) {
  f.isUse = false;
  f.n = {0, 0, 0};
  f.area = 0;
}

// End of the seam step: triangles with a repeated vertex, then vertices that
// no triangle uses, go out of use.
void DropDegenerateAndUnused(LodMesh& mesh) {
  std::vector<char> used(mesh.vertices.size(), 0);
  for (MeshFace& f : mesh.triangles) {
    if (!f.isUse) continue;
    if (f.vp[0] == f.vp[1] || f.vp[1] == f.vp[2] || f.vp[0] == f.vp[2]) {
      DropTriangle(f);
      continue;
    }
    for (int k = 0; k < 3; ++k) used[f.vp[k]] = 1;
  }
  for (std::size_t x = 0; x < mesh.vertices.size(); ++x)
    if (!used[x]) mesh.vertices[x].isUse = false;
}

void PrepareCells(LodMesh& mesh) {
  if (mesh.cells.size() != static_cast<std::size_t>(kMaxCells) * kMaxCells)
    mesh.cells.assign(static_cast<std::size_t>(kMaxCells) * kMaxCells, MeshCell{});
}

bool ValidSize(const ControlGrid& cs) { return cs.columns >= 1 && cs.columns <= kMaxPoints && cs.rows >= 1 && cs.rows <= kMaxPoints; }

// Corner normals of the plane (no wrap) and the torus (both directions wrap):
// every corner starts from the cell's own face normal and takes, from each
// neighbour touching it, that neighbour's face normal when the two agree, else
// the cell's own again.
void CornerNormalsPlaneTorus(const ControlGrid& w, LodMesh& mesh, double h) {
  const int ci = w.columns - 1, cj = w.rows - 1;
  const bool wrap = w.stitch == stitchTorus;
  struct Nb {
    int di, dj;
    int corners[2];
    int n;
  };
  static constexpr Nb kNb[8] = {
      {-1, -1, {0, 0}, 1}, {0, -1, {0, 1}, 2}, {1, -1, {1, 0}, 1}, {-1, 0, {0, 2}, 2},
      {1, 0, {1, 3}, 2},   {-1, 1, {2, 0}, 1}, {0, 1, {2, 3}, 2},  {1, 1, {3, 0}, 1},
  };
  for (int i = 0; i < ci; ++i)
    for (int j = 0; j < cj; ++j) {
      MeshCell& c = mesh.Cell(i, j);
      const Vec3 f = c.faceN;
      Vec3 sum[4] = {f, f, f, f};
      for (const Nb& nb : kNb) {
        int ni = i + nb.di, nj = j + nb.dj;
        if (wrap) {
          ni = (ni + ci) % ci;
          nj = (nj + cj) % cj;
        } else if (ni < 0 || ni >= ci || nj < 0 || nj >= cj) {
          continue;
        }
        const Vec3& g = mesh.Cell(ni, nj).faceN;
        const Vec3& add = Vec3Cos(f, g) > h ? g : f;
        for (int k = 0; k < nb.n; ++k) Vec3AddTo(sum[nb.corners[k]], add);
      }
      for (int k = 0; k < 4; ++k) c.cornerN[k] = Vec3Normalize(sum[k]);
    }
}

// Corner normals of the sphere and the cylinder (i wraps, j does not). Each
// cell C sets its upper corners 2 and 3 together with the lower corners 0 and 1
// of the cell U above it; the left (L) and right (R) neighbours of both rows
// add their face normals where they agree.
void CornerNormalsSphereCylinder(const ControlGrid& w, LodMesh& mesh, double h) {
  const int ci = w.columns - 1, cj = w.rows - 1;
  auto agree = [h](const Vec3& a, const Vec3& b) { return Vec3Cos(a, b) > h; };
  for (int j = 0; j < cj; ++j)
    for (int i = 0; i < ci; ++i) {
      MeshCell& C = mesh.Cell(i, j);
      const Vec3 fC = C.faceN;
      const int L = (i - 1 + ci) % ci, R = (i + 1) % ci;
      const Vec3& fLj = mesh.Cell(L, j).faceN;
      const Vec3& fRj = mesh.Cell(R, j).faceN;
      if (j == 0) {
        // Bottom row: corners 0 and 1 take only the same row's neighbours.
        Vec3 c0 = fC, c1 = fC;
        if (agree(fC, fLj)) Vec3AddTo(c0, fLj);
        if (agree(fC, fRj)) Vec3AddTo(c1, fRj);
        C.cornerN[0] = c0;
        C.cornerN[1] = c1;
      }
      if (j + 1 < cj) {
        MeshCell& U = mesh.Cell(i, j + 1);
        const Vec3 fU = U.faceN;
        const Vec3& fLu = mesh.Cell(L, j + 1).faceN;
        const Vec3& fRu = mesh.Cell(R, j + 1).faceN;
        Vec3 c2, c3, u0, u1;
        if (agree(fC, fU)) {
          c2 = c3 = u0 = u1 = Vec3Add(fC, fU);
        } else {
          c2 = c3 = fC;
          u0 = u1 = fU;
        }
        if (agree(fC, fLj)) Vec3AddTo(c2, fLj);
        if (agree(fC, fLu)) Vec3AddTo(c2, fLu);
        if (agree(fC, fRj)) Vec3AddTo(c3, fRj);
        if (agree(fC, fRu)) Vec3AddTo(c3, fRu);
        if (agree(fU, fLj)) Vec3AddTo(u0, fLj);
        if (agree(fU, fLu)) Vec3AddTo(u0, fLu);
        if (agree(fU, fRj)) Vec3AddTo(u1, fRj);
        if (agree(fU, fRu)) Vec3AddTo(u1, fRu);
        C.cornerN[2] = c2;
        C.cornerN[3] = c3;
        U.cornerN[0] = u0;
        U.cornerN[1] = u1;
      } else {
        // Top row: no cell above.
        Vec3 c2 = fC, c3 = fC;
        if (agree(fC, fLj)) Vec3AddTo(c2, fLj);
        if (agree(fC, fRj)) Vec3AddTo(c3, fRj);
        C.cornerN[2] = c2;
        C.cornerN[3] = c3;
      }
    }
  for (int i = 0; i < ci; ++i)
    for (int j = 0; j < cj; ++j)
      for (Vec3& n : mesh.Cell(i, j).cornerN) n = Vec3Normalize(n);
}

bool SameCornerNormals(const MeshCell& c, const Vec3 (&N)[4]) {
  for (int k = 0; k < 4; ++k)
    if (!Vec3Equal(c.cornerN[k], N[k])) return false;
  return true;
}

// Merges runs of cells that share their corner normals and pass the
// continuation test into rectangles: first grown along j, then along i.
void MergeCells(const ControlGrid& w, LodMesh& mesh, int optimize) {
  const int I = w.columns, J = w.rows;
  const bool sphere = w.stitch == stitchSphere;
  const int jlo = sphere ? 1 : 0;
  const int jhi = sphere ? J - 3 : J - 2;
  auto P = [&w](int i, int j) -> const Vec3& { return w.P(i, j); };
  auto cont = [optimize](const Vec3& A, const Vec3& B, const Vec3& M, const Vec3& D, const Vec3& E,
                         const Vec3& F) {
    return optimize == kOptimizeKeepUV ? ContinuesKeepUV(A, B, M, D, E, F) : ContinuesShape(A, B, M, D, E, F);
  };
  for (int i = 0; i <= I - 2; ++i)
    for (int j = jlo; j <= jhi; ++j) {
      MeshCell& S = mesh.Cell(i, j);
      if (!S.isUse) continue;
      Vec3 N[4] = {S.cornerN[0], S.cornerN[1], S.cornerN[2], S.cornerN[3]};
      int h = j;
      while (h < jhi) {
        const MeshCell& X = mesh.Cell(i, h + 1);
        if (!X.isUse || !SameCornerNormals(X, N) ||
            !cont(P(i, h), P(i + 1, h), P(i, h + 1), P(i + 1, h + 2), P(i, h + 2), P(i + 1, h + 1)))
          break;
        ++h;
      }
      int r = i;
      while (r < I - 2) {
        bool ok = true;
        for (int jj = j; jj <= h && ok; ++jj) {
          const MeshCell& X = mesh.Cell(r + 1, jj);
          ok = X.isUse && SameCornerNormals(X, N) &&
               cont(P(r, jj), P(r, jj + 1), P(r + 1, jj), P(r + 2, jj + 1), P(r + 2, jj), P(r + 1, jj + 1));
        }
        if (!ok) break;
        ++r;
      }
      if (h > j || r > i) {
        for (int a = i; a <= r; ++a)
          for (int b = j; b <= h; ++b) mesh.Cell(a, b).isUse = false;
        const MeshCell& far = mesh.Cell(r, h);
        S.isUse = true;
        S.farI = far.farI;
        S.farJ = far.farJ;
        S.cornerN[1] = mesh.Cell(r, j).cornerN[1];
        S.cornerN[2] = mesh.Cell(i, h).cornerN[2];
        S.cornerN[3] = far.cornerN[3];
      }
    }
}

}  // namespace

void LODGridSize(int I, int J, int level, int& outI, int& outJ, StitchType type) {
  if (level <= 0) {
    outI = I;
    outJ = J;
    return;
  }
  const int c = 1 << level;
  const int cells = (I - 1) * (J - 1);
  int ip = (I - 1) / c, jp = (J - 1) / c;
  if (ip < 4) {
    ip = 4;
    jp = cells / (4 * c * c);
  }
  if (jp < 4) {
    ip = cells / (4 * c * c);
    jp = 4;
  }
  // A small grid at a coarse level can leave a single point along i (9 x 9
  // at level 3: 64 cells / 256); an open direction needs at least two
  // points. Around a closed direction two points coincide (the second is the
  // seam copy of the first, or both rows are poles) and leave no triangle at
  // all, so a closed direction keeps at least three.
  const bool closedI = type != stitchPlane;
  const bool closedJ = type == stitchTorus || type == stitchSphere;
  outI = std::max(ip + 1, closedI ? 3 : 2);
  outJ = std::max(jp + 1, closedJ ? 3 : 2);
}

void MakeLODGrid(const ControlGrid& src, ControlGrid& work, int level) {
  const int I = src.columns, J = src.rows;
  int I2 = I, J2 = J;
  if (I >= 2 && J >= 2) LODGridSize(I, J, level, I2, J2, src.stitch);
  work.stitch = src.stitch;
  work.columns = I2;
  work.rows = J2;
  if (I2 == I && J2 == J) {
    for (int i = 0; i < I; ++i)
      for (int j = 0; j < J; ++j) work.P(i, j) = src.P(i, j);
    return;
  }
  const double ri = static_cast<double>(I - 1) / (I2 - 1);
  const double rj = static_cast<double>(J - 1) / (J2 - 1);
  for (int j = 0; j < J2; ++j)
    for (int i = 0; i < I2; ++i) work.P(i, j) = src.P(RoundEven(ri * i), RoundEven(rj * j));
}

void BuildCellMesh(const ControlGrid& w, LodMesh& mesh, double hardAngle, int optimize) {
  mesh.vertices.clear();
  mesh.texCoords.clear();
  mesh.normals.clear();
  mesh.triangles.clear();
  if (!ValidSize(w)) return;
  PrepareCells(mesh);
  const int I = w.columns, J = w.rows;
  const int ci = I - 1, cj = J - 1;
  const double h = HardCos(hardAngle);

  // Cells and their face normals.
  for (int i = 0; i < ci; ++i)
    for (int j = 0; j < cj; ++j) {
      MeshCell& c = mesh.Cell(i, j);
      c = MeshCell{};
      c.faceN = Vec3Normalize(Vec3Add(TriangleNormal(w.P(i, j), w.P(i + 1, j), w.P(i + 1, j + 1)),
                                  TriangleNormal(w.P(i + 1, j + 1), w.P(i, j + 1), w.P(i, j))));
      c.farI = i;
      c.farJ = j;
      c.isUse = true;
    }

  if (ci > 0 && cj > 0) {
    if (w.stitch == stitchSphere || w.stitch == stitchCylinder)
      CornerNormalsSphereCylinder(w, mesh, h);
    else
      CornerNormalsPlaneTorus(w, mesh, h);
  }

  // Collapsed cells: two opposite edges shrunk to points, or the diagonals.
  for (int i = 0; i < ci; ++i)
    for (int j = 0; j < cj; ++j) {
      MeshCell& c = mesh.Cell(i, j);
      const Vec3& A = w.P(i, j);
      const Vec3& B = w.P(i, c.farJ + 1);
      const Vec3& C = w.P(c.farI + 1, j);
      const Vec3& D = w.P(c.farI + 1, c.farJ + 1);
      c.isUse = !((Vec3Equal(A, B) && Vec3Equal(C, D)) || (Vec3Equal(A, C) && Vec3Equal(B, D)) ||
                  (Vec3Equal(A, D) && Vec3Equal(B, C)));
    }

  if (optimize == kOptimizeKeepUV || optimize == kOptimizeShape) MergeCells(w, mesh, optimize);

  // Triangle flags.
  for (int i = 0; i < ci; ++i)
    for (int j = 0; j < cj; ++j) {
      MeshCell& c = mesh.Cell(i, j);
      c.useT1 = c.useT2 = false;
      if (!c.isUse) continue;
      const int e = c.farI + 1, f = c.farJ + 1;
      c.useT1 = PairwiseDistinct(w.P(i, j), w.P(e, j), w.P(e, f));
      c.useT2 = PairwiseDistinct(w.P(e, f), w.P(i, f), w.P(i, j));
    }

  // Arrays: vertex (i, j) is entry i + j * I; two triangle entries per cell.
  mesh.vertices.resize(static_cast<std::size_t>(I) * J);
  mesh.texCoords.resize(static_cast<std::size_t>(I) * J);
  for (int j = 0; j < J; ++j)
    for (int i = 0; i < I; ++i) {
      const std::size_t x = static_cast<std::size_t>(i) + static_cast<std::size_t>(j) * I;
      mesh.vertices[x] = MeshVertex{true, w.P(i, j), 0};
      mesh.texCoords[x] = MeshTexCoord{true, {ci > 0 ? static_cast<double>(i) / ci : 0.0, cj > 0 ? static_cast<double>(j) / cj : 0.0}, 0};
    }
  mesh.triangles.assign(static_cast<std::size_t>(2) * ci * cj, MeshFace{});
  auto index = [I](int i, int j) { return i + j * I; };
  for (int j = 0; j < cj; ++j)
    for (int i = 0; i < ci; ++i) {
      const MeshCell& c = mesh.Cell(i, j);
      const std::size_t k = static_cast<std::size_t>(j) * ci + i;
      const int e = c.farI + 1, f = c.farJ + 1;
      if (c.useT1) {
        MeshFace& t = mesh.triangles[2 * k];
        t.isUse = true;
        t.vp = {index(i, j), index(e, j), index(e, f)};
        FinishTriangle(t, mesh.vertices);
      }
      if (c.useT2) {
        MeshFace& t = mesh.triangles[2 * k + 1];
        t.isUse = true;
        t.vp = {index(e, f), index(i, f), index(i, j)};
        FinishTriangle(t, mesh.vertices);
      }
    }
}

void JoinSeams(const ControlGrid& w, LodMesh& mesh) {
  const int I = w.columns, J = w.rows;
  auto index = [I](int i, int j) { return i + j * I; };
  // The joins in order: vertex a is replaced by vertex b.
  std::vector<std::pair<int, int>> joins;
  switch (w.stitch) {
    case stitchSphere:
      for (int c = 1; c <= I - 1; ++c) {
        joins.emplace_back(index(c, 0), index(0, 0));
        joins.emplace_back(index(c, J - 1), index(0, J - 1));
      }
      for (int j = 1; j <= J - 2; ++j) joins.emplace_back(index(I - 1, j), index(0, j));
      break;
    case stitchTorus:
      for (int j = 0; j <= J - 2; ++j) joins.emplace_back(index(I - 1, j), index(0, j));
      for (int i = 0; i <= I - 2; ++i) joins.emplace_back(index(i, J - 1), index(i, 0));
      joins.emplace_back(index(I - 1, J - 1), index(0, 0));
      break;
    case stitchCylinder:
      for (int j = 0; j <= J - 1; ++j) joins.emplace_back(index(I - 1, j), index(0, j));
      break;
    case stitchPlane:
      break;
  }
  // Applying the joins one after the other to every triangle is quadratic.
  // Resolved from the last join to the first, target[v] is the vertex that a
  // corner holding v ends up with after all of them, in one pass.
  const int nV = static_cast<int>(mesh.vertices.size());
  std::vector<int> target(nV);
  for (int v = 0; v < nV; ++v) target[v] = v;
  for (auto it = joins.rbegin(); it != joins.rend(); ++it)
    if (it->first >= 0 && it->first < nV && it->second >= 0 && it->second < nV) target[it->first] = target[it->second];
  for (const auto& [a, b] : joins)
    if (a >= 0 && a < nV && a != b) mesh.vertices[a].isUse = false;
  for (MeshFace& f : mesh.triangles)
    if (f.isUse)
      for (int k = 0; k < 3; ++k) f.vp[k] = target[f.vp[k]];
  DropDegenerateAndUnused(mesh);
}

namespace {

void DropUnusedTexCoords(LodMesh& mesh) {
  std::vector<char> used(mesh.texCoords.size(), 0);
  for (const MeshFace& f : mesh.triangles)
    if (f.isUse)
      for (int k = 0; k < 3; ++k)
        if (f.tp[k] >= 0 && static_cast<std::size_t>(f.tp[k]) < used.size()) used[f.tp[k]] = 1;
  for (std::size_t t = 0; t < used.size(); ++t)
    if (!used[t]) mesh.texCoords[t].isUse = false;
}

}  // namespace

void DropUnusedPoints(LodMesh& mesh) {
  const std::size_t nV = mesh.vertices.size();
  std::vector<char> used(nV, 0);
  for (const MeshFace& f : mesh.triangles)
    if (f.isUse)
      for (int k = 0; k < 3; ++k)
        if (f.vp[k] >= 0 && static_cast<std::size_t>(f.vp[k]) < nV) used[f.vp[k]] = 1;
  for (std::size_t x = 0; x < nV; ++x)
    if (!used[x]) mesh.vertices[x].isUse = false;
  DropUnusedTexCoords(mesh);
}

void ComputeVertexNormals(LodMesh& mesh, double hardAngle, int threads) {
  const double h = HardCos(hardAngle);
  const std::size_t nV = mesh.vertices.size();
  MeshFaces& tris = mesh.triangles;
  // Triangles at each vertex, in triangle order, once per corner (built once
  // instead of walking all triangles for every vertex).
  std::vector<int> start(nV + 1, 0);
  auto valid = [nV](int v) { return v >= 0 && static_cast<std::size_t>(v) < nV; };
  for (const MeshFace& f : tris)
    if (f.isUse)
      for (int k = 0; k < 3; ++k)
        if (valid(f.vp[k])) ++start[f.vp[k] + 1];
  for (std::size_t x = 0; x < nV; ++x) start[x + 1] += start[x];
  std::vector<int> list(start[nV]);
  {
    std::vector<int> fill(start.begin(), start.end() - 1);
    for (std::size_t t = 0; t < tris.size(); ++t)
      if (tris[t].isUse)
        for (int k = 0; k < 3; ++k)
          if (valid(tris[t].vp[k])) list[fill[tris[t].vp[k]]++] = static_cast<int>(t);
  }

  // The normals of a vertex follow those of the vertices before it, one per
  // corner: where each vertex's first goes is known before any is made.
  std::vector<int> firstNormal(nV + 1, 0);
  for (std::size_t x = 0; x < nV; ++x) {
    int n = 0;
    if (mesh.vertices[x].isUse) {
      n = start[x + 1] - start[x];
      if (n == 0) mesh.vertices[x].isUse = false;
    }
    firstNormal[x + 1] = firstNormal[x] + n;
  }
  mesh.normals.assign(static_cast<std::size_t>(firstNormal[nV]), MeshNormal{});
  auto vertexNormals = [&](std::size_t x) {
    if (!mesh.vertices[x].isUse) return;
    const int b = start[x], e = start[x + 1];
    for (int a = b; a < e; ++a) {
      MeshFace& T = tris[list[a]];
      int k = 0;
      while (k < 2 && T.vp[k] != static_cast<int>(x)) ++k;
      Vec3 sum{0, 0, 0};
      for (int c = b; c < e; ++c) {
        const MeshFace& U = tris[list[c]];
        if (list[c] == list[a] || Vec3Cos(T.n, U.n) >= h) Vec3AddTo(sum, U.n);
      }
      const int at = firstNormal[x] + (a - b);
      mesh.normals[at] = MeshNormal{true, Vec3Normalize(sum), 0};
      T.np[k] = at;
    }
  };
  // Vertices in blocks; a triangle's corners are each written by their own
  // vertex alone.
  constexpr std::size_t kBlock = 2048;
  const int blocks = static_cast<int>((nV + kBlock - 1) / kBlock);
  const int workers = blocks > 1 ? std::min(WorkerCount(threads), blocks) : 1;
  ParallelFor(blocks, workers, [&](int k) {
    const std::size_t to = std::min(nV, (static_cast<std::size_t>(k) + 1) * kBlock);
    for (std::size_t x = static_cast<std::size_t>(k) * kBlock; x < to; ++x) vertexNormals(x);
  });
  DropUnusedTexCoords(mesh);
}

void BuildLodMesh(const ControlGrid& work, LodMesh& mesh, double hardAngle, int optimize, int threads) {
  BuildCellMesh(work, mesh, hardAngle, optimize);
  if (mesh.vertices.empty()) return;
  JoinSeams(work, mesh);
  ComputeVertexNormals(mesh, hardAngle, threads);
}

void BuildPhysicsMesh(const ControlGrid& src, LodMesh& mesh, double hardAngle) {
  mesh.vertices.clear();
  mesh.texCoords.clear();
  mesh.normals.clear();
  mesh.triangles.clear();
  Vec3 mx{-1, -1, -1}, mn{1, 1, 1};
  if (ValidSize(src))
    for (int i = 0; i < src.columns; ++i)
      for (int j = 0; j < src.rows; ++j) {
        const Vec3& p = src.P(i, j);
        for (int k = 0; k < 3; ++k) {
          if (p[k] > mx[k]) mx[k] = p[k];
          if (p[k] < mn[k]) mn[k] = p[k];
        }
      }
  const double X = mx[0], Y = mx[1], Z = mx[2], x = mn[0], y = mn[1], z = mn[2];
  const Vec3 corners[8] = {{X, Y, Z}, {x, Y, Z}, {x, y, Z}, {X, y, Z}, {X, Y, z}, {x, Y, z}, {x, y, z}, {X, y, z}};
  for (const Vec3& c : corners) {
    mesh.vertices.push_back(MeshVertex{true, c, 0});
    mesh.texCoords.push_back(MeshTexCoord{true, {0, 0}, 0});
  }
  static constexpr int kTris[12][3] = {{0, 4, 1}, {1, 4, 5}, {1, 5, 2}, {2, 5, 6}, {2, 6, 3}, {3, 6, 7},
                                       {3, 7, 0}, {0, 7, 4}, {0, 1, 2}, {2, 3, 0}, {4, 6, 5}, {6, 4, 7}};
  for (const auto& t : kTris) {
    MeshFace f;
    f.isUse = true;
    f.vp = {t[0], t[1], t[2]};
    FinishTriangle(f, mesh.vertices);
    mesh.triangles.push_back(f);
  }
  DropDegenerateAndUnused(mesh);
  ComputeVertexNormals(mesh, hardAngle);
}

void ClearLodMesh(LodMesh& mesh) {
  mesh.vertices = MeshVertices();
  mesh.texCoords = MeshTexCoords();
  mesh.normals = MeshNormals();
  mesh.triangles = MeshFaces();
  mesh.cells = std::vector<MeshCell>();
}

MeshCounts CountInUse(const LodMesh& mesh) {
  MeshCounts c;
  for (const MeshVertex& v : mesh.vertices) c.vertices += v.isUse;
  for (const MeshTexCoord& t : mesh.texCoords) c.texCoords += t.isUse;
  for (const MeshNormal& n : mesh.normals) c.normals += n.isUse;
  for (const MeshFace& f : mesh.triangles) c.triangles += f.isUse;
  return c;
}

}  // namespace zolt
