// The preview mesh and texture: counts, vertex order, quantisation, size
// factors, normals against a slow reference, the overlay's calls and the
// texture's row order.
#include "preview_mesh.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <random>

#include "record_canvas.h"
#include "grid_init.h"

namespace zolt {
namespace {

std::unique_ptr<Document> NewGrid(int I, int J, StitchType type = stitchPlane) {
  auto doc = NewDocument();
  GridInit(*doc, type, I, J);
  return doc;
}

// ---- QuantizeCoord ----

struct QuantCase {
  double min, extent, v, want;
};

TEST(QuantizeCoord, GivesBackTheSculptMapPosition) {
  const QuantCase cases[] = {
      {-1, 2, 0.5, -1 + 2 * 191.0 / 255},  // 191.25 -> 191
      {0.3, 0, 0.7, 0.3},                  // flat box: the minimum
      {-1, 2, -1, -1},                     // the ends stay exact
      {-1, 2, 1, 1},
      {0, 1, 0.5 / 255, 0},                // 0.5 -> 0 (half to even)
      {0, 1, 1.5 / 255, 2.0 / 255},        // 1.5 -> 2
  };
  for (const QuantCase& c : cases)
    EXPECT_DOUBLE_EQ(QuantizeCoord(c.min, c.extent, c.v), c.want) << c.min << " " << c.extent << " " << c.v;
}

// ---- Mesh shape ----

struct CountCase {
  int I, J, level, vertices, triangles;
};

TEST(BuildPreviewMesh, CountsAtEachLevel) {
  const CountCase cases[] = {
      {33, 33, 1, 1089, 2048}, {33, 33, 2, 289, 512}, {33, 33, 4, 81, 128},
      {5, 257, 4, 2 * 65, 128}, {2, 2, 1, 4, 2},
      {2, 2, 4, 1, 0},  // fewer points than one step of 4: a single vertex, nothing to draw
      {257, 257, 1, 66049, 131072},
  };
  for (const CountCase& c : cases) {
    auto doc = NewGrid(c.I, c.J);
    doc->settings.ViewLevel = c.level;
    PreviewMesh mesh;
    BuildPreviewMesh(*doc, doc->grid, mesh);
    EXPECT_EQ(mesh.VertexCount(), c.vertices) << c.I << "x" << c.J << " L" << c.level;
    EXPECT_EQ(mesh.TriangleCount(), c.triangles) << c.I << "x" << c.J << " L" << c.level;
    EXPECT_EQ(mesh.texCoords.size(), mesh.positions.size() / 3 * 2);
    EXPECT_EQ(mesh.normals.size(), mesh.positions.size());
  }
}

// Rows from the top (highest j), columns from i = 0; texture coordinates
// i / (I - 1), j / (J - 1); triangles (p, q, p + 1), (p + 1, q, q + 1).
TEST(BuildPreviewMesh, VertexOrderTextureCoordinatesAndTriangles) {
  auto doc = NewGrid(5, 257);
  doc->settings.ViewLevel = 4;
  PreviewMesh mesh;
  BuildPreviewMesh(*doc, doc->grid, mesh);
  const int a = 1, b = 64;
  for (int row = 0; row <= b; ++row)
    for (int c = 0; c <= a; ++c) {
      const int v = row * (a + 1) + c;
      const int i = 4 * c, j = 4 * (b - row);
      EXPECT_FLOAT_EQ(mesh.texCoords[2 * v], static_cast<float>(i / 4.0));
      EXPECT_FLOAT_EQ(mesh.texCoords[2 * v + 1], static_cast<float>(j / 256.0));
    }
  ASSERT_EQ(mesh.TriangleCount(), 2 * a * b);
  const std::uint32_t first[] = {0, 2, 1, 1, 2, 3};
  for (int k = 0; k < 6; ++k) EXPECT_EQ(mesh.indices[k], first[k]);
  // The last quad joins the two bottom rows.
  const std::uint32_t last[] = {126, 128, 127, 127, 128, 129};
  for (int k = 0; k < 6; ++k) EXPECT_EQ(mesh.indices[mesh.indices.size() - 6 + k], last[k]);
}

// A plane whose x runs from -1 to 1: every vertex sits at its quantised
// position; the tile of equal z keeps that z exactly.
TEST(BuildPreviewMesh, PositionsAreQuantisedInTheTileBox) {
  auto doc = NewGrid(3, 3);
  ControlGrid& cs = doc->grid;
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) cs.P(i, j) = {i - 1.0, j - 1.0, 0.3};
  cs.P(2, 1)[0] = 0.5;  // x box still -1..1
  PreviewMesh mesh;
  BuildPreviewMesh(*doc, cs, mesh);
  // Vertex of (2, 1): row index 1 (j = 1), column 2.
  const int v = 1 * 3 + 2;
  EXPECT_FLOAT_EQ(mesh.positions[3 * v], static_cast<float>(-1 + 2 * 191.0 / 255));
  for (int k = 0; k < mesh.VertexCount(); ++k) EXPECT_EQ(mesh.positions[3 * k + 2], static_cast<float>(0.3));
}

// Each tile of a divided grid has a box of its own; a border point belongs
// to the lower tile.
TEST(BuildPreviewMesh, TilesOfADividedGridHaveTheirOwnBoxes) {
  auto doc = NewGrid(65, 33);  // 2 x 1 tiles of 32 x 32 cells
  ASSERT_EQ(doc->layout.TileCellsI, 32);
  ControlGrid& cs = doc->grid;
  for (int i = 0; i < 65; ++i)
    for (int j = 0; j < 33; ++j) cs.P(i, j) = {0, 0, i <= 32 ? 0.25 : -0.75 + (i - 33) * 0.01};
  PreviewMesh mesh;
  BuildPreviewMesh(*doc, cs, mesh);
  auto z = [&](int i, int j) { return mesh.positions[3 * ((32 - j) * 65 + i) + 2]; };
  EXPECT_EQ(z(0, 0), 0.25f);
  EXPECT_EQ(z(32, 5), 0.25f);  // border column: the first tile, all 0.25
  // Second tile: box from i = 32 (0.25) to 64; point 40 quantised in it.
  const double lo = -0.75, hi = 0.25;
  EXPECT_FLOAT_EQ(z(40, 3), static_cast<float>(QuantizeCoord(lo, hi - lo, -0.75 + 7 * 0.01)));
}

TEST(BuildPreviewMesh, SizeFactorsScaleTheAxes) {
  auto doc = NewGrid(3, 3);
  ControlGrid& cs = doc->grid;
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) cs.P(i, j) = {i - 1.0, j - 1.0, i == 2 && j == 2 ? 1.0 : 0.0};
  doc->sizeFactor = {2, 1, 0.5};
  PreviewMesh mesh;
  BuildPreviewMesh(*doc, cs, mesh);
  // (2, 2) is the first row's last vertex.
  EXPECT_EQ(mesh.positions[3 * 2], 2.0f);
  EXPECT_EQ(mesh.positions[3 * 2 + 1], 1.0f);
  EXPECT_EQ(mesh.positions[3 * 2 + 2], 0.5f);
  const Vec3 cube = PreviewCubeSize(*doc);
  EXPECT_EQ(cube, (Vec3{4, 2, 1}));
}

