// Whole drag gestures on the range box, the arrow keys and the settling.
//
// Every test selects the whole 5 x 5 grid (box about -0.4..0.4, pixels
// 198..402 x 98..302, pivot at (300, 200)) with point (3, 1) locked, and
// checks every point against the transform written out from the handle's
// formulas. The grid is nudged off the 0.2 lattice by a fraction of a pixel
// so that no expected position lies half-way between two snap steps.
#include <cmath>
#include <numbers>

#include "test_editor.h"

namespace zolt::test {
namespace {

struct Affine {
  double m11, m12, m21, m22, ox, oy;
  Vec2 operator()(const Vec2& p) const {
    const double dx = p[0] - ox, dy = p[1] - oy;
    return {ox + m11 * dx + m12 * dy, oy + m21 * dx + m22 * dy};
  }
};

// The scale transforms of the handles, box (x0, y0)-(x1, y1), mouse at p.
Affine HandleTransform(int mode, const RangeCorners& box, const Vec2& p) {
  const double x0 = box.r00[0], y0 = box.r00[1], x1 = box.r11[0], y1 = box.r11[1];
  const double cx = (x0 + x1) / 2, cy = (y0 + y1) / 2;
  const double L = (cx - p[0]) / (cx - x0), R = (p[0] - cx) / (x1 - cx);
  const double T = (cy - p[1]) / (cy - y0), B = (p[1] - cy) / (y1 - cy);
  switch (mode) {
    case 1: return {(x1 - p[0]) / (x1 - x0), 0, 0, (y1 - p[1]) / (y1 - y0), x1, y1};
    case 2: return {(x1 - p[0]) / (x1 - x0), 0, 0, (p[1] - y0) / (y1 - y0), x1, y0};
    case 3: return {(p[0] - x0) / (x1 - x0), 0, 0, (y1 - p[1]) / (y1 - y0), x0, y1};
    case 4: return {(p[0] - x0) / (x1 - x0), 0, 0, (p[1] - y0) / (y1 - y0), x0, y0};
    case 5: return {1, 0, 0, (y1 - p[1]) / (y1 - y0), x0, y1};
    case 6: return {1, 0, 0, (p[1] - y0) / (y1 - y0), x0, y0};
    case 7: return {(x1 - p[0]) / (x1 - x0), 0, 0, 1, x1, y0};
    case 8: return {(p[0] - x0) / (x1 - x0), 0, 0, 1, x0, y0};
    case 101: return {L, 0, 0, T, cx, cy};
    case 102: return {L, 0, 0, B, cx, cy};
    case 103: return {R, 0, 0, T, cx, cy};
    case 104: return {R, 0, 0, B, cx, cy};
    case 105: return {1, 0, 0, T, cx, cy};
    case 106: return {1, 0, 0, B, cx, cy};
    case 107: return {L, 0, 0, 1, cx, cy};
    case 108: return {R, 0, 0, 1, cx, cy};
  }
  return {1, 0, 0, 1, 0, 0};
}

Affine Rotation(double a, const Vec2& c) {
  return {std::cos(a), -std::sin(a), std::sin(a), std::cos(a), c[0], c[1]};
}

class DragTest : public EditorTest {
 protected:
  void SetUp() override {
    EditorTest::SetUp();
    for (int i = 0; i < 5; ++i)
      for (int j = 0; j < 5; ++j) cs.P(i, j) = {cs.P(i, j)[0] + 0.0013, cs.P(i, j)[1] + 0.0011, 0};
    ed->Setup(cs);
    cs.locked[CellIndex(3, 1)] = true;
    ed->SelectAll(cs, true);
    box = doc->ed.rangeBox;
    for (int i = 0; i < 5; ++i)
      for (int j = 0; j < 5; ++j) start[i][j] = cs.P(i, j);
  }

