#include "preview_pane.h"

#include <QApplication>
#include <QLabel>
#include <QMatrix4x4>
#include <QMouseEvent>
#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QOpenGLFramebufferObject>
#include <QOpenGLFunctions>
#include <QOpenGLShaderProgram>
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

// Shaders in GLSL 1.10 (no #version line), which OpenGL 2.0 desktops, Mesa
// and OpenGL ES 2 all accept.

// Put before every fragment shader: OpenGL ES wants a float precision.
const char* const kFragmentPrecision = R"(
#ifdef GL_ES
#ifdef GL_FRAGMENT_PRECISION_HIGH
precision highp float;
#else
precision mediump float;
#endif
#endif
)";

const char* const kMeshVertexShader = R"(
attribute vec3 aPos;
attribute vec2 aUV;
uniform mat4 uMvp;
varying vec2 vUV;
void main() {
  vUV = aUV;
  gl_Position = uMvp * vec4(aPos, 1.0);
}
)";

// Replace mode: the texel as it stands. Texels of alpha 0 are dropped so
// that they leave the depth buffer alone.
const char* const kMeshFragmentShader = R"(
uniform sampler2D uTex;
varying vec2 vUV;
void main() {
  vec4 c = texture2D(uTex, vUV);
  if (c.a <= 0.0) discard;
  gl_FragColor = c;
}
)";

// The same for a texture without transparent texels: with no discard the
// renderer may test depth before it samples the texture, which saves most of
// the work for hidden fragments.
const char* const kOpaqueMeshFragmentShader = R"(
uniform sampler2D uTex;
varying vec2 vUV;
void main() {
  gl_FragColor = texture2D(uTex, vUV);
}
)";

const char* const kFlatVertexShader = R"(
attribute vec3 aPos;
attribute vec4 aColor;
uniform mat4 uMvp;
varying vec4 vColor;
void main() {
  vColor = aColor;
  gl_Position = uMvp * vec4(aPos, 1.0);
}
)";

const char* const kFlatFragmentShader = R"(
varying vec4 vColor;
void main() {
  gl_FragColor = vColor;
}
)";

constexpr float kBackground = 128.0f / 255.0f;  // grey
constexpr float kNearPlane = 0.05f;
constexpr int kCubeVertexCount = 36;
constexpr int kCubeStride = 7;  // x, y, z, r, g, b, a
constexpr std::uint8_t kWhite[4] = {255, 255, 255, 255};

// The unit cube's 12 triangles, counter-clockwise seen from outside, so that
// culling the front faces leaves the inside walls. For a face of outward
// normal n, corners c + s*u + t*v with u x v = n run (-,-) (+,-) (+,+) (-,+).
std::array<float, kCubeVertexCount * kCubeStride> CubeVertices() {
  struct Face {
    QVector3D n, u, v;
    QVector4D color;
  };
  // Walls across x reddish, across y green, across z blue; translucent.
  const QVector4D red(1.0f, 0.35f, 0.35f, 0.28f);
  const QVector4D lime(0.35f, 1.0f, 0.35f, 0.28f);
  const QVector4D blue(0.45f, 0.55f, 1.0f, 0.28f);
  const Face faces[6] = {
      {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}, red},   {{-1, 0, 0}, {0, 0, 1}, {0, 1, 0}, red},
      {{0, 1, 0}, {0, 0, 1}, {1, 0, 0}, lime},  {{0, -1, 0}, {1, 0, 0}, {0, 0, 1}, lime},
      {{0, 0, 1}, {1, 0, 0}, {0, 1, 0}, blue},  {{0, 0, -1}, {0, 1, 0}, {1, 0, 0}, blue},
  };
  const int corners[6][2] = {{-1, -1}, {1, -1}, {1, 1}, {-1, -1}, {1, 1}, {-1, 1}};
  std::array<float, kCubeVertexCount * kCubeStride> out{};
  int k = 0;
  for (const Face& f : faces)
    for (const auto& c : corners) {
      const QVector3D p = f.n + float(c[0]) * f.u + float(c[1]) * f.v;
      const float values[kCubeStride] = {p.x(),       p.y(),       p.z(),      f.color.x(),
                                         f.color.y(), f.color.z(), f.color.w()};
      for (float x : values) out[k++] = x;
    }
  return out;
}

