// The DORVE list: the box text, the tile type and the list file.
#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>

#include "document.h"
#include "dorve_list.h"
#include "file_util.h"
#include "error.h"
#include "grid_init.h"
#include "mesh_test_grids.h"
#include "sculpt_map_writer.h"
#include "test_util.h"

namespace zolt {
namespace {

TEST(DorveBoxText, PlacesTheBoxInObjectUnits) {
  struct Case {
    Vec3 lo, hi, factor;
    const char* text;
  } cases[] = {
      {{-1, -1, -1}, {1, 1, 1}, {1, 1, 1},
       "<0.00000000,0.00000000,0.00000000>:<1.00000000,1.00000000,1.00000000>"},
      {{0, -1, 0.3}, {1, 1, 0.3}, {1, 1, 1},
       "<0.25000000,0.00000000,0.15000000>:<0.50000000,1.00000000,0.00000000>"},
      {{0, -1, 0.3}, {1, 1, 0.3}, {2, 2, 2},
       "<0.50000000,0.00000000,0.30000000>:<1.00000000,2.00000000,0.00000000>"},
      // Negative positions keep their sign; each axis its own factor.
      {{-1, -0.5, -1}, {-0.5, 0, 1}, {1, 0.5, 10},
       "<-0.37500000,-0.06250000,0.00000000>:<0.25000000,0.12500000,10.00000000>"},
  };
  for (const Case& c : cases) EXPECT_EQ(DorveBoxText(c.lo, c.hi, c.factor), c.text);
}

TEST(TileTypeName, TestsTheTilesOwnPoints) {
  auto doc = NewDocument();
  ControlGrid& cs = doc->grid;
  // Whole default grids: the tile type agrees with the grid's detection.
  for (StitchType t : {stitchSphere, stitchTorus, stitchPlane, stitchCylinder}) {
    GridInit(*doc, t, 17, 9);
    const char* names[] = {"SPHERE", "TORUS", "PLANE", "CYLINDER"};
    EXPECT_EQ(TileTypeName(cs, 0, 0, 17, 9), names[t]);
  }
  // Half of a sphere: its first and last columns differ.
  GridInit(*doc, stitchSphere, 17, 9);
  EXPECT_EQ(TileTypeName(cs, 0, 0, 9, 9), "PLANE");
  // A tile inside a plane whose own first and last columns match: a cylinder;
  // with matching first and last rows as well: a torus; rows each one point: a sphere.
  GridInit(*doc, stitchPlane, 9, 9);
  for (int j = 2; j <= 6; ++j) cs.P(5, j) = cs.P(1, j);
  EXPECT_EQ(TileTypeName(cs, 1, 2, 5, 5), "CYLINDER");
  for (int i = 1; i <= 5; ++i) cs.P(i, 6) = cs.P(i, 2);
  EXPECT_EQ(TileTypeName(cs, 1, 2, 5, 5), "TORUS");
  for (int i = 1; i <= 5; ++i) cs.P(i, 2) = cs.P(i, 6) = cs.P(1, 2);
  EXPECT_EQ(TileTypeName(cs, 1, 2, 5, 5), "SPHERE");
  // Exact equality: a difference of 1e-12 breaks the seam.
  cs.P(5, 4)[0] += 1e-12;
  EXPECT_EQ(TileTypeName(cs, 1, 2, 5, 5), "PLANE");
}

TEST(DorveList, LinesEndInCrLf) {
  EXPECT_EQ(DorveLine("a-01", kDorveFixedText, "PLANE"), "a-01:<0.0,0.0,0.0>:<1.0,1.0,1.0>:<0.0,0.0,0.0>:PLANE");
  EXPECT_EQ(DorveListText({"a", "b"}), "a\r\nb\r\n");
  EXPECT_EQ(DorveListText({}), "");
}

// The list of a divided save (a tile and its list): named after the map
// with a dotted stem kept whole, numbered with its tiles when it exists,
// replaced with "File OverWrite".
TEST(DorveList, NamedAfterTheMapAndNeverOverwritten) {
  test::TempDir d;
  auto doc = test::GridDoc(stitchPlane, 34, 33);
  doc->settings.OutputTextForDorve = true;
  std::string name = d / "my.house.tga";
  SaveReport r = SaveSculptMap(*doc, name);
  ASSERT_TRUE(r.ok()) << r.FailureText();
  EXPECT_EQ(r.written, (std::vector<std::string>{d / "my.house-01.tga", d / "my.house.txt"}));
  const std::string list = test::ReadText(d / "my.house.txt");
  EXPECT_EQ(list.rfind("my.house-01:", 0), 0u) << list;
  EXPECT_EQ(list.find("\r\n"), list.size() - 2) << list;  // one line, ended by CR LF
  EXPECT_TRUE(r.renamed.empty());

  // An existing list is kept; the new one is numbered with its tile and a
  // rename line says so.
  name = d / "my.house.tga";
  r = SaveSculptMap(*doc, name);
  ASSERT_TRUE(r.ok()) << r.FailureText();
  EXPECT_EQ(r.written.back(), d / "my.house_001.txt");
  EXPECT_EQ(test::ReadText(d / "my.house.txt"), list);
  EXPECT_EQ(r.renamed,
            std::vector<std::string>{"Renamed \"my.house-01.tga\" to \"my.house_001-01.tga\" (with my.house_001.txt)."});

  // "File OverWrite" replaces it.
  doc->settings.FileOverWrite = true;
  doc->sizeFactor = {2, 2, 2};
  name = d / "my.house.tga";
  r = SaveSculptMap(*doc, name);
  ASSERT_TRUE(r.ok()) << r.FailureText();
  EXPECT_EQ(r.written.back(), d / "my.house.txt");
  EXPECT_NE(test::ReadText(d / "my.house.txt"), list);
  EXPECT_TRUE(r.renamed.empty());
}

// A list that cannot be written fails the whole save, names its file once,
// and leaves the folder as it was.
TEST(DorveList, FailureIsReportedAndNothingWritten) {
  test::TempDir d;
  auto doc = test::GridDoc(stitchPlane, 34, 33);
  doc->settings.OutputTextForDorve = true;
  doc->fileFaults = {"a.txt", FileFaults::Write, ENOSPC};
  std::string name = d / "a.tga";
  const SaveReport r = SaveSculptMap(*doc, name);
  ASSERT_EQ(r.failed.size(), 1u);
  EXPECT_EQ(r.failed[0].file, d / "a.txt");
  EXPECT_EQ(r.FailureText().find("a.txt"), r.FailureText().rfind("a.txt"));  // named once
  EXPECT_NE(r.FailureText().find("a.txt"), std::string::npos);
  EXPECT_TRUE(r.written.empty());
  EXPECT_TRUE(std::filesystem::is_empty(d.path()));
}

// A tiled save whose stem would break the tile list is refused before any
// file is written; a ":" in the folder's name does not matter.
TEST(DorveList, TileNamesThatWouldBreakTheListAreRefused) {
  test::TempDir d;
  std::filesystem::create_directory(d / "c:d");
  struct Case {
    std::string name;
    const char* refusal;  // nullptr: saved
  } cases[] = {
      {d / "a:b.tga", "the name holds \":\", which separates the fields of the tile list"},
      {d / "line\nbreak.png", "the name holds a line break, which ends a line of the tile list"},
      {d / "cr\rname.tga", "the name holds a line break, which ends a line of the tile list"},
      {d / "c:d/house.tga", nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto doc = test::GridDoc(stitchPlane, 65, 33);
    doc->settings.OutputTextForDorve = true;
    std::string name = c.name;
    if (c.refusal == nullptr) {
      const SaveReport r = SaveSculptMap(*doc, name);
      EXPECT_TRUE(r.ok()) << r.FailureText();
      EXPECT_EQ(r.written.size(), 3u);  // two tiles and the list
      continue;
    }
    try {
      SaveSculptMap(*doc, name);
      ADD_FAILURE() << "saved";
    } catch (const ZoltError& e) {
      EXPECT_EQ(e.what(), "Cannot save the tiles of \"" + ExtractFileName(c.name) + "\": " + c.refusal +
                              "; nothing was saved.");
    }
  }
  std::vector<std::string> left;
  for (const auto& e : std::filesystem::directory_iterator(d.path())) left.push_back(e.path().filename());
  EXPECT_EQ(left, std::vector<std::string>{"c:d"});
}

}  // namespace
}  // namespace zolt
