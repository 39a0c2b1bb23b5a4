#pragma once
// The one writer of files: a save puts every file it writes into a FileSet,
// and the set lands whole or not at all.
//
//   FileSet set(&doc.fileFaults);          // or FileSet set; outside a document
//   set.Add("dir/house-01.tga", bytes1);   // written and flushed under a temporary name
//   set.Add("dir/house.txt", listText);
//   std::vector<std::string> written = set.Commit();   // renamed into place, folder flushed
//
// Add writes the bytes at once to a temporary file in the target's folder
// (".house-01.tga.zolt-<pid>-XXXXXX") and flushes it to disk, so a set of
// large files never sits in memory. Commit renames every temporary file over
// its name in the order added and flushes the folders. Until Commit has
// succeeded no name of the set has changed:
// - a failing Add or Commit throws FileSetError (the file that failed and the
//   system's cause, "No space left on device", "Permission denied", ...) after
//   removing every temporary file of the set; a rename that fails half way
//   puts back the files already replaced (their old contents) and removes the
//   new ones, so the folder is as it was before the save;
// - a set destroyed without Commit removes its temporary files.
// A save killed outright leaves temporary files of the pattern above; Commit
// removes those of its own names whose process has ended.
//
// The rename phase of a set of several files is made whole by a journal
// (one file needs none: it lands in one rename): before its first rename Commit
// writes, in every folder of the set, a file ".zolt-set-<pid>-XXXXXX" that
// lists each name with its temporary file and the hard link that keeps its
// old contents, and removes it after the last rename. A kill between two
// renames leaves the journal; the next run that reads or writes a file in
// that folder (RecoverFileSets: ReadFileBytes, the picture probe, Commit)
// finishes the set of an ended process (renames the temporary files still
// there), or, when the set was being put back after a failure, puts back the
// old files. So a kill at any moment leaves all old or all new files.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "error.h"

namespace zolt {

// A test seam of the file layer: makes one file of a save fail at one stage
// as the system would (a full disk: ENOSPC at Write; a folder that turned
// read-only: EROFS at Create or Rename). An empty file name injects nothing.
struct FileFaults {
  enum Stage { Create, Write, Rename, Flush };  // Flush: the folder's, after the last rename
  std::string file;   // the file name part of the target that fails ("a-02.tga")
  Stage stage = Write;
  int error = 0;      // the errno the failing call reports
  // After this many renames of a commit the process stops itself (SIGSTOP),
  // so that a test can kill it between two renames; 0: never.
  int stopAfterRenames = 0;
};

// A failure of a save: the file that could not be written and why.
class FileSetError : public FileError {
 public:
  FileSetError(const std::string& file, const std::string& cause)
      : FileError(file, cause, "Cannot write \"" + file + "\": " + cause) {}
};

class FileSet {
 public:
  // faults: the test seam; null (or an empty file name) for real saves.
  explicit FileSet(const FileFaults* faults = nullptr);
  ~FileSet();
  FileSet(const FileSet&) = delete;
  FileSet& operator=(const FileSet&) = delete;

  // Writes the bytes of the file `name` under a temporary name beside it and
  // flushes them. A name already in the set is a programming error (throws).
  void Add(const std::string& name, const void* data, std::size_t size);
  void Add(const std::string& name, const std::string& bytes) { Add(name, bytes.data(), bytes.size()); }
  void Add(const std::string& name, const std::vector<std::uint8_t>& bytes) { Add(name, bytes.data(), bytes.size()); }

  // Puts the set in place; returns the names in the order added. A folder
  // that cannot be flushed after every file is in place does not undo the
  // save: FlushWarning then says so.
  std::vector<std::string> Commit();
  const std::string& FlushWarning() const { return flushWarning_; }
  // Drops the set: removes every temporary file. Done by the destructor too.
  void Abandon();

  // The names added so far, in order.
  const std::vector<std::string>& Names() const { return names_; }

 private:
  struct Entry {
    std::string name;
    std::string temp;
  };
  [[noreturn]] void Fail(const std::string& name, int error);
  int FaultFor(const std::string& name, FileFaults::Stage stage) const;

  // Writes the journal of the set in every folder of it; returns their names.
  std::vector<std::string> WriteJournals(const std::vector<std::string>& backups, const std::vector<char>& existed);

  const FileFaults* faults_;
  std::vector<Entry> entries_;
  std::vector<std::string> names_;
  std::string flushWarning_;
  unsigned mode_ = 0;  // permissions of new files, 0666 less the umask; 0 until the first file
  bool done_ = false;
};

// The prefix and marker of the set's temporary names: "." + file name +
// ".zolt-" + process id + "-" + six characters.
std::string FileSetTempPrefix(const std::string& name);
// Removes the temporary files left beside `name` by saves whose process has
// ended (a save that was killed). Returns how many were removed.
int RemoveFileSetLeftovers(const std::string& name);
// Finishes (or, when it was being put back, rolls back) every set whose
// journal lies in the folder of `name` and whose process has ended, then
// removes its journal. Returns how many sets it completed. Failures (a
// read-only folder) are left for a later run; throws nothing.
int RecoverFileSets(const std::string& name) noexcept;

}  // namespace zolt
