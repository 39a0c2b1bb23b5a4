#pragma once
// The preview's OpenGL renderer: draws a textured triangle mesh and the frame
// cube into whatever framebuffer is bound in the current context. It takes
// plain arrays and knows no widget, so a test can drive it in an offscreen
// context (QOffscreenSurface and a QOpenGLFramebufferObject).
//
//   unlit     the texture colour as it stands (replace), nearest filtering,
//             alpha blended, both sides drawn; fully transparent texels are
//             not drawn at all so they hide nothing behind them
//   shaded    the same colour times ambient + (1 - ambient) max(0, n . l):
//             one directional light, n the mesh's normal (turned to the side
//             seen) or, with a normal map, that normal bent by the map in the
//             basis of the vertex tangents (MikkTSpace, w the bitangent's
//             sign; green up)
//   frame     the box of 2 x the frame size, drawn from the inside only
//             (front faces culled), translucent walls tinted red, lime and
//             blue like the pane's "X:", "Y:", "Z:" labels
//
// OpenGL 2.0 or later (GLSL 1.10 shaders, vertex and index buffers).
#include <QMatrix4x4>
#include <QOpenGLFunctions>
#include <QSize>
#include <QString>
#include <QVector3D>

#include <cstdint>
#include <memory>
#include <vector>

#include "preview_mesh.h"

class QOpenGLContext;
class QOpenGLShaderProgram;

namespace zolt::app {

// The texture reduced by nearest sampling so that neither side exceeds
// maxSize (the texture itself when it already fits). Sizes of 0 or rgba data
// of the wrong length give an empty texture.
zolt::PreviewTexture FitPreviewTexture(const zolt::PreviewTexture& src, int maxSize);
// The vertex buffer's layout: x, y, z, u, v per vertex.
std::vector<float> InterleaveMesh(const zolt::PreviewMesh& mesh);

// A mesh as plain arrays (the caller keeps them while SetMesh runs).
struct RenderMesh {
  const float* positions = nullptr;  // x, y, z per vertex
  const float* texCoords = nullptr;  // u, v per vertex
  const float* normals = nullptr;    // x, y, z per vertex, or none (shading then sees +z)
  std::size_t vertexCount = 0;
  const std::uint32_t* indices = nullptr;  // three per triangle, each below vertexCount
  std::size_t indexCount = 0;
};

// An RGB normal map, 3 bytes per pixel, row 0 at the bottom (as textures).
struct RenderNormalMap {
  int width = 0, height = 0;
  const std::uint8_t* rgb = nullptr;
};

// What one frame shows.
struct RenderView {
  QMatrix4x4 viewProjection;  // world to clip
  QMatrix4x4 placement;       // object to world (the mesh and the frame alike)
  bool shaded = false;
  QVector3D toLight{0, 0, 1};  // world direction towards the light
  float ambient = 0.25f;
  bool frameVisible = false;
  QVector3D frameSize{1, 1, 1};  // the frame is 2 x these
};

class PreviewRenderer : protected QOpenGLFunctions {
 public:
  PreviewRenderer();
  ~PreviewRenderer();
  PreviewRenderer(const PreviewRenderer&) = delete;
  PreviewRenderer& operator=(const PreviewRenderer&) = delete;

  // Makes the programs and buffers in the current context: "" when ready,
  // else why not (the OpenGL version, a shader that does not compile).
  QString Initialize(QOpenGLContext& context);
  bool Ready() const { return ready_; }
  // Frees the OpenGL objects (the context that made them current), or with
  // contextCurrent false only forgets them (they go with their context).
  void Release(bool contextCurrent);

  // Uploads now (the context current). The mesh's arrays must agree.
  void SetMesh(const RenderMesh& mesh);
  // The texture as it stands when it fits the driver's largest size, else
  // sampled down to it; a texture without pixels shows the mesh plain white.
  // Returns the size uploaded (1 x 1 for the white stand-in).
  QSize SetTexture(const zolt::PreviewTexture& texture);
  // A map of width or height 0 (or no pixels) removes it.
  void SetNormalMap(const RenderNormalMap& map);
  bool HasNormalMap() const { return hasNormalMap_; }

  // Draws into the bound framebuffer (its viewport set by the caller),
  // after clearing it to the pane's grey.
  void Render(const RenderView& view);

 private:
  bool ready_ = false;
  std::unique_ptr<QOpenGLShaderProgram> meshProgram_;        // cuts out alpha 0
  std::unique_ptr<QOpenGLShaderProgram> opaqueMeshProgram_;  // no transparent texels
  std::unique_ptr<QOpenGLShaderProgram> shadedProgram_;      // lit, cuts out alpha 0
  std::unique_ptr<QOpenGLShaderProgram> flatProgram_;
  GLuint meshVbo_ = 0, meshIbo_ = 0, cubeVbo_ = 0, shadeVbo_ = 0, texture_ = 0, normalTexture_ = 0;
  GLsizei indexCount_ = 0;
  GLint maxTextureSize_ = 0;
  bool textureOpaque_ = true;
  bool hasNormalMap_ = false;
  int flatPos_ = -1, flatColor_ = -1, flatMvp_ = -1;
};

}  // namespace zolt::app
