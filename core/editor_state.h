#pragma once
// State shared by all grid editors: the 2-D editing positions of the points,
// their backup, the range box around the selection and the drag mode.
#include "geometry.h"

namespace zolt {

// How far a drag on GRAVON reaches ("Edit Level" of the settings): Near
// moves the points alone, Middle and Far carry their neighbours along.
enum EditLevel : int { levelNear = 1, levelMiddle = 2, levelFar = 4 };

// Parameters of the current range transform. The affine transforms use the
// matrix (m11 m12 / m21 m22) about the anchor (ox, oy); the bilinear corner
// transform uses the anchor corner (ax, ay), the signed box size seen from it
// (W, H) and the mouse position relative to it (mx, my).
struct RangeTransform {
  double m11 = 1, m12 = 0, m21 = 0, m22 = 1, ox = 0, oy = 0;
  double ax = 0, ay = 0, W = 0, H = 0, mx = 0, my = 0;
  double angle = 0;
};

struct EditorShared {
  Vec2 viewPos[kGridSlots]{};    // current 2-D editing positions, indexed like the grid
  Vec2 dragStart[kGridSlots]{};  // backup taken when a drag or key move starts
  RangeCorners rangeBox{};       // range box around the selection
  RangeCorners rangeBoxStart{};  // backup of rangeBox
  int dragMode = -1;             // current drag mode, -1 when idle
  RangeTransform rangeTransform{};
  bool ColShow[kMaxPoints];  // per-column switch of the sculpt map view
  bool RowShow[kMaxPoints];  // per-row switch

  EditorShared() {
    for (int k = 0; k < kMaxPoints; ++k) ColShow[k] = RowShow[k] = true;
  }
  Vec2& ViewPos(int i, int j) { return viewPos[CellIndex(i, j)]; }
  Vec2& DragStart(int i, int j) { return dragStart[CellIndex(i, j)]; }
};

}  // namespace zolt
