#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "cli_test_util.h"
#include "file_util.h"
#include "picture.h"

namespace zolt {
namespace {

using test::Lines;

using test::RunZolt;

std::string WritePicture(const test::TempDir& d) {
  Picture pic;
  pic.SetSize(64, 48);  // not a sculpt map size: read as a picture
  for (int y = 0; y < 48; ++y)
    for (int x = 0; x < 64; ++x) {
      std::uint8_t* p = pic.Pixel(x, y);
      p[0] = static_cast<std::uint8_t>((x * 5 + y) % 256);
      p[1] = 40;
      p[2] = 220;
      p[3] = 255;
    }
  pic.SaveToFile(d / "pic.png");
  return d / "pic.png";
}

TEST(CliMesh, ColladaSaveWritesLevelsPhysicsAndTextureThenRenames) {
  test::TempDir d;
  const std::string pic = WritePicture(d);
  auto r = RunZolt({"convert", pic, "-o", d / "house.dae", "--lod", "--physics"});
  ASSERT_EQ(r.status, 0) << r.err;
  const std::vector<std::string> want = {d / "house-tx.png",   d / "house-lowest.dae", d / "house-low.dae",
                                         d / "house-medium.dae", d / "house-high.dae", d / "house-phisics.dae"};
  EXPECT_EQ(Lines(r.out), want);
  for (const std::string& f : want) EXPECT_TRUE(FileExists(f)) << f;
  EXPECT_NE(test::ReadText(d / "house-high.dae").find("<init_from>house-tx.png</init_from>"), std::string::npos);

  // A second save keeps the first files and says which names it chose.
  r = RunZolt({"convert", pic, "-o", d / "house.dae", "--lod", "--physics"});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(Lines(r.out).front(), d / "house_001-tx.png");
  EXPECT_NE(r.err.find("Renamed \"house-lowest.dae\" to \"house_001-lowest.dae\""), std::string::npos) << r.err;

  // One document without levels or physics, with the OBJ beside it.
  r = RunZolt({"convert", pic, "-o", d / "my prim.dae", "--no-lod", "--no-physics", "--obj-beside"});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_TRUE(FileExists(d / "my_prim.dae"));
  EXPECT_TRUE(FileExists(d / "my_prim-tx.png"));
  EXPECT_TRUE(FileExists(d / "my_prim.obj"));
  EXPECT_FALSE(FileExists(d / "my_prim-high.dae"));
}

// The OBJ's picture named like the input picture: with --overwrite the save
// stops before writing and names the file; without, the whole set is
// numbered. Standard output lists exactly the set written.
TEST(CliMesh, ObjSetNeverReplacesItsInput) {
  test::TempDir d;
  const std::string pic = WritePicture(d);  // pic.png
  const std::string before = test::ReadText(pic);
  auto r = RunZolt({"convert", pic, "--picture", "-o", d / "pic.obj", "--overwrite"});
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find(pic), std::string::npos) << r.err;
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(test::ReadText(pic), before);
  EXPECT_FALSE(FileExists(d / "pic.obj"));
  EXPECT_FALSE(FileExists(d / "pic.mtl"));

  r = RunZolt({"convert", pic, "--picture", "-o", d / "pic.obj"});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(Lines(r.out), (std::vector<std::string>{d / "pic_001.obj", d / "pic_001.mtl", d / "pic_001.png"}));
  EXPECT_NE(r.err.find("Renamed \"pic.obj\" to \"pic_001.obj\""), std::string::npos) << r.err;
  EXPECT_EQ(test::ReadText(pic), before);
}

TEST(CliMesh, ObjRoundTripWithItsTexture) {
  test::TempDir d;
  const std::string pic = WritePicture(d);
  auto r = RunZolt({"convert", pic, "-o", d / "relief.obj", "--texture-out", d / "tex-in.png"});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_TRUE(FileExists(d / "relief.mtl"));
  EXPECT_TRUE(FileExists(d / "relief.png"));

  // Read back: the same grid (a Normal 33 x 33 sphere) and the material's texture.
  r = RunZolt({"convert", d / "relief.obj", "-o", d / "back.txt", "--texture-out", d / "tex-back.png"});
  ASSERT_EQ(r.status, 0) << r.err;
  auto info = RunZolt({"info", d / "back.txt"});
  EXPECT_NE(info.out.find("project text: Normal\n"), std::string::npos) << info.out << info.err;
  Picture a, b;
  a.LoadFromFile(d / "tex-in.png");
  b.LoadFromFile(d / "tex-back.png");
  ASSERT_EQ(a.Width(), b.Width());
  ASSERT_EQ(a.Height(), b.Height());
  EXPECT_TRUE(std::equal(a.Bits(), a.Bits() + a.Width() * a.Height() * 4, b.Bits()));

  // A one-pixel texture picture covers the whole texture.
  Picture dot;
  dot.SetSize(1, 1);
  dot.Fill(10, 20, 30, 255);
  dot.SaveToFile(d / "relief.png");
  r = RunZolt({"convert", d / "relief.obj", "-o", d / "dot.tga", "--texture-out", d / "dot-tex.png"});
  ASSERT_EQ(r.status, 0) << r.err;
  b.LoadFromFile(d / "dot-tex.png");
  EXPECT_EQ(b.Pixel(100, 50)[0], 10);
  EXPECT_EQ(b.Pixel(100, 50)[2], 30);

  // Without its picture the texture is reset to white.
  std::filesystem::remove(d / "relief.png");
  r = RunZolt({"convert", d / "relief.obj", "-o", d / "plain.tga", "--texture-out", d / "white.png"});
  ASSERT_EQ(r.status, 0) << r.err;
  b.LoadFromFile(d / "white.png");
  EXPECT_EQ(b.Pixel(10, 10)[0], 255);
  EXPECT_EQ(b.Pixel(10, 10)[2], 255);
}

TEST(CliMesh, BrokenObjFilesDoNotCrash) {
  test::TempDir d;
  const std::string junk = "v 1 2\nf 1/2/3 99999/1 -5/-5\nvt nan x\nf " + std::string(30000, '7') + "\n";
  test::WriteBytes(d / "junk.obj", std::vector<unsigned char>(junk.begin(), junk.end()));
  auto r = RunZolt({"convert", d / "junk.obj", "-o", d / "junk.tga"});
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find("junk.obj: no sculpted prim"), std::string::npos) << r.err;
}

}  // namespace
}  // namespace zolt
