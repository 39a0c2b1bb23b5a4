/*
 * Draws the preview with OpenGL: the textured mesh, unlit or lit, and then the translucent frame
 * cube over it. Initialize builds the shaders and buffers and has to succeed first; the Set
 * methods then upload the data, and Render draws whatever was uploaded last. All of them go by
 * ready_: without it the uploads are ignored, not kept for later, and Render only clears. The
 * uploads also leave behind the index count, the texture's opacity and whether a normal map is
 * present, from which Render picks program and blending. Release forgets everything, so a new
 * Initialize must be followed by new uploads.
 */
#include "preview_renderer.h"

#include <QOpenGLContext>
#include <QOpenGLShaderProgram>
#include <QVector4D>

#include <algorithm>
#include <array>

#include "normal_map.h"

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

// Serves both unlit programs. uMvp already contains the object's placement, so aPos stays in
// object coordinates.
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

// Lit: normals and tangents turned into the world by the placement's normal
// matrix.
const char* const kShadedVertexShader = R"(
attribute vec3 aPos;
attribute vec2 aUV;
attribute vec3 aNormal;
attribute vec4 aTangent;
uniform mat4 uMvp;
uniform mat3 uNormalMatrix;
varying vec2 vUV;
varying vec3 vNormal;
varying vec4 vTangent;
void main() {
  vUV = aUV;
  vNormal = uNormalMatrix * aNormal;
  vTangent = vec4(uNormalMatrix * aTangent.xyz, aTangent.w);
  gl_Position = uMvp * vec4(aPos, 1.0);
}
)";

// The tangent is first made perpendicular to the interpolated normal, and its w gives the side the
// bitangent lies on. The normal is flipped for back faces only after the map has bent it, so both
// sides of a surface are lit with the same relief. With ambient 0.3 and a dot product of 0.5 the
// light is 0.3 + 0.7 * 0.5 = 0.65; a surface turned away keeps the ambient part.
const char* const kShadedFragmentShader = R"(
uniform sampler2D uTex;
uniform sampler2D uNormalMap;
uniform float uUseNormalMap;
uniform vec3 uToLight;
uniform float uAmbient;
varying vec2 vUV;
varying vec3 vNormal;
varying vec4 vTangent;
void main() {
  vec4 c = texture2D(uTex, vUV);
  if (c.a <= 0.0) discard;
  vec3 n = normalize(vNormal);
  if (uUseNormalMap > 0.5) {
    vec3 t = normalize(vTangent.xyz - n * dot(n, vTangent.xyz));
    vec3 b = cross(n, t) * vTangent.w;
    vec3 m = texture2D(uNormalMap, vUV).xyz * 2.0 - 1.0;
    n = normalize(t * m.x + b * m.y + n * m.z);
  }
  if (!gl_FrontFacing) n = -n;
  float light = uAmbient + (1.0 - uAmbient) * max(dot(n, uToLight), 0.0);
  gl_FragColor = vec4(c.rgb * light, c.a);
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
// 6 faces of 2 triangles with 3 corners each, drawn without indices.
constexpr int kCubeVertexCount = 36;
// Both strides count floats, not bytes; Render multiplies them by sizeof(float).
constexpr int kCubeStride = 7;    // x, y, z, r, g, b, a
constexpr int kShadeStride = 7;   // normal x, y, z, tangent x, y, z, w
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
  // Two triangles that share the diagonal from (-,-) to (+,+). On the +x face the corner (1,-1)
  // becomes (1,0,0) + (0,1,0) - (0,0,1) = (1,1,-1).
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

// The sides are tested before they are cast, and the product is formed in size_t so that large
// sides do not overflow int. A 2 x 3 texture needs exactly 24 bytes; a longer buffer is refused as
// well.
bool TextureIsComplete(const PreviewTexture& t) {
  return t.width > 0 && t.height > 0 &&
         t.rgba.size() == std::size_t(t.width) * std::size_t(t.height) * 4;
}

// True when every texel is fully opaque (so is the white stand-in of a
// texture without pixels).
bool TextureIsOpaque(const PreviewTexture& t) {
  if (!TextureIsComplete(t)) return true;
  // Alpha is the fourth byte of each texel: 3, 7, 11 and so on.
  for (std::size_t k = 3; k < t.rgba.size(); k += 4)
    if (t.rgba[k] != 255) return false;
  return true;
}

}  // namespace