  // Every unlocked point went to f(start), snapped when asked and clamped to
  // [-1, 1]; the locked point stayed; the selection is whole; the range box
  // is the bounding box of the points again.
  template <class F>
  void ExpectPoints(F f, bool snap) {
    double x0 = 2, y0 = 2, x1 = -2, y1 = -2;
    for (int i = 0; i < 5; ++i)
      for (int j = 0; j < 5; ++j) {
        SCOPED_TRACE(testing::Message() << "point " << i << "," << j);
        const Vec3& p = cs.P(i, j);
        if (i == 3 && j == 1) {
          EXPECT_EQ(p, start[i][j]);
        } else {
          Vec2 q = f(Vec2{start[i][j][0], start[i][j][1]});
          for (double& v : q) v = std::clamp(snap ? Snap255(v) : v, -1.0, 1.0);
          EXPECT_NEAR(p[0], q[0], 1e-12);
          EXPECT_NEAR(p[1], q[1], 1e-12);
          EXPECT_EQ(p[2], 0);
        }
        EXPECT_TRUE(Sel(i, j));
        x0 = std::min(x0, p[0]), y0 = std::min(y0, p[1]), x1 = std::max(x1, p[0]), y1 = std::max(y1, p[1]);
      }
    EXPECT_EQ(cs.Count, 25);
    EXPECT_EQ(doc->ed.dragMode, -1);
    EXPECT_EQ(doc->ed.rangeBox.r00, (Vec2{x0, y0}));
    EXPECT_EQ(doc->ed.rangeBox.r11, (Vec2{x1, y1}));
  }

  // The range box during a drag is the transformed box of the press.
  template <class F>
  void ExpectBox(F f) {
    const RangeCorners& rg = doc->ed.rangeBox;
    const std::pair<const Vec2*, const Vec2*> pairs[] = {
        {&rg.r00, &box.r00}, {&rg.r01, &box.r01}, {&rg.r10, &box.r10}, {&rg.r11, &box.r11}, {&rg.pivot, &box.pivot}};
    for (auto [now, was] : pairs) {
      const Vec2 q = f(*was);
      EXPECT_NEAR((*now)[0], q[0], 1e-12);
      EXPECT_NEAR((*now)[1], q[1], 1e-12);
    }
  }

