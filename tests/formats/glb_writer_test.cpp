// glTF binary files: the content of one file against the mesh it was made
// from, the set a save writes, and what goes wrong on the way; checked
// against the Khronos validator and assimp.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>

#include "error.h"
#include "file_size_limit.h"
#include "file_util.h"
#include "glb_writer.h"
#include "mesh_levels.h"
#include "glb_tools.h"
#include "mesh_test_grids.h"
#include "lod_mesh.h"
#include "test_util.h"
#include "png_codec.h"

namespace zolt {
namespace {

using test::GridDoc;
using test::TempDir;

void FillTexture(Bitmap& tx, std::uint8_t alpha) {
  for (int y = 0; y < tx.Height(); ++y)
    for (int x = 0; x < tx.Width(); ++x) {
      std::uint8_t* p = tx.Pixel(x, y);
      p[0] = static_cast<std::uint8_t>(x);
      p[1] = static_cast<std::uint8_t>(y);
      p[2] = 200;
      p[3] = (x + y) % 7 == 0 ? alpha : 255;
    }
}

double Length(const double* n) { return std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]); }

// Every corner of every triangle in use, in order, against the glTF vertex
// its index names: the position turned to Y up and scaled, (u, 1 - v), and a
// unit normal within a few degrees of the Collada one where that is unit.
void ExpectCornersMatch(const LodMesh& mesh, const test::GlbParts& g, double scale, bool withTexture) {
  const auto pos = test::GlbAccessor(g, test::GlbAttribute(g, "POSITION"));
  const auto nrm = test::GlbAccessor(g, test::GlbAttribute(g, "NORMAL"));
  const int texAcc = test::GlbAttribute(g, "TEXCOORD_0");
  ASSERT_EQ(texAcc >= 0, withTexture);
  const auto tex = withTexture ? test::GlbAccessor(g, texAcc) : std::vector<double>();
  const auto idx = test::GlbAccessor(g, g.json["meshes"][0]["primitives"][0]["indices"].get<int>());
  std::size_t c = 0;
  for (const MeshFace& f : mesh.triangles) {
    if (!f.isUse) continue;
    for (int k = 0; k < 3; ++k, ++c) {
      ASSERT_LT(c, idx.size());
      const std::size_t v = static_cast<std::size_t>(idx[c]);
      ASSERT_LT(3 * v + 2, pos.size());
      const Vec3& p = mesh.vertices[f.vp[k]].v;
      EXPECT_EQ(pos[3 * v], static_cast<float>(p[0] * scale));
      EXPECT_EQ(pos[3 * v + 1], static_cast<float>(p[2] * scale));
      EXPECT_EQ(pos[3 * v + 2], static_cast<float>(-p[1] * scale));
      const double* n = &nrm[3 * v];
      EXPECT_NEAR(Length(n), 1.0, 1e-6) << "corner " << c;
      const Vec3& cn = mesh.normals[f.np[k]].n;
      if (std::fabs(Vec3Length(cn) - 1) < 1e-6) {
        EXPECT_NEAR(n[0], cn[0], 1e-6);
        EXPECT_NEAR(n[1], cn[2], 1e-6);
        EXPECT_NEAR(n[2], -cn[1], 1e-6);
      }
      if (withTexture) {
        const Vec2& t = mesh.texCoords[f.tp[k]].t;
        EXPECT_EQ(tex[2 * v], static_cast<float>(t[0]));
        EXPECT_EQ(tex[2 * v + 1], static_cast<float>(1.0 - t[1]));
      }
    }
  }
  EXPECT_EQ(c, idx.size());
}

