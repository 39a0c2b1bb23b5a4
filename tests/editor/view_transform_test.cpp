// Zoom, wheel, scroll bars, panning and the pixel <-> plane conversions.
#include <cmath>

#include "test_editor.h"

namespace zolt::test {
namespace {

using ViewTest = EditorTest;

// The fixture has already run one PrepareRedraw and Setup, so these are the values after a first
// layout. Both redraw pointers are equal while the simplified display is off.
TEST_F(ViewTest, NewEditorStartsCentredAtTheSmallestScale) {
  EXPECT_EQ(ed->zoomX, 255);
  EXPECT_EQ(ed->zoomY, 255);
  EXPECT_EQ(ed->aspectX, 1);
  EXPECT_EQ(ed->panX, 0);
  EXPECT_EQ(ed->wheelCount, 0);
  EXPECT_EQ(doc->ed.dragMode, -1);
  EXPECT_FALSE(ed->isBitmap);
  EXPECT_EQ(ed->FullRedraw, ed->DragRedraw);
  // Set before a second editor is built, because the test looks at the redraw pointers that an
  // editor starts with.
  doc->settings.SimplifiedDisplay = true;
  TestEditor simple(*doc);
  EXPECT_EQ(simple.FullRedraw, &GridEditor::DrawEditView);
  EXPECT_EQ(simple.DragRedraw, &GridEditor::DrawEditViewSimple);
}

// Each step multiplies the scale by 1.15 between 255 and 2040. Fourteen steps give about 1804; a
// fifteenth would give about 2075 and is cut to 2040.
TEST_F(ViewTest, ZoomStepsUpToTheCapAndDownToTheFloor) {
  EXPECT_EQ(ed->zoomX, 255);
  ed->Zoom(1);
  EXPECT_DOUBLE_EQ(ed->zoomX, 293.25);
  ed->Zoom(1);
  EXPECT_DOUBLE_EQ(ed->zoomX, 337.2375);
  double z = 255 * 1.15 * 1.15;
  for (int step = 3; step <= 14; ++step) {
    ed->Zoom(1);
    z *= 1.15;
    EXPECT_DOUBLE_EQ(ed->zoomX, z) << step;
    EXPECT_LT(ed->zoomX, 2040) << step;
  }
  ed->Zoom(1);  // the fifteenth step ends at the cap exactly
  EXPECT_EQ(ed->zoomX, 2040);
  EXPECT_EQ(ed->zoomY, 2040);
  ed->Zoom(1);
  EXPECT_EQ(ed->zoomX, 2040);

  // Out again: the floor holds and the pan no longer changes there.
  for (int step = 0; step < 20; ++step) ed->Zoom(-1);
  EXPECT_EQ(ed->zoomX, 255);
  // Uneven pans, so that any rescaling at the floor would show up in them.
  ed->panX = 101;
  ed->panY = -37;
  ed->Zoom(-1);
  EXPECT_EQ(ed->zoomX, 255);
  EXPECT_EQ(ed->panX, 101);
  EXPECT_EQ(ed->panY, -37);
}

// The plane point at the view centre is pan / scale, so the pan has to grow by the same factor as
// the scale. From 255 to 293.25 a pan of 7 becomes 8.05, rounded to 8, and 123 becomes 141.45,
// rounded to 141.
TEST_F(ViewTest, ZoomKeepsThePlanePointUnderTheViewCentre) {
  for (int off : {10, 7, -3, 200, 123}) {
    ed->DefaultZoom();
    ed->panX = off;
    ed->panY = -off;
    const double s = ed->zoomX;
    ed->Zoom(1);
    EXPECT_EQ(ed->panX, RoundEven(off * ed->zoomX / s)) << off;
    EXPECT_EQ(ed->panY, RoundEven(-off * ed->zoomY / s)) << off;
  }
  // A direct zoom drops wheel events already counted, so the next wheel turn starts again from
  // zero.
  ed->wheelCount = 2;
  ed->Zoom(-1);
  EXPECT_EQ(ed->wheelCount, 0);
}

// The sign of the third event alone sets the direction; the two before it merely count. That is
// why two turns down and one up zoom in.
TEST_F(ViewTest, EveryThirdWheelEventZooms) {
  struct Case {
    std::vector<int> deltas;
    double scale;  // expected zoomX afterwards
    int count;     // expected wheelCount afterwards
  } cases[] = {
      {{120}, 255, 1},
      {{120, 120}, 255, 2},
      {{120, 120, 120}, 255 * 1.15, 0},
      {{120, 120, -120}, 255, 0},  // zooms out, floored at 255
      {{-120, -120, 120}, 255 * 1.15, 0},
      {{120, 120, 120, 120, 120, 120}, 255 * 1.15 * 1.15, 0},
      {{120, 120, 120, -120}, 255 * 1.15, 1},
  };
  for (const Case& c : cases) {
    // This has to clear the wheel count as well: the first case leaves 1, and the two events of
    // the second would otherwise make three and zoom.
    ed->DefaultZoom();
    for (int d : c.deltas) ed->ZoomWheel(d);
    EXPECT_DOUBLE_EQ(ed->zoomX, c.scale) << c.deltas.size();
    EXPECT_EQ(ed->wheelCount, c.count) << c.deltas.size();
  }
}

TEST_F(ViewTest, RedrawClampsThePanToOnePlaneUnit) {
  struct Case {
    int zoomSteps, dx, dy, x, y;
  } cases[] = {
      {0, 600, -600, 255, -255},
      {0, 254, -255, 254, -255},
      {1, 600, 300, 293, 293},  // round(293.25)
      {0, -256, 256, -255, 255},
  };
  for (const Case& c : cases) {
    // The pan is zeroed before zooming, since a zoom rescales it; the scroll then starts from 0
    // and panX equals dx.
    ed->DefaultPos();
    ed->DefaultZoom();
    for (int k = 0; k < c.zoomSteps; ++k) ed->Zoom(1);
    ed->Scroll2(c.dx, c.dy);
    EXPECT_EQ(ed->panX, c.dx);  // not clamped before the redraw
    ed->PrepareRedraw(640, 481);
    EXPECT_EQ(ed->panX, c.x);
    EXPECT_EQ(ed->panY, c.y);
  }
  // Half of the 640 x 481 view from the last case; the origin keeps its half pixel.
  EXPECT_EQ(ed->originX, 320);
  EXPECT_EQ(ed->originY, 240.5);
}

// A code of 1 works out to 5% of the view size and 2 to 48%, with the sign as direction: 500 wide
// gives 25 and 240, 400 high gives 20 and 192. A code of 3 leaves the pan alone.
TEST_F(ViewTest, SmartScrollBarSteps) {
  struct Case {
    int X, Y, dx, dy;
  } cases[] = {
      {3, 0, 0, 0}, {-2, 0, -240, 0}, {2, 0, 240, 0}, {1, -1, 25, -20}, {0, 2, 0, 192}, {-1, -3, -25, 0},
  };
  for (const Case& c : cases) {
    ed->DefaultPos();
    ed->Scroll0(c.X, c.Y, 500, 400);
    EXPECT_EQ(ed->panX, c.dx) << c.X << "," << c.Y;
    EXPECT_EQ(ed->panY, c.dy) << c.X << "," << c.Y;
  }
}

// Position 50 is the centre, and 50 positions span one plane unit, 255 pixels here. Going back, a
// pan of 128 is position 75.098, which rounds to the 75 it came from.
TEST_F(ViewTest, PlainScrollBarsAndTheirInverse) {
  struct Case {
    int pos, offset;
  } cases[] = {{100, 255}, {0, -255}, {50, 0}, {75, 128}, {25, -128}, {51, 5}};  // 127.5 -> 128, 5.1 -> 5
  for (const Case& c : cases) {
    ed->Scroll1H(c.pos);
    ed->Scroll1V(c.pos);
    EXPECT_EQ(ed->panX, c.offset) << c.pos;
    EXPECT_EQ(ed->panY, c.offset) << c.pos;
    // Started at -1, which no case expects, so that both outputs must really be written.
    int x = -1, y = -1;
    ed->Scroll1Update(x, y);
    EXPECT_EQ(x, c.pos);
    EXPECT_EQ(y, c.pos);
  }
}

TEST_F(ViewTest, ConversionsFollowTheViewTransform) {
  ed->panX = 17;
  ed->panY = -9;
  ed->Zoom(1);  // pan becomes round(17 * 1.15) = 20 and round(-10.35) = -10
  ASSERT_EQ(ed->panX, 20);
  ASSERT_EQ(ed->panY, -10);
  const double m = ed->zoomX;
  const Vec2 qs[] = {{0, 0}, {0.5, -0.25}, {-1, 1}, {0.123, 0.987}, {-0.77, -0.31}};
  for (const Vec2& q : qs) {
    const Point s = ed->ViewPosToScreen(q);
    EXPECT_EQ(s.x, RoundEven(q[0] * m + 300 - 20));
    EXPECT_EQ(s.y, RoundEven(q[1] * m + 200 + 10));
    const PointF f = ed->ViewPosToScreenF(q);
    // The float version does not round to a pixel but adds a half.
    EXPECT_FLOAT_EQ(f.x, static_cast<float>(q[0] * m + 300 - 20 + 0.5));
    EXPECT_FLOAT_EQ(f.y, static_cast<float>(q[1] * m + 200 + 10 + 0.5));
    const Vec2 back = ed->ScreenToViewPos(s.x, s.y);
    // Rounding to a whole pixel moves a point by at most half a pixel, which is 0.5 / m in the
    // plane.
    EXPECT_LE(std::fabs(back[0] - q[0]), 0.5 / m);
    EXPECT_LE(std::fabs(back[1] - q[1]), 0.5 / m);
  }
  // Ties go to the even pixel.
  ed->DefaultPos();
  ed->DefaultZoom();
  EXPECT_EQ(ed->ViewPosToScreen({0.5, 0.5}), (Point{428, 328}));   // 427.5, 327.5
  EXPECT_EQ(ed->ViewPosToScreen({-0.5, -0.5}), (Point{172, 72}));  // 172.5, 72.5
  EXPECT_EQ(ed->PointToScreen({-0.5, -0.5, 0.9}), (Point{172, 72}));

  // A difference of two pixels depends on the scale alone; origin and pan cancel out.
  const Vec2 d = ed->ScreenDelta(300, 200, 351, 149);
  EXPECT_DOUBLE_EQ(d[0], 51 / 255.0);
  EXPECT_DOUBLE_EQ(d[1], -51 / 255.0);
  // The x corners are given right to left, and the result must still have lo below hi.
  const Rect2D r = ed->ScreenRectToView(351, 98, 249, 302);
  EXPECT_DOUBLE_EQ(r.lo[0], -51 / 255.0);
  EXPECT_DOUBLE_EQ(r.hi[0], 51 / 255.0);
  EXPECT_DOUBLE_EQ(r.lo[1], -102 / 255.0);
  EXPECT_DOUBLE_EQ(r.hi[1], 102 / 255.0);
}

TEST_F(ViewTest, PanningWithTheSpaceBar) {
  // Press with the space bar, drag 40 px left and 30 px up, release: the
  // view follows the mouse, the points stay.
  const Vec3 before = cs.P(1, 1);
  EXPECT_FALSE(Gesture({300, 200}, {260, 170}, Mods(" ")));
  EXPECT_EQ(ed->panX, 40);
  EXPECT_EQ(ed->panY, 30);
  EXPECT_EQ(cs.P(1, 1), before);
  EXPECT_EQ(doc->ed.dragMode, -1);
  ASSERT_EQ(view.cursors.size(), 1u);
  EXPECT_EQ(view.cursors[0], crHand2);
  EXPECT_EQ(view.presents, 3);  // two drag redraws and the final one

  // A long pan is clamped at each redraw.
  ed->MouseDown(cs, &view, mbLeft, Mods(" "), 300, 200);
  EXPECT_EQ(doc->ed.dragMode, -3);
  ed->MouseDrag(cs, &view, {}, 1000, 200);  // the space bar may be released meanwhile
  EXPECT_EQ(ed->panX, -255);
  // The step counts from the last mouse position, not from the press: 10 px back from the clamped
  // -255 gives -245. Measured from the press it would be -690, clamped to -255 again.
  ed->MouseDrag(cs, &view, {}, 990, 200);
  EXPECT_EQ(ed->panX, -245);
  ed->MouseUp(cs, &view, {}, 990, 200);
  EXPECT_EQ(ed->panX, -245);
}

// With any other button the drag mode stays -1, so the later drag and release find no gesture and
// draw nothing.
TEST_F(ViewTest, OnlyTheLeftButtonStartsAGesture) {
  ed->MouseDown(cs, &view, mbRight, {}, 300, 200);
  EXPECT_EQ(doc->ed.dragMode, -1);
  ed->MouseDrag(cs, &view, {}, 320, 220);
  EXPECT_EQ(view.presents, 0);
  EXPECT_FALSE(ed->MouseUp(cs, &view, {}, 320, 220));
}

}  // namespace
}  // namespace zolt::test
