// `zolt convert IN... -o FOLDER/`: one output per input, several at once,
// every failure named, the others converted.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>

#include <sys/stat.h>

#include "cli_test_util.h"

namespace zolt {
namespace {

using test::RunZolt;

// Every good input in these tests is a copy of this one photograph, so outputs made with the same
// options can be compared byte by byte.
std::string Photo() { return std::string(ZOLT_TEST_DATA) + "/photo.jpg"; }

// The first half of the photograph: a JPEG that ends early.
void WriteTruncated(const std::string& name) {
  const std::string bytes = test::ReadText(Photo());
  // The temporary stream closes at the end of the statement, so the half file is complete on disk
  // before the tool reads it. Binary mode keeps the bytes unchanged.
  std::ofstream(name, std::ios::binary) << bytes.substr(0, bytes.size() / 2);
}

// Gives bare names, without the folder and without descending into subfolders. The set makes the
// result independent of directory order, and comparing it whole also catches leftover files. A
// missing folder throws, which fails the test.
std::set<std::string> FilesIn(const std::string& dir) {
  std::set<std::string> names;
  for (const auto& e : std::filesystem::directory_iterator(dir)) names.insert(e.path().filename().string());
  return names;
}

// Counts overlapping matches too, since the search resumes one character after the last hit: "aa"
// is found twice in "aaa". The full paths searched for here do not overlap themselves.
int Count(const std::string& text, const std::string& part) {
  int n = 0;
  for (std::size_t p = text.find(part); p != std::string::npos; p = text.find(part, p + 1)) ++n;
  return n;
}

TEST(ConvertBatch, ThreeGoodOneBrokenWithTwoJobs) {
  test::TempDir d;
  for (const char* n : {"a.jpg", "b.jpg", "c.jpg"}) std::filesystem::copy_file(Photo(), d / n);
  WriteTruncated(d / "broken.jpg");
  const test::CliResult r = RunZolt({"convert", d / "a.jpg", d / "broken.jpg", d / "b.jpg", d / "c.jpg", "-o",
                                     d / "out/", "--jobs", "2", "--cells", "32x32"});
  EXPECT_EQ(r.status, 1) << r.err;
  EXPECT_EQ(FilesIn(d / "out"), (std::set<std::string>{"a.tga", "b.tga", "c.tga"}));
  // The written files on standard output, one a line.
  for (const char* n : {"a.tga", "b.tga", "c.tga"}) EXPECT_NE(r.out.find(d / "out/" + n + "\n"), std::string::npos);
  // The failure once in its own line, then in the summary; no progress
  // lines, standard error being no terminal.
  EXPECT_EQ(Count(r.err, d / "broken.jpg"), 2) << r.err;
  EXPECT_NE(r.err.find("Broken JPEG file"), std::string::npos) << r.err;
  EXPECT_NE(r.err.find("zolt: 3 converted, 1 failed: " + d / "broken.jpg" + "\n"), std::string::npos) << r.err;
  EXPECT_EQ(r.err.find("[1/4]"), std::string::npos) << r.err;
  // The outputs are those of one conversion at a time.
  const test::CliResult one = RunZolt({"convert", d / "a.jpg", "-o", d / "one.tga", "--cells", "32x32"});
  ASSERT_EQ(one.status, 0) << one.err;
  EXPECT_EQ(test::ReadText(d / "out/b.tga"), test::ReadText(d / "one.tga"));
}

// Inputs that cannot be converted are each named once with their cause;
// the others are converted; the summary names them all.
TEST(ConvertBatch, BadInputsAreNamedAndTheOthersConverted) {
  test::TempDir d;
  std::filesystem::copy_file(Photo(), d / "good.jpg");
  std::filesystem::create_directory(d / "folder.jpg");
  ASSERT_EQ(::mkfifo((d / "pipe.jpg").c_str(), 0600), 0);  // read, it would wait for a writer for ever
  std::ofstream(d / "empty.png").close();
  WriteTruncated(d / "cut.jpg");
  std::ofstream(d / "notes.doc") << "text";
  const struct {
    std::string file, cause;
  } bad[] = {
      {d / "folder.jpg", d / "folder.jpg is not a regular file (a folder)"},
      {d / "pipe.jpg", d / "pipe.jpg is not a regular file (a FIFO)"},
      {d / "empty.png", d / "empty.png is empty"},
      {d / "cut.jpg", "Broken JPEG file"},
      {d / "missing.jpg", d / "missing.jpg: no such file"},
      {d / "notes.doc", "cannot read this kind of file"},
  };
  std::vector<std::string> args = {"convert", d / "good.jpg"};
  for (const auto& b : bad) args.push_back(b.file);
  args.insert(args.end(), {"-o", d / "new/sub/", "--cells", "32x32", "--format", "png"});
  const test::CliResult r = RunZolt(args);
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(FilesIn(d / "new/sub"), std::set<std::string>{"good.png"});
  for (const auto& b : bad) {
    SCOPED_TRACE(b.file);
    EXPECT_NE(r.err.find(b.cause), std::string::npos) << r.err;
    EXPECT_EQ(Count(r.err, b.file), 2) << r.err;  // its failure line and the summary
  }
  EXPECT_NE(r.err.find("zolt: 1 converted, 6 failed: "), std::string::npos) << r.err;
}

// Two inputs of one stem in different folders: the second output takes the
// automatic renaming, or with --overwrite replaces the first; the summary
// says which.
TEST(ConvertBatch, SameStemTwice) {
  test::TempDir d;
  std::filesystem::create_directories(d / "x");
  std::filesystem::create_directories(d / "y");
  std::filesystem::copy_file(Photo(), d / "x/cup.jpg");
  std::filesystem::copy_file(Photo(), d / "y/cup.jpg");
  test::CliResult r =
      RunZolt({"convert", d / "x/cup.jpg", d / "y/cup.jpg", "-o", d / "out", "--cells", "32x32", "--jobs", "2"});
  ASSERT_FALSE(std::filesystem::exists(d / "out")) << "without a slash a missing folder is no folder";
  EXPECT_EQ(r.status, 2) << r.err;
  std::filesystem::create_directory(d / "out");
  r = RunZolt({"convert", d / "x/cup.jpg", d / "y/cup.jpg", "-o", d / "out", "--cells", "32x32", "--jobs", "2"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(FilesIn(d / "out"), (std::set<std::string>{"cup.tga", "cup_001.tga"}));
  EXPECT_NE(r.err.find("zolt: 2 converted (1 under a new name)\n"), std::string::npos) << r.err;
  EXPECT_NE(r.err.find("zolt: note: " + d / "y/cup.jpg" + " -> " + d / "out/cup_001.tga: " + d / "out/cup.tga" +
                       " is the output of " + d / "x/cup.jpg" + "\n"),
            std::string::npos)
      << r.err;

  std::filesystem::remove_all(d / "out");
  r = RunZolt({"convert", d / "x/cup.jpg", d / "y/cup.jpg", "-o", d / "out/", "--cells", "32x32", "--overwrite"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(FilesIn(d / "out"), std::set<std::string>{"cup.tga"});
  EXPECT_NE(r.err.find("zolt: note: " + d / "y/cup.jpg" + " replaced " + d / "out/cup.tga" + ", written for " +
                       d / "x/cup.jpg"),
            std::string::npos)
      << r.err;
  EXPECT_NE(r.err.find("zolt: 2 converted (1 replacing an earlier input's output)\n"), std::string::npos) << r.err;
}

TEST(ConvertBatch, WrongCommandLines) {
  test::TempDir d;
  std::filesystem::copy_file(Photo(), d / "a.jpg");
  // A plain file takes the name that the last case asks for as a folder. That command line is well
  // formed, so the failure gives status 1, while the other cases give 2.
  std::ofstream(d / "file") << "x";
  const struct {
    std::vector<std::string> args;
    int status;
    std::string message;
  } cases[] = {
      {{"convert", d / "a.jpg", d / "a.jpg", "-o", d / "b.tga"}, 2, "several inputs need an output folder"},
      {{"convert", d / "a.jpg", "-o", d / "b.tga", "--format", "png"}, 2, "go with an output folder"},
      {{"convert", d / "a.jpg", "-o", d / "o/", "--format", "gif"}, 2, "option --format expects tga, png, obj, dae"},
      {{"convert", d / "a.jpg", "-o", d / "o/", "--jobs", "0"}, 2, "option --jobs expects"},
      {{"convert", d / "a.jpg", "-o", d / "o/", "--texture-out", d / "t.png"}, 2, "--texture-out names one file"},
      {{"convert", d / "a.jpg", "-o", d / "file/"}, 1, "cannot make the output folder " + d / "file/"},
  };
  for (const auto& c : cases) {
    const test::CliResult r = RunZolt(c.args);
    EXPECT_EQ(r.status, c.status) << c.message;
    EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
  }
}

// The program itself: progress lines when standard error is a terminal (a
// pseudo-terminal made by script(1)), none when it is a file.
TEST(ConvertBatch, ProgressLinesOnlyOnATerminal) {
  if (std::system("command -v script >/dev/null 2>&1") != 0) GTEST_SKIP() << "script(1) is missing";
  test::TempDir d;
  for (const char* n : {"a.jpg", "b.jpg", "c.jpg"}) std::filesystem::copy_file(Photo(), d / n);
  const std::string zolt = std::string(ZOLT_BINARY_DIR) + "/zolt";
  const std::string run = "XDG_CONFIG_HOME=" + d.path() + " " + zolt + " convert " + d / "a.jpg" + " " + d / "b.jpg" +
                          " " + d / "c.jpg" + " --cells 32x32 --jobs 2 -o ";
  ASSERT_EQ(std::system((run + d / "file/" + " >/dev/null 2>" + d / "err.txt").c_str()), 0);
  const std::string toFile = test::ReadText(d / "err.txt");
  EXPECT_EQ(toFile.find("[1/3]"), std::string::npos) << toFile;
  EXPECT_NE(toFile.find("zolt: 3 converted\n"), std::string::npos) << toFile;

  ASSERT_EQ(std::system(("script -qec '" + run + d / "tty/" + " >/dev/null' /dev/null >" + d / "tty.txt").c_str()), 0);
  const std::string onTerminal = test::ReadText(d / "tty.txt");
  for (const char* line : {"[1/3] ", "[2/3] ", "[3/3] "}) EXPECT_NE(onTerminal.find(line), std::string::npos) << onTerminal;
  EXPECT_NE(onTerminal.find(d / "b.jpg -> " + d / "tty/b.tga"), std::string::npos) << onTerminal;
}

}  // namespace
}  // namespace zolt
