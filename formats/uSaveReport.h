#pragma once
// What a save that writes several files did: the files written and the files
// that could not be written, each with its reason. A failed file does not
// stop the save; the caller shows the failures (the window in a warning box,
// the command line on its error stream with exit status 1).
#include <string>
#include <vector>

namespace zolt {

struct FileFailure {
  std::string file;    // the name the save tried to write
  std::string reason;  // why it failed, for the user
};

struct SaveReport {
  std::vector<std::string> written;  // in the order they were written
  std::vector<FileFailure> failed;

  bool ok() const { return failed.empty(); }
  // "Could not write "a-02.tga": <reason>" lines joined by "\n" (the reason
  // alone when it names the file already: a line names its file once); ""
  // when ok.
  std::string FailureText() const {
    std::string text;
    for (const FileFailure& f : failed) {
      if (!text.empty()) text += "\n";
      text += f.reason.find(f.file) != std::string::npos ? f.reason : "Could not write \"" + f.file + "\": " + f.reason;
    }
    return text;
  }
};

}  // namespace zolt
