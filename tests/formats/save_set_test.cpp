// Saves of several files: all or nothing, numbered as a whole, and never over
// a file of another kind.
#include "save_set.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <functional>
#include <map>

#include <sys/stat.h>

#include "collada_writer.h"
#include "document.h"
#include "error.h"
#include "file_util.h"
#include "glb_writer.h"
#include "obj_writer.h"
#include "grid_init.h"
#include "sculpt_map_writer.h"
#include "test_util.h"
#include "texture_save.h"

namespace zolt {
namespace {

std::map<std::string, std::string> Folder(const test::TempDir& d) {
  std::map<std::string, std::string> out;
  for (auto& e : std::filesystem::directory_iterator(d.path()))
    out[e.path().filename().string()] = test::ReadText(e.path().string());
  return out;
}

std::vector<std::string> Names(const test::TempDir& d) {
  std::vector<std::string> out;
  for (const auto& [n, b] : Folder(d)) out.push_back(n);
  return out;
}

void Put(const std::string& name, const std::string& text) { std::ofstream(name, std::ios::binary) << text; }

// A save under test: what it writes in a folder, by file name parts.
struct SetSave {
  const char* what;
  std::function<void(Document&)> setUp;
  // Runs the save into the report; returns the failure text ("" when it
  // succeeded).
  std::function<std::string(Document&, const test::TempDir&, SaveReport&)> run;
  std::vector<std::string> files;
};

std::string ReportText(const SaveReport& r) { return r.ok() ? std::string() : r.FailureText(); }

template <class F>
std::string Caught(F f) {
  try {
    f();
    return {};
  } catch (const std::exception& e) {
    return e.what();
  }
}

std::vector<SetSave> SetSaves() {
  return {
      {"tiled map", [](Document& doc) { GridInit(doc, stitchSphere, 65, 65); },
       [](Document& doc, const test::TempDir& d, SaveReport& r) {
         std::string name = d / "big.tga";
         r = SaveSculptMap(doc, name);
         return ReportText(r);
       },
       {"big-01.tga", "big-02.tga", "big-03.tga", "big-04.tga", "big.txt"}},
      {"divided texture", [](Document& doc) { GridInit(doc, stitchSphere, 65, 33); },
       [](Document& doc, const test::TempDir& d, SaveReport& r) {
         r = SaveDividedTexture(doc, d / "wall", ".png", "");
         return ReportText(r);
       },
       {"wall-11.png", "wall-12.png"}},
      {"OBJ set", [](Document& doc) { GridInit(doc, stitchSphere, 9, 9); },
       [](Document& doc, const test::TempDir& d, SaveReport& r) {
         std::string name = d / "saved.obj";
         return Caught([&] { r = ExportObj(doc, doc.grid, name); });
       },
       {"saved.obj", "saved.mtl", "saved.png"}},
      {"COLLADA set",
       [](Document& doc) {
         GridInit(doc, stitchSphere, 9, 9);
         doc.settings.SaveLOD = true;
         doc.settings.SaveCubePhisics = true;
         doc.settings.SaveOBJ2 = true;
       },
       [](Document& doc, const test::TempDir& d, SaveReport& r) {
         std::string name = d / "p.dae";
         return Caught([&] { r = SaveCollada(doc, doc.grid, name); });
       },
       {"p-tx.png", "p-lowest.dae", "p-low.dae", "p-medium.dae", "p-high.dae", "p.obj", "p.mtl",
        "p-phisics.dae"}},
      {"glTF set",
       [](Document& doc) {
         GridInit(doc, stitchSphere, 9, 9);
         doc.settings.SaveLOD = true;
         doc.settings.SaveCubePhisics = true;
       },
       [](Document& doc, const test::TempDir& d, SaveReport& r) {
         std::string name = d / "g.glb";
         return Caught([&] { r = ExportGlb(doc, doc.grid, name); });
       },
       {"g-lowest.glb", "g-low.glb", "g-medium.glb", "g-high.glb", "g-physics.glb"}},
  };
}

// Each set save with a fault at each of its files (a full disk, a folder that
// turned read-only): the folder keeps its names and bytes, the message names
// the failed file and the cause. Without a fault the set is exactly the list.
TEST(SaveSet, FaultAtAnyFileLeavesTheFolderAsItWas) {
  const struct {
    FileFaults::Stage stage;
    int error;
    const char* cause;
  } kFaults[] = {{FileFaults::Write, ENOSPC, "No space left on device"},
                 {FileFaults::Create, EROFS, "Read-only file system"},
                 {FileFaults::Rename, EROFS, "Read-only file system"}};
  for (const SetSave& s : SetSaves()) {
    SCOPED_TRACE(s.what);
    for (const auto& f : kFaults)
      for (const std::string& failing : s.files) {
        SCOPED_TRACE(failing + ": " + f.cause);
        test::TempDir d;
        auto doc = NewDocument();
        s.setUp(*doc);
        doc->settings.FileOverWrite = true;  // the earlier set is replaced, or stays whole
        // An earlier set of the same names: half of its files.
        for (std::size_t k = 0; k < s.files.size(); k += 2)
          Put(d / s.files[k], ExtractFileExt(s.files[k]) == ".txt" ? "big-01:<0,0,0>:<1,1,1>:<0.0,0.0,0.0>:PLANE\r\n"
                                                                     : "earlier " + s.files[k]);
        const auto before = Folder(d);
        doc->fileFaults = {failing, f.stage, f.error};
        SaveReport report;
        const std::string failure = s.run(*doc, d, report);
        EXPECT_NE(failure.find(d / failing), std::string::npos) << failure;
        EXPECT_NE(failure.find(f.cause), std::string::npos) << failure;
        EXPECT_EQ(Folder(d), before);
      }
    test::TempDir d;
    auto doc = NewDocument();
    s.setUp(*doc);
    SaveReport report;
    EXPECT_EQ(s.run(*doc, d, report), "");
    std::vector<std::string> want = s.files;
    std::sort(want.begin(), want.end());
    EXPECT_EQ(Names(d), want);
  }
}

// A name of the set that exists: with Auto Rename the whole set takes the
// next free number, and the earlier files stay byte for byte.
TEST(SaveSet, AutoRenameNumbersTheWholeSet) {
  for (const SetSave& s : SetSaves()) {
    SCOPED_TRACE(s.what);
    test::TempDir d;
    auto doc = NewDocument();
    s.setUp(*doc);
    Put(d / s.files.back(), "earlier");
    SaveReport report;
    ASSERT_EQ(s.run(*doc, d, report), "");
    EXPECT_EQ(test::ReadText(d / s.files.back()), "earlier");
    ASSERT_EQ(report.renamed.size(), 1u);
    EXPECT_EQ(report.renamed[0].rfind("Renamed \"", 0), 0u) << report.renamed[0];
    EXPECT_EQ(Folder(d).size(), s.files.size() + 1);
    // The same numbered set failing at its last file renames nothing, and
    // its report does not say it did.
    for (const std::string& f : report.written) std::filesystem::remove(f);
    doc->fileFaults = {ExtractFileName(report.written.back()), FileFaults::Rename, EROFS};
    SaveReport failed;
    EXPECT_NE(s.run(*doc, d, failed), "");
    EXPECT_TRUE(failed.renamed.empty());
    EXPECT_EQ(Folder(d).size(), 1u);
  }
  // The OBJ's material and picture follow the OBJ, and its lines name them.
  test::TempDir d;
  auto doc = NewDocument();
  GridInit(*doc, stitchSphere, 9, 9);
  Put(d / "saved.png", "a photo");
  std::string name = d / "saved.obj";
  const SaveReport saved = ExportObj(*doc, doc->grid, name);
  EXPECT_EQ(saved.written, (std::vector<std::string>{d / "saved_001.obj", d / "saved_001.mtl", d / "saved_001.png"}));
  EXPECT_EQ(name, d / "saved_001.obj");
  EXPECT_NE(test::ReadText(d / "saved_001.obj").find("mtllib saved_001.mtl\r\n"), std::string::npos);
  EXPECT_NE(test::ReadText(d / "saved_001.mtl").find("map_Kd saved_001.png\r\n"), std::string::npos);
  EXPECT_EQ(test::ReadText(d / "saved.png"), "a photo");
  EXPECT_EQ(saved.renamed, std::vector<std::string>{"Renamed \"saved.obj\" to \"saved_001.obj\" (with saved_001.mtl, saved_001.png)."});
}

// The project's own files are replaced by a plain re-save: no number.
TEST(SaveSet, OwnFilesAreReplaced) {
  test::TempDir d;
  auto doc = NewDocument();
  GridInit(*doc, stitchSphere, 9, 9);
  std::string name = d / "saved.obj";
  const auto first = ExportObj(*doc, doc->grid, name).written;
  doc->ownFiles = first;
  name = d / "saved.obj";
  const SaveReport again = ExportObj(*doc, doc->grid, name);
  EXPECT_EQ(again.written, first);
  EXPECT_TRUE(again.renamed.empty());
  EXPECT_EQ(Names(d), (std::vector<std::string>{"saved.mtl", "saved.obj", "saved.png"}));
}

// A companion that would replace a file of another kind: a project text
// where the tile list goes, or the save's own input. With "File OverWrite"
// nothing is written and the message names the file; with Auto Rename the
// set is numbered.
TEST(SaveSet, CompanionCollisions) {
  const struct {
    const char* what;
    const char* existing;
    bool input;
    std::function<std::string(Document&, const test::TempDir&, const std::vector<std::string>& inputs)> run;
    const char* numbered;
  } kCases[] = {
      {"project text where the tile list goes", "big.txt", false,
       [](Document& doc, const test::TempDir& d, const std::vector<std::string>& inputs) {
         GridInit(doc, stitchSphere, 65, 65);
         std::string name = d / "big.tga";
         return Caught([&] { SaveSculptMap(doc, name, inputs); });
       },
       "big_001.txt"},
      {"input picture where the OBJ's picture goes", "photo.png", true,
       [](Document& doc, const test::TempDir& d, const std::vector<std::string>& inputs) {
         GridInit(doc, stitchSphere, 9, 9);
         std::string name = d / "photo.obj";
         return Caught([&] { ExportObj(doc, doc.grid, name, inputs); });
       },
       "photo_001.png"},
      {"input OBJ where the OBJ beside the documents goes", "house.obj", true,
       [](Document& doc, const test::TempDir& d, const std::vector<std::string>& inputs) {
         GridInit(doc, stitchSphere, 9, 9);
         doc.settings.SaveOBJ2 = true;
         std::string name = d / "house.dae";
         return Caught([&] { SaveCollada(doc, doc.grid, name, inputs); });
       },
       "house_001.obj"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.what);
    for (bool overwrite : {true, false}) {
      test::TempDir d;
      const std::string text = "--ZOLT DATA V1\r\nthe user's work\r\n";
      Put(d / c.existing, text);
      auto doc = NewDocument();
      doc->settings.FileOverWrite = overwrite;
      std::vector<std::string> inputs;
      if (c.input) inputs = {d / c.existing};
      const std::string failure = c.run(*doc, d, inputs);
      EXPECT_EQ(test::ReadText(d / c.existing), text);
      if (overwrite) {
        EXPECT_NE(failure.find(d / c.existing), std::string::npos) << failure;
        EXPECT_EQ(Names(d), std::vector<std::string>{c.existing});
      } else {
        EXPECT_EQ(failure, "");
        EXPECT_TRUE(FileExists(d / c.numbered));
      }
    }
  }
  // A tile list of an earlier save is the same kind: replaced with "File OverWrite".
  test::TempDir d;
  auto doc = NewDocument();
  GridInit(*doc, stitchSphere, 65, 65);
  doc->settings.FileOverWrite = true;
  std::string name = d / "big.tga";
  ASSERT_TRUE(SaveSculptMap(*doc, name).ok());
  EXPECT_TRUE(IsTileListFile(d / "big.txt"));
  ASSERT_TRUE(SaveSculptMap(*doc, name).ok());
  EXPECT_EQ(Folder(d).size(), 5u);
  // A FIFO at the tile list's name is no tile list; it is not opened (that
  // would wait for a writer for ever), and the save leaves it in place.
  test::TempDir f;
  ASSERT_EQ(mkfifo((f / "big.txt").c_str(), 0600), 0);
  EXPECT_FALSE(IsTileListFile(f / "big.txt"));
  name = f / "big.tga";
  const std::string failure = Caught([&] { SaveSculptMap(*doc, name); });
  EXPECT_NE(failure.find(f / "big.txt"), std::string::npos) << failure;
  EXPECT_EQ(SpecialFileKind(f / "big.txt"), "a FIFO");
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(f.path()), {}), 1);
}

TEST(SaveSet, NumberedStems) {
  EXPECT_EQ(NumberedStem("d/house", 0), "d/house");
  EXPECT_EQ(NumberedStem("d/house", 1), "d/house_001");
  EXPECT_EQ(NumberedStem("house_007", 1), "house_008");
  EXPECT_EQ(NumberedStem("x_000", 1), "x_000_001");
  auto doc = NewDocument();
  GridInit(*doc, stitchSphere, 65, 65);
  const auto t = SaveSetTargets(*doc, SaveKind::SculptMap, "b.png", 2);
  ASSERT_EQ(t.size(), 5u);
  EXPECT_EQ(t[0].name, "b_002-01.png");
  EXPECT_EQ(t[4].name, "b_002.txt");
  EXPECT_TRUE(t[4].tileList);
}

}  // namespace
}  // namespace zolt
