// Normal maps: tangents by MikkTSpace's rules, and the bake of analytic
// height fields against their exact normals.
#include <gtest/gtest.h>

#include <cerrno>
#include <cmath>
#include <cstring>
#include <functional>
#include <numbers>

#include "lod_mesh.h"
#include "file_util.h"
#include "glb_tools.h"
#include "glb_writer.h"
#include "mesh_test_grids.h"
#include "normal_map.h"
#include "png_codec.h"
#include "test_util.h"

namespace zolt {
namespace {

using Field = std::function<double(double x, double y)>;  // height over x, y in [-1, 1]

constexpr int kPoints = 33;  // the detailed grid's points each way
constexpr int kMap = 192;    // the map's side

// The flat square [-1, 1]^2 at z = 0, normal +z, its texture coordinates
// turned by `turns` quarter turns (counter-clockwise) about the centre.
BakeMesh FlatLevel(int turns) {
  BakeMesh m;
  const double corner[4][2] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
  for (const auto& c : corner) {
    m.positions.insert(m.positions.end(), {float(c[0]), float(c[1]), 0.0f});
    m.normals.insert(m.normals.end(), {0.0f, 0.0f, 1.0f});
    double u = (c[0] + 1) / 2, v = (c[1] + 1) / 2;
    for (int k = 0; k < turns; ++k) {
      const double nu = 1 - v, nv = u;
      u = nu;
      v = nv;
    }
    m.texCoords.insert(m.texCoords.end(), {float(u), float(v)});
  }
  m.indices = {0, 1, 2, 2, 3, 0};
  return m;
}

// Where texture coordinate (u, v) of the level turned `turns` times lies on
// the square (x, y).
void TurnedToXY(int turns, double u, double v, double& x, double& y) {
  for (int k = 0; k < turns; ++k) {  // undo one counter-clockwise turn
    const double ou = v, ov = 1 - u;
    u = ou;
    v = ov;
  }
  x = 2 * u - 1;
  y = 2 * v - 1;
}

// The field as a detailed surface laid out by the level's texture
// coordinates: grid points and heights (in steps of unitHeight).
DetailSurface FieldDetail(const Field& f, int turns, bool withHeights = true) {
  DetailSurface d;
  d.pointsI = d.pointsJ = kPoints;
  d.points.resize(kPoints * kPoints);
  for (int i = 0; i < kPoints; ++i)
    for (int j = 0; j < kPoints; ++j) {
      double x, y;
      TurnedToXY(turns, double(i) / (kPoints - 1), double(j) / (kPoints - 1), x, y);
      d.points[i * kPoints + j] = {x, y, f(x, y)};
    }
  if (!withHeights) return d;
  d.width = d.height = kMap;
  d.unitHeight = 1.0 / 255;
  d.heights.resize(kMap * kMap);
  for (int py = 0; py < kMap; ++py)
    for (int px = 0; px < kMap; ++px) {
      double x, y;
      TurnedToXY(turns, (px + 0.5) / kMap, 1 - (py + 0.5) / kMap, x, y);
      d.heights[py * kMap + px] = float(f(x, y) / d.unitHeight);
    }
  return d;
}

struct V3 {
  double x, y, z;
};
V3 UnitV(V3 a) {
  const double l = std::sqrt(a.x * a.x + a.y * a.y + a.z * a.z);
  return {a.x / l, a.y / l, a.z / l};
}
double AngleDeg(V3 a, V3 b) {
  a = UnitV(a);
  b = UnitV(b);
  const double c = std::clamp(a.x * b.x + a.y * b.y + a.z * b.z, -1.0, 1.0);
  return std::acos(c) * 180 / std::numbers::pi;
}
double Length(const double* n) { return std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]); }
V3 Decode(const std::uint8_t* p) { return {p[0] / 127.5 - 1, p[1] / 127.5 - 1, p[2] / 127.5 - 1}; }

