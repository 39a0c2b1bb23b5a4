// Collada documents: ids and references, the document text, and the export of
// levels, physics and the OBJ beside, checked against outside readers.
#include <gtest/gtest.h>

#include <algorithm>

#include <clocale>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <locale>
#include <random>
#include <regex>

#include "auto_rename.h"
#include "collada_writer.h"
#include "mesh_levels.h"
#include "file_util.h"
#include "mesh_test_grids.h"
#include "mesh_text.h"
#include "mesh_tools.h"
#include "obj_writer.h"
#include "lod_mesh.h"
#include "test_util.h"

namespace zolt {
namespace {

using test::GridDoc;
using test::TempDir;

// The folder and the last extension are cut off, then each character other than a letter, digit,
// "_" or "-" becomes "_". At the end a "_" goes in front if the result is empty or begins with a
// digit or "-". Bytes that are not valid UTF-8 count as one character each.
TEST(ColladaNames, Ids) {
  struct Case {
    const char* file;
    const char* id;
  } cases[] = {
      {"house.dae", "house"},
      {"/some/dir/house-tx.png", "house-tx"},
      {"my.house", "my"},               // the last extension goes first
      {"my.house.dae", "my_house"},
      {"a b_c-d.dae", "a_b_c-d"},
      {"r&d (2).dae", "r_d__2_"},
      {"2house.dae", "_2house"},        // an id begins with a letter or "_"
      {"-x.dae", "_-x"},
      {".dae", "_"},
      {"h\xC3\xA4us<\"'>.dae", "h_us____"},  // one "_" per character
      {"bad\xFF\xC3.dae", "bad__"},
  };
  for (const Case& c : cases) EXPECT_EQ(ColladaId(c.file), c.id) << c.file;
  // Covers the five predefined XML entities. The "&" of an entity just written must not be escaped
  // again, or "<" would come out as "&amp;lt;".
  EXPECT_EQ(XmlEscape("a&b<c>\"d'"), "a&amp;b&lt;c&gt;&quot;d&apos;");
}

// The reference is the path from the document's folder to the texture, so a saved set can be moved
// as a whole.
TEST(ColladaNames, TextureReference) {
  TempDir dir;
  std::filesystem::create_directories(dir / "out");
  std::filesystem::create_directories(dir / "tex");
  EXPECT_EQ(ColladaTextureRef(dir / "house.dae", dir / "house-tx.png"), "house-tx.png");
  EXPECT_EQ(ColladaTextureRef(dir / "house.dae", dir / "tex/house-tx.png"), "tex/house-tx.png");
  EXPECT_EQ(ColladaTextureRef(dir / "out/house.dae", dir / "tex/house-tx.png"), "../tex/house-tx.png");
  // A URI carries no blank, "%", "#" or ":" as such.
  EXPECT_EQ(ColladaTextureRef(dir / "a.dae", dir / "r&d (2)-tx.png"), "r&d%20(2)-tx.png");
  // The escapes are the hexadecimal character codes: "%" is 25, "#" is 23 and ":" is 3A. The "%"
  // has to be escaped too, or a reader would take "%23" in a file name for "#".
  EXPECT_EQ(ColladaTextureRef(dir / "a.dae", dir / "50%#1:x.png"), "50%25%231%3Ax.png");
  // UTF-8 bytes stay as they are, unlike in an id.
  EXPECT_EQ(ColladaTextureRef(dir / "a.dae", dir / "h\xC3\xA4us.png"), "h\xC3\xA4us.png");
  // Blanks are replaced in the file name but not in the folder, which must keep the name it has on
  // disk. A missing extension is added and another one replaced.
  EXPECT_EQ(ColladaDocumentName("/d/my prim"), "/d/my_prim.dae");
  EXPECT_EQ(ColladaDocumentName("/my dir/my prim.obj"), "/my dir/my_prim.dae");
}

TEST(MeshText, FastFixedMatchesFormatFixed) {
  // The writers' fast number text against the exact one.
  std::mt19937_64 rng(5);
  std::uniform_real_distribution<double> unit(-1, 1);
  // Signed zeros and tiny negative values test the sign of a result that rounds to zero; the huge
  // ones lie beyond what a 64-bit integer can hold once scaled.
  std::vector<double> values = {0.0, -0.0, 1, -1, 0.5, 0.125, 0.000005, -0.000005, 0.0000049999, 2.5e-6, 1e-300,
                                -1e-300, 123456.789, 1e11, -1e13, 1e300, 0.1, 0.3, 2.675, 1.0 / 3};
  for (int k = 0; k < 200000; ++k) values.push_back(unit(rng));
  // Values around the fifth decimal, where rounding decides between zero and the first nonzero
  // digit.
  for (int k = 0; k < 20000; ++k) values.push_back(unit(rng) * 1e-5);
  // Exact ties and near-ties at five and eight decimals.
  for (int k = -4000; k <= 4000; ++k) {
    // Most of these decimal halves have no exact double, so the stored value lies slightly above
    // or below the tie and the exact digits decide the rounding.
    values.push_back((k + 0.5) / 1e5);
    values.push_back((k + 0.5) / 1e8);
    // These are exact in binary, so true ties occur among them: k = 1024 is 0.015625, a tie at
    // five decimals, and k = 128 is 0.001953125, a tie at eight.
    values.push_back(k / 65536.0);
    // The next double towards 1, one step away from the near-tie above.
    values.push_back(std::nextafter((k + 0.5) / 1e5, 1.0));
  }
  for (int decimals : {0, 5, 8}) {
    for (double v : values) {
      std::string fast;
      AppendFixed(fast, v, decimals);
      // An assertion rather than an expectation, so that a broken routine stops at its first bad
      // value instead of reporting hundreds of thousands.
      ASSERT_EQ(fast, FormatFixed(v, decimals)) << v << " at " << decimals;
    }
  }
  std::string nan;
  AppendFixed(nan, std::nan(""), 5);
  // No particular text is asked for; the two routines just have to agree.
  EXPECT_EQ(nan, FormatFixed(std::nan(""), 5));
}

TEST(ColladaNames, TimeStamp) {
  const char* old = std::getenv("TZ");
  // The value is copied before setenv, which may invalidate the pointer that getenv returned.
  // Afterwards the old pointer serves merely as a null test.
  const std::string saved = old ? old : "";
  ::setenv("TZ", "UTC", 1);
  ::tzset();
  // 1330880709 is 15403 days and 61509 seconds after the epoch, and 61509 seconds are 17:05:09.
  // With the zone set to UTC the text does not depend on the machine.
  EXPECT_EQ(ColladaTimeStamp(1330880709), "2012-03-04T17:05:09");
  // A variable that was not set is removed again rather than set to "", which is a different
  // state.
  if (old)
    ::setenv("TZ", saved.c_str(), 1);
  else
    ::unsetenv("TZ");
  ::tzset();
}

// Splits a text at CR LF and returns the lines without it. A lone LF stays inside its line, so a
// comparison with the expected lines fails on it.
std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> out;
  std::size_t pos = 0;
  while (pos < text.size()) {
    std::size_t e = text.find("\r\n", pos);
    EXPECT_NE(e, std::string::npos) << "every line ends with CR LF";
    // Leaving the loop matters: npos + 2 wraps round to 1, and the search would start over from
    // there without end.
    if (e == std::string::npos) break;
    out.push_back(text.substr(pos, e - pos));
    pos = e + 2;
  }
  return out;
}

// The document of one flat square: four vertices, two triangles.
//   2 ---- 3      triangle 0: 0 1 3
//   |    / |      triangle 1: 3 2 0
//   |  /   |      normals: per vertex, then per triangle at it
//   0 ---- 1
std::vector<std::string> SquareDocument(bool texture) {
  // The byte order mark is part of the first line. The two variants differ in four places: the
  // parameters of the effect, its diffuse entry, the image library and the binding of the texture
  // coordinates.
  std::vector<std::string> l = {
      "\xEF\xBB\xBF<?xml version=\"1.0\" encoding=\"utf-8\"?>",
      "<COLLADA  xmlns=\"http://www.collada.org/2005/11/COLLADASchema\" version=\"1.4.0\">",
      "<asset>",
      "  <contributor>",
      "    <author></author>",
      "    <authoring_tool>TORVA PROJECT ZOLT</authoring_tool>",
      "  </contributor>",
      "  <created>2012-03-04T17:05:09</created>",
      "  <modified>2012-03-04T17:05:09</modified>",
      "  <up_axis>Z_UP</up_axis>",
      "</asset>",
      "<library_effects>",
      "  <effect id=\"house-Material-fx\">",
      "    <profile_COMMON>",
  };
  auto add = [&l](std::initializer_list<const char*> more) { l.insert(l.end(), more.begin(), more.end()); };
  // The names form a chain that a reader follows: the diffuse texture names the sampler, the
  // sampler names the surface, and the surface names the image whose entry holds the file
  // reference. A changed name breaks the link unless both ends change.
  if (texture)
    add({"      <newparam sid=\"house-tx-surface\">", "        <surface type=\"2D\">",
         "          <init_from>house-tx-img</init_from>", "          <format>A8R8G8B8</format>",
         "        </surface>", "      </newparam>", "      <newparam sid=\"house-tx-sampler\">",
         "        <sampler2D>", "          <source>house-tx-surface</source>",
         "          <minfilter>LINEAR_MIPMAP_LINEAR</minfilter>", "          <magfilter>LINEAR</magfilter>",
         "        </sampler2D>", "      </newparam>"});
  add({"      <technique sid=\"TORVA_PROJECT\">", "        <phong>",
       "          <emission><color>0.0 0.0 0.0 1.0</color></emission>",
       "          <ambient><color>1.0 1.0 1.0 1.0</color></ambient>"});
  if (texture)
    add({"          <diffuse>", "             <texture texcoord=\"house-tx-ch\" texture=\"house-tx-sampler\"/>",
         "          </diffuse>"});
  else
    add({"          <diffuse><color>1.0 1.0 1.0 1.0</color></diffuse>"});
  add({"          <specular><color>1.0 1.0 1.0 1.0</color></specular>",
       "          <shininess><float>1.0</float></shininess>", "        </phong>", "      </technique>",
       "    </profile_COMMON>", "  </effect>", "</library_effects>"});
  if (texture)
    add({"<library_images>", "  <image id=\"house-tx-img\" name=\"house-tx-img\">",
         "    <init_from>tex/house-tx.png</init_from>", "  </image>", "</library_images>"});
  // The counts are numbers, not points: 4 positions x 3 = 12, 6 normals x 3 = 18, 4 map points x 2
  // = 8. Each corner in <p> is a triple of position, normal and map index. Corner 3 is "3 4 3" in
  // triangle 0 and "3 5 3" in triangle 1: the same point with a normal of its own for each
  // triangle.
  add({"<library_materials>", "  <material id=\"house-Material\">",
       "    <instance_effect url=\"#house-Material-fx\"/>", "  </material>", "</library_materials>",
       "<library_geometries>", "  <geometry id=\"house-Mesh\">", "    <mesh>",
       "      <source id=\"house-Mesh-positions\">",
       "        <float_array id=\"house-Mesh-positions-array\" count=\"12\"> -1.00000 0.00000 -1.00000 1.00000 "
       "0.00000 -1.00000 -1.00000 0.00000 1.00000 1.00000 0.00000 1.00000</float_array>",
       "        <technique_common>",
       "          <accessor count=\"4\" source=\"#house-Mesh-positions-array\" stride=\"3\">",
       "            <param name=\"X\" type=\"float\"/>", "            <param name=\"Y\" type=\"float\"/>",
       "            <param name=\"Z\" type=\"float\"/>", "          </accessor>", "        </technique_common>",
       "      </source>", "      <source id=\"house-Mesh-normals\">",
       "        <float_array id=\"house-Mesh-normals-array\" count=\"18\"> 0.00000 -1.00000 0.00000 0.00000 "
       "-1.00000 0.00000 0.00000 -1.00000 0.00000 0.00000 -1.00000 0.00000 0.00000 -1.00000 0.00000 0.00000 "
       "-1.00000 0.00000</float_array>",
       "        <technique_common>",
       "          <accessor count=\"6\" source=\"#house-Mesh-normals-array\" stride=\"3\">",
       "            <param name=\"X\" type=\"float\"/>", "            <param name=\"Y\" type=\"float\"/>",
       "            <param name=\"Z\" type=\"float\"/>", "          </accessor>", "        </technique_common>",
       "      </source>", "      <source id=\"house-Mesh-map\">",
       "        <float_array id=\"house-Mesh-map-array\" count=\"8\"> 0.00000 0.00000 1.00000 0.00000 0.00000 "
       "1.00000 1.00000 1.00000</float_array>",
       "        <technique_common>",
       "          <accessor count=\"4\" source=\"#house-Mesh-map-array\" stride=\"2\">",
       "            <param name=\"U\" type=\"float\"/>", "            <param name=\"V\" type=\"float\"/>",
       "          </accessor>", "        </technique_common>", "      </source>",
       "      <vertices id=\"house-Mesh-vertices\">",
       "        <input semantic=\"POSITION\" source=\"#house-Mesh-positions\"/>", "      </vertices>",
       "      <triangles count=\"2\" material=\"house-Material\">",
       "        <input offset=\"0\" semantic=\"VERTEX\" source=\"#house-Mesh-vertices\"/>",
       "        <input offset=\"1\" semantic=\"NORMAL\" source=\"#house-Mesh-normals\"/>",
       "        <input offset=\"2\" semantic=\"TEXCOORD\" source=\"#house-Mesh-map\"/>",
       "        <p> 0 0 0 1 2 1 3 4 3 3 5 3 2 3 2 0 1 0</p>", "      </triangles>", "    </mesh>", "  </geometry>",
       "</library_geometries>", "<library_visual_scenes>", "  <visual_scene id=\"Scene\">",
       "    <node id=\"house\">", "      <scale>1.50000 1.50000 1.50000</scale>",
       "      <instance_geometry url=\"#house-Mesh\">", "        <bind_material>",
       "          <technique_common>",
       "            <instance_material symbol=\"house-Material\" target=\"#house-Material\">"});
  // Ties the "house-tx-ch" that the diffuse texture names to the TEXCOORD input of the mesh;
  // without a texture nothing asks for it.
  if (texture)
    add({"              <bind_vertex_input input_semantic=\"TEXCOORD\" input_set=\"1\" semantic=\"house-tx-ch\"/>"});
  add({"            </instance_material>", "          </technique_common>", "        </bind_material>",
       "      </instance_geometry>", "    </node>", "  </visual_scene>", "</library_visual_scenes>", "<scene>",
       "  <instance_visual_scene url=\"#Scene\"/>", "</scene>", "</COLLADA>"});
  return l;
}

// One document's text as the save appends it to its buffer.
std::string ColladaDocumentText(const std::string& stem, const std::string& documentFile,
                                const std::string& textureFile, LodMesh& mesh, double scaleSetting,
                                const std::string& timeStamp) {
  // The buffer starts out filled, so a writer that assigns to it or clears it is caught by every
  // test using this helper.
  std::string out = "kept ";
  AppendColladaDocument(out, stem, documentFile, textureFile, mesh, scaleSetting, timeStamp);
  EXPECT_EQ(out.substr(0, 5), "kept ");  // appended after what the buffer held
  return out.substr(5);
}

TEST(ColladaDocument, TemplateLineForLine) {
  TempDir dir;
  auto doc = GridDoc(stitchPlane, 2, 2);
  LodMesh mesh;
  // A 2 x 2 plane is the smallest grid with a full cell, and without optimizing both of its
  // triangles stay, as the expected text needs.
  BuildLodMesh(doc->grid, mesh, 75, kOptimizeNone);
  // "Scale" 3 writes 3 x 127.5 / 255 on every axis.
  const std::string withTex =
      ColladaDocumentText(dir / "house", dir / "house.dae", dir / "tex/house-tx.png", mesh, 3, "2012-03-04T17:05:09");
  EXPECT_EQ(Lines(withTex), SquareDocument(true));
  // The same mesh is written a second time, so the first run must not leave anything in it that
  // changes the text.
  const std::string noTex = ColladaDocumentText(dir / "house", dir / "house.dae", "", mesh, 3, "2012-03-04T17:05:09");
  EXPECT_EQ(Lines(noTex), SquareDocument(false));
}

// A mesh whose lists run to several pieces (129 x 129 points, some entries
// out of use): the same text on any number of threads, and the numbering
// (field p) the same.
TEST(ColladaDocument, SameTextOnAnyThreadCount) {
  auto doc = GridDoc(stitchSphere, 129, 129);
  LodMesh mesh;
  BuildLodMesh(doc->grid, mesh, 75, kOptimizeNone);
  // Steps of 7 and 11 scatter the unused entries over both lists from start to end, so each larger
  // piece of work meets some of them.
  for (std::size_t k = 0; k < mesh.triangles.size(); k += 7) mesh.triangles[k].isUse = false;
  for (std::size_t k = 3; k < mesh.vertices.size(); k += 11) mesh.vertices[k].isUse = false;
  // Guards the setup: a smaller mesh might no longer be split, and the comparison below would then
  // prove nothing.
  ASSERT_GT(mesh.triangles.size(), 3 * 8192u);
  std::string one;
  // The run on one thread is the reference for the others.
  AppendColladaDocument(one, "house", "house.dae", "house-tx.png", mesh, 2, "2012-03-04T17:05:09", 1);
  for (int threads : {2, 5, 16}) {
    std::string many = "kept ";
    AppendColladaDocument(many, "house", "house.dae", "house-tx.png", mesh, 2, "2012-03-04T17:05:09", threads);
    // The texts are compared inside EXPECT_TRUE so that a failure prints the thread count instead
    // of two very long documents.
    EXPECT_TRUE(many == "kept " + one) << threads << " threads";
  }
}

TEST(ColladaDocument, NumbersIgnoreTheLocale) {
  // A global C++ locale with a decimal comma, and the C library's when the
  // machine has one.
  struct Comma : std::numpunct<char> {
    char do_decimal_point() const override { return ','; }
  };
  // The locale takes over the facet and deletes it, so there is no delete here. This locale has no
  // name, so the C library's locale is set separately below.
  const std::locale oldLocale = std::locale::global(std::locale(std::locale::classic(), new Comma));
  const char* c = std::setlocale(LC_NUMERIC, "de_DE.UTF-8");
  // A null result means the locale is not installed. If the second choice is missing too, the C++
  // locale alone puts the comma to the test.
  if (c == nullptr) c = std::setlocale(LC_NUMERIC, "fr_FR.UTF-8");
  auto doc = GridDoc(stitchSphere, 9, 9, 0.05, 4);
  LodMesh mesh;
  BuildLodMesh(doc->grid, mesh, 75, kOptimizeNone);
  const std::string text = ColladaDocumentText("x", "x.dae", "", mesh, 1.5, "2012-03-04T17:05:09");
  // Both locales go back before the checks, so that nothing after this line, in this test or a
  // later one, runs with a decimal comma.
  std::setlocale(LC_NUMERIC, "C");
  std::locale::global(oldLocale);
  // The fixed text of a document has no comma either, so a single one anywhere must come from a
  // number.
  EXPECT_EQ(text.find(','), std::string::npos);
  // 1.5 x 127.5 / 255 = 0.75.
  EXPECT_NE(text.find("<scale>0.75000 0.75000 0.75000</scale>"), std::string::npos);
}

// A written document and what it holds.
struct DaeCheck {
  std::string file;
  // The counts expected from the mesh itself, not read back from the file.
  MeshCounts counts;
  std::string texture;  // the reference written, "" for none
  // Has a default so that an initializer may leave it out. The reference above may be
  // percent-escaped, while this is the plain name on disk.
  std::string textureName = {};  // the texture's file name ("" for none), which must exist
};

// Checks written documents with every outside reader available: the
// COLLADA 1.4.1 schema, pycollada's counts and assimp's triangles.
void ExpectReadersAgree(const std::vector<DaeCheck>& docs) {
  // The schema check and pycollada take the whole list at once, so each is called once for all
  // documents.
  std::vector<std::string> files;
  for (const DaeCheck& d : docs) files.push_back(d.file);
  // A reader that is not installed is passed over, so on a machine with none of them this function
  // checks nothing and succeeds.
  if (test::HaveColladaSchema()) {
    const test::ToolRun v = test::ValidateCollada(files);
    EXPECT_EQ(v.status, 0) << v.out;
  }
  if (test::HavePyCollada()) {
    const auto counts = test::PyCollada(files);
    // The results are matched to the documents by position, so they have to come back in the order
    // of the files.
    for (std::size_t k = 0; k < docs.size(); ++k) {
      const test::PyColladaCounts& p = counts[k];
      const MeshCounts& c = docs[k].counts;
      // A failed assertion leaves just this function: the remaining readers are skipped, but the
      // calling test goes on.
      ASSERT_TRUE(p.ok) << files[k] << "\n" << p.report;
      EXPECT_EQ(p.positions, c.vertices) << files[k];
      EXPECT_EQ(p.normals, c.normals) << files[k];
      EXPECT_EQ(p.texcoords, c.texCoords) << files[k];
      EXPECT_EQ(p.triangles, c.triangles) << files[k];
      EXPECT_EQ(p.texture, docs[k].texture) << files[k];
    }
  }
  if (test::HaveAssimp())
    for (const DaeCheck& d : docs) {
      const test::AssimpCounts a = test::AssimpRaw(d.file);
      ASSERT_TRUE(a.ok) << d.file << "\n" << a.report;
      EXPECT_EQ(a.faces, d.counts.triangles) << d.file;
      // The raw import does not join equal corners, so each triangle brings three vertices of its
      // own. 3LL makes the product a long long.
      EXPECT_EQ(a.vertices, 3LL * d.counts.triangles) << d.file;
      // The file name alone is compared, whatever path the reader puts in front of it.
      if (!d.textureName.empty()) {
        EXPECT_EQ(ExtractFileName(a.texture), d.textureName) << d.file;
      }
    }
  if (test::HaveDaeValidator())
    for (const DaeCheck& d : docs) {
      const test::ToolRun v = test::DaeValidate(d.file);
      EXPECT_EQ(v.status, 0) << d.file << "\n" << v.out;
    }
}

// The counts of a level (0 high .. 3 lowest) as the save builds it.
MeshCounts LevelCounts(const ControlGrid& grid, int level, const Settings& s) {
  LevelOptions o;
  o.pixelError = s.LodPixelError;
  o.hardAngle = s.HardAngle;
  o.optimize = s.OptimizeMesh;
  LevelBuilder levels(grid, o);
  LodMesh mesh;
  // The builder counts the other way round, with 3 as the high level, so level 0 asks for 3 and
  // level 3 for 0.
  levels.Build(3 - level, mesh);
  return CountInUse(mesh);
}

TEST(ColladaExport, HouseLevelsPhysicsAndRename) {
  TempDir dir;
  auto doc = GridDoc(stitchSphere, 33, 33, 0.01, 8);
  test::ReliefSphere(doc->grid);
  // A value of its own, so that the check after the save can tell whether the setting was put
  // back.
  doc->settings.HardAngle = 40;
  doc->settings.SaveOBJ2 = false;
  // The save takes this name by reference and may change it: it stays the same for the first save
  // and becomes the numbered name for the second.
  std::string D = ColladaDocumentName(dir / "house");
  ASSERT_EQ(D, dir / "house.dae");
  const SaveReport saved = SaveCollada(*doc, doc->grid, D);
  EXPECT_EQ(D, dir / "house.dae");
  // An assertion, because front() on an empty list is undefined.
  ASSERT_FALSE(saved.written.empty());
  const std::string T = saved.written.front();
  EXPECT_EQ(T, dir / "house-tx.png");
  EXPECT_TRUE(FileExists(T));
  const std::vector<std::string> expected = {dir / "house-lowest.dae", dir / "house-low.dae",
                                             dir / "house-medium.dae", dir / "house-high.dae",
                                             dir / "house-phisics.dae"};
  // The order counts as well: the texture first, then the levels from lowest to high, then the
  // physics shape.
  EXPECT_EQ(std::vector<std::string>(saved.written.begin() + 1, saved.written.end()), expected);
  EXPECT_EQ(doc->settings.HardAngle, 40);  // the physics shape's 180 does not stay
  EXPECT_FALSE(FileExists(dir / "house.obj"));
  EXPECT_TRUE(saved.renamed.empty());
  std::vector<DaeCheck> checks;
  for (int level = 3; level >= 0; --level) {
    // The list begins with the lowest level, so level 3 is entry 0 and level 0 is entry 3.
    const std::string file = expected[3 - level];
    const std::string text = test::ReadText(file);
    EXPECT_EQ(text.compare(0, 3, "\xEF\xBB\xBF"), 0);
    // The node has the plain name in all four levels, without the "-low" or "-high" of the file.
    EXPECT_NE(text.find("<node id=\"house\">"), std::string::npos);
    EXPECT_NE(text.find("<init_from>house-tx.png</init_from>"), std::string::npos);
    // The save stamps the current time, so the form is all that can be checked.
    EXPECT_TRUE(std::regex_search(text, std::regex(R"(<created>\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d</created>)")));
    checks.push_back({file, LevelCounts(doc->grid, level, doc->settings), "house-tx.png", "house-tx.png"});
  }
  // The box: every corner of every face has its own normal.
  checks.push_back({expected[4], MeshCounts{8, 8, 36, 12}, "house-tx.png", "house-tx.png"});
  ExpectReadersAgree(checks);

  // A second save of the same name numbers the whole set, the texture too.
  const SaveReport second = SaveCollada(*doc, doc->grid, D);
  const std::vector<std::string>& again = second.written;
  ASSERT_EQ(again.size(), 6u);
  // No "house.dae" was ever written; the files made from that name are what clash. One number is
  // used for the whole set, so its parts still belong together.
  EXPECT_EQ(D, dir / "house_001.dae");
  EXPECT_EQ(again[0], dir / "house_001-tx.png");
  EXPECT_EQ(again[1], dir / "house_001-lowest.dae");
  EXPECT_EQ(again[5], dir / "house_001-phisics.dae");
  // Entry 4 is the high level. Its text must name the new texture, or the second set would show
  // the picture of the first.
  EXPECT_NE(test::ReadText(again[4]).find("<init_from>house_001-tx.png</init_from>"), std::string::npos);
  const std::vector<std::string>& notes = second.renamed;
  // Looks for one note among several, so neither their order nor their number matters here.
  EXPECT_TRUE(std::any_of(notes.begin(), notes.end(), [](const std::string& n) {
    return n.find("Renamed \"house-lowest.dae\" to \"house_001-lowest.dae\"") != std::string::npos;
  })) << notes.size();
}

TEST(ColladaExport, SingleDocumentWithObjBeside) {
  TempDir dir;
  auto doc = GridDoc(stitchTorus, 17, 33, 0.02, 12);
  // Without levels and physics shape there is one document, and it has the plain name with no
  // "-high" added.
  doc->settings.SaveLOD = false;
  doc->settings.SaveCubePhisics = false;
  doc->settings.SaveOBJ2 = true;
  doc->settings.OptimizeMesh = kOptimizeShape;
  std::string D = dir / "my.ring.dae";
  const std::vector<std::string> written = SaveCollada(*doc, doc->grid, D).written;
  // The dot inside "my.ring" stays in all four file names; just the last extension is exchanged.
  ASSERT_EQ(written, (std::vector<std::string>{dir / "my.ring-tx.png", dir / "my.ring.dae", dir / "my.ring.obj",
                                               dir / "my.ring.mtl"}));
  const MeshCounts c = LevelCounts(doc->grid, 0, doc->settings);
  ExpectReadersAgree({{written[1], c, "my.ring-tx.png", "my.ring-tx.png"}});
  // The id is made from "my.ring", whose ".ring" counts as an extension, so it is shorter than the
  // file name.
  EXPECT_NE(test::ReadText(written[1]).find("<node id=\"my\">"), std::string::npos);
  EXPECT_EQ(test::ReadText(dir / "my.ring.mtl"), "newmtl pelta\r\nmap_Kd my.ring-tx.png\r\n");
  // A texture in another folder: both references relative to the files.
  EXPECT_EQ(ColladaTextureRef(dir / "my.ring.dae", dir / "tex/ring-tx.png"), "tex/ring-tx.png");
  EXPECT_EQ(ObjBesideDaeMaterialText(dir / "my.ring.mtl", dir / "tex/ring-tx.png"),
            "newmtl pelta\r\nmap_Kd tex/ring-tx.png\r\n");
  // Without a texture the material is still defined, but has no map line.
  EXPECT_EQ(ObjBesideDaeMaterialText(dir / "my.ring.mtl", ""), "newmtl pelta\r\n");
  if (test::HaveAssimp()) {
    const test::AssimpCounts a = test::AssimpRaw(written[2]);
    ASSERT_TRUE(a.ok) << a.report;
    // The OBJ and the document hold the same level, so their triangle counts must be equal.
    EXPECT_EQ(a.faces, c.triangles);
  }
  // Saved again: the OBJ and its material are numbered with the set.
  const std::vector<std::string> again = SaveCollada(*doc, doc->grid, D).written;
  ASSERT_EQ(again.size(), 4u);
  // The number goes to the end of the full name, after ".ring". The material has to follow it,
  // since its text names the numbered texture.
  EXPECT_EQ(again[2], dir / "my.ring_001.obj");
  EXPECT_EQ(test::ReadText(dir / "my.ring_001.mtl"), "newmtl pelta\r\nmap_Kd my.ring_001-tx.png\r\n");
}

// Two names are chosen for trouble. "r&d (2)" needs escaping in the XML and in the reference, and
// "Scene" is also the fixed id of the visual scene, while ids must be unique within a document.
TEST(ColladaExport, EveryTypeAndModeValidates) {
  // Small grids of every type (their lowest level included) in every mode,
  // a document without a texture, and names that need escaping.
  struct Case {
    StitchType type;
    int I, J;
    int mode;
    const char* name;
  } cases[] = {
      {stitchPlane, 9, 9, kOptimizeNone, "p"},        {stitchSphere, 9, 17, kOptimizeKeepUV, "s"},
      {stitchTorus, 17, 9, kOptimizeShape, "t"},      {stitchCylinder, 65, 17, kOptimizeKeepUV, "c"},
      {stitchSphere, 5, 257, kOptimizeShape, "r&d (2)"}, {stitchPlane, 17, 17, kOptimizeKeepUV, "Scene"},
  };
  TempDir dir;
  std::vector<DaeCheck> checks;
  // All cases save into one folder. Their names differ, so no file is numbered and the expected
  // names hold.
  for (const Case& c : cases) {
    auto doc = GridDoc(c.type, c.I, c.J, 0.02, c.I * c.J);
    doc->settings.OptimizeMesh = c.mode;
    std::string D = dir / (std::string(c.name) + ".dae");
    const std::vector<std::string> written = SaveCollada(*doc, doc->grid, D).written;
    // One texture, four levels and the physics shape; the indices below rely on this count.
    ASSERT_EQ(written.size(), 6u);
    const std::string T = written[0];
    EXPECT_EQ(T, dir / (std::string(c.name) + "-tx.png"));
    // The blank is escaped as for a URI, while "&" appears plain because an XML reader has already
    // turned "&amp;" back.
    const std::string ref = std::string(c.name) == "r&d (2)" ? "r&d%20(2)-tx.png" : std::string(c.name) + "-tx.png";
    for (int level = 3; level >= 0; --level) {
      // Tests that the file is well-formed XML. Entry 0 is the texture, so level 3 is entry 1 and
      // level 0 is entry 4.
      if (test::HaveXmllint()) {
        EXPECT_EQ(test::ParseXml(written[4 - level]).status, 0) << written[4 - level];
      }
      // The counts are worked out now, while the settings of this case are at hand; the files are
      // read after the loop.
      checks.push_back({written[4 - level], LevelCounts(doc->grid, level, doc->settings), ref, ExtractFileName(T)});
    }
    if (std::string(c.name) == "p") {
      // The high level's document without a texture reference.
      LodMesh mesh;
      // Builder level 3 is the high one, the same that LevelCounts builds for level 0 below.
      LevelBuilder(doc->grid, LevelOptionsFor(*doc)).Build(3, mesh);
      const std::string bare = dir / "p-bare.dae";
      WriteFileAtomic(bare, ColladaDocumentText(dir / "p-bare", bare, "", mesh, doc->settings.Scale, "2012-03-04T17:05:09"));
      // An empty reference is what pycollada has to report, and the empty name skips the texture
      // check of assimp.
      checks.push_back({bare, LevelCounts(doc->grid, 0, doc->settings), "", ""});
    }
  }
  // Run once for all cases, while the temporary folder still exists; it goes away at the end of
  // the test.
  ExpectReadersAgree(checks);
}

}  // namespace
}  // namespace zolt
