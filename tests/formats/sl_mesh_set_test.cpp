// A level set on disk, found from any of its files and read back: the same
// levels and triangles as the save estimated, under ZOLT's names and the
// uploader's, for .dae and .glb.
#include <gtest/gtest.h>

#include "collada_writer.h"
#include "error.h"
#include "file_util.h"
#include "glb_writer.h"
#include "mesh_levels.h"
#include "mesh_test_grids.h"
#include "sl_mesh_set.h"
#include "test_util.h"

namespace zolt {
namespace {

using test::TempDir;

TEST(SlMeshSet, ReadBackAsTheSaveEstimatedIt) {
  struct Case {
    bool glb;
    bool slNames;
    const char* any;  // the file named
  };
  const Case cases[] = {{false, false, "set-low.dae"}, {false, true, "set.dae"}, {true, false, "set-physics.glb"},
                        {true, true, "set_LOD2.glb"}};
  for (const Case& c : cases) {
    TempDir dir;
    auto doc = test::GridDoc(stitchSphere, 17, 17, 0.01, 3);
    test::ReliefSphere(doc->grid);
    doc->settings.SlNames = c.slNames;
    doc->sizeFactor = {2, 2, 2};
    SaveReport report;
    if (c.glb) {
      report = ExportGlb(*doc, doc->grid, dir / "set.glb");
    } else {
      std::string name = dir / "set.dae";
      report = SaveCollada(*doc, doc->grid, name);
    }
    SCOPED_TRACE(c.any);
    // The estimate the save made, its weight the save's first note.
    const SlMeshReport saved = EstimateSlMesh(*doc, doc->grid, doc->settings.LodPixelError);
    ASSERT_TRUE(saved.made);
    ASSERT_FALSE(report.notes.empty());
    EXPECT_EQ(report.notes.front(), SlWeightText(saved.estimate.downloadWeight, saved.estimate.size));
    const SlMeshSetFiles files = FindSlMeshSet(dir / c.any);
    for (int l = 0; l < 4; ++l) EXPECT_FALSE(files.levels[l].empty()) << l;
    EXPECT_FALSE(files.physics.empty());
    // Read at the size the save assumed: the same levels, about the same bytes.
    const SlSetEstimate read = EstimateSlMeshFiles(dir / c.any, &saved.estimate.size);
    for (int l = 0; l < 4; ++l) {
      EXPECT_TRUE(read.levels[l].present);
      EXPECT_EQ(read.levels[l].triangles, saved.estimate.levels[l].triangles) << l;
      EXPECT_NEAR(read.levels[l].bytes, saved.estimate.levels[l].bytes, 0.03 * saved.estimate.levels[l].bytes) << l;
    }
    EXPECT_NEAR(read.downloadWeight, saved.estimate.downloadWeight, 0.03 * saved.estimate.downloadWeight);
    // Without a size: the set's own box as the uploader imports it (the
    // document's scale 0.5 per unit, glTF in metres).
    const SlSetEstimate own = EstimateSlMeshFiles(dir / c.any, nullptr);
    EXPECT_NEAR(own.size[0], saved.estimate.size[0] / 2, 1e-4);
    EXPECT_NEAR(own.size[2], saved.estimate.size[2] / 2, 1e-4);
  }
}

TEST(SlMeshSet, ForeignOrBrokenFilesAreRefused) {
  TempDir dir;
  WriteFileAtomic(dir / "x.dae", std::string("<COLLADA></COLLADA>"));
  WriteFileAtomic(dir / "y.glb", std::string("glTF...."));
  Vec3 unit;
  EXPECT_THROW(ReadMeshFile(dir / "x.dae", unit), ZoltError);
  EXPECT_THROW(ReadMeshFile(dir / "y.glb", unit), ZoltError);
  EXPECT_THROW(EstimateSlMeshFiles(dir / "x.dae", nullptr), ZoltError);
}

}  // namespace
}  // namespace zolt
