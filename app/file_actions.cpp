// The window's file commands: the File menu, the Texture menu and the
// height-data entries at the end of the View menu.
//
// Every command that asks for a file goes through the host (Host()), so the
// tests answer the dialogs. A command starts its dialog at the file it
// remembers ("BaseFile", "SclpFile", "TxtrFile", "HighFile") and remembers
// the new file only when the load or save succeeded; a cancelled dialog
// changes nothing. A save's renamed files and warnings come in one box after
// it (ShowSaveMessages).
#include <QAction>
#include <QFileInfo>
#include <QLabel>
#include <QMenu>
#include <QStatusBar>
#include <algorithm>
#include <cctype>
#include <vector>

#include "collada_writer.h"
#include "file_util.h"
#include "glb_writer.h"
#include "height_data.h"
#include "mesh_levels.h"
#include "file_actions.h"
#include "main_window.h"
#include "obj_writer.h"
#include "image_pair.h"
#include "save_report.h"
#include "save_set.h"
#include "second_life_lod.h"
#include "sculpt_map_writer.h"
#include "texture_save.h"

namespace zolt::app {

namespace {

constexpr int kSavedNoteMilliseconds = 30000;  // how long "Saved NAME" stays in the status bar

// The file type lists, written as "Name|*.a;*.b|Name|*.c".
const char* const kPictureFilter =
    "All Files|*.tga;*.jpg;*.jpeg;*.png;*.bmp;*.psd|TGA File|*.tga|JPEG File|*.jpg;*.jpeg|PNG File|*.png|"
    "BMP File|*.bmp|PSD File|*.psd";
// The sculpt maps, the OBJ files and the project texts Load Sculpted Prim reads.
const char* const kSculptLoadFilter =
    "All Files|*.tga;*.png;*.bmp;*.obj;*.txt|TGA File|*.tga|PNG File|*.png|BMP File|*.bmp|OBJ File|*.obj|"
    "ZOLT Template File|*.txt";
const char* const kSculptSaveFilter =
    "TGA File|*.tga|PNG File|*.png|OBJ File|*.obj|Collada File|*.dae|ZOLT Text File|*.txt|"
    "glTF Binary File|*.glb";
const char* const kTextureSaveFilter = "PNG File|*.png|TGA File|*.tga";
const char* const kHeightLoadFilter =
    "All Files|*.tga;*.jpg;*.jpeg;*.png;*.bmp;*.psd;*.raw|TGA File|*.tga|JPEG File|*.jpg;*.jpeg|PNG File|*.png|"
    "BMP File|*.bmp|PSD File|*.psd|Terrain File|*.raw";
const char* const kHeightSaveFilter = "TGA File|*.tga|PNG File|*.png";

// Filter indexes (0-based) of the sculpt map save.
enum { fiTga = 0, fiPng = 1, fiObj = 2, fiDae = 3, fiTxt = 4, fiGlb = 5 };

// The project types by the New Project dialog's type index, and back.
const ProjectType kTypeByIndex[5] = {ntSphere, ntPlane1, ntPlane2, ntHSpher, ntHCylin};
int TypeIndexOf(ProjectType t) {
  switch (t) {
    case ntPlane1: return 1;
    case ntPlane2: return 2;
    case ntHSpher: return 3;
    case ntHCylin: return 4;
    default: return 0;
  }
}

QString Q(const std::string& s) { return QString::fromStdString(s); }
std::string S(const QString& s) { return s.toStdString(); }

// The lower-cased extension of a file name: "dir/a.B.TGA" -> ".tga".
std::string LowerExt(const std::string& fn) { return LowerCase(ExtractFileExt(fn)); }

// The preselected filter of the sculpt map save, by the file's extension.
// (The formats by extension are the save operation's, SaveFormatOf.)
int SaveFilterOf(const std::string& fn) {
  SaveFormat format = SaveFormat::SculptMap;
  if (!SaveFormatOf(fn, format)) return fiTga;
  switch (format) {
    case SaveFormat::Obj: return fiObj;
    case SaveFormat::Collada: return fiDae;
    case SaveFormat::ProjectText: return fiTxt;
    case SaveFormat::Glb: return fiGlb;
    default: return LowerExt(fn) == ".png" ? fiPng : fiTga;
  }
}

// "All Files|*.tga;*.jpg|TGA File|*.tga" -> "All Files (*.tga *.jpg);;TGA File (*.tga)".
// For an open dialog (bothCases) each pattern comes in both letter cases,
// "*.jpg *.JPG": a camera's IMG_0042.JPG shows on a case-sensitive file
// system too.
QString QtNameFilters(const QString& list, bool bothCases = false) {
  const QStringList parts = list.split('|');
  QStringList out;
  for (int k = 0; k + 1 < parts.size(); k += 2) {
    QStringList patterns;
    for (const QString& p : parts[k + 1].split(';', Qt::SkipEmptyParts)) {
      patterns << p;
      if (bothCases && p.toUpper() != p) patterns << p.toUpper();
    }
    out << parts[k] + " (" + patterns.join(' ') + ")";
  }
  return out.join(";;");
}

// The filter a typed name asks for: a name that ends in one of the dialog's
// extensions (any letter case) saves in that format, whatever filter is
// selected; any other name keeps the selected filter.
int FilterOfTypedName(const std::string& name, std::initializer_list<const char*> exts, int selected) {
  const std::string ext = LowerExt(name);
  int k = 0;
  for (const char* e : exts) {
    if (ext == e) return k;
    ++k;
  }
  return selected;
}

// With "File OverWrite" on, asks before a save replaces files that are not
// the project's own; false when the user declines. With Auto Rename the save
// numbers its set instead and nothing is asked.
bool MayReplace(MainWindowHost& host, QWidget* parent, Document& doc, SaveKind kind, const std::string& name) {
  if (!doc.settings.FileOverWrite) return true;
  const std::vector<std::string> existing = FilesToReplace(doc, kind, name);
  if (existing.empty()) return true;
  QStringList names;
  for (const std::string& f : existing) names << Q(ExtractFileName(f));
  const int shown = 6;
  QString list = names.mid(0, shown).join("\n");
  if (names.size() > shown) list += QString("\n... and %1 more").arg(names.size() - shown);
  const QString text = names.size() == 1
                           ? QString("\"%1\" already exists.\nDo you want to replace it?").arg(names[0])
                           : QString("These files already exist:\n%1\nDo you want to replace them?").arg(list);
  return host.Ask(parent, "ZOLT", text, "Replace", "Cancel");
}

}  // namespace

void FileActions::Build() {
  Settings& s = w_.doc_->settings;

  // ---- File menu.
  newProject = w_.NewAction("ActFileNewProject", tr("&New Project ..."));
  connect(newProject, &QAction::triggered, this, [this, &s] {
    if (!MayDiscardChanges()) return;
    int type = TypeIndexOf(w_.ZoltType());
    int w = w_.doc_->grid.columns - 1, h = w_.doc_->grid.rows - 1;
    if (!w_.host_->NewProject(&w_, s, type, w, h)) return;
    // A fresh project: no file of its own yet, nothing in it to lose, and
    // nothing of the project before it to undo.
    if (!w_.Guard([&] { w_.ProjectInit(kTypeByIndex[std::clamp(type, 0, 4)], false, w, h); })) return;
    w_.EditPaneUpdate();
  });

  resetPoints = w_.NewAction("ActFileResetPoints", tr("&Reset Points"));
  connect(resetPoints, &QAction::triggered, this, [this] {
    // Undoable like any edit of the project, so nothing is lost: no question.
    if (!w_.Guard([&] { w_.Apply(w_.ops_->ResetPoints()); })) return;
    w_.ShowInitialStatus();
  });

  loadBasePicture = w_.NewAction("ActFileLoadBasePicture", tr("&Load Base Picture ..."));
  connect(loadBasePicture, &QAction::triggered, this, [this, &s] {
    if (!MayDiscardChanges()) return;
    int fi = 0;
    const QString fn = w_.host_->OpenFile(&w_, "Load Base Picture", QtNameFilters(kPictureFilter, true), Q(s.BaseFile), fi);
    if (!fn.isEmpty()) w_.LoadBasePicture(fn);
  });

  loadSculptedPrim = w_.NewAction("ActFileLoadObject", tr("L&oad Sculpted Prim ..."));
  connect(loadSculptedPrim, &QAction::triggered, this, [this, &s] {
    if (!MayDiscardChanges()) return;
    int fi = 0;
    const QString fn = w_.host_->OpenFile(&w_, "Load Sculpted Prim Picture / ZOLT Template",
                                       QtNameFilters(kSculptLoadFilter, true), Q(s.SclpFile), fi);
    if (fn.isEmpty()) return;
    if (w_.SculptLoad(fn)) s.SclpFile = S(fn);
  });

  save = w_.NewAction("ActFileSaveObject", tr("&Save Sculpted Prim / Collada ..."),
                             QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_S));
  connect(save, &QAction::triggered, this, [this] { SaveObject(); });

