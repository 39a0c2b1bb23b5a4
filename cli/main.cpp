/*
 * Passes the arguments, without the program name, to Run and returns its result.
 */
#include <unistd.h>

#include <iostream>
#include <string>
#include <vector>

#include "cli.h"

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  return zolt::cli::Run(args, std::cout, std::cerr, isatty(STDERR_FILENO) == 1);
}