// The exact normal of z = f(x, y), by central differences of the formula.
V3 ExactNormal(const Field& f, double x, double y) {
  const double h = 1e-5;
  const double fx = (f(x + h, y) - f(x - h, y)) / (2 * h), fy = (f(x, y + h) - f(x, y - h)) / (2 * h);
  return UnitV({-fx, -fy, 1});
}

struct FieldCase {
  const char* name;
  Field f;
};

const FieldCase kFields[] = {
    {"ramp along x", [](double x, double) { return 0.2 * (x + 1); }},
    {"ramp along y", [](double, double y) { return 0.2 * (y + 1); }},
    {"dome", [](double x, double y) { return 0.6 * std::sqrt(4.0 - x * x - y * y) - 0.6; }},
    {"sine", [](double x, double y) { return 0.04 * std::sin(2 * std::numbers::pi * x) * std::cos(std::numbers::pi * y); }},
};

// On the flat level the tangent space is x, y, z: the map holds the field's
// normals as they are. Both with the heights at the map's resolution and
// with the grid alone (the heights add what the cells between points hold).
TEST(NormalMapBake, AnalyticFieldsGiveTheirExactNormals) {
  for (const FieldCase& c : kFields)
    for (bool withHeights : {true, false}) {
      SCOPED_TRACE(std::string(c.name) + (withHeights ? " with heights" : " grid only"));
      const NormalMap map = BakeNormalMap(FlatLevel(0), FieldDetail(c.f, 0, withHeights), kMap, kMap, 3);
      ASSERT_EQ(map.width, kMap);
      double sum = 0, worst = 0;
      int n = 0;
      for (int py = 4; py < kMap - 4; ++py)
        for (int px = 4; px < kMap - 4; ++px) {
          const double x = 2 * (px + 0.5) / kMap - 1, y = 1 - 2 * (py + 0.5) / kMap;
          const double a = AngleDeg(Decode(map.Pixel(px, py)), ExactNormal(c.f, x, y));
          sum += a;
          worst = std::max(worst, a);
          ++n;
        }
      EXPECT_LT(sum / n, 2.0);
      EXPECT_LT(worst, 8.0);
    }
}

// Green is up: on the dome, where the surface faces +y (the upper half of the
// picture) green is above 128, where it faces -y below; red likewise with x.
TEST(NormalMapBake, GreenUpRedRight) {
  const Field dome = kFields[2].f;
  const NormalMap map = BakeNormalMap(FlatLevel(0), FieldDetail(dome, 0), kMap, kMap, 1);
  const int q = kMap / 4, m = kMap / 2;
  EXPECT_GT(map.Pixel(m, q)[1], 140);      // top: faces +y
  EXPECT_LT(map.Pixel(m, 3 * q)[1], 116);  // bottom: faces -y
  EXPECT_GT(map.Pixel(3 * q, m)[0], 140);  // right: faces +x
  EXPECT_LT(map.Pixel(q, m)[0], 116);
  const std::uint8_t* top = map.Pixel(m, m);
  EXPECT_NEAR(top[0], 128, 1);
  EXPECT_NEAR(top[1], 128, 1);
}

// The level's texture coordinates turned by quarter turns: the map is laid
// out turned, its tangents turn with it, and read back through the level's
// tangents it gives the same surface normals.
TEST(NormalMapBake, TurnedTextureSpaceBakesTheSameSurface) {
  const Field sine = kFields[3].f;
  for (int turns : {1, 2, 3}) {
    SCOPED_TRACE(turns);
    const BakeMesh level = FlatLevel(turns);
    const NormalMap map = BakeNormalMap(level, FieldDetail(sine, turns), kMap, kMap, 2);
    const std::vector<float> t = ComputeTangents(level);
    const V3 T{t[0], t[1], t[2]};
    const V3 B{-T.y * t[3], T.x * t[3], 0};  // w * cross(+z, T)
    double worst = 0;
    for (int py = 4; py < kMap - 4; py += 3)
      for (int px = 4; px < kMap - 4; px += 3) {
        const V3 ts = Decode(map.Pixel(px, py));
        const V3 world{T.x * ts.x + B.x * ts.y, T.y * ts.x + B.y * ts.y, ts.z};
        double x, y;
        TurnedToXY(turns, (px + 0.5) / kMap, 1 - (py + 0.5) / kMap, x, y);
        worst = std::max(worst, AngleDeg(world, ExactNormal(sine, x, y)));
      }
    EXPECT_LT(worst, 8.0);
  }
}

