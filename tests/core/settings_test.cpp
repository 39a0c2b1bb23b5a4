/*
 * Loads and saves settings through an in-memory store and checks what happens to missing,
 * unreadable and out-of-range values. Loading overlays the stored values on the Settings object
 * and then forces ranges and derives values such as RotationStepAngle and GridSpacing. What the
 * object held before the load therefore matters wherever the store has no usable value.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>

#include "memory_settings_store.h"
#include "settings.h"

namespace zolt {
namespace {

TEST(Settings, FirstRunHasDefaults) {
  Settings s;
  MemorySettingsStore store;
  LoadSettings(s, store);
  EXPECT_EQ(s.PreViewWidth, 100);  // normalised from 0
  EXPECT_EQ(s.TgaSize, 64);
  EXPECT_EQ(s.EditLevel, 2);
  EXPECT_DOUBLE_EQ(s.OverallThickness, 0.1);
  EXPECT_DOUBLE_EQ(s.ReliefHeight, 0.2);
  EXPECT_EQ(s.PenDepth[0], 255);
  EXPECT_TRUE(s.AutoMaximize);
  EXPECT_FALSE(s.FileOverWrite);
  // 36 steps make a full turn, so one step is 10 degrees.
  EXPECT_DOUBLE_EQ(s.RotationStepAngle, 2 * std::numbers::pi / 36);
  EXPECT_DOUBLE_EQ(s.GridSpacing, 1.0);
}

TEST(Settings, RangesAreForcedOnLoad) {
  MemorySettingsStore store;
  store.Write("Plate", "ScThickness0", "1.5");
  store.Write("Plate", "ScThickness1", "0.5");
  store.Write("Setup", "Tga Size", "100");
  store.Write("ZOLT", "Pen Depth 1", "-200");
  store.Write("ZOLT", "Pen Depth 2", "50");
  store.Write("Setup", "Grid Radian", "0");
  store.Write("Setup", "View Level", "3");
  store.Write("Setup", "View SL Level", "4");
  store.Write("Setup", "Edit Scale Min", "nan");
  store.Write("Collada", "Hard Angle", "500");
  Settings s;
  LoadSettings(s, store);
  EXPECT_DOUBLE_EQ(s.OverallThickness, 1.5);
  // The stored 0.5 is below the thickness of 1.5 and is raised to it: the relief is not left lower
  // than OverallThickness.
  EXPECT_DOUBLE_EQ(s.ReliefHeight, 1.5);
  EXPECT_EQ(s.TgaSize, 64);
  EXPECT_EQ(s.PenDepth[1], -127);
  EXPECT_EQ(s.PenDepth[2], 30);
  // GridRadian divides the full turn, so 0 must become 1 before the step angle is worked out: 2 pi
  // / 1.
  EXPECT_EQ(s.GridRadian, 1);
  EXPECT_DOUBLE_EQ(s.RotationStepAngle, 2 * std::numbers::pi);
  EXPECT_EQ(s.ViewLevel, 1);
  EXPECT_EQ(s.ViewSlLevel, 3);
  // A stored "nan" must not get through, as later comparisons with it would all be false.
  EXPECT_DOUBLE_EQ(s.EditScaleMin, 255.0);
  EXPECT_DOUBLE_EQ(s.HardAngle, 180.0);

  store.Write("Setup", "Tga Size", "128");
  store.Write("Setup", "Grid Radian", "360");
  // The second load goes into the same object, so the derived angle must be worked out afresh: 2
  // pi / 360 is one degree.
  LoadSettings(s, store);
  EXPECT_EQ(s.TgaSize, 128);
  EXPECT_DOUBLE_EQ(s.RotationStepAngle, std::numbers::pi / 180);

  // The preview pane keeps a width dragged beyond its initial 337 pixels.
  for (auto [stored, kept] : {std::pair{"337", 337}, std::pair{"99", 100}, std::pair{"5000", 1200}}) {
    store.Write("Setup", "PreView Width", stored);
    LoadSettings(s, store);
    EXPECT_EQ(s.PreViewWidth, kept) << stored;
  }
}

TEST(Settings, ViewGridStepChangesOnlyTheGrid) {
  Settings s;
  s.PreViewWidth = 5000;  // out of range: left alone all the same
  s.GridRadian = 0;
  // 0 follows 4 so that a spacing left over from the earlier step would show; step 0 means a
  // spacing of 1.0.
  for (int step : {4, 0, 8, 1}) {
    SetViewGridStep(s, step);
    EXPECT_EQ(s.ViewGridStep, step);
    EXPECT_DOUBLE_EQ(s.GridSpacing, step != 0 ? step : 1.0);
  }
  EXPECT_EQ(s.PreViewWidth, 5000);
  EXPECT_EQ(s.GridRadian, 0);
}

TEST(Settings, UnreadableValueKeepsMemoryValue) {
  MemorySettingsStore store;
  store.Write("Setup", "Pointer Size", "big");
  // A decimal comma is not accepted here, unlike in ParseNumber, so the default 0.1 stays.
  store.Write("Plate", "ScThickness0", "0,3");
  store.Write("Setup", "Auto Maximize", "yes");
  Settings s;
  s.PointerSize = 6;
  LoadSettings(s, store);
  EXPECT_EQ(s.PointerSize, 6);
  EXPECT_DOUBLE_EQ(s.OverallThickness, 0.1);
  EXPECT_TRUE(s.AutoMaximize);
}

TEST(Settings, BooleansReadAsIntegersAndWriteAsDigits) {
  MemorySettingsStore store;
  store.Write("Setup", "File OverWrite", "1");
  store.Write("Setup", "Sculpt Transparent", "0");
  // Any non-zero integer reads as true, but the save writes "1", so the 7 does not survive.
  store.Write("Setup", "Auto Maximize", "7");
  Settings s;
  LoadSettings(s, store);
  EXPECT_TRUE(s.FileOverWrite);
  EXPECT_FALSE(s.SculptTransparent);
  EXPECT_TRUE(s.AutoMaximize);
  SaveSettings(s, store, false);
  EXPECT_EQ(store.Read("Setup", "Auto Maximize").value(), "1");
  EXPECT_EQ(store.Read("Setup", "Sculpt Transparent").value(), "0");
}

TEST(Settings, MaximizedComesFromTheArgument) {
  MemorySettingsStore store;
  Settings s;
  // The field and the argument are opposites in both halves, so a save that used the field would
  // fail.
  s.MaximizedWindow = false;
  SaveSettings(s, store, true);
  EXPECT_EQ(store.Read("Setup", "Maximized Window").value(), "1");
  s.MaximizedWindow = true;
  SaveSettings(s, store, false);
  EXPECT_EQ(store.Read("Setup", "Maximized Window").value(), "0");
}

TEST(Settings, DoublesRoundTripExactly) {
  MemorySettingsStore store;
  Settings s;
  // The sum is 0.30000000000000004, which needs 17 significant digits. It stays below
  // ReliefHeight's 0.333..., so the range rule on loading leaves both alone.
  s.OverallThickness = 0.1 + 0.2;  // not a short decimal
  s.ReliefHeight = 1.0 / 3.0;
  // The double just below 2.5; writing too few digits would turn it into 2.5.
  s.GaussRadius = 2.4999999999999996;
  s.BaseFile = "/home/u/pics/flower, one.jpg";
  SaveSettings(s, store, false);
  EXPECT_EQ(store.Read("Plate", "ScThickness1").value().find(','), std::string::npos);
  Settings t;
  LoadSettings(t, store);
  // EXPECT_EQ rather than EXPECT_DOUBLE_EQ, because the latter would let a difference of a few
  // last bits pass.
  EXPECT_EQ(t.OverallThickness, s.OverallThickness);
  EXPECT_EQ(t.ReliefHeight, s.ReliefHeight);
  EXPECT_EQ(t.GaussRadius, s.GaussRadius);
  EXPECT_EQ(t.BaseFile, s.BaseFile);
  // Adding or removing a stored setting means changing this count.
  EXPECT_EQ(store.values.size(), 54u);  // every stored setting was written
}

TEST(Settings, GridSpacingFollowsViewGrid) {
  Settings s;
  s.ViewGridStep = 4;
  NormalizeSettings(s);
  EXPECT_DOUBLE_EQ(s.GridSpacing, 4.0);
  s.ViewGridStep = 0;
  NormalizeSettings(s);
  EXPECT_DOUBLE_EQ(s.GridSpacing, 1.0);
}

}  // namespace
}  // namespace zolt
