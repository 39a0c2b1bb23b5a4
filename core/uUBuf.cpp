/*
 * Keeps the undo history as a ring of full snapshots, each holding the grid and one height layer.
 * A push moves p0 forward, copies the state into that slot and makes it the newest one. Undo and
 * redo record nothing: they move p0 by one and copy that slot back over the live data. A serial
 * number per slot, compared with the saved number, tells whether the project is modified. The
 * document overloads supply the grid and layer, and recompute the tile layout after a restore.
 */
#include "uUBuf.h"

#include <algorithm>
#include <cstring>

#include "uDocument.h"
#include "uError.h"
#include "uTileLayout.h"

namespace zolt {

namespace {

// The slot count is added before the modulo because in C++ (0 - 1) % n is -1, which is no valid
// index.
int Prev(int s) { return (s + kUBufSlots - 1) % kUBufSlots; }
int Next(int s) { return (s + 1) % kUBufSlots; }

template <typename T>
void SizeTo(std::vector<T>& v, std::size_t n) {
  // The contents need not survive, since Record overwrites every element. For a 33 x 33 grid n is
  // 1089, so a capacity above 3202 is given up and a smaller one is reused.
  v.resize(n);
  // A slot that held a much larger grid gives the memory back.
  if (v.capacity() > 2 * n + 1024) v.shrink_to_fit();
}

// A slot keeps the grid's own order, column after column (i * CPMaxJ + j), so
// that each column is one block copy; the grid's columns are 257 entries apart.
template <typename D, typename S>
void GridToSlot(D* slot, const S* grid, int ni, int nj) {
  // With ni = nj = 33, column 2 is read from grid entries 514 to 546 and lands in slot elements 66
  // to 98.
  for (int i = 0; i < ni; ++i)
    std::copy(grid + CellIndex(i, 0), grid + CellIndex(i, 0) + nj, slot + static_cast<std::size_t>(i) * nj);
}

template <typename D, typename S>
void SlotToGrid(D* grid, const S* slot, int ni, int nj) {
  for (int i = 0; i < ni; ++i) {
    const S* from = slot + static_cast<std::size_t>(i) * nj;
    std::copy(from, from + nj, grid + CellIndex(i, 0));
  }
}

// Fills slot s but leaves b, serial and p0 to the caller. The sizes are stored as they are, while
// the copy uses clamped ones so it stays inside the 257 x 257 arrays; Restore must clamp the same
// way or the column stride nj would differ. The height block has to exist already.
void Record(TUBuf& u, int s, const TCS& cs, const std::uint8_t* layer) {
  TUbufState& st = u.d[s];
  st.ScType = cs.ScType;
  st.CPMaxI = cs.CPMaxI;
  st.CPMaxJ = cs.CPMaxJ;
  const int ni = std::clamp<int>(cs.CPMaxI, 0, kMaxPoints);
  const int nj = std::clamp<int>(cs.CPMaxJ, 0, kMaxPoints);
  const std::size_t n = static_cast<std::size_t>(ni) * nj;
  SizeTo(st.CP, n);
  SizeTo(st.SP, n);
  SizeTo(st.RP, n);
  SizeTo(st.GP, n);
  GridToSlot(st.CP.data(), cs.CP, ni, nj);
  GridToSlot(st.SP.data(), cs.SP, ni, nj);
  GridToSlot(st.RP.data(), cs.RP, ni, nj);
  GridToSlot(st.GP.data(), cs.GP, ni, nj);
  st.Count = cs.Count;
  std::memcpy(u.Heights(s), layer, kUBufLayerBytes);
}

// The extents come from the slot, not from cs, whose size may have changed since the slot was
// recorded.
void Restore(TUBuf& u, int s, TCS& cs, std::uint8_t* layer) {
  const TUbufState& st = u.d[s];
  cs.ScType = st.ScType;
  cs.CPMaxI = st.CPMaxI;
  cs.CPMaxJ = st.CPMaxJ;
  const int ni = std::clamp<int>(st.CPMaxI, 0, kMaxPoints);
  const int nj = std::clamp<int>(st.CPMaxJ, 0, kMaxPoints);
  SlotToGrid(cs.CP, st.CP.data(), ni, nj);
  SlotToGrid(cs.SP, st.SP.data(), ni, nj);  // 0/1 bytes to bool
  SlotToGrid(cs.RP, st.RP.data(), ni, nj);
  SlotToGrid(cs.GP, st.GP.data(), ni, nj);
  cs.Count = st.Count;
  std::memcpy(layer, u.Heights(s), kUBufLayerBytes);
}

std::uint8_t* DocLayer(Document& doc, int side) {
  if (side != 0 && side != 1) throw ZoltError("Undo: height data side " + std::to_string(side) + " does not exist.");
  return doc.heights.Layer(side);
}

}  // namespace

void UBufInit(TUBuf& u, const TCS& cs, const std::uint8_t* layer) {
  std::fill(std::begin(u.b), std::end(u.b), false);
  // lastSerial keeps counting across a restart, so a new state does not receive a number from the
  // old history.
  std::fill(std::begin(u.serial), std::end(u.serial), 0);
  u.p0 = 0;
  u.p1 = 0;
  UBufPush(u, cs, layer);
  UBufMarkSaved(u);
}

void UBufPush(TUBuf& u, const TCS& cs, const std::uint8_t* layer) {
  // Allocated once, left uninitialised: a slot's bytes are only read after
  // the slot has been written.
  if (!u.h) u.h.reset(new std::uint8_t[static_cast<std::size_t>(kUBufSlots) * kUBufLayerBytes]);
  // Pushing at p0 = 5 with p1 = 8 writes slot 6 and sets p1 to 6, so redo no longer leads to 7 and
  // 8.
  u.p0 = Next(u.p0);
  u.p1 = u.p0;
  Record(u, u.p0, cs, layer);
  u.b[u.p0] = true;
  u.serial[u.p0] = ++u.lastSerial;
}

// After UBufInit the only state is in slot 1 and b[0] is false, so there is nothing to undo.
bool UBufCanUndo(const TUBuf& u) { return u.b[Prev(u.p0)]; }

bool UBufCanRedo(const TUBuf& u) { return u.p0 != u.p1; }

bool UBufUndo(TUBuf& u, TCS& cs, std::uint8_t* layer) {
  // Callers enable Undo from UBufCanUndo; the check only keeps a stray call
  // from restoring a slot that was never written.
  if (!UBufCanUndo(u)) return false;
  // The live state is not recorded before it is overwritten, so edits must have been pushed or
  // amended beforehand for a redo to bring them back.
  u.p0 = Prev(u.p0);
  Restore(u, u.p0, cs, layer);
  return true;
}

bool UBufRedo(TUBuf& u, TCS& cs, std::uint8_t* layer) {
  if (!UBufCanRedo(u)) return false;
  u.p0 = Next(u.p0);
  Restore(u, u.p0, cs, layer);
  return true;
}

void UBufFree(TUBuf& u) {
  for (TUbufState& st : u.d) {
    // Swapping with an empty temporary frees the storage; clear() would keep the capacity.
    std::vector<TDbl3D>().swap(st.CP);
    std::vector<std::uint8_t>().swap(st.SP);
    std::vector<std::uint8_t>().swap(st.RP);
    std::vector<std::int32_t>().swap(st.GP);
    st.CPMaxI = st.CPMaxJ = st.Count = 0;
  }
  u.h.reset();
  std::fill(std::begin(u.b), std::end(u.b), false);
  std::fill(std::begin(u.serial), std::end(u.serial), 0);
  u.p0 = 0;
  u.p1 = 0;
  // Slot 0 now has serial 0 as well, so UBufModified returns false after a free.
  u.saved = 0;
}

void UBufMarkSaved(TUBuf& u) { u.saved = u.serial[u.p0]; }

void UBufMarkUnsaved(TUBuf& u) { u.saved = 0; }

// Compares numbers, not contents: saved at serial 7, undo to 6 reports modified, and redo to 7
// reports unmodified.
bool UBufModified(const TUBuf& u) { return u.serial[u.p0] != u.saved; }

bool UBufSameShape(const TUBuf& u, const TCS& cs, const std::uint8_t* layer) {
  if (!u.b[u.p0] || !u.h) return false;
  const TUbufState& st = u.d[u.p0];
  // Equal sizes must be established first, because the slot index below uses the nj of cs to
  // address the slot's arrays.
  if (st.ScType != cs.ScType || st.CPMaxI != cs.CPMaxI || st.CPMaxJ != cs.CPMaxJ) return false;
  const int ni = std::clamp<int>(cs.CPMaxI, 0, kMaxPoints);
  const int nj = std::clamp<int>(cs.CPMaxJ, 0, kMaxPoints);
  for (int i = 0; i < ni; ++i)
    for (int j = 0; j < nj; ++j) {
      const std::size_t s = static_cast<std::size_t>(i) * nj + j;
      const int k = CellIndex(i, j);
      if (st.CP[s] != cs.CP[k] || (st.RP[s] != 0) != cs.RP[k] || st.GP[s] != cs.GP[k]) return false;
    }
  return std::memcmp(u.h.get() + static_cast<std::size_t>(u.p0) * kUBufLayerBytes, layer, kUBufLayerBytes) == 0;
}

// Keeps p0, p1 and the serial, so redo stays available and the modified state does not change.
void UBufAmend(TUBuf& u, const TCS& cs, const std::uint8_t* layer) {
  if (!u.b[u.p0] || !u.h) return;
  Record(u, u.p0, cs, layer);
}

void UBufInit(Document& doc, int side) { UBufInit(doc.undo, doc.grid, DocLayer(doc, side)); }

void UBufPush(Document& doc, int side) { UBufPush(doc.undo, doc.grid, DocLayer(doc, side)); }

bool UBufCanUndo(const Document& doc) { return UBufCanUndo(doc.undo); }

bool UBufCanRedo(const Document& doc) { return UBufCanRedo(doc.undo); }

bool UBufUndo(Document& doc, int side) {
  // DocLayer runs before the ring is touched, so a bad side throws even when there is nothing to
  // undo.
  if (!UBufUndo(doc.undo, doc.grid, DocLayer(doc, side))) return false;
  ComputeTileLayout(doc.grid, doc.layout, doc.images);
  return true;
}

bool UBufRedo(Document& doc, int side) {
  if (!UBufRedo(doc.undo, doc.grid, DocLayer(doc, side))) return false;
  ComputeTileLayout(doc.grid, doc.layout, doc.images);
  return true;
}

void UBufFree(Document& doc) { UBufFree(doc.undo); }

void UBufMarkSaved(Document& doc) { UBufMarkSaved(doc.undo); }

void UBufMarkUnsaved(Document& doc) { UBufMarkUnsaved(doc.undo); }

bool UBufModified(const Document& doc) { return UBufModified(doc.undo); }

bool UBufSameShape(const Document& doc, int side) {
  // Answers false for a bad side, unlike the other overloads that take a side, which throw through
  // DocLayer.
  if (side != 0 && side != 1) return false;
  return UBufSameShape(doc.undo, doc.grid, doc.heights.Layer(side));
}

void UBufAmend(Document& doc, int side) { UBufAmend(doc.undo, doc.grid, DocLayer(doc, side)); }

}  // namespace zolt
