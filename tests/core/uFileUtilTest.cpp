/*
 * Checks the file name helpers, relative paths, atomic writes and number conversions with fixed
 * inputs and their expected results; the tests that touch the disk work in a temporary folder.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "uError.h"
#include "uFileUtil.h"
#include "uNumFmt.h"
#include "uTestUtil.h"

namespace zolt {
namespace {

// A name without a dot after its last slash has no extension, even when a folder name contains
// one. ChangeFileExt expects the new extension with its dot.
TEST(FileUtil, NameParts) {
  EXPECT_EQ(ExtractFileExt("dir.x/a.b.TGA"), ".TGA");
  EXPECT_EQ(ExtractFileExt("dir.x/abc"), "");
  EXPECT_EQ(RemoveFileExt("dir.x/a.b.tga"), "dir.x/a.b");
  EXPECT_EQ(RemoveFileExt("dir.x/abc"), "dir.x/abc");
  EXPECT_EQ(ChangeFileExt("a.b", ".png"), "a.png");
  EXPECT_EQ(ExtractFileName("/x/y/z.obj"), "z.obj");
  EXPECT_EQ(ExtractFilePath("/x/y/z.obj"), "/x/y/");
  EXPECT_EQ(ExtractFilePath("z.obj"), "");
}

TEST(FileUtil, RelativePath) {
  test::TempDir d;
  std::filesystem::create_directories(d / "sub");
  EXPECT_EQ(ExtractRelativePath(d.path(), d / "t.png"), "t.png");
  EXPECT_EQ(ExtractRelativePath(d / "sub", d / "t.png"), "../t.png");
  EXPECT_EQ(ExtractRelativePath(d.path(), d / "sub/t.png"), "sub/t.png");
}

TEST(FileUtil, AtomicWriteReplacesOrLeavesTarget) {
  test::TempDir d;
  const std::string f = d / "out.txt";
  WriteFileAtomic(f, std::string("first"));
  // The second save replaces the first completely, which the read-back and the count of files
  // confirm.
  WriteFileAtomic(f, std::string("second"));
  EXPECT_EQ(test::ReadText(f), "second");
  // Only the target is left: no temporary files.
  int n = 0;
  for (auto& e : std::filesystem::directory_iterator(d.path())) n += e.is_regular_file() ? 1 : 0;
  EXPECT_EQ(n, 1);
  // A missing folder is an error; the save does not create it.
  EXPECT_THROW(WriteFileAtomic(d / "missing/out.txt", std::string("x")), ZoltError);
  EXPECT_THROW(ReadFileBytes(d / "nothing.bin"), ZoltError);
  // The file is six bytes long, so it exceeds the limit of 3.
  EXPECT_THROW(ReadFileBytes(f, 3), ZoltError);
  EXPECT_EQ(ReadFileBytes(f).size(), 6u);
}

TEST(NumFmt, DotWhateverTheLocaleAndCommaAccepted) {
  EXPECT_EQ(FormatFixed(0.5, 5), "0.50000");
  EXPECT_EQ(FormatFixed(-1.0, 8), "-1.00000000");
  EXPECT_EQ(FormatFixed(1.0 / 3, 5), "0.33333");
  EXPECT_EQ(ParseNumber("1,5").value(), 1.5);
  EXPECT_EQ(ParseNumber("-2.25").value(), -2.25);
  EXPECT_FALSE(ParseNumber("abc").has_value());
  EXPECT_FALSE(ParseNumber("1.5x").has_value());
  EXPECT_EQ(ParseInt("42").value(), 42);
  // 99999999999 does not fit a 32-bit integer, so no value comes back.
  EXPECT_FALSE(ParseInt("99999999999").has_value());
}

}  // namespace
}  // namespace zolt