// A picture of one colour has no relief: flat everywhere, also beyond the
// triangles (half of the square here).
TEST(NormalMapBake, OneColourIsFlat) {
  BakeMesh level = FlatLevel(0);
  level.indices = {0, 1, 2};
  DetailSurface d = FieldDetail([](double, double) { return 0.0; }, 0);
  std::fill(d.heights.begin(), d.heights.end(), 77.0f);
  const NormalMap map = BakeNormalMap(level, d, 64, 48, 2);
  for (int y = 0; y < 48; ++y)
    for (int x = 0; x < 64; ++x) {
      const std::uint8_t* p = map.Pixel(x, y);
      ASSERT_EQ(p[0], 128);
      ASSERT_EQ(p[1], 128);
      ASSERT_EQ(p[2], 255);
    }
}

TEST(NormalMapBake, RefusesSizesBeyondTheCap) {
  EXPECT_ANY_THROW(BakeNormalMap(FlatLevel(0), FieldDetail(kFields[0].f, 0, false), 4097, 16));
  EXPECT_ANY_THROW(BakeNormalMap(FlatLevel(0), FieldDetail(kFields[0].f, 0, false), 0, 16));
}

// Tangents: along +u on the surface, perpendicular to the normal, w = -1 where
// the texture is mirrored.
TEST(Tangents, FollowTextureDirectionAndMirroring) {
  struct Case {
    const char* name;
    float us[4];  // u of the square's corners; v as FlatLevel has it
    V3 tangent;
    float w;
  };
  const Case cases[] = {
      {"plain", {0, 1, 1, 0}, {1, 0, 0}, 1},
      {"mirrored in u", {1, 0, 0, 1}, {-1, 0, 0}, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    BakeMesh m = FlatLevel(0);
    // Tilt the normals a little: the tangent must stay perpendicular to them.
    for (int k = 0; k < 4; ++k) {
      m.texCoords[2 * k] = c.us[k];
      const V3 n = UnitV({0.2, 0.1, 1});
      m.normals[3 * k] = float(n.x);
      m.normals[3 * k + 1] = float(n.y);
      m.normals[3 * k + 2] = float(n.z);
    }
    const std::vector<float> t = ComputeTangents(m);
    ASSERT_EQ(t.size(), 16u);
    for (int k = 0; k < 4; ++k) {
      const V3 tk{t[4 * k], t[4 * k + 1], t[4 * k + 2]};
      EXPECT_NEAR(tk.x * tk.x + tk.y * tk.y + tk.z * tk.z, 1.0, 1e-6);
      EXPECT_NEAR(tk.x * m.normals[3 * k] + tk.y * m.normals[3 * k + 1] + tk.z * m.normals[3 * k + 2], 0.0, 1e-6);
      EXPECT_LT(AngleDeg(tk, c.tangent), 12.0);
      EXPECT_EQ(t[4 * k + 3], c.w);
    }
  }
}

// The glTF set with "Save Normal Map": each level's material has the normal
// texture (a PNG of the texture's size) and its vertices unit tangents with
// w = +-1; the Khronos validator finds no error or warning, assimp reads the
// files and sees the normal texture. Off, the files carry neither.
TEST(NormalMapGlb, LevelsCarryNormalTextureAndTangents) {
  test::TempDir dir;
  auto doc = test::GridDoc(stitchSphere, 17, 17, 0.01, 4);
  test::ReliefSphere(doc->grid);
  doc->images.TextureBitmap.SetSize(128, 64);
  for (int y = 0; y < 64; ++y)
    for (int x = 0; x < 128; ++x) {
      std::uint8_t* p = doc->images.TextureBitmap.Pixel(x, y);
      p[0] = p[1] = p[2] = static_cast<std::uint8_t>(127 + 120 * std::sin(x * 0.4) * std::cos(y * 0.3));
      p[3] = 255;
    }
  doc->textureSource.Fill(200);
  doc->settings.SaveLOD = true;
  doc->settings.SaveCubePhisics = true;
  for (bool on : {false, true}) {
    SCOPED_TRACE(on);
    doc->settings.SaveNormalMap = on;
    const auto result = ExportGlb(*doc, doc->grid, dir / (on ? "nm.glb" : "plain.glb"));
    ASSERT_EQ(result.written.size(), 5u);
    for (const std::string& note : result.notes) EXPECT_EQ(note.rfind("The normal map", 0), std::string::npos) << note;
    std::vector<long long> triangles;
    for (std::size_t k = 0; k + 1 < result.written.size(); ++k) {
      const auto g = test::ReadGlb(result.written[k]);
      ASSERT_TRUE(g.ok);
      const auto& material = g.json["materials"][0];
      EXPECT_EQ(material.contains("normalTexture"), on);
      EXPECT_EQ(test::GlbAttribute(g, "TANGENT") >= 0, on);
      triangles.push_back(static_cast<long long>(
          test::GlbAccessor(g, g.json["meshes"][0]["primitives"][0]["indices"].get<int>()).size() / 3));
      if (!on) continue;
      EXPECT_EQ(material["pbrMetallicRoughness"]["metallicFactor"], 0);
      EXPECT_EQ(material["pbrMetallicRoughness"]["roughnessFactor"], 1);
      EXPECT_EQ(material["pbrMetallicRoughness"]["baseColorTexture"]["index"], 0);
      const int image = g.json["textures"][material["normalTexture"]["index"].get<int>()]["source"].get<int>();
      const auto png = test::GlbView(g, g.json["images"][image]["bufferView"].get<int>());
      Bitmap map;
      LoadPNGMemory(png.data(), png.size(), map);
      EXPECT_EQ(map.Width(), 128);
      EXPECT_EQ(map.Height(), 64);
      int w = 0;
      const auto tangents = test::GlbAccessor(g, test::GlbAttribute(g, "TANGENT"), &w);
      ASSERT_EQ(w, 4);
      for (std::size_t v = 0; v + 3 < tangents.size(); v += 4) {
        EXPECT_NEAR(Length(&tangents[v]), 1.0, 1e-5);
        EXPECT_EQ(std::fabs(tangents[v + 3]), 1.0);
      }
    }
    triangles.push_back(12);
    test::ExpectValidatorAndAssimpAgree(result.written, triangles);
    if (on && test::HaveAssimpTool()) {
      std::string report;
      test::AssimpGlbFaces(result.written[3], &report);
      EXPECT_NE(report.find("| Normals]"), std::string::npos) << report;
    }
  }
}

// The companion NAME-nm.png: at the texture's size; a picture of one colour
// on a flat sheet is flat everywhere; a file of that name that is not the
// project's own is kept (the map takes the next number) unless "File
// OverWrite" is on. The save's report takes the file and the notes.
TEST(NormalMapSave, WritesBesideTheSetAndKeepsOthersFiles) {
  test::TempDir dir;
  auto doc = test::GridDoc(stitchPlane, 17, 17);
  doc->images.TextureBitmap.SetSize(96, 80);
  doc->images.TextureBitmap.Fill(90, 160, 30, 255);
  doc->textureSource.Fill(120);
  const std::string stem = dir / "house";
  doc->settings.SaveLOD = false;
  SaveReport first;
  first.written.push_back(stem + ".dae");  // what the set before it wrote
  EXPECT_EQ(SaveProjectNormalMap(*doc, doc->grid, stem, true, first), stem + "-nm.png");
  EXPECT_EQ(first.written, (std::vector<std::string>{stem + ".dae", stem + "-nm.png"}));
  EXPECT_TRUE(first.notes.empty());
  EXPECT_TRUE(first.warnings.empty());
  Bitmap map;
  LoadPNGFile(stem + "-nm.png", map);
  ASSERT_EQ(map.Width(), 96);
  ASSERT_EQ(map.Height(), 80);
  for (int y = 0; y < 80; ++y)
    for (int x = 0; x < 96; ++x) {
      const std::uint8_t* p = map.Pixel(x, y);  // B, G, R, A
      ASSERT_EQ(p[2], 128);
      ASSERT_EQ(p[1], 128);
      ASSERT_EQ(p[0], 255);
    }
  auto save = [&](bool high) {
    SaveReport r;
    return SaveProjectNormalMap(*doc, doc->grid, stem, high, r);
  };
  doc->settings.FileOverWrite = false;
  EXPECT_EQ(save(false), stem + "_001-nm.png");
  doc->ownFiles.push_back(stem + "-nm.png");
  EXPECT_EQ(save(false), stem + "-nm.png");
  doc->ownFiles.clear();
  doc->settings.FileOverWrite = true;
  EXPECT_EQ(save(false), stem + "-nm.png");
  // With levels, the note names the level the map is baked onto.
  doc->settings.SaveLOD = true;
  SaveReport levels;
  SaveProjectNormalMap(*doc, doc->grid, stem, true, levels);
  ASSERT_EQ(levels.notes.size(), 1u);
  EXPECT_NE(levels.notes[0].find("baked onto the High level"), std::string::npos);
  EXPECT_NE(SculptNormalMapNote(stem + "-nm.png").find("\"house-nm.png\""), std::string::npos);

  // A texture wider than 4096 pixels: the map at 4096, and the note says so.
  doc->images.TextureBitmap.SetSize(8192, 8);
  doc->images.TextureBitmap.Fill(90, 160, 30, 255);
  doc->settings.SaveLOD = false;
  SaveReport capped;
  LoadPNGFile(SaveProjectNormalMap(*doc, doc->grid, stem, true, capped), map);
  EXPECT_EQ(map.Width(), 4096);
  EXPECT_EQ(map.Height(), 8);
  EXPECT_EQ(capped.notes, std::vector<std::string>{"The normal map is made at 4096 x 8, not at the texture's 8192 x 8."});
}

// A folder that cannot be flushed once the map is in place: the map stands
// and the report warns, as every other save's does; a map that cannot be
// written throws and leaves the report as it was.
TEST(NormalMapSave, ReportsTheFolderFlushAndLeavesAFailedReportAlone) {
  test::TempDir dir;
  auto doc = test::GridDoc(stitchPlane, 5, 5);
  doc->images.TextureBitmap.SetSize(16, 16);
  doc->images.TextureBitmap.Fill(90, 160, 30, 255);
  const std::string stem = dir / "house";
  doc->fileFaults = FileFaults{"house-nm.png", FileFaults::Flush, EIO};
  SaveReport flushed;
  EXPECT_EQ(SaveProjectNormalMap(*doc, doc->grid, stem, false, flushed), stem + "-nm.png");
  EXPECT_TRUE(FileExists(stem + "-nm.png"));
  EXPECT_EQ(flushed.written, std::vector<std::string>{stem + "-nm.png"});
  ASSERT_EQ(flushed.warnings.size(), 1u);
  EXPECT_NE(flushed.warnings[0].find(std::strerror(EIO)), std::string::npos) << flushed.warnings[0];

  doc->settings.FileOverWrite = true;  // the same name again
  doc->fileFaults = FileFaults{"house-nm.png", FileFaults::Write, ENOSPC};
  SaveReport failed;
  EXPECT_THROW(SaveProjectNormalMap(*doc, doc->grid, stem, false, failed), FileSetError);
  EXPECT_TRUE(failed.written.empty());
  EXPECT_TRUE(failed.warnings.empty());
}

}  // namespace
}  // namespace zolt
