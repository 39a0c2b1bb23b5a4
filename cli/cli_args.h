#pragma once
// Small helpers for reading command-line arguments.
#include <optional>
#include <string>
#include <vector>

namespace zolt::cli {

// Walks the arguments of one command: options with values, flags, and the
// remaining positional arguments.
class ArgReader {
 public:
  explicit ArgReader(std::vector<std::string> args) : args_(std::move(args)) {}

  bool Done() const { return pos_ >= args_.size(); }
  // The next argument, advancing.
  const std::string& Next() { return args_[pos_++]; }
  // The value of an option such as "-o FILE" or "--size=WxH"; throws UsageError when it is missing.
  std::string Value(const std::string& option);
  // True (and advances) when the current argument is the given option; handles "--opt=value".
  bool Is(const std::string& option);
  // The same for an option without a value: "--opt=value" throws UsageError
  // rather than passing for "--opt" (so "--flip=no" does not flip).
  bool Flag(const std::string& option);

 private:
  std::vector<std::string> args_;
  std::size_t pos_ = 0;
  std::optional<std::string> inlineValue_;
};

// "WxH" with positive integers; throws UsageError naming the option otherwise.
void ParseSize(const std::string& text, const std::string& option, int& w, int& h);
// A decimal number; throws UsageError naming the option otherwise.
double ParseDoubleOption(const std::string& text, const std::string& option);
int ParseIntOption(const std::string& text, const std::string& option);

}  // namespace zolt::cli
