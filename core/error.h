#pragma once
// The error every engine operation raises: a message the user can act on.
#include <stdexcept>
#include <string>

namespace zolt {

class ZoltError : public std::runtime_error {
 public:
  explicit ZoltError(const std::string& msg) : std::runtime_error(msg) {}
};

// A file that cannot be read or written: the file and the cause apart. The
// message (what()) names the file already, so a front end shows it as it
// stands; any other ZoltError of a reading does not name its file, and the
// front end puts the file's name before it.
class FileError : public ZoltError {
 public:
  FileError(const std::string& file, const std::string& cause, const std::string& message)
      : ZoltError(message), file_(file), cause_(cause) {}
  // "Cannot <verb> "<file>": <cause>".
  static FileError Cannot(const std::string& verb, const std::string& file, const std::string& cause) {
    return FileError(file, cause, "Cannot " + verb + " \"" + file + "\": " + cause);
  }
  const std::string& File() const { return file_; }
  const std::string& Cause() const { return cause_; }

 private:
  std::string file_;
  std::string cause_;
};

}  // namespace zolt
