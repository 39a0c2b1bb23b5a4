// The preview's renderer without a window: an offscreen context and a
// framebuffer object, plain arrays in, pixels read back. The unlit picture
// is the texture as it stands; the lit one is brighter where the surface (or
// the normal map) faces the light.
#include <QGuiApplication>
#include <QImage>
#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QOpenGLFramebufferObject>
#include <QTest>

#include <cmath>
#include <memory>

#include "normal_map.h"
#include "preview_renderer.h"

using zolt::PreviewTexture;
using zolt::app::PreviewRenderer;
using zolt::app::RenderMesh;
using zolt::app::RenderNormalMap;
using zolt::app::RenderView;

namespace {

constexpr int kSize = 64;

// Plain arrays of a mesh.
struct Arrays {
  std::vector<float> positions, texCoords, normals;
  std::vector<std::uint32_t> indices;
  RenderMesh View() const {
    return {positions.data(), texCoords.data(), normals.empty() ? nullptr : normals.data(), positions.size() / 3,
            indices.data(), indices.size()};
  }
};

// Two quads meeting in a ridge along x at y = 0: the upper one (y > 0)
// falls away from +y, facing (0, ny, nz) with ny > 0, the lower one faces
// (0, -ny, nz). Seen from +z both fill the square -1..1.
Arrays Ridge() {
  Arrays a;
  const float z0 = 0.0f, z1 = 0.5f;  // the ridge is nearer the camera
  a.positions = {-1, -1, z0, 1, -1, z0, 1, 0, z1, -1, 0, z1,  // lower
                 -1, 0, z1,  1, 0,  z1, 1, 1, z0, -1, 1, z0};  // upper
  a.texCoords = {0, 0, 1, 0, 1, 0.5f, 0, 0.5f, 0, 0.5f, 1, 0.5f, 1, 1, 0, 1};
  const float ny = 0.447f, nz = 0.894f;
  a.normals = {0, -ny, nz, 0, -ny, nz, 0, -ny, nz, 0, -ny, nz, 0, ny, nz, 0, ny, nz, 0, ny, nz, 0, ny, nz};
  a.indices = {0, 1, 2, 0, 2, 3, 4, 5, 6, 4, 6, 7};
  return a;
}

// The flat square -1..1 at z = 0 facing +z.
Arrays Flat() {
  Arrays a;
  a.positions = {-1, -1, 0, 1, -1, 0, 1, 1, 0, -1, 1, 0};
  a.texCoords = {0, 0, 1, 0, 1, 1, 0, 1};
  a.normals = {0, 0, 1, 0, 0, 1, 0, 0, 1, 0, 0, 1};
  a.indices = {0, 1, 2, 0, 2, 3};
  return a;
}

PreviewTexture Plain(std::uint8_t r, std::uint8_t g, std::uint8_t b) {
  PreviewTexture t;
  t.width = t.height = 4;
  for (int k = 0; k < 16; ++k) t.rgba.insert(t.rgba.end(), {r, g, b, 255});
  return t;
}

// An orthographic view of -1.2..1.2 from +z, the light above and in front.
RenderView FrontView(bool shaded) {
  RenderView v;
  v.viewProjection.ortho(-1.2f, 1.2f, -1.2f, 1.2f, -5.0f, 5.0f);
  v.shaded = shaded;
  v.toLight = QVector3D(0, 1, 1).normalized();
  return v;
}

int Grey(const QImage& img, int x, int y) { return qGray(img.pixel(x, y)); }

}  // namespace

class PreviewRendererTest : public QObject {
  Q_OBJECT
 private slots:
  void init();
  void cleanup();
  void unlitShowsTheTextureAsItStands();
  void shadedLightsTheSideFacingTheLight();
  void normalMapBendsTheLight_data();
  void normalMapBendsTheLight();

 private:
  QImage Draw(const Arrays& mesh, const PreviewTexture& tx, const RenderView& view,
              const zolt::NormalMap* map = nullptr);

  std::unique_ptr<QOpenGLContext> context_;
  std::unique_ptr<QOffscreenSurface> surface_;
  std::unique_ptr<QOpenGLFramebufferObject> fbo_;
  std::unique_ptr<PreviewRenderer> renderer_;
};

void PreviewRendererTest::init() {
  context_ = std::make_unique<QOpenGLContext>();
  QSurfaceFormat format;
  format.setDepthBufferSize(24);
  context_->setFormat(format);
  QVERIFY(context_->create());
  surface_ = std::make_unique<QOffscreenSurface>();
  surface_->setFormat(context_->format());
  surface_->create();
  QVERIFY(context_->makeCurrent(surface_.get()));
  QOpenGLFramebufferObjectFormat fboFormat;
  fboFormat.setAttachment(QOpenGLFramebufferObject::CombinedDepthStencil);
  fbo_ = std::make_unique<QOpenGLFramebufferObject>(QSize(kSize, kSize), fboFormat);
  QVERIFY(fbo_->isValid());
  renderer_ = std::make_unique<PreviewRenderer>();
  QCOMPARE(renderer_->Initialize(*context_), QString());
  QVERIFY(renderer_->Ready());
}

