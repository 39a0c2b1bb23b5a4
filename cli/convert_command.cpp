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

#if defined(__GLIBC__)
#include <malloc.h>
#endif

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <limits>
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
#include "parallel.h"
#include "picture_probe.h"
#include "project.h"
#include "project_operations.h"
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

InputKind InputKindOf(const ConvertOptions& o) {
  const std::string ext = LowerCase(ExtractFileExt(o.in));
  if (ext == ".txt") return InputKind::ProjectText;
  if (ext == ".obj") return InputKind::Obj;
  if (!IsPictureExt(ext))
    throw UsageError("\"" + o.in + "\": cannot read this kind of file (use a picture, .obj or .txt)", o.in);
  const bool mapExt = ext == ".tga" || ext == ".png" || ext == ".bmp";
  switch (o.role) {
    case PictureRole::SculptMap:
      if (!mapExt) throw UsageError("\"" + o.in + "\": a sculpt map is a .tga, .png or .bmp picture", o.in);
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
  if (!o.heightData.empty() || o.flip || o.wrap || !o.texture.empty() || o.overallThickness || o.reliefHeight)
    throw UsageError(
        "--height-data, --flip, --wrap, --texture and the thickness options need a base picture or project text "
        "input");
}

// Refuses an input that is missing, no regular file (a folder, a FIFO, a
// device: before anything opens it), unreadable or empty, in one sentence
// that names it.
void CheckInputFile(const std::string& name) {
  struct stat st {};
  const auto refuse = [&](const std::string& cause) { return FileError(name, cause, name + ": " + cause); };
  if (::stat(name.c_str(), &st) != 0) throw refuse(errno == ENOENT ? std::string("no such file") : std::strerror(errno));
  if (const std::string kind = SpecialFileKind(name); !kind.empty())
    throw FileError(name, "it is not a regular file (" + kind + ")", name + " is not a regular file (" + kind + ")");
  if (::access(name.c_str(), R_OK) != 0) throw refuse(std::strerror(errno));
  if (st.st_size == 0) throw EmptyFileError(name);
}

class Converter {
 public:
  // settings: the user's settings with the options applied.
  // workerThreads: the threads the conversion's long jobs may use (0: every core).
  Converter(const ConvertOptions& o, const Settings& settings, std::ostream& out, std::ostream& err,
            int workerThreads = 0)
      : o_(o), out_(out), err_(err), doc_(NewDocument()) {
    doc_->settings = settings;
    doc_->workerThreads = workerThreads;
  }

  // Whether the save renamed a file rather than replace it.
  bool Renamed() const { return renamed_; }

  void Run() {
    try {
      Convert();
    } catch (const std::bad_alloc&) {
      throw NotEnoughMemoryError(o_.in);
    }
  }

 private:
  void Convert() {
    const InputKind in = InputKindOf(o_);
    SaveFormat format = SaveFormat::SculptMap;
    if (!SaveFormatOf(o_.out, format))
      throw UsageError("\"" + o_.out + "\": cannot write this kind of file (use .tga, .png, .obj, .dae, .glb or .txt)",
                       o_.out);
    CheckOptionsFor(in, o_);
    NoteAutomaticReading(o_, in, err_);
    CheckInputFile(o_.in);
    // Only the texture images the outputs write are built: none for a sculpt
    // map (nor the texture work that fills them), the texture alone for the
    // mesh files, a project text (its texture pictures) and --texture-out
    // (the OBJ set writes the texture itself where no clean copy is kept);
    // a normal map takes its detail from the texture, a sculpt map's too.
    // The preview's images are the window's alone.
    texture_ = format != SaveFormat::SculptMap || !o_.textureOut.empty() || doc_->settings.SaveNormalMap;
    doc_->images.keepTexture = texture_;
    doc_->images.keepCopies = false;
    doc_->images.keepPreview = false;
    // A conversion keeps no history and paints the texture once.
    ops_ = std::make_unique<ProjectOperations>(*doc_, OperationOptions{false, false});
    // A save never writes over what it reads as a companion (an OBJ's picture
    // named like the input picture, ...).
    inputs_ = {o_.in};
    if (!o_.texture.empty()) inputs_.push_back(o_.texture);
    if (!o_.heightData.empty()) inputs_.push_back(o_.heightData);
    switch (in) {
      case InputKind::BasePicture: NewProjectFromPicture(); break;
      case InputKind::SculptMap:
      case InputKind::Obj: LoadSculptedPrim(format); break;
      case InputKind::ProjectText:
        LoadSculptedPrim(format);
        ProjectSteps();
        break;
    }
    Save(format, o_.out);
    if (!o_.textureOut.empty()) Save(SaveFormat::Texture, o_.textureOut);
    if (!failures_.empty()) throw ZoltError(failures_);
  }

  // New Project, then the picture as base picture; the steps of the options.
  void NewProjectFromPicture() {
    ops_->NewProject(o_.type.value_or(ntSphere), o_.cellsI.value_or(kDefaultCells) + 1,
                     o_.cellsJ.value_or(kDefaultCells) + 1);
    ops_->LoadBasePicture(o_.in);
    ProjectSteps();
  }

  // Load Height Data, Flip, Wrap, Texture Load, Texture Update.
  void ProjectSteps() {
    if (!o_.heightData.empty()) {
      CheckInputFile(o_.heightData);
      ops_->LoadHeightData(o_.heightData);
    }
    if (o_.flip) ops_->Edit(EditCommand::FlipHeightData);
    if (o_.wrap && !ops_->Edit(EditCommand::Wrap).done)
      err_ << "zolt: note: the height data is uniform; nothing to wrap\n";
    if (!o_.texture.empty()) {
      CheckInputFile(o_.texture);
      try {
        // An output without a texture does not load it: its header says
        // whether it is a picture at all.
        if (texture_)
          ops_->LoadTexture(o_.texture);
        else
          ProbePicture(o_.texture);
      } catch (const std::exception& e) {
        throw ZoltError(AboutFile(o_.texture, e));
      }
    }
    if (texture_) ops_->UpdateTexture();
  }

  // A sculpt map, an OBJ (its material's texture, when the file exists, as
  // the whole texture) or a project text. A shape of no project type is
  // written on as it is, except as a project text, which needs a type.
  void LoadSculptedPrim(SaveFormat format) {
    const CommandResult r = ops_->LoadSculptedPrim(o_.in, ProjectOperations::ObjTexture::AsPicture, true);
    // A project text whose texture pictures are missing: said, and the texture is white.
    for (const std::string& note : r.notes) err_ << "zolt: note: " << note << "\n";
    if (r.type == ntNone && format == SaveFormat::ProjectText)
      throw FileError(o_.in, "the shape is none of the project types, so it has no project text",
                      o_.in + ": the shape is none of the project types, so it has no project text");
  }

  void Save(SaveFormat format, const std::string& name) {
    const CommandResult r = ops_->Save({format, name, inputs_, {}});
    for (const std::string& note : r.notes) err_ << "zolt: note: " << note << "\n";
    for (const std::string& f : r.save.written) out_ << f << "\n";
    // What the Second Life viewer or uploader will make of the files.
    for (const std::string& w : r.save.warnings) err_ << "zolt: warning: " << w << "\n";
    // The prim size to set in Second Life for a map saved with Auto Maximize;
    // a mesh set's download weight.
    for (const std::string& note : r.save.notes) err_ << "zolt: note: " << note << "\n";
    for (const std::string& f : r.save.skipped)
      err_ << "zolt: note: \"" << f << "\" is not written: its mesh has no triangles\n";
    if (!r.save.ok()) Fail(r.save.FailureText());
    if (format == SaveFormat::Glb && r.save.written.empty())
      Fail("no level of detail has a triangle: nothing written");
    // Rename notes on the error stream.
    for (const std::string& line : r.save.renamed) err_ << line << "\n";
    renamed_ = renamed_ || !r.save.renamed.empty();
  }

  // Failed files end the command with status 1.
  void Fail(const std::string& why) { failures_ += (failures_.empty() ? "" : "\n") + why; }

  const ConvertOptions& o_;
  std::ostream& out_;
  std::ostream& err_;
  std::unique_ptr<Document> doc_;
  std::unique_ptr<ProjectOperations> ops_;
  std::vector<std::string> inputs_;
  std::string failures_;
  bool texture_ = true;  // an output writes the texture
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

// While a batch runs, memory it frees stays with the allocator for the next
// input instead of going back to the system: every input allocates and frees
// the same large buffers (a 4000 x 3000 photograph decodes into 48 MB), and
// fresh pages from the system are each faulted in again (12,000 faults per
// such input, most of the batch's kernel time, and contended between the
// jobs). Large blocks then come from the allocator's heaps instead of
// mappings of their own. The allocator's defaults come back afterwards.
class FreedMemoryKept {
 public:
  FreedMemoryKept() {
#if defined(__GLIBC__)
    mallopt(M_MMAP_MAX, 0);
    mallopt(M_TRIM_THRESHOLD, std::numeric_limits<int>::max());
#endif
  }
  ~FreedMemoryKept() {
#if defined(__GLIBC__)
    mallopt(M_MMAP_MAX, 65536);
    mallopt(M_TRIM_THRESHOLD, 128 * 1024);
#endif
  }
  FreedMemoryKept(const FreedMemoryKept&) = delete;
  FreedMemoryKept& operator=(const FreedMemoryKept&) = delete;
};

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
  // group left. Every conversion gets its share of the cores for its own
  // threads (texture painting, picture encoding), so that the jobs together
  // start no more threads than there are cores; the cores are those this
  // process may run on.
  void RunAll() {
    const int cores = WorkerCount(0);
    const std::size_t threads = std::min<std::size_t>(o_.jobs.value_or(cores), groups_.size());
    share_ = std::max(1, cores / static_cast<int>(std::max<std::size_t>(threads, 1)));
    const FreedMemoryKept kept;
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
        Converter c(o, settings_, out, err, share_);
        c.Run();
        renamed = c.Renamed();
      } catch (const std::exception& e) {
        why = AboutFile(item.in, e);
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
  int share_ = 0;  // threads of each conversion's long jobs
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
