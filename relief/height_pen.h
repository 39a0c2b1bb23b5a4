#pragma once
// Height pen strokes: absolute height, relative height and Gaussian blur.
//
// During a stroke the pen's footprint accumulates in a mask, and on every
// pointer event the pen is applied again to every masked cell from a snapshot
// of the layer taken at the stroke's start. So every cell changes once per
// stroke, however often the pen passes over it.
//
// The editor's DrawDown / DrawDrag / DrawUp call, with a cell position
// (ViewToCell of the view point) and the address of the edited layer:
//   StrokeStart(doc.pen, doc.settings, x, y, layer)   left button pressed
//   StrokeContinue(doc.pen, x, y, layer)              every drag event
//   StrokeEnd(doc.pen)                                button released
#include <cstdint>

#include "pen_state.h"
#include "settings.h"

namespace zolt {

// The cell under a view coordinate u in [-1, 1]: round(u * 127.5 + 127.5),
// halves to even. Not clamped.
int ViewToCell(double u);

// Starts a stroke of the current pen ("Pen Type", its width and depth) at cell
// (x, y), which may lie outside the layer: snapshot, mask pen, first dot.
void StrokeStart(PenStroke& pen, const Settings& settings, int x, int y, std::uint8_t* layer);
// Extends the stroke to cell (x, y) (clamped to the layer) and applies the pen
// to every masked cell of layer. Does nothing when no stroke is running.
void StrokeContinue(PenStroke& pen, int x, int y, std::uint8_t* layer);
// Clears the mask and ends the stroke.
void StrokeEnd(PenStroke& pen);

// Marks on mask (256 x 256 flags, x * 256 + y) the cells of a solid line of
// the given width with round ends from (x0, y0) to (x1, y1): every cell whose
// centre lies within width / 2 of the segment, boundary included. Equal end
// points give a round dot. Cells outside the layer are skipped. End points
// farther than 2^20 cells from the layer are pulled in to that distance.
//
//   width 1: the cells the segment passes closest to (a dot is one cell)
//   width 3: a dot is 3 x 3 cells
//   width 8: a dot is the disc of radius 4 (9 cells across)
void PenMaskLine(std::uint8_t* mask, int x0, int y0, int x1, int y1, int width);

// The pen rules, applied to every masked cell of layer from pen.PenSnapshot.
// s(dx, dy) below is the snapshot entry (x + 9 + dx, y + 9 + dy).
void ApplyAbsolute(const PenStroke& pen, std::uint8_t* layer);  // cell := depth
void ApplyRelative(const PenStroke& pen, std::uint8_t* layer);  // cell := s(0,0) + depth, clamped
// Gaussian blur over the 19 x 19 neighbourhood with pen.kernel; sigma < 1
// mixes (1 - sigma) of the old value with sigma of the blurred one; sigma 0
// keeps the cells. Needs pen.snapD (set up by StrokeStart for blur strokes).
void ApplyBlur(const PenStroke& pen, std::uint8_t* layer);

// Weight of the sample (dx, dy) for sigma > 0:
// exp(-(dx^2 + dy^2) / (2 sigma^2)) / (sqrt(2 pi) sigma).
double BlurWeight(int dx, int dy, double sigma);
// All 361 weights and their sum for a sigma.
void PrecomputeBlurKernel(double sigma, BlurKernel& kernel);
// Fills pen.PenSnapshot from layer and repeats the edge cells into the border.
void TakePenSnapshot(PenStroke& pen, const std::uint8_t* layer);

}  // namespace zolt
