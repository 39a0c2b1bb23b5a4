#pragma once
// The relief editor: the grid editor whose editing plane is the front (or
// back) view of the sculpted prim.
//
// Two coordinates of a point are its place in the view; the third, its
// depth, is read from the height data under that place and scaled by the
// thickness settings:
//
//   front (CModeIndex 0)        back (CModeIndex 1)
//   view u =  y                 view u = -y       (seen from behind)
//   view v = -z                 view v = -z       (v grows downwards)
//   x = +depth(h)               x = -depth(h)
//
//   depth(h) = h / 255 * (T1 - T0) + (T0 - T1 / 2)
//   (T0 "ScThickness0", T1 "ScThickness1"; height 0 at the floor
//   T0 - T1/2, height 255 at T1/2; the back of a shape sits at -T1/2)
//
// Only the editable range (columns range.i0..range.i1, rows range.j0..range.j1)
// carries the relief:
// points outside it are never picked, selected or written back; the project
// type's ShapeFix builds them from the points inside. The five project types
// (normal_type.h, ...) derive from this class.
#include <cstdint>
#include <functional>
#include <string>

#include "grid_editor.h"
#include "edit_ops.h"
#include "project_type.h"
#include "texture.h"

namespace zolt {

// A projection: which coordinate the view shows horizontally (X), vertically
// (Y), which one is the depth (Z), and the sign of each.
struct Projection {
  std::int32_t X = 1;
  std::int32_t Y = 2;
  std::int32_t Z = 0;
  Vec3 p{1, -1, 1};  // p[0] horizontal, p[1] vertical, p[2] depth
};

// The two projections: row 0 the front side, row 1 the back side.
inline constexpr Projection CModeTable[2] = {
    {1, 2, 0, {1, -1, 1}},
    {1, 2, 0, {-1, -1, -1}},
};

class ReliefEditor : public GridEditor {
 public:
  // CModeIndex 0, side 0, front projection, picture layer shown.
  explicit ReliefEditor(Document& doc);

  // ---- Operations of the grid editor ----
  Vec2 ToViewPos(const Vec3& P) const override;
  Vec3 ToPoint(const Vec2& q, const Vec3& old) const override;
  void SnapViewPos(Vec2& q) const override;
  void SnapPoints(ControlGrid& CS) override;
  void RelocateLinear(ControlGrid& CS) override;
  void RelocateParent(ControlGrid& CS) override;
  bool PickPoint(ControlGrid& CS, int x, int y, bool isMulti) override;
  void PickRect(ControlGrid& CS, int x0, int y0, int x1, int y1) override;
  // The active layer's heights as an opaque grey picture, each cell a block
  // covering the plane square of width 2/255 around its sample point.
  void DrawBack(Canvas& canvas) override;
  // Lines between the points of the editable range (LineColour) and their
  // markers (PointColour, lightened over heights of like brightness).
  void DrawPoints(ControlGrid& CS, Canvas& canvas) override;
  void DrawAxes(Canvas& canvas) override;             // nothing: the relief view has no axis cross
  void DrawMesh(ControlGrid& CS, Canvas& canvas) override;  // nothing
  // Drops the selection outside the editable range, then the grid editor's Setup.
  void Setup(ControlGrid& CS) override;
  void WriteBackViewPositions(ControlGrid& CS) override;
  // Selected points of the editable range and their seam copies.
  int EditCount(ControlGrid& CS) override;
  // Edit operations (relief_edit.cpp).
  bool EditRotate(ControlGrid& CS, double degree) override;
  bool EditAlign(ControlGrid& CS, int vh) override;
  bool EditEQLine(ControlGrid& CS) override;
  bool EditEQLineCan(const ControlGrid& CS) override;
  bool EditEQDist(ControlGrid& CS) override;
  bool EditEQDistCan(const ControlGrid& CS) override;
  bool EditSmooth(ControlGrid& CS, int FIRType) override;
  bool EditMagnet(ControlGrid& CS) override;
  bool EditEQColumn(ControlGrid& CS) override;
  bool EditEQColumnCan(const ControlGrid& CS) override;
  bool LockReverse(ControlGrid& CS) override;
  void SelectAll(ControlGrid& CS, bool b) override;
  bool SelectReverse(ControlGrid& CS) override;
  // aspectX, aspectY := the object size factors of the view's two axes.
  void ZoomSet() override;

  // ---- Operations of the relief editor ----
  // A new project (or Reset Points) on a grid already initialised to its size
  // and stitching type: the type sets its range, then the common part puts
  // the range evenly over the view square with the depths of the current
  // heights (both layers first reset to 100 when resetHeights) and settles the
  // grid. Throws ZoltError, leaving everything as it was, when the grid is
  // too small for the type (ZoltLayoutFits).
  virtual void BuildNewGrid(ControlGrid& CS, bool resetHeights);
  // CMode := CModeTable[CModeIndex] (the two-sided types set CModeIndex from i first).
  virtual void CModeSet(int i);
  // CModeSet(i); the two-sided types also switch the layer and the columns.
  virtual void SideChange(int i, int columns);
  virtual void ExportToFile(ControlGrid& CS, const std::string& fn) = 0;

