// `zolt convert INPUT -o OUTPUT [options]`: reads a sculpted prim (or makes
// one from a picture) and writes it in the format of OUTPUT's extension.
#include <memory>
#include <optional>
#include <ostream>

#include "uCli.h"
#include "uCliArgs.h"
#include "uCliSettings.h"
#include "uDocument.h"
#include "uError.h"
#include "uFileUtil.h"
#include "uSculptImport.h"
#include "uSculptMap.h"

namespace zolt::cli {

namespace {

struct ConvertOptions {
  std::string in;
  std::string out;
  // Settings that override the user's saved ones.
  std::optional<int> tgaSize;
  std::optional<bool> autoMaximize;
  std::optional<bool> transparent;
  std::optional<bool> dorve;
  std::optional<bool> overwrite;
};

ConvertOptions ParseConvert(const std::vector<std::string>& args) {
  ConvertOptions o;
  ArgReader a(args);
  while (!a.Done()) {
    if (a.Is("-o") || a.Is("--output")) {
      o.out = a.Value("-o");
    } else if (a.Is("--tga-size")) {
      int v = ParseIntOption(a.Value("--tga-size"), "--tga-size");
      if (v != 64 && v != 128) throw UsageError("option --tga-size expects 64 or 128");
      o.tgaSize = v;
    } else if (a.Is("--auto-maximize")) {
      o.autoMaximize = true;
    } else if (a.Is("--no-auto-maximize")) {
      o.autoMaximize = false;
    } else if (a.Is("--transparent")) {
      o.transparent = true;
    } else if (a.Is("--opaque")) {
      o.transparent = false;
    } else if (a.Is("--dorve")) {
      o.dorve = true;
    } else if (a.Is("--no-dorve")) {
      o.dorve = false;
    } else if (a.Is("--overwrite")) {
      o.overwrite = true;
    } else {
      const std::string& p = a.Next();
      if (p.size() > 1 && p[0] == '-') throw UsageError("unknown option " + p);
      if (!o.in.empty()) throw UsageError("convert takes one input file");
      o.in = p;
    }
  }
  if (o.in.empty()) throw UsageError("convert needs an input file");
  if (o.out.empty()) throw UsageError("convert needs an output file (-o OUT)");
  return o;
}

void ApplySettingsOptions(const ConvertOptions& o, Settings& s) {
  if (o.tgaSize) s.TgaSize = *o.tgaSize;
  if (o.autoMaximize) s.AutoMaximize = *o.autoMaximize;
  if (o.transparent) s.SculptTransparent = *o.transparent;
  if (o.dorve) s.OutputTextForDorve = *o.dorve;
  if (o.overwrite) s.FileOverWrite = *o.overwrite;
  NormalizeSettings(s);
}

enum class OutputKind { SculptMap };

OutputKind OutputKindOf(const std::string& name) {
  const std::string ext = LowerCase(ExtractFileExt(name));
  if (ext == ".tga" || ext == ".png") return OutputKind::SculptMap;
  throw UsageError("\"" + name + "\": cannot write this kind of file (use .tga or .png)");
}

void ReadInput(const ConvertOptions& o, Document& doc) {
  const std::string ext = LowerCase(ExtractFileExt(o.in));
  if (ext == ".tga" || ext == ".png" || ext == ".bmp") {
    ImportResult r = ImportSculptMap(doc, o.in, -1);
    if (!r.ok) throw ZoltError(r.error);
    return;
  }
  throw UsageError("\"" + o.in + "\": cannot read this kind of file (use .tga, .png or .bmp)");
}

// Prints what a save wrote and the rename notes; throws when files failed.
void Finish(const SaveReport& report, Document& doc, std::ostream& out, std::ostream& err) {
  for (const std::string& f : report.written) out << f << "\n";
  if (!doc.renameLog.empty()) {
    std::string log = doc.renameLog;
    std::size_t p;
    while ((p = log.find("\r\n")) != std::string::npos) log.replace(p, 2, "\n");
    err << log << "\n";
    doc.renameLog.clear();
  }
  if (!report.ok()) throw ZoltError(report.FailureText());
}

}  // namespace

int CmdConvert(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  const ConvertOptions o = ParseConvert(args);
  const OutputKind kind = OutputKindOf(o.out);
  if (!FileExists(o.in)) throw ZoltError(o.in + ": no such file");

  auto doc = NewDocument();
  doc->settings = LoadUserSettings();
  ApplySettingsOptions(o, doc->settings);
  ReadInput(o, *doc);

  switch (kind) {
    case OutputKind::SculptMap: {
      std::string name = o.out;
      Finish(SaveSculptMap(*doc, name), *doc, out, err);
      break;
    }
  }
  return kExitOk;
}

}  // namespace zolt::cli
