#pragma once
// Colours and small drawing routines of the edit view.
//
//   LineColour (core/tile_layout.h)  the lines between the points
//   PointColour                      the marker of point (i, j)
//   GroupColor                       the outline of a grouped point
//   DrawRubberBand                   the exclusive-or rectangle of a rubber band
#include "canvas.h"
#include "tile_layout.h"

namespace zolt {

// Marker colour of point (i, j): red on the 8-point lattice and on the cap
// row's every 8th column, blue on the 4-point lattice, black on the even
// points, grey on the rest.
Color PointColour(int i, int j, const TileLayout& layout);
// Outline colour of group `group` (-1 none; any other number, taken mod 11):
// the hue round(k * 1440 / 11) mod 360 at saturation 100 % and lightness 75 %.
Color GroupColor(int group);
// round(0.299 R + 0.587 G + 0.114 B).
int Luminance(Color c);
// The rubber band (x0, y0)-(x1, y1): a dotted white exclusive-or outline, so
// that drawing the same rectangle again restores the view. Leaves a solid
// copy-mode white pen and a clear brush.
void DrawRubberBand(Canvas& canvas, int x0, int y0, int x1, int y1);

// One control-point marker of the edit view (see GridEditor::DrawMarker).
struct Marker {
  Point at;
  Color colour = 0;
  bool locked = false;
  bool selected = false;
  bool square = true;
  int group = -1;
};

}  // namespace zolt