// One level file of each stitching type: the corners, the bounds, the
// material by type and transparency, the embedded picture, the generator.
TEST(GlbFile, LevelFileHoldsTheMeshTurnedScaledAndTextured) {
  struct Case {
    StitchType type;
    int I, J;
    bool transparent;
  } cases[] = {
      {stitchPlane, 9, 17, true},
      {stitchSphere, 17, 17, false},  // poles: corner normals of faces that cancel
      {stitchCylinder, 17, 9, false},
      {stitchTorus, 9, 9, true},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.type);
    auto doc = GridDoc(k.type, k.I, k.J, 0.02, 5);
    FillTexture(doc->images.TextureBitmap, k.transparent ? 0 : 255);
    LodMesh mesh;
    BuildLodMesh(doc->grid, mesh, 40, kOptimizeNone);
    const GlbTexture tex = MakeGlbTexture(doc->images.TextureBitmap);
    EXPECT_EQ(tex.transparent, k.transparent);
    GlbContent content;
    content.name = "h\xC3\xA4us \"1\"";  // quotes and non-ASCII letters pass through the JSON
    content.scaleSetting = 3;
    content.texture = &tex;
    content.doubleSided = k.type == stitchPlane;
    const auto bytes = GlbFileBytes(mesh, content);
    TempDir dir;
    const std::string file = dir / "level.glb";
    test::WriteBytes(file, bytes);
    const test::GlbParts g = test::ReadGlb(file);
    ASSERT_TRUE(g.ok) << g.error;
    const auto& j = g.json;
    EXPECT_EQ(j["asset"]["version"], "2.0");
    EXPECT_EQ(j["asset"]["generator"], GlbGenerator());
    EXPECT_EQ(GlbGenerator().rfind("ZOLT ", 0), 0u);
    EXPECT_EQ(j["nodes"][0]["name"], content.name);
    ASSERT_EQ(j["meshes"].size(), 1u);
    ASSERT_EQ(j["meshes"][0]["primitives"].size(), 1u);
    EXPECT_EQ(j["meshes"][0]["primitives"][0]["mode"], 4);
    const double scale = 3 * 127.5 / 255;
    ExpectCornersMatch(mesh, g, scale, true);
    const MeshCounts counts = CountInUse(mesh);
    const int idx = j["meshes"][0]["primitives"][0]["indices"];
    EXPECT_EQ(j["accessors"][idx]["count"], 3 * counts.triangles);
    EXPECT_EQ(j["accessors"][idx]["componentType"], 5123);

    // min and max are the bounds of the positions written.
    const int pa = test::GlbAttribute(g, "POSITION");
    const auto pos = test::GlbAccessor(g, pa);
    for (int c = 0; c < 3; ++c) {
      double lo = 1e9, hi = -1e9;
      for (std::size_t v = c; v < pos.size(); v += 3) lo = std::min(lo, pos[v]), hi = std::max(hi, pos[v]);
      EXPECT_EQ(j["accessors"][pa]["min"][c].get<double>(), lo);
      EXPECT_EQ(j["accessors"][pa]["max"][c].get<double>(), hi);
    }

    const auto& mat = j["materials"][0];
    EXPECT_EQ(mat["pbrMetallicRoughness"]["metallicFactor"], 0);
    EXPECT_EQ(mat["pbrMetallicRoughness"]["roughnessFactor"], 1);
    EXPECT_EQ(mat["pbrMetallicRoughness"]["baseColorTexture"]["index"], 0);
    EXPECT_EQ(mat["doubleSided"], k.type == stitchPlane);
    EXPECT_EQ(mat["alphaMode"], k.transparent ? "MASK" : "OPAQUE");
    EXPECT_EQ(j["images"][0]["mimeType"], "image/png");
    EXPECT_EQ(test::GlbView(g, j["images"][0]["bufferView"]), tex.png);
    test::ExpectValidatorAndAssimpAgree({file}, {counts.triangles});
  }
}

// A corner normal of zero length (faces that cancel at a pole) or not finite
// is written as the face's normal, and a degenerate face as "up".
TEST(GlbFile, NormalsAreUnitWhereTheCornerNormalIsNot) {
  LodMesh mesh;
  for (const Vec3& p : {Vec3{0, 0, 0}, Vec3{1, 0, 0}, Vec3{0, 1, 0}, Vec3{2, 0, 0}})
    mesh.vertices.push_back(MeshVertex{true, p, 0});
  mesh.texCoords.assign(4, MeshTexCoord{true, {0, 0}, 0});
  mesh.normals = {MeshNormal{true, {0, 0, 0}, 0}, MeshNormal{true, {NAN, 0, 0}, 0}, MeshNormal{true, {0, 0, 1}, 0}};
  MeshFace a;
  a.isUse = true;
  a.vp = {0, 1, 2};
  a.tp = a.vp;
  a.np = {0, 1, 2};
  a.n = {0, 0, 1};
  MeshFace b = a;  // collinear: no face normal either
  b.vp = b.tp = {0, 1, 3};
  b.n = {0, 0, 0};
  mesh.triangles = {a, b};
  const auto bytes = GlbFileBytes(mesh, GlbContent{});
  TempDir dir;
  test::WriteBytes(dir / "n.glb", bytes);
  const auto g = test::ReadGlb(dir / "n.glb");
  ASSERT_TRUE(g.ok);
  const auto nrm = test::GlbAccessor(g, test::GlbAttribute(g, "NORMAL"));
  const auto idx = test::GlbAccessor(g, g.json["meshes"][0]["primitives"][0]["indices"].get<int>());
  ASSERT_EQ(idx.size(), 6u);
  for (double v : idx) {
    const double* n = &nrm[3 * static_cast<std::size_t>(v)];
    EXPECT_DOUBLE_EQ(n[0], 0);  // (0, 0, 1) turned to Y up
    EXPECT_DOUBLE_EQ(n[1], 1);
    EXPECT_DOUBLE_EQ(n[2], 0);
  }
  // Without a texture: no material and no texture coordinates.
  EXPECT_FALSE(g.json.contains("materials"));
  EXPECT_EQ(test::GlbAttribute(g, "TEXCOORD_0"), -1);
}

