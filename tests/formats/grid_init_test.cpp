/*
 * Checks how a default grid is built in a document, how its shape is recognised from its points,
 * and how seam copies carry per-point state. GridInit fills the document's grid, and
 * DetectStitchType and CopySeams then work on that same grid. The last tests cover output names: a
 * numbered name is chosen when a file exists, and a suffix is added to a stem.
 */
#include <gtest/gtest.h>

#include <memory>

#include "auto_rename.h"
#include "document.h"
#include "error.h"
#include "file_util.h"
#include "grid_init.h"
#include "test_util.h"

namespace zolt {
namespace {

TEST(GridInit, SphereHasPolesAndSeam) {
  auto doc = NewDocument();
  // Set before the init, so the later check proves that GridInit clears old selections.
  doc->grid.selected[5] = true;
  GridInit(*doc, stitchSphere, 33, 33);
  const ControlGrid& cs = doc->grid;
  for (int i = 0; i < 33; ++i) {
    EXPECT_EQ(cs.P(i, 0), (Vec3{0, 0, -0.75}));
    EXPECT_EQ(cs.P(i, 32), (Vec3{0, 0, 0.75}));
  }
  for (int j = 0; j < 33; ++j) EXPECT_EQ(cs.P(32, j), cs.P(0, j));
  EXPECT_FALSE(cs.selected[5]);
  EXPECT_EQ(cs.group[100], -1);
  EXPECT_EQ(cs.Count, 0);
  // The side runs from the first side row to the last at radius 0.75.
  EXPECT_DOUBLE_EQ(cs.P(0, 8)[2], -0.75);
  // Rows 8 and 24 sit at the same heights as the poles, so the ends are flat; halfway, row 16
  // shows the radius.
  EXPECT_DOUBLE_EQ(cs.P(0, 24)[2], 0.75);
  EXPECT_DOUBLE_EQ(cs.P(0, 16)[0], 0.75);
  EXPECT_EQ(DetectStitchType(cs, -1), stitchSphere);
}

TEST(GridInit, DetectsEveryDefaultShape) {
  auto doc = NewDocument();
  for (StitchType t : {stitchSphere, stitchTorus, stitchPlane, stitchCylinder}) {
    GridInit(*doc, t, 17, 33);
    EXPECT_EQ(DetectStitchType(doc->grid, -1), t);
    EXPECT_EQ(DetectStitchType(doc->grid, 2), stitchPlane);
  }
  GridInit(*doc, stitchPlane, 9, 9);
  EXPECT_EQ(doc->grid.P(8, 8), (Vec3{1, 0, 1}));
  EXPECT_EQ(doc->grid.P(0, 0), (Vec3{-1, 0, -1}));
}

TEST(GridInit, RefusesSizesTheArraysCannotHold) {
  auto doc = NewDocument();
  GridInit(*doc, stitchTorus, 9, 17);
  doc->grid.selected[7] = true;
  const Vec3 p = doc->grid.P(3, 4);
  // Either dimension outside 2 to 257 throws. The checks after each throw need the size test to
  // come before any change to the grid or layout.
  for (auto [I, J] : {std::pair{258, 33}, {33, 258}, {1, 33}, {33, 1}, {0, 0}, {-5, 9}}) {
    EXPECT_THROW(GridInit(*doc, stitchPlane, I, J), ZoltError) << I << "x" << J;
    EXPECT_EQ(doc->grid.columns, 9);
    EXPECT_EQ(doc->grid.rows, 17);
    EXPECT_EQ(doc->grid.stitch, stitchTorus);
    EXPECT_EQ(doc->layout.TextureWidth, 128);
    EXPECT_TRUE(doc->grid.selected[7]);
    EXPECT_EQ(doc->grid.P(3, 4), p);
  }
  GridInit(*doc, stitchPlane, 257, 2);  // the extremes are grids
  EXPECT_EQ(doc->grid.P(256, 1), (Vec3{1, 0, 1}));
}

TEST(GridInit, SeamCopyCarriesFlagsAndGroups) {
  auto doc = NewDocument();
  GridInit(*doc, stitchTorus, 9, 9);
  ControlGrid& cs = doc->grid;
  // Marks go on the first column and first row; on a 9 x 9 torus their copies are column 8 and row
  // 8.
  cs.selected[CellIndex(0, 3)] = true;
  cs.group[CellIndex(0, 3)] = 7;
  cs.locked[CellIndex(2, 0)] = true;
  CopySeams(cs, 0);
  EXPECT_TRUE(cs.selected[CellIndex(8, 3)]);
  EXPECT_EQ(cs.group[CellIndex(8, 3)], 7);
  EXPECT_TRUE(cs.locked[CellIndex(2, 8)]);
}

TEST(AutoRename, NumbersInsteadOfOverwriting) {
  test::TempDir d;
  std::vector<std::string> log;
  EXPECT_EQ(AutoRenameFile(d / "model.obj", ".obj", false, log), d / "model.obj");
  EXPECT_TRUE(log.empty());
  WriteFileAtomic(d / "model.obj", std::string("x"));
  WriteFileAtomic(d / "model_001.obj", std::string("x"));
  // _001 is taken too, so the first free number is 002.
  EXPECT_EQ(AutoRenameFile(d / "model.obj", ".obj", false, log), d / "model_002.obj");
  EXPECT_EQ(log, std::vector<std::string>{"Renamed \"model.obj\" to \"model_002.obj\"."});
  EXPECT_EQ(AutoRenameFile(d / "model.obj", ".obj", true, log), d / "model.obj");

  WriteFileAtomic(d / "model_007.obj", std::string("x"));
  log.clear();
  // An existing number is counted up from, not extended: 007 gives 008, although 002 is free.
  EXPECT_EQ(AutoRenameFile(d / "model_007.obj", ".obj", false, log), d / "model_008.obj");
  EXPECT_EQ(log, std::vector<std::string>{"Renamed \"model_007.obj\" to \"model_008.obj\"."});

  WriteFileAtomic(d / "x_000.txt", std::string("x"));
  log = {"earlier"};
  // A _000 ending is not counted up; _001 is appended, and earlier log lines stay.
  EXPECT_EQ(AutoRenameFile(d / "x_000", ".txt", false, log), d / "x_000_001.txt");
  EXPECT_EQ(log, (std::vector<std::string>{"earlier", "Renamed \"x_000.txt\" to \"x_000_001.txt\"."}));
}

TEST(AutoRename, Suffix) {
  EXPECT_EQ(AddFileSuffix("dir/my_prim.dae", "-tx"), "dir/my_prim-tx");
  // Only a suffix at the end of the stem prevents a second one.
  EXPECT_EQ(AddFileSuffix("dir/my_prim-tx.dae", "-tx"), "dir/my_prim-tx");
  EXPECT_EQ(AddFileSuffix("dir/a-tx-b.dae", "-tx"), "dir/a-tx-b-tx");
}

}  // namespace
}  // namespace zolt