// The vertex count comes from the positions alone, so texCoords must hold at least two floats for
// each vertex. Vertex 1 takes positions 3 to 5 and texCoords 2 and 3, and fills floats 5 to 9 of
// the result.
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

// Returns an empty texture for incomplete input or a limit below 1, and an unchanged copy when the
// source fits. Each side is limited on its own: 4096 x 1024 at a limit of 2048 becomes 2048 x
// 1024. The changed proportions do no harm, as texture coordinates run from 0 to 1 whatever the
// size.
PreviewTexture FitPreviewTexture(const PreviewTexture& src, int maxSize) {
  if (!TextureIsComplete(src) || maxSize < 1) return {};
  if (src.width <= maxSize && src.height <= maxSize) return src;
  PreviewTexture out;
  out.width = std::min(src.width, maxSize);
  out.height = std::min(src.height, maxSize);
  out.rgba.resize(std::size_t(out.width) * std::size_t(out.height) * 4);
  // Nearest sampling: output pixel x takes the source pixel under its centre.
  for (int y = 0; y < out.height; ++y) {
    // The centre (y + 0.5) * src / out written in whole numbers: 5 rows fitted into 2 take rows 5
    // / 4 = 1 and 15 / 4 = 3. The result stays below src.height even for the last row, and the
    // product is formed in 64 bits.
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

PreviewRenderer::PreviewRenderer() = default;
// Does not delete the buffers and textures, which are plain names here; Release(true) has to do
// that while the context is still current.
PreviewRenderer::~PreviewRenderer() = default;

// Needs the context to be current. Returns an empty string on success, otherwise the reason, with
// ready_ left false. Call Release before initialising again, because the names of the old buffers
// and textures are overwritten here.
QString PreviewRenderer::Initialize(QOpenGLContext& context) {
  initializeOpenGLFunctions();
  ready_ = false;
  if (context.format().majorVersion() < 2)
    return QStringLiteral("OpenGL %1 is older than 2.0").arg(context.format().majorVersion());
  // SetMesh uploads 32-bit indices and Render draws them as GL_UNSIGNED_INT, which OpenGL ES 2
  // offers only through this extension.
  if (context.isOpenGLES() && !context.hasExtension(QByteArrayLiteral("GL_OES_element_index_uint")))
    return QStringLiteral("OpenGL ES without 32-bit indices");

  // Gives back null after logging the reason. All four programs are tried before the results are
  // tested, so one run logs each shader that fails.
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
  shadedProgram_ = build(kShadedVertexShader, kShadedFragmentShader, "shaded mesh");
  flatProgram_ = build(kFlatVertexShader, kFlatFragmentShader, "frame");
  if (!meshProgram_ || !opaqueMeshProgram_ || !shadedProgram_ || !flatProgram_) {
    Release(true);
    return QStringLiteral("the preview's shaders do not compile on this OpenGL");
  }
  // The frame always uses this one program, so its locations are kept; Render looks up the mesh's
  // by name because the program changes with the mode.
  flatPos_ = flatProgram_->attributeLocation("aPos");
  flatColor_ = flatProgram_->attributeLocation("aColor");
  flatMvp_ = flatProgram_->uniformLocation("uMvp");

  glGetIntegerv(GL_MAX_TEXTURE_SIZE, &maxTextureSize_);
  if (maxTextureSize_ < 64) maxTextureSize_ = 64;  // the least any OpenGL 2 offers

  GLuint buffers[4];
  glGenBuffers(4, buffers);
  meshVbo_ = buffers[0];
  meshIbo_ = buffers[1];
  cubeVbo_ = buffers[2];
  shadeVbo_ = buffers[3];
  // Uploaded once for good: Render scales the cube by matrix, so a new frame size needs no new
  // vertices.
  const auto cube = CubeVertices();
  glBindBuffer(GL_ARRAY_BUFFER, cubeVbo_);
  glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(sizeof(cube)), cube.data(), GL_STATIC_DRAW);
  glBindBuffer(GL_ARRAY_BUFFER, 0);
  GLuint textures[2];
  glGenTextures(2, textures);
  texture_ = textures[0];
  normalTexture_ = textures[1];
  ready_ = true;
  return {};
}

// With contextCurrent false the buffers and textures are not deleted but only forgotten, since
// OpenGL calls need a current context. Calling it twice, or before the buffers exist, does no
// harm: names of 0 are skipped.
void PreviewRenderer::Release(bool contextCurrent) {
  if (contextCurrent) {
    const GLuint buffers[4] = {meshVbo_, meshIbo_, cubeVbo_, shadeVbo_};
    // The four buffers are created in one call, so testing one of them is enough; the two textures
    // likewise.
    if (meshVbo_) glDeleteBuffers(4, buffers);
    const GLuint textures[2] = {texture_, normalTexture_};
    if (texture_) glDeleteTextures(2, textures);
  }
  meshProgram_.reset();
  opaqueMeshProgram_.reset();
  shadedProgram_.reset();
  flatProgram_.reset();
  meshVbo_ = meshIbo_ = cubeVbo_ = shadeVbo_ = texture_ = normalTexture_ = 0;
  indexCount_ = 0;
  hasNormalMap_ = false;
  ready_ = false;
}

// Interleaved x, y, z, u, v per vertex and the triangles' indices; beside
// them, for the lit picture, the normals and their tangents.
void PreviewRenderer::SetMesh(const RenderMesh& m) {
  // The arrays are copied during the call and may be freed afterwards. The indices must stay below
  // vertexCount.
  if (!ready_) return;
  const std::size_t n = m.vertexCount;
  std::vector<float> interleaved(n * 5);
  for (std::size_t k = 0; k < n; ++k) {
    float* d = interleaved.data() + k * 5;
    std::copy_n(m.positions + 3 * k, 3, d);
    std::copy_n(m.texCoords + 2 * k, 2, d + 3);
  }
  glBindBuffer(GL_ARRAY_BUFFER, meshVbo_);
  glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(interleaved.size() * sizeof(float)),
               interleaved.empty() ? nullptr : interleaved.data(), GL_STATIC_DRAW);

  zolt::BakeMesh b;
  b.positions.assign(m.positions, m.positions + 3 * n);
  b.texCoords.assign(m.texCoords, m.texCoords + 2 * n);
  // Without normals each vertex gets (0, 0, 1), so that the tangents and the lit program still
  // have something to work with.
  if (m.normals != nullptr) {
    b.normals.assign(m.normals, m.normals + 3 * n);
  } else {
    b.normals.resize(3 * n);
    for (std::size_t k = 0; k < n; ++k) b.normals[3 * k + 2] = 1;
  }
  b.indices.assign(m.indices, m.indices + m.indexCount);
  const std::vector<float> tangents = zolt::ComputeTangents(b);
  // Seven floats per vertex, normal before tangent: vertex 1 has its normal in floats 7 to 9 and
  // its tangent in 10 to 13. Render's attribute offsets depend on this order.
  std::vector<float> shade(n * kShadeStride);
  for (std::size_t k = 0; k < n; ++k) {
    std::copy_n(b.normals.data() + 3 * k, 3, shade.data() + k * kShadeStride);
    std::copy_n(tangents.data() + 4 * k, 4, shade.data() + k * kShadeStride + 3);
  }
  glBindBuffer(GL_ARRAY_BUFFER, shadeVbo_);
  glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(shade.size() * sizeof(float)), shade.empty() ? nullptr : shade.data(),
               GL_STATIC_DRAW);
  glBindBuffer(GL_ARRAY_BUFFER, 0);

  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, meshIbo_);
  glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(m.indexCount * sizeof(std::uint32_t)),
               m.indexCount == 0 ? nullptr : m.indices, GL_STATIC_DRAW);
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
  // An empty mesh sets this to 0, which makes Render skip the mesh altogether.
  indexCount_ = GLsizei(m.indexCount);
}

