// The project operations: what each command changes, records and reports,
// in the window's way (history, texture painted after a load) and the
// command line's (no history, the texture painted once).
#include "project_operations.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <functional>
#include <memory>

#include "error.h"
#include "file_util.h"
#include "picture.h"
#include "picture_fit.h"
#include "test_util.h"
#include "undo_ring.h"

namespace zolt {
namespace {

// Builds an opaque picture by calling rgb once per pixel. The low byte of the value goes to
// channel 0, so 0x0A141E gives 0x1E, 0x14, 0x0A and then 255.
Picture MakePicture(int w, int h, const std::function<std::uint32_t(int x, int y)>& rgb) {
  Picture pic;
  pic.SetSize(w, h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const std::uint32_t v = rgb(x, y);
      std::uint8_t* p = pic.Pixel(x, y);
      p[0] = static_cast<std::uint8_t>(v);
      p[1] = static_cast<std::uint8_t>(v >> 8);
      p[2] = static_cast<std::uint8_t>(v >> 16);
      p[3] = 255;
    }
  return pic;
}

// A picture with a bright square in the middle: a relief with a top.
Picture Bump(int size = 64) {
  // Both bounds are exclusive: at size 64 the square covers 17 to 47 in each direction, leaving a
  // dark border on all four sides.
  return MakePicture(size, size, [size](int x, int y) {
    const bool inside = x > size / 4 && x < 3 * size / 4 && y > size / 4 && y < 3 * size / 4;
    return inside ? 0xF0C080u : 0x102030u;
  });
}

// Gives each test its own document, its own temporary folder and, once Open has run, the
// operations that work on that document. Tests read results from doc directly, because the
// commands change it in place.
class OperationsTest : public ::testing::Test {
 protected:
  // Declared before ops, and so destroyed after it: the operations work on this document and must
  // not outlive it.
  std::unique_ptr<Document> doc = NewDocument();
  std::unique_ptr<ProjectOperations> ops;
  test::TempDir dir;

