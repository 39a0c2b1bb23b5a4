#pragma once
// State of the sculpt map view (the Bitmap tab): how far it is scrolled and
// the mouse drag in progress.
namespace zolt {

struct SculptMapViewState {
  int ScrollI = 0;   // columns scrolled away
  int ScrollJ = 0;   // rows scrolled away (counted from the top row)
  bool dragging = false;
  int x0 = 0, y0 = 0;  // press point of the drag
  int x1 = 0, y1 = 0;  // current point of the drag
};

}  // namespace zolt
