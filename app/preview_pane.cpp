#include "preview_pane.h"

#include <QApplication>
#include <QLabel>
#include <QMatrix4x4>
#include <QMouseEvent>
#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QOpenGLFramebufferObject>
#include <QOpenGLFunctions>
#include <QPlatformSurfaceEvent>
#include <QStackedLayout>
#include <QWheelEvent>
#include <QWindow>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <numbers>

#ifdef __GLIBC__
#include <malloc.h>
#endif

namespace zolt::app {

namespace {

constexpr float kNearPlane = 0.05f;
constexpr float kBackground = 128.0f / 255.0f;  // grey, as the renderer clears

bool MeshIsConsistent(const PreviewMesh& m) {
  if (m.positions.size() % 3 != 0 || m.indices.size() % 3 != 0) return false;
  const std::size_t n = m.positions.size() / 3;
  if (m.texCoords.size() != 2 * n) return false;
  return std::all_of(m.indices.begin(), m.indices.end(),
                     [n](std::uint32_t i) { return i < n; });
}

// Can this process make an OpenGL 2.0 (or ES 2) context at all? Asked before
// any OpenGL widget exists, so a window without OpenGL stays a plain window.
QString ProbeOpenGL() {
  QOpenGLContext ctx;
  if (!ctx.create()) return QStringLiteral("no OpenGL context could be made");
  QOffscreenSurface surface;
  surface.setFormat(ctx.format());
  surface.create();
  if (!surface.isValid() || !ctx.makeCurrent(&surface))
    return QStringLiteral("the OpenGL context cannot be used");
  const int major = ctx.format().majorVersion();
  ctx.doneCurrent();
  if (major < 2) return QStringLiteral("OpenGL %1 is older than 2.0").arg(major);
  return {};
}

}  // namespace

// The OpenGL view inside the pane: a native window of its own with its own
// context, set into the pane by a window container, so that the rest of the
// window is painted and flushed without OpenGL. It draws the pane's scene
// state and passes the mouse and the wheel on to the pane, as if the pane
// itself had been pointed at.
class PreviewGlWindow : public QWindow, protected QOpenGLFunctions {
 public:
  PreviewGlWindow(PreviewPane& owner, bool failAtInit) : owner_(owner), failAtInit_(failAtInit) {
    setObjectName(QStringLiteral("previewView"));
    setSurfaceType(QSurface::OpenGLSurface);
    QSurfaceFormat format = QSurfaceFormat::defaultFormat();
    format.setDepthBufferSize(24);
    setFormat(format);
    // Clicks leave the keyboard with the widgets (the pane takes the focus).
    setFlag(Qt::WindowDoesNotAcceptFocus);
  }
  ~PreviewGlWindow() override { Cleanup(); }

  void RequestFrame() {
    if (isExposed()) requestUpdate();
  }
  // The scene drawn now into a picture of the window's size.
  QImage Grab();
  // Frees the OpenGL resources and the context (all made again when needed).
  void Cleanup();

