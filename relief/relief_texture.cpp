// The relief editor's texture operations: the base picture, the texture
// picture and the regeneration of the texture over the editable range.
#include <algorithm>

#include "relief_editor.h"
#include "texture.h"

namespace zolt {

// The editable range cut to the grid (Span: a range kept from a grid of
// another size), empty where nothing of it is left.
static EditRange TextureRange(const EditRange& span) {
  return {span.i0, std::max(span.i1, span.i0), span.j0, std::max(span.j1, span.j0)};
}

void ReliefEditor::LoadBasePicture(ControlGrid& CS, const std::string& fn) {
  (void)CS;  // the grid follows later (RebuildFromHeights), not here
  ReadBasePicture(doc, side, fn);
}

void ReliefEditor::LoadTextureFile(ControlGrid& CS, const std::string& fn) {
  TextureLoadPicture(doc, CS.columns, CS.rows, TextureRange(Span(CS)), fn);
}

void ReliefEditor::PaintTexture(ControlGrid& CS, bool isInit, const std::function<void(int pos, int max)>& progress) {
  (void)isInit;
  // A painted texture is in the texture's own layout already: projecting it
  // through moved points would bend it a second time.
  if (doc.textureKind == TextureKind::Painted) {
    RefreshTextureCopies(doc);
    return;
  }
  const auto gridPos = [&](int i, int j) { return ToTextureGrid(CS.P(i, j)); };
  PaintTextureRange(doc.textureSource, doc.images.TextureBitmap, CS.rows, TextureRange(Span(CS)), gridPos, progress,
                    doc.workerThreads);
  RefreshTextureCopies(doc);
}

void ReliefEditor::ClearTexture() { ResetTextureImages(doc); }

}  // namespace zolt