void PreviewRendererTest::cleanup() {
  if (renderer_) renderer_->Release(context_ && QOpenGLContext::currentContext() == context_.get());
  renderer_.reset();
  fbo_.reset();
  if (context_) context_->doneCurrent();
  surface_.reset();
  context_.reset();
}

QImage PreviewRendererTest::Draw(const Arrays& mesh, const PreviewTexture& tx, const RenderView& view,
                                 const zolt::NormalMap* map) {
  renderer_->SetMesh(mesh.View());
  renderer_->SetTexture(tx);
  std::vector<std::uint8_t> bottomUp;
  RenderNormalMap r;
  if (map != nullptr) {
    const std::size_t row = std::size_t(map->width) * 3;
    bottomUp.resize(map->rgb.size());
    for (int y = 0; y < map->height; ++y)
      std::copy_n(map->rgb.data() + (map->height - 1 - y) * row, row, bottomUp.data() + y * row);
    r = {map->width, map->height, bottomUp.data()};
  }
  renderer_->SetNormalMap(r);
  fbo_->bind();
  context_->functions()->glViewport(0, 0, kSize, kSize);
  renderer_->Render(view);
  QImage img = fbo_->toImage();
  fbo_->release();
  return img;
}

// Off: every covered pixel is the texel's colour, whatever the normals; the
// background is the pane's grey.
void PreviewRendererTest::unlitShowsTheTextureAsItStands() {
  const QImage img = Draw(Ridge(), Plain(200, 100, 50), FrontView(false));
  QCOMPARE(img.pixel(kSize / 2, kSize / 4), qRgb(200, 100, 50));
  QCOMPARE(img.pixel(kSize / 2, 3 * kSize / 4), qRgb(200, 100, 50));
  QCOMPARE(img.pixel(1, 1), qRgb(128, 128, 128));
}

// On: the upper half (image rows near the top) faces the light and is
// brighter than the lower half, each by Lambert's law plus the ambient term.
void PreviewRendererTest::shadedLightsTheSideFacingTheLight() {
  const QImage off = Draw(Ridge(), Plain(240, 240, 240), FrontView(false));
  const QImage on = Draw(Ridge(), Plain(240, 240, 240), FrontView(true));
  const int lit = Grey(on, kSize / 2, kSize / 4), shadowed = Grey(on, kSize / 2, 3 * kSize / 4);
  const QString seen = QString("lit %1, shadowed %2").arg(lit).arg(shadowed);
  // 240 (0.25 + 0.75 n . l) with n . l = (0.447 +- 0.894) / sqrt(2).
  const double dotLit = (0.447 + 0.894) / std::sqrt(2.0), dotShadowed = (0.894 - 0.447) / std::sqrt(2.0);
  QVERIFY2(std::abs(lit - 240 * (0.25 + 0.75 * dotLit)) <= 3, qPrintable(seen));
  QVERIFY2(std::abs(shadowed - 240 * (0.25 + 0.75 * dotShadowed)) <= 3, qPrintable(seen));
  QVERIFY(off != on);
}

// A flat square whose normal map leans every normal towards +y (green above
// 128) or -y: towards the light from above it is brighter than the square
// without a map, away from it darker.
void PreviewRendererTest::normalMapBendsTheLight_data() {
  QTest::addColumn<int>("green");
  QTest::addColumn<bool>("brighter");
  QTest::newRow("towards the light") << 218 << true;
  QTest::newRow("away from the light") << 38 << false;
}

void PreviewRendererTest::normalMapBendsTheLight() {
  QFETCH(int, green);
  QFETCH(bool, brighter);
  zolt::NormalMap map;
  map.width = map.height = 8;
  for (int k = 0; k < 64; ++k) map.rgb.insert(map.rgb.end(), {128, std::uint8_t(green), 218});
  const int plain = Grey(Draw(Flat(), Plain(255, 255, 255), FrontView(true)), kSize / 2, kSize / 2);
  const int bent = Grey(Draw(Flat(), Plain(255, 255, 255), FrontView(true), &map), kSize / 2, kSize / 2);
  QVERIFY2(brighter ? bent > plain + 20 : bent < plain - 20, qPrintable(QString("%1 vs %2").arg(bent).arg(plain)));
  // Unlit, the map changes nothing.
  QCOMPARE(Draw(Flat(), Plain(255, 255, 255), FrontView(false), &map).pixel(kSize / 2, kSize / 2),
           qRgb(255, 255, 255));
}

QTEST_MAIN(PreviewRendererTest)
#include "preview_renderer_test.moc"
