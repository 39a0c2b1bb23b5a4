// `zolt convert INPUT -o OUTPUT [options]`: reads a sculpted prim (or makes
// one from a picture) and writes it in the format of OUTPUT's extension.
//
// A picture input runs the steps of the editor's File menu in order:
// New Project, Load Base Picture (and Load Height Data), Flip Height Data,
// Wrap, Texture Load, Texture Update, then the save.
#include <memory>
#include <ostream>

#include "uCli.h"
#include "uCliSettings.h"
#include "uConvertOptions.h"
#include "uDaeFile.h"
#include "uDocument.h"
#include "uError.h"
#include "uFileUtil.h"
#include "uObjFile.h"
#include "uObjImport.h"
#include "uProject.h"
#include "uProjectText.h"
#include "uScZoltBase.h"
#include "uSculptImport.h"
#include "uSculptMap.h"
#include "uTexture.h"
#include "uTextureSave.h"
#include "uVCLBitmapEx.h"

namespace zolt::cli {

namespace {

enum class InputKind { SculptMap, BasePicture, ProjectText, Obj };
enum class OutputKind { SculptMap, Obj, Dae, ProjectText };

OutputKind OutputKindOf(const std::string& name) {
  const std::string ext = LowerCase(ExtractFileExt(name));
  if (ext == ".tga" || ext == ".png") return OutputKind::SculptMap;
  if (ext == ".obj") return OutputKind::Obj;
  if (ext == ".dae") return OutputKind::Dae;
  if (ext == ".txt") return OutputKind::ProjectText;
  throw UsageError("\"" + name + "\": cannot write this kind of file (use .tga, .png, .obj, .dae or .txt)");
}

InputKind InputKindOf(const ConvertOptions& o) {
  const std::string ext = LowerCase(ExtractFileExt(o.in));
  if (ext == ".txt") return InputKind::ProjectText;
  if (ext == ".obj") return InputKind::Obj;
  if (!IsPictureExt(ext))
    throw UsageError("\"" + o.in + "\": cannot read this kind of file (use a picture, .obj or .txt)");
  const bool mapExt = ext == ".tga" || ext == ".png" || ext == ".bmp";
  switch (o.role) {
    case PictureRole::SculptMap:
      if (!mapExt) throw UsageError("\"" + o.in + "\": a sculpt map is a .tga, .png or .bmp picture");
      return InputKind::SculptMap;
    case PictureRole::BasePicture:
      return InputKind::BasePicture;
    case PictureRole::Automatic:
      break;
  }
  if (!mapExt || o.HasProjectOptions() || o.texture.size()) return InputKind::BasePicture;
  return ProbeSculptMap(o.in).ok ? InputKind::SculptMap : InputKind::BasePicture;
}

// Says how an input of two possible readings was taken.
void NoteAutomaticReading(const ConvertOptions& o, InputKind in, std::ostream& err) {
  if (o.role != PictureRole::Automatic || in != InputKind::SculptMap) return;
  err << "zolt: note: reading \"" << o.in
      << "\" as a sculpt map (its size is one); give --picture to start a project from it\n";
}

// Options that only make sense for an input that is (or starts) a project.
void CheckOptionsFor(InputKind in, const ConvertOptions& o) {
  if (in == InputKind::BasePicture) return;
  if (o.type || o.cellsI) throw UsageError("--type and --cells start a new project: they need a base picture input");
  if (in == InputKind::ProjectText) return;
  if (!o.heightData.empty() || o.flip || o.wrap || !o.texture.empty() || o.thickness0 || o.thickness1)
    throw UsageError(
        "--height-data, --flip, --wrap, --texture and the thickness options need a base picture or project text "
        "input");
}

class Converter {
 public:
  Converter(const ConvertOptions& o, std::ostream& out, std::ostream& err)
      : o_(o), out_(out), err_(err), doc_(NewDocument()) {
    doc_->settings = LoadUserSettings();
    ApplySettingsOptions(o_, doc_->settings);
    project_ = std::make_unique<ZoltProject>(*doc_);
  }

