#pragma once
// The undo ring: 256 complete editing states (grid plus one side's heights).
//
//   slot:   0   1   2  ...  p0 ... p1 ... 255   (indexes wrap: 255 + 1 = 0)
//           p0  the state now on screen
//           p1  the newest state; Redo walks p0 forward until it meets p1
//           b[s] slot s has been written since the last UndoStart
//
// A state is the whole grid (positions, selection, locks, group values) and one
// 65,536-byte height layer. On a document the state also records the side the
// heights came from (0 front, 1 back): a restore writes them back into that
// layer, and the caller makes that side the edited one (UndoSide).
//
// Every recorded state gets a number of its own (serial), never given twice
// in a run. The project counts as modified exactly when the state on screen
// is not the one that was current at the last save or load (saved): Undo back
// to it clears the mark, Redo or Undo away from it sets it, and a state that
// was discarded or overwritten can never be reached again.
//
// The height part of all slots is one block of 16 MiB, allocated the first time
// the ring records a state and kept until UndoClear; only the grid arrays follow
// the grid's size.
#include <cstdint>
#include <memory>
#include <vector>

#include "geometry.h"

namespace zolt {

struct Document;

constexpr int kUndoSlots = 256;
constexpr int kUndoLayerBytes = 256 * 256;

// One recorded grid. Point (i, j) is element i * rows + j of the arrays
// (the grid's own order without the unused rows), which always hold exactly
// columns * rows elements.
struct UndoState {
  StitchType stitch = stitchSphere;
  std::int32_t columns = 0;
  std::int32_t rows = 0;
  std::int32_t Count = 0;
  std::vector<Vec3> points;
  std::vector<std::uint8_t> selected;  // selection flags, 0 or 1
  std::vector<std::uint8_t> locked;    // lock flags, 0 or 1
  std::vector<std::int32_t> group;
  std::int32_t Side = 0;  // the height layer recorded (0 front, 1 back); set by the document operations
};

struct UndoRing {
  std::int32_t p0 = 0;  // current slot
  std::int32_t p1 = 0;  // newest slot
  bool b[kUndoSlots] = {};
  std::uint64_t serial[kUndoSlots] = {};  // number of the state in each slot
  std::uint64_t lastSerial = 0;           // the last number given
  std::uint64_t saved = 0;                // number of the saved state; 0: none
  UndoState d[kUndoSlots];
  std::unique_ptr<std::uint8_t[]> h;  // kUndoSlots x kUndoLayerBytes

  std::uint8_t* Heights(int slot) { return h.get() + static_cast<std::size_t>(slot) * kUndoLayerBytes; }
};

// Ring operations on a grid and a height layer (the layer's 65,536 bytes).

// Forgets all history and records the current state as the only one; that
// state counts as saved (a fresh history is that of a project just built or
// loaded).
void UndoStart(UndoRing& u, const ControlGrid& cs, const std::uint8_t* layer);
// Records the current state after the current slot; what Redo could reach is gone.
void PushUndo(UndoRing& u, const ControlGrid& cs, const std::uint8_t* layer);
// The slot before the current one holds a state.
bool CanUndo(const UndoRing& u);
// The current slot is not the newest.
bool CanRedo(const UndoRing& u);
// Steps back one slot and restores it into cs and layer. Points of cs outside
// the restored size are left alone. Does nothing and returns false when
// CanUndo is false.
bool UndoStep(UndoRing& u, ControlGrid& cs, std::uint8_t* layer);
// Steps forward one slot and restores it. Does nothing and returns false when
// CanRedo is false.
bool RedoStep(UndoRing& u, ControlGrid& cs, std::uint8_t* layer);
// Releases the grid arrays of all slots and the height block, and forgets the
// history (nothing can be undone or redone afterwards).
void UndoClear(UndoRing& u);

// The state on screen is the one of the last save or load.
void UndoMarkSaved(UndoRing& u);
// No state counts as saved (a project restored from an autosave): modified
// wherever Undo and Redo go.
void UndoMarkUnsaved(UndoRing& u);
// The state on screen differs from the one of the last save or load.
bool UndoModified(const UndoRing& u);
// The grid and the layer hold what the current slot holds, the selection
// aside: the positions, locks, group values, stitching, size and heights.
bool UndoSameShape(const UndoRing& u, const ControlGrid& cs, const std::uint8_t* layer);
// Records the current state again into the current slot, without a new undo
// step (a selection made without moving anything).
void UndoAmend(UndoRing& u, const ControlGrid& cs, const std::uint8_t* layer);

// The same on a document: its grid, its height layer `side` (0 front, 1 back)
// and its ring; the state records the side. A restore writes the heights back
// into the layer of the side they were recorded from, whichever side is edited
// now, then recomputes the tile layout and resizes the texture images for the
// restored grid size; UndoSide then names the side to make the edited one.
void UndoStart(Document& doc, int side);
void PushUndo(Document& doc, int side);
bool CanUndo(const Document& doc);
bool CanRedo(const Document& doc);
bool UndoStep(Document& doc);
bool RedoStep(Document& doc);
// The side the state on screen was recorded from (0 before anything was recorded).
int UndoSide(const Document& doc);
void UndoClear(Document& doc);
void UndoMarkSaved(Document& doc);
void UndoMarkUnsaved(Document& doc);
bool UndoModified(const Document& doc);
bool UndoSameShape(const Document& doc, int side);
// Records the state again into the current slot, now from side `side`.
void UndoAmend(Document& doc, int side);

}  // namespace zolt
