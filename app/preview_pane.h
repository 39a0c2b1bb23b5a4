#pragma once
// The 3-D preview pane: the textured preview mesh and the frame cube, seen by
// a camera that orbits the origin.
//
// The pane is a plain widget holding either the OpenGL view (a native window
// of its own in a window container, so that the rest of the window is
// composed without OpenGL) or, where no usable OpenGL context can be made,
// one line of text that says so. Every
// call works in both cases; without OpenGL the scene state is kept and simply
// not drawn.
//
// Scene
//   camera    at distance 10 from the origin, looking at it, starting on +z
//             (x to the right, y up); a drag orbits it around the origin
//   lens      focal length 100..400 (200 at start) on a 56 mm square film
//             (6 x 6 medium format): the shorter side of the pane sees
//             2 * atan(28 / focalLength), 15.9 degrees at 200, where the front
//             face of the 2 x 2 x 2 frame cube (at distance 9) fills 79 % of
//             it; a longer focal length narrows the view
//   clipping  near 0.05, far 90 (the depth of view)
//   mesh      unlit (the texture colour as it stands) or shaded (View >
//             "Shaded": lit by one directional light from above and in
//             front, fixed in the scene, with the mesh's normals and the
//             normal map when one is set); preview_renderer.h draws it
//   frame     the box of 2 x the size factors, drawn from the inside only
//
// OpenGL 2.0 or later (GLSL 1.10 shaders, vertex and index buffers), so any
// desktop of the last fifteen years and Mesa's software renderer will do.
#include <QImage>
#include <QPoint>
#include <QMatrix4x4>
#include <QQuaternion>
#include <QString>
#include <QVector3D>
#include <QWidget>

#include <vector>

#include "normal_map.h"
#include "preview_mesh.h"
#include "preview_renderer.h"

class QLabel;
class QStackedLayout;

namespace zolt::app {

class PreviewGlWindow;

// How the pane gets its OpenGL context. Auto tries, and falls back to the
// message when it fails; the environment variable ZOLT_PREVIEW_GL=off forces
// Refuse. FailAtInit makes the context and then refuses it in the view's
// initialisation, as a driver without the needed features would (for tests).
enum class GlMode { Auto, Refuse, FailAtInit };

// An RGB normal map, row 0 at the bottom (as textures).
struct PreviewNormalMap {
  int width = 0, height = 0;
  std::vector<std::uint8_t> rgb;
};

class PreviewPane : public QWidget {
  Q_OBJECT
 public:
  static constexpr double kStartFocalLength = 200.0;
  static constexpr double kMinFocalLength = 100.0;
  static constexpr double kMaxFocalLength = 400.0;
  static constexpr double kCameraDistance = 10.0;
  static constexpr double kDepthOfView = 90.0;
  static constexpr double kFilmSize = 56.0;  // mm, the shorter side of the pane

  explicit PreviewPane(QWidget* parent = nullptr, GlMode mode = GlMode::Auto);
  ~PreviewPane() override;

  // The mesh and the texture are uploaded at the next paint after they
  // change, never on every frame. A mesh whose arrays disagree (an index past
  // the vertices, lists of different lengths) is dropped: nothing is drawn.
  void SetMesh(const zolt::PreviewMesh& mesh);
  void SetMesh(zolt::PreviewMesh&& mesh);
  void SetTexture(const zolt::PreviewTexture& texture);
  void SetTexture(zolt::PreviewTexture&& texture);
  // Takes the texture and hands back the one it had, so that the caller can
  // fill that buffer next time instead of allocating a new one.
  void SwapTexture(zolt::PreviewTexture& texture);
  // The mesh drawn (empty when the last one was dropped).
  const zolt::PreviewMesh& Mesh() const { return mesh_; }

