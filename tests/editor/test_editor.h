#pragma once
// A small concrete grid editor for the tests, and a fixture around it.
//
// The editing position of a point is its (x, y); z is kept. Picking and the
// write-back work over the whole grid the way the relief editor does over
// its editable range: nearest to the viewer (largest z) within "Pointer
// Size" pixels, ties to the first in scan order (j outer, i inner).
//
// The fixture grid is a 5 x 5 plane, point (i, j) at (0.2 i - 0.4, 0.2 j - 0.4, 0),
// in a 600 x 400 view at 255 pixels per unit: the points sit on the pixels
// x = 198, 249, 300, 351, 402 and y = 98, 149, 200, 251, 302.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "document.h"
#include "null_canvas.h"
#include "rounding.h"
#include "grid_editor.h"
#include "grid_init.h"

namespace zolt::test {

class TestEditor : public GridEditor {
 public:
  using GridEditor::GridEditor;

  int shapeFixCalls = 0, snapPointsCalls = 0, linearCalls = 0, parentCalls = 0;

  Vec2 ToViewPos(const Vec3& p) const override { return {p[0], p[1]}; }
  Vec3 ToPoint(const Vec2& q, const Vec3& old) const override { return {q[0], q[1], old[2]}; }
  // The sculpt-map lattice: 255 steps across [-1, 1].
  void SnapViewPos(Vec2& q) const override {
    const int N = RoundEven(256 / settings().GridSpacing) - 1;
    for (double& v : q) v = RoundEvenD((v + 1) / 2 * N) / N * 2 - 1;
  }
  void SnapPoints(ControlGrid&) override { ++snapPointsCalls; }
  void ShapeFix(ControlGrid&) override { ++shapeFixCalls; }
  void RelocateLinear(ControlGrid&) override { ++linearCalls; }
  void RelocateParent(ControlGrid&) override { ++parentCalls; }
  bool PickPoint(ControlGrid& CS, int x, int y, bool isMulti) override {
    const int c = PointerPixels();
    int best = -1;
    double depth = -2;
    for (int j = 0; j < CS.rows; ++j)
      for (int i = 0; i < CS.columns; ++i) {
        if (!doc.ed.ColShow[i] && !doc.ed.RowShow[j]) continue;
        const Point s = PointToScreen(CS.P(i, j));
        if (std::abs(x - s.x) > c || std::abs(y - s.y) > c) continue;
        if (CS.P(i, j)[2] > depth) depth = CS.P(i, j)[2], best = CellIndex(i, j);
      }
    if (best < 0) return false;
    if (!CS.selected[best] && !isMulti) FlagFill(CS, CS.selected, false);
    CS.selected[best] = true;
    return true;
  }
  void PickRect(ControlGrid& CS, int x0, int y0, int x1, int y1) override {
    for (int j = 0; j < CS.rows; ++j)
      for (int i = 0; i < CS.columns; ++i) {
        if (!doc.ed.ColShow[i] && !doc.ed.RowShow[j]) continue;
        const Point s = PointToScreen(CS.P(i, j));
        if (x0 <= s.x && s.x <= x1 && y0 <= s.y && s.y <= y1) CS.selected[CellIndex(i, j)] = true;
      }
  }
  void DrawPoints(ControlGrid&, Canvas&) override {}
  void WriteBackViewPositions(ControlGrid& CS) override {
    for (int j = 0; j < CS.rows; ++j)
      for (int i = 0; i < CS.columns; ++i) {
        const int k = CellIndex(i, j);
        if ((doc.ed.viewPos[k] != doc.ed.dragStart[k]) && !CS.locked[k]) CS.points[k] = ToPoint(doc.ed.viewPos[k], CS.points[k]);
      }
  }
  bool LockReverse(ControlGrid& CS) override {
    for (int i = 0; i < CS.columns; ++i)
      for (int j = 0; j < CS.rows; ++j) CS.locked[CellIndex(i, j)] = !CS.locked[CellIndex(i, j)];
    return true;
  }
  void SelectAll(ControlGrid& CS, bool b) override {
    FlagFill(CS, CS.selected, b);
    SettleSelection(CS);
    SetRangeBox(CS, true);
  }
  bool SelectReverse(ControlGrid& CS) override {
    for (int i = 0; i < CS.columns; ++i)
      for (int j = 0; j < CS.rows; ++j) CS.selected[CellIndex(i, j)] = !CS.selected[CellIndex(i, j)];
    SettleSelection(CS);
    SetRangeBox(CS, true);
    return true;
  }
};

// A view that records what the editor asks of it.
class RecView : public EditView {
 public:
  NullCanvas canvas{600, 400};
  int presents = 0;
  std::vector<std::vector<int>> bands;
  std::vector<CursorKind> cursors;

