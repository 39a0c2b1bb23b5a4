// The sculpt map check reads a picture's header before its pixels: a
// picture whose size is no sculpt map's is refused without being decoded, so
// huge pictures cost no memory.
#include <gtest/gtest.h>

#include "document.h"
#include "huge_pictures.h"
#include "sculpt_map_reader.h"
#include "test_util.h"

namespace zolt {
namespace {

TEST(SculptMapHeader, HugePicturesAreRefusedByTheirSizeUnderAMemoryLimit) {
  test::TempDir d;
  {
    const std::vector<std::uint8_t> png = test::HugePng(16384);
    test::WriteBytes(d / "huge.png", std::vector<unsigned char>(png.begin(), png.end()));
    const std::vector<std::uint8_t> tga = test::HugeRleTga(16384);
    test::WriteBytes(d / "huge.tga", std::vector<unsigned char>(tga.begin(), tga.end()));
  }
  for (const char* file : {"huge.png", "huge.tga"}) {
    SCOPED_TRACE(file);
    const std::string name = d / file;
    const int code = test::UnderMemoryLimit(500, [&] {
      const SculptMapInfo info = ProbeSculptMap(name);
      if (info.ok || info.width != 16384 || info.height != 16384) return 1;
      const std::string reason =
          "a picture of 16384 x 16384 pixels is not a sculpt map: a map of 33 x 33 points "
          "is 64, 128, 256 or 512 pixels wide";
      if (info.reason != reason) return 2;
      auto doc = NewDocument();
      try {
        ImportSculptMap(*doc, name, -1);
      } catch (const FileError& e) {
        return e.what() == name + ": " + reason && e.File() == name && e.Cause() == reason ? 0 : 3;
      }
      return 3;
    });
    EXPECT_EQ(code, 0);
  }
}

}  // namespace
}  // namespace zolt
