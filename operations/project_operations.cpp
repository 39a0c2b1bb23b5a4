#include "project_operations.h"

#include <algorithm>
#include <exception>
#include <memory>
#include <new>

#include "collada_writer.h"
#include "error.h"
#include "file_util.h"
#include "glb_writer.h"
#include "height_data.h"
#include "mesh_levels.h"
#include "normal_map.h"
#include "obj_writer.h"
#include "picture.h"
#include "picture_fit.h"
#include "picture_probe.h"
#include "project_text.h"
#include "save_set.h"
#include "sculpt_load.h"
#include "sculpt_map_writer.h"
#include "second_life_lod.h"
#include "texture.h"
#include "texture_save.h"
#include "undo_ring.h"

namespace zolt {

namespace {

// What a change of the grid's shape asks for.
constexpr unsigned kShapeChange = kChangedView | kChangedMesh;

// Load Sculpted Prim through the document's reading runner when it has one.
// A sculpt map or OBJ is read into a document of the reading's own (the
// project's grid, tile layout and texture images copied into it), which owns
// all the reading touches; once the reading succeeded, its grid and layout
// become the project's here, on the calling thread, and the editor of the
// type it shows becomes active. A reading that fails or is given up leaves
// the project as it was. A project text is first read the same way, aside,
// then taken into the project's editor here.
SculptLoadResult ReadSculptedPrim(ZoltProject& project, const std::string& fn) {
  Document& doc = project.doc;
  if (!doc.readFile) return SculptLoadFile(project, fn);
  const std::string ext = LowerCase(ExtractFileExt(fn));
  struct Aside {
    std::unique_ptr<Document> doc = NewDocument();
    std::unique_ptr<ZoltProject> project;  // ends before its document
    SculptLoadResult result;
  };
  auto aside = std::make_shared<Aside>();
  aside->doc->settings = doc.settings;
  aside->doc->grid = doc.grid;
  aside->doc->layout = doc.layout;
  aside->doc->images = doc.images;
  aside->doc->workerThreads = doc.workerThreads;
  aside->project = std::make_unique<ZoltProject>(*aside->doc);
  doc.readFile([aside, fn] { aside->result = SculptLoadFile(*aside->project, fn); });
  if (ext == ".txt" || aside->result.status != SculptLoadResult::Loaded) return SculptLoadFile(project, fn);
  SculptLoadResult r = std::move(aside->result);
  doc.grid = std::move(aside->doc->grid);
  doc.layout = std::move(aside->doc->layout);
  doc.images = std::move(aside->doc->images);
  if (r.type != ntNone) {
    project.Activate(r.type);
    project.Active().RangeFit(doc.grid);
  }
  return r;
}

}  // namespace

bool SaveFormatOf(const std::string& name, SaveFormat& format) {
  const std::string ext = LowerCase(ExtractFileExt(name));
  if (ext == ".tga" || ext == ".png")
    format = SaveFormat::SculptMap;
  else if (ext == ".obj")
    format = SaveFormat::Obj;
  else if (ext == ".dae")
    format = SaveFormat::Collada;
  else if (ext == ".glb")
    format = SaveFormat::Glb;
  else if (ext == ".txt")
    format = SaveFormat::ProjectText;
  else
    return false;
  return true;
}

ProjectOperations::ProjectOperations(Document& doc, OperationOptions options)
    : doc_(doc), project_(doc), options_(options) {}

// ---------------------------------------------------------------------------
// Steps shared by the commands

unsigned ProjectOperations::Push() {
  if (!options_.history) return kChangedNothing;
  PushUndo(doc_, Editor().side);
  return kChangedHistory;
}

unsigned ProjectOperations::PaintTexture() {
  // A texture that cannot be painted keeps the previous one.
  try {
    Editor().PaintTexture(doc_.grid, false, progress_);
  } catch (const std::exception&) {
  }
  return kChangedTexture;
}

unsigned ProjectOperations::TextureReset() {
  Editor().ClearTexture();
  unsigned changed = kChangedTexture | kTextureOwed;
  if (options_.paintAfterLoad) {
    try {
      Editor().PaintTexture(doc_.grid, true, progress_);
    } catch (const std::exception&) {
    }
  }
  return changed | Push();
}

// ---------------------------------------------------------------------------
// File

CommandResult ProjectOperations::NewProject(ProjectType type, int width, int height, bool freshHeights) {
  CommandResult r;
  // The editor refuses a grid too small for the type before it changes anything.
  project_.ProjectInit(type, freshHeights, width, height);
  r.changed = TextureReset() | kShapeChange | kChangedProject | Push();
  doc_.ownFiles.clear();  // a fresh project has no file of its own yet
  doc_.projectFile.clear();
  r.changed |= StartHistory().changed;
  return r;
}

CommandResult ProjectOperations::ResetPoints() {
  CommandResult r;
  project_.ProjectInit(project_.ZoltType(), false, doc_.grid.columns, doc_.grid.rows);
  // The texture reset and the new points: two steps, as two commands would record.
  r.changed = TextureReset() | kShapeChange | kChangedProject | Push();
  return r;
}

CommandResult ProjectOperations::LoadBasePicture(const std::string& fn) {
  CommandResult r;
  ReadBasePicture(doc_, Editor().side, fn);
  Editor().RebuildFromHeights(doc_.grid);
  r.changed = kShapeChange | kChangedProject;
  if (options_.paintAfterLoad) r.changed |= PaintTexture() | kTexturePainted;
  r.changed |= Push();
  // Proposals for the next saves, beside the picture.
  Settings& s = doc_.settings;
  s.BaseFile = fn;
  s.SclpFile = RemoveFileExt(fn) + "_sp.tga";
  s.TxtrFile = RemoveFileExt(fn) + "_tx.png";
  return r;
}

CommandResult ProjectOperations::LoadHeightData(const std::string& fn) {
  CommandResult r;
  // Read into a layer of its own, so that a file that cannot be read leaves
  // the heights as they were.
  std::vector<std::uint8_t> layer(kHeightCells, 100);
  try {
    LoadHeightFile(fn, layer.data(), doc_.settings);
  } catch (const std::bad_alloc&) {
    throw NotEnoughMemoryError(fn);
  } catch (const FileError& e) {
    if (e.File() == fn) throw;  // it names the file already
    throw FileError::Cannot("load the height data", fn, e.what());
  } catch (const std::exception& e) {
    throw FileError::Cannot("load the height data", fn, e.what());
  }
  std::copy(layer.begin(), layer.end(), doc_.heights.Layer(Editor().side == 1 ? 1 : 0));
  Editor().RebuildFromHeights(doc_.grid);
  r.changed = kShapeChange | Push();
  doc_.settings.HighFile = fn;
  return r;
}

CommandResult ProjectOperations::LoadObjTexturePicture(const std::string& fn) {
  // The OBJ's picture is the texture as it was saved: resampled to the
  // texture's size, not painted again from a source.
  CommandResult r;
  Picture pic;
  try {
    pic.LoadFromFile(fn);
  } catch (const FileError& e) {
    if (e.File() == fn) throw;  // it names the file already
    throw FileError(fn, e.what(), fn + ": " + e.what());
  } catch (const std::exception& e) {
    throw FileError(fn, e.what(), fn + ": " + e.what());
  }
  if (pic.Empty()) return r;
  TextureImages& im = doc_.images;
  const bool alpha = pic.AlphaDefined;
  if (pic.Width() != im.TextureBitmap.Width() || pic.Height() != im.TextureBitmap.Height())
    static_cast<Bitmap&>(pic) = ResamplePicture(pic, im.TextureBitmap.Width(), im.TextureBitmap.Height(), rfLanczos3);
  pic.AlphaDefined = alpha;
  im.TextureBitmap.Draw(0, 0, pic);
  if (pic.AlphaDefined) pic.SaveAlpha(im.TextureAlpha);
  RefreshTextureCopies(doc_);
  doc_.textureKind = TextureKind::Painted;  // in the texture's own layout: it stays as it is
  r.changed = kChangedTexture;
  return r;
}

CommandResult ProjectOperations::LoadSculptedPrim(const std::string& fn, ObjTexture objTexture, bool keepUnknown) {
  CommandResult r;
  SculptLoadResult loaded = ReadSculptedPrim(project_, fn);
  if (loaded.status == SculptLoadResult::Ignored) {
    r.done = false;
    return r;
  }
  r.type = loaded.type;
  r.isObj = loaded.isObj;
  r.zoltWritten = loaded.zoltWritten;
  r.texture = loaded.texture;
  if (!loaded.error.empty()) r.failures.push_back(loaded.error);
  r.notes.insert(r.notes.end(), loaded.notes.begin(), loaded.notes.end());
  r.changed = kShapeChange | kChangedProject;
  const bool projectText = LowerCase(ExtractFileExt(fn)) == ".txt";

  if (!options_.paintAfterLoad) {
    // A conversion: a white texture, the OBJ's own picture, or the texture
    // saved beside a project text (which the loading restored).
    if (!projectText) Editor().ClearTexture();
    r.changed |= kChangedTexture;
    if (loaded.isObj && !loaded.texture.empty() && doc_.images.keepTexture) {
      if (objTexture == ObjTexture::AsPicture)
        r.changed |= LoadObjTexturePicture(loaded.texture).changed;
      else
        Editor().LoadTextureFile(doc_.grid, loaded.texture);
    }
    if (r.type == ntNone && !keepUnknown) r.changed |= NewProject(ntSphere, 33, 33).changed;
    return r;
  }

  if (loaded.isObj) {
    if (!loaded.texture.empty()) {
      try {
        r.changed |= LoadTexture(loaded.texture).changed;
      } catch (const std::exception& e) {
        r.failures.push_back(e.what());
        r.texture.clear();
      }
    } else {
      r.changed |= ResetTexture().changed;
    }
  }
  if (r.type == ntNone && !keepUnknown) {
    // A fresh project: nothing in it to lose, nothing before it to undo.
    try {
      r.changed |= NewProject(ntSphere, 33, 33).changed;
    } catch (const std::exception& e) {
      r.failures.push_back(e.what());
    }
    return r;
  }
  // A project text's texture comes back as it was saved: painted anew it
  // would follow the points as the text stores them, to a byte.
  const bool textureRead = projectText && loaded.notes.empty() && doc_.textureKind != TextureKind::Blank;
  r.changed |= ShowReadProject(!textureRead).changed;
  // Written back without a dialog only when saving gives the same kind of
  // file: never over a picture ZOLT did not write (it may be a photograph).
  const std::string ext = LowerCase(ExtractFileExt(fn));
  const bool picture = !loaded.isObj && ext != ".txt";
  doc_.projectFile = !picture || (loaded.zoltWritten && ext != ".bmp") ? fn : std::string();
  // A plain re-save replaces the files the project came from.
  doc_.ownFiles = {fn};
  if (projectText) {
    doc_.ownFiles.push_back(ProjectTextureName(fn));
    doc_.ownFiles.push_back(ProjectSourceName(fn));
  }
  if (loaded.isObj) {
    doc_.ownFiles.push_back(ChangeFileExt(fn, ".mtl"));
    if (!r.texture.empty()) doc_.ownFiles.push_back(r.texture);
  }
  return r;
}

namespace {

// The pixel error of one mesh save, the setting put back after it.
class PixelErrorForSave {
 public:
  PixelErrorForSave(Settings& s, double px) : s_(s), kept_(s.LodPixelError) { s.LodPixelError = px; }
  ~PixelErrorForSave() { s_.LodPixelError = kept_; }
  PixelErrorForSave(const PixelErrorForSave&) = delete;
  PixelErrorForSave& operator=(const PixelErrorForSave&) = delete;

