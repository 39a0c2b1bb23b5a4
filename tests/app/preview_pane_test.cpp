// The 3-D preview pane: what it draws (read back from its framebuffer), the
// wheel zoom, the orbit by mouse, the frame cube, and the pane without
// OpenGL.
#include <QApplication>
#include <QLabel>
#include <QMouseEvent>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTest>
#include <QVBoxLayout>
#include <QWheelEvent>
#include <QWindow>

#include <cmath>
#include <memory>
#include <numbers>

#include "preview_pane.h"

using zolt::PreviewMesh;
using zolt::PreviewTexture;
using zolt::app::FitPreviewTexture;
using zolt::app::GlMode;
using zolt::app::PreviewPane;

namespace {

const QColor kBackground(128, 128, 128);

// The square -s..s x -s..s in the plane z, texture coordinates 0..1 from the
// bottom-left corner.
PreviewMesh Quad(float s = 1.0f, float z = 0.0f) {
  PreviewMesh m;
  m.positions = {-s, -s, z, s, -s, z, s, s, z, -s, s, z};
  m.texCoords = {0, 0, 1, 0, 1, 1, 0, 1};
  m.normals = {0, 0, 1, 0, 0, 1, 0, 0, 1, 0, 0, 1};
  m.indices = {0, 1, 2, 0, 2, 3};
  return m;
}

// A texture of w x h texels, each given by texel(x, y) with y = 0 the bottom row.
template <class F>
PreviewTexture Texture(int w, int h, F texel) {
  PreviewTexture t;
  t.width = w;
  t.height = h;
  t.rgba.resize(std::size_t(w) * h * 4);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const QColor c = texel(x, y);
      std::uint8_t* p = t.rgba.data() + (std::size_t(y) * w + x) * 4;
      p[0] = std::uint8_t(c.red());
      p[1] = std::uint8_t(c.green());
      p[2] = std::uint8_t(c.blue());
      p[3] = std::uint8_t(c.alpha());
    }
  return t;
}

PreviewTexture Solid(QColor c, int w = 8, int h = 8) {
  return Texture(w, h, [c](int, int) { return c; });
}

bool Near(QColor a, QColor b, int tolerance = 0) {
  return std::abs(a.red() - b.red()) <= tolerance && std::abs(a.green() - b.green()) <= tolerance &&
         std::abs(a.blue() - b.blue()) <= tolerance;
}

QString Describe(QColor c) {
  return QStringLiteral("(%1, %2, %3)").arg(c.red()).arg(c.green()).arg(c.blue());
}

// Length of the run of non-background pixels along the middle row or column.
int Extent(const QImage& img, bool vertical) {
  int n = 0;
  const int len = vertical ? img.height() : img.width();
  for (int k = 0; k < len; ++k) {
    const QColor c = vertical ? img.pixelColor(img.width() / 2, k) : img.pixelColor(k, img.height() / 2);
    if (!Near(c, kBackground, 1)) ++n;
  }
  return n;
}

// The pane's OpenGL view: a native window of its own inside the pane. At
// most one exists at a time in these tests.
QWindow* PreviewWindow() {
  for (QWindow* w : QGuiApplication::allWindows())
    if (w->objectName() == QLatin1String("previewView")) return w;
  return nullptr;
}

// Counts the events of one type that reach a widget.
class EventCounter : public QObject {
 public:
  EventCounter(QObject* target, QEvent::Type type, int& count) : type_(type), count_(count) {
    target->installEventFilter(this);
  }
  bool eventFilter(QObject*, QEvent* e) override {
    if (e->type() == type_) ++count_;
    return false;
  }

 private:
  QEvent::Type type_;
  int& count_;
};

// A shown pane of the given size.
std::unique_ptr<PreviewPane> ShownPane(int w = 400, int h = 400, GlMode mode = GlMode::Auto) {
  auto pane = std::make_unique<PreviewPane>(nullptr, mode);
  pane->resize(w, h);
  pane->show();
  if (!QTest::qWaitForWindowExposed(pane.get())) return nullptr;
  return pane;
}

}  // namespace

