// A sculpt map saved with Auto Maximize states the prim size that gives its
// box back its proportions, and is read back in them.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "prim_size.h"
#include "relief_test_util.h"
#include "sculpt_map_reader.h"
#include "sculpt_map_writer.h"
#include "test_util.h"

namespace zolt::test {
namespace {

TEST_F(ReliefEditorTest, EveryTypeStatesItsPrimSizeInTgaAndPng) {
  const ProjectType types[] = {ntSphere, ntPlane1, ntPlane2, ntHSpher, ntHCylin};
  TempDir dir;
  doc->settings.AutoMaximize = true;
  doc->settings.FileOverWrite = true;
  doc->sizeFactor = {2, 1, 0.5};
  FillPattern(Layer(0));
  FillPattern(Layer(1), 40);
  for (ProjectType t : types)
    for (const char* ext : {".tga", ".png"}) {
      SCOPED_TRACE(std::string(ZoltTypeName(t)) + ext);
      Start(t, 33, 33);
      // The size from the formula: half the points' box times the object size, at least 1 cm.
      Vec3 lo{2, 2, 2}, hi{-2, -2, -2}, size{};
      for (int i = 0; i < 33; ++i)
        for (int j = 0; j < 33; ++j)
          for (int k = 0; k < 3; ++k) lo[k] = std::min(lo[k], P(i, j)[k]), hi[k] = std::max(hi[k], P(i, j)[k]);
      for (int k = 0; k < 3; ++k) size[k] = std::max(0.01, (hi[k] - lo[k]) / 2 * doc->sizeFactor[k]);
      std::string name = dir / (std::string("map") + ext);
      const SaveReport r = SaveSculptMap(*doc, name);
      ASSERT_TRUE(r.ok()) << r.FailureText();
      ASSERT_EQ(r.notes.size(), 1u);
      EXPECT_EQ(r.notes[0], "Set the prim size in Second Life to " + PrimSizeText(size) + ".");

      const SculptMapInfo info = ProbeSculptMap(name);
      ASSERT_TRUE(info.primSize.has_value());
      for (int k = 0; k < 3; ++k) EXPECT_NEAR((*info.primSize)[k], size[k], 5e-7) << k;

      auto back = NewDocument();
      ImportResult ir;
      ASSERT_NO_THROW(ir = ImportSculptMap(*back, name, -1));
      // The box read back: the longest side spans -1..1, the others their share.
      const double longest = std::max({size[0], size[1], size[2]});
      Vec3 blo{2, 2, 2}, bhi{-2, -2, -2};
      for (int i = 0; i < 33; ++i)
        for (int j = 0; j < 33; ++j)
          for (int k = 0; k < 3; ++k)
            blo[k] = std::min(blo[k], back->grid.P(i, j)[k]), bhi[k] = std::max(bhi[k], back->grid.P(i, j)[k]);
      for (int k = 0; k < 3; ++k) EXPECT_NEAR((bhi[k] - blo[k]) / 2, size[k] / longest, 1e-6) << k;
    }
}

// Without Auto Maximize the map spans the fixed range: no size, no note.
TEST_F(ReliefEditorTest, FixedRangeMapsStateNoPrimSize) {
  TempDir dir;
  doc->settings.AutoMaximize = false;
  Start(ntSphere, 33, 33);
  for (const char* ext : {".tga", ".png"}) {
    std::string name = dir / (std::string("fixed") + ext);
    const SaveReport r = SaveSculptMap(*doc, name);
    ASSERT_TRUE(r.ok()) << r.FailureText();
    EXPECT_TRUE(r.notes.empty());
    EXPECT_FALSE(ProbeSculptMap(name).primSize.has_value()) << ext;
  }
}

}  // namespace
}  // namespace zolt::test
