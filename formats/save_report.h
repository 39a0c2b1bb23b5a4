#pragma once
// What a save did: the files written (the whole set, now in place), or the
// file that could not be written with the system's cause. A save writes its
// files as one set (file_set.h), so after a failure nothing of it is in
// place and the folder is as it was; the caller shows the failure (the window
// in a warning box, the command line on its error stream with exit status 1).
#include <string>
#include <vector>

#include "file_set.h"

namespace zolt {

struct FileFailure {
  std::string file;    // the name the save tried to write
  std::string reason;  // the system's cause ("No space left on device"), without the file's name
};

struct SaveReport {
  std::string name;                  // the name the save was written under (its first file's, mostly)
  std::vector<std::string> written;  // in the order they were written
  std::vector<FileFailure> failed;
  // "Renamed ..." lines: the set took a free number rather than replace files.
  std::vector<std::string> renamed;
  // Files of the set left out (a glTF level whose mesh has no triangle).
  std::vector<std::string> skipped;
  // Warnings about what was written (what the Second Life viewer makes of it).
  std::vector<std::string> warnings;
  // What the user needs to know to use the files (the prim size to set in
  // Second Life for a sculpt map saved with Auto Maximize).
  std::vector<std::string> notes;

  bool ok() const { return failed.empty(); }
  // "Could not write "a-02.tga": <reason>" lines joined by "\n", then that
  // nothing of the save was written; "" when ok.
  std::string FailureText() const {
    std::string text;
    for (const FileFailure& f : failed) {
      if (!text.empty()) text += "\n";
      text += "Could not write \"" + f.file + "\": " + f.reason;
    }
    if (!text.empty()) text += "\nNothing was saved: the files there are as they were.";
    return text;
  }
  // "\"x-lowest.glb\" is not written: its mesh has no triangles." lines
  // joined by "\n"; "" when nothing was left out.
  std::string SkippedText() const {
    std::string text;
    for (const std::string& f : skipped) {
      if (!text.empty()) text += "\n";
      text += "\"" + f + "\" is not written: its mesh has no triangles.";
    }
    return text;
  }
};

// Puts the set in place and records it in the report: the written names
// (appended, in order), the set's rename line (renamed: "Renamed ...", empty
// for a set under the names as chosen), and a folder that could not be
// flushed after every file was in place as a warning (the save stands).
// Throws FileSetError, the report untouched, when the set cannot be put in place.
inline void CommitSet(FileSet& set, SaveReport& report, const std::string& renamed = {}) {
  const std::vector<std::string> names = set.Commit();
  report.written.insert(report.written.end(), names.begin(), names.end());
  if (!renamed.empty()) report.renamed.push_back(renamed);
  if (!set.FlushWarning().empty()) report.warnings.push_back(set.FlushWarning());
}

}  // namespace zolt
