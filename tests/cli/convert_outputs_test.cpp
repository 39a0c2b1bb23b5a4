// Every kind of file `zolt convert` writes keeps its bytes: the cases of
// tests/data/convert-outputs.txt (written by tests/data/convert-outputs.sh
// with the program as it was before conversions built only the texture
// images their outputs use) run again and give the same files.
#include <gtest/gtest.h>
#include <unistd.h>
#include <zlib.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>

#include "cli_test_util.h"

namespace zolt {
namespace {

struct OutputFile {
  std::string name;
  std::size_t size = 0;
  std::string crc;
};

struct Case {
  std::vector<std::string> args;
  std::vector<OutputFile> files;
};

std::vector<Case> ReadCases() {
  std::ifstream in(std::string(ZOLT_TEST_DATA) + "/convert-outputs.txt");
  std::vector<Case> cases;
  std::string line;
  while (std::getline(in, line)) {
    std::istringstream words(line);
    std::string kind;
    words >> kind;
    if (kind == "case") {
      cases.emplace_back();
      for (std::string w; words >> w;) cases.back().args.push_back(w);
    } else if (kind == "file" && !cases.empty()) {
      OutputFile f;
      words >> f.name >> f.size >> f.crc;
      cases.back().files.push_back(f);
    }
  }
  return cases;
}

// Size and CRC-32 as the list gives them (COLLADA times blanked).
OutputFile Sum(const std::string& name) {
  std::string data = test::ReadText(name);
  if (name.size() > 4 && name.substr(name.size() - 4) == ".dae")
    data = std::regex_replace(data, std::regex("<(created|modified)>[^<]*</"), "<$1></");
  char crc[16];
  std::snprintf(crc, sizeof crc, "%08lx",
                crc32(0, reinterpret_cast<const Bytef*>(data.data()), static_cast<uInt>(data.size())));
  return {name, data.size(), crc};
}

std::set<std::string> Names(const std::string& dir) {
  std::set<std::string> names;
  for (const auto& e : std::filesystem::directory_iterator(dir)) names.insert(e.path().filename().string());
  return names;
}

TEST(ConvertOutputs, EveryKindOfOutputKeepsItsBytes) {
  const std::vector<Case> cases = ReadCases();
  ASSERT_GE(cases.size(), 10u);
  test::TempDir d;
  std::filesystem::copy_file(std::string(ZOLT_TEST_DATA) + "/photo.jpg", d / "photo.jpg");
  // The cases name their files relative to the folder they run in.
  struct InFolder {
    std::filesystem::path home = std::filesystem::current_path();
    explicit InFolder(const std::string& dir) { std::filesystem::current_path(dir); }
    ~InFolder() { std::filesystem::current_path(home); }
  } inFolder(d.path());
  for (const Case& c : cases) {
    std::string line;
    for (const std::string& a : c.args) line += a + " ";
    SCOPED_TRACE(line);
    const std::set<std::string> before = Names(d.path());
    std::vector<std::string> args = {"convert"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    const test::CliResult r = test::RunZolt(args);
    EXPECT_EQ(r.status, 0) << r.err;
    std::set<std::string> written;
    for (const std::string& n : Names(d.path()))
      if (!before.count(n)) written.insert(n);
    std::set<std::string> expected;
    for (const OutputFile& f : c.files) {
      expected.insert(f.name);
      const OutputFile got = Sum(f.name);
      EXPECT_EQ(got.size, f.size) << f.name;
      EXPECT_EQ(got.crc, f.crc) << f.name;
    }
    EXPECT_EQ(written, expected);
  }
}

}  // namespace
}  // namespace zolt