  RangeCorners box;
  Vec3 start[5][5];
};

TEST_F(DragTest, ScaleHandlesFromTheSideOrTheCentre) {
  struct Case {
    int mode;
    Point press, to;
    const char* pressMods;
    const char* dragMods;  // Shift while dragging snaps the points
  } cases[] = {
      {1, {198, 98}, {173, 73}, "", ""},
      {2, {198, 302}, {220, 330}, "", ""},
      {3, {402, 98}, {380, 120}, "", ""},
      {4, {402, 302}, {147, 47}, "", ""},  // past r00: mirrored in both axes
      {4, {400, 300}, {430, 320}, "", "S"},
      {5, {300, 98}, {310, 60}, "", ""},
      {6, {300, 302}, {290, 330}, "", ""},
      {7, {198, 200}, {150, 210}, "", ""},
      {8, {402, 200}, {450, 190}, "", "S"},
      {8, {402, 200}, {100, 190}, "", ""},  // past the left side: mirrored in x
      {101, {198, 98}, {173, 73}, "C", ""},
      {102, {198, 302}, {185, 320}, "C", ""},
      {103, {402, 98}, {420, 80}, "C", ""},
      {104, {402, 302}, {250, 250}, "C", ""},  // past the centre in x
      {104, {402, 302}, {420, 330}, "C", "S"},
      {105, {300, 98}, {300, 130}, "C", ""},
      {106, {300, 302}, {300, 350}, "C", ""},
      {107, {198, 200}, {100, 200}, "C", ""},
      {108, {402, 200}, {500, 200}, "C", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "mode " << c.mode << " to " << c.to.x << "," << c.to.y);
    SetUp();
    const Point mid{(c.press.x + c.to.x) / 2, (c.press.y + c.to.y) / 2};
    ed->MouseDown(cs, &view, mbLeft, Mods(c.pressMods), c.press.x, c.press.y);
    EXPECT_EQ(doc->ed.dragMode, c.mode);
    ed->MouseDrag(cs, &view, Mods(c.dragMods), mid.x, mid.y);
    ed->MouseDrag(cs, &view, Mods(c.dragMods), c.to.x, c.to.y);
    const Affine t = HandleTransform(c.mode, box, At(c.to));
    ExpectBox(t);
    EXPECT_EQ(ViewPos(3, 1), (Vec2{start[3][1][0], start[3][1][1]}));  // locked: not even dragged
    EXPECT_FALSE(ed->MouseUp(cs, &view, Mods(c.dragMods), c.to.x, c.to.y));
    ExpectPoints(t, Mods(c.dragMods).shift);
  }
}

TEST_F(DragTest, RotationTurnsAboutThePivotAndSnapsOnlyItsAngle) {
  const double step = 2 * std::numbers::pi / 36;
  const Point ring{414, 150}, to{380, 330};
  const Vec2 p0 = At(ring), p1 = At(to), c = box.pivot;
  const double a = Angle2D(p1[0], p1[1], c[0], c[1]) - Angle2D(p0[0], p0[1], c[0], c[1]);
  for (bool shift : {false, true}) {
    SCOPED_TRACE(shift);
    SetUp();
    ed->MouseDown(cs, &view, mbLeft, {}, ring.x, ring.y);
    EXPECT_EQ(doc->ed.dragMode, 9);
    ed->MouseDrag(cs, &view, {.shift = shift}, to.x, to.y);
    const double want = shift ? RoundEvenD(a / step) * step : a;
    EXPECT_NEAR(doc->ed.rangeTransform.angle, want, 1e-12);
    ExpectBox(Rotation(want, c));
    ed->MouseUp(cs, &view, {.shift = shift}, to.x, to.y);
    ExpectPoints(Rotation(want, c), false);
  }
  // 10 degree steps: about 82 degrees snap to 80, and the points did not
  // land on the sculpt-map lattice.
  EXPECT_EQ(RoundEvenD(a / step), 8);
  EXPECT_NE(cs.P(4, 4)[0], Snap255(cs.P(4, 4)[0]));

  // A press in the ring with Shift held starts a rubber band instead.
  SetUp();
  ed->MouseDown(cs, &view, mbLeft, Mods("S"), ring.x, ring.y);
  EXPECT_EQ(doc->ed.dragMode, -2);
}

TEST_F(DragTest, ThePivotMovesAloneAndCentresTheNextRotation) {
  for (bool shift : {false, true}) {
    SCOPED_TRACE(shift);
    SetUp();
    ed->MouseDown(cs, &view, mbLeft, {}, 300, 200);
    EXPECT_EQ(doc->ed.dragMode, 10);
    ed->MouseDrag(cs, &view, {.shift = shift}, 330, 215);
    Vec2 pivot{box.pivot[0] + 30 / 255.0, box.pivot[1] + 15 / 255.0};
    if (shift) pivot = {Snap255(pivot[0]), Snap255(pivot[1])};
    EXPECT_FALSE(ed->MouseUp(cs, &view, {}, 360, 260));  // the release adds nothing
    EXPECT_NEAR(doc->ed.rangeBox.pivot[0], pivot[0], 1e-12);
    EXPECT_NEAR(doc->ed.rangeBox.pivot[1], pivot[1], 1e-12);
    EXPECT_EQ(doc->ed.rangeBox.r00, box.r00);
    ExpectPoints([](const Vec2& p) { return p; }, false);

    // The next rotation turns about the moved pivot.
    const Point ring{414, 150}, to{414, 250};
    const Vec2 p0 = At(ring), p1 = At(to);
    const double a = Angle2D(p1[0], p1[1], pivot[0], pivot[1]) - Angle2D(p0[0], p0[1], pivot[0], pivot[1]);
    Gesture(ring, to);
    ExpectPoints(Rotation(a, pivot), false);
  }
}

TEST_F(DragTest, CtrlShiftCornerBendsTheBoxBilinearly) {
  struct Case {
    int mode;
    int gi, gj;  // the grid point at the grabbed corner
    Point press, to;
    const char* dragMods;
  } cases[] = {
      {201, 0, 0, {198, 98}, {181, 121}, "S"},  // odd pixel offsets: the mouse is on a snap step
      {202, 0, 4, {198, 302}, {220, 340}, ""},
      {203, 4, 0, {402, 98}, {431, 61}, "SC"},
      {204, 4, 4, {402, 302}, {381, 281}, "S"},
      {204, 4, 4, {402, 302}, {150, 50}, ""},  // across the anchor
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "mode " << c.mode);
    SetUp();
    ed->MouseDown(cs, &view, mbLeft, Mods("SC"), c.press.x, c.press.y);
    EXPECT_EQ(doc->ed.dragMode, c.mode);
    const Vec2 p1 = At(c.to);
    // Anchor: the opposite corner; W, H: the box seen from the anchor.
    const double x0 = box.r00[0], y0 = box.r00[1], x1 = box.r11[0], y1 = box.r11[1];
    const bool left = c.gi == 0, top = c.gj == 0;  // grabbed corner
    const double ax = left ? x1 : x0, ay = top ? y1 : y0;
    const double W = left ? x0 - x1 : x1 - x0, H = top ? y0 - y1 : y1 - y0;
    const double mx = p1[0] - ax, my = p1[1] - ay;
    auto bilinear = [&](const Vec2& p) {
      const double dx = p[0] - ax, dy = p[1] - ay;
      return Vec2{ax + dx * (W * H - W * dy + mx * dy) / (W * H), ay + dy * (W * H - H * dx + my * dx) / (W * H)};
    };
    Gesture(c.press, c.to, Mods("SC"), Mods(c.dragMods));
    const bool snap = Mods(c.dragMods).shift;
    ExpectPoints(bilinear, snap);
    // The grabbed corner point is on the mouse, the other three corners stay.
    EXPECT_NEAR(cs.P(c.gi, c.gj)[0], snap ? Snap255(p1[0]) : p1[0], 1e-12);
    EXPECT_NEAR(cs.P(c.gi, c.gj)[1], snap ? Snap255(p1[1]) : p1[1], 1e-12);
    for (auto [i, j] : {std::pair{0, 0}, {0, 4}, {4, 0}, {4, 4}}) {
      if (i == c.gi && j == c.gj) continue;
      EXPECT_NEAR(cs.P(i, j)[0], snap ? Snap255(start[i][j][0]) : start[i][j][0], 1e-12);
      EXPECT_NEAR(cs.P(i, j)[1], snap ? Snap255(start[i][j][1]) : start[i][j][1], 1e-12);
    }
  }
}

TEST_F(DragTest, MovingTheSelectionWithAndWithoutSnapping) {
  struct Case {
    const char* pressMods;
    const char* dragMods;
    Point to;
  } cases[] = {
      {"", "", {260, 140}},
      {"", "S", {260, 140}},
      {"S", "S", {251, 150}},  // Shift at the press keeps the picked point's selection
      {"", "", {249 + 400, 149 + 400}},  // beyond the edge: clamped
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.pressMods << "/" << c.dragMods);
    SetUp();
    const Point from = Px(1, 1);
    ed->MouseDown(cs, &view, mbLeft, Mods(c.pressMods), from.x, from.y);
    EXPECT_EQ(doc->ed.dragMode, 0);
    ed->MouseDrag(cs, &view, Mods(c.dragMods), c.to.x, c.to.y);
    EXPECT_EQ(ViewPos(3, 1), (Vec2{start[3][1][0], start[3][1][1]}));  // locked: not even dragged
    EXPECT_FALSE(ed->MouseUp(cs, &view, Mods(c.dragMods), c.to.x, c.to.y));
    const Vec2 d{(c.to.x - from.x) / 255.0, (c.to.y - from.y) / 255.0};
    ExpectPoints([&](const Vec2& p) { return Vec2{p[0] + d[0], p[1] + d[1]}; }, Mods(c.dragMods).shift);
  }
}

