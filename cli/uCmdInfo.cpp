// `zolt info FILE...`: what a file is.
#include <ostream>

#include "uCli.h"
#include "uError.h"
#include "uFileUtil.h"
#include "uProject.h"
#include "uProjectText.h"
#include "uSculptImport.h"
#include "uVCLBitmapEx.h"

namespace zolt::cli {

namespace {

std::string FormatName(const std::string& ext) {
  const std::string e = LowerCase(ext);
  if (e == ".tga") return "TGA";
  if (e == ".png") return "PNG";
  if (e == ".bmp") return "BMP";
  if (e == ".psd") return "PSD";
  if (e == ".jpg" || e == ".jpeg") return "JPEG";
  return "";
}

void PictureInfo(const std::string& name, const std::string& format, std::ostream& out) {
  TVCLBitmapEx pic;
  try {
    pic.LoadFromFile(name);
  } catch (const std::exception& e) {
    throw ZoltError(name + ": " + e.what());
  }
  if (pic.Empty()) throw ZoltError(name + ": the picture is empty");
  out << name << "\n";
  out << "  format: " << format << "\n";
  out << "  size: " << pic.Width() << " x " << pic.Height() << "\n";
  out << "  alpha: " << (pic.AlphaDefined ? "yes" : "no") << "\n";
  out << "  author: " << pic.Author << "\n";
}

const char* TypeName(TScType t) {
  switch (t) {
    case SCTYPE_SPHERE: return "sphere";
    case SCTYPE_TORUS: return "torus";
    case SCTYPE_PLANE: return "plane";
    case SCTYPE_CYLINDER: return "cylinder";
  }
  return "?";
}

// The sculpt map reading of a picture that a sculpted prim can be loaded from.
void SculptMapLines(const std::string& name, std::ostream& out) {
  SculptMapInfo info = ProbeSculptMap(name);
  if (!info.ok) {
    // The reason names the file, which heads this block already.
    std::string why = info.error;
    if (why.rfind(name + ": ", 0) == 0) why.erase(0, name.size() + 2);
    out << "  sculpt map: no (" << why << ")\n";
    return;
  }
  out << "  sculpt map: " << info.pointsI << " x " << info.pointsJ << " points, block size " << info.blockSize
      << ", stitching " << TypeName(info.type) << "\n";
  // TGA maps of earlier versions are read with x and y swapped and all three
  // axes negated, as those versions read them; ours carry a marker.
  if (info.zoltTga)
    out << "  sculpt map decoding: "
        << (info.swappedAxes ? "earlier version: axes swapped" : "written by this version") << "\n";
}

// A project text: its kind and grid size, read as the editor would read it.
void ProjectTextInfo(const std::string& name, std::ostream& out) {
  std::string why;
  const int kind = DetectProjectText(name, &why);
  if (kind == 0) throw ZoltError(name + ": not a project text (" + why + ")");
  const TZoltType type = static_cast<TZoltType>(kind);  // the kinds number the project types
  auto doc = NewDocument();
  ZoltProject project(*doc);
  project.Activate(type);
  if (ImportProjectText(project.Active(), kind, name, doc->grid, &why) != 0) throw ZoltError(name + ": " + why);
  out << name << "\n";
  out << "  project text: " << ZoltTypeName(type) << "\n";
  out << "  size: " << doc->grid.CPMaxI << " x " << doc->grid.CPMaxJ << " points ("
      << doc->grid.CPMaxI - 1 << " x " << doc->grid.CPMaxJ - 1 << " cells)\n";
}

}  // namespace

int CmdInfo(const std::vector<std::string>& args, std::ostream& out, std::ostream& /*err*/) {
  if (args.empty()) throw UsageError("info needs at least one file");
  for (const std::string& a : args)
    if (a.size() > 1 && a[0] == '-') throw UsageError("unknown option " + a);
  for (const std::string& name : args) {
    const std::string format = FormatName(ExtractFileExt(name));
    const bool text = LowerCase(ExtractFileExt(name)) == ".txt";
    if (format.empty() && !text) throw ZoltError(name + ": unknown file type (by its extension)");
    if (!FileExists(name)) throw ZoltError(name + ": no such file");
    if (text) {
      ProjectTextInfo(name, out);
      continue;
    }
    PictureInfo(name, format, out);
    if (format == "TGA" || format == "PNG" || format == "BMP") SculptMapLines(name, out);
  }
  return kExitOk;
}

}  // namespace zolt::cli