  // Lit (View > "Shaded") or the texture as it stands.
  void SetShaded(bool shaded);
  bool Shaded() const { return shaded_; }
  // The normal map the lit picture bends the normals by (normal_map.h, row 0
  // at the top), until cleared; unlit pictures do not use it.
  void SetNormalMap(const zolt::NormalMap& map);
  void ClearNormalMap();
  bool HasNormalMap() const { return normalMap_.width > 0 && normalMap_.height > 0; }
  // The scene's direction towards the light: above (+y) and in front (+z),
  // a little from the left.
  static QVector3D LightDirection();

  // The frame cube is 2 x these along x, y and z.
  void SetFrameSize(double x, double y, double z);
  void SetFrameVisible(bool visible);
  bool FrameVisible() const { return frameVisible_; }

  double FocalLength() const { return focalLength_; }
  // Limited to 100..400; a value that is not a number is ignored.
  void SetFocalLength(double focalLength);
  // A wheel turn over the pane: focal length x scaleFactor ^ (delta / 120),
  // limited to 100..400; a result that is not a number is ignored.
  void WheelZoom(int delta, double scaleFactor);
  // The scale factor the pane's own wheel handling uses ("PreView Pane Scale
  // Factor", 1.2 unless set).
  void SetWheelScaleFactor(double scaleFactor) { wheelScaleFactor_ = scaleFactor; }
  double WheelScaleFactor() const { return wheelScaleFactor_; }

  // Moves the camera around the origin: pitch about its own horizontal axis,
  // then turn about its own vertical axis, in degrees. A drag of the left
  // button by (dx, dy) pixels orbits by pitch -dy and turn -dx.
  void Orbit(double pitchDeg, double turnDeg);
  // The camera back at (0, 0, 10) with y up.
  void ResetCamera();
  // Where the object stands in the scene: its coordinates are mapped by this
  // matrix before the camera sees them (the mesh and the frame alike).
  // Identity at start.
  void SetObjectPlacement(const QMatrix4x4& m);
  QVector3D CameraPosition() const;
  QVector3D CameraUp() const;

  // False when no usable OpenGL context could be made; the pane then shows
  // UnavailableText().
  bool GlAvailable() const { return glAvailable_; }
  QString UnavailableText() const;

  // The picture of the pane: the rendered frame (drawn now) with OpenGL, the
  // widget's own look without.
  QImage GrabFrame();

  // Size of the texture as uploaded (after fitting it into the largest
  // texture the driver takes); 1 x 1 for the plain white stand-in of a
  // texture without pixels, 0 x 0 before the first upload.
  QSize UploadedTextureSize() const { return uploadedTextureSize_; }

 signals:
  // The pane switched to its message because OpenGL failed in use.
  void glFailed(const QString& reason);
  // The OpenGL view delivered a frame to the screen.
  void frameSwapped();

 protected:
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void wheelEvent(QWheelEvent* event) override;

 private:
  friend class PreviewGlWindow;
  void ShowUnavailable(const QString& reason);
  void RequestPaint();

  QStackedLayout* stack_ = nullptr;
  PreviewGlWindow* view_ = nullptr;  // owned by container_
  QWidget* container_ = nullptr;
  QLabel* message_ = nullptr;
  bool glAvailable_ = false;
  QString failReason_;

  // Scene state, kept with or without OpenGL.
  zolt::PreviewMesh mesh_;
  zolt::PreviewTexture texture_;
  bool meshDirty_ = true;
  bool textureDirty_ = true;
  PreviewNormalMap normalMap_;
  bool normalMapDirty_ = true;
  bool shaded_ = false;
  double frameX_ = 1.0, frameY_ = 1.0, frameZ_ = 1.0;
  bool frameVisible_ = false;
  double focalLength_ = kStartFocalLength;
  double wheelScaleFactor_ = 1.2;
  QQuaternion orientation_;  // camera to world
  QMatrix4x4 placement_;     // object to world
  QPoint lastMouse_;         // mx, my
  QSize uploadedTextureSize_;
};

}  // namespace zolt::app
