// Picking, rubber band, groups, seams, locks, the range box and its handles.
#include <cmath>

#include "test_editor.h"

namespace zolt::test {
namespace {

using SelectTest = EditorTest;

int SelectedCount(const ControlGrid& cs) {
  int n = 0;
  for (int i = 0; i < cs.columns; ++i)
    for (int j = 0; j < cs.rows; ++j) n += cs.selected[CellIndex(i, j)];
  return n;
}

TEST_F(SelectTest, PressOnAnUnselectedPointSelectsOnlyItAndMovesIt) {
  Select({{1, 1}});
  // Press 2 px beside point (3, 3), drag 10 px right and 5 px down.
  const Point p = Px(3, 3);
  EXPECT_FALSE(Gesture({p.x + 2, p.y - 2}, {p.x + 12, p.y + 3}));
  EXPECT_FALSE(Sel(1, 1));
  EXPECT_TRUE(Sel(3, 3));
  EXPECT_EQ(cs.Count, 1);
  EXPECT_NEAR(cs.P(3, 3)[0], 0.2 + 10 / 255.0, 1e-12);
  EXPECT_NEAR(cs.P(3, 3)[1], 0.2 + 5 / 255.0, 1e-12);
  EXPECT_EQ(cs.P(1, 1), (Vec3{0.2 * 1 - 0.4, 0.2 * 1 - 0.4, 0}));
}

TEST_F(SelectTest, ShiftPressAddsThePointAndMovesBoth) {
  Select({{1, 1}});
  EXPECT_FALSE(Gesture(Px(3, 3), {Px(3, 3).x - 20, Px(3, 3).y}, Mods("S")));
  EXPECT_TRUE(Sel(1, 1));
  EXPECT_TRUE(Sel(3, 3));
  EXPECT_EQ(cs.Count, 2);
  EXPECT_NEAR(cs.P(1, 1)[0], -0.2 - 20 / 255.0, 1e-12);
  EXPECT_NEAR(cs.P(3, 3)[0], 0.2 - 20 / 255.0, 1e-12);
}

TEST_F(SelectTest, PressOnASelectedPointInsideTheBoxMovesTheWholeSelection) {
  Select({{0, 0}, {0, 1}, {0, 2}, {0, 3}, {1, 0}, {1, 1}, {1, 2}, {1, 3}, {2, 0}, {2, 1}, {2, 2}, {2, 3},
          {3, 0}, {3, 1}, {3, 2}, {3, 3}});
  Gesture(Px(1, 1), {Px(1, 1).x + 5, Px(1, 1).y + 5});
  EXPECT_EQ(cs.Count, 16);
  for (int i = 0; i < 5; ++i)
    for (int j = 0; j < 5; ++j) {
      const bool moved = i < 4 && j < 4;
      EXPECT_EQ(Sel(i, j), moved);
      EXPECT_NEAR(cs.P(i, j)[0], 0.2 * i - 0.4 + (moved ? 5 / 255.0 : 0), 1e-12);
    }
}

TEST_F(SelectTest, AltDragMovesTheSelectionFromAnywhere) {
  Select({{1, 1}});
  ed->MouseDown(cs, &view, mbLeft, Mods("A"), 550, 350);
  EXPECT_EQ(doc->ed.dragMode, 0);
  ed->MouseUp(cs, &view, {}, 560, 350);
  EXPECT_NEAR(cs.P(1, 1)[0], -0.2 + 10 / 255.0, 1e-12);
  EXPECT_TRUE(Sel(1, 1));

  // With nothing selected, Alt starts a rubber band.
  Select({});
  ed->MouseDown(cs, &view, mbLeft, Mods("A"), 550, 350);
  EXPECT_EQ(doc->ed.dragMode, -2);
}

TEST_F(SelectTest, RubberBandReplacesOrAddsButNeverRemoves) {
  Select({{0, 0}});
  // Around the nine inner points; the band is toggled at the press and
  // erased and redrawn at every drag step.
  EXPECT_TRUE(Gesture({240, 140}, {360, 260}));
  EXPECT_EQ(view.bands, (std::vector<std::vector<int>>{
                            {240, 140, 240, 140}, {240, 140, 240, 140}, {240, 140, 300, 200},
                            {240, 140, 300, 200}, {240, 140, 360, 260}}));
  EXPECT_EQ(cs.Count, 9);
  EXPECT_FALSE(Sel(0, 0));
  for (int i = 1; i <= 3; ++i)
    for (int j = 1; j <= 3; ++j) EXPECT_TRUE(Sel(i, j));
  EXPECT_EQ(doc->ed.rangeBox.r00, (Vec2{0.2 - 0.4, 0.2 - 0.4}));
  EXPECT_EQ(doc->ed.dragMode, -1);

  // With Shift (also at the press, which then misses every point), a band
  // drawn up-left over (0..1, 0..1) adds three points and keeps the rest.
  EXPECT_TRUE(Gesture({260, 160}, {180, 80}, Mods("S"), Mods("S")));
  EXPECT_EQ(cs.Count, 12);
  for (auto [i, j] : {std::pair{0, 0}, {1, 0}, {0, 1}, {1, 1}, {3, 3}}) EXPECT_TRUE(Sel(i, j));

  // A band over nothing without Shift: a rubber band all the same, and the
  // selection is replaced by nothing.
  EXPECT_TRUE(Gesture({500, 20}, {560, 60}));
  EXPECT_EQ(cs.Count, 0);
}

TEST_F(SelectTest, PickingRespectsShownColumnsAndRows) {
  doc->ed.ColShow[2] = false;
  doc->ed.RowShow[2] = false;
  ed->MouseDown(cs, &view, mbLeft, {}, Px(2, 2).x, Px(2, 2).y);
  EXPECT_EQ(doc->ed.dragMode, -2);  // nothing picked: a rubber band
  ed->MouseUp(cs, &view, {}, Px(2, 2).x, Px(2, 2).y);
  EXPECT_EQ(cs.Count, 0);
  Gesture(Px(2, 1), Px(2, 1));  // column off, row on
  EXPECT_TRUE(Sel(2, 1));
}

TEST_F(SelectTest, GroupsAreSelectedTogether) {
  cs.group[CellIndex(0, 0)] = cs.group[CellIndex(4, 4)] = 7;
  cs.group[CellIndex(2, 2)] = 3;
  Gesture(Px(0, 0), Px(0, 0));
  EXPECT_TRUE(Sel(4, 4));
  EXPECT_FALSE(Sel(2, 2));
  EXPECT_EQ(cs.Count, 2);
  Select({});
  Gesture({180, 280}, {210, 320});  // a rubber band around (0, 4) only
  EXPECT_EQ(cs.Count, 1);
  Gesture({330, 230}, {420, 320}, Mods("S"), Mods("S"));  // around (3..4, 3..4)
  EXPECT_TRUE(Sel(0, 0));
  EXPECT_EQ(cs.Count, 6);
}

TEST_F(SelectTest, SeamCopiesAreSelectedTogetherCountOnceAndStayJoined) {
  struct Case {
    StitchType type;
    int i, j;                                // the point clicked
    std::vector<std::pair<int, int>> copies;  // all copies of it
  } cases[] = {
      {stitchCylinder, 0, 2, {{0, 2}, {4, 2}}},
      {stitchTorus, 0, 0, {{0, 0}, {4, 0}, {0, 4}, {4, 4}}},
      {stitchTorus, 2, 0, {{2, 0}, {2, 4}}},
      {stitchSphere, 0, 0, {{0, 0}, {1, 0}, {2, 0}, {3, 0}, {4, 0}}},
      {stitchSphere, 0, 3, {{0, 3}, {4, 3}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << int(c.type) << " " << c.i << "," << c.j);
    MakeGrid(c.type, 5, 5);
    const Vec3 start = cs.P(c.i, c.j);
    Gesture(Px(c.i, c.j), {Px(c.i, c.j).x + 10, Px(c.i, c.j).y + 20});
    EXPECT_EQ(cs.Count, 1);
    EXPECT_EQ(SelectedCount(cs), static_cast<int>(c.copies.size()));
    for (auto [i, j] : c.copies) {
      EXPECT_TRUE(Sel(i, j)) << i << "," << j;
      EXPECT_NEAR(cs.P(i, j)[0], start[0] + 10 / 255.0, 1e-12) << i << "," << j;
      EXPECT_NEAR(cs.P(i, j)[1], start[1] + 20 / 255.0, 1e-12) << i << "," << j;
    }
  }
}

TEST_F(SelectTest, PickingTheFarCopyOfASeamPointSelectsTheNearOne) {
  // With the near copy hidden, only the far copy can be picked; the seams
  // carry the selection back to it (the seam copy alone would drop it).
  struct Case {
    StitchType type;
    int hideCol, hideRow;
    int i, j;     // the far copy that gets picked
    int ni, nj;   // the near copy
  } cases[] = {
      {stitchCylinder, 0, 2, 4, 2, 0, 2},
      {stitchTorus, 2, 0, 2, 4, 2, 0},
      {stitchSphere, 0, 0, 1, 0, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(int(c.type));
    MakeGrid(c.type, 5, 5);
    doc->ed.ColShow[c.hideCol] = false;
    doc->ed.RowShow[c.hideRow] = false;
    Gesture(Px(c.i, c.j), Px(c.i, c.j));
    EXPECT_TRUE(Sel(c.i, c.j));
    EXPECT_TRUE(Sel(c.ni, c.nj));
    EXPECT_EQ(cs.Count, 1);
    doc->ed.ColShow[c.hideCol] = doc->ed.RowShow[c.hideRow] = true;
  }
}

TEST_F(SelectTest, CountTakesEverySeamPointOnce) {
  struct Case {
    StitchType type;
    int count;  // all points of a 5 x 7 grid selected
  } cases[] = {
      {stitchSphere, 2 + 4 * 5}, {stitchTorus, 4 * 6}, {stitchCylinder, 4 * 7}, {stitchPlane, 5 * 7}};
  for (const Case& c : cases) {
    MakeGrid(c.type, 5, 7);
    ed->SelectAll(cs, true);
    EXPECT_EQ(cs.Count, c.count) << int(c.type);
    EXPECT_EQ(ed->EditCount(cs), c.count);
  }
}

TEST_F(SelectTest, LocksFollowTheSelectionAndSurviveIt) {
  Select({{2, 2}, {1, 3}});
  ed->LockSelected(cs, true);
  EXPECT_TRUE(cs.locked[CellIndex(2, 2)]);
  EXPECT_TRUE(cs.locked[CellIndex(1, 3)]);
  EXPECT_FALSE(cs.locked[CellIndex(1, 1)]);
  Select({{1, 3}});
  ed->LockSelected(cs, false);
  EXPECT_FALSE(cs.locked[CellIndex(1, 3)]);
  EXPECT_TRUE(cs.locked[CellIndex(2, 2)]);

  // A move of everything leaves the locked point in place and selected.
  ed->SelectAll(cs, true);
  Gesture(Px(1, 1), {Px(1, 1).x + 10, Px(1, 1).y + 10});
  EXPECT_EQ(cs.P(2, 2), (Vec3{0, 0, 0}));
  EXPECT_NEAR(cs.P(1, 1)[0], -0.2 + 10 / 255.0, 1e-12);
  EXPECT_TRUE(Sel(2, 2));
  EXPECT_EQ(cs.Count, 25);

  EditorTest::FlagFill(cs, cs.locked, false);
  for (int k : {CellIndex(2, 2), CellIndex(0, 0)}) EXPECT_FALSE(cs.locked[k]);
}

TEST_F(SelectTest, RangeBoxAndPivot) {
  Select({{1, 1}, {3, 4}, {2, 2}});
  const RangeCorners& rg = doc->ed.rangeBox;
  EXPECT_EQ(rg.r00, (Vec2{0.2 - 0.4, 0.2 - 0.4}));
  EXPECT_EQ(rg.r11, (Vec2{0.2 * 3 - 0.4, 0.2 * 4 - 0.4}));
  EXPECT_EQ(rg.r01, (Vec2{rg.r11[0], rg.r00[1]}));
  EXPECT_EQ(rg.r10, (Vec2{rg.r00[0], rg.r11[1]}));
  EXPECT_EQ(rg.pivot, (Vec2{(rg.r00[0] + rg.r11[0]) / 2, (rg.r00[1] + rg.r11[1]) / 2}));
  EXPECT_EQ(doc->ed.rangeBoxStart.pivot, rg.pivot);

  // A box narrower than one height cell (1/127.5) keeps the pivot on its
  // first side in that axis.
  struct Case {
    double dx, rpx;
  } cases[] = {{0.005, 0}, {1 / 127.5, 0}, {0.01, 0.005}};
  for (const Case& c : cases) {
    cs.P(1, 1) = {0, -0.3, 0};
    cs.P(1, 2) = {c.dx, 0.3, 0};
    Select({{1, 1}, {1, 2}});
    EXPECT_DOUBLE_EQ(rg.pivot[0], c.rpx) << c.dx;
    EXPECT_DOUBLE_EQ(rg.pivot[1], 0) << c.dx;
  }

  // With fewer than two selected points the box is left as it was.
  const RangeCorners before = rg;
  Select({{4, 4}});
  EXPECT_EQ(rg.r11, before.r11);
}

// The handle under the pointer, as the hover cursor shows it.
TEST_F(SelectTest, HoverCursorsOfTheRangeBox) {
  ed->SelectAll(cs, true);  // the box spans the pixels 198..402 x 98..302, pivot at (300, 200)
  struct Case {
    int x, y;
    const char* mods;
    CursorKind cursor;
  } cases[] = {
      {198, 98, "", crSizeNWSE},    {402, 302, "", crSizeNWSE},  {198, 302, "", crSizeNESW},
      {402, 98, "", crSizeNESW},    {300, 98, "", crSizeNS},     {300, 302, "", crSizeNS},
      {198, 200, "", crSizeWE},     {402, 200, "", crSizeWE},    {249, 149, "", crSizeAll},
      {201, 101, "", crSizeNWSE},   {202, 98, "", crSizeAll},    {300, 200, "", crDefault},
      {409, 150, "", crSizeAll},    {414, 150, "", crRoturn},    {300, 82, "", crRoturn},
      {430, 150, "", crDefault},    {198, 98, "C", crBtNWSE},    {402, 98, "C", crBtNESW},
      {300, 302, "C", crBtNS},      {402, 200, "C", crBtEW},     {249, 149, "C", crSizeAll},
      {198, 98, "SC", crRoNWSE},    {402, 98, "SC", crRoNESW},   {198, 302, "SC", crRoNESW},
      {402, 302, "SC", crRoNWSE},   {300, 98, "SC", crSizeNS},   {414, 150, "SC", crRoturn},
      {198, 98, "A", crDefault},    {249, 149, " ", crHand1},    {198, 98, "S", crSizeNWSE},
  };
  for (const Case& c : cases)
    EXPECT_EQ(ed->MouseHover(cs, Mods(c.mods), c.x, c.y), c.cursor) << c.x << "," << c.y << " '" << c.mods << "'";

  // Nothing changes the cursor while a gesture runs.
  ed->MouseDown(cs, &view, mbLeft, {}, 249, 149);
  EXPECT_EQ(ed->MouseHover(cs, {}, 198, 98), std::nullopt);
  ed->MouseUp(cs, &view, {}, 249, 149);

  // A single selected point has no box.
  Select({{2, 2}});
  EXPECT_EQ(ed->MouseHover(cs, {}, Px(2, 2).x, Px(2, 2).y), crDefault);
  EXPECT_EQ(ed->DragModeAt(cs, {}, Px(2, 2).x, Px(2, 2).y), -1);
}

TEST_F(SelectTest, FlatBoxesOfferNoCornerHandles) {
  // Flat in x: the top and bottom handles sit on the two points.
  Select({{2, 1}, {2, 3}});
  EXPECT_EQ(doc->ed.rangeBox.pivot[0], 0);
  EXPECT_NEAR(doc->ed.rangeBox.pivot[1], 0, 1e-15);
  struct Case {
    int x, y;
    const char* mods;
    int handle;
  } flatX[] = {
      {300, 149, "", 5}, {300, 251, "", 6}, {300, 149, "C", 105}, {300, 149, "SC", 5},
      {300, 200, "", 10}, {305, 180, "", 0}, {290, 200, "", 9},
  };
  for (const Case& c : flatX) EXPECT_EQ(ed->DragModeAt(cs, Mods(c.mods), c.x, c.y), c.handle) << c.x << "," << c.y;

  // Dragging the top handle scales vertically about the bottom point.
  const RangeCorners box = doc->ed.rangeBox;
  Gesture({300, 149}, {310, 124});
  const Vec2 p1 = At({310, 124});
  const double m22 = (box.r11[1] - p1[1]) / (box.r11[1] - box.r00[1]);
  EXPECT_NEAR(cs.P(2, 1)[1], box.r11[1] + m22 * (-0.2 - box.r11[1]), 1e-12);
  EXPECT_NEAR(cs.P(2, 1)[1], p1[1], 1e-12);
  EXPECT_EQ(cs.P(2, 1)[0], 0);
  EXPECT_NEAR(cs.P(2, 3)[1], 0.2, 1e-12);

  // Flat in y: left and right handles only.
  Select({{1, 2}, {3, 2}});
  EXPECT_EQ(ed->DragModeAt(cs, {}, 249, 200), 7);
  EXPECT_EQ(ed->DragModeAt(cs, {}, 351, 200), 8);
  EXPECT_EQ(ed->DragModeAt(cs, Mods("SC"), 351, 200), 8);

  // Flat in both (two points in one place): move only, no pivot.
  cs.P(3, 3) = cs.P(1, 1);
  Select({{1, 1}, {3, 3}});
  EXPECT_EQ(ed->DragModeAt(cs, {}, Px(1, 1).x, Px(1, 1).y), 0);
  EXPECT_EQ(ed->DragModeAt(cs, {}, Px(1, 1).x + 5, Px(1, 1).y), -1);
}

}  // namespace
}  // namespace zolt::test