bool MeshIsConsistent(const PreviewMesh& m) {
  if (m.positions.size() % 3 != 0 || m.indices.size() % 3 != 0) return false;
  const std::size_t n = m.positions.size() / 3;
  if (m.texCoords.size() != 2 * n) return false;
  return std::all_of(m.indices.begin(), m.indices.end(),
                     [n](std::uint32_t i) { return i < n; });
}

bool TextureIsComplete(const PreviewTexture& t) {
  return t.width > 0 && t.height > 0 &&
         t.rgba.size() == std::size_t(t.width) * std::size_t(t.height) * 4;
}

// True when every texel is fully opaque (so is the white stand-in of a
// texture without pixels).
bool TextureIsOpaque(const PreviewTexture& t) {
  if (!TextureIsComplete(t)) return true;
  for (std::size_t k = 3; k < t.rgba.size(); k += 4)
    if (t.rgba[k] != 255) return false;
  return true;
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

std::vector<float> InterleaveMesh(const PreviewMesh& m) {
  const std::size_t n = m.positions.size() / 3;
  std::vector<float> v(n * 5);
  for (std::size_t k = 0; k < n; ++k) {
    float* d = v.data() + k * 5;
    d[0] = m.positions[3 * k];
    d[1] = m.positions[3 * k + 1];
    d[2] = m.positions[3 * k + 2];
    d[3] = m.texCoords[2 * k];
    d[4] = m.texCoords[2 * k + 1];
  }
  return v;
}

PreviewTexture FitPreviewTexture(const PreviewTexture& src, int maxSize) {
  if (!TextureIsComplete(src) || maxSize < 1) return {};
  if (src.width <= maxSize && src.height <= maxSize) return src;
  PreviewTexture out;
  out.width = std::min(src.width, maxSize);
  out.height = std::min(src.height, maxSize);
  out.rgba.resize(std::size_t(out.width) * std::size_t(out.height) * 4);
  // Nearest sampling: output pixel x takes the source pixel under its centre.
  for (int y = 0; y < out.height; ++y) {
    const int sy = int((std::int64_t(2 * y + 1) * src.height) / (2 * std::int64_t(out.height)));
    const std::uint8_t* srow = src.rgba.data() + std::size_t(sy) * std::size_t(src.width) * 4;
    std::uint8_t* drow = out.rgba.data() + std::size_t(y) * std::size_t(out.width) * 4;
    for (int x = 0; x < out.width; ++x) {
      const int sx = int((std::int64_t(2 * x + 1) * src.width) / (2 * std::int64_t(out.width)));
      std::copy_n(srow + std::size_t(sx) * 4, 4, drow + std::size_t(x) * 4);
    }
  }
  return out;
}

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
  QMatrix4x4 ViewProjection() const;

  PreviewPane& owner_;
  bool failAtInit_;
  bool initialized_ = false;  // initializeGL ran in the current context
  bool ready_ = false;
  std::unique_ptr<QOpenGLContext> context_;
  std::unique_ptr<QOffscreenSurface> offscreen_;  // while the window has no native window
  std::unique_ptr<QOpenGLShaderProgram> meshProgram_;        // cuts out alpha 0
  std::unique_ptr<QOpenGLShaderProgram> opaqueMeshProgram_;  // no transparent texels
  std::unique_ptr<QOpenGLShaderProgram> flatProgram_;
  GLuint meshVbo_ = 0, meshIbo_ = 0, cubeVbo_ = 0, texture_ = 0;
  GLsizei indexCount_ = 0;
  GLint maxTextureSize_ = 0;
  bool textureOpaque_ = true;
  int flatPos_ = -1, flatColor_ = -1, flatMvp_ = -1;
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

  if (failAtInit_) return Fail(QStringLiteral("OpenGL was refused for this pane"));
  if (context_->format().majorVersion() < 2)
    return Fail(QStringLiteral("OpenGL %1 is older than 2.0").arg(context_->format().majorVersion()));
  if (context_->isOpenGLES() &&
      !context_->hasExtension(QByteArrayLiteral("GL_OES_element_index_uint")))
    return Fail(QStringLiteral("OpenGL ES without 32-bit indices"));

  auto build = [](const char* vs, const char* fs, const char* what) {
    auto p = std::make_unique<QOpenGLShaderProgram>();
    if (!p->addShaderFromSourceCode(QOpenGLShader::Vertex, vs) ||
        !p->addShaderFromSourceCode(QOpenGLShader::Fragment, QByteArray(kFragmentPrecision) + fs) ||
        !p->link()) {
      qWarning("Preview: the %s shader failed: %s", what, qPrintable(p->log()));
      return std::unique_ptr<QOpenGLShaderProgram>();
    }
    return p;
  };
  meshProgram_ = build(kMeshVertexShader, kMeshFragmentShader, "mesh");
  opaqueMeshProgram_ = build(kMeshVertexShader, kOpaqueMeshFragmentShader, "opaque mesh");
  flatProgram_ = build(kFlatVertexShader, kFlatFragmentShader, "frame");
  if (!meshProgram_ || !opaqueMeshProgram_ || !flatProgram_) {
    meshProgram_.reset();
    opaqueMeshProgram_.reset();
    flatProgram_.reset();
    return Fail(QStringLiteral("the preview's shaders do not compile on this OpenGL"));
  }
  flatPos_ = flatProgram_->attributeLocation("aPos");
  flatColor_ = flatProgram_->attributeLocation("aColor");
  flatMvp_ = flatProgram_->uniformLocation("uMvp");

  glGetIntegerv(GL_MAX_TEXTURE_SIZE, &maxTextureSize_);
  if (maxTextureSize_ < 64) maxTextureSize_ = 64;  // the least any OpenGL 2 offers

  GLuint buffers[3];
  glGenBuffers(3, buffers);
  meshVbo_ = buffers[0];
  meshIbo_ = buffers[1];
  cubeVbo_ = buffers[2];
  const auto cube = CubeVertices();
  glBindBuffer(GL_ARRAY_BUFFER, cubeVbo_);
  glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(sizeof(cube)), cube.data(), GL_STATIC_DRAW);
  glBindBuffer(GL_ARRAY_BUFFER, 0);
  glGenTextures(1, &texture_);
  ready_ = true;
}

