// `zolt picture IN -o OUT [--size WxH] [--filter NAME]`
#include <map>
#include <ostream>

#include "cli.h"
#include "cli_args.h"
#include "error.h"
#include "file_util.h"
#include "picture.h"

namespace zolt::cli {

namespace {

// Keys are lower case because CmdPicture lowers the user's name before the lookup. A std::map also
// keeps them sorted, which gives the error message its alphabetical list.
const std::map<std::string, ResampleFilter>& FilterNames() {
  static const std::map<std::string, ResampleFilter> names = {
      {"none", rfNone},         {"triangle", rfTriangle},     {"hermite", rfHermite}, {"bell", rfBell},
      {"bspline", rfBSpline},   {"lanczos3", rfLanczos3},     {"mitchell", rfMitchell}, {"nearest", rfNearest},
      {"linear", rfLinear},     {"fastlinear", rfFastLinear}, {"bilinear", rfBilinear}, {"bicubic", rfBicubic},
  };
  return names;
}

}  // namespace

// The whole command line is checked before the input is loaded, so a UsageError leaves the output
// unwritten.
int CmdPicture(const std::vector<std::string>& args, std::ostream& /*out*/, std::ostream& /*err*/) {
  ArgReader a(args);
  std::string in, out;
  int w = 0, h = 0;
  bool resize = false;
  ResampleFilter filter = rfLanczos3;
  while (!a.Done()) {
    if (a.Is("-o") || a.Is("--output")) {
      // A repeated -o replaces the earlier name, whereas a second input file is an error.
      out = a.Value("-o");
    } else if (a.Is("--size")) {
      ParseSize(a.Value("--size"), "--size", w, h);
      resize = true;
    } else if (a.Is("--filter")) {
      std::string name = LowerCase(a.Value("--filter"));
      auto it = FilterNames().find(name);
      if (it == FilterNames().end()) {
        std::string all;
        // The separator goes before each name but the first: "bell, bicubic, bilinear, ...".
        for (const auto& [n, f] : FilterNames()) all += (all.empty() ? "" : ", ") + n;
        throw UsageError("unknown filter \"" + name + "\" (one of: " + all + ")");
      }
      filter = it->second;
    } else {
      const std::string& p = a.Next();
      // A lone "-" has size 1 and so counts as a file name; "-x" is rejected as an option.
      if (p.size() > 1 && p[0] == '-') throw UsageError("unknown option " + p);
      if (!in.empty()) throw UsageError("picture takes one input file");
      in = p;
    }
  }
  if (in.empty()) throw UsageError("picture needs an input file");
  if (out.empty()) throw UsageError("picture needs an output file (-o OUT)");
  if (!IsPictureExt(ExtractFileExt(in)))
    throw UsageError("\"" + in + "\": not a picture extension (.tga .png .bmp .psd .jpg .jpeg)");
  if (!IsPictureExt(ExtractFileExt(out)))
    throw UsageError("\"" + out + "\": not a picture extension (.tga .png .bmp .psd .jpg .jpeg)");

  Picture pic;
  try {
    pic.LoadFromFile(in);
  } catch (const std::exception& e) {
    // The FileError of the file names it already ("NAME is empty").
    throw ZoltError(AboutFile(in, e));
  }
  // Stops before the resize and the save, so an empty input produces no output file.
  if (pic.Empty()) throw ZoltError(in + ": the picture is empty");
  // The filter matters only here: without --size the picture keeps its dimensions and --filter
  // changes nothing.
  if (resize) pic.Resample(w, h, filter);
  try {
    pic.SaveToFile(out);
  } catch (const std::exception& e) {
    throw ZoltError(out + ": " + e.what());
  }
  return kExitOk;
}

}  // namespace zolt::cli
