// Pixels of the edit view: DrawEditView and DrawEditViewSimple of the relief editor
// over the QPainter canvas, its layers, lines, markers, range box and rubber
// band, bad input, and one view of a real project against a stored picture.
#include <gtest/gtest.h>

#include <QImage>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "document.h"
#include "project.h"
#include "qt_canvas.h"
#include "relief_editor.h"
#include "texture.h"

namespace zolt {
namespace {

constexpr QRgb kWhite = 0xFFFFFFFF;

QRgb Rgb(Color c) { return 0xFF000000u | c; }

// A canvas that cannot make off-screen canvases: every marker and layer is
// drawn straight onto the view, one primitive at a time.
class PlainCanvas : public QtCanvas {
 public:
  using QtCanvas::QtCanvas;
  std::unique_ptr<Canvas> CanvasOn(Bitmap&) override { return nullptr; }
};

// A document with a project of one type and size, its editor at the default
// zoom (255 pixels per unit: the view square is 510 pixels wide).
struct ViewFixture {
  std::unique_ptr<Document> doc = NewDocument();
  ZoltProject project{*doc};

  ViewFixture(ProjectType type, int I, int J, int heights = 100) {
    project.ProjectInit(type, false, I, J);
    std::memset(doc->heights.data, heights, sizeof doc->heights.data);
    Ed().RebuildFromHeights(Grid());
  }
  ReliefEditor& Ed() { return project.Active(); }
  ControlGrid& Grid() { return doc->grid; }
  Point At(int i, int j) { return Ed().ViewPosToScreen(doc->ed.viewPos[CellIndex(i, j)]); }

