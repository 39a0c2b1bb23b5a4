#pragma once
// The options of `zolt convert`, parsed into named values.
#include <optional>
#include <string>
#include <vector>

#include "settings.h"
#include "project_type.h"

namespace zolt::cli {

// How a picture input is read: as a sculpt map, or as a base picture that
// starts a new project. Automatic: a .tga, .png or .bmp of a sculpt map size
// is a sculpt map unless a project option is given; anything else a picture.
enum class PictureRole { Automatic, SculptMap, BasePicture };

struct ConvertOptions {
  std::string in;                  // the input being converted
  std::string out;
  std::vector<std::string> inputs;  // every input given, in order (in is one of them)
  std::string format;               // --format: what an output folder receives (tga png obj dae glb txt)
  std::optional<int> jobs;          // --jobs N: conversions at once into an output folder
  PictureRole role = PictureRole::Automatic;

  // New Project
  std::optional<ProjectType> type;  // --type
  std::optional<int> cellsI;       // --cells WxH
  std::optional<int> cellsJ;
  std::optional<double> overallThickness;  // --overall-thickness
  std::optional<double> reliefHeight;      // --relief-height
  // Steps after loading
  std::string heightData;          // --height-data
  bool flip = false;               // --flip
  bool wrap = false;               // --wrap
  std::string texture;             // --texture
  std::string textureOut;          // --texture-out

  // Sculpt map settings
  std::optional<int> tgaSize;
  std::optional<bool> autoMaximize;
  std::optional<bool> transparent;
  std::optional<bool> dorve;
  std::optional<bool> overwrite;
  // Collada settings
  std::optional<bool> lod;
  std::optional<bool> physics;
  std::optional<bool> objBeside;
  std::optional<int> optimize;
  std::optional<double> hardAngle;
  std::optional<double> scale;
  // The Second Life levels: the pixel error, a download weight budget, the uploader's names
  std::optional<double> lodError;
  std::optional<double> maxLi;
  std::optional<bool> slNames;
  // NAME-nm.png beside the set, the normal texture in the glTF levels
  std::optional<bool> normalMap;

  // Whether an option that only a new project uses was given.
  bool HasProjectOptions() const {
    return type || cellsI || overallThickness || reliefHeight || heightData.size() || flip || wrap;
  }
};

// The kinds of file an output folder can receive (--format), the first the default.
inline constexpr const char* kFolderFormats[] = {"tga", "png", "obj", "dae", "glb", "txt"};
// "tga, png, obj, dae or txt".
std::string FolderFormatList();

// Throws UsageError for a wrong command line.
ConvertOptions ParseConvertOptions(const std::vector<std::string>& args);
// Applies the settings options on top of s, then normalises s.
void ApplySettingsOptions(const ConvertOptions& o, Settings& s);

}  // namespace zolt::cli
