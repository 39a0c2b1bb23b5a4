// The relief editor's texture operations: the base picture, the texture
// picture and the regeneration of the texture over the editable range.
#include <algorithm>

#include "relief_editor.h"
#include "texture.h"

namespace zolt {

// The editable range cut to the grid (Span: a range kept from a grid of
// another size), empty where nothing of it is left.
static TxRange TextureRange(const EditRange& span) {
  return {span.i0, std::max(span.i1, span.i0), span.j0, std::max(span.j1, span.j0)};
}

void ReliefEditor::ParentLoad(ControlGrid& CS, const std::string& fn) {
  (void)CS;  // the grid follows later (ScThicknessMod), not here
  ParentLoadPicture(doc, HDIndex, fn);
}

void ReliefEditor::LoadTextureFile(ControlGrid& CS, const std::string& fn) {
  TextureLoadPicture(doc, CS.CPMaxI, CS.CPMaxJ, TextureRange(Span(CS)), fn);
}

void ReliefEditor::TxCreate(ControlGrid& CS, bool isInit, const std::function<void(int pos, int max)>& progress) {
  (void)isInit;
  // A painted texture is in the texture's own layout already: projecting it
  // through moved points would bend it a second time.
  if (doc.textureKind == TextureKind::Painted) {
    TxRefreshCopies(doc);
    return;
  }
  const auto gridPos = [&](int i, int j) {
    const TextureGridPos g = CPToTxGrid(CS.P(i, j));
    return TxGridPos{g.X, g.Y};
  };
  TxPaintRange(doc.txSource, doc.images.TxBitmap, CS.CPMaxJ, TextureRange(Span(CS)), gridPos,
               progress, doc.workerThreads);
  TxRefreshCopies(doc);
}

void ReliefEditor::TxInit() { TxInitImages(doc); }

}  // namespace zolt
