/*
 * Picks the command named by the first argument, hands it the remaining ones and returns its exit
 * status. Commands report failure by throwing, and the handlers here turn that into a message on
 * err and a status.
 */
#include "uCli.h"

#include <exception>
#include <ostream>

namespace zolt::cli {

std::string UsageText() {
  return "Usage: zolt COMMAND [ARGS...]\n"
         "\n"
         "Commands:\n"
         "  info FILE...                       describe pictures\n"
         "  picture IN -o OUT [--size WxH] [--filter NAME]\n"
         "                                     convert a picture by OUT's extension,\n"
         "                                     resampling when --size is given\n"
         "\n"
         "Options:\n"
         "  --help       show this text\n"
         "  --version    show the version\n";
}

int Run(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  try {
    // The empty test comes first because args[0] must not be read from an empty vector.
    if (args.empty() || args[0] == "--help" || args[0] == "-h" || args[0] == "help") {
      out << UsageText();
      return kExitOk;
    }
    if (args[0] == "--version") {
      out << "zolt " << ZOLT_VERSION << "\n";
      return kExitOk;
    }
    const std::vector<std::string> rest(args.begin() + 1, args.end());
    if (args[0] == "info") return CmdInfo(rest, out, err);
    if (args[0] == "picture") return CmdPicture(rest, out, err);
    if (args[0] == "convert") return CmdConvert(rest, out, err);
    throw UsageError("unknown command \"" + args[0] + "\"");
  } catch (const UsageError& e) {
    // UsageError is itself a std::exception, so its handler must stay ahead of the general one, or
    // usage errors would return kExitFile.
    err << "zolt: " << e.what() << "\n" << "Try 'zolt --help'.\n";
    return kExitUsage;
  } catch (const std::exception& e) {
    err << "zolt: " << e.what() << "\n";
    return kExitFile;
  }
}

}  // namespace zolt::cli
