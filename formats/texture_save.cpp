/*
 * Writes the texture to disk, either whole or cut into a grid of tiles. Both ways first plan the
 * final names, then add encoded pictures to a FileSet and commit it once, so an encoding failure
 * ends the save before the commit. File errors end up in the returned report, while a tile layout
 * that does not fit is thrown.
 */
#include "texture_save.h"

#include <cstring>

#include "auto_rename.h"
#include "error.h"
#include "file_util.h"
#include "image_pair.h"
#include "rounding.h"
#include "save_set.h"

namespace zolt {

SaveReport SaveTexture(Document& doc, std::string& fileName, const std::vector<std::string>& inputs) {
  SaveReport report;
  const SavePlan plan = PlanSave(doc, SaveKind::Texture, ImagePairFileName(fileName), inputs);
  const std::string& name = plan.names.at(0);
  FileSet set(&doc.fileFaults);
  try {
    set.Add(name, EncodeImagePair(name, doc.images.TextureBitmap, nullptr, {}, doc.workerThreads));
    CommitSet(set, report, plan.renamed);
    // Reached only after the commit has succeeded, so a failed save leaves the caller's name
    // unchanged.
    fileName = name;
  } catch (const FileSetError& e) {
    report.failed.push_back({e.File(), e.Cause()});
  }
  return report;
}

std::string TextureTileName(const std::string& stem, const std::string& ext, int r, int c) {
  // The row gives the tens and the column the units: r = 2, c = 3 gives 34. Distinct names need c
  // below 10.
  return stem + "-" + ZeroPadded(10 * r + c + 11, 2) + ext;
}

SaveReport SaveDividedTexture(Document& doc, const std::string& stem, const std::string& ext,
                              const std::string& textureFileName, const std::vector<std::string>& inputs) {
  SaveReport report;
  Bitmap color;
  Bitmap8 alpha;
  // When loading fails, both pictures are replaced together, so colour and alpha come from the
  // same source.
  if (!(FileExists(textureFileName) && LoadImagePair(textureFileName, color, alpha))) {
    color = doc.images.TextureCopy;
    alpha = doc.images.TextureCopyAlpha;
  }
  const int tileI = doc.layout.TileCellsI, tileJ = doc.layout.TileCellsJ;
  if (tileI <= 0 || tileJ <= 0)
    throw ZoltError("The tile layout does not fit the grid; it was not recomputed after the last resize.");
  // Points are one more than cells: 33 columns with tiles of 8 cells give 4.
  const int cols = (doc.grid.columns - 1) / tileI, rows = (doc.grid.rows - 1) / tileJ;
  const SavePlan plan = PlanSave(doc, SaveKind::DividedTexture, stem + ext, inputs);
  const std::vector<std::string>& names = plan.names;
  FileSet set(&doc.fileFaults);
  std::size_t n = 0;
  const int W = color.Width(), H = color.Height();
  // An alpha image of another size (a broken copy) is not cut: the tiles
  // then keep the colour picture's own alpha.
  const bool withAlpha = alpha.Width() == W && alpha.Height() == H;
  for (int r = 0; r < rows; ++r)
    for (int c = 0; c < cols; ++c) {
      // Neighbouring tiles compute their shared edge by the same formula, so no pixel is lost or
      // doubled. A width of 1000 in 3 columns is cut at 333 and 667.
      const int x0 = RoundEven(static_cast<double>(W) * c / cols);
      const int x1 = RoundEven(static_cast<double>(W) * (c + 1) / cols);
      const int y0 = RoundEven(static_cast<double>(H) * r / rows);
      const int y1 = RoundEven(static_cast<double>(H) * (r + 1) / rows);
      Bitmap tile(x1 - x0, y1 - y0);
      Bitmap8 tileAlpha(x1 - x0, y1 - y0);
      // The negative offset brings source pixel (x0, y0) to the tile's corner.
      tile.Draw(-x0, -y0, color);
      if (withAlpha)
        for (int y = y0; y < y1; ++y)
          std::memcpy(tileAlpha.ScanLine(y - y0), alpha.ScanLine(y) + x0, static_cast<std::size_t>(x1 - x0));
      // The planned names are used row by row, so their order must match these loops.
      const std::string& name = names.at(n++);
      try {
        set.Add(name, EncodeImagePair(name, tile, withAlpha ? &tileAlpha : nullptr));
      } catch (const FileSetError& e) {
        report.failed.push_back({e.File(), e.Cause()});
        return report;
      }
    }
  try {
    CommitSet(set, report, plan.renamed);
  } catch (const FileSetError& e) {
    report.failed.push_back({e.File(), e.Cause()});
  }
  return report;
}

}  // namespace zolt
