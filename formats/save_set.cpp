#include "save_set.h"

#include <cstdio>
#include <filesystem>
#include <fstream>

#include "auto_rename.h"
#include "error.h"
#include "file_util.h"
#include "image_pair.h"
#include "sculpt_map_writer.h"
#include "texture_save.h"

namespace zolt {

namespace fs = std::filesystem;

namespace {

// The last counter a set may take; beyond it the folder is full of sets.
constexpr int kMaxSetNumber = 99999;

// Looks at the entry itself and does not follow links, so a link whose target is gone still counts
// as occupying the name.
bool Exists(const std::string& name) {
  std::error_code ec;
  return !name.empty() && fs::exists(fs::symlink_status(fs::path(name), ec));
}

// Compares with SameFile, so a different spelling of the same path is found too.
bool InList(const std::vector<std::string>& list, const std::string& name) {
  for (const std::string& f : list)
    if (SameFile(f, name)) return true;
  return false;
}

// A companion that would replace a file of another kind: the save's input, or
// where the tile list goes, a text that is no tile list.
bool Collides(const std::vector<std::string>& inputs, const SaveTarget& t) {
  if (!t.companion || !Exists(t.name)) return false;
  // A folder of the name is left to the writer, which names the cause.
  std::error_code ec;
  if (fs::is_directory(fs::path(t.name), ec)) return false;
  if (InList(inputs, t.name)) return true;
  return t.tileList && !IsTileListFile(t.name);
}

std::string CollisionText(const std::vector<std::string>& inputs, const SaveTarget& t) {
  const std::string what = InList(inputs, t.name) ? "is a file this save reads"
                                                           : "holds a file that is not a tile list (a project text?)";
  return "\"" + t.name + "\" " + what + "; the save would replace it, so nothing was written. Choose another name.";
}

// "Renamed "a.obj" to "a_001.obj" (with a_001.mtl, a_001.png)."
std::string RenameLine(const std::vector<SaveTarget>& from, const std::vector<SaveTarget>& to) {
  // The message is led by the first main file, not by the first entry: a Collada set starts with
  // its "-tx.png" companion. Both lists must be non-empty and come from the same kind and
  // settings, so that an index means the same file in each.
  std::size_t lead = 0;
  while (lead < from.size() && from[lead].companion) ++lead;
  if (lead == from.size()) lead = 0;
  std::string line = "Renamed \"" + ExtractFileName(from[lead].name) + "\" to \"" + ExtractFileName(to[lead].name) + "\"";
  const std::size_t others = to.size() - 1;
  // An OBJ set has two others and names them; a Collada set with four detail levels and a texture
  // has at least four others and gives just the count.
  if (others > 0 && others <= 3) {
    std::string list;
    for (std::size_t k = 0; k < to.size(); ++k)
      if (k != lead) list += (list.empty() ? "" : ", ") + ExtractFileName(to[k].name);
    line += " (with " + list + ")";
  } else if (others > 3) {
    line += " (with the " + std::to_string(others) + " other files of the set)";
  }
  return line + ".";
}

// The level files lowest to high: house-lowest .. house-high, or for the
// Second Life uploader house_LOD0, house_LOD1, house_LOD2 and house (High),
// the names it looks for beside the High file; house alone without levels.
void AddLevelNames(std::vector<SaveTarget>& t, const Settings& s, const std::string& set, const char* ext) {
  if (!s.SaveLOD) {
    t.push_back({set + ext});
  } else if (s.SlNames) {
    for (const char* suffix : {"_LOD0", "_LOD1", "_LOD2", ""}) t.push_back({set + suffix + ext});
  } else {
    for (const char* suffix : {"lowest", "low", "medium", "high"}) t.push_back({set + "-" + suffix + ext});
  }
}

}  // namespace

bool SameFile(const std::string& a, const std::string& b) {
  if (a.empty() || b.empty()) return false;
  std::error_code ec;
  // Compares the files on disk, so links and differing spellings of one file match. A missing file
  // makes this false with the error in ec, without an exception.
  if (fs::equivalent(fs::path(a), fs::path(b), ec)) return true;
  // Names of files that do not exist (yet) compare by their absolute form.
  const fs::path pa = fs::absolute(fs::path(a), ec).lexically_normal();
  const fs::path pb = fs::absolute(fs::path(b), ec).lexically_normal();
  return pa == pb;
}

bool IsTileListFile(const std::string& name) {
  // A FIFO or device would hang the reading or never end: no tile list.
  if (!SpecialFileKind(name).empty()) return false;
  std::ifstream in(name, std::ios::binary);
  if (!in) return false;
  std::string line;
  std::getline(in, line);
  if (!line.empty() && line.back() == '\r') line.pop_back();
  // name:<px,py,pz>:<sx,sy,sz>:<0.0,0.0,0.0>:TYPE
  const std::size_t colon = line.rfind(':');
  if (colon == std::string::npos || line.find(":<") == std::string::npos) return false;
  const std::string type = line.substr(colon + 1);
  return type == "PLANE" || type == "SPHERE" || type == "TORUS" || type == "CYLINDER";
}

// "a_007" with k = 2 becomes "a_009", not "a_007_002"; k = 0 keeps the stem as given.
std::string NumberedStem(const std::string& stem, int k) {
  if (k <= 0) return stem;
  // A stem ending in "_NNN" goes on from that counter.
  const int start = StemCounter(stem);
  const std::string base = start >= 1 ? stem.substr(0, stem.size() - 4) : stem;
  return base + "_" + ZeroPadded(start + k, 3);
}

std::vector<SaveTarget> SaveSetTargets(const Document& doc, SaveKind kind, const std::string& name, int k) {
  std::vector<SaveTarget> t;
  const std::string stem = RemoveFileExt(name);
  const std::string ext = ExtractFileExt(name);
  const std::string set = NumberedStem(stem, k);
  switch (kind) {
    case SaveKind::SculptMap: {
      const std::string map = ImagePairFileName(name);
      const std::string mapExt = ExtractFileExt(map);
      const ControlGrid& cs = doc.grid;
      const long long cells = static_cast<long long>(cs.columns - 1) * (cs.rows - 1);
      const int tileI = doc.layout.TileCellsI, tileJ = doc.layout.TileCellsJ;
      if (cells <= 1024 || tileI <= 0 || tileJ <= 0) {
        t.push_back({set + mapExt});
        break;
      }
      const int tiles = ((cs.columns - 1) / tileI) * ((cs.rows - 1) / tileJ);
      for (int n = 1; n <= tiles; ++n) t.push_back({SculptTileName(set + mapExt, n)});
      if (doc.settings.OutputTextForDorve) t.push_back({set + ".txt", true, true});
      break;
    }
    case SaveKind::Obj:
      t.push_back({set + ".obj"});
      t.push_back({set + ".mtl", true});
      t.push_back({set + ".png", true});
      break;
    case SaveKind::Collada:
    case SaveKind::ColladaDocuments: {
      const Settings& s = doc.settings;
      // The number goes on the document's stem, so that the set is what a
      // save under the numbered name writes (house_001-lowest.dae, house_001-tx.png).
      if (kind == SaveKind::Collada) t.push_back({AddFileSuffix(set + ext, "-tx") + ".png", true});
      AddLevelNames(t, s, set, ".dae");
      if (s.SaveOBJ2) {
        t.push_back({set + ".obj", true});
        t.push_back({set + ".mtl", true});
      }
      if (s.SaveCubePhisics) t.push_back({set + (s.SlNames ? "_PHYS" : "-phisics") + ".dae"});
      break;
    }
    case SaveKind::Texture:
      t.push_back({set + ExtractFileExt(ImagePairFileName(name))});
      break;
    case SaveKind::Glb:
      AddLevelNames(t, doc.settings, set, ".glb");
      if (doc.settings.SaveCubePhisics) t.push_back({set + (doc.settings.SlNames ? "_PHYS" : "-physics") + ".glb"});
      break;
    case SaveKind::DividedTexture: {
      const int tileI = doc.layout.TileCellsI, tileJ = doc.layout.TileCellsJ;
      if (tileI <= 0 || tileJ <= 0) break;
      const int cols = (doc.grid.columns - 1) / tileI, rows = (doc.grid.rows - 1) / tileJ;
      for (int r = 0; r < rows; ++r)
        for (int c = 0; c < cols; ++c) t.push_back({TextureTileName(set, ext, r, c)});
      break;
    }
    case SaveKind::ProjectText:
      // The texture image and the picture an update projects.
      t.push_back({set + ext});
      t.push_back({set + "-tx.png", true});
      t.push_back({set + "-src.png", true});
      break;
    case SaveKind::HeightData:
      t.push_back({set + ext});
      break;
  }
  return t;
}

SavePlan PlanSave(const Document& doc, SaveKind kind, const std::string& name, const std::vector<std::string>& inputs) {
  const std::vector<SaveTarget> chosen = SaveSetTargets(doc, kind, name, 0);
  SavePlan plan;
  if (doc.settings.FileOverWrite) {
    for (const SaveTarget& t : chosen) {
      if (Collides(inputs, t)) throw ZoltError(CollisionText(inputs, t));
      plan.names.push_back(t.name);
    }
    return plan;
  }
  for (int k = 0; k <= kMaxSetNumber; ++k) {
    const std::vector<SaveTarget> set = k == 0 ? chosen : SaveSetTargets(doc, kind, name, k);
    bool free = true;
    for (const SaveTarget& t : set)
      if (Collides(inputs, t) || (Exists(t.name) && !InList(doc.ownFiles, t.name))) {
        free = false;
        break;
      }
    if (!free) continue;
    plan.number = k;
    if (k > 0) plan.renamed = RenameLine(chosen, set);
    for (const SaveTarget& t : set) plan.names.push_back(t.name);
    return plan;
  }
  throw ZoltError("No free numbered name is left for \"" + name + "\"");
}

// Looks at the unnumbered set only. Files in ownFiles are left out, as in PlanSave, but collisions
// of companions are not singled out.
std::vector<std::string> FilesToReplace(const Document& doc, SaveKind kind, const std::string& name) {
  std::vector<std::string> out;
  for (const SaveTarget& t : SaveSetTargets(doc, kind, name, 0))
    if (Exists(t.name) && !InList(doc.ownFiles, t.name)) out.push_back(t.name);
  return out;
}

}  // namespace zolt