// Should the driver run out of memory, each further try halves the size.
QSize PreviewRenderer::SetTexture(const PreviewTexture& t) {
  // An invalid size tells the caller that nothing was uploaded.
  if (!ready_) return {};
  glBindTexture(GL_TEXTURE_2D, texture_);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  // The default minifying filter expects mipmaps, and without them the texture would count as
  // incomplete. OpenGL ES 2 also demands clamping for sides that are not powers of two.
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  // Errors left by earlier calls are taken off first, as the test after glTexImage2D would
  // otherwise blame the upload for them.
  while (glGetError() != GL_NO_ERROR) {
  }
  QSize uploaded;
  if (TextureIsComplete(t)) {
    int limit = maxTextureSize_;
    for (;;) {
      PreviewTexture fitted;
      const PreviewTexture* src = &t;
      // A texture within the limit is uploaded straight from the caller's buffer, without a copy.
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
      // Half the longer side of the last try: 4096 x 1024 is followed by 2048 x 1024, 1024 x 1024
      // and 512 x 512. Each try samples the original again, not the previous copy, and the loop
      // gives up once 1 x 1 has failed.
      limit = std::max(src->width, src->height) / 2;
      if (limit < 1) break;
    }
  }
  // Reached with nothing uploaded when the texture is incomplete or every size failed. The white
  // texel replaces the previous picture, which would otherwise stay on the mesh.
  if (uploaded.isEmpty()) {
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, kWhite);
    uploaded = QSize(1, 1);
  }
  glBindTexture(GL_TEXTURE_2D, 0);
  // Testing the original is enough for a reduced copy too: nearest sampling only picks existing
  // texels, so an opaque source stays opaque.
  textureOpaque_ = TextureIsOpaque(t);
  return uploaded;
}

