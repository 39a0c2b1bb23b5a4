// The relief editor's texture operations: the base picture, the texture
// picture and the regeneration of the texture over the editable range.
#include "uScZoltBase.h"
#include "uTexture.h"

namespace zolt {

int TScZoltBase::ParentLoad(TCS& CS, const std::string& fn) {
  (void)CS;  // the grid follows later (ScThicknessMod), not here
  return ParentLoadPicture(doc, HDIndex, fn);
}

void TScZoltBase::PBitmapSet(TCS& CS, const std::string& fn) {
  TextureLoadPicture(doc, CS.CPMaxI, CS.CPMaxJ, {nr_i0, nr_i1, nr_j0, nr_j1}, fn);
}

void TScZoltBase::TxCreate(TCS& CS, bool isInit, const std::function<void(int pos, int max)>& progress) {
  (void)isInit;
  const auto gridPos = [&](int i, int j) {
    const TTxGridPos g = CPToTxGrid(CS.P(i, j));
    return TxGridPos{g.X, g.Y};
  };
  TxPaintRange(doc.txSource, doc.images.TxBitmap, CS.CPMaxJ, {nr_i0, nr_i1, nr_j0, nr_j1}, gridPos, progress);
  TxRefreshCopies(doc);
}

void TScZoltBase::TxInit() { TxInitImages(doc); }

}  // namespace zolt
