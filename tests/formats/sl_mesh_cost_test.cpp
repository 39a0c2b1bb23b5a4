// The Second Life uploader's view of a mesh set: the level's asset bytes,
// the download weight against hand-worked values, the pre-check, the budget
// of --max-li and the names the uploader looks for.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <zlib.h>

#include "collada_writer.h"
#include "file_util.h"
#include "glb_writer.h"
#include "mesh_levels.h"
#include "mesh_test_grids.h"
#include "save_set.h"
#include "sl_mesh_cost.h"
#include "test_util.h"

namespace zolt {
namespace {

using test::TempDir;

// One triangle (0,0,0) (1,0,0) (0,1,0), normal +z, texture (0,0) (1,0) (0,1).
SlLevel OneTriangle() {
  SlLevel l;
  l.faces.emplace_back();
  SlFace& f = l.faces.back();
  f.positions = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
  f.normals = {{0, 0, 1}, {0, 0, 1}, {0, 0, 1}};
  f.texCoords = {{0, 0}, {1, 0}, {0, 1}};
  f.indices = {0, 1, 2};
  return l;
}

std::size_t Find(const std::vector<std::uint8_t>& b, const std::string& key) {
  const std::string s(b.begin(), b.end());
  return s.find(key);
}

TEST(SlMeshAsset, OneTriangleAsTheUploaderWritesIt) {
  const std::vector<std::uint8_t> b = SlLevelLlsd(OneTriangle());
  // '[' 1 '{' 6, then per key 'k' length key and the value: binaries of 18,
  // 18, 12 and 6 bytes, two domains of two 3- and 2-real arrays, '}' ']'.
  ASSERT_EQ(b.size(), 338u);
  EXPECT_EQ(b[0], '[');
  EXPECT_EQ(b[4], 1);
  EXPECT_EQ(b[5], '{');
  EXPECT_EQ(b[9], 6);
  EXPECT_EQ(b[337], ']');
  // Keys in sorted order.
  EXPECT_LT(Find(b, "Normal"), Find(b, "Position"));
  EXPECT_LT(Find(b, "Position"), Find(b, "PositionDomain"));
  EXPECT_LT(Find(b, "PositionDomain"), Find(b, "TexCoord0"));
  EXPECT_LT(Find(b, "TexCoord0Domain"), Find(b, "TriangleList"));
  // Positions over the level's box, 16 bits little-endian, truncated: the
  // second vertex's x is 65535, the flat z is 0.
  const std::size_t pos = Find(b, "Position") + 8;
  ASSERT_EQ(b[pos], 'b');
  EXPECT_EQ(b[pos + 4], 18);
  const std::uint8_t expectPos[18] = {0, 0, 0, 0, 0, 0, 0xFF, 0xFF, 0, 0, 0, 0, 0, 0, 0xFF, 0xFF, 0, 0};
  for (int k = 0; k < 18; ++k) EXPECT_EQ(b[pos + 5 + k], expectPos[k]) << k;
  // A normal (0, 0, 1): (n + 1) / 2 * 65535 truncated, 32767 32767 65535.
  const std::size_t nrm = Find(b, "Normal") + 6;
  const std::uint8_t expectNormal[6] = {0xFF, 0x7F, 0xFF, 0x7F, 0xFF, 0xFF};
  for (int k = 0; k < 6; ++k) EXPECT_EQ(b[nrm + 5 + k], expectNormal[k]) << k;
  const std::size_t tri = Find(b, "TriangleList") + 12;
  const std::uint8_t expectIdx[6] = {0, 0, 1, 0, 2, 0};
  for (int k = 0; k < 6; ++k) EXPECT_EQ(b[tri + 5 + k], expectIdx[k]) << k;
  // Deflated as zlib data that inflates back to the same bytes.
  const std::vector<std::uint8_t> z = SlDeflate(b);
  std::vector<std::uint8_t> back(b.size());
  uLongf n = back.size();
  ASSERT_EQ(uncompress(back.data(), &n, z.data(), z.size()), Z_OK);
  EXPECT_EQ(back, b);
  EXPECT_EQ(SlLevelBytes(OneTriangle()), static_cast<int>(z.size()));
}

TEST(SlMeshAsset, FacesCloseAtTheLoadersVertexLimit) {
  // 22,000 triangles, every one with vertices of its own: 66,000 vertices.
  LodMesh m;
  const int tris = 22000;
  for (int t = 0; t < tris; ++t) {
    for (int k = 0; k < 3; ++k) {
      m.vertices.push_back(MeshVertex{true, {t * 0.001, k * 0.1, 0}, 0});
      m.texCoords.push_back(MeshTexCoord{true, {0, 0}, 0});
    }
    MeshFace f;
    f.isUse = true;
    f.vp = f.tp = {3 * t, 3 * t + 1, 3 * t + 2};
    f.np = {-1, -1, -1};
    f.n = {0, 0, 1};
    m.triangles.push_back(f);
  }
  const SlLevel l = SlLevelFromMesh(m, {1, 1, 1});
  ASSERT_EQ(l.faces.size(), 2u);
  EXPECT_EQ(l.faces[0].positions.size(), 65532u);
  EXPECT_EQ(l.Vertices(), 3 * tris);
  EXPECT_EQ(l.Triangles(), tris);
  // The glTF loader's 65,525: the face ends with the last whole triangle under it.
  const SlLevel g = SlLevelFromMesh(m, {1, 1, 1}, kSlGltfFaceVertexLimit);
  ASSERT_EQ(g.faces.size(), 2u);
  EXPECT_EQ(g.faces[0].positions.size(), 65523u);
  EXPECT_EQ(g.Triangles(), tris);
}

// The weights of the four levels: the rings between radius / 0.24, / 0.06
// and / 0.03 within a region's circle of 102,944 m^2.
TEST(SlDownloadWeight, HandWorkedValues) {
  const double pi = std::numbers::pi;
  // A 1 m cube: radius^2 = 3/4, so the circles are pi * 13.0208, pi * 208.33
  // and pi * 833.33 m^2.
  const std::array<double, 4> w = SlLevelWeights({1, 1, 1});
  EXPECT_NEAR(w[3], pi * 0.75 / (0.24 * 0.24) / 102944, 1e-12);
  EXPECT_NEAR(w[2], pi * 0.75 * (1 / (0.06 * 0.06) - 1 / (0.24 * 0.24)) / 102944, 1e-12);
  EXPECT_NEAR(w[1], pi * 0.75 * (1 / (0.03 * 0.03) - 1 / (0.06 * 0.06)) / 102944, 1e-12);
  EXPECT_NEAR(w[0], 1 - pi * 0.75 / (0.03 * 0.03) / 102944, 1e-12);
  // A 20 m cube: the Lowest and Low rings lie outside the region's circle
  // and count 1 m^2 each; Medium is the rest beyond pi (radius / 0.24)^2.
  const std::array<double, 4> big = SlLevelWeights({20, 20, 20});
  const double highArea = pi * 300 / (0.24 * 0.24);
  const double total = 1 + 1 + (102944 - highArea) + highArea;
  EXPECT_NEAR(big[0], 1 / total, 1e-12);
  EXPECT_NEAR(big[1], 1 / total, 1e-12);
  EXPECT_NEAR(big[3], highArea / total, 1e-12);

  // Triangles charged: (bytes - 384) / 16, at least 16 bytes' worth.
  EXPECT_DOUBLE_EQ(SlChargedTriangles(1000), 38.5);
  EXPECT_DOUBLE_EQ(SlChargedTriangles(100), 1.0);
  // A two-level set: Lowest and Low missing take Medium's 800 bytes (26
  // triangles); High 2000 bytes (101); times 15,000 / 250,000.
  const double expected = (26 * (w[0] + w[1] + w[2]) + 101 * w[3]) * 15000 / 250000;
  EXPECT_NEAR(SlDownloadWeight({0, 0, 800, 2000}, {1, 1, 1}), expected, 1e-12);
  EXPECT_NEAR(expected, 1.5618, 1e-4);
  EXPECT_EQ(SlDownloadWeight({0, 0, 0, 0}, {1, 1, 1}), 0);
  EXPECT_EQ(SlWeightText(3.14, {1, 1, 0.1}),
            "Second Life download weight about 3.1 at 1.0 x 1.0 x 0.1 m; land impact is at least that (physics and "
            "server weights are the server's).");
}

TEST(SlPreCheck, NamesEveryUploaderError) {
  SlSetEstimate set;
  for (int l = 0; l < 4; ++l) set.levels[l] = {true, 10, 10, 1, 500, {"M"}};
  EXPECT_TRUE(SlPreCheck(set, nullptr, 1024, 1024).empty());
  SlSetEstimate highAlone;  // the uploader makes the other levels itself
  highAlone.levels[3] = set.levels[3];
  EXPECT_TRUE(SlPreCheck(highAlone, nullptr, 1024, 1024).empty());
  set.levels[1].present = false;  // Low missing, Lowest given
  set.levels[2].faces = 2;        // Medium with more faces than High
  set.levels[0].materials = {"Other"};
  LodMesh flat;  // a physics box of no depth
  auto doc = test::GridDoc(stitchPlane, 9, 9);
  for (int i = 0; i < 9; ++i)
    for (int j = 0; j < 9; ++j) doc->grid.P(i, j)[2] = 0;
  BuildPhysicsMesh(doc->grid, flat, 180);
  for (MeshFace& f : flat.triangles) f.isUse = true;  // the degenerate sides as the uploader would get them
  const std::vector<std::string> p = SlPreCheck(set, &flat, 4096, 1024);
  ASSERT_EQ(p.size(), 5u);
  EXPECT_EQ(p[0], "The Low level is missing above the Lowest level: the uploader refuses the set.");
  EXPECT_EQ(p[1], "The Lowest level's material \"Other\" is not in High's list: the uploader refuses the set.");
  EXPECT_EQ(p[2], "The Medium level has more faces than High (2 against 1): the uploader refuses the set.");
  EXPECT_EQ(p[3], "The physics shape has a degenerate triangle: the uploader refuses it.");
  EXPECT_EQ(p[4], "The texture is 4096 x 1024 pixels: Second Life scales it down to 2048 on upload.");
}

// ZOLT's own sets pass the uploader's checks, and the estimate falls as the
// pixel error grows.
TEST(SlEstimate, OwnSetsPassAndTheBudgetPicksTheBestLook) {
  auto doc = test::GridDoc(stitchSphere, 33, 33, 0.01, 8);
  test::ReliefSphere(doc->grid);
  doc->images.TextureBitmap.SetSize(512, 512);
  const SlMeshReport fine = EstimateSlMesh(*doc, doc->grid, 1);
  const SlMeshReport coarse = EstimateSlMesh(*doc, doc->grid, 8);
  EXPECT_TRUE(fine.problems.empty());
  for (int l = 0; l < 4; ++l) EXPECT_TRUE(fine.estimate.levels[l].present) << l;
  EXPECT_GT(fine.estimate.downloadWeight, coarse.estimate.downloadWeight);
  EXPECT_LT(coarse.estimate.levels[0].triangles, fine.estimate.levels[0].triangles);

  // A budget between the two: the smallest error that meets it.
  const double budget = (fine.estimate.downloadWeight + coarse.estimate.downloadWeight) / 2;
  const WeightBudgetChoice c = PixelErrorForWeight(*doc, doc->grid, budget);
  ASSERT_TRUE(c.met);
  EXPECT_LE(c.weight, budget);
  EXPECT_GT(c.pixelError, 1);
  EXPECT_LT(c.pixelError, 8);
  EXPECT_GT(EstimateSlMesh(*doc, doc->grid, c.pixelError * 0.7).estimate.downloadWeight, budget);
  // A budget below what any error reaches: not met, and the least is named.
  const WeightBudgetChoice none = PixelErrorForWeight(*doc, doc->grid, 0.001);
  EXPECT_FALSE(none.met);
  EXPECT_NEAR(none.weight, EstimateSlMesh(*doc, doc->grid, 100).estimate.downloadWeight, 1e-9);
}

// The report from the builder (its levels' figures made beside while the
// save goes on) is the report of the meshes it builds, whether the figures
// were asked for ahead with the same face limit and size, with another, or
// not at all, on one thread or several, and whichever levels were built.
TEST(SlEstimate, BuilderFiguresAreTheMeshesFigures) {
  auto doc = test::GridDoc(stitchSphere, 65, 65, 0.01, 8);
  test::ReliefSphere(doc->grid);
  doc->images.TextureBitmap.SetSize(512, 512);
  doc->sizeFactor = {1.5, 2, 0.5};
  struct Case {
    int ahead, limit, threads;
    bool lower, builtFirst;
  };
  const Case cases[] = {
      {kSlFaceVertexLimit, kSlFaceVertexLimit, 4, true, true},
      {kSlGltfFaceVertexLimit, kSlGltfFaceVertexLimit, 4, true, true},
      {kSlFaceVertexLimit, kSlFaceVertexLimit, 4, true, false},  // asked for before any level is built
      {kSlFaceVertexLimit, kSlFaceVertexLimit, 4, false, true},  // High alone
      {kSlFaceVertexLimit, 300, 4, true, true},                  // another limit: worked out when asked
      {0, kSlFaceVertexLimit, 4, true, true},
      {kSlFaceVertexLimit, kSlFaceVertexLimit, 1, true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.ahead << " " << c.limit << " " << c.threads << " " << c.lower << " "
                                    << c.builtFirst);
    LevelOptions o = LevelOptionsFor(*doc);
    o.threads = c.threads;
    LevelBuilder plain(doc->grid, o);
    std::array<LodMesh, 4> meshes;
    std::array<const LodMesh*, 4> present{};
    for (int l = c.lower ? 0 : 3; l < 4; ++l) {
      plain.Build(l, meshes[l]);
      present[l] = &meshes[l];
    }
    const SlMeshReport want = SlReportOf(*doc, present, nullptr, "M", c.limit);

    o.figuresFaceVertexLimit = c.ahead;
    LevelBuilder ahead(doc->grid, o);
    LodMesh mesh;
    if (c.builtFirst)
      for (int l = c.lower ? 0 : 3; l < 4; ++l) {
        ahead.Build(l, mesh);
        ASSERT_EQ(CountInUse(mesh).triangles, CountInUse(meshes[l]).triangles) << l;
      }
    const SlMeshReport got = SlReportOf(*doc, ahead, c.lower, nullptr, "M", c.limit);
    EXPECT_EQ(got.estimate.size, want.estimate.size);
    EXPECT_EQ(got.estimate.downloadWeight, want.estimate.downloadWeight);
    for (int l = 0; l < 4; ++l) {
      const SlSetLevel& g = got.estimate.levels[l];
      const SlSetLevel& w = want.estimate.levels[l];
      EXPECT_EQ(g.present, w.present) << l;
      EXPECT_EQ(g.triangles, w.triangles) << l;
      EXPECT_EQ(g.vertices, w.vertices) << l;
      EXPECT_EQ(g.faces, w.faces) << l;
      EXPECT_EQ(g.bytes, w.bytes) << l;
      EXPECT_EQ(g.materials, w.materials) << l;
    }
    EXPECT_EQ(got.problems, want.problems);
    EXPECT_GT(want.estimate.levels[3].bytes, 0);
    if (c.limit == 300) EXPECT_GT(want.estimate.levels[3].faces, 1);
    // High built after its figures were asked for is High still.
    if (!c.builtFirst) {
      ahead.Build(3, mesh);
      EXPECT_EQ(CountInUse(mesh).triangles, CountInUse(meshes[3]).triangles);
    }
  }
}

// With "SL Names" the set is NAME (High), NAME_LOD2, NAME_LOD1, NAME_LOD0 and
// NAME_PHYS, the files the uploader fills its levels from.
TEST(SlNames, TheUploadersNamesForBothFormats) {
  TempDir dir;
  auto doc = test::GridDoc(stitchSphere, 17, 17, 0.01, 3);
  doc->settings.SlNames = true;
  const std::string d = dir / "house";
  struct Case {
    SaveKind kind;
    const char* ext;
    std::vector<std::string> names;
  };
  const Case cases[] = {
      {SaveKind::ColladaDocuments, ".dae", {"house_LOD0.dae", "house_LOD1.dae", "house_LOD2.dae", "house.dae", "house_PHYS.dae"}},
      {SaveKind::Glb, ".glb", {"house_LOD0.glb", "house_LOD1.glb", "house_LOD2.glb", "house.glb", "house_PHYS.glb"}},
  };
  for (const Case& c : cases) {
    std::vector<std::string> got;
    for (const SaveTarget& t : SaveSetTargets(*doc, c.kind, d + c.ext)) got.push_back(ExtractFileName(t.name));
    EXPECT_EQ(got, c.names) << c.ext;
  }
  // The glTF set as written, then numbered as a whole when it exists.
  const SaveReport r = ExportGlb(*doc, doc->grid, d + ".glb");
  ASSERT_EQ(r.written.size(), 5u);
  EXPECT_EQ(r.written[3], d + ".glb");
  EXPECT_EQ(r.written[0], d + "_LOD0.glb");
  ASSERT_FALSE(r.notes.empty());  // the estimate was made: its weight is a note
  EXPECT_EQ(r.notes.front().rfind("Second Life download weight about ", 0), 0u);
  EXPECT_TRUE(r.warnings.empty());  // nothing the uploader refuses
  const SaveReport again = ExportGlb(*doc, doc->grid, d + ".glb");
  EXPECT_EQ(again.written[3], dir / "house_001.glb");
  EXPECT_EQ(again.written[2], dir / "house_001_LOD2.glb");
  // Without levels: NAME alone; the default names stay as they were.
  doc->settings.SlNames = false;
  std::vector<std::string> plain;
  for (const SaveTarget& t : SaveSetTargets(*doc, SaveKind::Glb, d + ".glb")) plain.push_back(ExtractFileName(t.name));
  EXPECT_EQ(plain, (std::vector<std::string>{"house-lowest.glb", "house-low.glb", "house-medium.glb", "house-high.glb",
                                              "house-physics.glb"}));
}

// A COLLADA set of a grid whose levels have no triangle writes nothing and
// says so; the notes carry the estimate of a sound set.
TEST(ColladaSet, NothingWrittenWithoutTrianglesAndTheEstimateOtherwise) {
  TempDir dir;
  auto doc = test::GridDoc(stitchPlane, 33, 33);
  for (int i = 0; i < 33; ++i)
    for (int j = 0; j < 33; ++j) doc->grid.P(i, j) = {0.1, 0.1, 0.1};
  std::string name = dir / "point.dae";
  try {
    SaveCollada(*doc, doc->grid, name);
    ADD_FAILURE() << "no error";
  } catch (const ZoltError& e) {
    const std::string m = e.what();
    EXPECT_NE(m.find("\"" + (dir / "point-lowest.dae") + "\" is not written: its mesh has no triangles."), std::string::npos);
    EXPECT_NE(m.find("Nothing was written: no level of detail has a triangle."), std::string::npos);
  }
  EXPECT_FALSE(FileExists(dir / "point-tx.png"));
  EXPECT_FALSE(FileExists(dir / "point-high.dae"));

  auto good = test::GridDoc(stitchSphere, 17, 17, 0.01, 3);
  std::string g = dir / "good.dae";
  const SaveReport report = SaveCollada(*good, good->grid, g);
  EXPECT_EQ(report.written.size(), 6u);
  EXPECT_TRUE(report.skipped.empty());
  const SlMeshReport sl = EstimateSlMesh(*good, good->grid, good->settings.LodPixelError);
  ASSERT_TRUE(sl.made);
  EXPECT_GT(sl.estimate.downloadWeight, 0);
  ASSERT_FALSE(report.notes.empty());
  EXPECT_EQ(report.notes.front(), SlWeightText(sl.estimate.downloadWeight, sl.estimate.size));
  EXPECT_EQ(report.notes.front().rfind("Second Life download weight about ", 0), 0u);
}

}  // namespace
}  // namespace zolt