  setup = w_.NewAction("ActFileSetup", tr("S&etup ..."));
  connect(setup, &QAction::triggered, this, [this, &s] {
    w_.host_->Setup(&w_, s);
    // Whether confirmed or not: the settings the window shows follow.
    w_.Guard([&] { w_.Apply(w_.ops_->SettingsChanged()); });
    w_.setProperty("zoltOverwritePrompt", s.FileOverWrite);
    w_.EditPaneUpdate();
    w_.ScrollBarSet();
    w_.UpdateActions();
  });

  exit = w_.NewAction("ActFileExit", tr("E&xit"), QKeySequence(Qt::CTRL | Qt::Key_X));
  exit->setShortcuts({QKeySequence(Qt::CTRL | Qt::Key_X), QKeySequence(Qt::CTRL | Qt::Key_Q)});
  connect(exit, &QAction::triggered, &w_, &QWidget::close);  // closeEvent asks about unsaved changes

  w_.MenuFile->addActions({newProject, resetPoints, loadBasePicture});
  w_.MenuFile->addSeparator();
  w_.MenuFile->addActions({loadSculptedPrim, save});
  w_.MenuFile->addSeparator();
  w_.MenuFile->addAction(setup);
  w_.MenuFile->addSeparator();
  w_.MenuFile->addAction(exit);

