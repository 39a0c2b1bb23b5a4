#pragma once
// Reading .glb files back in the tests, and the outside readers they are
// checked against: the Khronos glTF validator (npm package gltf-validator, run
// with node from the folder scripts/install-deps puts it in) and assimp.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <regex>
#include <string>
#include <vector>

#include "test_util.h"

namespace zolt::test {

// ---- The file's parts.
struct GlbParts {
  bool ok = false;
  std::string error;
  nlohmann::json json;
  std::vector<std::uint8_t> bin;
};

inline std::uint32_t GlbU32(const std::uint8_t* p) {
  return std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8 | std::uint32_t(p[2]) << 16 | std::uint32_t(p[3]) << 24;
}

inline GlbParts ReadGlb(const std::string& file) {
  GlbParts g;
  const std::string s = ReadText(file);
  const auto* d = reinterpret_cast<const std::uint8_t*>(s.data());
  if (s.size() < 20 || GlbU32(d) != 0x46546C67 || GlbU32(d + 4) != 2 || GlbU32(d + 8) != s.size()) {
    g.error = "no glTF 2 binary header";
    return g;
  }
  const std::uint32_t jsonLen = GlbU32(d + 12);
  if (GlbU32(d + 16) != 0x4E4F534A || 20 + std::size_t(jsonLen) > s.size()) {
    g.error = "no JSON chunk";
    return g;
  }
  g.json = nlohmann::json::parse(s.substr(20, jsonLen), nullptr, false);
  if (g.json.is_discarded()) {
    g.error = "JSON does not parse";
    return g;
  }
  const std::size_t at = 20 + jsonLen;
  if (at + 8 <= s.size()) {
    const std::uint32_t binLen = GlbU32(d + at);
    if (GlbU32(d + at + 4) != 0x004E4942 || at + 8 + binLen > s.size()) {
      g.error = "bad binary chunk";
      return g;
    }
    g.bin.assign(d + at + 8, d + at + 8 + binLen);
  }
  g.ok = true;
  return g;
}

// The values of an accessor (floats or integers, as doubles), `width`
// values per element. Tightly packed views only, as ZOLT writes them.
inline std::vector<double> GlbAccessor(const GlbParts& g, int index, int* width = nullptr) {
  const nlohmann::json& a = g.json["accessors"][index];
  const nlohmann::json& v = g.json["bufferViews"][a["bufferView"].get<int>()];
  const std::string type = a["type"];
  const int n = type == "SCALAR" ? 1 : type == "VEC2" ? 2 : type == "VEC3" ? 3 : 4;
  if (width != nullptr) *width = n;
  const int ct = a["componentType"];
  const std::size_t size = ct == 5126 || ct == 5125 ? 4 : ct == 5123 ? 2 : 1;
  const std::size_t offset = v.value("byteOffset", 0) + a.value("byteOffset", 0);
  const std::size_t count = a["count"].get<std::size_t>() * n;
  std::vector<double> out;
  if (offset + count * size > g.bin.size()) return out;
  const std::uint8_t* p = g.bin.data() + offset;
  for (std::size_t k = 0; k < count; ++k, p += size) {
    if (ct == 5126) {
      float f;
      std::memcpy(&f, p, 4);
      out.push_back(f);
    } else if (ct == 5125) {
      out.push_back(GlbU32(p));
    } else if (ct == 5123) {
      out.push_back(p[0] | p[1] << 8);
    } else {
      out.push_back(p[0]);
    }
  }
  return out;
}

// The bytes of a buffer view (the embedded picture).
inline std::vector<std::uint8_t> GlbView(const GlbParts& g, int index) {
  const nlohmann::json& v = g.json["bufferViews"][index];
  const std::size_t offset = v.value("byteOffset", 0), length = v["byteLength"];
  if (offset + length > g.bin.size()) return {};
  return std::vector<std::uint8_t>(g.bin.begin() + offset, g.bin.begin() + offset + length);
}

// The first primitive's attribute accessor, or -1.
inline int GlbAttribute(const GlbParts& g, const char* name) {
  const nlohmann::json& attrs = g.json["meshes"][0]["primitives"][0]["attributes"];
  return attrs.contains(name) ? attrs[name].get<int>() : -1;
}

// ---- Outside readers.
inline std::string GlbShellQuote(const std::string& s) {
  std::string q = "'";
  for (char c : s) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return q + "'";
}

inline std::string GlbRun(const std::string& command, int* status = nullptr) {
  std::string out;
  FILE* p = ::popen((command + " 2>&1").c_str(), "r");
  if (p == nullptr) return out;
  char buf[4096];
  std::size_t n;
  while ((n = std::fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
  const int st = ::pclose(p);
  if (status != nullptr) *status = st;
  return out;
}

// Where scripts/install-deps installs the validator.
inline std::string GltfValidatorDir() {
  if (const char* d = std::getenv("ZOLT_NODE_TOOLS")) return d;
  if (const char* c = std::getenv("XDG_CACHE_HOME")) return std::string(c) + "/zolt-node-tools";
  const char* home = std::getenv("HOME");
  return std::string(home != nullptr ? home : "") + "/.cache/zolt-node-tools";
}

// Whether the validator can run. Without it the check is skipped on a
// developer's machine, but a CI run (CI set) fails instead of passing unchecked.
inline bool HaveGltfValidator() {
  const bool have = std::filesystem::exists(GltfValidatorDir() + "/node_modules/gltf-validator/package.json") &&
                    std::filesystem::exists("/usr/bin/node");
  if (!have && std::getenv("CI") != nullptr)
    ADD_FAILURE() << "the glTF validator is not installed in " << GltfValidatorDir() << " (run scripts/install-deps)";
  return have;
}

struct GlbValidation {
  bool ran = false;
  int errors = -1, warnings = -1, infos = -1, hints = -1;
  std::string report;  // the validator's lines for the file
};

// One node run for all files (starting node is the slow part).
inline std::vector<GlbValidation> ValidateGlb(const std::vector<std::string>& files) {
  std::string cmd = "/usr/bin/node " + GlbShellQuote(std::string(ZOLT_SOURCE_DIR) + "/tests/common/glb_validate.js") +
                    " " + GlbShellQuote(GltfValidatorDir());
  for (const std::string& f : files) cmd += " " + GlbShellQuote(f);
  const std::string out = GlbRun(cmd);
  std::vector<GlbValidation> result(files.size());
  std::size_t k = files.size();  // the file the lines belong to
  std::size_t pos = 0;
  while (pos < out.size()) {
    std::size_t e = out.find('\n', pos);
    if (e == std::string::npos) e = out.size();
    const std::string line = out.substr(pos, e - pos);
    pos = e + 1;
    std::smatch m;
    if (std::regex_match(line, m, std::regex(R"(report (\d+) (\d+) (\d+) (\d+) (.*))"))) {
      k = 0;
      while (k < files.size() && files[k] != m[5].str()) ++k;
      if (k == files.size()) continue;
      GlbValidation& v = result[k];
      v.ran = true;
      v.errors = std::stoi(m[1]);
      v.warnings = std::stoi(m[2]);
      v.infos = std::stoi(m[3]);
      v.hints = std::stoi(m[4]);
    } else if (k < files.size()) {
      result[k].report += line + "\n";
    }
  }
  for (GlbValidation& v : result)
    if (!v.ran) v.report = out;
  return result;
}

// assimp's import of the file: OK, and its face count.
inline long long AssimpGlbFaces(const std::string& file, std::string* report = nullptr) {
  int status = -1;
  const std::string out = GlbRun("/usr/bin/assimp info " + GlbShellQuote(file) + " -r", &status);
  if (report != nullptr) *report = out;
  if (status != 0 || out.find("Importing file ...                   OK") == std::string::npos) return -1;
  std::smatch m;
  if (!std::regex_search(out, m, std::regex(R"(Faces:\s+(\d+))"))) return -1;
  return std::stoll(m[1]);
}
inline bool HaveAssimpTool() { return std::filesystem::exists("/usr/bin/assimp"); }

// Every file passes the Khronos validator with no error and no warning, and
// assimp counts the triangles given, where those tools are installed.
inline void ExpectValidatorAndAssimpAgree(const std::vector<std::string>& files, const std::vector<long long>& triangles) {
  if (test::HaveGltfValidator()) {
    const auto reports = test::ValidateGlb(files);
    for (std::size_t k = 0; k < files.size(); ++k) {
      EXPECT_TRUE(reports[k].ran) << files[k] << "\n" << reports[k].report;
      EXPECT_EQ(reports[k].errors, 0) << files[k] << "\n" << reports[k].report;
      EXPECT_EQ(reports[k].warnings, 0) << files[k] << "\n" << reports[k].report;
    }
  }
  if (test::HaveAssimpTool())
    for (std::size_t k = 0; k < files.size(); ++k) {
      std::string report;
      EXPECT_EQ(test::AssimpGlbFaces(files[k], &report), triangles[k]) << files[k] << "\n" << report;
    }
}

}  // namespace zolt::test
