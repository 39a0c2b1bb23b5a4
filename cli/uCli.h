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
  explicit UsageError(const std::string& msg) : std::runtime_error(msg) {}
};

// Runs the command line (argv without the program name).
int Run(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

int CmdInfo(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);
int CmdPicture(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);
int CmdConvert(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

std::string UsageText();

}  // namespace zolt::cli
