#pragma once
// Runs the command line in-process with its own settings folder.
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "cli.h"
#include "test_util.h"

namespace zolt::test {

struct CliResult {
  int status = 0;
  std::string out;
  std::string err;
};

// Every test program gets an empty settings folder of its own, so the user's
// saved settings never leak into a test. Set before the first settings read.
inline const TempDir& SettingsHome() {
  static TempDir home;
  static bool set = (setenv("XDG_CONFIG_HOME", home.path().c_str(), 1), true);
  (void)set;
  return home;
}

inline CliResult RunZolt(const std::vector<std::string>& args) {
  SettingsHome();
  std::ostringstream out, err;
  CliResult r;
  r.status = zolt::cli::Run(args, out, err);
  r.out = out.str();
  r.err = err.str();
  return r;
}

// The lines of what a command printed, each ended by '\n'.
inline std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> out;
  std::size_t p = 0, q;
  while ((q = text.find('\n', p)) != std::string::npos) {
    out.push_back(text.substr(p, q - p));
    p = q + 1;
  }
  return out;
}

}  // namespace zolt::test
