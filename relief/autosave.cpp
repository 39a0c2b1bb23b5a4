/*
 * Keeps a project as a folder of files and brings it back: project text, raw heights, exact grid
 * points and an optional texture, beside a list of type, side and file sizes. Writing puts the
 * list last, and probing compares it with the sizes on disk. Restoring probes again, tries the
 * import on a scratch document and only then touches the live one. The grid file is laid over the
 * imported text to give back the exact points and their flags.
 */
#include "autosave.h"

#include <cstring>
#include <filesystem>
#include <memory>
#include <sstream>

#include "error.h"
#include "file_util.h"
#include "project_text.h"
#include "texture.h"

namespace zolt {

namespace fs = std::filesystem;

namespace {

constexpr char kHeightsMagic[] = "ZOLTHD1\n";
constexpr std::size_t kHeightsMagicSize = 8;
constexpr std::size_t kHeightsSize = kHeightsMagicSize + 2 * kHeightCells;

constexpr char kGridMagic[] = "ZOLTGR1\n";
constexpr std::size_t kGridMagicSize = 8;

// The grid exactly: size, then per point (i outer, j inner) x, y, z as
// doubles and the selected and locked flags.
std::string GridBytes(const ControlGrid& g) {
  std::string b(kGridMagic, kGridMagicSize);
  const std::int32_t size[2] = {g.columns, g.rows};
  b.append(reinterpret_cast<const char*>(size), sizeof size);
  for (int i = 0; i < g.columns; ++i)
    for (int j = 0; j < g.rows; ++j) {
      const int c = CellIndex(i, j);
      b.append(reinterpret_cast<const char*>(&g.points[c]), sizeof(Vec3));
      b.push_back(g.selected[c] ? 1 : 0);
      b.push_back(g.locked[c] ? 1 : 0);
    }
  return b;
}

// Three coordinates and two flag bytes, 24 + 2 = 26 with 8-byte doubles, so a 4 x 3 grid takes 8 +
// 8 + 12 * 26 = 328 bytes. GridBytes and ApplyGridBytes must keep to the same layout.
constexpr std::size_t kPointBytes = sizeof(Vec3) + 2;

// Puts the exact points back over a grid of the same size.
bool ApplyGridBytes(const std::vector<std::uint8_t>& b, ControlGrid& g) {
  // Anything shorter cannot hold the magic and the two 4-byte sizes read next.
  if (b.size() < kGridMagicSize + 8 || std::memcmp(b.data(), kGridMagic, kGridMagicSize) != 0) return false;
  std::int32_t size[2];
  std::memcpy(size, b.data() + kGridMagicSize, sizeof size);
  if (size[0] != g.columns || size[1] != g.rows) return false;
  // The exact length keeps the loop below from reading past the end of b.
  if (b.size() != kGridMagicSize + 8 + static_cast<std::size_t>(size[0]) * size[1] * kPointBytes) return false;
  const std::uint8_t* p = b.data() + kGridMagicSize + 8;
  for (int i = 0; i < g.columns; ++i)
    for (int j = 0; j < g.rows; ++j, p += kPointBytes) {
      const int c = CellIndex(i, j);
      // Copied as bytes, since records of this length leave the doubles unaligned.
      std::memcpy(&g.points[c], p, sizeof(Vec3));
      g.selected[c] = p[sizeof(Vec3)] != 0;
      g.locked[c] = p[sizeof(Vec3) + 1] != 0;
    }
  return true;
}

std::string In(const std::string& dir, const char* name) { return (fs::path(dir) / name).string(); }

// The sizes start at -1 so that a key absent from the list stays recognizable. SizeOf also gives
// -1 for a missing file, so equality alone would accept both missing; ProbeAutosave therefore
// tests the sizes' values too.
struct Manifest {
  int version = 0;
  int type = 0;
  int side = 0;
  long long textSize = -1;
  long long heightsSize = -1;
  long long gridSize = -1;
};

// Reads the list into m; what is wrong with it, empty when it is read.
std::string ParseManifest(const std::string& text, Manifest& m) {
  std::istringstream in(text);
  std::string line;
  if (!std::getline(in, line) || line.rfind("ZOLT autosave ", 0) != 0) return "it is no autosave of this program";
  try {
    // The prefix is 14 characters long, so "ZOLT autosave 3" gives 3. std::stoi and std::stoll
    // throw on text without a number or out of range, which ends in the catch below.
    m.version = std::stoi(line.substr(14));
    while (std::getline(in, line)) {
      const auto eq = line.find('=');
      // Lines without "=" and unknown keys are passed over; of a repeated key the last value
      // counts.
      if (eq == std::string::npos) continue;
      const std::string key = line.substr(0, eq), value = line.substr(eq + 1);
      if (key == "type") m.type = std::stoi(value);
      if (key == "side") m.side = std::stoi(value);
      if (key == "text") m.textSize = std::stoll(value);
      if (key == "heights") m.heightsSize = std::stoll(value);
      if (key == "grid") m.gridSize = std::stoll(value);
    }
  } catch (const std::exception&) {
    return "its list of files is damaged";
  }
  return "";
}

// Uses the error_code form, so an unreadable or missing file gives -1 instead of an exception.
long long SizeOf(const std::string& fn) {
  std::error_code ec;
  const auto s = fs::file_size(fn, ec);
  return ec ? -1 : static_cast<long long>(s);
}

}  // namespace

bool WriteAutosave(ZoltProject& project, const std::string& dir) {
  // Without an active project nothing is written, and an earlier autosave stays as it is.
  if (project.ZoltType() == ntNone) return false;
  std::error_code ec;
  fs::create_directories(dir, ec);
  if (ec) throw ZoltError("Cannot create the folder \"" + dir + "\": " + ec.message());
  Document& doc = project.doc;
  const std::string text = In(dir, "project.txt");
  project.Active().ExportToFile(doc.grid, text);
  // The texture beside the text, as a project text save writes it; a blank
  // texture leaves none (and none of an earlier autosave).
  const std::vector<NamedBytes> texture = ProjectTextureFiles(doc, ProjectTextureName(text), ProjectSourceName(text));
  if (texture.empty())
    for (const std::string& n : {ProjectTextureName(text), ProjectSourceName(text)}) fs::remove(n, ec);
  for (const NamedBytes& f : texture) WriteFileAtomic(f.name, f.bytes.data(), f.bytes.size());
  std::string heights(kHeightsMagic, kHeightsMagicSize);
  // The cells go out as they lie in memory, two bytes each, and RestoreUnguarded copies them back
  // the same way.
  heights.append(reinterpret_cast<const char*>(doc.heights.data), 2 * kHeightCells);
  WriteFileAtomic(In(dir, "heights.bin"), heights);
  const std::string grid = GridBytes(doc.grid);
  WriteFileAtomic(In(dir, "grid.bin"), grid);
  std::ostringstream m;
  // The text's size is taken from disk because ExportToFile writes that file itself; the other two
  // come from the buffers just written.
  m << "ZOLT autosave " << kAutosaveVersion << "\n"
    << "type=" << static_cast<int>(project.ZoltType()) << "\n"
    << "side=" << project.Active().CModeIndex << "\n"
    << "text=" << SizeOf(text) << "\n"
    << "heights=" << heights.size() << "\n"
    << "grid=" << grid.size() << "\n";
  WriteFileAtomic(In(dir, "autosave.ini"), m.str());
  return true;
}

// Looks at the list and the file sizes only; the contents of the heights, grid and text are
// checked during the restore. An unreadable list is reported as unusable, not thrown.
AutosaveProbe ProbeAutosave(const std::string& dir) {
  const auto unusable = [](std::string reason) { return AutosaveProbe{AutosaveState::Unusable, std::move(reason)}; };
  const std::string ini = In(dir, "autosave.ini");
  std::error_code ec;
  if (!fs::exists(ini, ec)) {
    // Data without its list: an autosave cut short.
    if (fs::exists(In(dir, "project.txt"), ec) || fs::exists(In(dir, "heights.bin"), ec) ||
        fs::exists(In(dir, "grid.bin"), ec))
      return unusable("it was not written completely");
    return {AutosaveState::None, ""};
  }
  Manifest m;
  std::string text;
  try {
    const auto bytes = ReadFileBytes(ini, 4096);
    text.assign(bytes.begin(), bytes.end());
  } catch (const std::exception& e) {
    return unusable(e.what());
  }
  if (std::string reason = ParseManifest(text, m); !reason.empty()) return unusable(std::move(reason));
  // Only a higher version is refused; lower ones go on to the same checks.
  if (m.version > kAutosaveVersion) return unusable("it was written by a newer version of ZOLT");
  // The type must be in range here because the restore casts it to ProjectType.
  if (m.type < static_cast<int>(ntSphere) || m.type > static_cast<int>(ntHSpher) || m.side < 0 || m.side > 1 ||
      SizeOf(In(dir, "project.txt")) != m.textSize || m.textSize <= 0 ||
      SizeOf(In(dir, "heights.bin")) != m.heightsSize || m.heightsSize != static_cast<long long>(kHeightsSize) ||
      SizeOf(In(dir, "grid.bin")) != m.gridSize || m.gridSize <= 0)
    return unusable("its files are incomplete");
  return {AutosaveState::Usable, ""};
}

namespace {
std::string RestoreUnguarded(ZoltProject& project, const std::string& dir);
}

// Turns other standard exceptions into ZoltError with the same message, so that a caller has one
// type to catch. The result is the texture loader's message, or empty when there is no texture to
// load.
std::string RestoreAutosave(ZoltProject& project, const std::string& dir) {
  try {
    return RestoreUnguarded(project, dir);
  } catch (const ZoltError&) {
    throw;
  } catch (const std::exception& e) {
    throw ZoltError(e.what());
  }
}

namespace {

std::string RestoreUnguarded(ZoltProject& project, const std::string& dir) {
  if (AutosaveProbe probe = ProbeAutosave(dir); probe.state != AutosaveState::Usable)
    throw ZoltError(probe.reason);
  Manifest m;
  std::string iniText;
  // Grid, list and heights are all in memory before the document is changed, so a failed read here
  // leaves it alone.
  const std::vector<std::uint8_t> grid = ReadFileBytes(In(dir, "grid.bin"), std::size_t(16) << 20);
  const auto ini = ReadFileBytes(In(dir, "autosave.ini"), 4096);
  iniText.assign(ini.begin(), ini.end());
  const std::vector<std::uint8_t> heights = ReadFileBytes(In(dir, "heights.bin"), kHeightsSize);
  if (std::string reason = ParseManifest(iniText, m); !reason.empty()) throw ZoltError(reason);
  if (heights.size() != kHeightsSize || std::memcmp(heights.data(), kHeightsMagic, kHeightsMagicSize) != 0)
    throw ZoltError("its height data is damaged");
  const std::string text = In(dir, "project.txt");
  const ProjectType type = static_cast<ProjectType>(m.type);
  if (RequireProjectText(text) != type) throw ZoltError("its project text is damaged");
  // Read into a scratch document first, so that a failure changes nothing.
  Document& doc = project.doc;
  {
    auto scratch = NewDocument();
    // The trial import runs under the same settings as the real one.
    scratch->settings = doc.settings;
    ZoltProject check(*scratch);
    check.Activate(type);
    ImportProjectText(check.Active(), type, text, scratch->grid);
    if (!ApplyGridBytes(grid, scratch->grid)) throw ZoltError("its grid does not match its project text");
  }
  // The live document changes from here on. The copy skips the 8 bytes of magic.
  std::memcpy(doc.heights.data, heights.data() + kHeightsMagicSize, 2 * kHeightCells);
  project.Activate(type);
  ImportProjectText(project.Active(), type, text, doc.grid);
  // The probe allows only sides 0 and 1, so a difference can only mean the other side.
  if (m.side != project.Active().CModeIndex) project.RotateObject();
  // The text holds the points to a byte; the exact ones come last.
  ApplyGridBytes(grid, doc.grid);
  // These three work from the grid, so they follow the exact points and selection flags.
  project.Active().SetViewPositions(doc.grid);
  project.Active().CountSelected(doc.grid);
  project.Active().SetRangeBox(doc.grid, false);
  // The texture, when the autosave has one (a blank texture has none).
  ResetTextureImages(doc);
  // The images were reset first, so without a texture file none of the previous project's picture
  // remains.
  if (FileExists(ProjectTextureName(text))) return LoadProjectTexture(doc, text);
  return "";
}

}  // namespace

// The list goes first: a removal cut short then leaves data without a list, which ProbeAutosave
// does not offer as usable. Missing files are no error, and the folder itself stays.
void RemoveAutosave(const std::string& dir) {
  std::error_code ec;
  for (const char* n : {"autosave.ini", "project.txt", "heights.bin", "grid.bin", "project-tx.png", "project-src.png"})
    fs::remove(In(dir, n), ec);
}

// Renames the whole folder to the first free name, so its data is kept: if "save-unusable-1"
// exists, "save" becomes "save-unusable-2". An empty result means that the rename failed or all
// 999 names are taken.
std::string SetAsideAutosave(const std::string& dir) {
  std::error_code ec;
  for (int n = 1; n < 1000; ++n) {
    const std::string to = dir + "-unusable-" + std::to_string(n);
    if (fs::exists(to, ec)) continue;
    fs::rename(dir, to, ec);
    return ec ? std::string() : to;
  }
  return {};
}

}  // namespace zolt