// Linear filtering: the map's normals vary smoothly between texels.
void PreviewRenderer::SetNormalMap(const RenderNormalMap& map) {
  // Cleared first, so a map that is empty, too large or refused by the driver leaves the mesh lit
  // by its plain normals. Unlike the texture, a map over the limit is not scaled down.
  hasNormalMap_ = false;
  if (!ready_ || map.width <= 0 || map.height <= 0 || map.rgb == nullptr) return;
  if (map.width > maxTextureSize_ || map.height > maxTextureSize_) return;
  glBindTexture(GL_TEXTURE_2D, normalTexture_);
  // Rows of three-byte texels are packed without padding: at width 3 a row has 9 bytes, where the
  // default alignment of 4 would step by 12.
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  while (glGetError() != GL_NO_ERROR) {
  }
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGB, map.width, map.height, 0, GL_RGB, GL_UNSIGNED_BYTE, map.rgb);
  hasNormalMap_ = glGetError() == GL_NO_ERROR;
  glBindTexture(GL_TEXTURE_2D, 0);
}

// Draws into the framebuffer bound at the time, with the viewport the caller has set. The clear
// comes before the ready_ test, so the pane turns grey even when nothing can be drawn.
void PreviewRenderer::Render(const RenderView& view) {
  glClearColor(kBackground, kBackground, kBackground, 1.0f);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  if (!ready_) return;

  // The placement applies first, then the camera, for the mesh and the frame alike.
  const QMatrix4x4 vp = view.viewProjection * view.placement;
  glEnable(GL_DEPTH_TEST);
  glDepthFunc(GL_LEQUAL);
  glDepthMask(GL_TRUE);
  glEnable(GL_BLEND);
  // Colour blended by the source's alpha; the frame's own alpha stays opaque.
  glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
  glDisable(GL_CULL_FACE);

  if (indexCount_ > 0) {
    // An opaque texture blends to itself: no blending, no cut-outs.
    QOpenGLShaderProgram& program =
        view.shaded ? *shadedProgram_ : (textureOpaque_ ? *opaqueMeshProgram_ : *meshProgram_);
    // Switched on again after the mesh, because the translucent frame needs it.
    if (textureOpaque_) glDisable(GL_BLEND);
    const int pos = program.attributeLocation("aPos"), uv = program.attributeLocation("aUV");
    program.bind();
    program.setUniformValue("uMvp", vp);
    program.setUniformValue("uTex", 0);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, texture_);
    int normal = -1, tangent = -1;
    if (view.shaded) {
      // Normals need the inverse transpose of the placement to stay perpendicular to the surface
      // when the axes are scaled unequally.
      program.setUniformValue("uNormalMatrix", view.placement.normalMatrix());
      program.setUniformValue("uToLight", view.toLight.normalized());
      program.setUniformValue("uAmbient", view.ambient);
      program.setUniformValue("uNormalMap", 1);
      program.setUniformValue("uUseNormalMap", hasNormalMap_ ? 1.0f : 0.0f);
      // The normal map sits on unit 1. Unit 0 is made active again at once, since the later binds
      // of the colour texture act on the active unit.
      glActiveTexture(GL_TEXTURE1);
      glBindTexture(GL_TEXTURE_2D, normalTexture_);
      glActiveTexture(GL_TEXTURE0);
      normal = program.attributeLocation("aNormal");
      tangent = program.attributeLocation("aTangent");
      // glVertexAttribPointer remembers the buffer bound when it is called, so normals and
      // tangents keep reading from shadeVbo_ after meshVbo_ is bound below.
      glBindBuffer(GL_ARRAY_BUFFER, shadeVbo_);
      glEnableVertexAttribArray(normal);
      glEnableVertexAttribArray(tangent);
      glVertexAttribPointer(normal, 3, GL_FLOAT, GL_FALSE, kShadeStride * sizeof(float), nullptr);
      glVertexAttribPointer(tangent, 4, GL_FLOAT, GL_FALSE, kShadeStride * sizeof(float),
                            reinterpret_cast<const void*>(3 * sizeof(float)));
    }
    glBindBuffer(GL_ARRAY_BUFFER, meshVbo_);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, meshIbo_);
    glEnableVertexAttribArray(pos);
    glEnableVertexAttribArray(uv);
    // Strides and offsets are in bytes here: 20 from vertex to vertex, with the texture
    // coordinates 12 bytes in.
    glVertexAttribPointer(pos, 3, GL_FLOAT, GL_FALSE, 5 * sizeof(float), nullptr);
    glVertexAttribPointer(uv, 2, GL_FLOAT, GL_FALSE, 5 * sizeof(float),
                          reinterpret_cast<const void*>(3 * sizeof(float)));
    glDrawElements(GL_TRIANGLES, indexCount_, GL_UNSIGNED_INT, nullptr);
    // Enabled arrays outlast the program, and the frame's attributes may get the same numbers, so
    // each one is switched off after its draw.
    glDisableVertexAttribArray(pos);
    glDisableVertexAttribArray(uv);
    if (view.shaded) {
      glDisableVertexAttribArray(normal);
      glDisableVertexAttribArray(tangent);
      glActiveTexture(GL_TEXTURE1);
      glBindTexture(GL_TEXTURE_2D, 0);
      glActiveTexture(GL_TEXTURE0);
    }
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
    glBindTexture(GL_TEXTURE_2D, 0);
    program.release();
    glEnable(GL_BLEND);
  }

  if (view.frameVisible) {
    // The inside walls only, after the mesh, without writing depth, so the
    // mesh shows through them and hides the walls behind it.
    QMatrix4x4 mvp = vp;
    // Multiplied on the right, so the scale acts in object coordinates before the placement: a
    // frameSize of (1, 2, 0.5) turns the cube from -1 to 1 into a box of 2 x 4 x 1.
    mvp.scale(view.frameSize);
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
    // glClear obeys the depth mask; left off, it would keep the next frame from clearing its depth
    // buffer.
    glDepthMask(GL_TRUE);
    glDisable(GL_CULL_FACE);
  }
  // Unbinds the buffer and leaves blending and depth testing off, as OpenGL has them by default,
  // for whatever draws next in this context.
  glBindBuffer(GL_ARRAY_BUFFER, 0);
  glDisable(GL_BLEND);
  glDisable(GL_DEPTH_TEST);
}

}  // namespace zolt::app
