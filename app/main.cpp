// `zolt`: the editor window, or one of the headless commands.
//
//   zolt                  the window with the start-up project
//   zolt FILE             the window, opening FILE (a sculpt map, OBJ or project text)
//   zolt info|picture|convert ...   headless; never opens a display
#include <unistd.h>

#include <iostream>
#include <string>
#include <vector>

#include "cli.h"
#include "zolt_app.h"

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  if (zolt::app::IsHeadlessCommand(args))
    return zolt::cli::Run(args, std::cout, std::cerr, isatty(STDERR_FILENO) == 1);
  return zolt::app::RunWindow(argc, argv);
}