  // ---- Texture menu.
  textureReset = w_.NewAction("ActTextureReset", tr("&Reset"));
  connect(textureReset, &QAction::triggered, this, [this] { w_.ClearTexture(); });

  textureUpdate = w_.NewAction("ActTextureUpdate", tr("&Update"));
  connect(textureUpdate, &QAction::triggered, this, [this] {
    w_.UpdateTexture(false);
    // A white texture source paints white: say what gives the colours.
    if (w_.doc_->textureSource.IsBlank()) w_.host_->Message(&w_, MainWindowHost::boxInformation, "ZOLT", w_.BlankTextureText());
  });

  textureLoad = w_.NewAction("ActTextureLoad", tr("&Load ..."));
  connect(textureLoad, &QAction::triggered, this, [this, &s] {
    int fi = 0;
    const QString fn = w_.host_->OpenFile(&w_, "Load Texture", QtNameFilters(kPictureFilter, true), Q(s.TxtrFile), fi);
    if (!fn.isEmpty() && w_.OpenTexture(fn)) s.TxtrFile = S(fn);
  });

  textureSave = w_.NewAction("ActTextureSave", tr("&Save ..."));
  connect(textureSave, &QAction::triggered, this, [this, &s] {
    int fi = LowerExt(s.TxtrFile) == ".tga" ? 1 : 0;
    const QString fn = w_.host_->SaveFile(&w_, "Save Texture", QtNameFilters(kTextureSaveFilter), Q(s.TxtrFile), fi);
    if (fn.isEmpty()) return;
    fi = FilterOfTypedName(S(fn), {".png", ".tga"}, fi);
    std::string name = ChangeFileExt(S(fn), fi == 1 ? ".tga" : ".png");
    if (!MayReplace(*w_.host_, &w_, *w_.doc_, SaveKind::Texture, name)) return;
    CommandResult r;
    if (!w_.Guard([&] { r = w_.ops_->Save({SaveFormat::Texture, name, {s.BaseFile}, {}}); })) return;
    if (!r.save.ok()) w_.ShowError(Q(r.save.FailureText()));  // nothing of it was written
    ShowSaveMessages(r);
  });

