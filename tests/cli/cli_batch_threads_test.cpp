// A batch runs its conversions side by side, each with a share of the cores
// and with memory that earlier inputs gave back: every file must still be the
// one a conversion of that input alone writes.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "cli_test_util.h"

namespace zolt {
namespace {

using test::RunZolt;

TEST(ConvertBatchThreads, EveryFileIsTheOneOfItsInputAlone) {
  test::TempDir d;
  const std::string photo = std::string(ZOLT_TEST_DATA) + "/photo.jpg";
  // Three different pictures, so that what one conversion leaves in reused
  // memory would show in the next one's files.
  std::filesystem::copy_file(photo, d / "a.jpg");
  ASSERT_EQ(RunZolt({"picture", photo, "-o", d / "b.png", "--size", "300x170"}).status, 0);
  ASSERT_EQ(RunZolt({"picture", photo, "-o", d / "c.bmp", "--size", "97x211"}).status, 0);
  const std::vector<std::string> stems = {"a", "b", "c"};
  const std::vector<std::string> inputs = {d / "a.jpg", d / "b.png", d / "c.bmp"};
  // 64 x 64 cells: a 1024 x 1024 texture, encoded in bands.
  struct Kind {
    const char* format;
    std::vector<const char*> files;
  } kinds[] = {{"obj", {".obj", ".mtl", ".png"}}, {"glb", {"-lowest.glb", "-low.glb", "-medium.glb", "-high.glb"}}};
  for (const Kind& k : kinds) {
    SCOPED_TRACE(k.format);
    for (const std::string& jobs : {"1", "3"}) {
      std::vector<std::string> args = {"convert"};
      args.insert(args.end(), inputs.begin(), inputs.end());
      args.insert(args.end(), {"-o", d / ("batch-" + std::string(k.format) + jobs + "/"), "--format", k.format,
                               "--jobs", jobs, "--picture", "--cells", "64x64", "--overwrite"});
      const test::CliResult r = RunZolt(args);
      ASSERT_EQ(r.status, 0) << r.err;
    }
    for (std::size_t n = 0; n < inputs.size(); ++n) {
      const std::string alone = d / ("alone-" + std::string(k.format));
      std::filesystem::create_directories(alone);
      const test::CliResult r = RunZolt({"convert", inputs[n], "-o", alone + "/" + stems[n] + "." + k.format,
                                         "--picture", "--cells", "64x64", "--overwrite"});
      ASSERT_EQ(r.status, 0) << r.err;
      for (const char* suffix : k.files) {
        const std::string file = stems[n] + suffix;
        const std::string want = test::ReadText(alone + "/" + file);
        ASSERT_FALSE(want.empty()) << file;
        for (const char* jobs : {"1", "3"})
          EXPECT_TRUE(test::ReadText(d / ("batch-" + std::string(k.format) + jobs) + "/" + file) == want)
              << file << " with --jobs " << jobs;
      }
    }
  }
}

}  // namespace
}  // namespace zolt
