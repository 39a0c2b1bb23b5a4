/*
 * Takes the command line of zolt as a list of words, picks the command named by the first word and
 * hands it the remaining words. The command's return value becomes the exit status unchanged.
 * Whatever derives from std::exception and escapes a command is turned here into one message on
 * the error stream and an exit status, so commands can report failure by throwing. The help text
 * and the wording of errors about a named file are built here too.
 */
#include "cli.h"

#include <exception>
#include <new>
#include <ostream>

#include "error.h"

namespace zolt::cli {

// The text is one literal joined from adjacent pieces and ends with a newline, so a caller adds
// none. It gives the exit statuses as plain numbers while Run returns the kExit constants, so a
// change to either has to be made in both.
std::string UsageText() {
  return "Usage: zolt COMMAND [ARGS...]\n"
         "\n"
         "Commands:\n"
         "  info [--json [--sl-lod N]] [--sl-size XxYxZ] FILE...\n"
         "                          describe pictures, sculpt maps and project texts;\n"
         "                          --json: one JSON object per file (JSON Lines);\n"
         "                          --sl-lod N: with the Second Life viewer's vertex\n"
         "                          grid of a sculpt map at level N (0 lowest, 3 highest);\n"
         "                          a .dae or .glb level set: each level's triangles and\n"
         "                          bytes and the Second Life download weight, at\n"
         "                          --sl-size XxYxZ metres (default the set's own box)\n"
         "  picture IN -o OUT [--size WxH] [--filter NAME]\n"
         "                          convert a picture by OUT's extension, resampling\n"
         "                          when --size is given (filters: nearest, lanczos3,\n"
         "                          triangle, hermite, bell, bspline, mitchell, linear,\n"
         "                          fastlinear, bilinear, bicubic, none)\n"
         "  convert IN -o OUT [OPTIONS]\n"
         "                          make or read a sculpted prim and write it as a\n"
         "                          sculpt map (.tga .png), OBJ (.obj), COLLADA (.dae),\n"
         "                          glTF binary (.glb) or project text (.txt)\n"
         "  convert IN... -o FOLDER/ [--format tga|png|obj|dae|glb|txt] [--jobs N] [OPTIONS]\n"
         "                          the same for every input, into FOLDER/STEM.FORMAT\n"
         "                          (tga when not given), N at once (the number of\n"
         "                          cores when not given); the folder is made when\n"
         "                          missing; a failing input does not stop the others\n"
         "\n"
         "convert reads IN as a sculpt map (.tga .png .bmp of a sculpt map size),\n"
         "a base picture (any picture: starts a new project), a project text (.txt)\n"
         "or an OBJ (.obj). For a picture it runs New Project, Load Base Picture,\n"
         "Load Height Data, Flip, Wrap, Texture Load and Texture Update in order.\n"
         "  --sculpt-map | --picture       how to read a .tga/.png/.bmp input\n"
         "  --type normal|plane|plane-border|half-sphere|half-cylinder  (normal)\n"
         "  --cells WxH                    8, 16, 32, 64, 128 or 256 each, W x H a multiple of\n"
         "                                 1024 cells, at most 64 maps of 1024 (32x32)\n"
         "  --overall-thickness T0         0 to 2\n"
         "  --relief-height T1             0 to 2, at least T0\n"
         "  --height-data FILE             a grey picture or a .raw terrain file\n"
         "  --flip                         invert the height data\n"
         "  --wrap                         fit the relief onto the picture's silhouette\n"
         "  --texture FILE                 a texture picture for the whole sculpt map\n"
         "  --texture-out FILE             also write the texture (.png or .tga)\n"
         "Sculpt maps:\n"
         "  --tga-size 64|128  --auto-maximize | --no-auto-maximize\n"
         "  --transparent | --opaque  --dorve | --no-dorve  --overwrite\n"
         "COLLADA and glTF:\n"
         "  --lod | --no-lod  --physics | --no-physics  --obj-beside (COLLADA only)\n"
         "  --optimize 0|1|2  --hard-angle DEG  --scale S\n"
         "  --lod-error PX    the lower levels' error on screen in pixels (default 1)\n"
         "  --max-li N        the smallest error whose Second Life download weight is N or less\n"
         "  --sl-names        NAME, NAME_LOD2, NAME_LOD1, NAME_LOD0, NAME_PHYS for the uploader\n"
         "Normal map (COLLADA, OBJ, sculpt maps: NAME-nm.png; glTF: inside every level):\n"
         "  --normal-map | --no-normal-map\n"
         "Options not given take the editor's saved settings, else the defaults.\n"
         "\n"
         "Options:\n"
         "  --help       show this text\n"
         "  --version    show the version\n"
         "\n"
         "Exit status: 0 success, 1 a file could not be read or written, 2 usage error.\n";
}

// Makes sure the message names the file exactly once. For name "a.png", an error whose File() is
// "a.png" gives its what() as it stands, while a plain exception saying "bad data" gives "a.png:
// bad data".
std::string AboutFile(const std::string& name, const std::exception& e) {
  const auto* file = dynamic_cast<const FileError*>(&e);
  // An error about another file, such as a second one read while working on this one, fails this
  // comparison and gets the prefix, so the reader still learns which input was being handled.
  if (file != nullptr && file->File() == name) return e.what();
  const auto* usage = dynamic_cast<const UsageError*>(&e);
  if (usage != nullptr && usage->File() == name) return e.what();
  return name + ": " + e.what();
}

// args starts at the command and does not hold the program's name. errIsTerminal is only passed on
// to convert.
int Run(const std::vector<std::string>& args, std::ostream& out, std::ostream& err, bool errIsTerminal) {
  try {
    // The empty test has to come first, since the others read args[0]. Help is recognised only as
    // the first word: in "info --help" the option goes to CmdInfo.
    if (args.empty() || args[0] == "--help" || args[0] == "-h" || args[0] == "help") {
      out << UsageText();
      return kExitOk;
    }
    if (args[0] == "--version") {
      out << "zolt " << ZOLT_VERSION << "\n";
      return kExitOk;
    }
    // begin() + 1 is valid because an empty list has already returned above.
    const std::vector<std::string> rest(args.begin() + 1, args.end());
    if (args[0] == "info") return CmdInfo(rest, out, err);
    if (args[0] == "picture") return CmdPicture(rest, out, err);
    if (args[0] == "convert") return CmdConvert(rest, out, err, errIsTerminal);
    // Thrown rather than printed, so that an unknown command ends in the same handler, hint and
    // status as a usage error escaping from a command.
    throw UsageError("unknown command \"" + args[0] + "\"");
  } catch (const UsageError& e) {
    err << "zolt: " << e.what() << "\n" << "Try 'zolt --help'.\n";
    return kExitUsage;
  } catch (const std::bad_alloc&) {
    // This handler must stay before the one for std::exception, which would also match bad_alloc
    // and print the library's own what() text.
    err << "zolt: not enough memory\n";
    return kExitFile;
  } catch (const std::exception& e) {
    err << "zolt: " << e.what() << "\n";
    return kExitFile;
  }
}

}  // namespace zolt::cli
