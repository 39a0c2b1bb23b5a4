#pragma once
// The edit view (Image1): the picture the editors draw into, shown in the
// tab area. It is the window side of an editor's gesture (TEditView): the
// editor draws on Canvas(), the view shows it on Present(), toggles the
// rubber band and sets gesture cursors. Mouse and wheel input leave as
// signals in plain values; the main window routes them.
#include <QImage>
#include <QWidget>
#include <memory>

#include "uEditInput.h"

namespace zolt {
class TQtCanvas;
}

namespace zolt::app {

class TEditImage : public QWidget, public TEditView {
  Q_OBJECT
 public:
  explicit TEditImage(QWidget* parent = nullptr);
  ~TEditImage() override;

  // TEditView
  TCanvas& Canvas() override;
  void Present() override;
  void DrawRubberBand(int x0, int y0, int x1, int y1) override;
  void SetCursor(TCursorKind kind) override;

  // What is shown (for tests and screenshots).
  const QImage& Image() const { return image_; }

 signals:
  void mousePressed(Qt::MouseButton button, zolt::TShiftState shift, int x, int y, QPoint globalPos);
  void mouseMoved(Qt::MouseButtons buttons, zolt::TShiftState shift, int x, int y);
  void mouseReleased(Qt::MouseButton button, zolt::TShiftState shift, int x, int y);
  void resized();

 protected:
  void paintEvent(QPaintEvent*) override;
  void resizeEvent(QResizeEvent*) override;
  void mousePressEvent(QMouseEvent*) override;
  void mouseMoveEvent(QMouseEvent*) override;
  void mouseReleaseEvent(QMouseEvent*) override;

 private:
  void EnsureImage();
  QImage image_;
  std::unique_ptr<TQtCanvas> canvas_;
};

// The modifier keys of an event as the editors take them (the space bar is
// tracked by the main window).
TShiftState ShiftStateOf(Qt::KeyboardModifiers mods, bool space);

}  // namespace zolt::app

Q_DECLARE_METATYPE(zolt::TShiftState)
