/*
 * Keeps an off-screen picture in device pixels, lets editors draw on it through a canvas, and
 * copies it to the widget when Qt asks for a paint. EnsureImage ties picture, canvas and pixel
 * ratio together and replaces all three when the size or ratio changes. A new picture is blank, so
 * the owner has to draw again after resized or pixelScaleChanged. Mouse positions are converted to
 * the same device pixels before they are sent on.
 */
#include "edit_view.h"

#include <QMouseEvent>
#include <QPainter>
#include <cmath>

#include "cursors.h"
#include "qt_canvas.h"
#include "edit_view_draw.h"

namespace zolt::app {

// Qt has no modifier flag for the space bar, so the caller supplies its state. The mouse handlers
// here pass false, and the receiver fills in the field.
ShiftState ShiftStateOf(Qt::KeyboardModifiers mods, bool space) {
  ShiftState s;
  s.shift = mods.testFlag(Qt::ShiftModifier);
  s.ctrl = mods.testFlag(Qt::ControlModifier);
  s.alt = mods.testFlag(Qt::AltModifier);
  s.space = space;
  return s;
}

EditViewWidget::EditViewWidget(QWidget* parent) : QWidget(parent) {
  setMouseTracking(true);
  // Qt won't clear the background first, so paintEvent has to cover the whole widget itself.
  setAttribute(Qt::WA_OpaquePaintEvent);
  setFocusPolicy(Qt::NoFocus);
  EnsureImage();
}

EditViewWidget::~EditViewWidget() = default;

QSize EditViewWidget::DeviceSize() const {
  const double dpr = devicePixelRatioF();
  // Rounded up so that the picture reaches the far edge: a width of 101 at ratio 1.5 is 151.5 and
  // gives 152.
  return {static_cast<int>(std::ceil(std::max(0, width()) * dpr)),
          static_cast<int>(std::ceil(std::max(0, height()) * dpr))};
}

QPoint EditViewWidget::ToDevice(QPointF p) const {
  const double dpr = devicePixelRatioF();
  // Rounded down to the pixel that holds the point: 100.7 at ratio 1.5 is 151.05 and gives 151.
  return {static_cast<int>(std::floor(p.x() * dpr)), static_cast<int>(std::floor(p.y() * dpr))};
}

void EditViewWidget::EnsureImage() {
  const QSize size = DeviceSize();
  const int w = size.width(), h = size.height();
  const double dpr = devicePixelRatioF();
  if (!image_.isNull() && image_.width() == w && image_.height() == h && imageScale_ == dpr && canvas_) return;
  // The canvas was made for the old image_, so it goes before that picture is replaced.
  canvas_.reset();
  image_ = QImage(std::max(w, 1), std::max(h, 1), QImage::Format_ARGB32);
  // A zero width or height leaves image_ null, which paintEvent checks for; a null image also
  // makes the next call build again.
  if (w == 0 || h == 0) image_ = QImage(w, h, QImage::Format_ARGB32);
  imageScale_ = dpr;
  image_.fill(Qt::white);
  canvas_ = std::make_unique<QtCanvas>(image_);
}

// The reference lasts until EnsureImage next replaces the canvas, so fetch it anew for each
// drawing rather than keeping it.
Canvas& EditViewWidget::ViewCanvas() {
  EnsureImage();
  return *canvas_;
}

void EditViewWidget::Present() { update(); }

void EditViewWidget::DrawRubberBand(int x0, int y0, int x1, int y1) {
  zolt::DrawRubberBand(ViewCanvas(), x0, y0, x1, y1);
  update();
}

void EditViewWidget::SetCursor(CursorKind kind) { setCursor(CursorFor(kind)); }

void EditViewWidget::paintEvent(QPaintEvent*) {
  QPainter p(this);
  if (image_.isNull())
    p.fillRect(rect(), Qt::white);
  else  // one picture pixel on one device pixel
    p.drawImage(QRectF(0, 0, image_.width() / imageScale_, image_.height() / imageScale_), image_);
  // Shown on a screen of another pixel ratio: the owner draws it anew (not
  // from inside this paint event).
  if (!image_.isNull() && imageScale_ != devicePixelRatioF())
    QMetaObject::invokeMethod(this, &EditViewWidget::pixelScaleChanged, Qt::QueuedConnection);
}

void EditViewWidget::resizeEvent(QResizeEvent*) {
  EnsureImage();
  // Sent after the new picture exists, so a receiver can draw on it at once.
  emit resized();
}

void EditViewWidget::mousePressEvent(QMouseEvent* e) {
  const QPoint p = ToDevice(e->position());
  emit mousePressed(e->button(), ShiftStateOf(e->modifiers(), false), p.x(), p.y(),
                    e->globalPosition().toPoint());
}

void EditViewWidget::mouseMoveEvent(QMouseEvent* e) {
  const QPoint p = ToDevice(e->position());
  emit mouseMoved(e->buttons(), ShiftStateOf(e->modifiers(), false), p.x(), p.y());
}

void EditViewWidget::mouseReleaseEvent(QMouseEvent* e) {
  const QPoint p = ToDevice(e->position());
  emit mouseReleased(e->button(), ShiftStateOf(e->modifiers(), false), p.x(), p.y());
}

}  // namespace zolt::app
