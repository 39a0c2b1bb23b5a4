// `zolt info [--json [--sl-lod N]] FILE...`: what each file is.
//
// Every file given is described, one after the other; a file that cannot be
// read is reported on the error stream (and, with --json, as an object with
// an "error" field) and the others are still described. The exit status is 1
// when any file failed.
#include <charconv>
#include <cstdio>
#include <nlohmann/json.hpp>
#include <new>
#include <optional>
#include <ostream>

#include "cli.h"
#include "cli_args.h"
#include "error.h"
#include "file_util.h"
#include "picture_probe.h"
#include "project.h"
#include "project_text.h"
#include "sculpt_map_reader.h"
#include "second_life_lod.h"
#include "sl_mesh_set.h"
#include "picture.h"
#include "prim_size.h"

namespace zolt::cli {

namespace {

using Json = nlohmann::ordered_json;

std::string FormatName(const std::string& ext) {
  const std::string e = LowerCase(ext);
  if (e == ".tga") return "TGA";
  if (e == ".png") return "PNG";
  if (e == ".bmp") return "BMP";
  if (e == ".psd") return "PSD";
  if (e == ".jpg" || e == ".jpeg") return "JPEG";
  return "";
}

const char* TypeName(StitchType t) {
  switch (t) {
    case stitchSphere: return "sphere";
    case stitchTorus: return "torus";
    case stitchPlane: return "plane";
    case stitchCylinder: return "cylinder";
  }
  return "?";
}

// Everything `info` tells of one file, for the text and the JSON alike.
struct FileInfo {
  std::string name;
  // A picture:
  std::string format;
  int width = 0, height = 0;
  bool alpha = false;
  std::string author;
  bool sculptTested = false;  // TGA, PNG and BMP are tried as sculpt maps
  SculptMapInfo sculpt;
  std::string sculptWhy;      // why it is no sculpt map, without the file name
  Bitmap pixels;              // the stored colours, for the viewer's grids
  int channels = 4;           // the channels the file stores
  // A project text:
  std::string projectType;
  int pointsI = 0, pointsJ = 0;
};

// The picture is described from its header alone, so a huge photograph costs
// no more than a small one; only a file that proves to be a sculpt map (a few
// thousand pixels at most) is decoded, for the viewer's grids. A plain 32-bit
// BMP, whose alpha only its pixels tell, and a header the probe cannot read
// are decoded as before, so the decoder's own message names the fault.
FileInfo ReadPicture(const std::string& name, const std::string& format) {
  FileInfo f;
  f.name = name;
  f.format = format;
  const auto decode = [&](Picture& pic) {
    try {
      pic.LoadFromFile(name);
    } catch (const std::bad_alloc&) {
      throw ZoltError(NotEnoughMemoryMessage(name));
    } catch (const std::exception& e) {
      // The FileError of the file names it already ("NAME is empty").
      throw ZoltError(AboutFile(name, e));
    }
    if (pic.Empty()) throw ZoltError(name + ": the picture is empty");
  };
  PictureHeader header;
  bool probed = false;
  try {
    header = ProbePicture(name);
    probed = !header.alphaFromPixels && header.width > 0 && header.height > 0;
  } catch (const std::exception&) {
    probed = false;
  }
  if (probed) {
    f.width = header.width;
    f.height = header.height;
    f.alpha = header.alpha;
    f.author = header.author;
    // The channels the file stores: the viewer makes nothing of a map with
    // fewer than three.
    f.channels = header.channels;
  } else {
    Picture pic;
    decode(pic);
    f.width = pic.Width();
    f.height = pic.Height();
    f.alpha = pic.AlphaDefined;
    f.author = pic.Author;
    f.channels = header.channels > 0 ? header.channels : 4;  // the decoder's colours all the same
  }
  if (format == "TGA" || format == "PNG" || format == "BMP") {
    f.sculptTested = true;
    f.sculpt = ProbeSculptMap(name);
    if (!f.sculpt.ok) {
      // The file heads the description already.
      f.sculptWhy = f.sculpt.reason;
    } else {
      // The viewer reads the stored colours as they are, whatever the
      // alpha and whichever ZOLT wrote them.
      Picture pic;
      decode(pic);
      f.pixels = pic;
    }
  }
  return f;
}

// A project text: its kind and grid size, read as the editor would read it.
FileInfo ReadProjectText(const std::string& name) {
  ProjectType type = ntNone;
  try {
    type = RequireProjectText(name);
  } catch (const ZoltError& e) {
    throw ZoltError(name + ": not a project text (" + e.what() + ")");
  }
  auto doc = NewDocument();
  ZoltProject project(*doc);
  project.Activate(type);
  try {
    ImportProjectText(project.Active(), type, name, doc->grid);
  } catch (const ZoltError& e) {
    throw ZoltError(name + ": " + e.what());
  }
  FileInfo f;
  f.name = name;
  f.projectType = ZoltTypeName(type);
  f.pointsI = doc->grid.columns;
  f.pointsJ = doc->grid.rows;
  return f;
}

FileInfo ReadFile(const std::string& name) {
  const std::string format = FormatName(ExtractFileExt(name));
  const bool text = LowerCase(ExtractFileExt(name)) == ".txt";
  if (format.empty() && !text) throw ZoltError(name + ": unknown file type (by its extension)");
  // The system's reason: "No such file or directory", "Is a directory", "Permission denied".
  if (const std::string why = FileReadProblem(name); !why.empty()) throw ZoltError(name + ": " + why);
  return text ? ReadProjectText(name) : ReadPicture(name, format);
}

bool IsSculptMap(const FileInfo& f) { return f.sculptTested && f.sculpt.ok; }

// Columns x rows of the viewer's grid at each level, 0 to 3.
void LevelSizes(const FileInfo& f, int cols[4], int rows[4]) {
  for (int level = 0; level < 4; ++level) {
    int sidesS = 0, sidesT = 0;
    SlMeshSides(f.width, f.height, level, sidesS, sidesT);
    rows[level] = SlPathPoints(sidesS);
    cols[level] = SlProfilePoints(sidesT);
  }
}

void PrintText(const FileInfo& f, std::ostream& out) {
  out << f.name << "\n";
  if (!f.projectType.empty()) {
    out << "  project text: " << f.projectType << "\n";
    out << "  size: " << f.pointsI << " x " << f.pointsJ << " points (" << f.pointsI - 1 << " x " << f.pointsJ - 1
        << " cells)\n";
    return;
  }
  out << "  format: " << f.format << "\n";
  out << "  size: " << f.width << " x " << f.height << "\n";
  out << "  alpha: " << (f.alpha ? "yes" : "no") << "\n";
  out << "  author: " << f.author << "\n";
  if (!f.sculptTested) return;
  if (!f.sculpt.ok) {
    out << "  sculpt map: no (" << f.sculptWhy << ")\n";
    return;
  }
  out << "  sculpt map: " << f.sculpt.pointsI << " x " << f.sculpt.pointsJ << " points, block size "
      << f.sculpt.blockSize << ", stitching " << TypeName(f.sculpt.type) << "\n";
  // The prim size a map ZOLT saved with Auto Maximize states.
  if (f.sculpt.primSize) out << "  prim size: " << PrimSizeText(*f.sculpt.primSize) << "\n";
  // TGA maps of earlier versions are read with x and y swapped and all three
  // axes negated, as those versions read them; ours carry a marker.
  if (f.sculpt.zoltTga)
    out << "  sculpt map decoding: "
        << (f.sculpt.swappedAxes ? "earlier version: axes swapped" : "written by this version") << "\n";
  int cols[4], rows[4];
  LevelSizes(f, cols, rows);
  out << "  Second Life levels:";
  for (int level = 3; level >= 0; --level)
    out << (level == 3 ? " " : ", ") << cols[level] << " x " << rows[level];
  out << "\n";
}

// A single-precision position as the shortest decimal that reads back as
// the same float (0.0019607842, not 0.001960784196853638).
double ShortFloat(float v) {
  char buf[32];
  const auto res = std::to_chars(buf, buf + sizeof buf, v);
  double d = v;
  std::from_chars(buf, res.ptr, d);
  return d;
}

Json SlLodJson(const FileInfo& f, int level) {
  const LodGrid g = SlBuildLod(f.pixels, f.channels, f.sculpt.type, level);
  Json rows = Json::array();
  for (int s = 0; s < g.sizeS; ++s) {
    Json row = Json::array();
    for (int t = 0; t < g.sizeT; ++t) {
      const auto& p = g.Position(s, t);
      row.push_back(Json::array({ShortFloat(p[0]), ShortFloat(p[1]), ShortFloat(p[2])}));
    }
    rows.push_back(std::move(row));
  }
  Json j;
  j["level"] = level;
  j["stitch"] = TypeName(g.stitch);
  j["size_s"] = g.sizeS;
  j["size_t"] = g.sizeT;
  j["positions"] = std::move(rows);
  j["placeholder"] = g.placeholder == slShapeShown ? Json(nullptr) : Json(SlPlaceholderText(g.placeholder));
  return j;
}

Json FileJson(const FileInfo& f, std::optional<int> slLod) {
  Json j;
  j["file"] = f.name;
  if (!f.projectType.empty()) {
    j["project_text"] = f.projectType;
    j["points_i"] = f.pointsI;
    j["points_j"] = f.pointsJ;
    j["cells_i"] = f.pointsI - 1;
    j["cells_j"] = f.pointsJ - 1;
  } else {
    j["format"] = f.format;
    j["width"] = f.width;
    j["height"] = f.height;
    j["alpha"] = f.alpha;
    j["author"] = f.author;
    if (f.sculptTested) {
      if (f.sculpt.ok) {
        Json m;
        m["points_i"] = f.sculpt.pointsI;
        m["points_j"] = f.sculpt.pointsJ;
        m["block_size"] = f.sculpt.blockSize;
        m["stitching"] = TypeName(f.sculpt.type);
        m["prim_size"] = f.sculpt.primSize ? Json::array({(*f.sculpt.primSize)[0], (*f.sculpt.primSize)[1],
                                                          (*f.sculpt.primSize)[2]})
                                           : Json(nullptr);
        if (f.sculpt.zoltTga)
          m["decoding"] = f.sculpt.swappedAxes ? "earlier version: axes swapped" : "written by this version";
        j["sculpt_map"] = std::move(m);
        int cols[4], rows[4];
        LevelSizes(f, cols, rows);
        Json levels = Json::array();
        for (int level = 0; level < 4; ++level)
          levels.push_back(Json{{"level", level}, {"size_s", rows[level]}, {"size_t", cols[level]}});
        j["sl_levels"] = std::move(levels);
      } else {
        j["sculpt_map"] = nullptr;
        j["sculpt_map_error"] = f.sculptWhy;
      }
    }
  }
  // The viewer's grid belongs to sculpt maps; anything else has none.
  if (slLod) j["sl_lod"] = IsSculptMap(f) ? SlLodJson(f, *slLod) : Json(nullptr);
  return j;
}

// A .dae or .glb level set as the Second Life uploader takes it.
bool IsMeshSetFile(const std::string& name) {
  const std::string ext = LowerCase(ExtractFileExt(name));
  return ext == ".dae" || ext == ".glb";
}

Json SlMeshJson(const SlSetEstimate& e) {
  static const char* kNames[4] = {"lowest", "low", "medium", "high"};
  Json levels = Json::array();
  for (int l = 0; l < 4; ++l)
    if (e.levels[l].present)
      levels.push_back(Json{{"name", kNames[l]},
                            {"triangles", e.levels[l].triangles},
                            {"vertices", e.levels[l].vertices},
                            {"bytes", e.levels[l].bytes}});
  return Json{{"levels", levels}, {"download_weight", e.downloadWeight}, {"size", {e.size[0], e.size[1], e.size[2]}}};
}

void PrintSlMesh(const std::string& name, const SlSetEstimate& e, std::ostream& out) {
  static const char* kNames[4] = {"Lowest", "Low", "Medium", "High"};
  out << name << ": Second Life mesh set\n";
  for (int l = 0; l < 4; ++l)
    if (e.levels[l].present)
      out << "  " << kNames[l] << ": " << e.levels[l].triangles << " triangles, " << e.levels[l].vertices
          << " vertices, " << e.levels[l].bytes << " bytes\n";
  out << "  " << SlWeightText(e.downloadWeight, e.size) << "\n";
}

// One line of JSON; a file name that is not UTF-8 keeps its place with
// replacement characters.
std::string Line(const Json& j) { return j.dump(-1, ' ', false, Json::error_handler_t::replace) + "\n"; }

}  // namespace

int CmdInfo(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  ArgReader r(args);
  bool json = false;
  std::optional<int> slLod;
  std::optional<Vec3> slSize;
  std::vector<std::string> files;
  while (!r.Done()) {
    if (r.Flag("--json")) {
      json = true;
    } else if (r.Is("--sl-size")) {
      // XxYxZ in metres
      const std::string v = r.Value("--sl-size");
      Vec3 size{};
      char x1 = 0, x2 = 0;
      int used = 0;
      if (std::sscanf(v.c_str(), "%lf%c%lf%c%lf%n", &size[0], &x1, &size[1], &x2, &size[2], &used) != 5 ||
          (x1 != 'x' && x1 != 'X') || (x2 != 'x' && x2 != 'X') || used != static_cast<int>(v.size()) ||
          !(size[0] > 0 && size[1] > 0 && size[2] > 0 && size[0] <= 1000 && size[1] <= 1000 && size[2] <= 1000))
        throw UsageError("--sl-size takes the size in metres as XxYxZ, each above 0, such as 1x1x0.1");
      slSize = size;
    } else if (r.Is("--sl-lod")) {
      const int level = ParseIntOption(r.Value("--sl-lod"), "--sl-lod");
      if (level < 0 || level > 3) throw UsageError("--sl-lod takes a level from 0 (lowest) to 3 (highest)");
      slLod = level;
    } else {
      const std::string& a = r.Next();
      if (a.size() > 1 && a[0] == '-') throw UsageError("unknown option " + a);
      files.push_back(a);
    }
  }
  if (files.empty()) throw UsageError("info needs at least one file");
  if (slLod && !json) throw UsageError("--sl-lod needs --json");

  bool failed = false;
  for (const std::string& name : files) {
    try {
      if (IsMeshSetFile(name)) {
        // A level set: the estimate of the whole set the file belongs to.
        if (!FileExists(name)) throw ZoltError(name + ": No such file or directory");
        const SlSetEstimate e = EstimateSlMeshFiles(name, slSize ? &*slSize : nullptr);
        if (json) out << Line(Json{{"file", name}, {"format", LowerCase(ExtractFileExt(name)).substr(1)}, {"sl_mesh", SlMeshJson(e)}});
        else PrintSlMesh(name, e, out);
        continue;
      }
      const FileInfo f = ReadFile(name);
      if (json) out << Line(FileJson(f, slLod));
      else PrintText(f, out);
    } catch (const std::exception& e) {
      // Reported here, and the other files still described.
      failed = true;
      err << "zolt: " << e.what() << "\n";
      if (json) out << Line(Json{{"file", name}, {"error", e.what()}});
    }
  }
  return failed ? kExitFile : kExitOk;
}

}  // namespace zolt::cli
