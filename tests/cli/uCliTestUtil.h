#pragma once
// Runs the command line in-process with its own settings folder.
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "uCli.h"
#include "uTestUtil.h"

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

}  // namespace zolt::test