  textureDividedSave = w_.NewAction("ActTextureDividedSave", tr("&Divided Save ..."));
  connect(textureDividedSave, &QAction::triggered, this, [this, &s] {
    if ((w_.doc_->grid.columns - 1) * (w_.doc_->grid.rows - 1) <= kMapCells) return;  // one map: nothing to divide
    int fi = LowerExt(s.TxtrFile) == ".tga" ? 1 : 0;
    const QString fn =
        w_.host_->SaveFile(&w_, "Save Divided Textures", QtNameFilters(kTextureSaveFilter), Q(s.TxtrFile), fi);
    if (fn.isEmpty()) return;
    fi = FilterOfTypedName(S(fn), {".png", ".tga"}, fi);
    const std::string stem = RemoveFileExt(S(fn)), ext = fi == 1 ? ".tga" : ".png";
    if (!MayReplace(*w_.host_, &w_, *w_.doc_, SaveKind::DividedTexture, stem + ext)) return;
    CommandResult r;
    // The tiles are cut from the remembered texture file when it can be read.
    if (!w_.Guard([&] { r = w_.ops_->Save({SaveFormat::DividedTexture, stem + ext, {s.BaseFile, s.TxtrFile}, s.TxtrFile}); }))
      return;
    if (!r.save.ok()) w_.ShowError(Q(r.save.FailureText()));  // nothing of the set was written
    ShowSaveMessages(r);
  });

  w_.MenuTexture->addActions({textureReset, textureUpdate, textureLoad, textureSave, textureDividedSave});

  // ---- Height data, at the end of the View menu.
  loadHeightData = w_.NewAction("ActViewLoadHeightData", tr("L&oad Height Data ..."));
  connect(loadHeightData, &QAction::triggered, this, [this, &s] {
    if (w_.TabIndex() == tabBitmap) return;
    int fi = 0;
    const QString fn =
        w_.host_->OpenFile(&w_, "Load Height Data Picture", QtNameFilters(kHeightLoadFilter, true), Q(s.HighFile), fi);
    if (fn.isEmpty()) return;
    // A file that cannot be used leaves the heights as they were.
    w_.Guard([&] { w_.Apply(w_.ops_->LoadHeightData(S(fn))); });
  });

  saveHeightData = w_.NewAction("ActViewSaveHeightData", tr("&Save Height Data ..."));
  connect(saveHeightData, &QAction::triggered, this, [this, &s] {
    if (w_.TabIndex() == tabBitmap) return;
    int fi = LowerExt(s.HighFile) == ".png" ? 1 : 0;
    const QString fn = w_.host_->SaveFile(&w_, "Save Height Data", QtNameFilters(kHeightSaveFilter), Q(s.HighFile), fi);
    if (fn.isEmpty()) return;
    std::string name = S(fn);
    // A name without extension gets the filter's; one with an extension keeps
    // it (".png" in any case writes PNG, any other TGA).
    if (ExtractFileExt(name).empty()) name += fi == 0 ? ".tga" : ".png";
    name = ImagePairFileName(name);
    if (!MayReplace(*w_.host_, &w_, *w_.doc_, SaveKind::HeightData, name)) return;
    CommandResult r;
    if (!w_.Guard([&] { r = w_.ops_->Save({SaveFormat::HeightData, name, {s.BaseFile}, {}}); })) return;
    ShowSaveMessages(r);
  });

  w_.MenuView->addSeparator();
  w_.MenuView->addActions({loadHeightData, saveHeightData});
}

bool FileActions::SaveObject() {
  Settings& s = w_.doc_->settings;
  if (s.ViewLevel != 1 || s.ViewSlLevel >= 0)
    w_.host_->Message(&w_, MainWindowHost::boxWarning, "ZOLT",
                   "\"Level Of Detail\" is not Near.\nPlease set \"Level Of Detail\" to Near and check the "
                   "global image of a sculpted Prim saved.");
  int fi = SaveFilterOf(s.SclpFile);
  const QString fn = w_.host_->SaveFile(&w_, "Save Sculpted Prim / Collada", QtNameFilters(kSculptSaveFilter),
                                     Q(s.SclpFile), fi);
  if (fn.isEmpty()) return false;
  return SaveObjectTo(fn, fi);
}