void PreviewGlWindow::Cleanup() {
  if (!context_) return;
  if (initialized_) {
    QSurface* surface = handle() ? static_cast<QSurface*>(this) : offscreen_.get();
    if (surface && context_->makeCurrent(surface)) {
      meshProgram_.reset();
      opaqueMeshProgram_.reset();
      flatProgram_.reset();
      const GLuint buffers[3] = {meshVbo_, meshIbo_, cubeVbo_};
      if (meshVbo_) glDeleteBuffers(3, buffers);
      if (texture_) glDeleteTextures(1, &texture_);
      context_->doneCurrent();
    }
  }
  // Without a current context the objects go with the context.
  meshProgram_.reset();
  opaqueMeshProgram_.reset();
  flatProgram_.reset();
  meshVbo_ = meshIbo_ = cubeVbo_ = texture_ = 0;
  indexCount_ = 0;
  ready_ = false;
  initialized_ = false;
  context_.reset();
  owner_.uploadedTextureSize_ = {};
  owner_.meshDirty_ = true;
  owner_.textureDirty_ = true;
}

// Interleaved x, y, z, u, v per vertex, and the triangles' indices.
void PreviewGlWindow::UploadMesh() {
  const PreviewMesh& m = owner_.mesh_;
  const std::vector<float> interleaved = InterleaveMesh(m);
  glBindBuffer(GL_ARRAY_BUFFER, meshVbo_);
  glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(interleaved.size() * sizeof(float)),
               interleaved.empty() ? nullptr : interleaved.data(), GL_STATIC_DRAW);
  glBindBuffer(GL_ARRAY_BUFFER, 0);
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, meshIbo_);
  glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(m.indices.size() * sizeof(std::uint32_t)),
               m.indices.empty() ? nullptr : m.indices.data(), GL_STATIC_DRAW);
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
  indexCount_ = GLsizei(m.indices.size());
  owner_.meshDirty_ = false;
}

