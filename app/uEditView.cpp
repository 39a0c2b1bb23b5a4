/*
 * Keeps a picture with one pixel per device pixel, lets the editors draw into it through a canvas,
 * and copies it to the widget when Qt paints. Canvas() first goes through EnsureImage, which
 * replaces picture and canvas when the widget's size or pixel ratio has changed, so a canvas
 * reference must not be kept across a resize. Mouse positions pass through ToDevice, so they leave
 * as signals in the same pixel grid the editors draw in.
 */
#include "uEditView.h"

#include <QMouseEvent>
#include <QPainter>
#include <cmath>

#include "uCursor.h"
#include "uQtCanvas.h"
#include "uScDraw.h"

namespace zolt::app {

TShiftState ShiftStateOf(Qt::KeyboardModifiers mods, bool space) {
  TShiftState s;
  s.shift = mods.testFlag(Qt::ShiftModifier);
  s.ctrl = mods.testFlag(Qt::ControlModifier);
  s.alt = mods.testFlag(Qt::AltModifier);
  s.space = space;
  return s;
}

TEditImage::TEditImage(QWidget* parent) : QWidget(parent) {
  setMouseTracking(true);
  // Qt no longer clears the background first, so paintEvent has to cover the whole widget itself.
  setAttribute(Qt::WA_OpaquePaintEvent);
  setFocusPolicy(Qt::NoFocus);
  EnsureImage();
}

TEditImage::~TEditImage() = default;

QSize TEditImage::DeviceSize() const {
  // Rounded up so that the picture reaches the last partly covered pixel: a width of 101 at ratio
  // 1.25 gives 126.25, hence 127.
  const double dpr = devicePixelRatioF();
  return {static_cast<int>(std::ceil(std::max(0, width()) * dpr)),
          static_cast<int>(std::ceil(std::max(0, height()) * dpr))};
}

QPoint TEditImage::ToDevice(QPointF p) const {
  const double dpr = devicePixelRatioF();
  return {static_cast<int>(std::floor(p.x() * dpr)), static_cast<int>(std::floor(p.y() * dpr))};
}

void TEditImage::EnsureImage() {
  const QSize size = DeviceSize();
  const int w = size.width(), h = size.height();
  const double dpr = devicePixelRatioF();
  if (!image_.isNull() && image_.width() == w && image_.height() == h && imageScale_ == dpr && canvas_) return;
  // The canvas was made over image_, so it goes before that picture is replaced.
  canvas_.reset();
  image_ = QImage(std::max(w, 1), std::max(h, 1), QImage::Format_ARGB32);
  // A zero width or height gives a null QImage, the case paintEvent fills with plain white.
  if (w == 0 || h == 0) image_ = QImage(w, h, QImage::Format_ARGB32);
  imageScale_ = dpr;
  image_.fill(Qt::white);
  canvas_ = std::make_unique<TQtCanvas>(image_);
}

TCanvas& TEditImage::Canvas() {
  EnsureImage();
  return *canvas_;
}

void TEditImage::Present() { update(); }

void TEditImage::DrawRubberBand(int x0, int y0, int x1, int y1) {
  zolt::DrawRubberBand(Canvas(), x0, y0, x1, y1);
  update();
}

void TEditImage::SetCursor(TCursorKind kind) { setCursor(CursorFor(kind)); }

void TEditImage::paintEvent(QPaintEvent*) {
  QPainter p(this);
  if (image_.isNull())
    p.fillRect(rect(), Qt::white);
  else  // one picture pixel on one device pixel
    p.drawImage(QRectF(0, 0, image_.width() / imageScale_, image_.height() / imageScale_), image_);
  // Shown on a screen of another pixel ratio: the owner draws it anew (not
  // from inside this paint event).
  if (!image_.isNull() && imageScale_ != devicePixelRatioF())
    QMetaObject::invokeMethod(this, &TEditImage::pixelScaleChanged, Qt::QueuedConnection);
}

void TEditImage::resizeEvent(QResizeEvent*) {
  EnsureImage();
  emit resized();
}

void TEditImage::mousePressEvent(QMouseEvent* e) {
  const QPoint p = ToDevice(e->position());
  emit mousePressed(e->button(), ShiftStateOf(e->modifiers(), false), p.x(), p.y(),
                    e->globalPosition().toPoint());
}

void TEditImage::mouseMoveEvent(QMouseEvent* e) {
  const QPoint p = ToDevice(e->position());
  emit mouseMoved(e->buttons(), ShiftStateOf(e->modifiers(), false), p.x(), p.y());
}

void TEditImage::mouseReleaseEvent(QMouseEvent* e) {
  const QPoint p = ToDevice(e->position());
  emit mouseReleased(e->button(), ShiftStateOf(e->modifiers(), false), p.x(), p.y());
}

}  // namespace zolt::app