 private:
  Settings& s_;
  double kept_;
};

}  // namespace

CommandResult ProjectOperations::Save(const SaveRequest& q) {
  CommandResult r;
  SaveReport& report = r.save;
  Settings& s = doc_.settings;
  // The files this save reads, which its names never replace (save_set.h).
  const std::vector<std::string>& inputs = q.inputs;
  std::string name = q.name;
  switch (q.format) {
    case SaveFormat::SculptMap: {
      // The stitching notice comes before the save.
      if (doc_.grid.stitch == stitchPlane) r.notes.push_back("Stitching type of this sculpted prim is \"plane\".");
      if (doc_.grid.stitch == stitchCylinder)
        r.notes.push_back("Stitching type of this sculpted prim is \"cylinder\".");
      report = SaveSculptMap(doc_, name, inputs);
      if (report.ok()) {
        // What the Second Life viewer will make of the map; the save stands.
        try {
          const std::string warning = SlSaveWarning(doc_);
          if (!warning.empty()) report.warnings.push_back(warning);
        } catch (const std::exception&) {
        }
      }
      break;
    }
    case SaveFormat::Obj: report = ExportObj(doc_, doc_.grid, name, inputs); break;
    case SaveFormat::Collada: {
      name = ColladaDocumentName(name);
      // "Max LI" picks the pixel error of this save; the setting stays.
      std::string budget;
      const PixelErrorForSave px(s, SavePixelError(doc_, doc_.grid, budget));
      report = SaveCollada(doc_, doc_.grid, name, inputs);
      // The budget's choice before the weight it led to.
      if (!budget.empty()) report.notes.insert(report.notes.begin(), budget);
      break;
    }
    case SaveFormat::Glb: {
      name = GlbDocumentName(name);
      std::string budget;
      const PixelErrorForSave px(s, SavePixelError(doc_, doc_.grid, budget));
      report = ExportGlb(doc_, doc_.grid, name, inputs);
      if (!budget.empty()) report.notes.insert(report.notes.begin(), budget);
      break;
    }
    case SaveFormat::ProjectText:
      // The text with its texture pictures (project_text.h).
      report = SaveProjectText(doc_, Editor(), name, inputs);
      break;
    case SaveFormat::Texture: {
      report = SaveTexture(doc_, name, inputs);
      if (report.ok()) s.TxtrFile = name;
      break;
    }
    case SaveFormat::DividedTexture: {
      report = SaveDividedTexture(doc_, RemoveFileExt(name), ExtractFileExt(name), q.textureFile, inputs);
      break;
    }
    case SaveFormat::HeightData: {
      const SavePlan plan = PlanSave(doc_, SaveKind::HeightData, name, inputs);
      name = plan.names.at(0);
      report = SaveHeightFile(name, doc_.heights.Layer(Editor().side == 1 ? 1 : 0), &doc_.fileFaults);
      if (!plan.renamed.empty()) report.renamed.push_back(plan.renamed);  // the file is in place
      s.HighFile = report.written.front();
      break;
    }
  }
  if (report.ok() && s.SaveNormalMap) SaveNormalMapBeside(q.format, name, report);
  report.name = name;
  return r;
}

// With "Save Normal Map": NAME-nm.png beside a COLLADA, OBJ or sculpt map
// set that is in place (the glTF files carry theirs). The set stands whatever
// becomes of the map: a map that cannot be written is a warning.
void ProjectOperations::SaveNormalMapBeside(SaveFormat format, const std::string& name, SaveReport& report) {
  if (format != SaveFormat::Collada && format != SaveFormat::Obj && format != SaveFormat::SculptMap) return;
  // The set's stem as written (numbered when the names were taken).
  const std::vector<std::string>& w = report.written;
  std::string stem = RemoveFileExt(format == SaveFormat::Collada ? ColladaDocumentName(name) : name);
  auto endsWith = [](const std::string& f, const std::string& tail) {
    return f.size() > tail.size() && f.compare(f.size() - tail.size(), tail.size(), tail) == 0;
  };
  for (const std::string& f : w) {
    if (format == SaveFormat::Collada && endsWith(f, "-tx.png")) stem = f.substr(0, f.size() - 7);
    if (format == SaveFormat::Obj && endsWith(f, ".obj")) stem = RemoveFileExt(f);
  }
  if (format == SaveFormat::SculptMap && !w.empty()) {
    // One map, or the tiles with their list (the list bears the stem).
    stem = RemoveFileExt(w.front());
    for (const std::string& f : w)
      if (endsWith(f, ".txt")) stem = RemoveFileExt(f);
    if (w.size() > 1 && stem == RemoveFileExt(w.front())) {
      const std::size_t dash = stem.rfind('-');
      if (dash != std::string::npos) stem.erase(dash);
    }
  }
  try {
    const std::string file = SaveProjectNormalMap(doc_, doc_.grid, stem, format == SaveFormat::Collada, report);
    if (format == SaveFormat::SculptMap) report.notes.push_back(SculptNormalMapNote(file));
  } catch (const std::exception& e) {
    report.warnings.push_back(std::string("The normal map was not saved: ") + e.what());
  }
}

// ---------------------------------------------------------------------------
// Texture

CommandResult ProjectOperations::ResetTexture() {
  CommandResult r;
  r.changed = TextureReset();
  return r;
}

CommandResult ProjectOperations::LoadTexture(const std::string& fn) {
  CommandResult r;
  Editor().LoadTextureFile(doc_.grid, fn);
  r.changed = kChangedView | kTexturePainted;
  if (options_.paintAfterLoad) r.changed |= PaintTexture();
  r.changed |= Push();
  return r;
}

CommandResult ProjectOperations::UpdateTexture() {
  CommandResult r;
  r.changed = PaintTexture();
  return r;
}

CommandResult ProjectOperations::AutoUpdateTexture() {
  CommandResult r;
  r.done = !doc_.settings.ManualTextureUpdate;
  if (!r.done) return r;
  r.changed = PaintTexture();
  r.blankTexture = doc_.textureSource.IsBlank();
  return r;
}

// ---------------------------------------------------------------------------
// Edit

CommandResult ProjectOperations::Edit(EditCommand c) {
  ReliefEditor& ed = Editor();
  ControlGrid& g = doc_.grid;
  CommandResult r;
  // The grid commands: the texture follows the new positions.
  const auto grid = [&](bool changed) {
    r.done = changed;
    if (!changed) return;
    r.changed = kShapeChange | Push();
    const CommandResult tx = AutoUpdateTexture();
    r.changed |= tx.changed;
    r.blankTexture = tx.done && tx.blankTexture;
  };
  // The shape commands: the depths change, the texture stays.
  const auto shape = [&](bool changed) {
    r.done = changed;
    if (changed) r.changed = kShapeChange | Push();
  };
  // Locks and selection: the overlay of the preview texture shows them.
  const auto marking = [&] { r.changed = kChangedView | kChangedTexture | Push(); };
  switch (c) {
    case EditCommand::AlignHorizontal: grid(ed.EditAlign(g, 1)); break;
    case EditCommand::AlignVertical: grid(ed.EditAlign(g, 0)); break;
    case EditCommand::EqualColumns: grid(ed.EditEQColumn(g)); break;
    case EditCommand::EqualIntervals: grid(ed.EditEQLine(g)); break;
    case EditCommand::EqualDistance: grid(ed.EditEQDist(g)); break;
    case EditCommand::Lock: ed.LockSelected(g, true), marking(); break;
    case EditCommand::Unlock: ed.LockSelected(g, false), marking(); break;
    case EditCommand::LockReverse: ed.LockReverse(g), marking(); break;
    case EditCommand::UnlockAll: GridEditor::FlagFill(g, g.locked, false), marking(); break;
    case EditCommand::SelectAll: ed.SelectAll(g, true), marking(); break;
    case EditCommand::SelectNone: ed.SelectAll(g, false), marking(); break;
    case EditCommand::SelectReverse: ed.SelectReverse(g), marking(); break;
    case EditCommand::SmoothGauss: shape(ed.EditSmooth(g, 0)); break;
    case EditCommand::SmoothMovingAverage: shape(ed.EditSmooth(g, 1)); break;
    case EditCommand::SmoothHorizontal: shape(ed.EditSmooth(g, 2)); break;
    case EditCommand::SmoothVertical: shape(ed.EditSmooth(g, 3)); break;
    case EditCommand::Magnet: shape(ed.EditMagnet(g)); break;
    case EditCommand::FlipHeightData: shape(project_.FlipHeightData()); break;
    case EditCommand::Wrap: shape(project_.Wrap()); break;
  }
  return r;
}

void ProjectOperations::AfterRestore() {
  try {
    // The restored state's heights went back into their own side: edit that side.
    const int side = UndoSide(doc_);
    if (Editor().side != side) Editor().SideChange(side, doc_.grid.columns);
    Editor().EditUnDoAfter(doc_.grid);
  } catch (const std::exception&) {
  }
}

CommandResult ProjectOperations::Undo() { return Restore(zolt::UndoStep); }

CommandResult ProjectOperations::Redo() { return Restore(zolt::RedoStep); }

CommandResult ProjectOperations::Restore(bool (*step)(Document&)) {
  CommandResult r;
  r.done = step(doc_);
  r.changed = kChangedHistory;
  if (!r.done) return r;
  AfterRestore();
  const CommandResult tx = AutoUpdateTexture();
  r.changed |= kShapeChange | kChangedTexture | kChangedProject | tx.changed;
  r.blankTexture = tx.done && tx.blankTexture;
  return r;
}

CommandResult ProjectOperations::Side() {
  CommandResult r;
  r.done = project_.RotateObject();
  // A switch that moves nothing is no undo step and no change.
  r.changed = kShapeChange | kChangedTexture | kChangedProject | RecordStepIfChanged().changed;
  return r;
}

CommandResult ProjectOperations::ThicknessChanged() {
  CommandResult r;
  Editor().SaveDragStart(doc_.grid);
  Editor().RebuildFromHeights(doc_.grid);
  r.changed = kShapeChange;
  return r;
}

CommandResult ProjectOperations::SettingsChanged() {
  CommandResult r;
  Editor().RebuildFromHeights(doc_.grid);
  r.changed = kShapeChange;
  return r;
}

// ---------------------------------------------------------------------------
// History

CommandResult ProjectOperations::RecordStep() {
  CommandResult r;
  r.changed = Push();
  return r;
}

CommandResult ProjectOperations::RecordStepIfChanged() {
  if (!options_.history) return {};
  // Compared with the heights of the side the state was recorded from (after
  // a Side switch that is not the side edited now).
  if (UndoSameShape(doc_, UndoSide(doc_))) {
    try {
      UndoAmend(doc_, Editor().side);
    } catch (const std::exception&) {
    }
    CommandResult r;
    r.changed = kChangedHistory;
    return r;
  }
  return RecordStep();
}

CommandResult ProjectOperations::StartHistory() {
  CommandResult r;
  if (!options_.history) return r;
  try {
    UndoStart(doc_, Editor().side);
  } catch (const std::exception&) {
  }
  r.changed = kChangedHistory;
  return r;
}

CommandResult ProjectOperations::ShowReadProject(bool paint) {
  CommandResult r;
  Editor().SaveDragStart(doc_.grid);
  if (!paint) RefreshTextureCopies(doc_);
  r.changed = (paint ? PaintTexture() : kChangedTexture) | kTexturePainted | kChangedMesh | kChangedProject |
              StartHistory().changed;
  return r;
}

}  // namespace zolt
