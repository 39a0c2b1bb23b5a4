// What a user made comes back: the texture beside a project text and in the
// autosave, and a painted texture that stays painted.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "autosave.h"
#include "document.h"
#include "file_util.h"
#include "picture.h"
#include "project.h"
#include "project_text.h"
#include "sculpt_load.h"
#include "test_util.h"
#include "texture.h"
#include "texture_save.h"

namespace zolt {
namespace {

// A photograph-like picture: every pixel tells where it comes from.
std::string WritePhoto(const test::TempDir& dir) {
  Picture pic;
  pic.SetSize(300, 200);
  // Rows end at 199, so channel 1 holds the row exactly; columns past 255 wrap in channel 2, for
  // example x = 299 gives 43.
  for (int y = 0; y < 200; ++y)
    for (int x = 0; x < 300; ++x) {
      std::uint8_t* p = pic.Pixel(x, y);
      p[0] = static_cast<std::uint8_t>(x * 7 + y);
      p[1] = static_cast<std::uint8_t>(y);
      p[2] = static_cast<std::uint8_t>(x);
      p[3] = 255;
    }
  const std::string name = dir / "photo.png";
  pic.SaveToFile(name);
  return name;
}

// Compares the sizes first, because the loops take their bounds from a and read b at the same
// places. The fourth channel is left out, so pictures that differ in it alone count as equal.
bool SameColours(const Bitmap& a, const Bitmap& b) {
  if (a.Width() != b.Width() || a.Height() != b.Height()) return false;
  for (int y = 0; y < a.Height(); ++y)
    for (int x = 0; x < a.Width(); ++x)
      for (int c = 0; c < 3; ++c)
        if (a.Pixel(x, y)[c] != b.Pixel(x, y)[c]) return false;
  return true;
}

// As in SameColours, the fourth channel does not count. A bitmap without pixels passes too.
bool AllWhite(const Bitmap& a) {
  for (int y = 0; y < a.Height(); ++y)
    for (int x = 0; x < a.Width(); ++x)
      for (int c = 0; c < 3; ++c)
        if (a.Pixel(x, y)[c] != 255) return false;
  return true;
}

class ProjectTexture : public ::testing::Test {
 protected:
  test::TempDir dir;
  // Must stay declared before project, which is constructed from *doc: members are built in this
  // order and destroyed in reverse, so the document outlives the project that refers to it.
  std::unique_ptr<Document> doc = NewDocument();
  ZoltProject project{*doc};

