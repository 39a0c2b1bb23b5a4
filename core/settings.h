#pragma once
// The user's preferences, with the defaults of a first run.
//
// Stored by value name in sections "Setup", "Plate", "ZOLT", "OldFile",
// "Collada" and "Sp3D". The engine reads and writes them through the small
// key/value interface SettingsStore; the real store (QSettings, INI format)
// lives outside the engine.
#include <numbers>
#include <optional>
#include <string>

namespace zolt {

struct Settings {
  // "Setup"
  int PreViewWidth = 0;                 // "PreView Width" 100..1200
  double EditScaleFactor = 1.15;        // "Edit Scale Factor" 1..2
  double EditScaleMax = 2040.0;         // "Edit Scale Max" 1530..2677.5
  double EditScaleMin = 255.0;          // "Edit Scale Min" 255..382.5
  int ViewLevel = 1;                    // "View Level" 1, 2 or 4
  int ViewSlLevel = -1;                 // "View SL Level": a Second Life level 0..3 shown instead, -1 none
  int EditLevel = 2;                    // "Edit Level" 1, 2 or 4
  int PointerSize = 3;                  // "Pointer Size" 1..20
  bool AutoMaximize = true;             // "Auto Maximize"
  bool OutputTextForDorve = true;       // "Output text for DORVE"
  int MeshSizeType = 0;                 // "Mesh Size Type" 0..1
  bool FileOverWrite = false;           // "File OverWrite"
  double PreViewPaneScaleFactor = 1.2;  // "PreView Pane Scale Factor" 1..2
  int TgaSize = 64;                     // "Tga Size" 64 or 128
  bool SculptTransparent = true;        // "Sculpt Transparent"
  int GridRadian = 36;                  // "Grid Radian" 1..360
  int RearrangeType = 1;                // "Rearrange Type" 0..2
  double GaussRadius = 1.5;             // "Gauss Radius" 0..2.5
  bool CubeOnPreview = false;           // "Cube on Preview"
  bool SmartScrollBar = true;           // "Smart ScrollBar"
  bool ShowDirectionsDlg = true;        // "ShowDirectionsDlg"
  bool ManualTextureUpdate = true;      // "ManualTextureUpdate"
  bool HeightDataNormalized = true;     // "HeightDataNormalized"
  // "Plate"
  double OverallThickness = 0.1;        // "ScThickness0" 0..2
  double ReliefHeight = 0.2;            // "ScThickness1" 0..2, >= OverallThickness
  // "ZOLT"
  int PenType = 1;                      // "Pen Type" 0..2
  int PenWidth[3] = {8, 8, 8};          // "Pen Width 0".."Pen Width 2", 1..128
  int PenDepth[3] = {255, 10, 30};      // "Pen Depth 0" 0..255, "1" -127..127, "2" 0..30
  // "Setup"
  bool FixedEdge = true;                // "Fixed Edge"
  // "OldFile"
  std::string BaseFile, SclpFile, TxtrFile, HighFile;
  // "Collada"
  double HardAngle = 75.0;              // "Hard Angle" 0..180
  double Scale = 1.0;                   // "Scale" 1..90
  int OptimizeMesh = 1;                 // "Optimize Mesh" 0..2
  bool SaveOBJ2 = false;                // "Save OBJ2"
  bool SaveLOD = true;                  // "Save LOD"
  bool SaveCubePhisics = true;          // "Save Cube Phisics"
  double LodPixelError = 1.0;           // "LOD Pixel Error" 0.1..100: screen error of the lower levels
  bool SlNames = false;                 // "SL Names": NAME, NAME_LOD2 .. NAME_PHYS for the uploader
  double MaxLandImpact = 0;             // "Max LI" 0..10000: download weight budget, 0 none
  bool SaveNormalMap = false;           // "Save Normal Map": NAME-nm.png beside the texture
  bool ViewShaded = false;              // "View Shaded" (Setup): the preview lit
  // "Setup"
  bool SimplifiedDisplay = false;       // "Simplified display"
  bool UseDirect2D = false;             // "useDirect2D"
  bool MaximizedWindow = false;         // "Maximized Window"
  // "Sp3D" (stored and restored only)
  int FocalLength = 1;
  int AroundTargetX = 3;
  int AroundTargetY = 4;

  // Not stored: the View Grid step (0 none, 1, 4 or 8), set by View > Grid.
  int ViewGridStep = 0;
  // Derived values, recomputed by NormalizeSettings.
  double RotationStepAngle = 2 * std::numbers::pi / 36;  // 2 pi / GridRadian
  double GridSpacing = 1.0;  // ViewGridStep when non-zero, else 1
};

// Key/value access to the persistent store. Values travel as text:
// integers and booleans as decimal ("0"/"1" for booleans), doubles as text
// with "." that reads back to the same double, strings as they are.
class SettingsStore {
 public:
  virtual ~SettingsStore() = default;
  virtual std::optional<std::string> Read(const std::string& section, const std::string& name) = 0;
  virtual void Write(const std::string& section, const std::string& name, const std::string& value) = 0;
};

// Forces every value into its range (silently) and recomputes the derived values.
void NormalizeSettings(Settings& s);
// View > Grid: the grid step (0 none, 1, 4 or 8) and the spacing it gives,
// nothing else.
void SetViewGridStep(Settings& s, int step);
// Reads every value in table order; an absent or unreadable value keeps the
// in-memory value. Then normalises.
void LoadSettings(Settings& s, SettingsStore& store);
// Normalises, then writes every value in table order; "Maximized Window"
// comes from the argument.
void SaveSettings(Settings& s, SettingsStore& store, bool maximized);

// Text forms used by the stores (locale independent).
std::string FormatSettingDouble(double v);
std::optional<double> ParseSettingDouble(const std::string& text);
std::optional<long long> ParseSettingInt(const std::string& text);

}  // namespace zolt
