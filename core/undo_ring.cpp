/*
 * Stores complete editing states, grid plus one layer of heights, in a ring of slots and copies
 * them back for undo and redo. A push moves p0 to the next slot and records there; undo and redo
 * move p0 by one slot and restore what it holds, with p1 marking where redo ends. Serial numbers
 * given at each push tell whether the current state is the saved one. The Document overloads wrap
 * the ring functions: they choose the height layer, remember its side in the slot and recompute
 * the tile layout after a restore.
 */
#include "undo_ring.h"

#include <algorithm>
#include <cstring>

#include "document.h"
#include "error.h"
#include "tile_layout.h"

namespace zolt {

namespace {

// Adding kUndoSlots - 1 instead of subtracting 1 keeps the operand of % from going negative at
// slot 0.
int Prev(int s) { return (s + kUndoSlots - 1) % kUndoSlots; }
int Next(int s) { return (s + 1) % kUndoSlots; }

template <typename T>
void SizeTo(std::vector<T>& v, std::size_t n) {
  v.resize(n);
  // A slot that held a much larger grid gives the memory back.
  if (v.capacity() > 2 * n + 1024) v.shrink_to_fit();
}

// A slot keeps the grid's own order, column after column (i * rows + j), so
// that each column is one block copy; the grid's columns are 257 entries apart.
template <typename D, typename S>
void GridToSlot(D* slot, const S* grid, int ni, int nj) {
  for (int i = 0; i < ni; ++i)
    std::copy(grid + CellIndex(i, 0), grid + CellIndex(i, 0) + nj, slot + static_cast<std::size_t>(i) * nj);
}

// Writes just the first nj entries of the first ni columns; grid entries beyond the restored size
// keep their old contents.
template <typename D, typename S>
void SlotToGrid(D* grid, const S* slot, int ni, int nj) {
  for (int i = 0; i < ni; ++i) {
    const S* from = slot + static_cast<std::size_t>(i) * nj;
    std::copy(from, from + nj, grid + CellIndex(i, 0));
  }
}

// The size is stored as given, but the arrays are sized by the clamped counts; Restore clamps the
// same way, so both agree on the packing. The height buffer must already exist, and Side is left
// for the Document overloads to set.
void Record(UndoRing& u, int s, const ControlGrid& cs, const std::uint8_t* layer) {
  UndoState& st = u.d[s];
  st.stitch = cs.stitch;
  st.columns = cs.columns;
  st.rows = cs.rows;
  const int ni = std::clamp<int>(cs.columns, 0, kMaxPoints);
  const int nj = std::clamp<int>(cs.rows, 0, kMaxPoints);
  const std::size_t n = static_cast<std::size_t>(ni) * nj;
  SizeTo(st.points, n);
  SizeTo(st.selected, n);
  SizeTo(st.locked, n);
  SizeTo(st.group, n);
  GridToSlot(st.points.data(), cs.points, ni, nj);
  GridToSlot(st.selected.data(), cs.selected, ni, nj);
  GridToSlot(st.locked.data(), cs.locked, ni, nj);
  GridToSlot(st.group.data(), cs.group, ni, nj);
  st.Count = cs.Count;
  std::memcpy(u.Heights(s), layer, kUndoLayerBytes);
}

void Restore(UndoRing& u, int s, ControlGrid& cs, std::uint8_t* layer) {
  const UndoState& st = u.d[s];
  cs.stitch = st.stitch;
  cs.columns = st.columns;
  cs.rows = st.rows;
  const int ni = std::clamp<int>(st.columns, 0, kMaxPoints);
  const int nj = std::clamp<int>(st.rows, 0, kMaxPoints);
  SlotToGrid(cs.points, st.points.data(), ni, nj);
  SlotToGrid(cs.selected, st.selected.data(), ni, nj);  // 0/1 bytes to bool
  SlotToGrid(cs.locked, st.locked.data(), ni, nj);
  SlotToGrid(cs.group, st.group.data(), ni, nj);
  cs.Count = st.Count;
  std::memcpy(layer, u.Heights(s), kUndoLayerBytes);
}

// Runs while the arguments of the ring functions are evaluated, so a bad side throws before the
// ring is touched.
std::uint8_t* DocLayer(Document& doc, int side) {
  if (side != 0 && side != 1) throw ZoltError("Undo: height data side " + std::to_string(side) + " does not exist.");
  return doc.heights.Layer(side);
}

}  // namespace

// The first state lands in slot 1, because PushUndo advances before it records. Slot 0 stays
// unwritten, which is why CanUndo is false right after a start. lastSerial is not reset, so
// numbering carries on.
void UndoStart(UndoRing& u, const ControlGrid& cs, const std::uint8_t* layer) {
  std::fill(std::begin(u.b), std::end(u.b), false);
  std::fill(std::begin(u.serial), std::end(u.serial), 0);
  u.p0 = 0;
  u.p1 = 0;
  PushUndo(u, cs, layer);
  UndoMarkSaved(u);
}

void PushUndo(UndoRing& u, const ControlGrid& cs, const std::uint8_t* layer) {
  // Allocated once, left uninitialised: a slot's bytes are only read after
  // the slot has been written.
  if (!u.h) u.h.reset(new std::uint8_t[static_cast<std::size_t>(kUndoSlots) * kUndoLayerBytes]);
  u.p0 = Next(u.p0);
  // Making the new slot the newest one gives up the states that could have been redone.
  u.p1 = u.p0;
  Record(u, u.p0, cs, layer);
  u.b[u.p0] = true;
  // A reused slot gets a new number, so it is not mistaken for the saved state: save at serial 5,
  // undo, push into the same slot, and it holds 6.
  u.serial[u.p0] = ++u.lastSerial;
}

bool CanUndo(const UndoRing& u) { return u.b[Prev(u.p0)]; }

bool CanRedo(const UndoRing& u) { return u.p0 != u.p1; }

bool UndoStep(UndoRing& u, ControlGrid& cs, std::uint8_t* layer) {
  // Callers enable Undo from CanUndo; the check only keeps a stray call
  // from restoring a slot that was never written.
  if (!CanUndo(u)) return false;
  u.p0 = Prev(u.p0);
  Restore(u, u.p0, cs, layer);
  return true;
}

bool RedoStep(UndoRing& u, ControlGrid& cs, std::uint8_t* layer) {
  if (!CanRedo(u)) return false;
  u.p0 = Next(u.p0);
  Restore(u, u.p0, cs, layer);
  return true;
}

// Swapping with an empty vector hands the memory back, which clear() would not do. The next
// PushUndo allocates the height buffer again. With all serials and saved at 0, UndoModified
// reports false afterwards.
void UndoClear(UndoRing& u) {
  for (UndoState& st : u.d) {
    std::vector<Vec3>().swap(st.points);
    std::vector<std::uint8_t>().swap(st.selected);
    std::vector<std::uint8_t>().swap(st.locked);
    std::vector<std::int32_t>().swap(st.group);
    st.columns = st.rows = st.Count = 0;
  }
  u.h.reset();
  std::fill(std::begin(u.b), std::end(u.b), false);
  std::fill(std::begin(u.serial), std::end(u.serial), 0);
  u.p0 = 0;
  u.p1 = 0;
  u.saved = 0;
}

void UndoMarkSaved(UndoRing& u) { u.saved = u.serial[u.p0]; }

void UndoMarkUnsaved(UndoRing& u) { u.saved = 0; }

// Compares numbers, not contents: undoing back to the saved slot reports unmodified again.
bool UndoModified(const UndoRing& u) { return u.serial[u.p0] != u.saved; }

// Compares stitching, size, positions, locks, groups and heights with the current slot; the
// selection and Count are left out, so a change of selection alone still counts as the same.
// Positions must match exactly, with no tolerance. The size test comes first because the slot
// index below relies on equal row counts.
bool UndoSameShape(const UndoRing& u, const ControlGrid& cs, const std::uint8_t* layer) {
  if (!u.b[u.p0] || !u.h) return false;
  const UndoState& st = u.d[u.p0];
  if (st.stitch != cs.stitch || st.columns != cs.columns || st.rows != cs.rows) return false;
  const int ni = std::clamp<int>(cs.columns, 0, kMaxPoints);
  const int nj = std::clamp<int>(cs.rows, 0, kMaxPoints);
  for (int i = 0; i < ni; ++i)
    for (int j = 0; j < nj; ++j) {
      const std::size_t s = static_cast<std::size_t>(i) * nj + j;
      const int k = CellIndex(i, j);
      if (st.points[s] != cs.points[k] || (st.locked[s] != 0) != cs.locked[k] || st.group[s] != cs.group[k]) return false;
    }
  return std::memcmp(u.h.get() + static_cast<std::size_t>(u.p0) * kUndoLayerBytes, layer, kUndoLayerBytes) == 0;
}

// Overwrites the current slot in place. p0, p1 and the serial stay as they are, so redo and the
// saved mark are unaffected.
void UndoAmend(UndoRing& u, const ControlGrid& cs, const std::uint8_t* layer) {
  if (!u.b[u.p0] || !u.h) return;
  Record(u, u.p0, cs, layer);
}

void UndoStart(Document& doc, int side) {
  UndoStart(doc.undo, doc.grid, DocLayer(doc, side));
  // Set after the call, since p0 has by then moved to the slot just recorded.
  doc.undo.d[doc.undo.p0].Side = side;
}

void PushUndo(Document& doc, int side) {
  PushUndo(doc.undo, doc.grid, DocLayer(doc, side));
  doc.undo.d[doc.undo.p0].Side = side;
}

bool CanUndo(const Document& doc) { return CanUndo(doc.undo); }

bool CanRedo(const Document& doc) { return CanRedo(doc.undo); }

bool UndoStep(Document& doc) {
  if (!CanUndo(doc.undo)) return false;
  // The side comes from the slot about to be restored, not the current one, since its height bytes
  // belong to that layer. The CanUndo test above must come first, or Side could be read from an
  // unwritten slot.
  if (!UndoStep(doc.undo, doc.grid, DocLayer(doc, doc.undo.d[Prev(doc.undo.p0)].Side))) return false;
  // The restored grid may differ in size, so the layout and the image sizes have to follow it.
  ComputeTileLayout(doc.grid, doc.layout, doc.images);
  return true;
}

bool RedoStep(Document& doc) {
  if (!CanRedo(doc.undo)) return false;
  if (!RedoStep(doc.undo, doc.grid, DocLayer(doc, doc.undo.d[Next(doc.undo.p0)].Side))) return false;
  ComputeTileLayout(doc.grid, doc.layout, doc.images);
  return true;
}

int UndoSide(const Document& doc) { return doc.undo.b[doc.undo.p0] ? doc.undo.d[doc.undo.p0].Side : 0; }

void UndoClear(Document& doc) { UndoClear(doc.undo); }

void UndoMarkSaved(Document& doc) { UndoMarkSaved(doc.undo); }

void UndoMarkUnsaved(Document& doc) { UndoMarkUnsaved(doc.undo); }

bool UndoModified(const Document& doc) { return UndoModified(doc.undo); }

bool UndoSameShape(const Document& doc, int side) {
  if (side != 0 && side != 1) return false;
  return UndoSameShape(doc.undo, doc.grid, doc.heights.Layer(side));
}

void UndoAmend(Document& doc, int side) {
  // The ring function makes the same test, but without it here Side would still be written into a
  // slot that holds no state.
  if (!doc.undo.b[doc.undo.p0] || !doc.undo.h) return;
  UndoAmend(doc.undo, doc.grid, DocLayer(doc, side));
  doc.undo.d[doc.undo.p0].Side = side;
}

}  // namespace zolt