  // The project type this editor builds.
  virtual ProjectType ZoltType() const = 0;
  // The editable range the type gives a grid of I x J points on side `side`
  // (0 front, 1 back).
  virtual EditRange RangeFor(int I, int J, int side) const = 0;
  // Front side, and the range the type gives a grid of this size, without
  // moving any point: for a grid that was loaded (a sculpt map recognised as
  // this type) rather than built by BuildNewGrid.
  void RangeFit(const ControlGrid& CS);

  // ---- Depths and projections ----
  double ThicknessDepth(std::uint8_t h) const;
  // Signed depth: larger is nearer to the viewer of the current side.
  double PointDepth(const Vec3& P) const;
  TextureGridPos ToTextureGrid(const Vec3& P) const;
  // The height cell under a view position (clamped to the layer).
  std::uint8_t HeightAt(const Vec2& q) const;
  // Whether the height under point (i, j) and the luminance of c differ by
  // less than 50 (a marker of that colour would vanish in the picture).
  bool NearGrey(int i, int j, Color c) const;

  // ---- Relief actions ----
  // Rebuilds the grid from the current heights and thickness (the settling).
  void RebuildFromHeights(ControlGrid& CS);
  // Flip Height Data: inverts the height layer of the side and rebuilds; true.
  bool EditFlipHeights(ControlGrid& CS);
  // Wrap: fits the editable range onto the part of the side's height layer that differs
  // from its top-left cell. False, and nothing changed, for a uniform layer.
  bool EditWrap(ControlGrid& CS);
  // Height Pick: the height under the view pixel (X, Y), clamped to the layer.
  std::uint8_t HeightPicker(int X, int Y) const;

  // ---- Texture (relief_texture.cpp) ----
  // Load Base Picture: the picture becomes the side's height layer and the texture
  // source (ReadBasePicture; throws ZoltError when it cannot be loaded).
  void LoadBasePicture(ControlGrid& CS, const std::string& fn);
  // Load Texture: the part of the picture standing for the editable range
  // becomes the texture source.
  void LoadTextureFile(ControlGrid& CS, const std::string& fn);
  // Regenerates the texture squares of the cells of the editable range;
  // progress(pos, max) after every cell row.
  void PaintTexture(ControlGrid& CS, bool isInit, const std::function<void(int pos, int max)>& progress = {});
  // White texture images and texture source.
  void ClearTexture();

  // ---- Height pens (the ZOLT tab) ----
  // Left button pressed / moved / released over the view: a stroke on the
  // side's height layer at the cell under (X, Y); the release rebuilds the grid.
  void DrawDown(ControlGrid& CS, EditView* view, ShiftState Shift, int X, int Y);
  void DrawDrag(ControlGrid& CS, EditView* view, ShiftState Shift, int X, int Y);
  void DrawUp(ControlGrid& CS, EditView* view, ShiftState Shift, int X, int Y);
  void DrawHover(ControlGrid& CS, EditView* view, ShiftState Shift, int X, int Y);
  void DrawInit(EditView* view);

  // ---- Fields ----
  Projection CMode = CModeTable[0];  // the current projection
  int CModeIndex = 0;          // 0 front, 1 back
  int side = 0;             // the height-data layer this editor reads and writes
  EditRange range;             // the editable columns and rows

 protected:
  // The active layer and its heights: what the picture layer shows.
  void BackKey(std::vector<std::uint8_t>& key) const override;
  bool InRange(int i, int j) const { return range.i0 <= i && i <= range.i1 && range.j0 <= j && j <= range.j1; }
  // The editable range cut to the grid (a range kept from a grid of another
  // size never reaches points the grid does not have).
  EditRange Span(const ControlGrid& CS) const;
  // Whether the editor's range is the one its type gives this grid: the
  // shape rule builds nothing on a grid it does not belong to (a grid of
  // another size restored by Undo or loaded from a sculpt map).
  bool ShapeFits(const ControlGrid& CS) const;
  // Throws ZoltError when the grid cannot hold the type's layout.
  void CheckLayout(const ControlGrid& CS) const;
  std::uint8_t* Layer();
  const std::uint8_t* Layer() const;
  double Floor() const;  // f = T0 - T1/2, the depth of height 0
  double Back() const;   // b = -T1/2, the back plane
  // P with its depth coordinate set to d (as it stands, without the sign).
  Vec3 AtDepth(Vec3 P, double d) const {
    P[CMode.Z] = d;
    return P;
  }
  // (a + b) / 2, all three coordinates.
  static Vec3 Mid(const Vec3& a, const Vec3& b) {
    return {(a[0] + b[0]) / 2, (a[1] + b[1]) / 2, (a[2] + b[2]) / 2};
  }
  // P := ToPoint(ToViewPos(P), P) over the editable range (j outer, i inner).
  void Reproject(ControlGrid& CS);
  // The back half of a two-sided type as a flat plate at the far back, its
  // view positions mirrored so that they run from the middle column back to
  // column 0 (columns range.i1 + 1 .. columns - 2 of the range rows).
  void BackPlate(ControlGrid& CS);
  // The side switch of the two-sided types.
  void TwoSidedSideChange(int i, int columns);

 private:
  std::vector<std::uint8_t> backGrey_;  // the layer as a picture, row by row
  std::vector<Point> drawPos_;          // screen positions of the range's points
  std::vector<Point> drawLine_;         // one line of points
  std::vector<Marker> drawMarkers_;
};

}  // namespace zolt