  // Asks the project at each call instead of keeping a reference, since Build can start a project
  // of another type between two uses.
  ReliefEditor& Ed() { return project.Active(); }
  // A project of the type with the photograph as its base picture and one point dragged.
  void Build(ProjectType type) {
    project.ProjectInit(type, true, 33, 33);
    // Some tests call Build once per round on the same document, so the texture of the round
    // before is dropped before the photograph is loaded.
    Ed().ClearTexture();
    // An ASSERT macro returns from the function it stands in, so a throw here ends Build without
    // the drag, but not the test that called it.
    ASSERT_NO_THROW(Ed().LoadBasePicture(doc->grid, WritePhoto(dir)));
    Ed().RebuildFromHeights(doc->grid);
    Drag();
  }
  void Drag() {
    // Column 8, row 9 lies in the editable range of every type built here at 33 x 33; the
    // narrowest, Half Sphere, has columns 0..16 and rows 2..30. The offsets are relative, so a
    // second call moves the point further.
    doc->grid.P(8, 9)[1] += 0.07;
    doc->grid.P(8, 9)[2] -= 0.05;
    // The moved point goes into the rebuilt state first, and the texture is painted after that.
    Ed().RebuildFromHeights(doc->grid);
    Ed().PaintTexture(doc->grid, false);
  }
};

TEST_F(ProjectTexture, ProjectTextBringsItsTextureBack) {
  struct Case {
    const char* what;
    ProjectType type;
    bool painted;  // the texture loaded with Texture > Load after the base picture
  } cases[] = {{"Normal, base picture", ntSphere, false}, {"Plane, painted", ntPlane1, true},
               {"Half Sphere, base picture", ntHSpher, false}, {"Half Cylinder, painted", ntHCylin, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Build(c.type);
    if (c.painted) {
      // Saving the current texture and loading that file turns the kind from BasePicture to
      // Painted.
      std::string tx = dir / "painted.png";
      ASSERT_TRUE(SaveTexture(*doc, tx).ok());
      Ed().LoadTextureFile(doc->grid, tx);
      Ed().PaintTexture(doc->grid, false);
    }
    std::string name = dir / "My Cup.txt";
    // All four rounds save under the same name in one directory, so from the second round on the
    // files already exist.
    doc->settings.FileOverWrite = true;
    const SaveReport r = SaveProjectText(*doc, Ed(), name);
    ASSERT_TRUE(r.ok()) << r.FailureText();
    // The comparison covers the order as well: text, texture, source. A painted project writes its
    // source picture too.
    EXPECT_EQ(r.written, (std::vector<std::string>{dir / "My Cup.txt", dir / "My Cup-tx.png", dir / "My Cup-src.png"}));

    // Loading into a fresh document ensures that the checks below see what came from the files,
    // not what the first document still holds.
    auto back = NewDocument();
    ZoltProject again(*back);
    const SculptLoadResult l = SculptLoadFile(again, name);
    ASSERT_EQ(l.status, SculptLoadResult::Loaded) << l.error;
    // The streamed part is evaluated only when the check fails, so front() is not called on an
    // empty list.
    EXPECT_TRUE(l.notes.empty()) << l.notes.front();
    EXPECT_EQ(back->textureKind, c.painted ? TextureKind::Painted : TextureKind::BasePicture);
    EXPECT_TRUE(SameColours(back->images.TextureBitmap, doc->images.TextureBitmap));
    EXPECT_EQ(back->textureSource.Bytes(), doc->textureSource.Bytes());
  }
}

TEST_F(ProjectTexture, MissingUnreadableOrMisfitTexturesLeaveItWhiteWithANote) {
  Build(ntSphere);
  std::string name = dir / "cup.txt";
  ASSERT_TRUE(SaveProjectText(*doc, Ed(), name).ok());
  const std::string tx = ProjectTextureName(name), src = ProjectSourceName(name);
  // The intact bytes are kept in memory because each case removes or overwrites one of the two
  // files.
  const std::vector<std::uint8_t> textureBytes = ReadFileBytes(tx), srcBytes = ReadFileBytes(src);
  Picture small;
  small.SetSize(20, 10);
  small.Fill(1, 2, 3, 255);
  struct Case {
    const char* what;
    std::function<void()> spoil;
    // The start of the expected note; the check compares just this many characters, so a note may
    // go on with further detail.
    std::string says;
  } cases[] = {
      {"no texture", [&] { std::filesystem::remove(tx); }, "No texture for cup.txt: cup-tx.png does not exist."},
      {"no source", [&] { std::filesystem::remove(src); }, "No texture for cup.txt: cup-src.png does not exist."},
      {"unreadable", [&] { WriteFileAtomic(tx, std::string("not a picture")); }, "No texture for cup.txt: cup-tx.png cannot be read"},
      {"another size", [&] { small.SaveToFile(tx); }, "No texture for cup.txt: cup-tx.png is 20 x 10 pixels, not the 512 x 512"},
      {"source of another size", [&] { small.SaveToFile(src); }, "No texture for cup.txt: cup-src.png is 20 x 10 pixels, not 1024 x 1024."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Both files are put back before the next damage, so that each round has exactly one thing
    // wrong.
    WriteFileAtomic(tx, textureBytes.data(), textureBytes.size());
    WriteFileAtomic(src, srcBytes.data(), srcBytes.size());
    c.spoil();
    auto back = NewDocument();
    ZoltProject again(*back);
    const SculptLoadResult l = SculptLoadFile(again, name);
    // A texture problem does not fail the load: the status stays Loaded and the problem is
    // reported as a single note.
    ASSERT_EQ(l.status, SculptLoadResult::Loaded) << l.error;
    EXPECT_EQ(l.type, ntSphere);
    ASSERT_EQ(l.notes.size(), 1u);
    EXPECT_EQ(l.notes[0].substr(0, c.says.size()), c.says);
    // Kind, picture and source are blank together, even where just one of the two files was
    // spoiled; an intact texture without its source is not used.
    EXPECT_EQ(back->textureKind, TextureKind::Blank);
    EXPECT_TRUE(AllWhite(back->images.TextureBitmap));
    EXPECT_TRUE(back->textureSource.IsBlank());
  }
}

TEST_F(ProjectTexture, AutosaveKeepsTheTexture) {
  for (bool painted : {false, true}) {
    SCOPED_TRACE(painted ? "painted" : "base picture");
    Build(ntHSpher);
    if (painted) {
      std::string tx = dir / "p.png";
      ASSERT_TRUE(SaveTexture(*doc, tx).ok());
      Ed().LoadTextureFile(doc->grid, tx);
    }
    // Both rounds and the blank save after the loop write to this same directory, so each autosave
    // replaces an earlier one.
    const std::string save = dir / "autosave";
    ASSERT_TRUE(WriteAutosave(project, save));
    auto back = NewDocument();
    ZoltProject again(*back);
    std::string note;
    ASSERT_NO_THROW(note = RestoreAutosave(again, save));
    EXPECT_EQ(note, "");
    EXPECT_EQ(back->textureKind, painted ? TextureKind::Painted : TextureKind::BasePicture);
    EXPECT_TRUE(SameColours(back->images.TextureBitmap, doc->images.TextureBitmap));
    EXPECT_EQ(back->textureSource.Bytes(), doc->textureSource.Bytes());
  }
  // A blank texture leaves no pictures, also none of the autosave before.
  project.Active().ClearTexture();
  const std::string save = dir / "autosave";
  ASSERT_TRUE(WriteAutosave(project, save));
  EXPECT_FALSE(FileExists(dir / "autosave/project-tx.png"));
  auto back = NewDocument();
  ZoltProject again(*back);
  ASSERT_NO_THROW(RestoreAutosave(again, save));
  EXPECT_EQ(back->textureKind, TextureKind::Blank);
}

// A damaged autosave: the probe gives the reason, and a restore throws it and
// leaves the project as it was. A texture that cannot be read is a note only.
TEST_F(ProjectTexture, DamagedAutosaveIsRefusedWithItsReason) {
  Build(ntHSpher);
  struct Case {
    const char* damage;
    const char* file;
    const char* content;  // nullptr: the file is removed
    const char* reason;
  };
  // The first line of the list decides three of the reasons: "ZOLT autosave 99" has the known
  // start and too high a number, "ZOLT autosave x" has the start but no number, and "something
  // else" lacks the start. In the last case the list is intact, but heights.bin is cut to 8 bytes.
  const Case cases[] = {
      {"no list", "autosave.ini", nullptr, "it was not written completely"},
      {"newer", "autosave.ini", "ZOLT autosave 99\ntype=1\n", "it was written by a newer version of ZOLT"},
      {"foreign list", "autosave.ini", "something else\n", "it is no autosave of this program"},
      {"bad number", "autosave.ini", "ZOLT autosave x\n", "its list of files is damaged"},
      {"short heights", "heights.bin", "ZOLTHD1\n", "its files are incomplete"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.damage);
    // Each case gets its own directory, so no damage carries over to the next.
    const std::string save = dir / (std::string("autosave-") + c.damage);
    ASSERT_TRUE(WriteAutosave(project, save));
    const std::string file = save + "/" + c.file;
    if (c.content) {
      WriteFileAtomic(file, std::string(c.content));
    } else {
      std::filesystem::remove(file);
    }
    // Probe and restore are run on the same damaged files and must give the same reason.
    const AutosaveProbe probe = ProbeAutosave(save);
    EXPECT_EQ(probe.state, AutosaveState::Unusable);
    EXPECT_EQ(probe.reason, c.reason);
    auto back = NewDocument();
    ZoltProject again(*back);
    const ProjectType before = again.ZoltType();
    try {
      RestoreAutosave(again, save);
      // Reached when RestoreAutosave does not throw; it records the failure and lets the remaining
      // cases run.
      ADD_FAILURE() << "restored";
    } catch (const ZoltError& e) {
      EXPECT_EQ(std::string(e.what()), c.reason);
    }
    EXPECT_EQ(again.ZoltType(), before);
  }
  // A directory that does not exist is None with an empty reason, as distinct from Unusable, which
  // has one.
  const AutosaveProbe none = ProbeAutosave(dir / "nothing-here");
  EXPECT_EQ(none.state, AutosaveState::None);
  EXPECT_EQ(none.reason, "");

  const std::string save = dir / "autosave-texture";
  ASSERT_TRUE(WriteAutosave(project, save));
  WriteFileAtomic(save + "/project-tx.png", std::string("not a picture"));
  // The damaged texture picture does not make the autosave unusable; it shows up later as the note
  // of the restore.
  EXPECT_EQ(ProbeAutosave(save).state, AutosaveState::Usable);
  auto back = NewDocument();
  ZoltProject again(*back);
  std::string note;
  ASSERT_NO_THROW(note = RestoreAutosave(again, save));
  EXPECT_NE(note, "");
  EXPECT_EQ(again.ZoltType(), ntHSpher);
}

// Texture > Save, Texture > Load of that file: the texture is the one saved,
// and stays so through updates (automatic: after every change; manual: only
// when asked) and drags, while a base picture follows the points.
TEST_F(ProjectTexture, PaintedTextureStaysPainted) {
  for (bool automatic : {true, false}) {
    SCOPED_TRACE(automatic ? "automatic update" : "manual update");
    Build(ntSphere);
    std::string tx = dir / "t.png";
    ASSERT_TRUE(SaveTexture(*doc, tx).ok());
    Picture saved;
    // The reference is read back from the file, so the checks below compare with what was really
    // saved.
    saved.LoadFromFile(tx);
    Ed().LoadTextureFile(doc->grid, tx);
    EXPECT_EQ(doc->textureKind, TextureKind::Painted);
    EXPECT_TRUE(SameColours(doc->images.TextureBitmap, saved));  // on its cells at once
    Ed().PaintTexture(doc->grid, false);                       // Texture > Update
    EXPECT_TRUE(SameColours(doc->images.TextureBitmap, saved));
    doc->grid.P(12, 20)[1] -= 0.1;  // another drag
    Ed().RebuildFromHeights(doc->grid);
    // In the manual round nothing is painted after the drag, and the texture must still equal the
    // saved one.
    if (automatic) Ed().PaintTexture(doc->grid, false);
    EXPECT_TRUE(SameColours(doc->images.TextureBitmap, saved));
    // A second name leaves t.png as it was; saving a painted texture again must give the same
    // colours.
    std::string again = dir / "again.png";
    ASSERT_TRUE(SaveTexture(*doc, again).ok());
    Picture resaved;
    resaved.LoadFromFile(again);
    EXPECT_TRUE(SameColours(resaved, saved));
  }
  // The base picture, loaded again, follows the moved points: the texture changes.
  const Bitmap before = doc->images.TextureBitmap;
  // Loading a base picture ends the painted state that the last round left, so the drag below can
  // change the texture again.
  ASSERT_NO_THROW(Ed().LoadBasePicture(doc->grid, WritePhoto(dir)));
  EXPECT_EQ(doc->textureKind, TextureKind::BasePicture);
  Drag();
  EXPECT_FALSE(SameColours(doc->images.TextureBitmap, before));
}

}  // namespace
}  // namespace zolt