class PreviewPaneTest : public QObject {
  Q_OBJECT
 private slots:
  void initTestCase();
  void fitTexture_data();
  void fitTexture();
  void texturedQuadShowsItsColours();
  void blending_data();
  void blending();
  void shadedLightsTheSideFacingTheLight();
  void largeTextureIsShown();
  void inconsistentMeshDrawsNothing();
  void wheelZoom_data();
  void wheelZoom();
  void wheelZoomIgnoresErrors();
  void longerFocalLengthNarrowsTheView();
  void frameCubeFillsMostOfThePane_data();
  void frameCubeFillsMostOfThePane();
  void frameCubeShowsOnlyItsInside();
  void mouseDragOrbits_data();
  void mouseDragOrbits();
  void dragChangesThePicture();
  void newContextUploadsAgain();
  void windowAroundStaysRaster();
  void withoutOpenGL_data();
  void withoutOpenGL();
  void openGLFailingAtInitShowsTheMessage();
};

void PreviewPaneTest::initTestCase() {
  QStandardPaths::setTestModeEnabled(true);
  qunsetenv("ZOLT_PREVIEW_GL");
  PreviewPane probe;
  QVERIFY2(probe.GlAvailable(), "no OpenGL context here: run under xvfb-run with Mesa");
}

// ---- texture fitting (no OpenGL) ------------------------------------------

void PreviewPaneTest::fitTexture_data() {
  QTest::addColumn<int>("w");
  QTest::addColumn<int>("h");
  QTest::addColumn<int>("maxSize");
  QTest::addColumn<int>("outW");
  QTest::addColumn<int>("outH");
  QTest::addColumn<QList<int>>("sourceColumns");  // source column of each output column
  QTest::addColumn<QList<int>>("sourceRows");
  QTest::newRow("fits") << 5 << 3 << 8 << 5 << 3 << QList<int>{0, 1, 2, 3, 4} << QList<int>{0, 1, 2};
  // Each side on its own: the texture coordinates do not care for its shape.
  QTest::newRow("halved width") << 8 << 4 << 4 << 4 << 4 << QList<int>{1, 3, 5, 7} << QList<int>{0, 1, 2, 3};
  QTest::newRow("odd width") << 5 << 1 << 2 << 2 << 1 << QList<int>{1, 3} << QList<int>{0};
  QTest::newRow("only height too big") << 2 << 9 << 3 << 2 << 3 << QList<int>{0, 1} << QList<int>{1, 4, 7};
}

void PreviewPaneTest::fitTexture() {
  QFETCH(int, w);
  QFETCH(int, h);
  QFETCH(int, maxSize);
  QFETCH(int, outW);
  QFETCH(int, outH);
  QFETCH(QList<int>, sourceColumns);
  QFETCH(QList<int>, sourceRows);
  // Each texel names its own place: red = column, green = row.
  const PreviewTexture src = Texture(w, h, [](int x, int y) { return QColor(x, y, 7, 255); });
  const PreviewTexture out = FitPreviewTexture(src, maxSize);
  QCOMPARE(out.width, outW);
  QCOMPARE(out.height, outH);
  QCOMPARE(out.rgba.size(), std::size_t(outW) * outH * 4);
  for (int y = 0; y < outH; ++y)
    for (int x = 0; x < outW; ++x) {
      const std::uint8_t* p = out.rgba.data() + (std::size_t(y) * outW + x) * 4;
      QCOMPARE(int(p[0]), sourceColumns[x]);
      QCOMPARE(int(p[1]), sourceRows[y]);
      QCOMPARE(int(p[2]), 7);
      QCOMPARE(int(p[3]), 255);
    }
}

// ---- what is drawn ----------------------------------------------------------

// Four texels, one per quadrant of the quad: row 0 is the bottom of the
// picture and column 0 its left; the colours arrive unlit, as they stand.
void PreviewPaneTest::texturedQuadShowsItsColours() {
  auto pane = ShownPane();
  QVERIFY(pane);
  const QColor bottomLeft(200, 40, 60), bottomRight(20, 180, 90), topLeft(30, 60, 220),
      topRight(250, 230, 10);
  pane->SetMesh(Quad());
  pane->SetTexture(Texture(2, 2, [&](int x, int y) {
    return y == 0 ? (x == 0 ? bottomLeft : bottomRight) : (x == 0 ? topLeft : topRight);
  }));
  const QImage img = pane->GrabFrame();
  QCOMPARE(img.size(), QSize(400, 400));
  struct Probe {
    int x, y;
    QColor expected;
  } probes[] = {
      {150, 250, bottomLeft}, {250, 250, bottomRight}, {150, 150, topLeft},
      {250, 150, topRight},   {5, 5, kBackground},     {395, 200, kBackground},
      {200, 395, kBackground},
  };
  for (const Probe& p : probes)
    QVERIFY2(Near(img.pixelColor(p.x, p.y), p.expected),
             qPrintable(QStringLiteral("at (%1, %2): %3, expected %4")
                            .arg(p.x).arg(p.y)
                            .arg(Describe(img.pixelColor(p.x, p.y)), Describe(p.expected))));
  QCOMPARE(pane->UploadedTextureSize(), QSize(2, 2));
}

