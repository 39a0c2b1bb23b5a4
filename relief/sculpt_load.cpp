#include "sculpt_load.h"

#include <algorithm>
#include <cctype>
#include <exception>
#include <filesystem>
#include <memory>

#include "error.h"
#include "obj_reader.h"
#include "project_text.h"
#include "texture.h"
#include "sculpt_map_reader.h"

namespace zolt {

namespace {

std::string LowerExt(const std::string& fn) {
  std::string ext = std::filesystem::path(fn).extension().string();
  std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return std::tolower(c); });
  return ext;
}

bool IsFile(const std::string& fn) {
  std::error_code ec;
  return !fn.empty() && std::filesystem::is_regular_file(fn, ec);
}

// The grid and its tile layout as they were before an import, put back when
// the import fails.
struct GridBackup {
  explicit GridBackup(Document& d) : doc(d), grid(std::make_unique<ControlGrid>(d.grid)), layout(d.layout) {}
  void Restore() {
    doc.grid = *grid;
    ComputeTileLayout(doc.grid, doc.layout, doc.images);
  }
  Document& doc;
  std::unique_ptr<ControlGrid> grid;
  TileLayout layout;
};

// A file that cannot be read: the load stops with the reason, "NAME: cause"
// (the document is as it was).
[[noreturn]] SculptLoadResult Failed(const std::string& fn, const std::string& cause) {
  throw FileError(fn, cause, fn + ": " + cause);
}

}  // namespace

ProjectType RecognizeLoadedGrid(const ControlGrid& CS) {
  switch (CS.stitch) {
    case stitchSphere: return RecognizeSphere(CS);
    case stitchPlane: return RecognizePlane(CS);
    case stitchCylinder: return RecognizeCylinder(CS);
    case stitchTorus: break;
  }
  return ntNone;
}

SculptLoadResult SculptLoadFile(ZoltProject& project, const std::string& fn) {
  Document& doc = project.doc;
  const std::string ext = LowerExt(fn);
  SculptLoadResult r;

  if (ext == ".tga" || ext == ".png" || ext == ".bmp" || ext == ".obj") {
    if (!IsFile(fn)) return Failed(fn, "no such file");
    GridBackup backup(doc);
    try {
      if (ext == ".obj") {
        r.isObj = true;
        std::string mtl;
        if (ImportObj(doc, fn, -1, mtl) != 0) {
          backup.Restore();
          return Failed(fn, "no sculpted prim in it (its texture coordinates form no lattice and its "
                            "vertex count is no sphere's)");
        }
        if (!mtl.empty() && IsFile(mtl)) {
          const std::string tex = ReadMtlTexture(mtl);
          if (IsFile(tex)) r.texture = tex;
        }
      } else {
        // A failure is a FileError naming the file (restored below).
        r.zoltWritten = ImportSculptMap(doc, fn, -1).zoltWritten;
      }
    } catch (const ZoltError&) {
      backup.Restore();
      throw;  // a FileError stays one: it names the file
    } catch (const std::exception& e) {
      backup.Restore();
      throw ZoltError(e.what());
    }
    r.status = SculptLoadResult::Loaded;
    r.type = RecognizeLoadedGrid(doc.grid);
    if (r.type != ntNone) {
      project.Activate(r.type);
      project.Active().RangeFit(doc.grid);
    }
    return r;
  }

  if (ext == ".txt") {
    ProjectType type = ntNone;
    try {
      type = RequireProjectText(fn);
    } catch (const ZoltError& e) {
      return Failed(fn, std::string("no ZOLT project: ") + e.what());
    }
    // A reading that fails half-way has already changed the grid, the
    // heights and the editor's range; so the file is read into a document
    // of its own first, and into the project only when that succeeded.
    try {
      auto trial = NewDocument();
      trial->settings = doc.settings;
      ZoltProject trialProject(*trial);
      trialProject.Activate(type);
      ImportProjectText(trialProject.Active(), type, fn, trial->grid);
    } catch (const ZoltError& e) {
      return Failed(fn, std::string("no ZOLT project: ") + e.what());
    } catch (const std::exception& e) {
      return Failed(fn, e.what());
    }
    project.Activate(type);
    try {
      ImportProjectText(project.Active(), type, fn, doc.grid);
    } catch (const std::exception& e) {
      // The file changed between the two readings: what the second left is
      // kept, as a project of no type.
      r.status = SculptLoadResult::Loaded;
      r.error = fn + ": " + e.what();
      return r;
    }
    r.status = SculptLoadResult::Loaded;
    r.type = type;
    // The texture saved beside the text; without it the texture is white.
    ResetTextureImages(doc);
    const std::string note = LoadProjectTexture(doc, fn);
    if (!note.empty()) r.notes.push_back(note);
    return r;
  }
  return r;  // Ignored
}

}  // namespace zolt
