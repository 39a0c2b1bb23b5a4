/*
 * Exercises path splitting, atomic saving, whole-file reading and number text conversion, mostly
 * against real files. The disk tests work in a temporary folder of their own, so one test's files
 * cannot affect another's. The atomic-save tests check contents and also list the folder, since a
 * save can give the right target and still leave a temporary file behind. Failures are expected as
 * ZoltError, and where the message matters the test compares its text.
 */
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <functional>
#include <optional>

#include "error.h"
#include "file_size_limit.h"
#include "file_util.h"
#include "number_format.h"
#include "test_util.h"

namespace zolt {
namespace {

using test::FileSizeLimit;

TEST(FileUtil, NameParts) {
  // Only the last dot starts the extension, and its case is kept: "a.b.TGA" gives ".TGA", not
  // ".b.TGA" or ".tga".
  EXPECT_EQ(ExtractFileExt("dir.x/a.b.TGA"), ".TGA");
  // The dot in the folder name "dir.x" must not count, or the extension would come out as
  // ".x/abc".
  EXPECT_EQ(ExtractFileExt("dir.x/abc"), "");
  EXPECT_EQ(RemoveFileExt("dir.x/a.b.tga"), "dir.x/a.b");
  EXPECT_EQ(RemoveFileExt("dir.x/abc"), "dir.x/abc");
  EXPECT_EQ(ChangeFileExt("a.b", ".png"), "a.png");
  EXPECT_EQ(ExtractFileName("/x/y/z.obj"), "z.obj");
  // The trailing slash stays, so path plus name gives the full name again; a bare name has an
  // empty path.
  EXPECT_EQ(ExtractFilePath("/x/y/z.obj"), "/x/y/");
  EXPECT_EQ(ExtractFilePath("z.obj"), "");
}

TEST(FileUtil, RelativePath) {
  test::TempDir d;
  std::filesystem::create_directories(d / "sub");
  EXPECT_EQ(ExtractRelativePath(d.path(), d / "t.png"), "t.png");
  // From "sub" the file lies one level up, hence the "../" in front.
  EXPECT_EQ(ExtractRelativePath(d / "sub", d / "t.png"), "../t.png");
  EXPECT_EQ(ExtractRelativePath(d.path(), d / "sub/t.png"), "sub/t.png");
}

TEST(FileUtil, AtomicWriteReplacesOrLeavesTarget) {
  test::TempDir d;
  const std::string f = d / "out.txt";
  WriteFileAtomic(f, std::string("first"));
  WriteFileAtomic(f, std::string("second"));
  EXPECT_EQ(test::ReadText(f), "second");
  // Only the target is left: no temporary files.
  int n = 0;
  for (auto& e : std::filesystem::directory_iterator(d.path())) n += e.is_regular_file() ? 1 : 0;
  EXPECT_EQ(n, 1);
  // The missing folder is not created on the way; the save throws instead.
  EXPECT_THROW(WriteFileAtomic(d / "missing/out.txt", std::string("x")), ZoltError);
  EXPECT_THROW(ReadFileBytes(d / "nothing.bin"), ZoltError);
  // The file holds the six bytes of "second", over the limit of 3, so the read throws rather than
  // returning the first three bytes.
  EXPECT_THROW(ReadFileBytes(f, 3), ZoltError);
  EXPECT_EQ(ReadFileBytes(f).size(), 6u);
}

// The names in a folder, so that a test sees any temporary file left behind.
std::vector<std::string> FolderNames(const test::TempDir& d) {
  std::vector<std::string> names;
  for (auto& e : std::filesystem::directory_iterator(d.path())) names.push_back(e.path().filename().string());
  // directory_iterator gives no fixed order, so without sorting two equal folders could compare as
  // different.
  std::sort(names.begin(), names.end());
  return names;
}

TEST(FileUtil, AtomicWriteIsCompleteWithUsualPermissions) {
  test::TempDir d;
  const std::string f = d / "big.bin";
  // Larger than any single write buffer, with a pattern that shows a lost or
  // repeated block.
  std::vector<std::uint8_t> bytes(3 * 1024 * 1024 + 17);
  // i * 7 alone repeats every 256 bytes, which would hide a lost or swapped block. The i >> 12
  // term changes every 4096 bytes: byte 0 is 0, byte 4096 is 0 ^ 1 = 1.
  for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<std::uint8_t>((i * 7) ^ (i >> 12));
  WriteFileAtomic(f, bytes);
  EXPECT_EQ(ReadFileBytes(f), bytes);
  EXPECT_EQ(FolderNames(d), std::vector<std::string>{"big.bin"});
  // An empty write gives an empty file, not a missing one.
  WriteFileAtomic(f, std::string());
  EXPECT_TRUE(FileExists(f));
  EXPECT_EQ(ReadFileBytes(f).size(), 0u);

  // umask can be read only by setting it, so it is set to 0 and put back at once.
  const mode_t mask = ::umask(0);
  ::umask(mask);
  struct stat st {};
  ASSERT_EQ(::stat(f.c_str(), &st), 0);
  // With a mask of 022 this expects 0644, the mode an ordinary newly created file gets. A
  // temporary file made as 0600 and renamed unchanged would fail here.
  EXPECT_EQ(st.st_mode & 0777, 0666 & ~mask);
}

// Each way a save can fail leaves the old file as it was, removes the
// temporary file and names the target in the message.
TEST(FileUtil, FailedAtomicWriteLeavesOldFile) {
  struct Case {
    const char* what;
    std::function<void(const test::TempDir&)> prepare;  // makes the save fail
    std::string target;                                 // the name saved to
    rlim_t fileSizeLimit;                               // 0: none
  };
  const std::vector<Case> cases = {
      {"write fails part way (file size limit)", nullptr, "old.txt", 4096},
      {"rename fails (a folder has the name)",
       [](const test::TempDir& d) { std::filesystem::create_directories(d / "taken/inner"); }, "taken", 0},
      {"temporary file cannot be made (no folder)", nullptr, "missing/old.txt", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    test::TempDir d;
    WriteFileAtomic(d / "old.txt", std::string("old contents"));
    // A null prepare makes an empty std::function, which tests false, so those cases go straight
    // to the save.
    if (c.prepare) c.prepare(d);
    // Taken after prepare, so that the "taken" folder counts as there before the save.
    const std::vector<std::string> before = FolderNames(d);
    try {
      // Declared inside the try block so that its lifetime ends, by exception or not, before the
      // files are read back below.
      std::optional<FileSizeLimit> limit;
      if (c.fileSizeLimit != 0) {
        limit.emplace(c.fileSizeLimit);
        ASSERT_TRUE(limit->ok());
      }
      // 1 << 20 is 1,048,576 bytes, far beyond the 4096 limit, so that case fails with part of the
      // data written.
      WriteFileAtomic(d / c.target, std::string(1 << 20, 'n'));
      ADD_FAILURE() << "no error";
    } catch (const ZoltError& e) {
      EXPECT_NE(std::string(e.what()).find(d / c.target), std::string::npos) << e.what();
    }
    EXPECT_EQ(test::ReadText(d / "old.txt"), "old contents");
    EXPECT_EQ(FolderNames(d), before);
  }
}

// Special files are refused before anything opens them: opening a FIFO
// would wait for a writer for ever, /dev/zero would never end.
TEST(FileUtil, SpecialFilesAreRefusedBeforeTheyAreOpened) {
  test::TempDir d;
  ASSERT_EQ(::mkfifo((d / "fifo.tga").c_str(), 0600), 0);
  std::filesystem::create_directories(d / "folder.png");
  const int sock = ::socket(AF_UNIX, SOCK_STREAM, 0);
  sockaddr_un addr{};
  addr.sun_family = AF_UNIX;
  const std::string sockName = d / "s.obj";
  // sun_path is a fixed array; a strictly smaller size leaves room for the terminating zero that
  // strcpy adds.
  ASSERT_LT(sockName.size(), sizeof addr.sun_path);
  std::strcpy(addr.sun_path, sockName.c_str());
  // Binding is enough to create the socket's name in the folder; nothing needs to listen on it.
  ASSERT_EQ(::bind(sock, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
  const struct {
    std::string name;
    const char* kind;
  } cases[] = {{d / "fifo.tga", "a FIFO"}, {d / "folder.png", "a folder"}, {"/dev/zero", "a device"}, {sockName, "a socket"}};
  for (const auto& c : cases) {
    const std::string why = std::string("it is not a regular file (") + c.kind + ")";
    EXPECT_EQ(SpecialFileKind(c.name), c.kind);
    EXPECT_EQ(FileReadProblem(c.name), why);
    try {
      ReadFileBytes(c.name);
      ADD_FAILURE() << c.name << " was read";
    } catch (const ZoltError& e) {
      EXPECT_EQ(e.what(), "Cannot read \"" + c.name + "\": " + why);
    }
  }
  ::close(sock);
  test::WriteBytes(d / "plain.txt", {'x'});
  EXPECT_EQ(SpecialFileKind(d / "plain.txt"), "");
  // A missing file gives the same empty kind as a plain one, so an empty result does not show that
  // the file exists.
  EXPECT_EQ(SpecialFileKind(d / "missing.txt"), "");
}

TEST(NumFmt, DotWhateverTheLocaleAndCommaAccepted) {
  EXPECT_EQ(FormatFixed(0.5, 5), "0.50000");
  EXPECT_EQ(FormatFixed(-1.0, 8), "-1.00000000");
  EXPECT_EQ(FormatFixed(1.0 / 3, 5), "0.33333");
  EXPECT_EQ(ParseNumber("1,5").value(), 1.5);
  EXPECT_EQ(ParseNumber("-2.25").value(), -2.25);
  EXPECT_FALSE(ParseNumber("abc").has_value());
  // The whole text must be a number; a valid start such as "1.5" is not enough.
  EXPECT_FALSE(ParseNumber("1.5x").has_value());
  EXPECT_EQ(ParseInt("42").value(), 42);
  // 99999999999 is above 2147483647, the largest 32-bit int, and gives no value instead of a
  // wrapped one.
  EXPECT_FALSE(ParseInt("99999999999").has_value());
}

}  // namespace
}  // namespace zolt
