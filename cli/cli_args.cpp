/*
 * Steps through one command's arguments and turns option text into numbers. A successful match
 * moves past the option and keeps any text after "=" for the Value call that must follow.
 * Malformed input ends in a UsageError naming the option.
 */
#include "cli_args.h"

#include "cli.h"
#include "number_format.h"

namespace zolt::cli {

bool ArgReader::Is(const std::string& option) {
  if (Done()) return false;
  const std::string& a = args_[pos_];
  if (a == option) {
    ++pos_;
    inlineValue_.reset();
    return true;
  }
  // The "=" must directly follow the name, so "--texture-out=a.png" matches "--texture-out" but
  // not "--texture".
  if (a.size() > option.size() && a.compare(0, option.size(), option) == 0 && a[option.size()] == '=') {
    inlineValue_ = a.substr(option.size() + 1);
    ++pos_;
    return true;
  }
  return false;
}

bool ArgReader::Flag(const std::string& option) {
  if (!Is(option)) return false;
  if (inlineValue_) throw UsageError("option " + option + " takes no value");
  return true;
}

std::string ArgReader::Value(const std::string& option) {
  // Text after "=" wins even when empty; otherwise the next argument is taken whatever it looks
  // like, so "-o --flip" yields "--flip".
  if (inlineValue_) {
    std::string v = *inlineValue_;
    inlineValue_.reset();
    return v;
  }
  if (Done()) throw UsageError("option " + option + " needs a value");
  return Next();
}

void ParseSize(const std::string& text, const std::string& option, int& w, int& h) {
  std::size_t x = text.find_first_of("xX");
  std::optional<int> a, b;
  if (x != std::string::npos) {
    a = ParseInt(text.substr(0, x));
    b = ParseInt(text.substr(x + 1));
  }
  // Both outputs stay untouched on failure.
  if (!a || !b || *a <= 0 || *b <= 0)
    throw UsageError("option " + option + " expects WIDTHxHEIGHT with positive numbers, not \"" + text + "\"");
  w = *a;
  h = *b;
}

double ParseDoubleOption(const std::string& text, const std::string& option) {
  auto v = ParseNumber(text);
  if (!v) throw UsageError("option " + option + " expects a number, not \"" + text + "\"");
  return *v;
}

int ParseIntOption(const std::string& text, const std::string& option) {
  auto v = ParseInt(text);
  if (!v) throw UsageError("option " + option + " expects a whole number, not \"" + text + "\"");
  return *v;
}

}  // namespace zolt::cli