  void Run() {
    const InputKind in = InputKindOf(o_);
    const OutputKind outKind = OutputKindOf(o_.out);
    CheckOptionsFor(in, o_);
    NoteAutomaticReading(o_, in, err_);
    if (!FileExists(o_.in)) throw ZoltError(o_.in + ": no such file");
    switch (in) {
      case InputKind::BasePicture: NewProjectFromPicture(); break;
      case InputKind::SculptMap: LoadSculptMap(); break;
      case InputKind::ProjectText: LoadProjectText(); break;
      case InputKind::Obj: LoadObj(); break;
    }
    Save(outKind);
    if (!o_.textureOut.empty()) {
      std::string name = o_.textureOut;
      Report(SaveTexture(*doc_, name));
    }
    Flush();
  }

 private:
  TCS& Grid() { return doc_->grid; }
  TScZoltBase& Ed() { return project_->Active(); }

  // New Project, then the picture as base picture; the steps of the options.
  void NewProjectFromPicture() {
    const TZoltType type = o_.type.value_or(ntSphere);
    project_->ProjectInit(type, false, o_.cellsI.value_or(32) + 1, o_.cellsJ.value_or(32) + 1);
    loadedByProject_ = true;
    Ed().TxInit();
    std::string why;
    if (ParentLoadPicture(*doc_, Ed().HDIndex, o_.in, &why) != 0) throw ZoltError(why);
    Ed().ScThicknessMod(Grid());
    ProjectSteps();
  }

  // Load Height Data, Flip, Wrap, Texture Load, Texture Update.
  void ProjectSteps() {
    if (!o_.heightData.empty()) {
      if (!FileExists(o_.heightData)) throw ZoltError(o_.heightData + ": no such file");
      int r;
      try {
        r = project_->LoadHeightData(o_.heightData);
      } catch (const std::exception& e) {
        throw ZoltError(o_.heightData + ": " + e.what());
      }
      if (r != 0) throw ZoltError(o_.heightData + ": not usable as height data (a RAW file must be 851968 bytes)");
    }
    if (o_.flip) project_->FlipHeightData();
    if (o_.wrap && !project_->Wrap()) err_ << "zolt: note: the height data is uniform; nothing to wrap\n";
    if (!o_.texture.empty()) {
      if (!FileExists(o_.texture)) throw ZoltError(o_.texture + ": no such file");
      try {
        Ed().PBitmapSet(Grid(), o_.texture);
      } catch (const std::exception& e) {
        throw ZoltError(o_.texture + ": " + e.what());
      }
    }
    Ed().TxCreate(Grid(), false);
  }

  // The texture is set up after the import, which sizes it for the grid.
  void LoadSculptMap() {
    ImportResult r = ImportSculptMap(*doc_, o_.in, -1);
    if (!r.ok) throw ZoltError(r.error);
    Ed().TxInit();
  }

  void LoadProjectText() {
    int kind = DetectProjectText(o_.in);
    if (kind == 0) throw ZoltError(o_.in + ": not a project text (no ZOLT header with its last line)");
    project_->Activate(static_cast<TZoltType>(kind));  // the kinds number the project types
    std::string why;
    if (ImportProjectText(Ed(), kind, o_.in, Grid(), &why) != 0) throw ZoltError(o_.in + ": " + why);
    loadedByProject_ = true;
    Ed().TxInit();
    ProjectSteps();
  }

