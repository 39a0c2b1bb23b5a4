#include "cursors.h"

#include <QGuiApplication>
#include <QPixmap>

namespace zolt::app {

namespace {

struct PictureCursor {
  CursorKind kind;
  const char* name;
  QPoint hot;
};

// All drawn around the picture's centre, so the click lands at the middle of
// the arrows; the hands hold at their palm.
constexpr PictureCursor kPictures[] = {
    {crRoturn, "ROTURN", {16, 16}}, {crRoNWSE, "RONWSE", {16, 16}},
    {crRoNESW, "RONESW", {16, 16}}, {crHand1, "HAND1", {16, 17}},
    {crHand2, "HAND2", {16, 19}},   {crRoNS, "RONS", {16, 16}},
    {crRoEW, "ROEW", {16, 16}},     {crBtNWSE, "BTNWSE", {16, 16}},
    {crBtNESW, "BTNESW", {16, 16}}, {crBtNS, "BTNS", {16, 16}},
    {crBtEW, "BTEW", {16, 16}},
};

const PictureCursor* Find(CursorKind kind) {
  for (const PictureCursor& p : kPictures)
    if (p.kind == kind) return &p;
  return nullptr;
}

}  // namespace

QString CursorResourceName(CursorKind kind) {
  const PictureCursor* p = Find(kind);
  return p ? QString::fromLatin1(p->name) : QString();
}

QPoint CursorHotSpot(CursorKind kind) {
  const PictureCursor* p = Find(kind);
  return p ? p->hot : QPoint(0, 0);
}

}  // namespace zolt::app

QCursor CursorFor(zolt::CursorKind kind) {
  using namespace zolt;
  switch (kind) {
    case crDefault: return QCursor(Qt::ArrowCursor);
    case crSizeAll: return QCursor(Qt::SizeAllCursor);
    case crSizeNWSE: return QCursor(Qt::SizeFDiagCursor);
    case crSizeNESW: return QCursor(Qt::SizeBDiagCursor);
    case crSizeNS: return QCursor(Qt::SizeVerCursor);
    case crSizeWE: return QCursor(Qt::SizeHorCursor);
    default: break;
  }
  const QString name = app::CursorResourceName(kind);
  if (name.isEmpty()) return QCursor(Qt::ArrowCursor);
  // QPixmap keeps loaded files in Qt's pixmap cache, so a hover that asks
  // again and again decodes the picture once. On a screen of pixel ratio
  // above 1 the picture drawn at twice the size keeps the cursor sharp; the
  // hot spot stays in logical pixels.
  QPixmap picture;
  if (qApp && qApp->devicePixelRatio() > 1) {
    picture = QPixmap(QStringLiteral(":/cursors/%1@2x.png").arg(name));
    picture.setDevicePixelRatio(2);
  }
  if (picture.isNull()) picture = QPixmap(QStringLiteral(":/cursors/%1.png").arg(name));
  if (picture.isNull()) return QCursor(Qt::ArrowCursor);
  const QPoint hot = app::CursorHotSpot(kind);
  return QCursor(picture, hot.x(), hot.y());
}
