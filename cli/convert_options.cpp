/*
 * Turns the arguments of a conversion into a ConvertOptions and later lays the settings among them
 * over a Settings object. ParseConvertOptions walks the arguments once and checks number ranges
 * and names as it reads them, so a wrong command line ends in a UsageError before any conversion
 * starts. Most settings stay empty optionals until their option appears. ApplySettingsOptions
 * relies on this: it copies the values that are present and leaves the user's saved ones alone, so
 * the caller loads the saved settings first.
 */
#include "convert_options.h"

#include "cli.h"
#include "cli_args.h"
#include "file_util.h"
#include "grid_rule.h"
#include "picture.h"

namespace zolt::cli {

namespace {

// Case does not matter for matching, but the error quotes the text as typed. "normal" gives
// ntSphere, the type the converter also falls back to when --type is absent.
ProjectType ParseType(const std::string& text) {
  const std::string t = LowerCase(text);
  if (t == "normal") return ntSphere;
  if (t == "plane") return ntPlane1;
  if (t == "plane-border") return ntPlane2;
  if (t == "half-sphere") return ntHSpher;
  if (t == "half-cylinder") return ntHCylin;
  throw UsageError("option --type expects normal, plane, plane-border, half-sphere or half-cylinder, not \"" +
                   text + "\"");
}

// Doubling from 8 visits 8, 16, 32, 64, 128 and 256, so 48 is refused although it lies in range.
bool IsNewProjectCells(int n) {
  for (int c = 8; c <= 256; c *= 2)
    if (n == c) return true;
  return false;
}

double Thickness(const std::string& text, const std::string& option) {
  double v = ParseDoubleOption(text, option);
  // Written as a negated range test so that a NaN, for which both comparisons are false, is
  // refused too; v < 0.0 || v > 2.0 would let it through. The other decimal options below use the
  // same form.
  if (!(v >= 0.0 && v <= 2.0)) throw UsageError("option " + option + " expects a number from 0 to 2");
  return v;
}

}  // namespace

std::string FolderFormatList() {
  std::string list;
  const std::size_t n = sizeof kFolderFormats / sizeof kFolderFormats[0];
  // The first entry is tested before the last, so a list of one would get no " or ". The six
  // present entries give "tga, png, obj, dae, glb or txt".
  for (std::size_t k = 0; k < n; ++k) list += (k == 0 ? "" : k + 1 == n ? " or " : ", ") + std::string(kFolderFormats[k]);
  return list;
}

// Each branch first matches the option, which advances the reader, and then takes its value, so
// Value must directly follow its Is. A repeated option overwrites the earlier one, and of an
// opposing pair such as --lod and --no-lod the last one wins; only inputs accumulate.
ConvertOptions ParseConvertOptions(const std::vector<std::string>& args) {
  ConvertOptions o;
  ArgReader a(args);
  while (!a.Done()) {
    if (a.Is("-o") || a.Is("--output")) {
      o.out = a.Value("-o");
    } else if (a.Flag("--sculpt-map")) {
      o.role = PictureRole::SculptMap;
    } else if (a.Flag("--picture")) {
      o.role = PictureRole::BasePicture;
    } else if (a.Is("--type")) {
      o.type = ParseType(a.Value("--type"));
    } else if (a.Is("--cells")) {
      int w = 0, h = 0;
      ParseSize(a.Value("--cells"), "--cells", w, h);
      // Checked before the grid rule, which also bounds the product in the message below: at most
      // 256 * 256 = 65536, far from overflowing an int.
      if (!IsNewProjectCells(w) || !IsNewProjectCells(h))
        throw UsageError("option --cells expects WxH with each of 8, 16, 32, 64, 128 or 256 cells");
      // New Project's rule: every sculpt map of the grid has 1024 cells.
      if (!GridSizeAllowed(w, h, false))
        throw UsageError("option --cells: " + std::to_string(w) + "x" + std::to_string(h) + " is " +
                         std::to_string(w * h) + " cells. " + GridSizeRule(false));
      // Both counts are set together, and other code tests cellsI alone to learn whether --cells
      // was given. They count cells; the converter adds one to each when it makes the project, so
      // 32 becomes 33.
      o.cellsI = w;
      o.cellsJ = h;
    } else if (a.Is("--overall-thickness")) {
      o.overallThickness = Thickness(a.Value("--overall-thickness"), "--overall-thickness");
    } else if (a.Is("--relief-height")) {
      o.reliefHeight = Thickness(a.Value("--relief-height"), "--relief-height");
    } else if (a.Is("--height-data")) {
      o.heightData = a.Value("--height-data");
      // The lower-cased extension serves the check alone; the file name keeps its case.
      const std::string e = LowerCase(ExtractFileExt(o.heightData));
      if (e != ".raw" && !IsPictureExt(e))
        throw UsageError("option --height-data expects a picture or a .raw file");
    } else if (a.Flag("--flip")) {
      // Only recorded here: the converter flips before it wraps, whatever the order on the command
      // line.
      o.flip = true;
    } else if (a.Flag("--wrap")) {
      o.wrap = true;
    } else if (a.Is("--texture")) {
      o.texture = a.Value("--texture");
    } else if (a.Is("--texture-out")) {
      o.textureOut = a.Value("--texture-out");
      const std::string e = LowerCase(ExtractFileExt(o.textureOut));
      if (e != ".png" && e != ".tga") throw UsageError("option --texture-out expects a .png or .tga name");
    } else if (a.Is("--tga-size")) {
      int v = ParseIntOption(a.Value("--tga-size"), "--tga-size");
      if (v != 64 && v != 128) throw UsageError("option --tga-size expects 64 or 128");
      o.tgaSize = v;
    } else if (a.Flag("--auto-maximize")) {
      o.autoMaximize = true;
    } else if (a.Flag("--no-auto-maximize")) {
      // Stores a present false, which differs from an empty optional: it turns off a saved setting
      // that is on.
      o.autoMaximize = false;
    } else if (a.Flag("--transparent")) {
      o.transparent = true;
    } else if (a.Flag("--opaque")) {
      o.transparent = false;
    } else if (a.Flag("--dorve")) {
      o.dorve = true;
    } else if (a.Flag("--no-dorve")) {
      o.dorve = false;
    } else if (a.Flag("--overwrite")) {
      o.overwrite = true;
    } else if (a.Flag("--lod")) {
      o.lod = true;
    } else if (a.Flag("--no-lod")) {
      o.lod = false;
    } else if (a.Flag("--physics")) {
      o.physics = true;
    } else if (a.Flag("--no-physics")) {
      o.physics = false;
    } else if (a.Flag("--obj-beside")) {
      o.objBeside = true;
    } else if (a.Is("--optimize")) {
      int v = ParseIntOption(a.Value("--optimize"), "--optimize");
      if (v < 0 || v > 2) throw UsageError("option --optimize expects 0, 1 or 2");
      o.optimize = v;
    } else if (a.Is("--hard-angle")) {
      double v = ParseDoubleOption(a.Value("--hard-angle"), "--hard-angle");
      if (!(v >= 0.0 && v <= 180.0)) throw UsageError("option --hard-angle expects degrees from 0 to 180");
      o.hardAngle = v;
    } else if (a.Is("--scale")) {
      double v = ParseDoubleOption(a.Value("--scale"), "--scale");
      if (!(v >= 1.0 && v <= 90.0)) throw UsageError("option --scale expects a number from 1 to 90");
      o.scale = v;
    } else if (a.Is("--lod-error")) {
      double v = ParseDoubleOption(a.Value("--lod-error"), "--lod-error");
      if (!(v >= 0.1 && v <= 100.0)) throw UsageError("option --lod-error expects pixels from 0.1 to 100");
      o.lodError = v;
    } else if (a.Is("--max-li")) {
      double v = ParseDoubleOption(a.Value("--max-li"), "--max-li");
      if (!(v > 0.0 && v <= 10000.0)) throw UsageError("option --max-li expects a number above 0, up to 10000");
      o.maxLi = v;
    } else if (a.Flag("--sl-names")) {
      o.slNames = true;
    } else if (a.Flag("--normal-map")) {
      o.normalMap = true;
    } else if (a.Flag("--no-normal-map")) {
      o.normalMap = false;
    } else if (a.Is("--format")) {
      // An empty value matches no known format and is refused, so an empty o.format later means
      // that --format was not given.
      o.format = LowerCase(a.Value("--format"));
      bool known = false;
      for (const char* f : kFolderFormats) known = known || o.format == f;
      if (!known) throw UsageError("option --format expects " + FolderFormatList() + ", not \"" + o.format + "\"");
    } else if (a.Is("--jobs")) {
      const int v = ParseIntOption(a.Value("--jobs"), "--jobs");
      // At least 1 keeps the batch's thread count meaningful. More jobs than cores are accepted:
      // 16 running jobs on 8 cores leave each conversion one thread.
      if (v < 1 || v > 256) throw UsageError("option --jobs expects a number from 1 to 256");
      o.jobs = v;
    } else {
      const std::string& p = a.Next();
      // A lone "-" passes as an input name. A file whose name starts with a dash can be given as
      // "./-name".
      if (p.size() > 1 && p[0] == '-') throw UsageError("unknown option " + p);
      o.inputs.push_back(p);
    }
  }
  // Tested after the loop because inputs and options may come in any order. The batch code reads
  // the last character of the output name and needs it non-empty.
  if (o.inputs.empty()) throw UsageError("convert needs an input file");
  if (o.out.empty()) throw UsageError("convert needs an output file (-o OUT) or folder (-o FOLDER/)");
  o.in = o.inputs.front();
  return o;
}

void ApplySettingsOptions(const ConvertOptions& o, Settings& s) {
  // Each condition asks whether the option was given, not what it holds, so --opaque still writes
  // its false.
  if (o.tgaSize) s.TgaSize = *o.tgaSize;
  if (o.autoMaximize) s.AutoMaximize = *o.autoMaximize;
  if (o.transparent) s.SculptTransparent = *o.transparent;
  if (o.dorve) s.OutputTextForDorve = *o.dorve;
  if (o.overwrite) s.FileOverWrite = *o.overwrite;
  if (o.lod) s.SaveLOD = *o.lod;
  if (o.physics) s.SaveCubePhisics = *o.physics;
  if (o.objBeside) s.SaveOBJ2 = *o.objBeside;
  if (o.optimize) s.OptimizeMesh = *o.optimize;
  if (o.hardAngle) s.HardAngle = *o.hardAngle;
  if (o.scale) s.Scale = *o.scale;
  if (o.lodError) s.LodPixelError = *o.lodError;
  if (o.maxLi) s.MaxLandImpact = *o.maxLi;
  if (o.slNames) s.SlNames = *o.slNames;
  if (o.normalMap) s.SaveNormalMap = *o.normalMap;
  // The thickness takes the exact values given; the relief height is then
  // raised to the overall thickness when below it, as the settings are.
  if (o.overallThickness) s.OverallThickness = *o.overallThickness;
  if (o.reliefHeight) s.ReliefHeight = *o.reliefHeight;
  // Must come after both thickness assignments, since it compares them: a saved relief height of
  // 0.5 with --overall-thickness 1 ends as 1. It also runs when no option was given.
  NormalizeSettings(s);
}

}  // namespace zolt::cli