 protected:
  void exposeEvent(QExposeEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  bool event(QEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override { PassOn(event); }
  void mouseReleaseEvent(QMouseEvent* event) override { PassOn(event); }
  void mouseDoubleClickEvent(QMouseEvent* event) override { PassOn(event); }
  void mouseMoveEvent(QMouseEvent* event) override { PassOn(event); }
  void wheelEvent(QWheelEvent* event) override;

 private:
  bool MakeCurrent();
  void initializeGL();
  void paintGL();
  void Render();
  void PassOn(QMouseEvent* event);
  void Fail(const QString& reason);
  void UploadMesh();
  void UploadTexture();
  void UploadNormalMap();
  QMatrix4x4 ViewProjection() const;

  PreviewPane& owner_;
  bool failAtInit_;
  bool initialized_ = false;  // initializeGL ran in the current context
  bool ready_ = false;
  std::unique_ptr<QOpenGLContext> context_;
  std::unique_ptr<QOffscreenSurface> offscreen_;  // while the window has no native window
  PreviewRenderer renderer_;
};

// The context made current on the window, or on an offscreen surface while
// the window has no native window yet; made (and initialised) first if needed.
bool PreviewGlWindow::MakeCurrent() {
  if (!context_) {
    context_ = std::make_unique<QOpenGLContext>();
    context_->setFormat(format());
    if (!context_->create()) {
      context_.reset();
      Fail(QStringLiteral("no OpenGL context could be made"));
      return false;
    }
    initialized_ = false;
  }
  QSurface* surface = this;
  if (!handle()) {
    if (!offscreen_) {
      offscreen_ = std::make_unique<QOffscreenSurface>();
      offscreen_->setFormat(context_->format());
      offscreen_->create();
    }
    surface = offscreen_.get();
  }
  if (!context_->makeCurrent(surface)) {
    Fail(QStringLiteral("the OpenGL context cannot be used"));
    return false;
  }
  if (!initialized_) {
    initialized_ = true;
    initializeGL();
  }
  return true;
}

void PreviewGlWindow::exposeEvent(QExposeEvent*) {
  if (isExposed()) Render();
}

void PreviewGlWindow::resizeEvent(QResizeEvent*) {
  RequestFrame();
}

bool PreviewGlWindow::event(QEvent* event) {
  switch (event->type()) {
    case QEvent::UpdateRequest:
      Render();
      return true;
    case QEvent::PlatformSurface:
      // The native window goes (the container is deleted, or the window is
      // made again elsewhere): free what lives in its context while it can
      // still be made current.
      if (static_cast<QPlatformSurfaceEvent*>(event)->surfaceEventType() ==
          QPlatformSurfaceEvent::SurfaceAboutToBeDestroyed)
        Cleanup();
      break;
    default: break;
  }
  return QWindow::event(event);
}

void PreviewGlWindow::PassOn(QMouseEvent* event) {
  // A click gives the pane the keyboard, as a click on a widget does (Qt
  // does that only for the events of the window system, not for this copy).
  if (event->type() == QEvent::MouseButtonPress && (owner_.focusPolicy() & Qt::ClickFocus))
    owner_.setFocus(Qt::MouseFocusReason);
  QMouseEvent copy(event->type(), event->position(), event->scenePosition(), event->globalPosition(),
                   event->button(), event->buttons(), event->modifiers(), event->pointingDevice());
  QApplication::sendEvent(&owner_, &copy);
  event->setAccepted(copy.isAccepted());
}

void PreviewGlWindow::wheelEvent(QWheelEvent* event) {
  QWheelEvent copy(event->position(), event->globalPosition(), event->pixelDelta(),
                   event->angleDelta(), event->buttons(), event->modifiers(), event->phase(),
                   event->inverted(), event->source(), event->pointingDevice());
  QApplication::sendEvent(&owner_, &copy);
  event->setAccepted(copy.isAccepted());
}

void PreviewGlWindow::Render() {
  if (!isExposed() || !MakeCurrent()) return;
  const qreal dpr = devicePixelRatio();
  glBindFramebuffer(GL_FRAMEBUFFER, context_->defaultFramebufferObject());
  glViewport(0, 0, int(width() * dpr), int(height() * dpr));
  paintGL();
  context_->swapBuffers(this);
  emit owner_.frameSwapped();
}

QImage PreviewGlWindow::Grab() {
  const qreal dpr = devicePixelRatio();
  const QSize size(std::max(1, int(width() * dpr)), std::max(1, int(height() * dpr)));
  if (!MakeCurrent()) return {};
  QOpenGLFramebufferObjectFormat fboFormat;
  fboFormat.setAttachment(QOpenGLFramebufferObject::CombinedDepthStencil);
  QOpenGLFramebufferObject fbo(size, fboFormat);
  if (!fbo.isValid() || !fbo.bind()) return {};
  glViewport(0, 0, size.width(), size.height());
  paintGL();
  QImage img = fbo.toImage();
  fbo.release();
  img.setDevicePixelRatio(dpr);
  return img;
}

void PreviewGlWindow::Fail(const QString& reason) {
  ready_ = false;
  // The pane replaces this view; not from inside its own initialisation.
  QMetaObject::invokeMethod(
      &owner_, [o = &owner_, reason] { o->ShowUnavailable(reason); }, Qt::QueuedConnection);
}

void PreviewGlWindow::initializeGL() {
  // The context is a new one: everything is uploaded into it again.
  initializeOpenGLFunctions();
  ready_ = false;
  owner_.meshDirty_ = true;
  owner_.textureDirty_ = true;
  owner_.normalMapDirty_ = true;

  if (failAtInit_) return Fail(QStringLiteral("OpenGL was refused for this pane"));
  const QString reason = renderer_.Initialize(*context_);
  if (!reason.isEmpty()) return Fail(reason);
  ready_ = true;
}

void PreviewGlWindow::Cleanup() {
  if (!context_) return;
  bool current = false;
  if (initialized_) {
    QSurface* surface = handle() ? static_cast<QSurface*>(this) : offscreen_.get();
    current = surface && context_->makeCurrent(surface);
  }
  // Without a current context the objects go with the context.
  renderer_.Release(current);
  if (current) context_->doneCurrent();
  ready_ = false;
  initialized_ = false;
  context_.reset();
  owner_.uploadedTextureSize_ = {};
  owner_.meshDirty_ = true;
  owner_.textureDirty_ = true;
  owner_.normalMapDirty_ = true;
}

void PreviewGlWindow::UploadMesh() {
  const PreviewMesh& m = owner_.mesh_;
  RenderMesh r;
  r.positions = m.positions.data();
  r.texCoords = m.texCoords.data();
  r.normals = m.normals.size() == m.positions.size() ? m.normals.data() : nullptr;
  r.vertexCount = m.positions.size() / 3;
  r.indices = m.indices.data();
  r.indexCount = m.indices.size();
  renderer_.SetMesh(r);
  owner_.meshDirty_ = false;
}

void PreviewGlWindow::UploadTexture() {
  owner_.uploadedTextureSize_ = renderer_.SetTexture(owner_.texture_);
  owner_.textureDirty_ = false;
}

void PreviewGlWindow::UploadNormalMap() {
  const PreviewNormalMap& n = owner_.normalMap_;
  RenderNormalMap r;
  if (n.rgb.size() == std::size_t(n.width) * std::size_t(n.height) * 3) {
    r.width = n.width;
    r.height = n.height;
    r.rgb = n.rgb.data();
  }
  renderer_.SetNormalMap(r);
  owner_.normalMapDirty_ = false;
}

// Perspective of a 56 mm square film: the shorter side of the pane sees
// 2 atan(28 / focalLength).
QMatrix4x4 PreviewGlWindow::ViewProjection() const {
  const double w = std::max(1, width()), h = std::max(1, height());
  double tanHalf = (PreviewPane::kFilmSize / 2) / owner_.focalLength_;
  if (w < h) tanHalf *= h / w;  // the film spans the width: stretch the height
  const float fovY = float(2 * std::atan(tanHalf) * 180.0 / std::numbers::pi);
  QMatrix4x4 m;
  m.perspective(fovY, float(w / h), kNearPlane, float(PreviewPane::kDepthOfView));
  m.lookAt(owner_.CameraPosition(), QVector3D(0, 0, 0), owner_.CameraUp());
  return m;
}

void PreviewGlWindow::paintGL() {
  if (!ready_) {
    glClearColor(kBackground, kBackground, kBackground, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    return;
  }
  if (owner_.meshDirty_) UploadMesh();
  if (owner_.textureDirty_) UploadTexture();
  if (owner_.normalMapDirty_) UploadNormalMap();
  RenderView view;
  view.viewProjection = ViewProjection();
  view.placement = owner_.placement_;
  view.shaded = owner_.shaded_;
  view.toLight = owner_.LightDirection();
  view.frameVisible = owner_.frameVisible_;
  view.frameSize = QVector3D(float(owner_.frameX_), float(owner_.frameY_), float(owner_.frameZ_));
  renderer_.Render(view);
}

// ---------------------------------------------------------------------------

PreviewPane::PreviewPane(QWidget* parent, GlMode mode) : QWidget(parent) {
  setFocusPolicy(Qt::ClickFocus);
  stack_ = new QStackedLayout(this);
  stack_->setContentsMargins(0, 0, 0, 0);
  message_ = new QLabel(this);
  message_->setAlignment(Qt::AlignCenter);
  message_->setAutoFillBackground(true);
  stack_->addWidget(message_);

  const char* env = std::getenv("ZOLT_PREVIEW_GL");
  if (env && QByteArray(env).toLower() == "off") mode = GlMode::Refuse;
  QString reason;
  if (mode == GlMode::Refuse)
    reason = QStringLiteral("OpenGL is switched off for the preview");
  else
    reason = ProbeOpenGL();
  if (!reason.isEmpty()) {
    ShowUnavailable(reason);
    return;
  }
#ifdef __GLIBC__
  // Mesa's software renderer mallocs its scratch memory afresh for every
  // frame. Drawing into a window of its own, glibc handed the top of the heap
  // back to the system at each free and the next frame faulted it all in
  // again: a third of a frame's CPU time, the frame rate halved. Up to 64 MiB
  // is kept at the top of the heap instead.
  mallopt(M_TOP_PAD, 64 << 20);
#endif
  view_ = new PreviewGlWindow(*this, mode == GlMode::FailAtInit);
  container_ = QWidget::createWindowContainer(view_, this);
  container_->setFocusPolicy(Qt::NoFocus);
  stack_->addWidget(container_);
  stack_->setCurrentWidget(container_);
  glAvailable_ = true;
}

PreviewPane::~PreviewPane() {
  // The container takes the view with it; the view frees its OpenGL
  // resources first, while its native window and this pane's scene state
  // still exist.
  if (view_) view_->Cleanup();
  delete container_;
  view_ = nullptr;
  container_ = nullptr;
}

QString PreviewPane::UnavailableText() const {
  return QStringLiteral("No 3-D preview: OpenGL 2.0 is not available here.");
}

void PreviewPane::ShowUnavailable(const QString& reason) {
  glAvailable_ = false;
  failReason_ = reason;
  message_->setText(UnavailableText());
  message_->setToolTip(reason);
  stack_->setCurrentWidget(message_);
  if (view_) {
    // Freed now, while this pane exists for certain; the container (and the
    // view with it) goes later.
    view_->Cleanup();
    QWidget* c = container_;
    view_ = nullptr;
    container_ = nullptr;
    c->hide();
    c->deleteLater();
    emit glFailed(reason);
  }
}

void PreviewPane::RequestPaint() {
  if (view_) view_->RequestFrame();
}

void PreviewPane::SetMesh(const PreviewMesh& mesh) {
  SetMesh(PreviewMesh(mesh));
}

void PreviewPane::SetMesh(PreviewMesh&& mesh) {
  if (MeshIsConsistent(mesh))
    mesh_ = std::move(mesh);
  else
    mesh_ = {};
  meshDirty_ = true;
  RequestPaint();
}

void PreviewPane::SetTexture(const PreviewTexture& texture) {
  SetTexture(PreviewTexture(texture));
}

void PreviewPane::SetTexture(PreviewTexture&& texture) {
  texture_ = std::move(texture);
  textureDirty_ = true;
  RequestPaint();
}

void PreviewPane::SwapTexture(PreviewTexture& texture) {
  std::swap(texture_, texture);
  textureDirty_ = true;
  RequestPaint();
}

void PreviewPane::SetFrameSize(double x, double y, double z) {
  frameX_ = x;
  frameY_ = y;
  frameZ_ = z;
  RequestPaint();
}

void PreviewPane::SetFrameVisible(bool visible) {
  frameVisible_ = visible;
  RequestPaint();
}

void PreviewPane::SetFocalLength(double focalLength) {
  if (std::isnan(focalLength)) return;
  focalLength_ = std::clamp(focalLength, kMinFocalLength, kMaxFocalLength);
  RequestPaint();
}

void PreviewPane::WheelZoom(int delta, double scaleFactor) {
  const double f = focalLength_ * std::pow(scaleFactor, delta / 120.0);
  if (std::isnan(f)) return;
  SetFocalLength(f);
}

void PreviewPane::Orbit(double pitchDeg, double turnDeg) {
  if (!std::isfinite(pitchDeg) || !std::isfinite(turnDeg)) return;
  orientation_ = (orientation_ * QQuaternion::fromAxisAndAngle(1, 0, 0, float(pitchDeg)) *
                  QQuaternion::fromAxisAndAngle(0, 1, 0, float(turnDeg)))
                     .normalized();
  RequestPaint();
}

void PreviewPane::SetObjectPlacement(const QMatrix4x4& m) {
  placement_ = m;
  RequestPaint();
}

void PreviewPane::ResetCamera() {
  orientation_ = QQuaternion();
  RequestPaint();
}

QVector3D PreviewPane::CameraPosition() const {
  return orientation_.rotatedVector(QVector3D(0, 0, float(kCameraDistance)));
}

QVector3D PreviewPane::CameraUp() const {
  return orientation_.rotatedVector(QVector3D(0, 1, 0));
}

void PreviewPane::SetShaded(bool shaded) {
  shaded_ = shaded;
  RequestPaint();
}

void PreviewPane::SetNormalMap(const zolt::NormalMap& map) {
  normalMap_.width = map.width;
  normalMap_.height = map.height;
  normalMap_.rgb.resize(map.rgb.size());
  const std::size_t row = std::size_t(map.width) * 3;
  if (map.rgb.size() == row * std::size_t(map.height))
    for (int y = 0; y < map.height; ++y)  // rows bottom-up, as textures
      std::copy_n(map.rgb.data() + std::size_t(map.height - 1 - y) * row, row, normalMap_.rgb.data() + y * row);
  normalMapDirty_ = true;
  RequestPaint();
}

void PreviewPane::ClearNormalMap() {
  normalMap_ = {};
  normalMapDirty_ = true;
  RequestPaint();
}

QVector3D PreviewPane::LightDirection() { return QVector3D(-0.3f, 0.8f, 1.0f).normalized(); }

QImage PreviewPane::GrabFrame() {
  if (view_) return view_->Grab();
  return grab().toImage();
}

void PreviewPane::mousePressEvent(QMouseEvent* event) {
  lastMouse_ = event->position().toPoint();
  event->accept();
}

void PreviewPane::mouseMoveEvent(QMouseEvent* event) {
  const QPoint p = event->position().toPoint();
  if (event->buttons() & Qt::LeftButton) {
    Orbit(lastMouse_.y() - p.y(), lastMouse_.x() - p.x());
    lastMouse_ = p;
  }
  event->accept();
}

void PreviewPane::wheelEvent(QWheelEvent* event) {
  const int delta = event->angleDelta().y();
  if (delta != 0) WheelZoom(delta, wheelScaleFactor_);
  event->accept();
}

}  // namespace zolt::app
