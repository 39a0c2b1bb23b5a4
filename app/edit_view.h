#pragma once
// The edit view (EditArea): the picture the editors draw into, shown in the
// tab area. It is the window side of an editor's gesture (EditView): the
// editor draws on ViewCanvas(), the view shows it on Present(), toggles the
// rubber band and sets gesture cursors. Mouse and wheel input leave as
// signals in plain values; the main window routes them. The picture has the
// view's size in device pixels, so it is sharp on a high-DPI screen, and the
// positions the signals carry are device pixels too.
#include <QImage>
#include <QWidget>
#include <memory>

#include "edit_input.h"

namespace zolt {
class QtCanvas;
}

namespace zolt::app {

class EditViewWidget : public QWidget, public EditView {
  Q_OBJECT
 public:
  explicit EditViewWidget(QWidget* parent = nullptr);
  ~EditViewWidget() override;

  // EditView
  Canvas& ViewCanvas() override;
  void Present() override;
  void DrawRubberBand(int x0, int y0, int x1, int y1) override;
  void SetCursor(CursorKind kind) override;

  // What is shown (for tests and screenshots).
  const QImage& Image() const { return image_; }
  // Device pixels per logical pixel of the picture, and the view's size in
  // device pixels.
  double PixelScale() const { return devicePixelRatioF(); }
  QSize DeviceSize() const;
  // A position in the view's logical coordinates in device pixels.
  QPoint ToDevice(QPointF p) const;

 signals:
  void mousePressed(Qt::MouseButton button, zolt::ShiftState shift, int x, int y, QPoint globalPos);
  void mouseMoved(Qt::MouseButtons buttons, zolt::ShiftState shift, int x, int y);
  void mouseReleased(Qt::MouseButton button, zolt::ShiftState shift, int x, int y);
  void resized();
  // The screen's pixel ratio changed (the window moved to another screen):
  // the picture must be drawn again.
  void pixelScaleChanged();

 protected:
  void paintEvent(QPaintEvent*) override;
  void resizeEvent(QResizeEvent*) override;
  void mousePressEvent(QMouseEvent*) override;
  void mouseMoveEvent(QMouseEvent*) override;
  void mouseReleaseEvent(QMouseEvent*) override;

 private:
  void EnsureImage();
  QImage image_;           // device pixels, drawn on without a pixel ratio of its own
  double imageScale_ = 1;  // the pixel ratio image_ was made for
  std::unique_ptr<QtCanvas> canvas_;
};

// The modifier keys of an event as the editors take them (the space bar is
// tracked by the main window).
ShiftState ShiftStateOf(Qt::KeyboardModifiers mods, bool space);

}  // namespace zolt::app

Q_DECLARE_METATYPE(zolt::ShiftState)
