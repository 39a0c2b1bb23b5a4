/*
 * Carries the preferences between memory and a text key/value store and keeps their values in
 * range. One table pairs each stored field with its section and name; loading and saving both walk
 * it with a function object whose overload is picked by the field's type (int, bool, double or
 * string). Loading normalises after the walk, so bad stored numbers end in range, while saving
 * normalises before it, so the store receives corrected values. Parsing and the formatting of
 * doubles use charconv, so the locale has no effect.
 */
#include "settings.h"

#include <charconv>
#include <cmath>
#include <limits>

namespace zolt {

namespace {

// Calls f(section, name, field) for every stored setting, in table order.
template <class F>
void ForEachSetting(Settings& s, F&& f) {
  // The strings are the stored keys, spelling included: changing one leaves the value saved under
  // the old name unread. A line added here is both loaded and saved, provided Reader and Writer
  // have an overload for the field's type.
  f("Setup", "PreView Width", s.PreViewWidth);
  f("Setup", "Edit Scale Factor", s.EditScaleFactor);
  f("Setup", "Edit Scale Max", s.EditScaleMax);
  f("Setup", "Edit Scale Min", s.EditScaleMin);
  f("Setup", "View Level", s.ViewLevel);
  f("Setup", "View SL Level", s.ViewSlLevel);
  f("Setup", "Edit Level", s.EditLevel);
  f("Setup", "Pointer Size", s.PointerSize);
  f("Setup", "Auto Maximize", s.AutoMaximize);
  f("Setup", "Output text for DORVE", s.OutputTextForDorve);
  f("Setup", "Mesh Size Type", s.MeshSizeType);
  f("Setup", "File OverWrite", s.FileOverWrite);
  f("Setup", "PreView Pane Scale Factor", s.PreViewPaneScaleFactor);
  f("Setup", "Tga Size", s.TgaSize);
  f("Setup", "Sculpt Transparent", s.SculptTransparent);
  f("Setup", "Grid Radian", s.GridRadian);
  f("Setup", "Rearrange Type", s.RearrangeType);
  f("Setup", "Gauss Radius", s.GaussRadius);
  f("Setup", "Cube on Preview", s.CubeOnPreview);
  f("Setup", "Smart ScrollBar", s.SmartScrollBar);
  f("Setup", "ShowDirectionsDlg", s.ShowDirectionsDlg);
  f("Setup", "ManualTextureUpdate", s.ManualTextureUpdate);
  f("Setup", "HeightDataNormalized", s.HeightDataNormalized);
  f("Plate", "ScThickness0", s.OverallThickness);
  f("Plate", "ScThickness1", s.ReliefHeight);
  f("ZOLT", "Pen Type", s.PenType);
  f("ZOLT", "Pen Width 0", s.PenWidth[0]);
  f("ZOLT", "Pen Width 1", s.PenWidth[1]);
  f("ZOLT", "Pen Width 2", s.PenWidth[2]);
  f("ZOLT", "Pen Depth 0", s.PenDepth[0]);
  f("ZOLT", "Pen Depth 1", s.PenDepth[1]);
  f("ZOLT", "Pen Depth 2", s.PenDepth[2]);
  f("Setup", "Fixed Edge", s.FixedEdge);
  f("OldFile", "BaseFile", s.BaseFile);
  f("OldFile", "SclpFile", s.SclpFile);
  f("OldFile", "TxtrFile", s.TxtrFile);
  f("OldFile", "HighFile", s.HighFile);
  f("Collada", "Hard Angle", s.HardAngle);
  f("Collada", "Scale", s.Scale);
  f("Collada", "Optimize Mesh", s.OptimizeMesh);
  f("Collada", "Save OBJ2", s.SaveOBJ2);
  f("Collada", "Save LOD", s.SaveLOD);
  f("Collada", "Save Cube Phisics", s.SaveCubePhisics);
  f("Collada", "LOD Pixel Error", s.LodPixelError);
  f("Collada", "SL Names", s.SlNames);
  f("Collada", "Max LI", s.MaxLandImpact);
  f("Collada", "Save Normal Map", s.SaveNormalMap);
  f("Setup", "View Shaded", s.ViewShaded);
  f("Setup", "Simplified display", s.SimplifiedDisplay);
  f("Setup", "useDirect2D", s.UseDirect2D);
  f("Setup", "Maximized Window", s.MaximizedWindow);
  f("Sp3D", "FocalLength", s.FocalLength);
  f("Sp3D", "AroundTargetX", s.AroundTargetX);
  f("Sp3D", "AroundTargetY", s.AroundTargetY);
}

void IntRange(int& v, int lo, int hi) {
  if (v < lo) v = lo;
  if (v > hi) v = hi;
}

// A value that is not >= lo (NaN included) becomes lo.
void DoubleRange(double& v, double lo, double hi) {
  if (!(v >= lo)) v = lo;
  if (v > hi) v = hi;
}

// A value outside the set falls to 1, not to the nearest level: 3 gives 1, and so does 8.
void LevelRange(int& v) {
  if (v != 1 && v != 2 && v != 4) v = 1;
}

std::string Trim(const std::string& t) {
  std::size_t a = t.find_first_not_of(" \t\r\n");
  if (a == std::string::npos) return {};
  std::size_t b = t.find_last_not_of(" \t\r\n");
  return t.substr(a, b - a + 1);
}

}  // namespace

std::string FormatSettingDouble(double v) {
  char buf[64];
  auto r = std::to_chars(buf, buf + sizeof buf, v);  // shortest text that reads back exactly
  return std::string(buf, r.ptr);
}

std::optional<double> ParseSettingDouble(const std::string& text) {
  std::string t = Trim(text);
  if (t.empty()) return std::nullopt;
  double v = 0;
  auto r = std::from_chars(t.data(), t.data() + t.size(), v);
  // The number must fill the whole trimmed text: "1.5x" and "1,5" stop early and are refused. Text
  // such as "nan" does parse, and DoubleRange later turns it into the lower bound.
  if (r.ec != std::errc() || r.ptr != t.data() + t.size()) return std::nullopt;
  return v;
}

std::optional<long long> ParseSettingInt(const std::string& text) {
  std::string t = Trim(text);
  // from_chars takes a minus sign but no plus, so a leading plus is dropped first: "+5" reads as
  // 5. A lone "+" becomes empty and is refused below.
  if (!t.empty() && t[0] == '+') t.erase(0, 1);
  if (t.empty()) return std::nullopt;
  long long v = 0;
  auto r = std::from_chars(t.data(), t.data() + t.size(), v);
  if (r.ec != std::errc() || r.ptr != t.data() + t.size()) return std::nullopt;
  return v;
}

// Order matters in two places: GridRadian must be at least 1 before it divides, and both plate
// values must be in range before they are compared. Running this again on its own result changes
// nothing.
void NormalizeSettings(Settings& s) {
  // Wide enough for the pane's own initial width (337) and a wider drag.
  IntRange(s.PreViewWidth, 100, 1200);
  DoubleRange(s.EditScaleFactor, 1.0, 2.0);
  DoubleRange(s.EditScaleMax, 1530.0, 2677.5);
  DoubleRange(s.EditScaleMin, 255.0, 382.5);
  LevelRange(s.ViewLevel);
  IntRange(s.ViewSlLevel, -1, 3);
  LevelRange(s.EditLevel);
  IntRange(s.PointerSize, 1, 20);
  DoubleRange(s.PreViewPaneScaleFactor, 1.0, 2.0);
  if (s.TgaSize != 128) s.TgaSize = 64;
  IntRange(s.GridRadian, 1, 360);
  s.RotationStepAngle = 2 * std::numbers::pi / s.GridRadian;
  IntRange(s.RearrangeType, 0, 2);
  IntRange(s.MeshSizeType, 0, 1);
  DoubleRange(s.OverallThickness, 0.0, 2.0);
  DoubleRange(s.ReliefHeight, 0.0, 2.0);
  // Relief is raised and thickness left alone: thickness 0.5 with relief 0.2 becomes 0.5 and 0.5.
  // As thickness is at most 2 by now, relief stays within its own range.
  if (s.ReliefHeight < s.OverallThickness) s.ReliefHeight = s.OverallThickness;
  DoubleRange(s.GaussRadius, 0.0, 2.5);
  DoubleRange(s.HardAngle, 0.0, 180.0);
  DoubleRange(s.Scale, 1.0, 90.0);
  IntRange(s.OptimizeMesh, 0, 2);
  DoubleRange(s.LodPixelError, 0.1, 100.0);
  DoubleRange(s.MaxLandImpact, 0.0, 10000.0);
  IntRange(s.PenType, 0, 2);
  for (int& w : s.PenWidth) IntRange(w, 1, 128);
  IntRange(s.PenDepth[0], 0, 255);
  IntRange(s.PenDepth[1], -127, 127);
  IntRange(s.PenDepth[2], 0, 30);
  IntRange(s.FocalLength, 0, 5);
  IntRange(s.AroundTargetX, 0, 5);
  IntRange(s.AroundTargetY, 0, 5);
  s.GridSpacing = s.ViewGridStep != 0 ? s.ViewGridStep : 1.0;
}

// Keeps the spacing in step without a full normalisation; step 0 gives 1.0, so GridSpacing does
// not become zero.
void SetViewGridStep(Settings& s, int step) {
  s.ViewGridStep = step;
  s.GridSpacing = step != 0 ? step : 1.0;
}

void LoadSettings(Settings& s, SettingsStore& store) {
  struct Reader {
    SettingsStore& store;
    void operator()(const char* sec, const char* name, int& v) {
      // A number too large for int is dropped and v keeps its value, whereas one that fits but
      // breaks the setting's range is stored here and clamped afterwards: 5000 for the preview
      // width ends as 1200.
      if (auto t = store.Read(sec, name))
        if (auto n = ParseSettingInt(*t))
          if (*n >= std::numeric_limits<int>::min() && *n <= std::numeric_limits<int>::max())
            v = static_cast<int>(*n);
    }
    void operator()(const char* sec, const char* name, bool& v) {
      if (auto t = store.Read(sec, name))
        if (auto n = ParseSettingInt(*t)) v = *n != 0;
    }
    void operator()(const char* sec, const char* name, double& v) {
      if (auto t = store.Read(sec, name))
        if (auto d = ParseSettingDouble(*t)) v = *d;
    }
    void operator()(const char* sec, const char* name, std::string& v) {
      if (auto t = store.Read(sec, name)) v = *t;
    }
  };
  ForEachSetting(s, Reader{store});
  NormalizeSettings(s);
}

void SaveSettings(Settings& s, SettingsStore& store, bool maximized) {
  // Works on the caller's object, so out-of-range fields change in memory too, not just in the
  // store.
  NormalizeSettings(s);
  struct Writer {
    SettingsStore& store;
    bool maximized;
    void operator()(const char* sec, const char* name, int& v) { store.Write(sec, name, std::to_string(v)); }
    void operator()(const char* sec, const char* name, bool& v) {
      // Matched by the table's name string, so the two spellings must stay equal. The
      // MaximizedWindow field itself is not updated; just the stored text follows the argument.
      bool out = std::string(name) == "Maximized Window" ? maximized : v;
      store.Write(sec, name, out ? "1" : "0");
    }
    void operator()(const char* sec, const char* name, double& v) { store.Write(sec, name, FormatSettingDouble(v)); }
    void operator()(const char* sec, const char* name, std::string& v) { store.Write(sec, name, v); }
  };
  ForEachSetting(s, Writer{store, maximized});
}

}  // namespace zolt
