#pragma once
// How the window talks to a grid editor: input values in, cursor choices and
// view requests out. No toolkit type crosses this line.
#include "canvas.h"

namespace zolt {

// Modifier keys held during a mouse or key event.
struct ShiftState {
  bool shift = false;
  bool alt = false;
  bool ctrl = false;
  bool space = false;  // the space bar: panning
};

enum MouseButton { mbLeft, mbRight, mbMiddle };

// Cursors of the edit view. The first six are the toolkit's standard shapes,
// the rest the program's own cursors (resource names in the comments).
enum CursorKind {
  crDefault,    // arrow
  crSizeAll,    // move
  crSizeNWSE,   // corner r00 / r11
  crSizeNESW,   // corner r10 / r01
  crSizeNS,     // top / bottom edge
  crSizeWE,     // left / right edge
  crRoturn,     // "ROTURN": rotate
  crRoNWSE,     // "RONWSE": bilinear corner r00 / r11
  crRoNESW,     // "RONESW": bilinear corner r10 / r01
  crHand1,      // "HAND1": space bar held, ready to pan
  crHand2,      // "HAND2": panning
  crRoNS,       // "RONS" (loaded, not shown)
  crRoEW,       // "ROEW" (loaded, not shown)
  crBtNWSE,     // "BTNWSE": centre scale from corner r00 / r11
  crBtNESW,     // "BTNESW": centre scale from corner r10 / r01
  crBtNS,       // "BTNS": centre scale from the top / bottom edge
  crBtEW,       // "BTEW": centre scale from the left / right edge
};

// The window side of a gesture. Every call may be ignored by a window that
// has nothing to show (the tests pass a recorder or no view at all).
class EditView {
 public:
  virtual ~EditView() = default;
  // The surface the editor's redraw routines draw on.
  virtual Canvas& ViewCanvas() = 0;
  // Shows what was drawn on ViewCanvas() since the last call.
  virtual void Present() = 0;
  // Toggles the rubber band rectangle (x0, y0)-(x1, y1): drawing the same
  // rectangle twice removes it again (an exclusive-or overlay).
  virtual void DrawRubberBand(int x0, int y0, int x1, int y1) = 0;
  // Changes the cursor while a gesture runs (hover cursors are returned by
  // MouseHover instead).
  virtual void SetCursor(CursorKind kind) = 0;
};

}  // namespace zolt