// Unsigned short indices while the vertices number at most 65535; above,
// unsigned int. A 257 x 257 plane has 66049 vertices.
TEST(GlbFile, IndexTypeFollowsTheVertexCount) {
  for (int n : {129, 257}) {
    auto doc = GridDoc(stitchPlane, n, n, 0.001, 3);
    LodMesh mesh;
    BuildLodMesh(doc->grid, mesh, 180, kOptimizeNone);  // one normal a vertex: no vertex is split
    TempDir dir;
    test::WriteBytes(dir / "i.glb", GlbFileBytes(mesh, GlbContent{}));
    const auto g = test::ReadGlb(dir / "i.glb");
    ASSERT_TRUE(g.ok);
    const int ia = g.json["meshes"][0]["primitives"][0]["indices"];
    const int vertices = g.json["accessors"][test::GlbAttribute(g, "POSITION")]["count"];
    EXPECT_EQ(vertices, n * n);
    EXPECT_EQ(g.json["accessors"][ia]["componentType"], n * n <= 65535 ? 5123 : 5125);
    const auto idx = test::GlbAccessor(g, ia);
    EXPECT_EQ(*std::max_element(idx.begin(), idx.end()), vertices - 1);
    ExpectCornersMatch(mesh, g, 0.5, false);
  }
}

TEST(GlbExport, LevelsAndPhysicsNamedLikeTheColladaSetThenRenamed) {
  TempDir dir;
  auto doc = GridDoc(stitchSphere, 33, 33, 0.01, 8);
  test::ReliefSphere(doc->grid);
  FillTexture(doc->images.TextureBitmap, 255);
  doc->settings.SaveLOD = true;
  doc->settings.SaveCubePhisics = true;
  doc->settings.Scale = 2;
  const std::string G = GlbDocumentName(dir / "my.house");
  ASSERT_EQ(G, dir / "my.glb");  // the chosen name's last extension is replaced, as for every save
  const std::string name = dir / "my.house v2.glb";
  const SaveReport first = ExportGlb(*doc, doc->grid, name);
  const std::vector<std::string>& written = first.written;
  const std::vector<std::string> expected = {dir / "my.house v2-lowest.glb", dir / "my.house v2-low.glb",
                                             dir / "my.house v2-medium.glb", dir / "my.house v2-high.glb",
                                             dir / "my.house v2-physics.glb"};
  ASSERT_EQ(written, expected);
  EXPECT_TRUE(first.renamed.empty());
  std::vector<long long> triangles;
  LevelBuilder levels(doc->grid, LevelOptionsFor(*doc));
  for (int level = 3; level >= 0; --level) {
    LodMesh mesh;
    levels.Build(3 - level, mesh);
    triangles.push_back(CountInUse(mesh).triangles);
    const auto g = test::ReadGlb(expected[3 - level]);
    ASSERT_TRUE(g.ok);
    EXPECT_EQ(g.json["nodes"][0]["name"], "my.house v2");
    EXPECT_EQ(g.json["materials"][0]["doubleSided"], false);
    ExpectCornersMatch(mesh, g, 1.0, true);
  }
  // The physics box: the grid's bounds, no material, no texture coordinates.
  const auto box = test::ReadGlb(expected[4]);
  ASSERT_TRUE(box.ok);
  EXPECT_FALSE(box.json.contains("materials"));
  EXPECT_FALSE(box.json.contains("images"));
  EXPECT_EQ(test::GlbAttribute(box, "TEXCOORD_0"), -1);
  const auto& pa = box.json["accessors"][test::GlbAttribute(box, "POSITION")];
  Vec3 lo{1, 1, 1}, hi{-1, -1, -1};
  for (int i = 0; i < doc->grid.columns; ++i)
    for (int j = 0; j < doc->grid.rows; ++j)
      for (int c = 0; c < 3; ++c) lo[c] = std::min(lo[c], doc->grid.P(i, j)[c]), hi[c] = std::max(hi[c], doc->grid.P(i, j)[c]);
  EXPECT_EQ(pa["min"][0].get<double>(), static_cast<float>(lo[0]));
  EXPECT_EQ(pa["min"][1].get<double>(), static_cast<float>(lo[2]));
  EXPECT_EQ(pa["min"][2].get<double>(), static_cast<float>(-hi[1]));
  EXPECT_EQ(pa["max"][0].get<double>(), static_cast<float>(hi[0]));
  EXPECT_EQ(pa["max"][1].get<double>(), static_cast<float>(hi[2]));
  EXPECT_EQ(pa["max"][2].get<double>(), static_cast<float>(-lo[1]));
  triangles.push_back(12);
  test::ExpectValidatorAndAssimpAgree(expected, triangles);

  // A second save keeps the first files and picks numbered names.
  const SaveReport second = ExportGlb(*doc, doc->grid, name);
  const std::vector<std::string>& again = second.written;
  ASSERT_EQ(again.size(), 5u);
  EXPECT_EQ(again[0], dir / "my.house v2_001-lowest.glb");
  ASSERT_EQ(second.renamed.size(), 1u);
  EXPECT_EQ(second.renamed[0].rfind("Renamed \"", 0), 0u) << second.renamed[0];

  // Without levels and physics: the name alone.
  doc->settings.SaveLOD = false;
  doc->settings.SaveCubePhisics = false;
  EXPECT_EQ(ExportGlb(*doc, doc->grid, dir / "single.glb").written, std::vector<std::string>{dir / "single.glb"});
}

