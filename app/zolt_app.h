#pragma once
// The program's entry points: which command line runs headless, and the
// window's start-up.
#include <string>
#include <vector>

namespace zolt::app {

// True when the arguments name a command of the command line (info, picture,
// convert, help or version): those run without a display.
bool IsHeadlessCommand(const std::vector<std::string>& args);

// True when a window can be shown: a display is named in the environment or
// a platform is chosen with -platform (argv as main received it).
bool DisplayAvailable(int argc, char** argv);

// Starts the application and the editor window; returns the exit status.
int RunWindow(int argc, char** argv);

}  // namespace zolt::app