  QImage Draw(int w, int h, bool simple = false) {
    QImage im(w, h, QImage::Format_ARGB32);
    im.fill(0xFF123456);
    QtCanvas cv(im);
    if (simple)
      Ed().DrawEditViewSimple(Grid(), cv);
    else
      Ed().DrawEditView(Grid(), cv);
    return im;
  }
};

// ---- View Grid ----

TEST(EditViewGrid, Step8LinesLieOnEvery16thStepAndAtTheRightEdge) {
  ViewFixture f(ntPlane1, 9, 9);
  f.doc->settings.ViewGridStep = 8;
  f.Ed().PrepareRedraw(640, 512);
  QImage im(640, 512, QImage::Format_ARGB32);
  im.fill(kWhite);
  {
    QtCanvas cv(im);
    f.Ed().DrawGridLines(cv, 0x00FF00);
  }
  // At 255 pixels per unit around x = 320: x = -1 + 16k/255 is pixel 65 + 16k.
  std::vector<int> want;
  for (int k = 0; k < 32; ++k) want.push_back(65 + 16 * k);
  want.push_back(575);
  std::vector<int> got;
  for (int x = 0; x < 640; ++x)
    if (im.pixel(x, 8) == 0xFF00FF00) got.push_back(x);  // row 8 lies between two horizontal lines
  EXPECT_EQ(got, want);
  got.clear();
  for (int y = 0; y < 512; ++y)
    if (im.pixel(70, y) == 0xFF00FF00) got.push_back(y);
  std::vector<int> wantY;
  for (int k = 0; k < 32; ++k) wantY.push_back(1 + 16 * k);
  wantY.push_back(511);
  EXPECT_EQ(got, wantY);
}

TEST(EditViewGrid, BlendedAtHalfInTheFullRedrawAndLightGreyInTheSimpleOne) {
  ViewFixture f(ntPlane1, 9, 9, 255);  // white picture
  f.doc->settings.ViewGridStep = 8;
  const QImage full = f.Draw(640, 512), simple = f.Draw(640, 512, true);
  // Column 81 at row 8 lies on a vertical View Grid line and on no grid line of points.
  EXPECT_NEAR(qRed(full.pixel(81, 8)), 192 + (255 - 192) * 127 / 255, 1);
  EXPECT_EQ(simple.pixel(81, 8), Rgb(0xE0E0E0));
  EXPECT_EQ(full.pixel(82, 8), kWhite);
  f.doc->settings.ViewGridStep = 0;
  EXPECT_EQ(f.Draw(640, 512).pixel(81, 8), kWhite);
}

// ---- Lines ----

struct LineColourCase {
  int size;    // points each way
  int index;   // line index
  bool alongJ; // a line of constant j (otherwise constant i)
  Color colour;
};

class EditViewLines : public ::testing::TestWithParam<LineColourCase> {};

TEST_P(EditViewLines, HaveTheColourOfTheirIndex) {
  const LineColourCase& c = GetParam();
  ViewFixture f(ntPlane1, c.size, c.size, 255);
  const QImage im = f.Draw(640, 600);
  // The middle of a segment of that line: no marker covers it.
  const int other = c.size / 2 - 1;
  const Point a = c.alongJ ? f.At(other, c.index) : f.At(c.index, other);
  const Point b = c.alongJ ? f.At(other + 1, c.index) : f.At(c.index, other + 1);
  EXPECT_EQ(im.pixel((a.x + b.x) / 2, (a.y + b.y) / 2), Rgb(c.colour))
      << "line " << c.index << (c.alongJ ? " of constant j" : " of constant i");
}

std::vector<LineColourCase> LineCases() {
  std::vector<LineColourCase> r;
  for (const bool alongJ : {true, false}) {
    for (int k : {0, 8, 16, 32}) r.push_back({33, k, alongJ, 0xFF0000});
    r.push_back({33, 24, alongJ, 0xFF0000});  // also the cap row along j
    for (int k : {4, 12, 20, 28}) r.push_back({33, k, alongJ, 0x0000FF});
    for (int k : {2, 6, 10, 30}) r.push_back({33, k, alongJ, 0x000000});
    for (int k : {1, 7, 25, 31}) r.push_back({33, k, alongJ, 0x808080});
    for (int k : {0, 32, 64}) r.push_back({65, k, alongJ, 0x00FF00});
    r.push_back({65, 8, alongJ, 0xFF0000});
    r.push_back({65, 36, alongJ, 0x0000FF});
  }
  r.push_back({65, 56, true, 0xFF0000});  // the cap row of 65 x 65 (65 - 8 - 1)
  return r;
}

INSTANTIATE_TEST_SUITE_P(Cases, EditViewLines, ::testing::ValuesIn(LineCases()), [](const auto& info) {
  const LineColourCase& c = info.param;
  return std::to_string(c.size) + (c.alongJ ? "_j" : "_i") + std::to_string(c.index);
});

// ---- Markers ----

struct GreyCase {
  int i, j;      // a grey (odd) or black (even, not on the 4-lattice) point
  int height;    // the picture under it
  Color outline;
};

class EditViewMarkerOverHeights : public ::testing::TestWithParam<GreyCase> {};

TEST_P(EditViewMarkerOverHeights, LightensWhenTheHeightIsAlike) {
  const GreyCase& c = GetParam();
  ViewFixture f(ntPlane1, 33, 33, c.height);
  const QImage im = f.Draw(640, 600);
  const int P = f.doc->settings.PointerSize;
  const Point p = f.At(c.i, c.j);
  EXPECT_EQ(im.pixel(p.x, p.y - P + 1), Rgb(c.outline)) << "height " << c.height;
}

INSTANTIATE_TEST_SUITE_P(Cases, EditViewMarkerOverHeights,
                         ::testing::Values(GreyCase{5, 6, 78, 0x808080}, GreyCase{5, 6, 79, 0xC8C8C8},
                                           GreyCase{5, 6, 128, 0xC8C8C8}, GreyCase{5, 6, 177, 0xC8C8C8},
                                           GreyCase{5, 6, 178, 0x808080}, GreyCase{2, 6, 0, 0xFFFFFF},
                                           GreyCase{2, 6, 49, 0xFFFFFF}, GreyCase{2, 6, 50, 0x000000},
                                           GreyCase{4, 4, 0, 0x0000FF}, GreyCase{8, 8, 200, 0xFF0000}),
                         [](const auto& info) { return "h" + std::to_string(info.param.height) + "_i" + std::to_string(info.param.i); });

struct FillCase {
  const char* name;
  bool locked, selected;
  Color inside;  // 0x646464: the picture (height 100) shows through
};

class EditViewMarkerFill : public ::testing::TestWithParam<FillCase> {};

TEST_P(EditViewMarkerFill, FollowsLockAndSelection) {
  const FillCase& c = GetParam();
  ViewFixture f(ntPlane1, 33, 33);
  const int k = CellIndex(4, 4);  // blue square
  f.Grid().locked[k] = c.locked;
  f.Grid().selected[k] = c.selected;
  f.Grid().Count = c.selected ? 1 : 0;
  const QImage im = f.Draw(640, 600);
  const Point p = f.At(4, 4);
  EXPECT_EQ(im.pixel(p.x + 1, p.y + 1), Rgb(c.inside));
  EXPECT_EQ(im.pixel(p.x - 2, p.y - 2), Rgb(0x0000FF));  // the outline in the point's colour
}

INSTANTIATE_TEST_SUITE_P(Cases, EditViewMarkerFill,
                         ::testing::Values(FillCase{"lockedSelected", true, true, 0xFFFF00},
                                           FillCase{"locked", true, false, 0x00FFFF},
                                           FillCase{"selected", false, true, 0x0000FF},
                                           FillCase{"neither", false, false, 0x646464}),
                         [](const auto& info) { return std::string(info.param.name); });

struct GroupCase {
  int group;
  Color colour;
};

class EditViewGroupColor : public ::testing::TestWithParam<GroupCase> {};

TEST_P(EditViewGroupColor, OutlinesTheMarker) {
  const GroupCase& c = GetParam();
  EXPECT_EQ(GroupColor(c.group), c.colour);
  ViewFixture f(ntPlane1, 33, 33);
  f.Grid().group[CellIndex(6, 6)] = c.group;
  const QImage im = f.Draw(640, 600);
  const int P = f.doc->settings.PointerSize;
  const Point p = f.At(6, 6);
  EXPECT_EQ(im.pixel(p.x - P, p.y - P), Rgb(c.colour));
  EXPECT_EQ(im.pixel(p.x + P, p.y + P), Rgb(c.colour));
}

INSTANTIATE_TEST_SUITE_P(Cases, EditViewGroupColor,
                         ::testing::Values(GroupCase{0, 0xFF7F7F}, GroupCase{1, 0x7FFF96}, GroupCase{2, 0xAE7FFF},
                                           GroupCase{3, 0xFFC57F}, GroupCase{4, 0x7FFFDD}, GroupCase{5, 0xF47FFF},
                                           GroupCase{6, 0xF4FF7F}, GroupCase{7, 0x7FDDFF}, GroupCase{8, 0xFF7FC5},
                                           GroupCase{9, 0xAEFF7F}, GroupCase{10, 0x7F96FF}, GroupCase{11, 0xFF7F7F},
                                           GroupCase{25, 0xFFC57F}),
                         [](const auto& info) { return "g" + std::to_string(info.param.group); });

TEST(EditViewMarkers, PreparedPicturesGiveTheSamePixelsAsSingleDrawing) {
  for (const int P : {1, 3, 9}) {
    ViewFixture f(ntSphere, 33, 33);
    f.doc->settings.PointerSize = P;
    for (int k = 0; k < 33 * 257; k += 7) f.Grid().selected[k] = true;
    for (int k = 0; k < 33 * 257; k += 5) f.Grid().locked[k] = true;
    for (int k = 0; k < 33 * 257; k += 3) f.Grid().group[k] = k % 13;
    for (int h = 0; h < kHeightCells; ++h) f.doc->heights.data[h] = static_cast<std::uint8_t>(h * 7);
    f.Ed().PrepareRedraw(600, 560);
    QImage fast(600, 560, QImage::Format_ARGB32), slow(600, 560, QImage::Format_ARGB32);
    fast.fill(kWhite);
    slow.fill(kWhite);
    {
      QtCanvas a(fast);
      PlainCanvas b(slow);
      f.Ed().DrawPoints(f.Grid(), a);
      f.Ed().DrawPoints(f.Grid(), b);
    }
    EXPECT_TRUE(fast == slow) << "pointer size " << P;
  }
}

// On a screen of pixel ratio 2 the view has twice the pixels and a marker
// keeps its size in logical pixels: its corners lie 2 (P - 1) pixels + 1 out.
TEST(EditViewMarkers, KeepTheirLogicalSizeAtPixelRatio2) {
  Point at[3];
  for (const int scale : {1, 2}) {
    ViewFixture f(ntSphere, 33, 33);
    f.project.SetPixelScale(scale);
    const QImage im = f.Draw(600 * scale, 560 * scale);
    const Point c = f.At(2, 2);  // a black square, not filled
    const int d = 3 * scale - 1;  // Pointer Size 3
    for (const auto& [dx, dy] : {std::pair{-d, -d}, std::pair{d, -d}, std::pair{-d, d}, std::pair{d, d}}) {
      EXPECT_EQ(im.pixel(c.x + dx, c.y + dy), Rgb(0)) << "scale " << scale << " corner " << dx << "," << dy;
      const int ox = dx + (dx > 0 ? 1 : -1), oy = dy + (dy > 0 ? 1 : -1);
      EXPECT_NE(im.pixel(c.x + ox, c.y + oy), Rgb(0)) << "scale " << scale << " outside " << ox << "," << oy;
    }
    at[scale] = {c.x - 300 * scale, c.y - 280 * scale};
  }
  EXPECT_EQ(at[2].x, 2 * at[1].x);  // the same place in the view
  EXPECT_EQ(at[2].y, 2 * at[1].y);
}

// ---- Range box ----

TEST(EditViewRange, DrawnFromTwoSelectedPoints) {
  for (const int count : {0, 1, 2, 5}) {
    ViewFixture f(ntPlane1, 9, 9);
    f.doc->ed.rangeBox = RangeCorners{{-0.5, -0.5}, {0.5, -0.5}, {-0.5, 0.5}, {0.5, 0.5}, {0, 0}};
    f.Grid().Count = count;
    f.Ed().PrepareRedraw(400, 400);
    QImage im(400, 400, QImage::Format_ARGB32);
    im.fill(kWhite);
    {
      QtCanvas cv(im);
      f.Ed().DrawRange(f.Grid(), cv);
    }
    int ink = 0;
    for (int y = 0; y < 400; ++y)
      for (int x = 0; x < 400; ++x) ink += im.pixel(x, y) != kWhite;
    EXPECT_EQ(ink > 0, count >= 2) << count << " selected";
    if (count >= 2) {
      EXPECT_EQ(im.pixel(200, 200), kWhite);            // inside the pivot's handle
      EXPECT_EQ(im.pixel(200 - 3, 200 - 3), Rgb(0));   // its outline (P = 3)
      EXPECT_EQ(im.pixel(200 + 3, 200 + 3), Rgb(0));
      // The top edge at y = round(200 - 127.5) = 72, 3 pixels wide.
      for (const int y : {71, 72, 73}) EXPECT_EQ(im.pixel(160, y), Rgb(0x808080)) << y;
      EXPECT_EQ(im.pixel(160, 70), kWhite);
      EXPECT_EQ(im.pixel(160, 74), kWhite);
      EXPECT_EQ(im.pixel(200 - 60, 200 - 60), kWhite);
    }
  }
}

// ---- Rubber band ----

TEST(EditViewRubberBand, DrawnTwiceLeavesTheViewAsItWas) {
  ViewFixture f(ntSphere, 33, 33);
  for (int h = 0; h < kHeightCells; ++h) f.doc->heights.data[h] = static_cast<std::uint8_t>(h);
  QImage im = f.Draw(500, 400);
  const QImage before = im.copy();
  const int rects[][4] = {{10, 10, 200, 150}, {200, 150, 10, 10}, {50, 50, 51, 300}, {-20, -30, 600, 500},
                          {30, 30, 30, 30}, {499, 399, 0, 0}};
  QtCanvas cv(im);
  for (const auto& r : rects) {
    DrawRubberBand(cv, r[0], r[1], r[2], r[3]);
    if (&r - rects < 3) {  // the ones that show
      EXPECT_NE(im, before);
    }
    DrawRubberBand(cv, r[0], r[1], r[2], r[3]);
    EXPECT_EQ(im, before);
  }
}

// ---- Kept layers ----

TEST(EditViewKeptLayers, RedrawAfterAChangeEqualsAFreshDrawing) {
  ViewFixture f(ntSphere, 33, 33);
  f.doc->settings.ViewGridStep = 4;
  f.Draw(640, 512);
  auto fresh = [&](bool simple) {
    ViewFixture g(ntSphere, 33, 33);
    std::memcpy(g.doc->heights.data, f.doc->heights.data, sizeof g.doc->heights.data);
    g.doc->settings = f.doc->settings;
    g.Ed().RebuildFromHeights(g.Grid());
    g.Ed().zoomX = g.Ed().zoomY = f.Ed().zoomX;
    g.Ed().panX = f.Ed().panX;
    return g.Draw(640, 512, simple);
  };
  // The same view again, then after each change the background depends on.
  EXPECT_EQ(f.Draw(640, 512), fresh(false));
  f.doc->heights.data[HeightData::Cell(128, 128)] = 0;
  f.Ed().RebuildFromHeights(f.Grid());
  EXPECT_EQ(f.Draw(640, 512), fresh(false));
  f.Ed().Zoom(1);
  EXPECT_EQ(f.Draw(640, 512), fresh(false));
  f.Ed().panX = 40;
  EXPECT_EQ(f.Draw(640, 512), fresh(false));
  f.doc->settings.ViewGridStep = 1;
  EXPECT_EQ(f.Draw(640, 512), fresh(false));
  EXPECT_EQ(f.Draw(640, 512, true), fresh(true));
  EXPECT_EQ(f.Draw(640, 512), fresh(false));
}

// ---- Bad input ----

// Draws into an image inside a larger buffer; nothing may land around it.
bool DrawsInside(ViewFixture& f, int w, int h, bool simple) {
  constexpr int G = 6;
  std::vector<std::uint32_t> buf(static_cast<std::size_t>(w + 2 * G) * (h + 2 * G), 0x0BADBEEFu);
  QImage im(reinterpret_cast<uchar*>(buf.data() + G * (w + 2 * G) + G), w, h, (w + 2 * G) * 4, QImage::Format_ARGB32);
  {
    QtCanvas cv(im);
    if (simple)
      f.Ed().DrawEditViewSimple(f.Grid(), cv);
    else
      f.Ed().DrawEditView(f.Grid(), cv);
    DrawRubberBand(cv, -100000, 5, 100000, h + 100000);
  }
  for (int y = 0; y < h + 2 * G; ++y)
    for (int x = 0; x < w + 2 * G; ++x)
      if ((x < G || x >= G + w || y < G || y >= G + h) && buf[static_cast<std::size_t>(y) * (w + 2 * G) + x] != 0x0BADBEEFu)
        return false;
  return true;
}

struct BadCase {
  const char* name;
  ProjectType type;
  int I, J;
  int w, h;
  double zoom;       // pixels per unit (0: the default)
  bool collapsed;    // every selected point on one spot
};

class EditViewBadInput : public ::testing::TestWithParam<BadCase> {};

TEST_P(EditViewBadInput, DrawsNothingOutsideTheView) {
  const BadCase& c = GetParam();
  ViewFixture f(c.type, c.I, c.J);
  for (const int step : {0, 1, 8}) {
    f.doc->settings.ViewGridStep = step;
    f.Ed().SelectAll(f.Grid(), true);
    if (c.collapsed) {
      for (int i = 0; i < f.Grid().columns; ++i)
        for (int j = 0; j < f.Grid().rows; ++j) f.doc->ed.viewPos[CellIndex(i, j)] = {0.25, 0.25};
      f.doc->ed.rangeBox = RangeCorners{{0.25, 0.25}, {0.25, 0.25}, {0.25, 0.25}, {0.25, 0.25}, {0.25, 0.25}};
    }
    if (c.zoom > 0) f.Ed().zoomX = f.Ed().zoomY = c.zoom;
    EXPECT_TRUE(DrawsInside(f, c.w, c.h, false));
    EXPECT_TRUE(DrawsInside(f, c.w, c.h, true));
  }
  // A view of 0 x 0 pixels: nothing to draw on, no failure.
  QImage none;
  QtCanvas cv(none);
  f.Ed().DrawEditView(f.Grid(), cv);
  f.Ed().DrawEditViewSimple(f.Grid(), cv);
  DrawRubberBand(cv, 0, 0, 10, 10);
}

INSTANTIATE_TEST_SUITE_P(Cases, EditViewBadInput,
                         ::testing::Values(BadCase{"grid2x2", ntPlane1, 2, 2, 120, 90, 0, false},
                                           BadCase{"grid5x257", ntPlane1, 5, 257, 300, 200, 0, false},
                                           BadCase{"collapsedRange", ntSphere, 33, 33, 200, 160, 0, true},
                                           BadCase{"zoomFarOut", ntSphere, 33, 33, 200, 160, 1e7, false},
                                           BadCase{"zoomBeyondInt", ntPlane1, 9, 9, 64, 48, 1e12, false},
                                           BadCase{"onePixelView", ntSphere, 33, 33, 1, 1, 0, false}),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- A real project ----

// The edit view of a Normal project made from a photograph: picture, View
// Grid 8 mixed in, the lines, markers (a selected block, locked points, a
// group) and the range box. Any change of the drawing shows here as a
// picture to look at: the drawn view is written to the build folder.
TEST(EditViewReference, NormalProjectOfAPhotograph) {
  auto doc = NewDocument();
  ZoltProject project(*doc);
  project.ProjectInit(ntSphere, false, 33, 33);
  ReliefEditor& ed = project.Active();
  ed.ClearTexture();
  ASSERT_NO_THROW(ReadBasePicture(*doc, ed.side, std::string(ZOLT_TEST_DATA) + "/photo.jpg"));
  ed.RebuildFromHeights(doc->grid);
  doc->settings.ViewGridStep = 8;
  ControlGrid& CS = doc->grid;
  for (int i = 6; i <= 14; ++i)
    for (int j = 10; j <= 18; ++j) CS.selected[CellIndex(i, j)] = true;
  for (int i = 16; i <= 20; ++i) CS.locked[CellIndex(i, 22)] = true;
  CS.locked[CellIndex(8, 12)] = true;
  for (int i = 2; i <= 5; ++i) CS.group[CellIndex(i, 4)] = 3;
  ed.CountSelected(CS);
  ed.SetRangeBox(CS, false);

  QImage im(640, 512, QImage::Format_ARGB32);
  QtCanvas cv(im);
  ed.DrawEditView(CS, cv);
  im.save(QString(ZOLT_BINARY_DIR) + "/view_normal_33.png");

  const QString refName = QString(ZOLT_TEST_DATA) + "/view_normal_33.png";
  if (std::getenv("ZOLT_UPDATE_REFERENCE")) im.save(refName);
  QImage ref(refName);
  ASSERT_FALSE(ref.isNull()) << "no reference picture " << refName.toStdString();
  ref = ref.convertToFormat(QImage::Format_ARGB32);
  ASSERT_EQ(ref.size(), im.size());
  int differ = 0, worst = 0;
  for (int y = 0; y < im.height(); ++y)
    for (int x = 0; x < im.width(); ++x) {
      const QRgb a = im.pixel(x, y), b = ref.pixel(x, y);
      const int d = std::max({std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b)), std::abs(qBlue(a) - qBlue(b))});
      differ += d != 0;
      worst = std::max(worst, d);
    }
  EXPECT_LE(worst, 2) << differ << " pixels differ; the drawn view is in the build folder";
}

}  // namespace
}  // namespace zolt