  // The grid from the OBJ; its material's texture, when the file exists, as
  // the whole texture.
  void LoadObj() {
    std::string mtl;
    if (ImportObj(*doc_, o_.in, -1, mtl) != 0)
      throw ZoltError(o_.in + ": no sculpted prim in it (its texture coordinates form no lattice and its vertex "
                              "count is no sphere's)");
    Ed().TxInit();
    if (mtl.empty() || !FileExists(mtl)) return;
    const std::string tex = ReadMtlTexture(mtl);
    if (tex.empty() || !FileExists(tex)) return;
    TVCLBitmapEx pic;
    try {
      pic.LoadFromFile(tex);
    } catch (const std::exception& e) {
      throw ZoltError(tex + ": " + e.what());
    }
    if (pic.Empty()) return;
    TextureImages& im = doc_->images;
    if (pic.Width() == 1 && pic.Height() == 1) {
      // The resampler makes nothing of a single pixel: it covers everything.
      const std::uint8_t* p = pic.Pixel(0, 0);
      const std::uint8_t b = p[0], g = p[1], r = p[2], a = p[3];
      pic.SetSize(im.TxBitmap.Width(), im.TxBitmap.Height());
      pic.Fill(b, g, r, a);
    } else {
      pic.Resample(im.TxBitmap.Width(), im.TxBitmap.Height(), rfLanczos3);
    }
    im.TxBitmap.Draw(0, 0, pic);
    if (pic.AlphaDefined) pic.SaveAlpha(im.TxAlpha);
    TxRefreshCopies(*doc_);
  }

  void Save(OutputKind kind) {
    std::string name = o_.out;
    switch (kind) {
      case OutputKind::SculptMap:
        // The stitching notices of the editor's save, as notes.
        if (Grid().ScType == SCTYPE_PLANE) err_ << "zolt: note: Stitching type of this sculpted prim is \"plane\".\n";
        if (Grid().ScType == SCTYPE_CYLINDER)
          err_ << "zolt: note: Stitching type of this sculpted prim is \"cylinder\".\n";
        Report(SaveSculptMap(*doc_, name));
        break;
      case OutputKind::Obj: {
        std::string texErr;
        ExportObj(*doc_, Grid(), name, &texErr);
        if (!texErr.empty()) failures_ += (failures_.empty() ? "" : "\n") + texErr;
        out_ << name << "\n";
        break;
      }
      case OutputKind::Dae: {
        const std::string dae = ColladaDocumentName(name);
        const std::string tex = SaveColladaTexture(*doc_, dae);
        out_ << tex << "\n";
        for (const std::string& f : ExportCollada(*doc_, Grid(), dae, tex)) out_ << f << "\n";
        break;
      }
      case OutputKind::ProjectText:
        if (!loadedByProject_) AdoptLoadedGrid();
        Ed().ExportToFile(Grid(), name);
        out_ << name << "\n";
        break;
    }
  }

  // A sculpt map or OBJ becomes a project of the type its grid is recognised
  // as, with that type's range, so that it can be written as project text.
  void AdoptLoadedGrid() {
    TZoltType t = ntNone;
    switch (Grid().ScType) {
      case SCTYPE_SPHERE: t = RecognizeSphere(Grid()); break;
      case SCTYPE_PLANE: t = RecognizePlane(Grid()); break;
      case SCTYPE_CYLINDER: t = RecognizeCylinder(Grid()); break;
      case SCTYPE_TORUS: break;
    }
    if (t == ntNone)
      throw ZoltError(o_.in + ": the shape is none of the project types, so it has no project text");
    project_->Activate(t);
    Ed().RangeFit(Grid());
  }

  void Report(const SaveReport& r) {
    for (const std::string& f : r.written) out_ << f << "\n";
    if (!r.ok()) failures_ += (failures_.empty() ? "" : "\n") + r.FailureText();
  }

  // Rename notes on the error stream; failed files end the command with status 1.
  void Flush() {
    if (!doc_->renameLog.empty()) {
      std::string log = doc_->renameLog;
      std::size_t p;
      while ((p = log.find("\r\n")) != std::string::npos) log.replace(p, 2, "\n");
      err_ << log << "\n";
      doc_->renameLog.clear();
    }
    if (!failures_.empty()) throw ZoltError(failures_);
  }

  const ConvertOptions& o_;
  std::ostream& out_;
  std::ostream& err_;
  std::unique_ptr<Document> doc_;
  std::unique_ptr<ZoltProject> project_;
  std::string failures_;
  bool loadedByProject_ = false;  // the grid was built or loaded by a project type
};

}  // namespace

int CmdConvert(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  const ConvertOptions o = ParseConvertOptions(args);
  Converter(o, out, err).Run();
  return kExitOk;
}

}  // namespace zolt::cli