QString FileActions::ColladaEstimate(const Settings& chosen) {
  // The project's estimate with the dialog's choices; the settings stay.
  Document& doc = *w_.doc_;
  const Settings kept = doc.settings;
  doc.settings = chosen;
  QString text;
  try {
    std::string budget;
    const double px = SavePixelError(doc, doc.grid, budget);
    const SlMeshReport r = EstimateSlMesh(doc, doc.grid, px);
    if (!budget.empty()) text = Q(budget) + "\n";
    for (const std::string& line : r.Lines()) text += Q(line) + "\n";
  } catch (const std::exception& e) {
    text = Q(e.what());
  }
  doc.settings = kept;
  return text.trimmed();
}

bool FileActions::SaveObjectTo(const QString& fn, int fi) {
  Settings& s = w_.doc_->settings;
  std::string name = S(fn);
  SaveFormat typed;
  if (SaveFormatOf(name, typed)) fi = SaveFilterOf(name);  // a typed extension picks the format
  // The Collada options choose the levels, the physics box and the mesh.
  if (fi == fiDae || fi == fiGlb) w_.host_->colladaEstimate = [this](const Settings& chosen) { return ColladaEstimate(chosen); };
  if ((fi == fiDae || fi == fiGlb) && !w_.host_->ColladaOptions(&w_, s)) return false;  // nothing written
  // The name as the format writes it, and the set it stands for.
  SaveKind kind = SaveKind::SculptMap;
  SaveFormat format = SaveFormat::SculptMap;
  switch (fi) {
    case fiPng: name = ChangeFileExt(name, ".png"); break;
    case fiObj: name = ChangeFileExt(name, ".obj"), kind = SaveKind::Obj, format = SaveFormat::Obj; break;
    case fiDae: name = ColladaDocumentName(name), kind = SaveKind::Collada, format = SaveFormat::Collada; break;
    case fiTxt:
      name = ChangeFileExt(name, ".txt"), kind = SaveKind::ProjectText, format = SaveFormat::ProjectText;
      break;
    case fiGlb: name = GlbDocumentName(name), kind = SaveKind::Glb, format = SaveFormat::Glb; break;
    default: name = ChangeFileExt(name, ".tga"); break;
  }
  if (!MayReplace(*w_.host_, &w_, *w_.doc_, kind, name)) return false;
  CommandResult r;
  if (!w_.Guard([&] { r = w_.ops_->Save({format, name, {s.BaseFile}, {}}); })) return false;
  // The stitching notice, then what became of the files.
  for (const std::string& note : r.notes) w_.host_->Message(&w_, MainWindowHost::boxInformation, "ZOLT", Q(note));
  const SaveReport& report = r.save;
  bool saved = report.ok();
  if (!saved) {
    w_.ShowError(Q(report.FailureText()));  // nothing of the set was written
  } else if (kind == SaveKind::Glb && report.written.empty()) {
    w_.ShowError(Q(report.SkippedText()) + "\n" + tr("Nothing was written: no level of detail has a triangle."));
    saved = false;
  } else if (!report.skipped.empty()) {
    w_.host_->Message(&w_, MainWindowHost::boxWarning, "ZOLT", Q(report.SkippedText()));
  }
  if (saved) {
    s.SclpFile = report.name;
    // A Collada or glTF set is written with options of its own: saving it
    // again asks for them, so it is no file to save back to without a dialog.
    const bool single = report.written.size() == 1 && kind == SaveKind::SculptMap;
    w_.doc_->projectFile = kind == SaveKind::Collada || kind == SaveKind::Glb ? std::string()
                        : kind == SaveKind::SculptMap                      ? report.name
                                                                           : report.written.front();
    w_.doc_->ownFiles = report.written;
    w_.MarkSaved();
    // The status bar names the sculpted prim as it was saved.
    if (kind == SaveKind::SculptMap || kind == SaveKind::Obj || kind == SaveKind::ProjectText) {
      w_.StatusPanel[statusPrim]->setText("Sculpted Prim:" + QFileInfo(Q(report.name)).fileName());
      w_.StatusPanel[statusPrim]->setToolTip(QFileInfo(Q(report.name)).absoluteFilePath());
    }
    // Open Recent names what reopens: the project text, the OBJ, a single
    // sculpt map; a COLLADA or glTF set or divided maps add nothing.
    if (kind == SaveKind::ProjectText || kind == SaveKind::Obj || single) w_.AddRecentFile(Q(report.written.front()));
  }
  ShowSaveMessages(r, kind == SaveKind::SculptMap);
  return saved;
}