TEST_F(DragTest, ArrowKeysMoveBySculptMapSteps) {
  struct Case {
    int wx, wy;
    const char* mods;
    Vec2 d;
    bool snap;
  } cases[] = {
      {1, 0, "", {1 / 127.5, 0}, true},
      {0, -1, "S", {0, -4 / 127.5}, true},
      {-1, 0, "C", {-1 / 255.0, 0}, false},  // one pixel at 255 px per unit
      {0, 1, "SC", {0, 4 / 127.5}, false},
      {1, 0, "A", {1 / 127.5, 0}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.wx << "," << c.wy << " " << c.mods);
    SetUp();
    ed->MouseKey(cs, c.wx, c.wy, Mods(c.mods));
    ExpectPoints([&](const Vec2& p) { return Vec2{p[0] + c.d[0], p[1] + c.d[1]}; }, c.snap);
  }
}

TEST_F(DragTest, SettlingRunsTheShapeRuleAndTheViewGridSnap) {
  const int fixes = ed->shapeFixCalls;
  ed->MouseKey(cs, 1, 0, {});
  EXPECT_EQ(ed->shapeFixCalls, fixes + 1);
  EXPECT_EQ(ed->snapPointsCalls, 0);
  doc->settings.ViewGridStep = 4;
  ed->MouseKey(cs, 1, 0, {});
  EXPECT_EQ(ed->snapPointsCalls, 1);

  // A point outside [-1, 1] is clamped, every coordinate.
  cs.P(0, 0) = {-1.5, 2, 7};
  ed->SettlePoints(cs);
  EXPECT_EQ(cs.P(0, 0), (Vec3{-1, 1, 1}));
  EXPECT_EQ(ViewPos(0, 0), (Vec2{-1, 1}));
}

