// The command line's Second Life options: --lod-error, --max-li and
// --sl-names on a mesh save, the save's download weight note, and
// `zolt info --json` of a level set with --sl-size.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "cli_test_util.h"
#include "file_util.h"

namespace zolt {
namespace {

using test::RunZolt;
using test::TempDir;

const std::string kPhoto = std::string(ZOLT_TEST_DATA) + "/photo.jpg";

nlohmann::json SlMesh(const std::vector<std::string>& args) {
  const test::CliResult r = RunZolt(args);
  EXPECT_EQ(r.status, 0) << r.err;
  return nlohmann::json::parse(r.out)["sl_mesh"];
}

TEST(CliSlMesh, UploaderNamesWeightNoteAndInfo) {
  TempDir dir;
  const test::CliResult r =
      RunZolt({"convert", kPhoto, "--picture", "--cells", "32x32", "-o", dir / "house.glb", "--sl-names"});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(test::Lines(r.out), (std::vector<std::string>{dir / "house_LOD0.glb", dir / "house_LOD1.glb",
                                                         dir / "house_LOD2.glb", dir / "house.glb",
                                                         dir / "house_PHYS.glb"}));
  EXPECT_NE(r.err.find("zolt: note: Second Life download weight about "), std::string::npos) << r.err;
  EXPECT_NE(r.err.find("land impact is at least that"), std::string::npos);

  // info of any file of the set: the four levels, and the weight grows with the size.
  const nlohmann::json own = SlMesh({"info", "--json", dir / "house_LOD1.glb"});
  ASSERT_EQ(own["levels"].size(), 4u);
  EXPECT_EQ(own["levels"][0]["name"], "lowest");
  EXPECT_EQ(own["levels"][3]["name"], "high");
  for (const auto& l : own["levels"]) EXPECT_GT(l["bytes"].get<int>(), 0);
  const nlohmann::json big = SlMesh({"info", "--json", "--sl-size", "10x10x1", dir / "house.glb"});
  EXPECT_EQ(big["size"], nlohmann::json::array({10.0, 10.0, 1.0}));
  EXPECT_GT(big["download_weight"].get<double>(), own["download_weight"].get<double>());
  EXPECT_EQ(RunZolt({"info", "--sl-size", "10x10", dir / "house.glb"}).status, 2);
}

TEST(CliSlMesh, PixelErrorAndBudget) {
  TempDir dir;
  auto weight = [&](const std::vector<std::string>& extra, const std::string& name) {
    std::vector<std::string> args = {"convert", kPhoto, "--picture", "--cells", "32x32", "-o", dir / (name + ".dae")};
    args.insert(args.end(), extra.begin(), extra.end());
    const test::CliResult r = RunZolt(args);
    EXPECT_EQ(r.status, 0) << r.err;
    return SlMesh({"info", "--json", dir / (name + "-high.dae")})["download_weight"].get<double>();
  };
  const double fine = weight({"--lod-error", "0.5"}, "fine");
  const double coarse = weight({"--lod-error", "20"}, "coarse");
  EXPECT_GT(fine, coarse);
  // A budget between the two is met; one below any error's weight is not, and says the least.
  const double between = (fine + coarse) / 2;
  const test::CliResult met = RunZolt({"convert", kPhoto, "--picture", "--cells", "32x32", "-o", dir / "met.dae",
                                       "--max-li", std::to_string(between)});
  ASSERT_EQ(met.status, 0) << met.err;
  EXPECT_NE(met.err.find("keeps the Second Life download weight at or under"), std::string::npos) << met.err;
  EXPECT_LE(SlMesh({"info", "--json", dir / "met-high.dae"})["download_weight"].get<double>(), between * 1.03);
  const test::CliResult none =
      RunZolt({"convert", kPhoto, "--picture", "--cells", "32x32", "-o", dir / "none.dae", "--max-li", "0.01"});
  ASSERT_EQ(none.status, 0) << none.err;
  EXPECT_NE(none.err.find("cannot be brought to 0.01 or under: the least is about"), std::string::npos) << none.err;
  EXPECT_EQ(RunZolt({"convert", kPhoto, "-o", dir / "x.dae", "--lod-error", "0"}).status, 2);
}

}  // namespace
}  // namespace zolt
