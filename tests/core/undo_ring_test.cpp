#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <memory>

#include "document.h"
#include "tile_layout.h"
#include "undo_ring.h"

namespace zolt {
namespace {

// Gives every field of the grid inside its size, and the layer, values that
// identify the state `tag` and the point.
void Mark(ControlGrid& cs, std::uint8_t* layer, int tag, int ni = 33, int nj = 33) {
  cs.columns = ni;
  cs.rows = nj;
  cs.stitch = static_cast<StitchType>(tag % 4);
  cs.Count = tag;
  for (int i = 0; i < ni; ++i) {
    for (int j = 0; j < nj; ++j) {
      const int g = CellIndex(i, j);
      cs.points[g] = {tag + 0.5, i / 7.0, -j / 3.0};
      cs.selected[g] = (i + j + tag) % 3 == 0;
      cs.locked[g] = (i * j + tag) % 5 == 0;
      cs.group[g] = tag * 100000 + i * 300 + j;
    }
  }
  std::memset(layer, tag % 256, 256 * 256);
}

// Whether the grid and the layer hold exactly what Mark(tag) wrote.
::testing::AssertionResult HoldsState(const ControlGrid& cs, const std::uint8_t* layer, int tag, int ni = 33, int nj = 33) {
  if (cs.columns != ni || cs.rows != nj)
    return ::testing::AssertionFailure() << "size " << cs.columns << "x" << cs.rows;
  if (cs.Count != tag || cs.stitch != tag % 4) return ::testing::AssertionFailure() << "count/type " << cs.Count;
  for (int i = 0; i < ni; ++i) {
    for (int j = 0; j < nj; ++j) {
      const int g = CellIndex(i, j);
      const Vec3 p{tag + 0.5, i / 7.0, -j / 3.0};
      if (cs.points[g] != p || cs.selected[g] != ((i + j + tag) % 3 == 0) || cs.locked[g] != ((i * j + tag) % 5 == 0) ||
          cs.group[g] != tag * 100000 + i * 300 + j)
        return ::testing::AssertionFailure() << "point (" << i << ", " << j << ") of state " << cs.Count;
    }
  }
  for (int k = 0; k < 256 * 256; ++k)
    if (layer[k] != tag % 256) return ::testing::AssertionFailure() << "height " << k << " = " << int(layer[k]);
  return ::testing::AssertionSuccess();
}

class UndoRingTest : public ::testing::Test {
 protected:
  std::unique_ptr<Document> doc = NewDocument();
  ControlGrid& cs = doc->grid;
  std::uint8_t* front = doc->heights.Layer(0);
  std::uint8_t* back = doc->heights.Layer(1);
};

TEST_F(UndoRingTest, StartThenOneEditUndoRedo) {
  Mark(cs, front, 1);
  UndoStart(*doc, 0);
  EXPECT_FALSE(CanUndo(*doc));
  EXPECT_FALSE(CanRedo(*doc));
  EXPECT_EQ(doc->undo.p0, 1);
  EXPECT_TRUE(doc->undo.b[1]);
  EXPECT_FALSE(doc->undo.b[0]);

  Mark(cs, front, 2);
  PushUndo(*doc, 0);
  EXPECT_TRUE(CanUndo(*doc));
  EXPECT_FALSE(CanRedo(*doc));

  ASSERT_TRUE(UndoStep(*doc));
  EXPECT_TRUE(HoldsState(cs, front, 1));
  EXPECT_FALSE(CanUndo(*doc));
  EXPECT_TRUE(CanRedo(*doc));

  ASSERT_TRUE(RedoStep(*doc));
  EXPECT_TRUE(HoldsState(cs, front, 2));
  EXPECT_FALSE(CanRedo(*doc));
  EXPECT_TRUE(CanUndo(*doc));
}

TEST_F(UndoRingTest, StrayCallsWithoutHistoryChangeNothing) {
  Mark(cs, front, 7);
  UndoStart(*doc, 0);
  Mark(cs, front, 8);
  EXPECT_FALSE(UndoStep(*doc));  // slot 0 was never written
  EXPECT_FALSE(RedoStep(*doc));
  EXPECT_TRUE(HoldsState(cs, front, 8));
  EXPECT_EQ(doc->undo.p0, 1);
}

TEST_F(UndoRingTest, NewPushCutsOffRedo) {
  Mark(cs, front, 1);
  UndoStart(*doc, 0);
  Mark(cs, front, 2);
  PushUndo(*doc, 0);
  Mark(cs, front, 3);
  PushUndo(*doc, 0);
  ASSERT_TRUE(UndoStep(*doc));
  EXPECT_TRUE(HoldsState(cs, front, 2));
  Mark(cs, front, 4);
  PushUndo(*doc, 0);
  EXPECT_FALSE(CanRedo(*doc));
  EXPECT_FALSE(RedoStep(*doc));
  ASSERT_TRUE(UndoStep(*doc));
  EXPECT_TRUE(HoldsState(cs, front, 2));  // state 3 is gone
  ASSERT_TRUE(RedoStep(*doc));
  EXPECT_TRUE(HoldsState(cs, front, 4));
}

TEST_F(UndoRingTest, RingWrapsAfter300Recordings) {
  Mark(cs, front, 0);
  UndoStart(*doc, 0);
  for (int t = 1; t < 300; ++t) {
    Mark(cs, front, t);
    PushUndo(*doc, 0);
  }
  // 255 steps walk back through the 255 older states still held...
  for (int k = 1; k <= 255; ++k) {
    ASSERT_TRUE(CanUndo(*doc)) << k;
    ASSERT_TRUE(UndoStep(*doc));
    ASSERT_TRUE(HoldsState(cs, front, 299 - k)) << "undo " << k;
  }
  EXPECT_TRUE(CanRedo(*doc));
  // ...and the 256th lands on the newest again, where Redo has nothing left.
  ASSERT_TRUE(CanUndo(*doc));
  ASSERT_TRUE(UndoStep(*doc));
  EXPECT_TRUE(HoldsState(cs, front, 299));
  EXPECT_FALSE(CanRedo(*doc));
}

TEST_F(UndoRingTest, SizeChangeBringsBackGridLayoutAndImages) {
  Mark(cs, front, 1, 33, 33);
  ComputeTileLayout(cs, doc->layout, doc->images);
  UndoStart(*doc, 0);
  Mark(cs, front, 2, 257, 9);
  ComputeTileLayout(cs, doc->layout, doc->images);
  PushUndo(*doc, 0);

  ASSERT_TRUE(UndoStep(*doc));
  EXPECT_TRUE(HoldsState(cs, front, 1, 33, 33));
  EXPECT_EQ(doc->layout.TileCellsI, 32);
  EXPECT_EQ(doc->layout.TileCellsJ, 32);
  EXPECT_EQ(doc->layout.TextureWidth, 512);
  EXPECT_EQ(doc->layout.TextureHeight, 512);
  EXPECT_EQ(doc->images.TextureBitmap.Width(), 512);
  EXPECT_EQ(doc->images.PreviewAlpha.Height(), 512);
  // Points beyond the restored size keep what they held.
  EXPECT_EQ(cs.group[CellIndex(200, 5)], 2 * 100000 + 200 * 300 + 5);

  ASSERT_TRUE(RedoStep(*doc));
  EXPECT_TRUE(HoldsState(cs, front, 2, 257, 9));
  EXPECT_EQ(doc->layout.TileCellsI, 128);
  EXPECT_EQ(doc->layout.TileCellsJ, 8);
  EXPECT_EQ(doc->layout.TextureWidth, 4096);
  EXPECT_EQ(doc->images.TextureCopy.Height(), 128);
}

TEST_F(UndoRingTest, UndoAndRedoPutHeightsBackIntoTheSideTheyCameFrom) {
  Mark(cs, front, 10);
  std::memset(back, 20, 256 * 256);
  UndoStart(*doc, 0);  // records the front heights (10)
  EXPECT_EQ(UndoSide(*doc), 0);
  // Rotate Object: the back side becomes active and is recorded.
  Mark(cs, back, 20);
  PushUndo(*doc, 1);
  EXPECT_EQ(UndoSide(*doc), 1);
  Mark(cs, back, 30);  // a back edit, not recorded

  ASSERT_TRUE(UndoStep(*doc));
  EXPECT_EQ(UndoSide(*doc), 0);
  EXPECT_TRUE(HoldsState(cs, front, 10));                          // the front heights into the front layer
  for (int k = 0; k < 256 * 256; ++k) ASSERT_EQ(back[k], 30) << k;  // the back layer untouched

  ASSERT_TRUE(RedoStep(*doc));
  EXPECT_EQ(UndoSide(*doc), 1);
  EXPECT_TRUE(HoldsState(cs, back, 20));  // the back heights into the back layer
  for (int k = 0; k < 256 * 256; ++k) ASSERT_EQ(front[k], 10) << k;

  // An amended state takes the side it was amended from.
  UndoAmend(*doc, 0);
  EXPECT_EQ(UndoSide(*doc), 0);
  std::memset(back, 50, 256 * 256);
  ASSERT_TRUE(UndoStep(*doc));
  ASSERT_TRUE(RedoStep(*doc));
  EXPECT_EQ(UndoSide(*doc), 0);
  for (int k = 0; k < 256 * 256; ++k) ASSERT_EQ(front[k], 10) << k;
  for (int k = 0; k < 256 * 256; ++k) ASSERT_EQ(back[k], 50) << k;
}

TEST_F(UndoRingTest, SlotsHoldExactlyTheGridInAnyShape) {
  const int sizes[][2] = {{257, 257}, {5, 257}, {257, 5}, {9, 129}, {17, 65}, {33, 33}, {2, 3}};
  for (const auto& s : sizes) {
    Mark(cs, front, 3, s[0], s[1]);
    UndoStart(*doc, 0);
    const UndoState& st = doc->undo.d[doc->undo.p0];
    ASSERT_EQ(st.points.size(), static_cast<std::size_t>(s[0]) * s[1]);
    ASSERT_EQ(st.group.size(), st.points.size());
    // Element i * rows + j holds point (i, j).
    EXPECT_EQ(st.group[1 * s[1] + (s[1] - 1)], cs.group[CellIndex(1, s[1] - 1)]);
    EXPECT_EQ(st.points[(s[0] - 1) * s[1]], cs.points[CellIndex(s[0] - 1, 0)]);

    Mark(cs, front, 4, 33, 33);
    PushUndo(*doc, 0);
    ASSERT_TRUE(UndoStep(*doc));
    EXPECT_TRUE(HoldsState(cs, front, 3, s[0], s[1])) << s[0] << "x" << s[1];
  }
}

TEST_F(UndoRingTest, FreeForgetsHistoryAndTheRingCanStartAgain) {
  Mark(cs, front, 1);
  UndoStart(*doc, 0);
  Mark(cs, front, 2);
  PushUndo(*doc, 0);
  UndoClear(*doc);
  EXPECT_FALSE(CanUndo(*doc));
  EXPECT_FALSE(CanRedo(*doc));
  EXPECT_EQ(doc->undo.h, nullptr);
  for (const UndoState& st : doc->undo.d) ASSERT_EQ(st.points.capacity(), 0u);

  UndoStart(*doc, 0);
  Mark(cs, front, 5);
  PushUndo(*doc, 0);
  ASSERT_TRUE(UndoStep(*doc));
  EXPECT_TRUE(HoldsState(cs, front, 2));
}

// Modified exactly while the undo position is not the one of the last save
// or load.
TEST_F(UndoRingTest, ModifiedFollowsTheUndoPosition) {
  Mark(cs, front, 1);
  UndoStart(*doc, 0);  // a fresh history counts as saved
  EXPECT_FALSE(UndoModified(*doc));
  Mark(cs, front, 2);
  PushUndo(*doc, 0);
  EXPECT_TRUE(UndoModified(*doc));
  ASSERT_TRUE(UndoStep(*doc));
  EXPECT_FALSE(UndoModified(*doc));  // back at the loaded state
  ASSERT_TRUE(RedoStep(*doc));
  EXPECT_TRUE(UndoModified(*doc));

  UndoMarkSaved(*doc);  // saved at state 2
  EXPECT_FALSE(UndoModified(*doc));
  ASSERT_TRUE(UndoStep(*doc));
  EXPECT_TRUE(UndoModified(*doc));  // the file holds state 2
  // An edit here cuts state 2 off: no position is the saved one any more,
  // even one with the same contents.
  Mark(cs, front, 2);
  PushUndo(*doc, 0);
  EXPECT_TRUE(UndoModified(*doc));
  ASSERT_TRUE(UndoStep(*doc));
  EXPECT_TRUE(UndoModified(*doc));

  // A state overwritten by the ring's wrap cannot count as saved either.
  UndoMarkSaved(*doc);
  for (int t = 3; t < 3 + kUndoSlots; ++t) {
    Mark(cs, front, t);
    PushUndo(*doc, 0);
  }
  for (int k = 0; k < kUndoSlots; ++k) {
    ASSERT_TRUE(UndoStep(*doc));
    ASSERT_TRUE(UndoModified(*doc)) << k;
  }

  UndoMarkUnsaved(*doc);  // a restored autosave: modified everywhere
  UndoStart(*doc, 0);
  EXPECT_FALSE(UndoModified(*doc));
  UndoMarkUnsaved(*doc);
  EXPECT_TRUE(UndoModified(*doc));
}

// A change of the selection alone is no new shape; amending the current
// state keeps its number, so the modified mark stays as it was.
TEST_F(UndoRingTest, SameShapeIgnoresTheSelectionAndAmendKeepsThePosition) {
  Mark(cs, front, 5);
  UndoStart(*doc, 0);
  EXPECT_TRUE(UndoSameShape(*doc, 0));
  cs.selected[CellIndex(3, 4)] = !cs.selected[CellIndex(3, 4)];
  cs.Count = 99;
  EXPECT_TRUE(UndoSameShape(*doc, 0));
  UndoAmend(*doc, 0);
  EXPECT_FALSE(UndoModified(*doc));
  EXPECT_FALSE(CanUndo(*doc));
  const bool selected = cs.selected[CellIndex(3, 4)];
  Mark(cs, front, 6);
  PushUndo(*doc, 0);
  ASSERT_TRUE(UndoStep(*doc));
  EXPECT_EQ(cs.selected[CellIndex(3, 4)], selected);  // the amended selection came back
  EXPECT_EQ(cs.Count, 99);
  EXPECT_FALSE(UndoModified(*doc));

  struct Change {
    const char* what;
    std::function<void()> apply;
  } changes[] = {
      {"position", [&] { cs.points[CellIndex(32, 32)][2] += 1e-9; }},
      {"lock", [&] { cs.locked[CellIndex(0, 0)] = !cs.locked[CellIndex(0, 0)]; }},
      {"GP", [&] { cs.group[CellIndex(1, 2)] += 1; }},
      {"height", [&] { front[65535] ^= 1; }},
      {"type", [&] { cs.stitch = static_cast<StitchType>((cs.stitch + 1) % 4); }},
      {"size", [&] { cs.rows = 32; }},
  };
  for (const Change& c : changes) {
    Mark(cs, front, 5);
    cs.selected[CellIndex(3, 4)] = selected;
    cs.Count = 99;
    ASSERT_TRUE(UndoSameShape(*doc, 0)) << c.what;
    c.apply();
    EXPECT_FALSE(UndoSameShape(*doc, 0)) << c.what;
  }
}

}  // namespace
}  // namespace zolt