// ---- Normals ----

// The plain rule: for every vertex, walk all triangles.
std::vector<double> SlowNormals(const PreviewMesh& m) {
  std::vector<double> n(m.positions.size(), 0.0);
  for (int v = 0; v < m.VertexCount(); ++v) {
    double s[3] = {0, 0, 0};
    for (int t = 0; t < m.TriangleCount(); ++t) {
      const std::uint32_t* T = &m.indices[3 * t];
      if (T[0] != static_cast<std::uint32_t>(v) && T[1] != static_cast<std::uint32_t>(v) &&
          T[2] != static_cast<std::uint32_t>(v))
        continue;
      const float* p0 = &m.positions[3 * T[0]];
      const float* p1 = &m.positions[3 * T[1]];
      const float* p2 = &m.positions[3 * T[2]];
      const double a[3] = {p1[0] - p0[0], p1[1] - p0[1], p1[2] - p0[2]};
      const double b[3] = {p2[0] - p0[0], p2[1] - p0[1], p2[2] - p0[2]};
      const double c[3] = {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
      const double l = std::sqrt(c[0] * c[0] + c[1] * c[1] + c[2] * c[2]);
      if (l <= 0) continue;
      for (int k = 0; k < 3; ++k) s[k] += c[k] / l;
    }
    const double l = std::sqrt(s[0] * s[0] + s[1] * s[1] + s[2] * s[2]);
    for (int k = 0; k < 3; ++k) n[3 * v + k] = l > 0 ? s[k] / l : 0;
  }
  return n;
}

struct NormalCase {
  int I, J, level;
  StitchType type;
  bool noisy;
};

TEST(BuildPreviewMesh, NormalsMatchThePlainRule) {
  const NormalCase cases[] = {
      {2, 2, 1, stitchPlane, false},   {3, 5, 1, stitchPlane, true},     {33, 33, 1, stitchSphere, false},
      {33, 33, 2, stitchTorus, true},  {17, 9, 1, stitchCylinder, true}, {5, 257, 4, stitchSphere, true},
      {65, 65, 4, stitchSphere, true},
  };
  std::mt19937 rng(7);
  std::uniform_real_distribution<double> noise(-0.05, 0.05);
  for (const NormalCase& c : cases) {
    auto doc = NewGrid(c.I, c.J, c.type);
    doc->settings.ViewLevel = c.level;
    if (c.noisy)
      for (int i = 0; i < c.I; ++i)
        for (int j = 0; j < c.J; ++j)
          for (double& v : doc->grid.P(i, j)) v = std::clamp(v + noise(rng), -1.0, 1.0);
    PreviewMesh mesh;
    BuildPreviewMesh(*doc, doc->grid, mesh);
    const std::vector<double> want = SlowNormals(mesh);
    for (std::size_t k = 0; k < want.size(); ++k)
      ASSERT_NEAR(mesh.normals[k], want[k], 1e-5) << c.I << "x" << c.J << " L" << c.level << " at " << k;
  }
}

TEST(BuildPreviewMesh, FlatPlaneFacesPlusZ) {
  auto doc = NewGrid(9, 9);
  ControlGrid& cs = doc->grid;
  for (int i = 0; i < 9; ++i)
    for (int j = 0; j < 9; ++j) cs.P(i, j) = {i / 4.0 - 1, j / 4.0 - 1, 0};
  PreviewMesh mesh;
  BuildPreviewMesh(*doc, cs, mesh);
  for (int v = 0; v < mesh.VertexCount(); ++v) {
    EXPECT_FLOAT_EQ(mesh.normals[3 * v], 0);
    EXPECT_FLOAT_EQ(mesh.normals[3 * v + 1], 0);
    EXPECT_FLOAT_EQ(mesh.normals[3 * v + 2], 1);
  }
}

// ---- Overlay ----

struct OverlayFixture : ::testing::Test {
  std::unique_ptr<Document> doc = NewGrid(9, 5);  // 128 x 64 texture
  void SetUp() override {
    TextureImages& im = doc->images;
    for (int y = 0; y < im.TextureCopy.Height(); ++y)
      for (int x = 0; x < im.TextureCopy.Width(); ++x) {
        std::uint8_t* p = im.TextureCopy.Pixel(x, y);
        p[0] = static_cast<std::uint8_t>(x);
        p[1] = static_cast<std::uint8_t>(y);
        p[2] = 7;
        p[3] = 255;
        im.TextureCopyAlpha.ScanLine(y)[x] = static_cast<std::uint8_t>(x + y);
      }
  }
};

TEST_F(OverlayFixture, OffCopiesTheTextureAndDrawsNothing) {
  doc->ShowMeshOverlay = false;
  RecordCanvas bc(128, 64), ac(128, 64);
  RefreshPreviewImage(*doc, doc->grid, bc, ac);
  EXPECT_TRUE(bc.ops.empty());
  EXPECT_TRUE(ac.ops.empty());
  const TextureImages& im = doc->images;
  for (int y = 0; y < 64; ++y) {
    EXPECT_EQ(0, std::memcmp(im.PreviewBitmap.ScanLine(y), im.TextureCopy.ScanLine(y), 128 * 4));
    EXPECT_EQ(0, std::memcmp(im.PreviewAlpha.ScanLine(y), im.TextureCopyAlpha.ScanLine(y), 128));
  }
}

TEST_F(OverlayFixture, OnDrawsLinesMarksAndLabels) {
  ControlGrid& cs = doc->grid;
  cs.locked[CellIndex(1, 1)] = true;                   // locked only
  cs.selected[CellIndex(2, 3)] = true;                 // selected only
  cs.locked[CellIndex(4, 0)] = cs.selected[CellIndex(4, 0)] = true;  // both
  const Bitmap before = doc->images.TextureCopy;
  // A recorder leaves the pixels alone, so the labels come as text.
  RecordCanvas bc(128, 64), ac(128, 64);
  RefreshPreviewImage(*doc, cs, bc, ac);

  // Each line 2 pixels wide: x - 1 and x (y - 1 and y), the whole length.
  const auto lines = bc.Of(RecordCanvas::kLine);
  ASSERT_EQ(lines.size(), 2 * (9u + 5u));
  for (int i = 0; i < 9; ++i)
    for (int k = 0; k < 2; ++k) {
      const auto& o = lines[2 * i + k];
      EXPECT_EQ(o.x0, 16 * i - 1 + k);
      EXPECT_EQ(o.x1, o.x0);
      EXPECT_EQ(o.y0, 0);
      EXPECT_EQ(o.y1, 64);
      EXPECT_EQ(o.pen, LineColour(i, 9, false, doc->layout));
    }
  for (int j = 0; j < 5; ++j)
    for (int k = 0; k < 2; ++k) {
      const auto& o = lines[18 + 2 * j + k];
      EXPECT_EQ(o.y0, 16 * (4 - j) - 1 + k);
      EXPECT_EQ(o.x1, 128);
      EXPECT_EQ(o.pen, LineColour(j, 5, true, doc->layout));
    }

  // Circles in (j, i) order: (4, 0) aqua then red, (1, 1) aqua, (2, 3) red.
  const auto circles = bc.Of(RecordCanvas::kEllipse);
  ASSERT_EQ(circles.size(), 4u);
  const struct { int x, y, r; Color c; } wantC[] = {
      {64, 64, 6, 0x00FFFF}, {64, 64, 5, 0xFF0000}, {16, 48, 6, 0x00FFFF}, {32, 16, 5, 0xFF0000}};
  for (int k = 0; k < 4; ++k) {
    EXPECT_EQ(circles[k].x0, wantC[k].x - wantC[k].r);
    EXPECT_EQ(circles[k].y1, wantC[k].y + wantC[k].r);
    EXPECT_EQ(circles[k].brush, wantC[k].c);
    EXPECT_EQ(circles[k].pen, wantC[k].c);
  }
  const auto aCircles = ac.Of(RecordCanvas::kEllipse);
  ASSERT_EQ(aCircles.size(), 3u);  // one per marked point, radius 6 when locked
  EXPECT_EQ(aCircles[0].x1 - aCircles[0].x0, 12);
  EXPECT_EQ(aCircles[2].x1 - aCircles[2].x0, 10);
  EXPECT_EQ(ac.Of(RecordCanvas::kLine).size(), 28u);

  // Labels: 4 x 2 blocks of 32 pixels, column digit at +4, row digit at +16.
  std::vector<RecordCanvas::Op> labels;
  for (const auto& o : bc.Of(RecordCanvas::kText))
    if (o.fontColour == 0) labels.push_back(o);
  ASSERT_EQ(labels.size(), 2u * 4 * 2);
  EXPECT_EQ(labels[0].text, "0");
  EXPECT_EQ(labels.back().text, "1");
  EXPECT_EQ(labels.back().x0, 3 * 32 + 16);
  EXPECT_EQ(labels.back().y0, 32 + 4);
  EXPECT_EQ(labels[labels.size() - 2].text, "3");
  EXPECT_EQ(labels[labels.size() - 2].x0, 3 * 32 + 4);
  for (const auto& o : labels) EXPECT_EQ(o.fontHeight, 16);
  EXPECT_EQ(ac.Of(RecordCanvas::kText).size(), 16u);

  // The clean copy is untouched.
  for (int y = 0; y < 64; ++y)
    EXPECT_EQ(0, std::memcmp(before.ScanLine(y), doc->images.TextureCopy.ScanLine(y), 128 * 4));
}

TEST(RefreshPreviewImage, SmallestGridHasNoLabels) {
  auto doc = NewGrid(2, 2);
  RecordCanvas bc(16, 16), ac(16, 16);
  RefreshPreviewImage(*doc, doc->grid, bc, ac);
  EXPECT_TRUE(bc.Of(RecordCanvas::kText).empty());
  EXPECT_EQ(bc.Of(RecordCanvas::kLine).size(), 8u);
}

// ---- Texture ----

TEST(SendPreviewTexture, BottomRowFirstInRedGreenBlueAlpha) {
  auto doc = NewGrid(3, 5);  // 32 x 64
  TextureImages& im = doc->images;
  for (int y = 0; y < 64; ++y)
    for (int x = 0; x < 32; ++x) {
      std::uint8_t* p = im.PreviewBitmap.Pixel(x, y);
      p[0] = static_cast<std::uint8_t>(x);      // blue
      p[1] = static_cast<std::uint8_t>(y);      // green
      p[2] = static_cast<std::uint8_t>(x + y);  // red
      p[3] = 1;
      im.PreviewAlpha.ScanLine(y)[x] = static_cast<std::uint8_t>(200 + (x + y) % 50);
    }
  PreviewTexture tex;
  SendPreviewTexture(*doc, tex);
  ASSERT_EQ(tex.width, 32);
  ASSERT_EQ(tex.height, 64);
  for (int r = 0; r < 64; ++r)
    for (int x = 0; x < 32; ++x) {
      const std::uint8_t* t = &tex.rgba[(static_cast<std::size_t>(63 - r) * 32 + x) * 4];
      ASSERT_EQ(t[0], x + r);
      ASSERT_EQ(t[1], r);
      ASSERT_EQ(t[2], x);
      ASSERT_EQ(t[3], 200 + (x + r) % 50);
    }
}

TEST(SendPreviewTexture, ImagesOfAnotherHeightLeaveItUnfilled) {
  auto doc = NewGrid(3, 5);
  doc->images.PreviewBitmap.Fill(9, 9, 9, 9);
  doc->images.PreviewAlpha.SetSize(32, 10);
  PreviewTexture tex;
  tex.rgba.assign(5, 77);
  SendPreviewTexture(*doc, tex);
  EXPECT_EQ(tex.width, 32);
  EXPECT_EQ(tex.height, 64);
  ASSERT_EQ(tex.rgba.size(), 32u * 64 * 4);
  for (std::uint8_t b : tex.rgba) ASSERT_EQ(b, 0);
}

}  // namespace
}  // namespace zolt