// View > "Shaded": a ridge along x (the upper half tilted towards +y, the
// lower half towards -y) is brighter on its upper side, which faces the
// light from above; off, both sides show the texture as it stands; a normal
// map bent towards +y brightens the lower side too.
void PreviewPaneTest::shadedLightsTheSideFacingTheLight() {
  auto pane = ShownPane();
  QVERIFY(pane);
  PreviewMesh ridge;
  ridge.positions = {-1, -1, 0, 1, -1, 0, 1, 0, 0.5f, -1, 0, 0.5f, 1, 1, 0, -1, 1, 0};
  ridge.texCoords = {0, 0, 1, 0, 1, 0.5f, 0, 0.5f, 1, 1, 0, 1};
  ridge.indices = {0, 1, 2, 0, 2, 3, 3, 2, 4, 3, 4, 5};
  zolt::ComputeVertexNormals(ridge);
  pane->SetMesh(ridge);
  pane->SetTexture(Solid(QColor(230, 230, 230)));
  const QPoint upper(200, 135), lower(200, 265);
  const QImage off = pane->GrabFrame();
  QVERIFY(Near(off.pixelColor(upper), QColor(230, 230, 230)));
  QVERIFY(Near(off.pixelColor(lower), QColor(230, 230, 230)));
  QVERIFY(!pane->Shaded());
  pane->SetShaded(true);
  const QImage on = pane->GrabFrame();
  QVERIFY(on != off);
  const int lit = qGray(on.pixel(upper)), shadowed = qGray(on.pixel(lower));
  QVERIFY2(lit > shadowed + 30, qPrintable(QString("lit %1, shadowed %2").arg(lit).arg(shadowed)));
  zolt::NormalMap up;
  up.width = up.height = 4;
  for (int k = 0; k < 16; ++k) up.rgb.insert(up.rgb.end(), {128, 218, 218});
  pane->SetNormalMap(up);
  QVERIFY(pane->HasNormalMap());
  QVERIFY(qGray(pane->GrabFrame().pixel(lower)) > shadowed + 20);
  pane->ClearNormalMap();
  QCOMPARE(qGray(pane->GrabFrame().pixel(lower)), shadowed);
}

void PreviewPaneTest::blending_data() {
  QTest::addColumn<QColor>("texel");
  QTest::addColumn<QColor>("expected");
  QTest::newRow("opaque") << QColor(0, 0, 255, 255) << QColor(0, 0, 255);
  QTest::newRow("transparent") << QColor(255, 0, 0, 0) << kBackground;
  // 0.502 of the texel over 0.498 of the grey.
  QTest::newRow("half") << QColor(0, 0, 255, 128) << QColor(64, 64, 192);
}

void PreviewPaneTest::blending() {
  QFETCH(QColor, texel);
  QFETCH(QColor, expected);
  auto pane = ShownPane();
  QVERIFY(pane);
  pane->SetMesh(Quad());
  pane->SetTexture(Solid(texel));
  const QColor got = pane->GrabFrame().pixelColor(200, 200);
  QVERIFY2(Near(got, expected, 2), qPrintable(Describe(got)));
}

// 4096 x 4096, left half one colour, right half another: uploaded whole
// (the renderer offers more) and sampled to the texel.
void PreviewPaneTest::largeTextureIsShown() {
  auto pane = ShownPane();
  QVERIFY(pane);
  const QColor left(10, 200, 30), right(230, 20, 140);
  pane->SetMesh(Quad());
  pane->SetTexture(Texture(4096, 4096, [&](int x, int) { return x < 2048 ? left : right; }));
  const QImage img = pane->GrabFrame();
  QVERIFY(Near(img.pixelColor(190, 200), left));
  QVERIFY(Near(img.pixelColor(210, 200), right));
  QCOMPARE(pane->UploadedTextureSize(), QSize(4096, 4096));
}