// The texture as it stands when it fits the driver's largest size, else
// sampled down to it; a texture without pixels shows the mesh plain white.
// Should the driver run out of memory, each further try halves the size.
void PreviewGlWindow::UploadTexture() {
  const PreviewTexture& t = owner_.texture_;
  glBindTexture(GL_TEXTURE_2D, texture_);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  while (glGetError() != GL_NO_ERROR) {
  }
  QSize uploaded;
  if (TextureIsComplete(t)) {
    int limit = maxTextureSize_;
    for (;;) {
      PreviewTexture fitted;
      const PreviewTexture* src = &t;
      if (t.width > limit || t.height > limit) {
        fitted = FitPreviewTexture(t, limit);
        src = &fitted;
      }
      glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, src->width, src->height, 0, GL_RGBA,
                   GL_UNSIGNED_BYTE, src->rgba.data());
      if (glGetError() == GL_NO_ERROR) {
        uploaded = QSize(src->width, src->height);
        break;
      }
      limit = std::max(src->width, src->height) / 2;
      if (limit < 1) break;
    }
  }
  if (uploaded.isEmpty()) {
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, kWhite);
    uploaded = QSize(1, 1);
  }
  glBindTexture(GL_TEXTURE_2D, 0);
  textureOpaque_ = TextureIsOpaque(t);
  owner_.uploadedTextureSize_ = uploaded;
  owner_.textureDirty_ = false;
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
  return m * owner_.placement_;
}

void PreviewGlWindow::paintGL() {
  glClearColor(kBackground, kBackground, kBackground, 1.0f);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  if (!ready_) return;
  if (owner_.meshDirty_) UploadMesh();
  if (owner_.textureDirty_) UploadTexture();

  const QMatrix4x4 vp = ViewProjection();
  glEnable(GL_DEPTH_TEST);
  glDepthFunc(GL_LEQUAL);
  glDepthMask(GL_TRUE);
  glEnable(GL_BLEND);
  // Colour blended by the source's alpha; the frame's own alpha stays opaque.
  glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
  glDisable(GL_CULL_FACE);

  if (indexCount_ > 0) {
    // An opaque texture blends to itself: no blending, no cut-outs.
    QOpenGLShaderProgram& program = textureOpaque_ ? *opaqueMeshProgram_ : *meshProgram_;
    if (textureOpaque_) glDisable(GL_BLEND);
    const int pos = program.attributeLocation("aPos"), uv = program.attributeLocation("aUV");
    program.bind();
    program.setUniformValue("uMvp", vp);
    program.setUniformValue("uTex", 0);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, texture_);
    glBindBuffer(GL_ARRAY_BUFFER, meshVbo_);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, meshIbo_);
    glEnableVertexAttribArray(pos);
    glEnableVertexAttribArray(uv);
    glVertexAttribPointer(pos, 3, GL_FLOAT, GL_FALSE, 5 * sizeof(float), nullptr);
    glVertexAttribPointer(uv, 2, GL_FLOAT, GL_FALSE, 5 * sizeof(float),
                          reinterpret_cast<const void*>(3 * sizeof(float)));
    glDrawElements(GL_TRIANGLES, indexCount_, GL_UNSIGNED_INT, nullptr);
    glDisableVertexAttribArray(pos);
    glDisableVertexAttribArray(uv);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
    glBindTexture(GL_TEXTURE_2D, 0);
    program.release();
    glEnable(GL_BLEND);
  }

  if (owner_.frameVisible_) {
    // The inside walls only, after the mesh, without writing depth, so the
    // mesh shows through them and hides the walls behind it.
    QMatrix4x4 mvp = vp;
    mvp.scale(float(owner_.frameX_), float(owner_.frameY_), float(owner_.frameZ_));
    glEnable(GL_CULL_FACE);
    glCullFace(GL_FRONT);
    glDepthMask(GL_FALSE);
    flatProgram_->bind();
    flatProgram_->setUniformValue(flatMvp_, mvp);
    glBindBuffer(GL_ARRAY_BUFFER, cubeVbo_);
    glEnableVertexAttribArray(flatPos_);
    glEnableVertexAttribArray(flatColor_);
    glVertexAttribPointer(flatPos_, 3, GL_FLOAT, GL_FALSE, kCubeStride * sizeof(float), nullptr);
    glVertexAttribPointer(flatColor_, 4, GL_FLOAT, GL_FALSE, kCubeStride * sizeof(float),
                          reinterpret_cast<const void*>(3 * sizeof(float)));
    glDrawArrays(GL_TRIANGLES, 0, kCubeVertexCount);
    glDisableVertexAttribArray(flatPos_);
    glDisableVertexAttribArray(flatColor_);
    flatProgram_->release();
    glDepthMask(GL_TRUE);
    glDisable(GL_CULL_FACE);
  }
  glBindBuffer(GL_ARRAY_BUFFER, 0);
  glDisable(GL_BLEND);
  glDisable(GL_DEPTH_TEST);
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
