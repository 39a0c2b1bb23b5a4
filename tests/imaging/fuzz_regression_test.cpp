// Every input the fuzz targets ever found trouble with (fuzz/regressions/)
// and every seed (fuzz/corpus/) goes through its loader in the normal build:
// a picture or a ZoltError, never a crash.
#include <gtest/gtest.h>

#include <filesystem>

#include "error.h"
#include "imaging_test_util.h"
#include "picture_probe.h"
#include "bmp_codec.h"
#include "jpeg_codec.h"
#include "png_codec.h"
#include "psd_codec.h"
#include "tga_codec.h"

namespace zolt {
namespace {

constexpr long long kMaxPixels = 1LL << 22;

void Load(const std::string& target, const std::vector<std::uint8_t>& d, Bitmap& b) {
  if (target == "tga") LoadTGAMemory(d.data(), d.size(), b);
  if (target == "psd") LoadPSDMemory(d.data(), d.size(), b, kMaxPixels);
  if (target == "bmp") LoadBMPMemory(d.data(), d.size(), b, kMaxPixels);
  if (target == "png") LoadPNGMemory(d.data(), d.size(), b, kMaxPixels);
  if (target == "jpeg") LoadJPEGMemory(d.data(), d.size(), b, kMaxPixels);
}

TEST(FuzzRegressions, EveryKeptInputLoadsOrFailsCleanly) {
  namespace fs = std::filesystem;
  int files = 0;
  for (const char* target : {"tga", "psd", "bmp", "png", "jpeg"})
    for (const char* kind : {"regressions", "corpus"}) {
      const fs::path dir = fs::path(ZOLT_SOURCE_DIR) / "fuzz" / kind / target;
      if (!fs::is_directory(dir)) continue;
      for (const auto& entry : fs::directory_iterator(dir)) {
        if (!entry.is_regular_file()) continue;
        SCOPED_TRACE(entry.path().string());
        ++files;
        const std::vector<std::uint8_t> bytes = test::ReadBytesOf(entry.path().string());
        Bitmap b;
        try {
          Load(target, bytes, b);
        } catch (const ZoltError& e) {
          EXPECT_STRNE(e.what(), "");
        }
        // The header probe reads whatever the decoder reads, at its size.
        PictureHeader h;
        try {
          h = ProbePictureMemory(bytes.data(), bytes.size(), std::string(".") + target);
        } catch (const ZoltError& e) {
          EXPECT_TRUE(b.Empty()) << e.what();
        }
        if (!b.Empty()) {
          EXPECT_EQ(h.width, b.Width());
          EXPECT_EQ(h.height, b.Height());
        }
      }
    }
  EXPECT_GT(files, 0);
}

}  // namespace
}  // namespace zolt