void PreviewPaneTest::inconsistentMeshDrawsNothing() {
  auto pane = ShownPane();
  QVERIFY(pane);
  pane->SetTexture(Solid(Qt::red));
  PreviewMesh bad = Quad();
  bad.indices[4] = 4;  // past the four vertices
  pane->SetMesh(bad);
  QVERIFY(Near(pane->GrabFrame().pixelColor(200, 200), kBackground));
  PreviewMesh shortUV = Quad();
  shortUV.texCoords.pop_back();
  pane->SetMesh(shortUV);
  QVERIFY(Near(pane->GrabFrame().pixelColor(200, 200), kBackground));
  pane->SetMesh(Quad());
  QVERIFY(Near(pane->GrabFrame().pixelColor(200, 200), Qt::red));
}

// ---- wheel zoom -------------------------------------------------------------

void PreviewPaneTest::wheelZoom_data() {
  QTest::addColumn<int>("delta");
  QTest::addColumn<QList<double>>("focalLengths");  // after each of the turns
  QTest::addColumn<bool>("overView");  // sent to the OpenGL view inside, as the pointer's are
  QTest::newRow("in") << -120 << QList<double>{200 / 1.2, 200 / 1.44, 200 / 1.728, 100, 100}
                      << false;
  QTest::newRow("out") << 120 << QList<double>{240, 288, 345.6, 400, 400} << false;
  QTest::newRow("half notch") << -60 << QList<double>{200 / std::sqrt(1.2), 200 / 1.2} << false;
  QTest::newRow("in, over the view") << -120 << QList<double>{200 / 1.2, 200 / 1.44} << true;
  QTest::newRow("out, over the view") << 120 << QList<double>{240, 288} << true;
}

