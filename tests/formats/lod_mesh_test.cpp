// The mesh builder: level grids, cells, merging, seams, normals and
// the physics box.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <set>
#include <tuple>

#include "mesh_test_grids.h"
#include "lod_mesh.h"

namespace zolt {
namespace {

using test::GridDoc;

// Each level leaves a quarter of the cells of the level before, until a minimum size is reached:
// 33 x 33 points are 1024 cells, then 256, 64 and 16. 65 x 9 points are 64 * 8 = 512 cells, so
// level 3 keeps 512 / 64 = 8, laid out as 2 x 4 cells or 3 x 5 points.
TEST(ColladaLevels, SizesOfEveryLevel) {
  struct Case {
    int I, J, level, outI, outJ;
  } cases[] = {
      {33, 33, 3, 5, 5},   {33, 33, 2, 9, 9},    {33, 33, 1, 17, 17},  {33, 33, 0, 33, 33},
      {65, 17, 3, 5, 5},   {5, 257, 3, 5, 5},    {5, 257, 2, 5, 17},   {5, 257, 1, 5, 65},
      {257, 5, 1, 65, 5},  {257, 257, 3, 33, 33}, {129, 9, 3, 5, 5},   {65, 9, 3, 3, 5},
      // A single point along i (64 or 128 cells / 256) becomes two points.
      {9, 9, 3, 2, 5},     {9, 17, 3, 2, 5},     {17, 9, 3, 2, 5},     {9, 9, 2, 2, 5},
      {17, 17, 3, 2, 5},  // 256 cells: already two points
  };
  for (const Case& c : cases) {
    int oi = 0, oj = 0;
    LODGridSize(c.I, c.J, c.level, oi, oj);
    EXPECT_EQ(oi, c.outI) << c.I << "x" << c.J << " level " << c.level;
    EXPECT_EQ(oj, c.outJ) << c.I << "x" << c.J << " level " << c.level;
  }
  // Around a closed direction two points would coincide: three are kept, and
  // every level of a small closed grid has triangles.
  struct Closed {
    StitchType type;
    int I, J, level, outI, outJ;
  } closed[] = {
      {stitchSphere, 9, 9, 3, 3, 5},   {stitchSphere, 17, 17, 3, 3, 5}, {stitchCylinder, 9, 9, 2, 3, 5},
      {stitchTorus, 9, 17, 3, 3, 5},   {stitchSphere, 33, 33, 3, 5, 5}, {stitchPlane, 9, 9, 3, 2, 5},
  };
  for (const Closed& c : closed) {
    int oi = 0, oj = 0;
    LODGridSize(c.I, c.J, c.level, oi, oj, c.type);
    EXPECT_EQ(oi, c.outI) << c.I << "x" << c.J << " level " << c.level;
    EXPECT_EQ(oj, c.outJ) << c.I << "x" << c.J << " level " << c.level;
    auto doc = GridDoc(c.type, c.I, c.J, 0.05, 3);
    auto work = std::make_unique<ControlGrid>();
    MakeLODGrid(doc->grid, *work, c.level);
    LodMesh mesh;
    BuildLodMesh(*work, mesh, 75, kOptimizeNone);
    // Joining the seam folds the last column onto the first. With only two columns every triangle
    // would then have two equal corners and be dropped, leaving an empty mesh. The plane has no
    // seam, so its two columns still give triangles.
    EXPECT_GT(CountInUse(mesh).triangles, 0) << c.I << "x" << c.J << " level " << c.level;
  }
}

TEST(ColladaLevels, SamplesRoundedSourceIndices) {
  // Each point records its own indices, so the sampled indices can be read back.
  auto doc = NewDocument();
  ControlGrid& g = doc->grid;
  g.stitch = stitchPlane;
  g.columns = 7;
  g.rows = 33;
  // Multiples of 1/256 are exact in a double, so the samples can be compared with == and a wrong
  // index shows up as a wrong value.
  for (int i = 0; i < 7; ++i)
    for (int j = 0; j < 33; ++j) g.P(i, j) = {i / 256.0, j / 256.0, 0.5};
  auto work = std::make_unique<ControlGrid>();
  // 6 * 32 = 192 cells, and a quarter of them is 48 = 4 * 12.
  MakeLODGrid(g, *work, 1);  // 6 x 32 cells -> 5 x 13 points
  ASSERT_EQ(work->columns, 5);
  ASSERT_EQ(work->rows, 13);
  EXPECT_EQ(work->stitch, stitchPlane);
  // ri = 1.5: 1.5 -> 2 and 4.5 -> 4 (halves to even); rj = 32 / 12.
  const int is[] = {0, 2, 3, 4, 6};
  // The step is 2.67 rows: b = 4 gives 10.67 -> 11, b = 5 gives 13.33 -> 13, and b = 12 lands on
  // the last row, 32.
  const int js[] = {0, 3, 5, 8, 11, 13, 16, 19, 21, 24, 27, 29, 32};
  for (int a = 0; a < 5; ++a)
    for (int b = 0; b < 13; ++b) EXPECT_EQ(work->P(a, b), (Vec3{is[a] / 256.0, js[b] / 256.0, 0.5})) << a << "," << b;

  // 9 x 9 at level 3 keeps the first and the last column.
  auto doc9 = GridDoc(stitchPlane, 9, 9, 0.05, 3);
  MakeLODGrid(doc9->grid, *work, 3);
  ASSERT_EQ(work->columns, 2);
  ASSERT_EQ(work->rows, 5);
  for (int b = 0; b < 5; ++b) {
    // Five rows sample nine, a step of 8 / 4 = 2, hence 2 * b.
    EXPECT_EQ(work->P(0, b), doc9->grid.P(0, 2 * b));
    EXPECT_EQ(work->P(1, b), doc9->grid.P(8, 2 * b));
  }
  LodMesh mesh;
  BuildLodMesh(*work, mesh, 75, kOptimizeNone);
  EXPECT_EQ(CountInUse(mesh).triangles, 8);  // a strip of four cells
}

TEST(LodMesh, FlatPlaneMergesIntoOneCell) {
  auto doc = GridDoc(stitchPlane, 33, 33);
  for (int mode : {kOptimizeKeepUV, kOptimizeShape}) {
    LodMesh mesh;
    BuildLodMesh(doc->grid, mesh, 75, mode);
    const MeshCounts c = CountInUse(mesh);
    EXPECT_EQ(c.triangles, 2) << mode;
    EXPECT_EQ(c.vertices, 4) << mode;
    EXPECT_EQ(c.texCoords, 4) << mode;
    // Normals belong to triangle corners, not to vertices, so two triangles have 2 * 3 = 6
    // although they share two of the four vertices.
    EXPECT_EQ(c.normals, 6) << mode;
    // The corners of the plane: vertex i + 33 j.
    std::set<int> used;
    for (std::size_t x = 0; x < mesh.vertices.size(); ++x)
      if (mesh.vertices[x].isUse) used.insert(static_cast<int>(x));
    EXPECT_EQ(used, (std::set<int>{0, 32, 33 * 32, 33 * 33 - 1}));
    // Both triangles contain the diagonal between vertices 0 and 1088 and walk it in opposite
    // directions, which makes them face the same way.
    EXPECT_EQ(mesh.triangles[0].vp, (std::array<int, 3>{0, 32, 33 * 33 - 1}));
    EXPECT_EQ(mesh.triangles[1].vp, (std::array<int, 3>{33 * 33 - 1, 33 * 32, 0}));
    // Entry 32 belongs to i = 32, j = 0: the far end along i and the start along j.
    EXPECT_EQ(mesh.texCoords[32].t, (Vec2{1, 0}));
    for (const MeshNormal& n : mesh.normals) EXPECT_EQ(n.n, (Vec3{0, -1, 0}));
    EXPECT_DOUBLE_EQ(mesh.triangles[0].area, 2.0);
  }
  LodMesh none;
  BuildLodMesh(doc->grid, none, 75, kOptimizeNone);
  // Without merging there are 32 * 32 cells of two triangles, and each of the 33 * 33 points is a
  // corner of at least one.
  EXPECT_EQ(CountInUse(none).triangles, 2048);
  EXPECT_EQ(CountInUse(none).vertices, 33 * 33);
}

TEST(LodMesh, LiftedPointSplitsTheMerge) {
  // Lifting point (16, 16) tilts its four cells. With a hard angle of 0 no
  // neighbour's normal bends a corner, so exactly these four cells keep other
  // corner normals; the flat rest merges into rectangles grown along j first.
  auto doc = GridDoc(stitchPlane, 33, 33);
  // Coordinate 1 is the direction of the plane's normal (0, -1, 0), so this moves the point out of
  // the plane.
  doc->grid.P(16, 16)[1] = 1;
  LodMesh mesh;
  BuildLodMesh(doc->grid, mesh, 0, kOptimizeKeepUV);
  std::set<std::tuple<int, int, int, int>> cells;
  // A cell still in use stands for a whole rectangle, from (i, j) to its far cell inclusive. Cells
  // swallowed by a merge are not in use and are left out of the set.
  for (int i = 0; i < 32; ++i)
    for (int j = 0; j < 32; ++j)
      if (mesh.Cell(i, j).isUse) cells.insert({i, j, mesh.Cell(i, j).farI, mesh.Cell(i, j).farJ});
  // The first rectangle grows along j to 31, then along i until column 15, which holds tilted
  // cells. The next starts at (15, 0), is stopped along j by the tilted cell (15, 15), and then
  // widens to i = 31. The areas 480 + 255 + 255 + 30 and the four single cells add up to all 1024
  // cells.
  const std::set<std::tuple<int, int, int, int>> expected = {
      {0, 0, 14, 31},  {15, 0, 31, 14},  {15, 17, 31, 31},  {17, 15, 31, 16},  // flat rectangles
      {15, 15, 15, 15}, {15, 16, 15, 16}, {16, 15, 16, 15}, {16, 16, 16, 16}};  // around the lifted point
  EXPECT_EQ(cells, expected);
  // Eight cells are left, merged or single, and each makes two triangles.
  EXPECT_EQ(CountInUse(mesh).triangles, 16);
}

TEST(LodMesh, NoOptimisationTriangleCountsPerLevel) {
  // Two triangles per cell; a sphere loses the pole triangle of each cell of
  // its two pole rows.
  auto plane = GridDoc(stitchPlane, 33, 33);
  auto sphere = GridDoc(stitchSphere, 33, 33);
  const int planeTris[] = {2048, 512, 128, 32};
  // At level 0 the two pole rows cost 2 * 32 triangles, 2048 - 64 = 1984; at level 3, with 4 x 4
  // cells, they cost 8, 32 - 8 = 24.
  const int sphereTris[] = {1984, 480, 112, 24};
  auto work = std::make_unique<ControlGrid>();
  LodMesh mesh;
  for (int level = 0; level <= 3; ++level) {
    MakeLODGrid(plane->grid, *work, level);
    BuildLodMesh(*work, mesh, 75, kOptimizeNone);
    EXPECT_EQ(CountInUse(mesh).triangles, planeTris[level]) << level;
    MakeLODGrid(sphere->grid, *work, level);
    BuildLodMesh(*work, mesh, 75, kOptimizeNone);
    EXPECT_EQ(CountInUse(mesh).triangles, sphereTris[level]) << level;
  }
}

TEST(LodMesh, SphereJoinsSeamAndPoles) {
  for (int mode : {kOptimizeNone, kOptimizeKeepUV, kOptimizeShape}) {
    auto doc = GridDoc(stitchSphere, 33, 33, 0.01, 7);
    LodMesh mesh;
    BuildLodMesh(doc->grid, mesh, 75, mode);
    // One vertex per distinct point: the poles and the seam column are written once.
    std::vector<Vec3> pts;
    for (const MeshVertex& v : mesh.vertices)
      if (v.isUse) pts.push_back(v.v);
    // Compares every pair, so a point written twice under different indices is found wherever the
    // two lie.
    for (std::size_t a = 0; a < pts.size(); ++a)
      for (std::size_t b = a + 1; b < pts.size(); ++b) ASSERT_FALSE(Vec3Equal(pts[a], pts[b])) << mode;
    if (mode == kOptimizeNone) {
      // 32 columns, as the 33rd is the seam, times the 31 rows between the poles, plus one vertex
      // for each pole.
      EXPECT_EQ(pts.size(), 32u * 31 + 2);
    }
    for (const MeshFace& f : mesh.triangles) {
      // Triangles that collapsed in the join are only marked as unused and may still hold equal
      // corners, so they must be skipped.
      if (!f.isUse) continue;
      EXPECT_NE(f.vp[0], f.vp[1]);
      EXPECT_NE(f.vp[1], f.vp[2]);
      EXPECT_NE(f.vp[0], f.vp[2]);
      for (int k = 0; k < 3; ++k) EXPECT_TRUE(mesh.vertices[f.vp[k]].isUse);
    }
    // The pole rows stay single cells.
    for (int i = 0; i < 32; ++i) {
      // A far cell equal to the cell itself means that nothing was merged into it. This has to
      // hold in the merging modes too.
      EXPECT_EQ(mesh.Cell(i, 0).farJ, 0);
      EXPECT_EQ(mesh.Cell(i, 0).farI, i);
      EXPECT_EQ(mesh.Cell(i, 31).farJ, 31);
      EXPECT_EQ(mesh.Cell(i, 31).farI, i);
    }
  }
  // The default sphere's straight sides and flat caps merge.
  auto flat = GridDoc(stitchSphere, 33, 33);
  LodMesh a, b;
  BuildLodMesh(flat->grid, a, 75, kOptimizeNone);
  BuildLodMesh(flat->grid, b, 75, kOptimizeKeepUV);
  EXPECT_LT(CountInUse(b).triangles, CountInUse(a).triangles);
}

TEST(LodMesh, HardAngleDecidesSmoothing) {
  auto doc = GridDoc(stitchPlane, 9, 9, 0.2, 11);
  // The two ends of the range have simple answers: at 0 a corner keeps the normal of its own face,
  // at 180 it averages all faces around the vertex. The perturbed grid tilts the faces
  // differently, so the two answers can be told apart.
  for (double angle : {0.0, 180.0}) {
    LodMesh mesh;
    BuildLodMesh(doc->grid, mesh, angle, kOptimizeNone);
    for (const MeshFace& f : mesh.triangles) {
      if (!f.isUse) continue;
      for (int k = 0; k < 3; ++k) {
        Vec3 expect = f.n;
        if (angle == 180.0) {
          // Every face at the vertex.
          Vec3 sum{0, 0, 0};
          // Face normals are added as they are, without weighting by area. The search goes by
          // vertex index, which is enough because a plane has no seam to join.
          for (const MeshFace& g : mesh.triangles)
            if (g.isUse && (g.vp[0] == f.vp[k] || g.vp[1] == f.vp[k] || g.vp[2] == f.vp[k])) Vec3AddTo(sum, g.n);
          expect = Vec3Normalize(sum);
        }
        const Vec3& got = mesh.normals[f.np[k]].n;
        for (int c = 0; c < 3; ++c) EXPECT_NEAR(got[c], expect[c], 1e-12) << angle;
      }
    }
  }
}

TEST(ColladaPhysics, BoxOfTheGrid) {
  auto doc = GridDoc(stitchSphere, 33, 33);
  LodMesh mesh;
  // With a hard angle of 180 even the right angles between the sides of the box are smoothed,
  // which the corner normal below depends on.
  BuildPhysicsMesh(doc->grid, mesh, 180);
  const MeshCounts c = CountInUse(mesh);
  EXPECT_EQ(c.vertices, 8);
  EXPECT_EQ(c.triangles, 12);
  EXPECT_EQ(c.normals, 36);
  EXPECT_EQ(c.texCoords, 8);
  EXPECT_EQ(mesh.vertices[0].v, (Vec3{0.75, 0.75, 0.75}));
  EXPECT_EQ(mesh.vertices[6].v, (Vec3{-0.75, -0.75, -0.75}));
  // Vertex 0 touches one triangle of the +y side and two each of +x and top:
  // its smoothed normal is (2, 1, 2) / 3.
  for (const MeshFace& f : mesh.triangles)
    for (int k = 0; k < 3; ++k)
      if (f.vp[k] == 0) {
        const Vec3& n = mesh.normals[f.np[k]].n;
        EXPECT_NEAR(n[0], 2.0 / 3, 1e-12);
        EXPECT_NEAR(n[1], 1.0 / 3, 1e-12);
        EXPECT_NEAR(n[2], 2.0 / 3, 1e-12);
      }
  // Triangle 8 is half of the top, a square with sides from -0.75 to 0.75.
  EXPECT_DOUBLE_EQ(mesh.triangles[8].area, 1.5 * 1.5 / 2);
}

TEST(ColladaPhysics, FlatGridKeepsTopAndBottom) {
  auto doc = NewDocument();
  ControlGrid& g = doc->grid;
  g.stitch = stitchPlane;
  g.columns = g.rows = 5;
  // The points span -0.5 to 0.5 in x and 0 to 0.5 in y at a constant z, so the box has no height
  // and its sides have no area.
  for (int i = 0; i < 5; ++i)
    for (int j = 0; j < 5; ++j) g.P(i, j) = {i / 4.0 - 0.5, j / 8.0, 0};
  LodMesh mesh;
  BuildPhysicsMesh(g, mesh);
  std::vector<int> kept;
  for (std::size_t t = 0; t < mesh.triangles.size(); ++t)
    if (mesh.triangles[t].isUse) kept.push_back(static_cast<int>(t));
  // Triangles 0 to 7 are the sides and drop out; 8 and 9 are the top, 10 and 11 the bottom.
  EXPECT_EQ(kept, (std::vector<int>{8, 9, 10, 11}));
  // Top and bottom corners lie at the same places but stay separate vertices. If they were shared,
  // the opposite normals would cancel out in the smoothing.
  EXPECT_EQ(CountInUse(mesh).vertices, 8);
  EXPECT_EQ(mesh.vertices[0].v, (Vec3{0.5, 0.5, 0}));
  EXPECT_EQ(mesh.vertices[6].v, (Vec3{-0.5, 0, 0}));
  for (int t : {8, 9})
    for (int k = 0; k < 3; ++k) EXPECT_EQ(mesh.normals[mesh.triangles[t].np[k]].n, (Vec3{0, 0, 1}));
  for (int t : {10, 11})
    for (int k = 0; k < 3; ++k) EXPECT_EQ(mesh.normals[mesh.triangles[t].np[k]].n, (Vec3{0, 0, -1}));
  for (int t = 0; t < 8; ++t) {
    EXPECT_EQ(mesh.triangles[t].area, 0);
    EXPECT_EQ(mesh.triangles[t].n, (Vec3{0, 0, 0}));
  }
}

// The seam step and the vertex normals as first described: every join walks
// all triangles, every vertex walks all triangles.
void SlowJoinSeams(const ControlGrid& w, LodMesh& m) {
  const int I = w.columns, J = w.rows;
  auto idx = [I](int i, int j) { return i + j * I; };
  // Renames corner a to b in the triangles in use and retires vertex a. Only vp changes: texture
  // coordinates stay separate along a seam, so each side keeps its own.
  auto join = [&m](int a, int b) {
    for (MeshFace& f : m.triangles)
      if (f.isUse)
        for (int& v : f.vp)
          if (v == a) v = b;
    m.vertices[a].isUse = false;
  };
  switch (w.stitch) {
    case stitchSphere:
      // The pole rows run up to and including the seam column, so the seam loop below needs only
      // rows 1 to J - 2.
      for (int c = 1; c <= I - 1; ++c) {
        join(idx(c, 0), idx(0, 0));
        join(idx(c, J - 1), idx(0, J - 1));
      }
      for (int j = 1; j <= J - 2; ++j) join(idx(I - 1, j), idx(0, j));
      break;
    case stitchTorus:
      for (int j = 0; j <= J - 2; ++j) join(idx(I - 1, j), idx(0, j));
      for (int i = 0; i <= I - 2; ++i) join(idx(i, J - 1), idx(i, 0));
      // The far corner goes straight to (0, 0). Handled by the loop above it would be sent to (I -
      // 1, 0), which the first loop has already retired.
      join(idx(I - 1, J - 1), idx(0, 0));
      break;
    case stitchCylinder:
      for (int j = 0; j <= J - 1; ++j) join(idx(I - 1, j), idx(0, j));
      break;
    case stitchPlane:
      break;
  }
  for (MeshFace& f : m.triangles)
    if (f.isUse && (f.vp[0] == f.vp[1] || f.vp[1] == f.vp[2] || f.vp[0] == f.vp[2])) {
      // This runs after all the joins, since a triangle may get its second equal corner only from
      // a later one. Normal and area are cleared because the comparison with the fast version
      // covers them for unused triangles too.
      f.isUse = false;
      f.n = {0, 0, 0};
      f.area = 0;
    }
  // Retires each vertex that no remaining triangle names, not just the joined ones.
  for (std::size_t x = 0; x < m.vertices.size(); ++x) {
    bool used = false;
    for (const MeshFace& f : m.triangles)
      if (f.isUse && (f.vp[0] == int(x) || f.vp[1] == int(x) || f.vp[2] == int(x))) used = true;
    if (!used) m.vertices[x].isUse = false;
  }
}

void SlowVertexNormals(LodMesh& m, double hardAngle) {
  // The angle is tested through its cosine, which falls as the angle grows: 0 gives a threshold of
  // 1, and 180 gives -1, which lets every face in.
  const double h = std::cos(hardAngle * std::numbers::pi / 180);
  m.normals.clear();
  for (std::size_t x = 0; x < m.vertices.size(); ++x) {
    if (!m.vertices[x].isUse) continue;
    // Triangles are collected in ascending order. That order fixes both the order of the
    // additions, which the exact comparison depends on, and the order in which normals are
    // appended.
    std::vector<int> list;
    for (std::size_t t = 0; t < m.triangles.size(); ++t)
      if (m.triangles[t].isUse)
        for (int k = 0; k < 3; ++k)
          if (m.triangles[t].vp[k] == int(x)) list.push_back(int(t));
    if (list.empty()) {
      m.vertices[x].isUse = false;
      continue;
    }
    for (int T : list) {
      MeshFace& f = m.triangles[T];
      // The search below needs no bound, because each triangle in the list has x as a corner.
      int k = 0;
      while (f.vp[k] != int(x)) ++k;
      Vec3 sum{0, 0, 0};
      // A face always counts for its own corner. Its cosine with itself could round to just below
      // 1, and at a hard angle of 0 the face would then be left out of its own sum.
      for (int U : list)
        if (U == T || Vec3Cos(f.n, m.triangles[U].n) >= h) Vec3AddTo(sum, m.triangles[U].n);
      m.normals.push_back({true, Vec3Normalize(sum), 0});
      // Each corner gets a new entry even if the normal equals an earlier one, so the indices in
      // np follow from the order of vertices and triangles alone.
      f.np[k] = int(m.normals.size()) - 1;
    }
  }
  for (std::size_t t = 0; t < m.texCoords.size(); ++t) {
    bool used = false;
    for (const MeshFace& f : m.triangles)
      if (f.isUse && (f.tp[0] == int(t) || f.tp[1] == int(t) || f.tp[2] == int(t))) used = true;
    if (!used) m.texCoords[t].isUse = false;
  }
}

// The two meshes have the same entries in use, the same triangles (corners,
// normals, areas) and the same normals; the name says which case failed.
void ExpectSameTrianglesAndNormals(const LodMesh& a, const LodMesh& b, const std::string& what) {
  // The sizes are asserted before each loop so that b is not read past its end. A failed ASSERT
  // only leaves this helper, so callers wrap it in ASSERT_NO_FATAL_FAILURE to stop as well.
  ASSERT_EQ(a.vertices.size(), b.vertices.size()) << what;
  for (std::size_t x = 0; x < a.vertices.size(); ++x)
    ASSERT_EQ(a.vertices[x].isUse, b.vertices[x].isUse) << what << " vertex " << x;
  ASSERT_EQ(a.triangles.size(), b.triangles.size()) << what;
  for (std::size_t t = 0; t < a.triangles.size(); ++t) {
    const MeshFace &p = a.triangles[t], &q = b.triangles[t];
    ASSERT_EQ(p.isUse, q.isUse) << what << " triangle " << t;
    ASSERT_EQ(p.vp, q.vp) << what << " triangle " << t;
    ASSERT_EQ(p.tp, q.tp) << what << " triangle " << t;
    ASSERT_EQ(p.np, q.np) << what << " triangle " << t;
    ASSERT_EQ(p.n, q.n) << what << " triangle " << t;
    ASSERT_EQ(p.area, q.area) << what << " triangle " << t;
  }
  ASSERT_EQ(a.normals.size(), b.normals.size()) << what;
  // Compared exactly, without a tolerance: both meshes must add up the same normals in the same
  // order.
  for (std::size_t n = 0; n < a.normals.size(); ++n) ASSERT_EQ(a.normals[n].n, b.normals[n].n) << what;
  ASSERT_EQ(a.texCoords.size(), b.texCoords.size()) << what;
  for (std::size_t x = 0; x < a.texCoords.size(); ++x)
    ASSERT_EQ(a.texCoords[x].isUse, b.texCoords[x].isUse) << what << " texture coordinate " << x;
}

TEST(LodMesh, FastSeamsAndNormalsMatchTheSlowReference) {
  struct Case {
    StitchType type;
    int I, J;
    double amp;
  } cases[] = {
      {stitchSphere, 33, 33, 0},    {stitchSphere, 17, 65, 0.02}, {stitchSphere, 2, 5, 0},
      {stitchTorus, 33, 17, 0},     {stitchTorus, 9, 9, 0.05},    {stitchTorus, 2, 2, 0},
      {stitchPlane, 33, 33, 0},     {stitchPlane, 65, 17, 0.03},  {stitchPlane, 2, 2, 0},
      {stitchCylinder, 17, 33, 0},  {stitchCylinder, 9, 129, 0.01}, {stitchSphere, 5, 257, 0.01},
  };
  unsigned seed = 1;
  LodMesh fast;
  for (const Case& c : cases) {
    // The grid is made with at least three points each way. The two-point cases then cut columns
    // or rows afterwards and use just the first two.
    auto doc = GridDoc(c.type, std::max(c.I, 3), std::max(c.J, 3), c.amp, ++seed);
    ControlGrid& g = doc->grid;
    // Two points along a direction: the smallest grid a level can give.
    if (c.I == 2) g.columns = 2;
    if (c.J == 2) g.rows = 2;
    for (double angle : {0.0, 45.0, 180.0})
      for (int mode : {kOptimizeNone, kOptimizeKeepUV, kOptimizeShape}) {
        // Makes the cells and triangles before any seam is joined. The copy for the slow version
        // must be taken at this point, since JoinSeams changes the mesh in place.
        BuildCellMesh(g, fast, angle, mode);
        LodMesh slow;  // the arrays only; the cell table is not needed
        slow.vertices = fast.vertices;
        slow.texCoords = fast.texCoords;
        slow.triangles = fast.triangles;
        JoinSeams(g, fast);
        // Must follow the join: only when both sides of a seam share a vertex are their faces
        // smoothed together.
        ComputeVertexNormals(fast, angle);
        SlowJoinSeams(g, slow);
        SlowVertexNormals(slow, angle);
        const std::string what = std::to_string(c.type) + " " + std::to_string(c.I) + "x" + std::to_string(c.J) +
                                 " angle " + std::to_string(angle) + " mode " + std::to_string(mode);
        ASSERT_NO_FATAL_FAILURE(ExpectSameTrianglesAndNormals(fast, slow, what));
      }
  }
}

// The mesh of a large grid (its vertex normals on threads) is the mesh made
// on one thread, for every type and "Optimize Mesh" mode.
TEST(LodMesh, ThreadsMakeTheSameMesh) {
  const StitchType types[] = {stitchSphere, stitchTorus, stitchPlane, stitchCylinder};
  unsigned seed = 40;
  for (StitchType type : types) {
    auto doc = GridDoc(type, 129, 161, 0.02, ++seed);
    for (int mode : {kOptimizeNone, kOptimizeKeepUV, kOptimizeShape}) {
      LodMesh one, many;
      BuildLodMesh(doc->grid, one, 60, mode, 1);
      // Same input as above except for the thread count, 7 instead of 1, so any difference comes
      // from how the work is divided.
      BuildLodMesh(doc->grid, many, 60, mode, 7);
      const std::string what = std::to_string(type) + " mode " + std::to_string(mode);
      ASSERT_EQ(one.vertices.size(), many.vertices.size()) << what;
      for (std::size_t x = 0; x < one.vertices.size(); ++x) {
        ASSERT_EQ(one.vertices[x].isUse, many.vertices[x].isUse) << what << " vertex " << x;
        ASSERT_EQ(one.vertices[x].v, many.vertices[x].v) << what << " vertex " << x;
        // Using x for both arrays relies on there being one texture coordinate for each vertex.
        ASSERT_EQ(one.texCoords[x].isUse, many.texCoords[x].isUse) << what << " texture coordinate " << x;
        ASSERT_EQ(one.texCoords[x].t, many.texCoords[x].t) << what << " texture coordinate " << x;
      }
      ASSERT_NO_FATAL_FAILURE(ExpectSameTrianglesAndNormals(one, many, what));
      // 129 x 161 points make 128 x 160 cells. The corner normals kept in the cells are checked
      // here because the helper above does not look at cells.
      for (int i = 0; i < 128; ++i)
        for (int j = 0; j < 160; ++j)
          for (int k = 0; k < 4; ++k) ASSERT_EQ(one.Cell(i, j).cornerN[k], many.Cell(i, j).cornerN[k]) << what;
    }
  }
}

TEST(LodMesh, ClearEmptiesEverything) {
  auto doc = GridDoc(stitchTorus, 17, 17);
  LodMesh mesh;
  BuildLodMesh(doc->grid, mesh, 75, kOptimizeKeepUV);
  // Makes sure that there was something to clear; otherwise the check below would pass on a mesh
  // that was never filled.
  ASSERT_GT(CountInUse(mesh).triangles, 0);
  ClearLodMesh(mesh);
  EXPECT_TRUE(mesh.vertices.empty() && mesh.texCoords.empty() && mesh.normals.empty() && mesh.triangles.empty() &&
              mesh.cells.empty());
}

}  // namespace
}  // namespace zolt
