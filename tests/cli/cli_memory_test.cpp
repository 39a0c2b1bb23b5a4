// Running out of memory is an error like any other: a message that names
// the file and its size, exit status 1, and the project as it was.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

#include "document.h"
#include "huge_pictures.h"
#include "project.h"
#include "test_util.h"
#include "texture.h"

namespace zolt {
namespace {

// A 16384 x 16384 picture (1 GiB decoded) under a 500 MB address space.
class OutOfMemory : public ::testing::Test {
 protected:
  void SetUp() override {
    const std::vector<std::uint8_t> png = test::HugePng(16384);
    test::WriteBytes(huge, std::vector<unsigned char>(png.begin(), png.end()));
  }
  test::TempDir d;
  const std::string huge = d / "huge.png";
  const std::string message = "not enough memory to read " + huge + " (16384 x 16384 pixels)";
};

// The program itself under `ulimit -v`: read as a base picture (given, and
// found by the automatic reading, which refuses it as a sculpt map by its
// header) it fails with the message and status 1.
TEST_F(OutOfMemory, TheCommandSaysSoAndExitsOne) {
  const std::string zolt = std::string(ZOLT_BINARY_DIR) + "/zolt";
  for (const char* role : {"--picture", "--sculpt-map", ""}) {
    SCOPED_TRACE(role);
    const std::string cmd = "ulimit -v 500000; XDG_CONFIG_HOME=" + d.path() + " " + zolt + " convert " + huge + " " +
                            role + " -o " + d / "x.tga" + " >/dev/null 2>" + d / "err.txt";
    const int status = std::system(("bash -c '" + cmd + "'").c_str());
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 1);
    const std::string err = test::ReadText(d / "err.txt");
    EXPECT_EQ(err.find("bad_alloc"), std::string::npos) << err;
    if (std::string(role) == "--sculpt-map")
      EXPECT_NE(err.find("is not a sculpt map"), std::string::npos) << err;
    else
      EXPECT_EQ(err, "zolt: " + message + "\n");
  }
}

// `zolt info` describes a huge picture from its header: a PNG and an RLE
// TGA of 16384 x 16384 pixels under the same limit, status 0, no decoding.
TEST_F(OutOfMemory, InfoReadsTheHeaderAlone) {
  const std::string zolt = std::string(ZOLT_BINARY_DIR) + "/zolt";
  const std::vector<std::uint8_t> tga = test::HugeRleTga(16384);
  test::WriteBytes(d / "huge.tga", std::vector<unsigned char>(tga.begin(), tga.end()));
  for (const std::string& file : {huge, d / "huge.tga"}) {
    SCOPED_TRACE(file);
    const std::string cmd = "ulimit -v 500000; XDG_CONFIG_HOME=" + d.path() + " " + zolt + " info " + file + " >" +
                            d / "out.txt" + " 2>" + d / "err.txt";
    const int status = std::system(("bash -c '" + cmd + "'").c_str());
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << test::ReadText(d / "err.txt");
    const std::string out = test::ReadText(d / "out.txt");
    EXPECT_NE(out.find("size: 16384 x 16384"), std::string::npos) << out;
    EXPECT_NE(out.find("sculpt map: no"), std::string::npos) << out;
    EXPECT_EQ(test::ReadText(d / "err.txt"), "");
  }
}

// What the window calls: the base picture fails with the message, the
// texture source and the height layer stay as they were.
TEST_F(OutOfMemory, TheProjectStaysAsItWas) {
  const int code = test::UnderMemoryLimit(500, [&] {
    auto doc = NewDocument();
    ZoltProject p(*doc);
    p.ProjectInit(ntSphere, false, 33, 33);
    p.Active().ClearTexture();
    try {
      ReadBasePicture(*doc, p.Active().side, std::string(ZOLT_TEST_DATA) + "/photo.jpg");
    } catch (const std::exception&) {
      return 1;
    }
    const std::vector<std::uint8_t> source = doc->textureSource.Bytes();
    const std::vector<std::uint8_t> heights(doc->heights.Layer(0), doc->heights.Layer(0) + kHeightCells);
    std::string why;
    try {
      ReadBasePicture(*doc, p.Active().side, huge);
      return 2;
    } catch (const ZoltError& e) {
      why = e.what();
    }
    if (why != message) return 3;
    if (doc->textureSource.Bytes() != source) return 4;
    if (!std::equal(heights.begin(), heights.end(), doc->heights.Layer(0))) return 5;
    return 0;
  });
  EXPECT_EQ(code, 0);
}

}  // namespace
}  // namespace zolt