TEST_F(DragTest, EditLevelRelocationFollowsEveryMoveStep) {
  struct Case {
    int level, type, linear, parent;
  } cases[] = {{1, 1, 0, 0}, {2, 1, 3, 0}, {2, 2, 0, 3}, {2, 0, 0, 0}, {4, 2, 0, 3}};
  for (const Case& c : cases) {
    SetUp();
    doc->settings.EditLevel = c.level;
    doc->settings.RearrangeType = c.type;
    Gesture(Px(1, 1), {Px(1, 1).x + 9, Px(1, 1).y});  // two drag steps and the release
    EXPECT_EQ(ed->linearCalls, c.linear) << c.level << " " << c.type;
    EXPECT_EQ(ed->parentCalls, c.parent) << c.level << " " << c.type;
  }
}

TEST_F(DragTest, AlignAndRotateOfThePlainEditor) {
  EXPECT_TRUE(ed->EditAlignCan(cs));
  EXPECT_FALSE(ed->EditEQLineCan(cs));
  EXPECT_FALSE(ed->EditMagnet(cs));

  Select({{1, 1}, {3, 2}, {2, 4}, {3, 1}});  // (3, 1) is locked
  const Vec2 pivot = doc->ed.rangeBox.pivot;
  EXPECT_TRUE(ed->EditRotate(cs, 90));
  for (auto [i, j] : {std::pair{1, 1}, {3, 2}, {2, 4}}) {
    const double dx = start[i][j][0] - pivot[0], dy = start[i][j][1] - pivot[1];
    EXPECT_NEAR(cs.P(i, j)[0], pivot[0] - dy, 1e-12);
    EXPECT_NEAR(cs.P(i, j)[1], pivot[1] + dx, 1e-12);
  }
  EXPECT_EQ(cs.P(3, 1), start[3][1]);

  Select({{1, 1}, {3, 2}, {2, 4}, {3, 1}});
  const Vec2 rp2 = doc->ed.rangeBox.pivot;
  EXPECT_TRUE(ed->EditAlign(cs, 1));  // horizontal: onto the pivot's y
  for (auto [i, j] : {std::pair{1, 1}, {3, 2}, {2, 4}}) EXPECT_EQ(cs.P(i, j)[1], rp2[1]);
  EXPECT_EQ(cs.P(3, 1), start[3][1]);
  EXPECT_EQ(cs.Count, 4);
}

TEST_F(DragTest, UndoRefreshRebuildsPositionsCountAndBox) {
  Select({{0, 0}, {1, 1}});
  cs.P(1, 1) = {0.5, 0.6, 0};  // as an undo would restore it
  cs.selected[CellIndex(4, 4)] = true;
  ed->EditUnDoAfter(cs);
  EXPECT_EQ(cs.Count, 3);
  EXPECT_EQ(ViewPos(1, 1), (Vec2{0.5, 0.6}));
  EXPECT_EQ(doc->ed.rangeBox.r11, (Vec2{0.5, 0.6}));
}

}  // namespace
}  // namespace zolt::test
