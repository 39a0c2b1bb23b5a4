#pragma once
// The deferred redraws of the window: the preview mesh, the preview texture
// and the owed texture update wait behind the window's flags (isMesh,
// isTexturePaint, isTextureReset) and are served one per pass of the event
// loop, the mesh first, so that a burst of edits costs one rebuild.
#include <QObject>

namespace zolt {
struct PreviewMesh;
}

namespace zolt::app {

class MainWindow;

class RedrawScheduler : public QObject {
 public:
  explicit RedrawScheduler(MainWindow& window) : QObject(nullptr), w_(window) {}

  bool IdlePending() const;
  void RequestIdle();
  void IdleJob();

 private:
  // The preview's normal map for the mesh it shows, or none.
  void UpdateNormalMap(const PreviewMesh& mesh);

  MainWindow& w_;
};

}  // namespace zolt::app
