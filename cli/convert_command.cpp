// `zolt convert INPUT -o OUTPUT [options]`: reads a sculpted prim (or makes
// one from a picture) and writes it in the format of OUTPUT's extension.
// `zolt convert INPUT... -o FOLDER/ [--format F] [--jobs N]`: the same for
// every input, into FOLDER/<input's stem>.F, several conversions at once.
//
// A picture input runs the steps of the editor's File menu in order:
// New Project, Load Base Picture (and Load Height Data), Flip Height Data,
// Wrap, Texture Load, Texture Update, then the save.
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <new>
#include <ostream>
#include <sstream>
#include <thread>

#include "cli.h"
#include "auto_rename.h"
#include "cli_settings.h"
#include "convert_options.h"
#include "collada_writer.h"
#include "document.h"
#include "error.h"
#include "file_util.h"
#include "glb_writer.h"
#include "obj_writer.h"
#include "obj_reader.h"
#include "picture_probe.h"
#include "project.h"
#include "project_text.h"
#include "save_set.h"
#include "relief_editor.h"
#include "sculpt_map_reader.h"
#include "sculpt_map_writer.h"
#include "texture.h"
#include "texture_save.h"
#include "picture.h"

namespace zolt::cli {

namespace {

enum class InputKind { SculptMap, BasePicture, ProjectText, Obj };
enum class OutputKind { SculptMap, Obj, Dae, Glb, ProjectText };

OutputKind OutputKindOf(const std::string& name) {
  const std::string ext = LowerCase(ExtractFileExt(name));
  if (ext == ".tga" || ext == ".png") return OutputKind::SculptMap;
  if (ext == ".obj") return OutputKind::Obj;
  if (ext == ".dae") return OutputKind::Dae;
  if (ext == ".glb") return OutputKind::Glb;
  if (ext == ".txt") return OutputKind::ProjectText;
  throw UsageError("\"" + name + "\": cannot write this kind of file (use .tga, .png, .obj, .dae, .glb or .txt)");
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

// Refuses an input that is missing, a folder, unreadable or empty, in one
// sentence that names it.
void CheckInputFile(const std::string& name) {
  struct stat st {};
  if (::stat(name.c_str(), &st) != 0)
    throw ZoltError(name + ": " + (errno == ENOENT ? std::string("no such file") : std::strerror(errno)));
  if (S_ISDIR(st.st_mode)) throw ZoltError(name + " is a folder, not a file");
  if (::access(name.c_str(), R_OK) != 0) throw ZoltError(name + ": " + std::strerror(errno));
  if (st.st_size == 0) throw ZoltError(name + " is empty");
}

class Converter {
 public:
  // settings: the user's settings with the options applied.
  Converter(const ConvertOptions& o, const Settings& settings, std::ostream& out, std::ostream& err)
      : o_(o), out_(out), err_(err), doc_(NewDocument()) {
    doc_->settings = settings;
  }

  // Whether the save renamed a file rather than replace it.
  bool Renamed() const { return renamed_; }

  void Run() {
    try {
      Convert();
    } catch (const std::bad_alloc&) {
      throw ZoltError(NotEnoughMemoryMessage(o_.in));
    }
  }

 private:
  void Convert() {
    const InputKind in = InputKindOf(o_);
    const OutputKind outKind = OutputKindOf(o_.out);
    CheckOptionsFor(in, o_);
    NoteAutomaticReading(o_, in, err_);
    CheckInputFile(o_.in);
    // Only the texture images the outputs write are built: none for a sculpt
    // map or a project text (nor the texture work that fills them), the
    // texture alone for the mesh files and --texture-out, its clean copy too
    // for OBJ. The preview's images are the window's alone.
    texture_ = !(outKind == OutputKind::SculptMap || outKind == OutputKind::ProjectText) || !o_.textureOut.empty();
    doc_->images.keepTexture = texture_;
    doc_->images.keepCopies = outKind == OutputKind::Obj;
    doc_->images.keepPreview = false;
    project_ = std::make_unique<ZoltProject>(*doc_);
    // A save never writes over what it reads as a companion (an OBJ's picture
    // named like the input picture, ...).
    doc_->inputFiles = {o_.in};
    if (!o_.texture.empty()) doc_->inputFiles.push_back(o_.texture);
    if (!o_.heightData.empty()) doc_->inputFiles.push_back(o_.heightData);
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

  ControlGrid& Grid() { return doc_->grid; }
  ReliefEditor& Ed() { return project_->Active(); }

  // New Project, then the picture as base picture; the steps of the options.
  void NewProjectFromPicture() {
    const ProjectType type = o_.type.value_or(ntSphere);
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
      CheckInputFile(o_.heightData);
      int r;
      try {
        r = project_->LoadHeightData(o_.heightData);
      } catch (const std::exception& e) {
        throw ZoltError(AboutFile(o_.heightData, e.what()));
      }
      if (r != 0) throw ZoltError(o_.heightData + ": not usable as height data (a RAW file must be 851968 bytes)");
    }
    if (o_.flip) project_->FlipHeightData();
    if (o_.wrap && !project_->Wrap()) err_ << "zolt: note: the height data is uniform; nothing to wrap\n";
    if (!o_.texture.empty()) {
      CheckInputFile(o_.texture);
      try {
        // An output without a texture does not load it: its header says
        // whether it is a picture at all.
        if (texture_)
          Ed().LoadTextureFile(Grid(), o_.texture);
        else
          ProbePicture(o_.texture);
      } catch (const std::exception& e) {
        throw ZoltError(AboutFile(o_.texture, e.what()));
      }
    }
    if (texture_) Ed().TxCreate(Grid(), false);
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
    project_->Activate(static_cast<ProjectType>(kind));  // the kinds number the project types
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
    if (!texture_ || mtl.empty() || !FileExists(mtl)) return;
    const std::string tex = ReadMtlTexture(mtl);
    if (tex.empty() || !FileExists(tex)) return;
    Picture pic;
    try {
      pic.LoadFromFile(tex);
    } catch (const std::exception& e) {
      throw ZoltError(AboutFile(tex, e.what()));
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
      case OutputKind::Obj:
        for (const std::string& f : ExportObj(*doc_, Grid(), name)) out_ << f << "\n";
        break;
      case OutputKind::Dae:
        name = ColladaDocumentName(name);
        for (const std::string& f : SaveCollada(*doc_, Grid(), name)) out_ << f << "\n";
        break;
      case OutputKind::Glb: {
        const GlbSaveResult r = ExportGlb(*doc_, Grid(), GlbDocumentName(name));
        for (const std::string& f : r.written) out_ << f << "\n";
        for (const std::string& f : r.skipped) err_ << "zolt: note: \"" << f << "\" is not written: its mesh has no triangles\n";
        if (r.written.empty()) failures_ += (failures_.empty() ? "" : "\n") + std::string("no level of detail has a triangle: nothing written");
        break;
      }
      case OutputKind::ProjectText:
        if (!loadedByProject_) AdoptLoadedGrid();
        name = PlanSave(*doc_, SaveKind::ProjectText, name).at(0);
        Ed().ExportToFile(Grid(), name);
        out_ << name << "\n";
        break;
    }
  }

  // A sculpt map or OBJ becomes a project of the type its grid is recognised
  // as, with that type's range, so that it can be written as project text.
  void AdoptLoadedGrid() {
    ProjectType t = ntNone;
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
      renamed_ = true;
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
  bool texture_ = true;           // an output writes the texture
  bool renamed_ = false;
};

// An output folder: a name that ends in a slash, or a folder that exists.
bool IsFolderOutput(const std::string& out) {
  if (!out.empty() && out.back() == '/') return true;
  struct stat st {};
  return ::stat(out.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// The stem that decides which inputs run one after another: a numbered stem
// ("flower_001", the automatic renaming's) goes with its plain one, so that
// a renamed output never races another input for its name.
std::string StemKey(std::string stem) {
  const std::size_t u = stem.find_last_of('_');
  if (u != std::string::npos && u > 0 && u + 1 < stem.size() &&
      std::all_of(stem.begin() + static_cast<std::ptrdiff_t>(u) + 1, stem.end(), [](char c) { return c >= '0' && c <= '9'; }))
    stem.erase(u);
  return stem;
}

// Many inputs into one folder: each input is one conversion of its own
// (its own document), run on --jobs threads. An input whose stem an earlier
// one has taken gets the next free numbered name; with --overwrite it
// replaces the earlier output, and then the two run in order on one thread
// (as do all inputs of one stem, numbered or not), so the later one wins and
// no two conversions write one name at once. A failing input is reported
// and the others go on.
class Batch {
 public:
  Batch(const ConvertOptions& o, std::ostream& out, std::ostream& err, bool progress)
      : o_(o), out_(out), err_(err), progress_(progress) {}

  int Run() {
    if (!o_.textureOut.empty()) throw UsageError("--texture-out names one file; it does not go with an output folder");
    std::string folder = o_.out;
    if (folder.back() != '/') folder += '/';
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    if (ec || !IsFolderOutput(folder))
      throw ZoltError("cannot make the output folder " + folder + ": " +
                      (ec ? ec.message() : std::string("a file of that name is in the way")));
    settings_ = LoadUserSettings();
    ApplySettingsOptions(o_, settings_);
    Plan(folder, "." + (o_.format.empty() ? std::string(kFolderFormats[0]) : o_.format));
    RunAll();

    err_ << "zolt: " << converted_ << " converted";
    if (renamed_) err_ << " (" << renamed_ << " under a new name)";
    if (replaced_) err_ << " (" << replaced_ << " replacing an earlier input's output)";
    if (!failed_.empty()) {
      err_ << ", " << failed_.size() << " failed:";
      for (std::size_t k = 0; k < failed_.size(); ++k) err_ << (k == 0 ? " " : ", ") << failed_[k];
    }
    err_ << "\n";
    return failed_.empty() ? kExitOk : kExitFile;
  }

 private:
  struct Item {
    std::string in, out;
    std::string takenBy;   // the earlier input that has the plain name, when out is a numbered one
    std::string plainOut;  // that plain name
  };

  // The output of every input, and the groups that run in order.
  void Plan(const std::string& folder, const std::string& ext) {
    std::map<std::string, std::string> stemOwner;  // output stem -> the input it was given to
    std::map<std::string, std::size_t> groupOf;
    for (const std::string& in : o_.inputs) {
      const std::string path = !in.empty() && in.back() == '/' ? in.substr(0, in.size() - 1) : in;
      const std::string stem = ExtractFileName(RemoveFileExt(path));
      Item item{in, folder + stem + ext, "", ""};
      const auto owner = stemOwner.find(stem);
      std::string outStem = stem;
      if (owner != stemOwner.end() && !settings_.FileOverWrite) {
        for (int k = 1; stemOwner.count(outStem) || FileExists(folder + outStem + ext); ++k)
          outStem = stem + "_" + ZeroPadded(k, 3);
        item.takenBy = owner->second;
        item.plainOut = item.out;
        item.out = folder + outStem + ext;
      }
      stemOwner.emplace(outStem, in);
      auto [it, fresh] = groupOf.emplace(StemKey(outStem), groups_.size());
      if (fresh) groups_.emplace_back();
      groups_[it->second].push_back(item);
    }
    total_ = o_.inputs.size();
  }

  // The groups on --jobs threads (this one among them), each taking the next
  // group left.
  void RunAll() {
    const unsigned cores = std::max(1u, std::thread::hardware_concurrency());
    const std::size_t threads = std::min<std::size_t>(o_.jobs.value_or(static_cast<int>(cores)), groups_.size());
    std::atomic<std::size_t> next{0};
    const auto work = [&] {
      for (std::size_t g; (g = next++) < groups_.size();) RunGroup(groups_[g]);
    };
    std::vector<std::thread> pool;
    for (std::size_t t = 1; t < threads; ++t) pool.emplace_back(work);
    work();
    for (std::thread& t : pool) t.join();
  }

  void RunGroup(const std::vector<Item>& group) {
    const Item* written = nullptr;  // the last input of the group that was converted
    for (const Item& item : group) {
      ConvertOptions o = o_;
      o.in = item.in;
      o.out = item.out;
      o.inputs = {item.in};
      std::ostringstream out, err;
      std::string why;
      bool renamed = false;
      try {
        CheckInputFile(item.in);
        Converter c(o, settings_, out, err);
        c.Run();
        renamed = c.Renamed();
      } catch (const std::exception& e) {
        why = AboutFile(item.in, e.what());
      }
      const bool replaced = why.empty() && written != nullptr && settings_.FileOverWrite;
      Report(item, out.str(), err.str(), why, renamed || !item.takenBy.empty(), replaced ? written->in : std::string());
      if (why.empty()) written = &item;
    }
  }

  // One input done: its files on standard output, its notes and failure on
  // standard error, a progress line when standard error is a terminal.
  void Report(const Item& item, const std::string& out, const std::string& notes, const std::string& why,
              bool renamed, const std::string& replacedFor) {
    const std::lock_guard<std::mutex> lock(mutex_);
    ++done_;
    const std::string count = "[" + std::to_string(done_) + "/" + std::to_string(total_) + "] ";
    out_ << out;
    out_.flush();
    std::istringstream lines(notes);
    for (std::string line; std::getline(lines, line);)
      if (!line.empty()) err_ << (line.rfind("zolt:", 0) == 0 ? line : "zolt: note: " + item.in + ": " + line) << "\n";
    if (!why.empty()) {
      failed_.push_back(item.in);
      err_ << (progress_ ? count : "") << "zolt: " << why << "\n";
    } else {
      ++converted_;
      if (renamed) ++renamed_;
      if (!item.takenBy.empty())
        err_ << "zolt: note: " << item.in << " -> " << item.out << ": " << item.plainOut << " is the output of "
             << item.takenBy << "\n";
      if (!replacedFor.empty()) {
        ++replaced_;
        err_ << "zolt: note: " << item.in << " replaced " << item.out << ", written for " << replacedFor << "\n";
      }
      if (progress_) err_ << count << item.in << " -> " << item.out << "\n";
    }
    err_.flush();
  }

  const ConvertOptions& o_;
  std::ostream& out_;
  std::ostream& err_;
  const bool progress_;
  Settings settings_;
  std::vector<std::vector<Item>> groups_;
  std::size_t total_ = 0;
  std::mutex mutex_;  // guards what follows and both streams
  std::size_t done_ = 0;
  std::size_t converted_ = 0;
  std::size_t renamed_ = 0;
  std::size_t replaced_ = 0;
  std::vector<std::string> failed_;
};

}  // namespace

int CmdConvert(const std::vector<std::string>& args, std::ostream& out, std::ostream& err, bool progress) {
  const ConvertOptions o = ParseConvertOptions(args);
  if (IsFolderOutput(o.out)) return Batch(o, out, err, progress).Run();
  if (o.inputs.size() > 1)
    throw UsageError("several inputs need an output folder: -o FOLDER/ (a trailing slash makes a new one)");
  if (!o.format.empty() || o.jobs) throw UsageError("--format and --jobs go with an output folder (-o FOLDER/)");
  Settings settings = LoadUserSettings();
  ApplySettingsOptions(o, settings);
  Converter(o, settings, out, err).Run();
  return kExitOk;
}


}  // namespace zolt::cli
