#pragma once
// The command line: `zolt COMMAND ...`. Each command parses its arguments into
// named values and calls the engine; no algorithm lives here.
#include <iosfwd>
#include <stdexcept>
#include <string>
#include <vector>

namespace zolt::cli {

// Exit statuses.
constexpr int kExitOk = 0;
constexpr int kExitFile = 1;   // a file could not be read or written
constexpr int kExitUsage = 2;  // the command line itself is wrong

// Thrown for a wrong command line; main prints it with the usage hint.
class UsageError : public std::runtime_error {
 public:
  // file: the input or output the message names, if any.
  explicit UsageError(const std::string& msg, const std::string& file = {}) : std::runtime_error(msg), file_(file) {}
  const std::string& File() const { return file_; }

 private:
  std::string file_;
};

// Runs the command line (argv without the program name). errIsTerminal:
// err goes to a terminal (progress lines are shown there only).
int Run(const std::vector<std::string>& args, std::ostream& out, std::ostream& err, bool errIsTerminal = false);

int CmdInfo(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);
int CmdPicture(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);
// progress: standard error is a terminal, which gets a line per input of a batch.
int CmdConvert(const std::vector<std::string>& args, std::ostream& out, std::ostream& err, bool progress = false);

// "NAME: what", or what alone when it is the FileError or UsageError of that
// file (which names it already): a message names its file once.
std::string AboutFile(const std::string& name, const std::exception& e);

std::string UsageText();

}  // namespace zolt::cli