  Canvas& ViewCanvas() override { return canvas; }
  void Present() override { ++presents; }
  void DrawRubberBand(int x0, int y0, int x1, int y1) override { bands.push_back({x0, y0, x1, y1}); }
  void SetCursor(CursorKind kind) override { cursors.push_back(kind); }
};

inline ShiftState Mods(const char* keys) {
  ShiftState s;
  for (const char* c = keys; *c; ++c) {
    if (*c == 'S') s.shift = true;
    if (*c == 'A') s.alt = true;
    if (*c == 'C') s.ctrl = true;
    if (*c == ' ') s.space = true;
  }
  return s;
}

// The sculpt-map lattice snap, written out for the expectations.
inline double Snap255(double v) { return RoundEvenD((v + 1) / 2 * 255) / 255 * 2 - 1; }

class EditorTest : public ::testing::Test {
 protected:
  std::unique_ptr<Document> doc = NewDocument();
  ControlGrid& cs = doc->grid;
  std::unique_ptr<TestEditor> ed;
  RecView view;

  void SetUp() override {
    doc->settings.EditLevel = 1;  // no relocation unless a test asks for it
    MakeGrid(stitchPlane, 5, 5);
  }

  // A lattice grid of the given type; the seams then copy column 0 (and row 0).
  void MakeGrid(StitchType type, int I, int J) {
    GridInit(*doc, type, I, J);
    for (int i = 0; i < I; ++i)
      for (int j = 0; j < J; ++j) cs.P(i, j) = {0.2 * i - 0.4, 0.2 * j - 0.4, 0};
    CopySeams(cs, 0);
    ed = std::make_unique<TestEditor>(*doc);
    ed->PrepareRedraw(600, 400);
    ed->Setup(cs);
  }

  Vec2 ViewPos(int i, int j) const { return doc->ed.viewPos[CellIndex(i, j)]; }
  Point Px(int i, int j) const { return ed->ViewPosToScreen(ViewPos(i, j)); }
  // The plane point under a pixel at the fixture's view (no pan, 255 px per unit).
  static Vec2 At(Point p) { return {(p.x - 300) / 255.0, (p.y - 200) / 255.0}; }
  bool Sel(int i, int j) const { return cs.selected[CellIndex(i, j)]; }

  // Press, two drag steps and a release; the press may use other modifiers
  // than the rest of the gesture. Returns MouseUp's result.
  bool Gesture(Point from, Point to, ShiftState press = {}, ShiftState drag = {}) {
    ed->MouseDown(cs, &view, mbLeft, press, from.x, from.y);
    ed->MouseDrag(cs, &view, drag, (from.x + to.x) / 2, (from.y + to.y) / 2);
    ed->MouseDrag(cs, &view, drag, to.x, to.y);
    return ed->MouseUp(cs, &view, drag, to.x, to.y);
  }
  void Select(std::initializer_list<std::pair<int, int>> pts) {
    FlagFill(cs, cs.selected, false);
    for (auto [i, j] : pts) cs.selected[CellIndex(i, j)] = true;
    ed->SettleSelection(cs);
    ed->SetRangeBox(cs, true);
  }
  static void FlagFill(ControlGrid& c, bool (&F)[kGridSlots], bool v) { GridEditor::FlagFill(c, F, v); }
};

}  // namespace zolt::test
