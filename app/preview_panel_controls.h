#pragma once
// The preview panel of the window: the 3-D preview, the object size boxes,
// the frame check box and the strip that collapses and restores the panel.
#include <QObject>


namespace zolt::app {

class MainWindow;

class PreviewPanelControls : public QObject {
 public:
  explicit PreviewPanelControls(MainWindow& window) : QObject(nullptr), w_(window) {}

  // Creates the panel's controls (the left side of the window).
  void Build();

  void RefreshPreviewFrame();
  void SpinEditChange(int tag, double value);
  void DisplayFrameClicked(bool checked);
  void SplitterMoved();
  void StripClick();
  void PaintStrip();

 private:
  MainWindow& w_;
};

}  // namespace zolt::app