// Whether saving the project under its own file writes that file alone with
// all of the project: a project text or an OBJ does; a sculpt map only when
// the grid fits one map and the file is no tile of a divided map (house-03.tga
// beside the tile list house.txt).
static bool HoldsWholeProject(const Document& doc, const std::string& file) {
  const std::string ext = LowerExt(file);
  if (ext == ".txt" || ext == ".obj") return true;
  if ((doc.grid.columns - 1) * (doc.grid.rows - 1) > kMapCells) return false;
  const std::string stem = RemoveFileExt(file);
  const bool numbered = stem.size() > 3 && stem[stem.size() - 3] == '-' &&
                        std::isdigit(static_cast<unsigned char>(stem[stem.size() - 2])) &&
                        std::isdigit(static_cast<unsigned char>(stem[stem.size() - 1]));
  return !(numbered && IsTileListFile(stem.substr(0, stem.size() - 3) + ".txt"));
}

bool FileActions::SaveProject() {
  const QString file = w_.ProjectFile();
  // Otherwise the save asks for a name.
  if (!file.isEmpty() && QFileInfo(file).isFile() && HoldsWholeProject(*w_.doc_, S(file)))
    return SaveObjectTo(file, SaveFilterOf(S(file)));
  return SaveObject();
}

bool FileActions::MayDiscardChanges() {
  if (!w_.IsModified()) return true;
  const QString name = w_.ProjectFile().isEmpty() ? tr("The project") : "\"" + QFileInfo(w_.ProjectFile()).fileName() + "\"";
  switch (w_.host_->AskUnsaved(&w_, "ZOLT",
                            tr("%1 has changes that have not been saved.\nSave them before going on?").arg(name))) {
    case MainWindowHost::unsavedSave: return SaveProject();
    case MainWindowHost::unsavedDiscard: return true;
    default: return false;
  }
}

void FileActions::Update() {
  const ControlGrid& g = w_.doc_->grid;
  textureUpdate->setVisible(w_.doc_->settings.ManualTextureUpdate);
  textureDividedSave->setEnabled((g.columns - 1) * (g.rows - 1) > kMapCells);
  const bool heights = w_.TabIndex() != tabBitmap;
  loadHeightData->setEnabled(heights);
  saveHeightData->setEnabled(heights);
}

void FileActions::ShowSaveMessages(const CommandResult& r, bool sculptMap) {
  QStringList lines;
  for (const std::string& line : r.save.renamed) lines << Q(line);
  for (const std::string& line : r.save.warnings) lines << Q(line);
  // Then, for a sculpt map, what to do with it (the prim size to set in
  // Second Life), in the same box.
  const bool warning = !lines.isEmpty();
  if (sculptMap)
    for (const std::string& line : r.save.notes) lines << Q(line);
  if (!lines.isEmpty())
    w_.host_->Message(&w_, warning ? MainWindowHost::boxWarning : MainWindowHost::boxInformation, "ZOLT",
                      lines.join("\n"));
  // The save says what it did.
  const std::vector<std::string>& written = r.save.written;
  if (r.save.ok() && !written.empty()) {
    QString text = tr("Saved %1").arg(QFileInfo(Q(written.front())).fileName());
    if (written.size() > 1) text += tr(" with %1 more files").arg(written.size() - 1);
    // A mesh set's notes (the Second Life download weight) follow in the
    // status bar; a sculpt map's were in the box.
    if (!sculptMap)
      for (const std::string& note : r.save.notes) text += "; " + Q(note);
    w_.statusBar()->showMessage(text, kSavedNoteMilliseconds);
  }
}

}  // namespace zolt::app
