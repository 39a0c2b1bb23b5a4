// The README's picture of a low level of detail lit with and without its
// normal map, side by side: a Plane of 64 x 64 cells from a picture, its
// Second Life "Low" level, the map baked onto that level, both drawn by the
// preview's renderer in an offscreen context.
//
// Usage: zolt_normal_map_pictures OUT.png PICTURE
#include <QGuiApplication>
#include <QImage>
#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QOpenGLFramebufferObject>
#include <QPainter>

#include <cstdio>
#include <exception>

#include "lod_mesh.h"
#include "mesh_levels.h"
#include "normal_map.h"
#include "preview_renderer.h"
#include "project_operations.h"

namespace {

using namespace zolt;

constexpr int kSide = 480;  // each half of the picture

// The texture picture (TextureBitmap, B G R A, row 0 at the top) as the renderer
// takes it.
PreviewTexture TextureOf(const Bitmap& tx) {
  PreviewTexture t;
  t.width = tx.Width();
  t.height = tx.Height();
  t.rgba.resize(std::size_t(t.width) * t.height * 4);
  for (int y = 0; y < t.height; ++y) {
    const std::uint8_t* s = tx.ScanLine(y);
    std::uint8_t* d = t.rgba.data() + std::size_t(t.height - 1 - y) * t.width * 4;
    for (int x = 0; x < t.width; ++x) {
      d[4 * x] = s[4 * x + 2];
      d[4 * x + 1] = s[4 * x + 1];
      d[4 * x + 2] = s[4 * x];
      d[4 * x + 3] = 255;
    }
  }
  return t;
}

int Run(const char* out, const char* picture) {
  auto doc = NewDocument();
  ProjectOperations ops(*doc, {false, true});
  ops.NewProject(ntPlane1, 65, 65);
  ops.LoadBasePicture(picture);
  doc->settings.OverallThickness = 0.05;
  doc->settings.ReliefHeight = 0.35;
  ops.ThicknessChanged();
  ops.UpdateTexture();

  LevelBuilder levels(doc->grid, LevelOptionsFor(*doc));
  LodMesh low;
  levels.Build(1, low);
  const BakeMesh mesh = BakeMeshOf(low);
  const NormalMapSize size = ProjectNormalMapSize(*doc);
  const NormalMap map = BakeNormalMap(mesh, ProjectDetail(*doc, doc->grid, true), size.width, size.height);
  std::vector<std::uint8_t> bottomUp(map.rgb.size());
  const std::size_t row = std::size_t(map.width) * 3;
  for (int y = 0; y < map.height; ++y)
    std::copy_n(map.rgb.data() + std::size_t(map.height - 1 - y) * row, row, bottomUp.data() + y * row);

  QOpenGLContext context;
  QSurfaceFormat format;
  format.setDepthBufferSize(24);
  context.setFormat(format);
  if (!context.create()) return std::fprintf(stderr, "no OpenGL context\n"), 1;
  QOffscreenSurface surface;
  surface.setFormat(context.format());
  surface.create();
  if (!context.makeCurrent(&surface)) return std::fprintf(stderr, "the OpenGL context cannot be used\n"), 1;
  QOpenGLFramebufferObjectFormat fboFormat;
  fboFormat.setAttachment(QOpenGLFramebufferObject::CombinedDepthStencil);
  fboFormat.setSamples(4);
  QOpenGLFramebufferObject fbo(QSize(kSide, kSide), fboFormat);
  app::PreviewRenderer renderer;
  const QString reason = renderer.Initialize(context);
  if (!reason.isEmpty()) return std::fprintf(stderr, "%s\n", qPrintable(reason)), 1;
  renderer.SetMesh({mesh.positions.data(), mesh.texCoords.data(), mesh.normals.data(), mesh.positions.size() / 3,
                    mesh.indices.data(), mesh.indices.size()});
  renderer.SetTexture(TextureOf(doc->images.TextureBitmap));

  // A Plane's relief rises along +x, its picture's up is +z: seen from the
  // front and a little to the side, the light from above and in front,
  // grazing enough to bring out the relief.
  app::RenderView view;
  view.viewProjection.perspective(19.0f, 1.0f, 0.1f, 50.0f);
  view.viewProjection.lookAt(QVector3D(7.0f, -2.0f, 1.5f), QVector3D(0, 0, 0), QVector3D(0, 0, 1));
  view.shaded = true;
  view.toLight = QVector3D(0.6f, -0.3f, 0.75f).normalized();
  view.ambient = 0.2f;

  QImage sheet(2 * kSide, kSide, QImage::Format_RGB32);
  QPainter painter(&sheet);
  for (int k = 0; k < 2; ++k) {
    if (k == 0)
      renderer.SetNormalMap({});
    else
      renderer.SetNormalMap({map.width, map.height, bottomUp.data()});
    fbo.bind();
    context.functions()->glViewport(0, 0, kSide, kSide);
    renderer.Render(view);
    painter.drawImage(k * kSide, 0, fbo.toImage());
    fbo.release();
  }
  painter.setPen(Qt::white);
  painter.setFont(QFont(QStringLiteral("DejaVu Sans"), 13));
  const int tris = int(mesh.indices.size() / 3);
  painter.drawText(12, 26, QStringLiteral("Low level, %1 triangles, lit").arg(tris));
  painter.drawText(kSide + 12, 26, QStringLiteral("The same with its normal map (%1 x %2)").arg(map.width).arg(map.height));
  painter.end();
  renderer.Release(true);
  context.doneCurrent();
  if (!sheet.save(QString::fromLocal8Bit(out))) return std::fprintf(stderr, "cannot write %s\n", out), 1;
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  QGuiApplication app(argc, argv);
  if (argc != 3) {
    std::fprintf(stderr, "usage: zolt_normal_map_pictures OUT.png PICTURE\n");
    return 2;
  }
  try {
    return Run(argv[1], argv[2]);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "zolt_normal_map_pictures: %s\n", e.what());
    return 1;
  }
}
