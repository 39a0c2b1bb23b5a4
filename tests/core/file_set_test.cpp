#include "file_set.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <map>

#include "file_util.h"
#include "test_util.h"

namespace zolt {
namespace {

// Every name in the folder with its bytes, temporary files included.
std::map<std::string, std::string> Folder(const test::TempDir& d) {
  // A map sorts by name, so snapshots compare equal whatever order the directory is listed in.
  std::map<std::string, std::string> out;
  for (auto& e : std::filesystem::directory_iterator(d.path()))
    out[e.path().filename().string()] = e.is_regular_file() ? test::ReadText(e.path().string()) : "<folder>";
  return out;
}

// The stream is a temporary that closes at the end of the statement, so the bytes can be read back
// as soon as Put returns.
void Put(const std::string& name, const std::string& text) {
  std::ofstream(name, std::ios::binary) << text;
}

TEST(FileSet, CommitPutsTheWholeSetInPlace) {
  test::TempDir d;
  Put(d / "b.txt", "old b");
  FileSet set;
  set.Add(d / "a.txt", std::string("new a"));
  set.Add(d / "b.txt", std::string("new b"));
  // Nothing is in place before the commit; the old file is untouched.
  EXPECT_FALSE(std::filesystem::exists(d / "a.txt"));
  EXPECT_EQ(test::ReadText(d / "b.txt"), "old b");
  const std::vector<std::string> written = set.Commit();
  EXPECT_EQ(written, (std::vector<std::string>{d / "a.txt", d / "b.txt"}));
  EXPECT_EQ(Folder(d), (std::map<std::string, std::string>{{"a.txt", "new a"}, {"b.txt", "new b"}}));
}

// The folder cannot be flushed once every file is in place: the set is
// saved (nothing is thrown or put back) and the warning says what failed.
TEST(FileSet, AFolderFlushFailingAfterTheRenamesKeepsTheSavedSet) {
  test::TempDir d;
  Put(d / "b.txt", "old b");
  const FileFaults faults{"b.txt", FileFaults::Flush, EIO};
  FileSet set(&faults);
  set.Add(d / "a.txt", std::string("new a"));
  set.Add(d / "b.txt", std::string("new b"));
  EXPECT_EQ(set.Commit(), (std::vector<std::string>{d / "a.txt", d / "b.txt"}));
  EXPECT_EQ(Folder(d), (std::map<std::string, std::string>{{"a.txt", "new a"}, {"b.txt", "new b"}}));
  EXPECT_NE(set.FlushWarning().find(std::strerror(EIO)), std::string::npos) << set.FlushWarning();
  // Without the fault there is nothing to say.
  FileSet plain;
  plain.Add(d / "c.txt", std::string("c"));
  plain.Commit();
  EXPECT_TRUE(plain.FlushWarning().empty());
}

TEST(FileSet, AbandonedSetLeavesNothing) {
  test::TempDir d;
  {
    // The inner block ends the set's life without a Commit, so its destructor must have cleared up
    // before Folder looks.
    FileSet set;
    set.Add(d / "a.txt", std::string("x"));
  }
  EXPECT_TRUE(Folder(d).empty());
}

// A fault at each file and each stage: the folder is as it was, the error
// names the file and the system's cause.
TEST(FileSet, FaultAtAnyFileLeavesTheFolderAsItWas) {
  const struct {
    FileFaults::Stage stage;
    int error;
    const char* cause;
  } kFaults[] = {{FileFaults::Create, EROFS, "Read-only file system"},
                 {FileFaults::Write, ENOSPC, "No space left on device"},
                 {FileFaults::Rename, EROFS, "Read-only file system"},
                 {FileFaults::Rename, EACCES, "Permission denied"}};
  // Two of the four names exist beforehand, so undoing a set means bringing back old bytes as well
  // as removing new files.
  const char* kNames[] = {"t-01.tga", "t-02.tga", "t-03.tga", "t.txt"};
  for (const auto& f : kFaults)
    for (const char* failing : kNames) {
      SCOPED_TRACE(std::string(failing) + " " + f.cause);
      test::TempDir d;
      Put(d / "t-02.tga", "old 2");
      Put(d / "t.txt", "old list");
      const auto before = Folder(d);
      FileFaults faults{failing, f.stage, f.error};
      FileSet set(&faults);
      // Add and Commit share one try block, so either may be the call that reports the fault.
      try {
        for (const char* n : kNames) set.Add(d / n, std::string("new ") + n);
        set.Commit();
        ADD_FAILURE() << "no error";
      } catch (const FileSetError& e) {
        EXPECT_EQ(e.File(), d / failing);
        EXPECT_EQ(e.Cause(), f.cause);
        EXPECT_NE(std::string(e.what()).find(failing), std::string::npos);
      }
      // The set is still alive here, so the call that threw must have restored the folder itself,
      // without help from the destructor.
      EXPECT_EQ(Folder(d), before);
    }
}

TEST(FileSet, SystemCauses) {
  test::TempDir d;
  std::filesystem::create_directories(d / "x.tga");
  try {
    WriteFileAtomic(d / "x.tga", std::string("x"));
    ADD_FAILURE();
  } catch (const FileSetError& e) {
    EXPECT_EQ(e.Cause(), "Is a directory");
  }
  try {
    WriteFileAtomic(d / "missing/x.tga", std::string("x"));
    ADD_FAILURE();
  } catch (const FileSetError& e) {
    EXPECT_EQ(e.Cause(), "No such file or directory");
  }
  EXPECT_EQ(FileReadProblem(d / "x.tga"), "it is not a regular file (a folder)");
  EXPECT_EQ(FileReadProblem(d / "none.tga"), "No such file or directory");
  Put(d / "ok.txt", "ok");
  EXPECT_EQ(FileReadProblem(d / "ok.txt"), "");
}

// What a killed save left behind: temporary files of an ended process are
// removed by the next save of the same name; other names' and live
// processes' temporary files stay.
TEST(FileSet, LeftoversOfAKilledSaveAreRemoved) {
  test::TempDir d;
  const pid_t child = ::fork();
  if (child == 0) {
    FileSet set;
    set.Add(d / "p-lowest.dae", std::string("half"));
    ::_exit(0);  // killed: no destructor runs
  }
  // Until it is reaped, an ended child still holds its process id, so the wait must come before
  // the save that looks for ended owners.
  int status = 0;
  ::waitpid(child, &status, 0);
  std::string leftover;
  for (const auto& [name, bytes] : Folder(d)) leftover = name;
  // rfind with position 0 tests for a prefix: a dot, the target name, ".zolt-", the owner's
  // process id and a dash.
  ASSERT_EQ(leftover.rfind(".p-lowest.dae.zolt-" + std::to_string(child) + "-", 0), 0u) << leftover;
  const std::string live = "." + std::string("p-lowest.dae") + ".zolt-" + std::to_string(::getpid()) + "-abcdef";
  Put(d / live, "a save still running");
  // The name p-low is a prefix of p-lowest, so matching leftovers by a bare prefix would wrongly
  // remove this file.
  Put(d / ".p-low.dae.zolt-1999999999-abcdef", "another name");

  WriteFileAtomic(d / "p-lowest.dae", std::string("whole"));
  EXPECT_EQ(Folder(d), (std::map<std::string, std::string>{{"p-lowest.dae", "whole"},
                                                            {live, "a save still running"},
                                                            {".p-low.dae.zolt-1999999999-abcdef", "another name"}}));
  EXPECT_EQ(RemoveFileSetLeftovers(d / "p-low.dae"), 1);
}

// A save killed between two renames of its set (the seam stops the child
// there, the test kills it): the next run that reads, probes or saves in the
// folder finishes the set, so the folder holds all new files, no journal, no
// temporary file and no old copy.
TEST(FileSet, KillBetweenTwoRenamesLeavesTheWholeNewSetForTheNextRun) {
  const std::map<std::string, std::string> kOld = {{"t-1.tga", "old 1"}, {"t-2.tga", "old 2"}, {"t.txt", "old list"}};
  const std::map<std::string, std::string> kNew = {
      {"t-1.tga", "new 1"}, {"t-2.tga", "new 2"}, {"t-3.tga", "new 3"}, {"t.txt", "new list"}};
  // How the next run comes to the folder.
  enum Next { Read, Save, Recover };
  for (const Next next : {Read, Save, Recover})
    for (int stopAfter = 1; stopAfter <= 3; ++stopAfter) {
      SCOPED_TRACE("stopped after " + std::to_string(stopAfter) + " renames, next run " + std::to_string(next));
      test::TempDir d;
      for (const auto& [name, text] : kOld) Put(d / name, text);
      const pid_t child = ::fork();
      if (child == 0) {
        FileFaults seam;
        seam.stopAfterRenames = stopAfter;
        FileSet set(&seam);
        for (const char* name : {"t-1.tga", "t-2.tga", "t-3.tga", "t.txt"}) set.Add(d / name, kNew.at(name));
        set.Commit();
        ::_exit(0);
      }
      int status = 0;
      ASSERT_EQ(::waitpid(child, &status, WUNTRACED), child);
      ASSERT_TRUE(WIFSTOPPED(status));
      // The moment of the kill: part of the set is renamed.
      EXPECT_EQ(test::ReadText(d / "t-1.tga"), "new 1");
      EXPECT_EQ(test::ReadText(d / "t.txt"), "old list");
      ::kill(child, SIGKILL);
      ASSERT_EQ(::waitpid(child, &status, 0), child);
      ASSERT_TRUE(WIFSIGNALED(status));

      if (next == Read) {
        const std::vector<std::uint8_t> list = ReadFileBytes(d / "t.txt");
        EXPECT_EQ(std::string(list.begin(), list.end()), "new list");
      } else if (next == Save) {
        WriteFileAtomic(d / "other.txt", std::string("other"));
      } else {
        EXPECT_EQ(RecoverFileSets(d / "t.txt"), 1);
      }
      std::map<std::string, std::string> want = kNew;
      if (next == Save) want["other.txt"] = "other";
      EXPECT_EQ(Folder(d), want);
    }
}

// A set whose failed rename was being put back when the process died: the
// next run puts the old files back and removes the new ones.
TEST(FileSet, KillWhilePuttingBackAFailedSetLeavesTheOldSet) {
  test::TempDir d;
  Put(d / "a.txt", "old a");
  const pid_t child = ::fork();
  if (child == 0) {
    // Stopped after two of three renames; the test then marks its journal
    // as being put back, as a failing third rename would before it restores
    // anything.
    FileFaults seam;
    seam.stopAfterRenames = 2;
    FileSet set(&seam);
    for (const char* name : {"a.txt", "b.txt", "c.txt"}) set.Add(d / name, std::string("new"));
    set.Commit();
    ::_exit(0);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, WUNTRACED), child);
  ASSERT_TRUE(WIFSTOPPED(status));
  ::kill(child, SIGKILL);
  ::waitpid(child, &status, 0);
  for (const auto& [name, bytes] : Folder(d))
    if (name.rfind(".zolt-set-", 0) == 0) std::filesystem::rename(d / name, d / (name + "-back"));
  EXPECT_EQ(RecoverFileSets(d / "a.txt"), 1);
  EXPECT_EQ(Folder(d), (std::map<std::string, std::string>{{"a.txt", "old a"}}));
}

}  // namespace
}  // namespace zolt