// A level whose grid collapses to no triangle is left out and named; the
// others are written. A grid that is one point everywhere writes nothing.
TEST(GlbExport, LevelWithoutTrianglesIsSkippedAndNamed) {
  TempDir dir;
  auto doc = GridDoc(stitchPlane, 33, 33);
  // Every point at the origin except the second column: the lower levels,
  // simplified from the full-detail mesh, keep the column's strip (a grid
  // decimation that samples every 4th or 8th column would see one point).
  for (int i = 0; i < 33; ++i)
    for (int j = 0; j < 33; ++j) doc->grid.P(i, j) = i == 1 ? Vec3{0.5, 0.01 * j, 0.2} : Vec3{0, 0, 0};
  doc->settings.SaveLOD = true;
  doc->settings.SaveCubePhisics = true;
  const SaveReport r = ExportGlb(*doc, doc->grid, dir / "thin.glb");
  EXPECT_EQ(r.written, (std::vector<std::string>{dir / "thin-lowest.glb", dir / "thin-low.glb", dir / "thin-medium.glb",
                                                 dir / "thin-high.glb", dir / "thin-physics.glb"}));
  EXPECT_TRUE(r.skipped.empty());
  EXPECT_EQ(r.SkippedText(), "");
  EXPECT_TRUE(r.renamed.empty());

  for (int i = 0; i < 33; ++i)
    for (int j = 0; j < 33; ++j) doc->grid.P(i, j) = {0.1, 0.1, 0.1};
  const SaveReport none = ExportGlb(*doc, doc->grid, dir / "point.glb");
  EXPECT_TRUE(none.written.empty());
  EXPECT_EQ(none.skipped.size(), 5u);
  EXPECT_EQ(none.skipped.back(), dir / "point-physics.glb");
  const std::string last = "\"" + dir / "point-physics.glb" + "\" is not written: its mesh has no triangles.";
  const std::string text = none.SkippedText();
  ASSERT_GE(text.size(), last.size());
  EXPECT_EQ(text.substr(text.size() - last.size()), last);
  EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 4);  // a line per level left out
}

// A folder that is not there and a disk that fills up: a clear error naming
// the file; the files written before stay, nothing is left half written.
TEST(GlbExport, WriteFailuresNameTheFileAndLeaveTheFolderAsItWas) {
  TempDir dir;
  auto doc = GridDoc(stitchSphere, 65, 65, 0.01, 2);
  doc->settings.SaveLOD = true;
  doc->settings.SaveCubePhisics = true;
  try {
    ExportGlb(*doc, doc->grid, dir / "missing/x.glb");
    ADD_FAILURE() << "no error";
  } catch (const ZoltError& e) {
    EXPECT_NE(std::string(e.what()).find("x-lowest.glb"), std::string::npos) << e.what();
  }

  // A file size limit between the medium and the high level's sizes: the
  // high level fails part way through, and the set lands whole or not at all.
  std::filesystem::create_directories(dir / "probe");
  const auto probe = ExportGlb(*doc, doc->grid, dir / "probe/full.glb").written;
  ASSERT_EQ(probe.size(), 5u);
  const auto medium = std::filesystem::file_size(probe[2]), high = std::filesystem::file_size(probe[3]);
  ASSERT_LT(medium + 1000, high);
  {
    test::FileSizeLimit limit((medium + high) / 2);
    ASSERT_TRUE(limit.ok());
    try {
      ExportGlb(*doc, doc->grid, dir / "full.glb");
      ADD_FAILURE() << "no error";
    } catch (const ZoltError& e) {
      EXPECT_NE(std::string(e.what()).find("full-high.glb"), std::string::npos) << e.what();
    }
  }
  std::size_t entries = 0;
  for (const auto& e : std::filesystem::directory_iterator(dir.path())) entries += e.is_regular_file();
  EXPECT_EQ(entries, 0u);  // no level of the failed set, no temporary file
}

}  // namespace
}  // namespace zolt