  // Builds the operations for the document doc holds at this moment and starts a sphere project.
  // Call it before using ops, and again whenever doc is replaced.
  void Open(OperationOptions o = {}) {
    ops = std::make_unique<ProjectOperations>(*doc, o);
    ops->NewProject(ntSphere, kDefaultCells + 1, kDefaultCells + 1, true);
  }
  std::string Save(Picture pic, const std::string& name) {
    const std::string fn = dir / name;
    pic.SaveToFile(fn);
    return fn;
  }
  // The undo steps that can be taken back from the state now shown.
  int Steps() {
    // Counts by undoing until nothing is left, then redoes the same number, so the document ends
    // in the state it started from. The count stops at 10; a result of 10 means ten or more.
    int n = 0;
    for (; CanUndo(*doc) && n < 10; ++n) UndoStep(*doc);
    for (int k = 0; k < n; ++k) RedoStep(*doc);
    return n;
  }
};

// Runs each command on a fresh document and compares its result, its undo steps and the modified
// flag with a table row. To cover a new command, add a row; run receives the path of a picture on
// disk, which commands without a file ignore.
TEST_F(OperationsTest, EachCommandRecordsItsStepsAndSaysWhatChanged) {
  struct Case {
    const char* name;
    std::function<CommandResult(ProjectOperations&, const std::string& picture)> run;
    int steps;         // undo steps it records
    unsigned changed;  // bits that must be set
    bool done;
  };
  // Rows that load a picture into the texture expect kTexturePainted, while a new project and a
  // texture reset expect kTextureOwed in its place. "new project" reports a changed history yet
  // leaves no step to undo.
  const Case cases[] = {
      {"new project", [](ProjectOperations& o, const std::string&) { return o.NewProject(ntPlane1, 17, 9); }, 0,
       kChangedView | kChangedMesh | kChangedProject | kChangedHistory | kTextureOwed, true},
      // The texture reset and the new points, as the window has always recorded them.
      {"reset points", [](ProjectOperations& o, const std::string&) { return o.ResetPoints(); }, 2,
       kChangedView | kChangedMesh | kChangedHistory, true},
      {"base picture", [](ProjectOperations& o, const std::string& p) { return o.LoadBasePicture(p); }, 1,
       kChangedView | kChangedMesh | kChangedTexture | kTexturePainted | kChangedHistory, true},
      {"texture", [](ProjectOperations& o, const std::string& p) { return o.LoadTexture(p); }, 1,
       kChangedTexture | kTexturePainted | kChangedHistory, true},
      {"texture reset", [](ProjectOperations& o, const std::string&) { return o.ResetTexture(); }, 1,
       kChangedTexture | kTextureOwed | kChangedHistory, true},
      {"height data", [](ProjectOperations& o, const std::string& p) { return o.LoadHeightData(p); }, 1,
       kChangedView | kChangedMesh | kChangedHistory, true},
      {"flip", [](ProjectOperations& o, const std::string&) { return o.Edit(EditCommand::FlipHeightData); }, 1,
       kChangedView | kChangedMesh | kChangedHistory, true},
      {"select all", [](ProjectOperations& o, const std::string&) { return o.Edit(EditCommand::SelectAll); }, 1,
       kChangedView | kChangedTexture | kChangedHistory, true},
      // Nothing to do: nothing changed, nothing recorded.
      {"wrap of uniform heights", [](ProjectOperations& o, const std::string&) { return o.Edit(EditCommand::Wrap); },
       0, 0, false},
      {"update texture", [](ProjectOperations& o, const std::string&) { return o.UpdateTexture(); }, 0,
       kChangedTexture, true},
  };
  const std::string picture = Save(Bump(), "bump.png");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The old ops still belongs to the document destroyed here, so Open has to follow before any
    // command runs.
    doc = NewDocument();
    Open();
    // Opening a project must leave no steps, or the count below would include more than the
    // command's own.
    ASSERT_EQ(Steps(), 0);
    const CommandResult r = c.run(*ops, picture);
    EXPECT_EQ(r.done, c.done);
    // A subset test: the listed bits must be set and further ones may be. It would accept anything
    // for an empty list, which is why the case of no change is checked for exactly zero below.
    EXPECT_EQ(r.changed & c.changed, c.changed);
    if (c.changed == 0) {
      EXPECT_EQ(r.changed, 0u);
    }
    EXPECT_EQ(Steps(), c.steps);
    // The modified flag has to follow the steps: "update texture" changes the texture but records
    // nothing, so the project still counts as unmodified.
    EXPECT_EQ(UndoModified(*doc), c.steps > 0);
  }
}

TEST_F(OperationsTest, BasePictureMovesTheGridPaintsTheTextureAndProposesNames) {
  Open();
  // A full copy, since the points are stored inside the grid; comparing their bytes then reveals
  // any point that moved.
  auto before = std::make_unique<ControlGrid>(doc->grid);
  const std::string picture = Save(Bump(), "bump.png");
  ops->LoadBasePicture(picture);
  EXPECT_NE(std::memcmp(before->points, doc->grid.points, sizeof before->points), 0);
  EXPECT_FALSE(doc->textureSource.IsBlank());
  EXPECT_EQ(doc->settings.BaseFile, picture);
  // The proposed names come from the picture's stem and folder: bump.png gives bump_sp.tga for the
  // sculpt map and bump_tx.png for the texture.
  EXPECT_EQ(doc->settings.SclpFile, dir / "bump_sp.tga");
  EXPECT_EQ(doc->settings.TxtrFile, dir / "bump_tx.png");
  // Undo goes back to the grid before the picture.
  ops->Undo();
  // Byte for byte the same points, so undo has to restore the stored values and not recompute
  // them.
  EXPECT_EQ(std::memcmp(before->points, doc->grid.points, sizeof before->points), 0);
}

TEST_F(OperationsTest, AFailedLoadNamesTheFileAndChangesNothing) {
  Open();
  // Files that exist but cannot be read as what their extension says: four bytes of a png, a text
  // that is no project, and a raw file of only 100 bytes. Together with the empty and missing
  // names below they cover failures on opening and on decoding.
  test::WriteBytes(dir / "broken.png", {1, 2, 3, 4});
  test::WriteBytes(dir / "broken.txt", {'n', 'o', '\n'});
  test::WriteBytes(dir / "short.raw", std::vector<unsigned char>(100, 7));
  auto before = std::make_unique<ControlGrid>(doc->grid);
  // A copy of the first height layer, taken before any load, against which every failed load is
  // compared.
  const std::vector<std::uint8_t> heights(doc->heights.Layer(0), doc->heights.Layer(0) + kHeightCells);
  test::WriteBytes(dir / "empty.png", {});
  // Each failure is the FileError of the file it read, which names it once.
  const struct {
    std::string file;
    std::function<void(const std::string&)> load;
  } loads[] = {
      {dir / "broken.png", [&](const std::string& f) { ops->LoadBasePicture(f); }},
      {dir / "missing.png", [&](const std::string& f) { ops->LoadBasePicture(f); }},
      {dir / "empty.png", [&](const std::string& f) { ops->LoadBasePicture(f); }},
      {dir / "broken.png", [&](const std::string& f) { ops->LoadHeightData(f); }},
      {dir / "missing.png", [&](const std::string& f) { ops->LoadHeightData(f); }},
      {dir / "short.raw", [&](const std::string& f) { ops->LoadHeightData(f); }},
      {dir / "broken.png", [&](const std::string& f) { ops->LoadTexture(f); }},
      {dir / "broken.png", [&](const std::string& f) { ops->LoadSculptedPrim(f); }},
      {dir / "empty.png", [&](const std::string& f) { ops->LoadSculptedPrim(f); }},
      {dir / "broken.txt", [&](const std::string& f) { ops->LoadSculptedPrim(f); }},
      {dir / "missing.obj", [&](const std::string& f) { ops->LoadSculptedPrim(f); }},
  };
  for (const auto& c : loads) {
    SCOPED_TRACE(c.file);
    // FileError is caught first, so the second handler sees only other exceptions and reports them
    // as the wrong kind; a load that returns normally fails too.
    try {
      c.load(c.file);
      ADD_FAILURE() << "no error";
    } catch (const FileError& e) {
      EXPECT_EQ(e.File(), c.file);
      EXPECT_FALSE(e.Cause().empty());
      const std::string m = e.what();
      EXPECT_NE(m.find(c.file), std::string::npos) << m;
      // The first and the last place where the name occurs are the same, so it occurs once. A
      // message that wrapped another one with the same name would fail here.
      EXPECT_EQ(m.find(c.file), m.rfind(c.file)) << m;  // named once
    } catch (const std::exception& e) {
      ADD_FAILURE() << "not a FileError: " << e.what();
    }
    EXPECT_EQ(std::memcmp(before->points, doc->grid.points, sizeof before->points), 0);
    EXPECT_TRUE(std::equal(heights.begin(), heights.end(), doc->heights.Layer(0)));
    // A failed command must not leave a step behind, or the next undo would appear to do nothing.
    EXPECT_EQ(Steps(), 0);
  }
  // A kind of file Load Sculpted Prim does not read: nothing to do.
  EXPECT_FALSE(ops->LoadSculptedPrim(dir / "notes.doc").done);
}

TEST_F(OperationsTest, ASavedProjectLoadsBackAsItsOwnFile) {
  Open();
  // Replaces the sphere from Open with another type and size, so the file has to carry both.
  ops->NewProject(ntHCylin, 17, 17);
  ops->LoadBasePicture(Save(Bump(), "bump.png"));
  const CommandResult saved = ops->Save({SaveFormat::ProjectText, dir / "cyl.txt", {}, {}});
  ASSERT_TRUE(saved.save.ok());
  // The text with its texture pictures.
  const std::vector<std::string> set{dir / "cyl.txt", dir / "cyl-tx.png", dir / "cyl-src.png"};
  // The order counts as well: the project text comes first, then its two pictures.
  ASSERT_EQ(saved.save.written, set);
  auto grid = std::make_unique<ControlGrid>(doc->grid);
  const Bitmap texture = doc->images.TextureBitmap;

  // Moves the document away from what was saved. Type, grid size and texture can then match again
  // only if the load restored them.
  ops->NewProject(ntSphere, 33, 33);
  const CommandResult r = ops->LoadSculptedPrim(dir / "cyl.txt");
  EXPECT_EQ(r.type, ntHCylin);
  EXPECT_EQ(ops->Type(), ntHCylin);
  EXPECT_EQ(doc->projectFile, dir / "cyl.txt");
  EXPECT_EQ(doc->ownFiles, set);  // a plain re-save replaces all three
  EXPECT_TRUE(r.notes.empty());
  EXPECT_EQ(doc->textureKind, TextureKind::BasePicture);
  EXPECT_EQ(doc->images.TextureBitmap.Width(), texture.Width());
  // Compares all rows in one go, four bytes per pixel, starting at row 0; this relies on the rows
  // lying one after another in memory.
  EXPECT_EQ(0, std::memcmp(doc->images.TextureBitmap.ScanLine(0), texture.ScanLine(0),
                           static_cast<std::size_t>(texture.Width()) * texture.Height() * 4));
  // The steps recorded before the load are gone as well, so undo cannot lead back into the
  // previous project.
  EXPECT_EQ(Steps(), 0);  // a history of its own
  EXPECT_FALSE(UndoModified(*doc));
  EXPECT_EQ(grid->columns, doc->grid.columns);
  EXPECT_EQ(grid->rows, doc->grid.rows);
}

TEST_F(OperationsTest, ASaveReportsRenamedFilesAndNotices) {
  Open();
  ops->NewProject(ntPlane1, 17, 17);
  // The same request is used for both saves, so the different name of the second comes from the
  // file already on disk.
  const SaveRequest map{SaveFormat::SculptMap, dir / "flat.tga", {}, {}};
  const CommandResult first = ops->Save(map);
  ASSERT_TRUE(first.save.ok());
  EXPECT_EQ(first.notes, std::vector<std::string>{"Stitching type of this sculpted prim is \"plane\"."});
  EXPECT_TRUE(first.save.renamed.empty());
  // The same name again: the set takes a number, said in the report.
  const CommandResult second = ops->Save(map);
  ASSERT_TRUE(second.save.ok());
  ASSERT_EQ(second.save.written, std::vector<std::string>{dir / "flat_001.tga"});
  // Asserted, not just expected, because the next line reads element 0.
  ASSERT_EQ(second.save.renamed.size(), 1u);
  EXPECT_NE(second.save.renamed[0].find("flat_001.tga"), std::string::npos) << second.save.renamed[0];
}

// The request's inputs are never written over as a companion.
TEST_F(OperationsTest, ASaveNeverReplacesItsInputs) {
  Open();
  const std::string picture = Save(Bump(), "in.png");
  const std::string before = test::ReadText(picture);
  // Auto Rename: the set takes a number.
  const CommandResult r = ops->Save({SaveFormat::Obj, dir / "in.obj", {picture}, {}});
  ASSERT_TRUE(r.save.ok()) << r.save.FailureText();
  EXPECT_EQ(r.save.written, (std::vector<std::string>{dir / "in_001.obj", dir / "in_001.mtl", dir / "in_001.png"}));
  EXPECT_EQ(test::ReadText(picture), before);
  // "File OverWrite": the save stops before it writes; a save that does not
  // read the picture replaces it.
  doc->settings.FileOverWrite = true;
  // With overwriting on there is no numbering to get around the clash, so the save has to throw,
  // and the picture must still be intact afterwards.
  EXPECT_THROW(ops->Save({SaveFormat::Obj, dir / "in.obj", {picture}, {}}), ZoltError);
  EXPECT_EQ(test::ReadText(picture), before);
  // The same save without the input listed: in.png is now an ordinary companion file and is
  // replaced by the texture.
  const CommandResult plain = ops->Save({SaveFormat::Obj, dir / "in.obj", {}, {}});
  ASSERT_TRUE(plain.save.ok());
  EXPECT_EQ(plain.save.written, (std::vector<std::string>{dir / "in.obj", dir / "in.mtl", dir / "in.png"}));
  EXPECT_NE(test::ReadText(picture), before);
}

// A set whose files are all in place is saved even when their folder cannot
// be flushed afterwards: the report says so as a warning, whatever the format.
TEST_F(OperationsTest, AFolderThatCannotBeFlushedIsAWarningOfASavedSet) {
  Open();
  struct Case {
    SaveFormat format;
    const char* name;
    const char* last;  // the set's last file, after which the folder is flushed
  } cases[] = {
      {SaveFormat::SculptMap, "a.tga", "a.tga"},     {SaveFormat::Obj, "b.obj", "b.png"},
      {SaveFormat::Collada, "c.dae", "c-tx.png"},    {SaveFormat::Glb, "d.glb", "d-physics.glb"},
      {SaveFormat::Texture, "e.png", "e.png"},       {SaveFormat::ProjectText, "f.txt", "f.txt"},
      {SaveFormat::HeightData, "g.tga", "g.tga"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Makes the flush fail with EIO, tied to the set's last file. For an OBJ set that is b.png and
    // not b.obj, so the name has to follow the order in which each format writes its files.
    doc->fileFaults = {c.last, FileFaults::Flush, EIO};
    const CommandResult r = ops->Save({c.format, dir / c.name, {}, {}});
    ASSERT_TRUE(r.save.ok()) << r.save.FailureText();
    EXPECT_TRUE(FileExists(dir / c.last));
    ASSERT_FALSE(r.save.warnings.empty());
    // The flush warning must be the last one; a format may put others before it. strerror is
    // called here too, so the expected text follows the system's own wording.
    EXPECT_EQ(r.save.warnings.back(), "The files are in place, but their folder could not be flushed to the disk: " +
                                          std::string(std::strerror(EIO)));
    doc->fileFaults = {};
    // Without the fault, and under a new name so that files from the first save do not interfere,
    // the warning must be gone. Other warnings are allowed, so only the word "flushed" is looked
    // for.
    const CommandResult plain = ops->Save({c.format, dir / (std::string("again-") + c.name), {}, {}});
    ASSERT_TRUE(plain.save.ok());
    for (const std::string& w : plain.save.warnings) EXPECT_EQ(w.find("flushed"), std::string::npos) << w;
  }
}

// With both options off the commands still work on the document but record nothing, even for a
// picture load and a flip, which each leave one step in the window's way.
TEST_F(OperationsTest, TheCommandLineWayKeepsNoHistory) {
  Open({false, false});
  ops->LoadBasePicture(Save(Bump(), "bump.png"));
  ops->Edit(EditCommand::FlipHeightData);
  ops->UpdateTexture();
  EXPECT_FALSE(CanUndo(*doc));
  // Having nothing to undo is not enough: the ring's memory must not have been allocated at all.
  EXPECT_EQ(doc->undo.h, nullptr);  // the ring's 16 MiB never taken
}

TEST(ResamplePicture, SizesAPictureAndSpreadsASinglePixel) {
  const Picture dot = MakePicture(1, 1, [](int, int) { return 0x0A141Eu; });
  // A single pixel has no neighbours to blend with, so even a wide filter such as Lanczos has to
  // give its exact four bytes everywhere, alpha included.
  const Bitmap filled = ResamplePicture(dot, 5, 3, rfLanczos3);
  ASSERT_EQ(filled.Width(), 5);
  ASSERT_EQ(filled.Height(), 3);
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 5; ++x) ASSERT_EQ(std::memcmp(filled.Pixel(x, y), dot.Pixel(0, 0), 4), 0) << x << "," << y;
  const Picture bump = Bump(16);
  // Enlarges one direction and shrinks the other in a single call: 16 to 32 across and 16 to 8
  // down.
  const Bitmap sized = ResamplePicture(bump, 32, 8, rfNearest);
  EXPECT_EQ(sized.Width(), 32);
  EXPECT_EQ(sized.Height(), 8);
}

// Only the text after the last dot decides, in upper or lower case: "a.b.Dae" is Collada, while
// "a.tga.bak" is refused although it contains ".tga".
TEST(SaveFormatOf, TheExtensionNamesTheFormat) {
  const std::pair<const char*, SaveFormat> known[] = {
      {"a.tga", SaveFormat::SculptMap}, {"a.PNG", SaveFormat::SculptMap}, {"a.obj", SaveFormat::Obj},
      {"a.b.Dae", SaveFormat::Collada}, {"a.glb", SaveFormat::Glb},       {"a.txt", SaveFormat::ProjectText},
  };
  for (const auto& [name, format] : known) {
    // Starts with a format that no row expects, so a call that returned true without setting f
    // would fail the comparison.
    SaveFormat f = SaveFormat::HeightData;
    EXPECT_TRUE(SaveFormatOf(name, f)) << name;
    EXPECT_EQ(f, format) << name;
  }
  for (const char* name : {"a.jpg", "a", "a.tga.bak"}) {
    SaveFormat f;
    EXPECT_FALSE(SaveFormatOf(name, f)) << name;
  }
}

}  // namespace
}  // namespace zolt