// Real wheel events over the pane, at the "PreView Pane Scale Factor" of 1.2.
// Those that reach the view inside come to the pane (where the window's own
// wheel handling sees them too).
void PreviewPaneTest::wheelZoom() {
  QFETCH(int, delta);
  QFETCH(QList<double>, focalLengths);
  QFETCH(bool, overView);
  auto pane = ShownPane();
  QVERIFY(pane);
  QWindow* view = PreviewWindow();
  QVERIFY(view);
  QCOMPARE(pane->FocalLength(), 200.0);
  pane->SetWheelScaleFactor(1.2);
  int seenByPane = 0;
  EventCounter counter(pane.get(), QEvent::Wheel, seenByPane);
  for (double expected : focalLengths) {
    const QPointF at(200, 200);
    QWheelEvent wheel(at, pane->mapToGlobal(at), QPoint(), QPoint(0, delta), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    if (overView)
      QApplication::sendEvent(view, &wheel);
    else
      QApplication::sendEvent(pane.get(), &wheel);
    QVERIFY2(std::abs(pane->FocalLength() - expected) < 1e-9,
             qPrintable(QString::number(pane->FocalLength(), 'g', 17)));
  }
  QCOMPARE(seenByPane, int(focalLengths.size()));
}

void PreviewPaneTest::wheelZoomIgnoresErrors() {
  PreviewPane pane(nullptr, GlMode::Refuse);
  pane.WheelZoom(60, -1.2);  // a negative factor has no square root
  QCOMPARE(pane.FocalLength(), 200.0);
  pane.SetFocalLength(std::nan(""));
  QCOMPARE(pane.FocalLength(), 200.0);
  pane.SetFocalLength(1e9);
  QCOMPARE(pane.FocalLength(), 400.0);
  pane.WheelZoom(-120 * 1000, 1.2);  // underflows towards 0, limited to 100
  QCOMPARE(pane.FocalLength(), 100.0);
}

// The quad spans 71 % of the pane at 200; at 100 half as much.
void PreviewPaneTest::longerFocalLengthNarrowsTheView() {
  auto pane = ShownPane();
  QVERIFY(pane);
  pane->SetMesh(Quad());
  pane->SetTexture(Solid(Qt::blue));
  const int at200 = Extent(pane->GrabFrame(), false);
  pane->SetFocalLength(100);
  const int at100 = Extent(pane->GrabFrame(), false);
  pane->SetFocalLength(400);
  const int at400 = Extent(pane->GrabFrame(), false);
  // 400 * (1 / 10) / (28 / f): 286 px at 200.
  QVERIFY2(std::abs(at200 - 286) <= 2, qPrintable(QString::number(at200)));
  QVERIFY2(std::abs(at100 - 143) <= 2, qPrintable(QString::number(at100)));
  QCOMPARE(at400, 400);  // the quad overflows the pane
}

// ---- the frame cube -----------------------------------------------------------

void PreviewPaneTest::frameCubeFillsMostOfThePane_data() {
  QTest::addColumn<QSize>("size");
  QTest::addColumn<bool>("alongHeight");  // the shorter side
  QTest::newRow("square") << QSize(600, 600) << true;
  QTest::newRow("wide") << QSize(600, 300) << true;
  QTest::newRow("tall") << QSize(300, 600) << false;
}

// At 200 the 2 x 2 x 2 cube's front outline (distance 9) spans
// (1 / 9) / (28 / 200) = 79 % of the shorter side, and fits the longer one.
void PreviewPaneTest::frameCubeFillsMostOfThePane() {
  QFETCH(QSize, size);
  QFETCH(bool, alongHeight);
  auto pane = ShownPane(size.width(), size.height());
  QVERIFY(pane);
  pane->SetFrameVisible(true);
  QVERIFY(pane->FrameVisible());
  const QImage img = pane->GrabFrame();
  const int shorter = std::min(size.width(), size.height());
  const int across = Extent(img, alongHeight);
  const int along = Extent(img, !alongHeight);
  QVERIFY2(std::abs(across - 0.794 * shorter) <= 3, qPrintable(QString::number(across)));
  QVERIFY2(std::abs(along - across) <= 3, qPrintable(QString::number(along)));
}

// Hidden, nothing; shown, the far walls tint the background; the walls
// between the camera and the mesh are not drawn, and the sizes stretch it.
void PreviewPaneTest::frameCubeShowsOnlyItsInside() {
  auto pane = ShownPane();
  QVERIFY(pane);
  QVERIFY(!pane->FrameVisible());
  QVERIFY(Near(pane->GrabFrame().pixelColor(200, 200), kBackground));
  pane->SetFrameVisible(true);
  const QColor wall = pane->GrabFrame().pixelColor(200, 200);
  QVERIFY2(!Near(wall, kBackground, 4), qPrintable(Describe(wall)));

  const QColor c(200, 40, 60);
  pane->SetMesh(Quad(0.5f));
  pane->SetTexture(Solid(c));
  QVERIFY(Near(pane->GrabFrame().pixelColor(200, 200), c));

  pane->SetMesh(PreviewMesh());
  pane->SetFrameSize(2, 1, 0.5);
  QImage img = pane->GrabFrame();
  // The front outline at distance 9.5: 2 / 9.5 and 1 / 9.5 of 0.14 each way.
  QVERIFY2(std::abs(Extent(img, true) - 400 * (1 / 9.5) / 0.14) <= 3,
           qPrintable(QString::number(Extent(img, true))));
  QCOMPARE(Extent(img, false), 400);
  pane->SetFrameVisible(false);
  QVERIFY(Near(pane->GrabFrame().pixelColor(200, 200), kBackground));
}

// ---- orbit ------------------------------------------------------------------------

void PreviewPaneTest::mouseDragOrbits_data() {
  QTest::addColumn<QPoint>("move");  // pointer movement while the left button is held
  QTest::addColumn<QVector3D>("camera");
  QTest::addColumn<QVector3D>("up");
  const float s30 = 5.0f, c30 = 10 * std::cos(std::numbers::pi_v<float> / 6);
  const float s20 = std::sin(std::numbers::pi_v<float> / 9), c20 = std::cos(std::numbers::pi_v<float> / 9);
  // Right by 30: a turn of -30 degrees, the camera goes left around the mesh.
  QTest::newRow("right") << QPoint(30, 0) << QVector3D(-s30, 0, c30) << QVector3D(0, 1, 0);
  QTest::newRow("left") << QPoint(-30, 0) << QVector3D(s30, 0, c30) << QVector3D(0, 1, 0);
  // Down by 20: a pitch of -20 degrees, the camera rises above the mesh.
  QTest::newRow("down") << QPoint(0, 20) << QVector3D(0, 10 * s20, 10 * c20)
                        << QVector3D(0, c20, -s20);
  QTest::newRow("none") << QPoint(0, 0) << QVector3D(0, 0, 10) << QVector3D(0, 1, 0);
}

// The events go to the OpenGL view inside the pane, as the pointer's would.
void PreviewPaneTest::mouseDragOrbits() {
  QFETCH(QPoint, move);
  QFETCH(QVector3D, camera);
  QFETCH(QVector3D, up);
  auto pane = ShownPane();
  QVERIFY(pane);
  QWindow* view = PreviewWindow();
  QVERIFY(view);
  QTRY_VERIFY(view->isExposed());
  QCOMPARE(view->size(), pane->size());
  QCOMPARE(pane->CameraPosition(), QVector3D(0, 0, 10));
  const QPoint start(200, 200);
  // A move without a button does nothing.
  QTest::mouseMove(view, start + QPoint(50, 50));
  QMouseEvent hover(QEvent::MouseMove, QPointF(start + QPoint(40, 10)), view->mapToGlobal(QPointF(start)),
                    Qt::NoButton, Qt::NoButton, Qt::NoModifier);
  QApplication::sendEvent(view, &hover);
  QCOMPARE(pane->CameraPosition(), QVector3D(0, 0, 10));

  QTest::mousePress(view, Qt::LeftButton, Qt::NoModifier, start);
  // In two steps: each orbits by its own part of the movement.
  for (const QPoint& at : {start + move / 2, start + move}) {
    QMouseEvent drag(QEvent::MouseMove, QPointF(at), view->mapToGlobal(QPointF(at)), Qt::NoButton,
                     Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(view, &drag);
  }
  QTest::mouseRelease(view, Qt::LeftButton, Qt::NoModifier, start + move);
  // The click gave the pane the keyboard, as a click on the pane does.
  QCOMPARE(pane->focusWidget(), pane.get());
  const QVector3D p = pane->CameraPosition(), u = pane->CameraUp();
  QVERIFY2((p - camera).length() < 1e-4f,
           qPrintable(QStringLiteral("%1 %2 %3").arg(p.x()).arg(p.y()).arg(p.z())));
  QVERIFY2((u - up).length() < 1e-5f,
           qPrintable(QStringLiteral("%1 %2 %3").arg(u.x()).arg(u.y()).arg(u.z())));
}

// Turning 90 degrees puts the quad edge-on: the colour is gone from the
// centre; another 90 shows its back (drawn too, mirrored).
void PreviewPaneTest::dragChangesThePicture() {
  auto pane = ShownPane();
  QVERIFY(pane);
  const QColor left(200, 40, 60), right(20, 180, 90);
  pane->SetMesh(Quad());
  pane->SetTexture(Texture(2, 1, [&](int x, int) { return x == 0 ? left : right; }));
  QVERIFY(Near(pane->GrabFrame().pixelColor(150, 200), left));
  pane->Orbit(0, 90);
  const QImage side = pane->GrabFrame();
  QVERIFY(Near(side.pixelColor(150, 200), kBackground));
  QVERIFY(Near(side.pixelColor(250, 200), kBackground));
  pane->Orbit(0, 90);
  const QImage back = pane->GrabFrame();
  QVERIFY(Near(back.pixelColor(150, 200), right));
  QVERIFY(Near(back.pixelColor(250, 200), left));
  pane->ResetCamera();
  QCOMPARE(pane->CameraPosition(), QVector3D(0, 0, 10));
}

// Moved into another window, the view gets a new context; the mesh and the
// texture are uploaded into it again.
void PreviewPaneTest::newContextUploadsAgain() {
  QWidget first, second;
  first.resize(400, 400);
  second.resize(400, 400);
  auto* pane = new PreviewPane(&first);
  pane->resize(400, 400);
  first.show();
  QVERIFY(QTest::qWaitForWindowExposed(&first));
  const QColor c(30, 60, 220);
  pane->SetMesh(Quad());
  pane->SetTexture(Solid(c));
  QVERIFY(Near(pane->GrabFrame().pixelColor(200, 200), c));
  pane->setParent(&second);
  pane->show();
  second.show();
  QVERIFY(QTest::qWaitForWindowExposed(&second));
  QVERIFY(pane->GlAvailable());
  QVERIFY(Near(pane->GrabFrame().pixelColor(200, 200), c));
}

// The pane draws in a native window of its own: the window that holds it
// is still painted and flushed without OpenGL, and the pane still shows its
// picture.
void PreviewPaneTest::windowAroundStaysRaster() {
  QWidget top;
  auto* layout = new QVBoxLayout(&top);
  auto* label = new QLabel(QStringLiteral("beside the preview"), &top);
  auto* pane = new PreviewPane(&top);
  pane->setFixedSize(300, 300);
  layout->addWidget(label);
  layout->addWidget(pane);
  top.show();
  QVERIFY(QTest::qWaitForWindowExposed(&top));
  QVERIFY(pane->GlAvailable());
  QCOMPARE(top.windowHandle()->surfaceType(), QSurface::RasterSurface);
  QWindow* view = PreviewWindow();
  QVERIFY(view);
  QCOMPARE(view->surfaceType(), QSurface::OpenGLSurface);
  QTRY_VERIFY(view->isExposed());
  const QColor c(20, 180, 90);
  pane->SetMesh(Quad());
  pane->SetTexture(Solid(c));
  const QImage img = pane->GrabFrame();
  QCOMPARE(img.size(), QSize(300, 300));
  QVERIFY(Near(img.pixelColor(150, 150), c));
  QVERIFY(Near(img.pixelColor(5, 5), kBackground));
  // The view asks for frames of its own and delivers them to the screen.
  QSignalSpy swapped(pane, &PreviewPane::frameSwapped);
  pane->Orbit(0, 10);
  QVERIFY(swapped.wait());
}

// ---- without OpenGL -----------------------------------------------------------

void PreviewPaneTest::withoutOpenGL_data() {
  QTest::addColumn<bool>("byEnvironment");
  QTest::newRow("refused by the caller") << false;
  QTest::newRow("ZOLT_PREVIEW_GL=off") << true;
}

// The pane shows its one line; every call and every event is harmless.
void PreviewPaneTest::withoutOpenGL() {
  QFETCH(bool, byEnvironment);
  if (byEnvironment) qputenv("ZOLT_PREVIEW_GL", "off");
  auto pane = ShownPane(300, 200, byEnvironment ? GlMode::Auto : GlMode::Refuse);
  qunsetenv("ZOLT_PREVIEW_GL");
  QVERIFY(pane);
  QVERIFY(!pane->GlAvailable());
  QVERIFY(!PreviewWindow());
  auto* label = pane->findChild<QLabel*>();
  QVERIFY(label && label->isVisible());
  QCOMPARE(label->text(), pane->UnavailableText());
  QVERIFY(!label->text().contains('\n'));

  pane->SetMesh(Quad());
  pane->SetTexture(Solid(Qt::red, 4096, 4096));
  pane->SetFrameSize(2, 2, 2);
  pane->SetFrameVisible(true);
  pane->Orbit(10, 20);
  QVERIFY((pane->CameraPosition() - QVector3D(0, 0, 10)).length() > 1);
  pane->WheelZoom(-120, 1.2);
  QVERIFY(std::abs(pane->FocalLength() - 200 / 1.2) < 1e-9);
  QTest::mousePress(pane.get(), Qt::LeftButton, Qt::NoModifier, QPoint(10, 10));
  QTest::mouseMove(pane.get(), QPoint(40, 30));
  QTest::mouseRelease(pane.get(), Qt::LeftButton, Qt::NoModifier, QPoint(40, 30));
  const QImage img = pane->GrabFrame();
  QCOMPARE(img.size(), QSize(300, 200));
  QCOMPARE(pane->UploadedTextureSize(), QSize());
}

// A context that the view's initialisation refuses: the pane switches to its
// message and says why, once.
void PreviewPaneTest::openGLFailingAtInitShowsTheMessage() {
  auto pane = std::make_unique<PreviewPane>(nullptr, GlMode::FailAtInit);
  QSignalSpy failed(pane.get(), &PreviewPane::glFailed);
  QVERIFY(pane->GlAvailable());  // not known before the view is first shown
  pane->resize(300, 200);
  pane->show();
  QVERIFY(QTest::qWaitForWindowExposed(pane.get()));
  QTRY_VERIFY(!pane->GlAvailable());
  QCOMPARE(failed.count(), 1);
  QTRY_VERIFY(!PreviewWindow());
  auto* label = pane->findChild<QLabel*>();
  QVERIFY(label && label->isVisible());
  QCOMPARE(label->text(), pane->UnavailableText());
  pane->SetMesh(Quad());
  pane->SetTexture(Solid(Qt::red));
  pane->Orbit(5, 5);
  QCOMPARE(pane->GrabFrame().size(), QSize(300, 200));
}

QTEST_MAIN(PreviewPaneTest)
#include "preview_pane_test.moc"
