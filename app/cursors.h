#pragma once
// The mouse cursors of the edit view: Qt's standard shapes for moving and
// scaling, and eleven pictures of our own for rotating, bilinear corners,
// panning and centre scaling (":/cursors/<NAME>.png", 32 x 32).
#include <QCursor>
#include <QPoint>
#include <QString>

#include "edit_input.h"

namespace zolt::app {

// The resource name of a kind that uses one of our pictures ("ROTURN",
// "RONWSE", "RONESW", "HAND1", "HAND2", "RONS", "ROEW", "BTNWSE", "BTNESW",
// "BTNS", "BTEW"); empty for the standard shapes.
QString CursorResourceName(CursorKind kind);

// Where the click lands in a picture cursor (pixels from its top-left corner).
QPoint CursorHotSpot(CursorKind kind);

}  // namespace zolt::app

// The cursor the edit view shows for a gesture's hover result.
QCursor CursorFor(zolt::CursorKind kind);
