#pragma once
// Outside readers the mesh files are checked against: assimp (assimp-utils),
// pycollada (python3-collada) and xmllint with the COLLADA 1.4.1 schema
// (opencollada-tools, libxml2-utils). Each check is skipped when its tool is
// not installed; scripts/install-deps installs them.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <regex>
#include <string>
#include <vector>

#include "test_util.h"

namespace zolt::test {

inline const char* kColladaSchema = "/usr/lib/opencollada/collada_schema_1_4_1.xsd";

inline std::string ShellQuote(const std::string& s) {
  std::string q = "'";
  for (char c : s) {
    if (c == '\'')
      q += "'\\''";
    else
      q += c;
  }
  return q + "'";
}

struct ToolRun {
  int status = -1;
  std::string out;  // stdout and stderr
};

inline ToolRun RunTool(const std::string& command) {
  ToolRun r;
  FILE* p = ::popen((command + " 2>&1").c_str(), "r");
  if (p == nullptr) return r;
  char buf[4096];
  std::size_t n;
  while ((n = std::fread(buf, 1, sizeof buf, p)) > 0) r.out.append(buf, n);
  r.status = ::pclose(p);
  return r;
}

inline bool HaveFile(const char* path) { return std::filesystem::exists(path); }
inline bool HaveAssimp() { return HaveFile("/usr/bin/assimp"); }
inline bool HavePyCollada() {
  return HaveFile("/usr/bin/python3") && RunTool("/usr/bin/python3 -c 'import collada'").status == 0;
}
inline bool HaveXmllint() { return HaveFile("/usr/bin/xmllint"); }
inline bool HaveColladaSchema() { return HaveXmllint() && HaveFile(kColladaSchema); }
inline const char* kDaeValidator = "/usr/lib/opencollada/DAEValidator";
inline bool HaveDaeValidator() { return HaveFile(kDaeValidator); }

// OpenCOLLADA's checker: unique ids and sids, and every URI (the texture
// file included) resolving to an element or an existing file.
inline ToolRun DaeValidate(const std::string& file) {
  return RunTool(std::string(kDaeValidator) + " " + ShellQuote(file) +
                 " --check-links --check-unique-ids --check-unique-sids");
}

// A number printed after a label in assimp's report ("Faces:   12").
inline long long ReportNumber(const std::string& text, const std::string& label) {
  std::smatch m;
  if (!std::regex_search(text, m, std::regex(label + R"(:\s+(\d+))"))) return -1;
  return std::stoll(m[1]);
}

// assimp without post-processing: faces as read, one vertex per face corner.
struct AssimpCounts {
  bool ok = false;
  long long vertices = -1;
  long long faces = -1;
  std::string texture;  // the first texture reference, as assimp resolved it
  std::string report;
};
inline AssimpCounts AssimpRaw(const std::string& file) {
  AssimpCounts c;
  ToolRun r = RunTool("/usr/bin/assimp info " + ShellQuote(file) + " -r");
  c.report = r.out;
  c.ok = r.status == 0 && r.out.find("Importing file ...                   OK") != std::string::npos;
  c.vertices = ReportNumber(r.out, "Vertices");
  c.faces = ReportNumber(r.out, "Faces");
  std::smatch m;
  if (std::regex_search(r.out, m, std::regex(R"(Texture Refs:\s*\n\s*'([^'\n]*)')"))) c.texture = m[1];
  return c;
}

// pycollada: sizes of the position, normal and texture sources and the
// number of triangles of the first geometry of each file (one Python run for
// all files: starting Python is the slow part).
struct PyColladaCounts {
  bool ok = false;
  long long positions = -1, normals = -1, texcoords = -1, triangles = -1;
  std::string texture;  // init_from of the first image, "" when none
  std::string report;
};
inline std::vector<PyColladaCounts> PyCollada(const std::vector<std::string>& files) {
  static const char* kScript =
      "import sys, traceback, collada\n"
      "n = lambda a: 0 if a is None else len(a)\n"
      "for f in sys.argv[1:]:\n"
      "  try:\n"
      "    d = collada.Collada(f)\n"
      "    t = d.geometries[0].primitives[0]\n"
      "    tc = t.texcoordset[0] if len(t.texcoordset) else None\n"
      "    img = d.images[0].path if len(d.images) else ''\n"
      "    print('counts', n(t.vertex), n(t.normal), n(tc), len(t), 'image', img)\n"
      "  except Exception:\n"
      "    print('failed', traceback.format_exc().replace(chr(10), ' | '))\n";
  std::string cmd = "/usr/bin/python3 -c " + ShellQuote(kScript);
  for (const std::string& f : files) cmd += " " + ShellQuote(f);
  const ToolRun r = RunTool(cmd);
  std::vector<PyColladaCounts> out(files.size());
  std::size_t pos = 0;
  for (PyColladaCounts& c : out) {
    const std::size_t e = r.out.find('\n', pos);
    const std::string line = r.out.substr(pos, e == std::string::npos ? std::string::npos : e - pos);
    pos = e == std::string::npos ? r.out.size() : e + 1;
    c.report = line.empty() ? r.out : line;
    std::smatch m;
    if (std::regex_match(line, m, std::regex(R"(counts (\d+) (\d+) (\d+) (\d+) image ?(.*))"))) {
      c.ok = true;
      c.positions = std::stoll(m[1]);
      c.normals = std::stoll(m[2]);
      c.texcoords = std::stoll(m[3]);
      c.triangles = std::stoll(m[4]);
      c.texture = m[5];
    }
  }
  return out;
}

// xmllint against the COLLADA 1.4.1 schema, offline: the W3C xml.xsd that the
// schema imports comes from tests/data/xml-catalog through an XML catalog.
// Validates every file in one run; the status is 0 when all are valid.
inline ToolRun ValidateCollada(const std::vector<std::string>& files) {
  const std::string catalog = DataFile("xml-catalog/catalog.xml");
  std::string cmd = "XML_CATALOG_FILES=" + ShellQuote(catalog) + " /usr/bin/xmllint --nonet --noout --huge --schema " +
                    ShellQuote(kColladaSchema);
  for (const std::string& f : files) cmd += " " + ShellQuote(f);
  return RunTool(cmd);
}

// Well-formedness only.
inline ToolRun ParseXml(const std::string& file) {
  return RunTool("/usr/bin/xmllint --nonet --noout " + ShellQuote(file));
}

}  // namespace zolt::test
