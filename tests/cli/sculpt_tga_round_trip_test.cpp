// Projects of every type saved as TGA sculpt maps and loaded back: the
// points come back within a colour step, and the type is recognised again.
// (A TGA of this version decodes red = x like a PNG; only a TGA of an
// earlier version, without the software marker, has its axes swapped.)
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>

#include "cli_test_util.h"
#include "document.h"
#include "project.h"
#include "relief_editor.h"
#include "prim_size.h"
#include "sculpt_map_reader.h"
#include "sculpt_map_writer.h"
#include "texture.h"
#include "picture.h"
#include "tga_codec.h"
#include "project_type.h"

namespace zolt {
namespace {

using test::RunZolt;

// A height picture with a dome, a ridge and a slope, so that every axis of
// every type's shape varies.
std::string WriteHeightPicture(const test::TempDir& d) {
  Picture pic;
  pic.SetSize(128, 96);
  for (int y = 0; y < 96; ++y)
    for (int x = 0; x < 128; ++x) {
      const double r = std::hypot(x - 50.0, y - 40.0);
      const double h = std::max(0.0, 180 - r * 4) + (std::abs(x - 100) < 6 ? 60 : 0) + y * 0.5;
      std::uint8_t* p = pic.Pixel(x, y);
      p[0] = p[1] = p[2] = static_cast<std::uint8_t>(std::min(255.0, h));
      p[3] = 255;
    }
  const std::string name = d / "height.png";
  pic.SaveToFile(name);
  return name;
}

// A project of the type and size with the picture loaded, on p's document.
void BuildProject(ZoltProject& p, ProjectType type, int I, int J, const std::string& picture) {
  p.ProjectInit(type, true, I, J);
  p.Active().ClearTexture();
  EXPECT_NO_THROW(ReadBasePicture(p.doc, p.Active().side, picture));
  p.Active().RebuildFromHeights(p.doc.grid);
}

std::unique_ptr<Document> MakeProject(ProjectType type, int I, int J, const std::string& picture) {
  auto doc = NewDocument();
  ZoltProject p(*doc);
  BuildProject(p, type, I, J, picture);
  return doc;
}

ProjectType Recognize(const ControlGrid& cs) {
  switch (cs.stitch) {
    case stitchSphere: return RecognizeSphere(cs);
    case stitchPlane: return RecognizePlane(cs);
    case stitchCylinder: return RecognizeCylinder(cs);
    case stitchTorus: break;
  }
  return ntNone;
}

// Every point of the nI x nJ tile at (i0, j0) of want, read back from the
// map into got, lies within half a colour step of where it was: the byte
// stood for the coordinate over the tile's box ("Auto Maximize") or over
// -1..1.
// With "Auto Maximize" the map states its prim size, half the box, and is
// read back in its proportions (each axis times its size over the largest).
void ExpectPointsReadBack(const ImportResult& r, const ControlGrid& got, const ControlGrid& want, int i0, int j0, int nI,
                          int nJ, bool autoMax, const std::string& what) {
  Vec3 lo{-1, -1, -1}, hi{1, 1, 1}, share{1, 1, 1};
  if (autoMax) SculptTileBox(want, i0, j0, nI, nJ, lo, hi);
  ASSERT_EQ(r.primSize.has_value(), autoMax) << what;
  if (autoMax) {
    const Vec3 size = SculptPrimSize(lo, hi, {1, 1, 1});
    for (int k = 0; k < 3; ++k) ASSERT_NEAR((*r.primSize)[k], size[k], 5e-7) << what << " axis " << k;
    const double longest = std::max({(*r.primSize)[0], (*r.primSize)[1], (*r.primSize)[2]});
    for (int k = 0; k < 3; ++k) share[k] = (*r.primSize)[k] / longest;
  }
  for (int i = 0; i < nI; ++i)
    for (int j = 0; j < nJ; ++j)
      for (int k = 0; k < 3; ++k) {
        const double n = got.P(i, j)[k] / share[k] * 127.5 + 127.5;  // the byte
        const double v = hi[k] == lo[k] ? lo[k] : lo[k] + n / 255 * (hi[k] - lo[k]);
        const double step = (hi[k] - lo[k]) / 255;
        ASSERT_NEAR(v, want.P(i0 + i, j0 + j)[k], step / 2 + 1e-9)
            << what << " point " << i << "," << j << " axis " << k;
      }
}

struct TypeCase {
  ProjectType type;
  const char* name;
};
constexpr TypeCase kTypes[] = {{ntSphere, "Normal"},
                               {ntPlane1, "Plane"},
                               {ntPlane2, "Plane with border"},
                               {ntHSpher, "Half Sphere"},
                               {ntHCylin, "Half Cylinder"}};

TEST(SculptTgaRoundTrip, EveryProjectTypeReadsBackAsItWasSaved) {
  test::TempDir d;
  const std::string height = WriteHeightPicture(d);
  auto back = NewDocument();
  for (const TypeCase& t : kTypes) {
    auto doc = MakeProject(t.type, 33, 33, height);
    ASSERT_EQ(Recognize(doc->grid), t.type) << t.name << ": the project itself";
    for (int tgaSize : {64, 128})
      for (bool autoMax : {false, true}) {
        const std::string what = std::string(t.name) + ", Tga Size " + std::to_string(tgaSize) +
                                 ", Auto Maximize " + (autoMax ? "on" : "off");
        doc->settings.TgaSize = tgaSize;
        doc->settings.AutoMaximize = autoMax;
        std::string name = d / "map.tga";
        ASSERT_TRUE(SaveSculptMap(*doc, name).ok()) << what;
        ImportResult r;
        ASSERT_NO_THROW(r = ImportSculptMap(*back, name, -1)) << what;
        ASSERT_EQ(back->grid.columns, 33) << what;
        ASSERT_EQ(back->grid.rows, 33) << what;
        EXPECT_EQ(back->grid.stitch, doc->grid.stitch) << what;
        EXPECT_EQ(Recognize(back->grid), t.type) << what;
        ExpectPointsReadBack(r, back->grid, doc->grid, 0, 0, 33, 33, autoMax, what);
      }
  }
}

// A point dragged with the mouse by (dx, dy) pixels, as on the GRAVON tab.
void DragPoint(ZoltProject& p, int i, int j, int dx, int dy) {
  ReliefEditor& ed = p.Active();
  ed.PrepareRedraw(800, 600);
  const Point at = ed.PointToScreen(p.doc.grid.P(i, j));
  ed.MouseDown(p.doc.grid, nullptr, mbLeft, {}, at.x, at.y);
  ed.MouseDrag(p.doc.grid, nullptr, {}, at.x + dx, at.y + dy);
  ed.MouseUp(p.doc.grid, nullptr, {}, at.x + dx, at.y + dy);
}

// The type survives edits anywhere in the relief: a Normal project with its
// middle column moved sideways (the poles and the middle of the back go
// along) and its first and last relief rows lifted off the bottom and the
// top, and a Half Sphere with its middle column moved.
TEST(SculptTgaRoundTrip, EditedProjectsKeepTheirType) {
  test::TempDir d;
  const std::string height = WriteHeightPicture(d);
  auto back = NewDocument();
  for (const ProjectType type : {ntSphere, ntHSpher}) {
    auto doc = NewDocument();
    ZoltProject p(*doc);
    BuildProject(p, type, 33, 33, height);
    const int middle = type == ntSphere ? 13 : 16;
    const Vec3 before = doc->grid.P(middle, 20);
    DragPoint(p, middle, 20, 17, -9);
    ASSERT_NE(doc->grid.P(middle, 20), before);
    if (type == ntSphere) {
      DragPoint(p, 6, 2, 4, -12);
      DragPoint(p, middle, 2, -7, -5);
      DragPoint(p, 20, 30, 3, 11);
    }
    ASSERT_EQ(Recognize(doc->grid), type) << "the edited project itself";
    for (const char* ext : {"tga", "png"})
      for (bool autoMax : {false, true}) {
        const std::string what = std::string(ZoltTypeName(type)) + " as " + ext + ", Auto Maximize " +
                                 (autoMax ? "on" : "off");
        doc->settings.AutoMaximize = autoMax;
        std::string name = d / (std::string("edited.") + ext);
        ASSERT_TRUE(SaveSculptMap(*doc, name).ok()) << what;
        ImportResult r;
        ASSERT_NO_THROW(r = ImportSculptMap(*back, name, -1)) << what;
        EXPECT_EQ(Recognize(back->grid), type) << what;
        ExpectPointsReadBack(r, back->grid, doc->grid, 0, 0, 33, 33, autoMax, what);
      }
  }
}

TEST(SculptTgaRoundTrip, DividedMapTilesReadBack) {
  test::TempDir d;
  const std::string height = WriteHeightPicture(d);
  auto back = NewDocument();
  for (const TypeCase& t : kTypes) {
    auto doc = MakeProject(t.type, 65, 65, height);
    doc->settings.FileOverWrite = true;  // one name for every case
    for (int tgaSize : {64, 128})
      for (bool autoMax : {false, true}) {
        doc->settings.TgaSize = tgaSize;
        doc->settings.AutoMaximize = autoMax;
        std::string name = d / "big.tga";
        ASSERT_TRUE(SaveSculptMap(*doc, name).ok());
        // Four tiles of 32 x 32 cells, from the lowest j, lowest i first.
        for (int n = 1; n <= 4; ++n) {
          const std::string what = std::string(t.name) + " tile " + std::to_string(n) + ", Tga Size " +
                                   std::to_string(tgaSize) + ", Auto Maximize " + (autoMax ? "on" : "off");
          ImportResult r;
          ASSERT_NO_THROW(r = ImportSculptMap(*back, SculptTileName(name, n), stitchPlane)) << what;
          ASSERT_EQ(back->grid.columns, 33) << what;
          ExpectPointsReadBack(r, back->grid, doc->grid, (n - 1) % 2 * 32, (n - 1) / 2 * 32, 33, 33, autoMax, what);
        }
      }
  }
}

TEST(SculptTgaRoundTrip, ConvertAndInfoTellTheDecoding) {
  test::TempDir d;
  const std::string height = WriteHeightPicture(d);
  // A picture becomes a Normal project, saved as a TGA sculpt map; the map
  // converts back to a Normal project text.
  auto r = RunZolt({"convert", height, "--picture", "-o", d / "map.tga"});
  ASSERT_EQ(r.status, 0) << r.err;
  r = RunZolt({"convert", d / "map.tga", "-o", d / "back.txt"});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_NE(RunZolt({"info", d / "back.txt"}).out.find("project text: Normal\n"), std::string::npos);

  auto info = RunZolt({"info", d / "map.tga"});
  ASSERT_EQ(info.status, 0) << info.err;
  EXPECT_NE(info.out.find("  sculpt map decoding: written by this version\n"), std::string::npos) << info.out;

  // The same map as an earlier version wrote it: no software fields.
  Picture pic;
  pic.LoadFromFile(d / "map.tga");
  TgaParams params;
  params.TGA_Author = "TORVA PROJECT";
  params.AlphaUsed = pic.AlphaDefined;
  std::vector<std::uint8_t> bytes;
  WriteTGAStream(bytes, pic, params);
  test::WriteBytes(d / "earlier.tga", bytes);
  info = RunZolt({"info", d / "earlier.tga"});
  ASSERT_EQ(info.status, 0) << info.err;
  EXPECT_NE(info.out.find("  sculpt map decoding: earlier version: axes swapped\n"), std::string::npos) << info.out;

  // Another program's TGA and a PNG say nothing about it.
  params.TGA_Author = "someone";
  bytes.clear();
  WriteTGAStream(bytes, pic, params);
  test::WriteBytes(d / "foreign.tga", bytes);
  pic.SaveToFile(d / "map.png");
  for (const char* f : {"foreign.tga", "map.png"}) {
    info = RunZolt({"info", d / f});
    ASSERT_EQ(info.status, 0) << info.err;
    EXPECT_NE(info.out.find("  sculpt map: 33 x 33 points"), std::string::npos) << info.out;
    EXPECT_EQ(info.out.find("decoding"), std::string::npos) << info.out;
  }
}

}  // namespace
}  // namespace zolt
