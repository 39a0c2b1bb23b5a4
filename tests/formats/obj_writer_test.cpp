// OBJ export, the OBJ beside a Collada document, and the OBJ import.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>

#include "error.h"
#include "file_util.h"
#include "image_pair.h"
#include "mesh_test_grids.h"
#include "mesh_tools.h"
#include "number_format.h"
#include "obj_writer.h"
#include "obj_reader.h"
#include "lod_mesh.h"
#include "test_util.h"

namespace zolt {
namespace {

using test::GridDoc;
using test::TempDir;

// Splits at CRLF pairs, so a lone "\n" stays inside its line and an exporter that wrote one would
// fail the line checks. A final CRLF adds no empty entry: "a\r\nb\r\n" gives two lines, and
// "a\r\nb" gives the same two through the branch for an unfinished last line.
std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> out;
  std::size_t pos = 0;
  while (pos < text.size()) {
    std::size_t e = text.find("\r\n", pos);
    if (e == std::string::npos) {
      out.push_back(text.substr(pos));
      break;
    }
    out.push_back(text.substr(pos, e - pos));
    pos = e + 2;
  }
  return out;
}

// Callers pass the prefix with its blank, such as "v ", which keeps "vt" and "vn" lines out of the
// vertex count. A line shorter than the prefix compares as different and is not counted.
int CountPrefix(const std::vector<std::string>& lines, const std::string& p) {
  int n = 0;
  for (const std::string& l : lines) n += l.compare(0, p.size(), p) == 0;
  return n;
}

// Binary mode keeps line ends and a leading byte order mark exactly as given. The stream is a
// temporary, so the file is flushed and closed before the next statement reads it.
void WriteText(const std::string& name, const std::string& text) {
  std::ofstream(name, std::ios::binary) << text;
}

// Works on the text of the path, so the file need not exist, and "a/b/../y.png" becomes "a/y.png"
// below the current folder. The importer's results are compared with this form.
std::string Abs(const std::string& name) { return std::filesystem::absolute(name).lexically_normal().string(); }

// Every used point of b equals the one of a to within the 8 decimals written.
void ExpectSamePoints(const ControlGrid& a, const ControlGrid& b, double tol = 5.1e-9) {
  ASSERT_EQ(a.columns, b.columns);
  ASSERT_EQ(a.rows, b.rows);
  for (int i = 0; i < a.columns; ++i)
    for (int j = 0; j < a.rows; ++j)
      for (int k = 0; k < 3; ++k) ASSERT_NEAR(a.P(i, j)[k], b.P(i, j)[k], tol) << i << "," << j;
}

// assimp reads every triangle: without post-processing it reports the faces
// and one vertex per face corner.
void ExpectAssimpReads(const std::string& file, int triangles) {
  // Without assimp the check passes silently, so the exact line checks in the tests have to stand
  // on their own.
  if (!test::HaveAssimp()) return;
  const test::AssimpCounts a = test::AssimpRaw(file);
  ASSERT_TRUE(a.ok) << a.report;
  EXPECT_EQ(a.faces, triangles) << file;
  EXPECT_EQ(a.vertices, 3LL * triangles) << file;
}

TEST(ObjExport, SphereLayoutAndRoundTrip) {
  TempDir dir;
  auto doc = GridDoc(stitchSphere, 33, 33, 0.02, 5);
  std::string name = dir / "ball.obj";
  ExportObj(*doc, doc->grid, name);
  EXPECT_EQ(name, dir / "ball.obj");
  EXPECT_EQ(test::ReadText(dir / "ball.mtl"), "newmtl pelta\r\nmap_Kd ball.png\r\n");
  const auto lines = Lines(test::ReadText(name));
  ASSERT_GE(lines.size(), 6u);
  EXPECT_EQ(lines[0], "# Exported from MESKIN Series");
  EXPECT_EQ(lines[1], "mtllib ball.mtl");
  EXPECT_EQ(lines[2], "o PELTA_TORVA");
  EXPECT_EQ(lines[3], "# 994 vertices, 1984 faces");
  EXPECT_EQ(lines[4], "g PELTA_default");
  EXPECT_EQ(lines[5], "usemtl pelta");
  EXPECT_EQ(CountPrefix(lines, "v "), 994);
  EXPECT_EQ(CountPrefix(lines, "vt "), 32 + 31 * 33 + 32);
  EXPECT_EQ(CountPrefix(lines, "f "), 1984);
  const ControlGrid& g = doc->grid;
  auto v = [](const Vec3& p) {
    return "v " + FormatFixed(p[0], 8) + " " + FormatFixed(p[1], 8) + " " + FormatFixed(p[2], 8);
  };
  EXPECT_EQ(lines[6], v(g.P(0, 0)));         // south pole
  EXPECT_EQ(lines[7], v(g.P(0, 1)));         // ring 1 starts at column 0
  EXPECT_EQ(lines[6 + 33], v(g.P(0, 2)));    // 32 points per ring
  EXPECT_EQ(lines[6 + 993], v(g.P(32, 32)));  // north pole
  const int vt0 = 6 + 994;
  EXPECT_EQ(lines[vt0], "vt 0.00000000 0.00000000");
  EXPECT_EQ(lines[vt0 + 31], "vt 0.96875000 0.00000000");  // south row ends before u = 1
  EXPECT_EQ(lines[vt0 + 32], "vt 0.00000000 0.03125000");
  EXPECT_EQ(lines[vt0 + 32 + 32], "vt 1.00000000 0.03125000");
  EXPECT_EQ(lines[vt0 + 1086], "vt 1.00000000 1.00000000");
  const int f0 = vt0 + 1087;
  EXPECT_EQ(lines[f0], "f 1/1/ 3/34/ 2/33/");
  EXPECT_EQ(lines[f0 + 31], "f 1/32/ 2/65/ 33/64/");  // the fan closes over the seam
  EXPECT_EQ(lines[f0 + 32], "f 2/33/ 3/34/ 35/67/");
  EXPECT_EQ(lines[f0 + 33], "f 2/33/ 35/67/ 34/66/");
  EXPECT_EQ(lines[f0 + 1983], "f 993/1054/ 962/1055/ 994/1087/");
  ExpectAssimpReads(name, 1984);

  // Back through the lattice reader: the fans leave the lattice corners
  // (32, 0) and (0, 32) unused; they take the poles.
  auto back = NewDocument();
  back->grid.P(32, 0) = {0.5, 0.5, 0.5};
  back->grid.P(0, 32) = {0.5, 0.5, 0.5};
  std::string mtl;
  EXPECT_EQ(ImportObj(*back, name, -1, mtl), 0);
  EXPECT_EQ(back->grid.stitch, stitchSphere);
  ExpectSamePoints(g, back->grid);
  EXPECT_EQ(back->layout.TextureWidth, 512);
  EXPECT_EQ(mtl, Abs(dir / "ball.mtl"));
  EXPECT_EQ(ReadMtlTexture(mtl), Abs(dir / "ball.png"));

  // Without its "vt" lines the file goes through the sphere reader.
  std::string noVt;
  for (const std::string& l : lines)
    if (l.compare(0, 3, "vt ") != 0) noVt += l + "\r\n";
  WriteText(dir / "novt.obj", noVt);
  auto sphere = NewDocument();
  GridInit(*sphere, stitchPlane, 9, 9);
  EXPECT_EQ(ImportObj(*sphere, dir / "novt.obj", -1, mtl), 0);
  EXPECT_EQ(sphere->grid.stitch, stitchSphere);
  ExpectSamePoints(g, sphere->grid);

  // Tabs separate the numbers as blanks do, also for the sphere reader.
  std::string tabbed = noVt;
  for (char& c : tabbed)
    if (c == ' ') c = '\t';
  WriteText(dir / "tabs.obj", tabbed);
  auto tabs = NewDocument();
  EXPECT_EQ(ImportObj(*tabs, dir / "tabs.obj", -1, mtl), 0);
  EXPECT_EQ(tabs->grid.stitch, stitchSphere);
  ExpectSamePoints(g, tabs->grid);

  // A texture step of 1/48 is no power of two: the sphere reader again.
  WriteText(dir / "step48.obj", test::ReadText(name) + "vt 0.02083333 0.5\r\n");
  auto s48 = NewDocument();
  EXPECT_EQ(ImportObj(*s48, dir / "step48.obj", -1, mtl), 0);
  ExpectSamePoints(g, s48->grid);
}

TEST(ObjExport, LayoutsOfEveryTypeReadBack) {
  struct Case {
    StitchType type;
    int I, J;
    const char* count;
    int vertices, faces;
  } cases[] = {
      {stitchPlane, 9, 9, "#81 vertices, 128 faces", 81, 128},
      {stitchTorus, 17, 33, "#512 vertices, 1024 faces", 512, 1024},
      {stitchCylinder, 17, 33, "#528 vertices, 1024 faces", 528, 1024},
      {stitchSphere, 65, 17, "# 962 vertices, 1920 faces", 962, 1920},
      {stitchPlane, 257, 5, "#1285 vertices, 2048 faces", 1285, 2048},
  };
  for (const Case& c : cases) {
    TempDir dir;
    auto doc = GridDoc(c.type, c.I, c.J, 0.03, c.I + c.J);
    std::string name = dir / "m.obj";
    ExportObj(*doc, doc->grid, name);
    const auto lines = Lines(test::ReadText(name));
    EXPECT_EQ(lines[3], c.count);
    EXPECT_EQ(CountPrefix(lines, "v "), c.vertices);
    const int vts = c.type == stitchSphere ? 2 * (c.I - 1) + (c.J - 2) * c.I : c.I * c.J;
    EXPECT_EQ(CountPrefix(lines, "vt "), vts);
    EXPECT_EQ(CountPrefix(lines, "f "), c.faces);
    ExpectAssimpReads(name, c.faces);
    auto back = NewDocument();
    std::string mtl;
    EXPECT_EQ(ImportObj(*back, name, -1, mtl), 0);
    EXPECT_EQ(back->grid.stitch, c.type);
    ExpectSamePoints(doc->grid, back->grid);
    // A requested type wins over the detected one.
    EXPECT_EQ(ImportObj(*back, name, stitchPlane, mtl), 0);
    EXPECT_EQ(back->grid.stitch, stitchPlane);
  }
}

TEST(ObjExport, DottedNameAndRename) {
  TempDir dir;
  auto doc = GridDoc(stitchPlane, 9, 9);
  std::string name = dir / "my.house.obj";
  EXPECT_TRUE(ExportObj(*doc, doc->grid, name).renamed.empty());
  EXPECT_EQ(name, dir / "my.house.obj");
  EXPECT_TRUE(FileExists(dir / "my.house.mtl"));
  EXPECT_TRUE(FileExists(dir / "my.house.png"));
  // A second save renames the whole set: the OBJ, its material and texture.
  name = dir / "my.house.obj";
  const SaveReport second = ExportObj(*doc, doc->grid, name);
  EXPECT_EQ(name, dir / "my.house_001.obj");
  EXPECT_EQ(Lines(test::ReadText(name))[1], "mtllib my.house_001.mtl");
  EXPECT_EQ(second.renamed,
            std::vector<std::string>{"Renamed \"my.house.obj\" to \"my.house_001.obj\" (with my.house_001.mtl, my.house_001.png)."});
}

TEST(ObjExport, PictureIsTheCleanCopyOrElseTheTextureItself) {
  // The window keeps a clean copy of the texture and the OBJ's picture is
  // that copy; a conversion keeps none, and then the texture with its alpha
  // image is written. Alpha images that match the colour's own fourth bytes
  // and ones that do not.
  TempDir dir;
  auto doc = GridDoc(stitchPlane, 9, 9);
  TextureImages& im = doc->images;
  const auto paint = [](Bitmap& b, Bitmap8& a, int seed, bool alphaAsOwn) {
    for (int y = 0; y < b.Height(); ++y)
      for (int x = 0; x < b.Width(); ++x) {
        std::uint8_t* p = b.Pixel(x, y);
        p[0] = static_cast<std::uint8_t>(x + seed);
        p[1] = static_cast<std::uint8_t>(y * seed);
        p[2] = static_cast<std::uint8_t>(x ^ y);
        p[3] = static_cast<std::uint8_t>(255 - (x + y) % 7);
        a.ScanLine(y)[x] = alphaAsOwn ? p[3] : static_cast<std::uint8_t>(x * 3 + y);
      }
  };
  for (bool alphaAsOwn : {true, false}) {
    SCOPED_TRACE(alphaAsOwn ? "alpha image as the colour's own" : "alpha image of its own");
    paint(im.TextureBitmap, im.TextureAlpha, 3, alphaAsOwn);
    im.TextureCopy.SetSize(im.TextureBitmap.Width(), im.TextureBitmap.Height());
    im.TextureCopyAlpha.SetSize(im.TextureBitmap.Width(), im.TextureBitmap.Height());
    paint(im.TextureCopy, im.TextureCopyAlpha, 5, alphaAsOwn);
    for (bool copies : {true, false}) {
      if (!copies) {
        im.TextureCopy.SetSize(0, 0);
        im.TextureCopyAlpha.SetSize(0, 0);
      }
      std::string name = dir / (std::string(copies ? "c" : "t") + (alphaAsOwn ? "1" : "2") + ".obj");
      ExportObj(*doc, doc->grid, name);
      Bitmap colour;
      Bitmap8 alpha;
      ASSERT_TRUE(LoadImagePair(RemoveFileExt(name) + ".png", colour, alpha));
      const Bitmap& wantColour = copies ? im.TextureCopy : im.TextureBitmap;
      const Bitmap8& wantAlpha = copies ? im.TextureCopyAlpha : im.TextureAlpha;
      ASSERT_EQ(colour.Width(), im.TextureBitmap.Width());
      for (int y = 0; y < colour.Height(); ++y)
        for (int x = 0; x < colour.Width(); ++x) {
          ASSERT_EQ(std::memcmp(colour.Pixel(x, y), wantColour.Pixel(x, y), 3), 0) << x << "," << y;
          ASSERT_EQ(alpha.ScanLine(y)[x], wantAlpha.ScanLine(y)[x]) << x << "," << y;
        }
    }
  }
}

// The OBJ a COLLADA save writes beside its documents ("Save OBJ2"): the
// mesh's text and its material, as the save puts them into its set.
TEST(ObjBeside, WritesNumberedMeshWithNormals) {
  TempDir dir;
  auto doc = GridDoc(stitchPlane, 33, 33);
  LodMesh mesh;
  BuildLodMesh(doc->grid, mesh, 75, kOptimizeKeepUV);
  const auto write = [&](const std::string& stem, const std::string& texture) {
    std::string text = "kept";
    AppendObjMeshText(text, mesh, ExtractFileName(stem) + ".mtl");
    EXPECT_EQ(text.substr(0, 4), "kept");  // appended to the save's buffer
    WriteFileAtomic(stem + ".obj", text.substr(4));
    WriteFileAtomic(stem + ".mtl", ObjBesideDaeMaterialText(stem + ".mtl", texture));
    return stem + ".obj";
  };
  std::filesystem::create_directories(dir / "tex");
  const std::string obj = write(dir / "h", dir / "tex/h-tx.png");
  EXPECT_EQ(test::ReadText(dir / "h.mtl"), "newmtl pelta\r\nmap_Kd tex/h-tx.png\r\n");
  const std::vector<std::string> expected = {
      "# Exported from ZOLT", "mtllib h.mtl", "o ZOLT_TORVA", "#4 vertices, 2 faces",
      "v  -1.00000 0.00000 -1.00000", "v  1.00000 0.00000 -1.00000", "v  -1.00000 0.00000 1.00000",
      "v  1.00000 0.00000 1.00000", "vt  0.00000 0.00000", "vt  1.00000 0.00000", "vt  0.00000 1.00000",
      "vt  1.00000 1.00000", "vn  0.00000 -1.00000 0.00000", "vn  0.00000 -1.00000 0.00000",
      "vn  0.00000 -1.00000 0.00000", "vn  0.00000 -1.00000 0.00000", "vn  0.00000 -1.00000 0.00000",
      "vn  0.00000 -1.00000 0.00000",
      // vertex/texture/normal; normals numbered per vertex, then per triangle.
      "f 1/1/1 2/2/3 4/4/5", "f 4/4/6 3/3/4 1/1/2"};
  EXPECT_EQ(Lines(test::ReadText(obj)), expected);
  ExpectAssimpReads(obj, 2);

  // A texture in a sibling folder, and none at all.
  EXPECT_EQ(ObjBesideDaeMaterialText(dir / "out/h.mtl", dir / "tex/h-tx.png"), "newmtl pelta\r\nmap_Kd ../tex/h-tx.png\r\n");
  EXPECT_EQ(ObjBesideDaeMaterialText(dir / "h_001.mtl", ""), "newmtl pelta\r\n");

  // The full mesh of a perturbed sphere.
  auto ball = GridDoc(stitchSphere, 33, 33, 0.02, 9);
  BuildLodMesh(ball->grid, mesh, 75, kOptimizeNone);
  const std::string full = write(dir / "ball", dir / "ball-tx.png");
  const auto lines = Lines(test::ReadText(full));
  EXPECT_EQ(lines[3], "#994 vertices, 1984 faces");
  EXPECT_EQ(CountPrefix(lines, "vn "), 3 * 1984);
  ExpectAssimpReads(full, 1984);
}

TEST(ObjImport, FitsIntoTheUnitCube) {
  auto doc = NewDocument();
  ControlGrid& g = doc->grid;
  g.columns = 2;
  g.rows = 2;
  // 4 wide (x from -1 to 3), 1 high (y from 0 to 1), z flat at 5.
  g.P(0, 0) = {-1, 0, 5};
  g.P(1, 0) = {3, 0, 5};
  g.P(0, 1) = {-1, 1, 5};
  g.P(1, 1) = {1, 0.5, 5};
  FitToUnitCube(g);
  EXPECT_EQ(g.P(0, 0), (Vec3{-1, -0.25, 0}));
  EXPECT_EQ(g.P(1, 0), (Vec3{1, -0.25, 0}));
  EXPECT_EQ(g.P(0, 1), (Vec3{-1, 0.25, 0}));
  EXPECT_EQ(g.P(1, 1), (Vec3{0, 0, 0}));
  // 1.5 wide between 0.5 and 2: moved by -1.25; an axis inside [-1, 1] stays.
  g.P(0, 0) = {0.5, 0.9, -0.3};
  g.P(1, 0) = {2, 0.2, -0.3};
  g.P(0, 1) = {1, 0.9, 0.1};
  g.P(1, 1) = {1, -0.9, 0.1};
  FitToUnitCube(g);
  EXPECT_EQ(g.P(0, 0), (Vec3{-0.75, 0.9, -0.3}));
  EXPECT_EQ(g.P(1, 0), (Vec3{0.75, 0.2, -0.3}));
  EXPECT_EQ(g.P(0, 1), (Vec3{-0.25, 0.9, 0.1}));
  // Coordinates near the largest double do not overflow.
  g.P(0, 0) = {1e308, 0, 0};
  g.P(1, 0) = {-1e308, 0, 0};
  g.P(0, 1) = {0, 1e308, 0};
  g.P(1, 1) = {0, 0, 0};
  FitToUnitCube(g);
  EXPECT_EQ(g.P(0, 0)[0], 1);
  EXPECT_EQ(g.P(1, 0)[0], -1);
  EXPECT_EQ(g.P(0, 1)[1], 0.5);
  EXPECT_EQ(g.P(1, 1)[1], -0.5);
}

// A lattice OBJ of a 5 x 5 plane, texture steps of 1/4: point (i, j) at
// x = i + 0.5 written with the given decimal separator, y = j, z = 0.
std::string SmallLattice(const std::string& sep) {
  // The separator goes into x alone, which lets callers try a comma, a point or something that is
  // no number. Lines end in "\n" here, so the importer also meets files without CRLF.
  std::string t = "mtllib small.mtl\n";
  for (int j = 0; j < 5; ++j)
    for (int i = 0; i < 5; ++i) t += "v " + std::to_string(i) + sep + "5 " + std::to_string(j) + " 0\n";
  for (int j = 0; j < 5; ++j)
    for (int i = 0; i < 5; ++i) t += "vt " + std::to_string(i / 4.0) + " " + std::to_string(j / 4.0) + "\n";
  for (int j = 0; j < 4; ++j)
    for (int i = 0; i < 4; ++i) {
      // Vertices and texture entries share one numbering from 1, row by row. The face goes round
      // its cell: the first is 1, 2, 7, 6, where adding 5 moves up one row.
      const int a = 1 + j * 5 + i;
      t += "f " + std::to_string(a) + "/" + std::to_string(a) + " " + std::to_string(a + 1) + "/" +
           std::to_string(a + 1) + " " + std::to_string(a + 6) + "/" + std::to_string(a + 6) + " " +
           std::to_string(a + 5) + "/" + std::to_string(a + 5) + "\n";
    }
  return t;
}

TEST(ObjImport, ReadsCommasTabsAndQuads) {
  TempDir dir;
  std::string text = SmallLattice(",");
  for (char& c : text)
    if (c == ' ') c = '\t';
  WriteText(dir / "small.obj", "\xEF\xBB\xBF" + text);
  auto doc = NewDocument();
  std::string mtl;
  EXPECT_EQ(ImportObj(*doc, dir / "small.obj", -1, mtl), 0);
  EXPECT_EQ(doc->grid.columns, 5);
  EXPECT_EQ(doc->grid.rows, 5);
  EXPECT_EQ(doc->grid.stitch, stitchPlane);
  // "3,5" is 3.5: x spans 0.5 .. 4.5 and y 0 .. 4, so both are scaled by 0.5
  // and centred.
  for (int i = 0; i < 5; ++i)
    for (int j = 0; j < 5; ++j) EXPECT_EQ(doc->grid.P(i, j), (Vec3{i / 2.0 - 1, j / 2.0 - 1, 0})) << i << "," << j;
  EXPECT_EQ(mtl, Abs(dir / "small.mtl"));
  EXPECT_FALSE(FileExists(mtl));  // the caller resets the texture
}

TEST(ObjImport, HostileInputNeverCrashes) {
  TempDir dir;
  auto doc = GridDoc(stitchSphere, 33, 33, 0.02, 21);
  std::string good = dir / "good.obj";
  ExportObj(*doc, doc->grid, good);
  const std::string valid = test::ReadText(good);
  std::string garbage(4096, '\0');
  std::mt19937 rng(3);
  for (char& c : garbage) c = static_cast<char>(rng());
  std::string manyCorners = SmallLattice(".") + "f";
  for (int k = 0; k < 10000; ++k) manyCorners += " 1/1";
  manyCorners += "\n";

  // A broken lattice is refused with what is wrong, the grid untouched; a
  // file of no lattice goes to the sphere reader (-1 when it cannot use it).
  struct Case {
    const char* what;
    std::string text;
    int result;
    const char* error;  // the refusal's text after "bad.obj"
  } cases[] = {
      {"empty", "", -1, " is empty"},
      {"blank lines", "\r\n\r\n  \t \n\r", -1, nullptr},
      {"garbage", garbage, -1, nullptr},
      {"cut at half (before the faces)", valid.substr(0, valid.size() / 2), 0, ": not a sculpted prim: no faces"},
      {"cut before face 1500", [&] {
         std::size_t at = valid.find("\nf ");
         for (int k = 1; k < 1500; ++k) at = valid.find("\nf ", at + 1);
         return valid.substr(0, at + 1);
       }(), 0, ": not a sculpted prim: face 1500 of 1984 is missing"},
      {"indices out of range", SmallLattice(".") + "f 99999/99999 100000/3 2/100000\nf 0/0 0/0 0/0\n", 0,
       ": not a sculpted prim: 34 faces, where a lattice of 5 x 5 points has 32"},
      {"negative indices", "vt 0.25 0.25\nvt 0.5 0.5\nv 1 2 3\nf -1/-1 -1/-2 -2/-1\nf -2147483648/1 1/-7 1/1\n", 0,
       ": not a sculpted prim: face 3 of 32 is missing"},
      {"huge indices", SmallLattice(".") + "f 99999999999999999999/1 1/99999999999999999999 1/1\n", 0,
       ": not a sculpted prim: 33 faces, where a lattice of 5 x 5 points has 32"},
      {"non-numbers", SmallLattice("x") + "v nan inf -inf\nv 1e999 -1e999 0x10\nvt abc def\nf a/b c/d e/f\n", 0,
       ": not a sculpted prim: 33 faces, where a lattice of 5 x 5 points has 32"},
      {"absurd texture steps", "vt 1e-320 1e-320\nvt -5 0\nvt 1e300 0.5\nv 1 1 1\nf 1/1 1/2 1/3\n", -1, nullptr},
      {"face of 10000 corners", manyCorners, 0, ": not a sculpted prim: 1 faces of other than 3 or 4 corners"},
      {"short vertex lines", "v\nv 1\nv 1 2\nv 1 2 3 4\nvt 0.25 0.25\nf 1/1 2/1 3/1\n", 0,
       ": not a sculpted prim: face 2 of 32 is missing"},
      {"no faces", SmallLattice(".").substr(0, SmallLattice(".").find("f ")), 0, ": not a sculpted prim: no faces"},
      {"a lattice of one point", [] {
         std::string t = SmallLattice(".");
         for (std::size_t v = t.find("\nv "); v != std::string::npos; v = t.find("\nv ", v + 1))
           t.replace(v + 1, t.find('\n', v + 1) - v - 1, "v 1 2 3");
         return t;
       }(), 0, ": not a sculpted prim: every vertex is the same point"},
      {"mtllib alone", "mtllib\nmtllib   \n", -1, nullptr},
      {"sphere count with bad lines", [&] {
         std::string t;
         for (int k = 0; k < 993; ++k) t += "v 0.1 0.2 0.3\n";
         return t + "v 0.1 oops\n";
       }(), -1, nullptr},
      {"sphere count of one point", [&] {
         std::string t;
         for (int k = 0; k < 994; ++k) t += "v 0.1 0.2 0.3\n";
         return t;
       }(), 0, ": not a sculpted prim: every vertex is the same point"},
  };
  for (const Case& c : cases) {
    WriteText(dir / "bad.obj", c.text);
    std::string mtl = "stale";
    int r = 99;
    const auto before = std::make_unique<ControlGrid>(doc->grid);
    if (c.error != nullptr) {
      try {
        ImportObj(*doc, dir / "bad.obj", -1, mtl);
        ADD_FAILURE() << c.what << " was read";
      } catch (const ZoltError& e) {
        EXPECT_EQ(e.what(), dir / "bad.obj" + c.error) << c.what;
      }
      EXPECT_EQ(doc->grid.columns, before->columns) << c.what;
      EXPECT_TRUE(std::equal(std::begin(doc->grid.points), std::end(doc->grid.points), std::begin(before->points))) << c.what;
      continue;
    }
    ASSERT_NO_THROW(r = ImportObj(*doc, dir / "bad.obj", -1, mtl)) << c.what;
    EXPECT_EQ(r, c.result) << c.what;
    const ControlGrid& g = doc->grid;
    ASSERT_GE(g.columns, 2) << c.what;
    ASSERT_LE(g.columns, 257) << c.what;
    ASSERT_GE(g.rows, 2) << c.what;
    ASSERT_LE(g.rows, 257) << c.what;
    for (int i = 0; i < g.columns; ++i)
      for (int j = 0; j < g.rows; ++j)
        for (double v : g.P(i, j)) ASSERT_TRUE(std::isfinite(v) && std::fabs(v) <= 1 + 1e-12) << c.what;
    if (std::string(c.what) == "mtllib alone") {
      EXPECT_EQ(mtl, "");
    }
  }
  // A missing file is a read error with the file's name.
  try {
    std::string mtl;
    ImportObj(*doc, dir / "missing.obj", -1, mtl);
    FAIL();
  } catch (const ZoltError& e) {
    EXPECT_NE(std::string(e.what()).find("missing.obj"), std::string::npos);
  }
}

// Every grid point's vertex as first described: for each texture entry at
// the point, in order, scan all faces for a corner using it.
std::vector<int> SlowFindGridVertices(const ObjTexCoords& texs, const ObjFaces& faces, int nv, int I, int J) {
  std::vector<int> out(I * J, -1);
  for (int j = 0; j < J; ++j)
    for (int i = 0; i < I; ++i) {
      int found = -1;
      for (std::size_t e = 0; e < texs.size() && found < 0; ++e) {
        if (texs[e].i != i || texs[e].j != j) continue;
        for (const ObjFace& f : faces) {
          for (int k = 0; k < f.c && found < 0; ++k)
            if (f.t[k] == int(e) + 1 && f.p[k] >= 1 && f.p[k] <= nv) found = f.p[k] - 1;
          // Leaves just the face loop; the entry loop stops through its own test of found. If no
          // corner had a valid vertex, the search goes on with the next entry for the same point.
          if (found >= 0) break;
        }
      }
      out[i + j * I] = found;
    }
  return out;
}

TEST(ObjImport, FastGridVertexLookupMatchesTheSlowOne) {
  std::mt19937 rng(17);
  for (int size : {5, 9, 17, 33}) {
    for (int round = 0; round < 5; ++round) {
      const int I = size, J = size / 2 + 2;
      const int nv = 2 * I * J, nt = I * J + round * 40;
      // The range includes both ends, so the calls below also give values just outside the valid
      // ones: columns -1 and I, and vertex and texture numbers at or below 0 and above their
      // counts.
      auto pick = [&rng](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
      // At least as many entries as grid points, placed at random, so some points get several and
      // others none. Later rounds add 40 entries each and so more duplicates.
      ObjTexCoords texs(nt);
      for (Tex& t : texs) t = {pick(-1, I), pick(-1, J)};
      ObjFaces faces(3 * I * J);
      for (ObjFace& f : faces) {
        f.c = pick(3, 4);
        // All four slots are filled even when c is 3, so a lookup that reads past the corner count
        // gives a different answer.
        for (int k = 0; k < 4; ++k) {
          f.p[k] = pick(-3, nv + 3);
          f.t[k] = pick(-2, nt + 3);
        }
      }
      EXPECT_EQ(FindGridVertices(texs, faces, nv, I, J), SlowFindGridVertices(texs, faces, nv, I, J))
          << size << " round " << round;
    }
  }
}

TEST(ObjImport, ResolvesBesideFilesWithoutChangingFolder) {
  TempDir dir;
  std::filesystem::create_directories(dir / "a/b");
  char before[4096];
  ASSERT_NE(::getcwd(before, sizeof before), nullptr);
  // The folder must exist but the file need not: "x.mtl" was not created and still gets a path,
  // while the missing folder further down gives an empty string.
  EXPECT_EQ(ResolveBesideFile(dir / "a", "x.mtl"), Abs(dir / "a/x.mtl"));
  EXPECT_EQ(ResolveBesideFile(dir / "a/b", "../y.png"), Abs(dir / "a/y.png"));
  // Backslashes in the name count as folder separators.
  EXPECT_EQ(ResolveBesideFile(dir / "a", "b\\z.png"), Abs(dir / "a/b/z.png"));
  EXPECT_EQ(ResolveBesideFile(dir / "a", "/etc/abs.png"), "/etc/abs.png");
  EXPECT_EQ(ResolveBesideFile(dir / "nowhere", "x.mtl"), "");
  // An empty folder stands for the current one.
  EXPECT_EQ(ResolveBesideFile("", "rel.mtl"), Abs(std::string(before) + "/rel.mtl"));
  char after[4096];
  ASSERT_NE(::getcwd(after, sizeof after), nullptr);
  EXPECT_STREQ(before, after);
}

TEST(ObjImport, RelativeFaceIndicesReadAsTheAbsoluteOnes) {
  TempDir dir;
  auto doc = GridDoc(stitchSphere, 17, 9, 0.02, 5);
  std::string name = dir / "abs.obj";
  ExportObj(*doc, doc->grid, name);
  // Every "f" line rewritten with indices counted back from the last vertex
  // and texture coordinate (all of them come before the faces).
  std::istringstream in(test::ReadText(name));
  std::string line, rel;
  long long nv = 0, nt = 0;
  while (std::getline(in, line)) {
    if (line.rfind("v ", 0) == 0) ++nv;
    if (line.rfind("vt ", 0) == 0) ++nt;
    if (line.rfind("f ", 0) != 0) {
      rel += line + "\n";
      continue;
    }
    std::istringstream corners(line.substr(2));
    std::string c;
    rel += "f";
    while (corners >> c) {
      const long long v = std::stoll(c), t = std::stoll(c.substr(c.find('/') + 1));
      rel += " " + std::to_string(v - nv - 1) + "/" + std::to_string(t - nt - 1);
    }
    rel += "\n";
  }
  WriteText(dir / "rel.obj", rel);
  auto a = NewDocument(), b = NewDocument();
  std::string mtl;
  ASSERT_EQ(ImportObj(*a, name, -1, mtl), 0);
  ASSERT_EQ(ImportObj(*b, dir / "rel.obj", -1, mtl), 0);
  EXPECT_EQ(b->grid.stitch, stitchSphere);
  ExpectSamePoints(a->grid, b->grid, 0);
}

// The OBJ of every lattice point as its own vertex (seams and poles written
// out, as other programs do), point (i, j) at texture (i / (I - 1), j / (J - 1)).
std::string FullLatticeObj(const ControlGrid& g) {
  std::string t;
  const int I = g.columns, J = g.rows;
  char buf[128];
  for (int j = 0; j < J; ++j)
    for (int i = 0; i < I; ++i) {
      std::snprintf(buf, sizeof buf, "v %.8f %.8f %.8f\n", g.P(i, j)[0], g.P(i, j)[1], g.P(i, j)[2]);
      t += buf;
    }
  for (int j = 0; j < J; ++j)
    for (int i = 0; i < I; ++i) t += "vt " + std::to_string(double(i) / (I - 1)) + " " + std::to_string(double(j) / (J - 1)) + "\n";
  for (int j = 0; j + 1 < J; ++j)
    for (int i = 0; i + 1 < I; ++i) {
      const int a = 1 + j * I + i;
      for (int v : {a, a + 1, a + I + 1, a + I}) t += (v == a ? "f " : " ") + std::to_string(v) + "/" + std::to_string(v);
      t += "\n";
    }
  return t;
}

TEST(ObjImport, TypeIsRecognisedWithinThePrintedPrecision) {
  // A default sphere and cylinder of 9 x 9 points (object size 1.5), one seam
  // or pole point moved along x: below 1e-5 of the size the type stays.
  struct Case {
    StitchType type;
    int i, j;
    double nudge;
    StitchType read;
  } cases[] = {
      {stitchSphere, 3, 8, 1e-6, stitchSphere},       // a north pole point
      {stitchSphere, 8, 4, 1e-6, stitchSphere},       // the seam column
      {stitchSphere, 3, 8, 1e-3, stitchCylinder},     // the pole is no point any more
      {stitchCylinder, 8, 4, 1e-6, stitchCylinder},
      {stitchCylinder, 8, 4, 1e-3, stitchPlane},
  };
  TempDir dir;
  for (const Case& c : cases) {
    auto doc = GridDoc(c.type, 9, 9);
    doc->grid.P(c.i, c.j)[0] += c.nudge;
    WriteText(dir / "n.obj", FullLatticeObj(doc->grid));
    auto back = NewDocument();
    std::string mtl;
    ASSERT_EQ(ImportObj(*back, dir / "n.obj", -1, mtl), 0);
    EXPECT_EQ(back->grid.stitch, c.read) << c.type << " nudged by " << c.nudge;
  }
}

TEST(ObjImport, NamesWithBlanksAndNonAsciiLettersBringTheTextureBack) {
  TempDir dir;
  auto doc = GridDoc(stitchPlane, 9, 9);
  for (const char* stem : {"My Cup", "Tasse à café", "two  blanks\tand a tab"}) {
    std::string name = dir / (std::string(stem) + ".obj");
    ExportObj(*doc, doc->grid, name);
    auto back = NewDocument();
    std::string mtl;
    ASSERT_EQ(ImportObj(*back, name, -1, mtl), 0) << stem;
    EXPECT_EQ(mtl, Abs(dir / (std::string(stem) + ".mtl")));
    EXPECT_EQ(ReadMtlTexture(mtl), Abs(dir / (std::string(stem) + ".png")));
  }
  // A line naming several material files: the first one that exists; none
  // existing, the whole rest of the line.
  const std::string lattice = SmallLattice(".").substr(SmallLattice(".").find('\n') + 1);
  WriteText(dir / "lib.obj", "mtllib My Cup.mtl other.mtl\n" + lattice);
  WriteText(dir / "two.obj", "mtllib My other.mtl\n" + lattice);
  auto back = NewDocument();
  std::string mtl;
  ImportObj(*back, dir / "lib.obj", -1, mtl);
  EXPECT_EQ(mtl, Abs(dir / "My Cup.mtl"));
  ImportObj(*back, dir / "two.obj", -1, mtl);
  EXPECT_EQ(mtl, Abs(dir / "My other.mtl"));
}

TEST(ObjImport, MaterialTexture) {
  TempDir dir;
  WriteText(dir / "m.mtl",
            "newmtl a\r\nmap_Kd first.png\r\n\tmap_Kd\t  sub/last,1.png  \r\nmap_Kd\r\nmap_Ks other.png\r\n");
  // The last map_Kd with a value wins, and the bare one after it does not clear it. Tabs and
  // blanks around the name are dropped, a comma inside it is kept, and map_Ks is ignored.
  EXPECT_EQ(ReadMtlTexture(dir / "m.mtl"), Abs(dir / "sub/last,1.png"));
  WriteText(dir / "none.mtl", "newmtl a\nKd 1 1 1\n");
  EXPECT_EQ(ReadMtlTexture(dir / "none.mtl"), "");
  // A missing material file gives an empty name, where a missing OBJ throws.
  EXPECT_EQ(ReadMtlTexture(dir / "missing.mtl"), "");
}

}  // namespace
}  // namespace zolt
