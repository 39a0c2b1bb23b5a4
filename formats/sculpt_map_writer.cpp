/*
 * Paints blocks of grid points into pictures and saves them as one file set. The save checks the
 * grid and tile layout, plans the names, then paints and encodes each map in memory and commits
 * the set once at the end. With Auto Maximize, painting and the prim size comment each measure the
 * same range of points, so the colours and the stated size describe one box. A large grid goes
 * through the same painter tile by tile, and the text returned for each tile feeds the list file.
 */
#include "sculpt_map_writer.h"

#include <algorithm>
#include <vector>

#include "auto_rename.h"
#include "dorve_list.h"
#include "error.h"
#include "file_util.h"
#include "image_pair.h"
#include "prim_size.h"
#include "rounding.h"
#include "save_set.h"

namespace zolt {

namespace {

std::uint8_t ClampByte(int v) { return static_cast<std::uint8_t>(std::clamp(v, 0, 255)); }

}  // namespace

// Zero gives 127.5, a tie that goes to the even 128, so DecodeSculptPixel reads it back as about
// 0.004, not 0.
std::uint8_t SculptChannel(double v) {
  // A point a hair outside -1..1 must not wrap to the opposite extreme.
  return ClampByte(RoundEven(127.5 * v + 127.5));
}

std::uint8_t SculptChannel(double v, double lo, double hi) {
  // A flat axis would divide 0 by 0 below. With a box of -0.5..0.5, 0.25 gives 0.75 x 255 =
  // 191.25, stored as 191.
  if (lo == hi) return 128;
  return ClampByte(RoundEven((v - lo) / (hi - lo) * 255));
}

void SculptTileBox(const ControlGrid& cs, int i0, int j0, int nI, int nJ, Vec3& lo, Vec3& hi) {
  // The box starts inside out, so the first point strictly within -2..2 sets both ends on every
  // axis.
  lo = {2, 2, 2};
  hi = {-2, -2, -2};
  for (int i = i0; i < i0 + nI; ++i)
    for (int j = j0; j < j0 + nJ; ++j) {
      const Vec3& p = cs.P(i, j);
      for (int k = 0; k < 3; ++k) {
        if (p[k] > hi[k]) hi[k] = p[k];
        if (p[k] < lo[k]) lo[k] = p[k];
      }
    }
}

std::string PaintSculptTile(Bitmap& image, int s, int i0, int j0, int nI, int nJ, const ControlGrid& cs, bool autoMaximize,
                            const Vec3& sizeFactor) {
  Vec3 lo{}, hi{};
  std::string text = kDorveFixedText;
  if (autoMaximize) {
    // The box must be complete before the first pixel, since every channel is scaled by it.
    SculptTileBox(cs, i0, j0, nI, nJ, lo, hi);
    text = DorveBoxText(lo, hi, sizeFactor);
  }
  const int half = s / 2;
  for (int r = 0; r < nJ; ++r) {
    // With s = 4 and 33 rows, row 0 covers y = 0..1, row 1 covers 2..5 and row 32 covers 126..127.
    const int y0 = std::max(0, r * s - half), y1 = std::min(image.Height(), r * s - half + s);
    for (int c = 0; c < nI; ++c) {
      const Vec3& p = cs.P(i0 + c, j0 + nJ - 1 - r);
      std::uint8_t ch[3];
      for (int k = 0; k < 3; ++k) ch[k] = autoMaximize ? SculptChannel(p[k], lo[k], hi[k]) : SculptChannel(p[k]);
      const int x0 = std::max(0, c * s - half), x1 = std::min(image.Width(), c * s - half + s);
      for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x) {
          std::uint8_t* px = image.Pixel(x, y);
          px[0] = ch[2];  // blue: z
          px[1] = ch[1];  // green: y
          px[2] = ch[0];  // red: x
          px[3] = 255;
        }
    }
  }
  return text;
}

int SculptBlockSize(int tgaSize) { return tgaSize == 128 ? 4 : 2; }

std::string SculptTileName(const std::string& fileName, int n) {
  return RemoveFileExt(fileName) + "-" + ZeroPadded(n, 2) + ExtractFileExt(fileName);
}

SaveReport SaveSculptMap(Document& doc, std::string& fileName, const std::vector<std::string>& inputs) {
  SaveReport report;
  const ControlGrid& cs = doc.grid;
  if (cs.columns < 2 || cs.rows < 2 || cs.columns > kMaxPoints || cs.rows > kMaxPoints)
    throw ZoltError("The grid size " + std::to_string(cs.columns) + " x " + std::to_string(cs.rows) +
                    " cannot be saved as a sculpt map.");
  const int s = SculptBlockSize(doc.settings.TgaSize);
  const int cellsI = cs.columns - 1, cellsJ = cs.rows - 1;
  const std::uint8_t alphaValue = doc.settings.SculptTransparent ? 0 : 255;
  const bool single = cellsI * cellsJ <= kMapCells;
  const int tileI = doc.layout.TileCellsI, tileJ = doc.layout.TileCellsJ;
  // These sizes divide the cell counts below and bound the points read, so a zero or oversized
  // tile must stop here.
  if (!single && (tileI <= 0 || tileJ <= 0 || tileI > cellsI || tileJ > cellsJ))
    throw ZoltError("The tile layout does not fit the grid; it was not recomputed after the last resize.");

  if (!single && doc.settings.OutputTextForDorve) CheckTileListName(fileName);
  const SavePlan plan = PlanSave(doc, SaveKind::SculptMap, fileName, inputs);
  const std::vector<std::string>& names = plan.names;
  // With Auto Maximize every map spans its own box: it carries the prim size
  // that gives the box back its proportions.
  const auto primSize = [&](int i0, int j0, int nI, int nJ) {
    Vec3 lo{}, hi{};
    SculptTileBox(cs, i0, j0, nI, nJ, lo, hi);
    return SculptPrimSize(lo, hi, doc.sizeFactor);
  };
  const auto comment = [&](int i0, int j0, int nI, int nJ) {
    return doc.settings.AutoMaximize ? PrimSizeComment(primSize(i0, j0, nI, nJ)) : std::string();
  };
  FileSet set(&doc.fileFaults);
  // Only a FileSetError becomes a report entry; other exceptions reach the caller.
  try {
    if (single) {
      Bitmap image(cellsI * s, cellsJ * s);
      Bitmap8 alpha(image.Width(), image.Height());
      alpha.Fill(alphaValue);
      PaintSculptTile(doc, image, s, 0, 0, cs.columns, cs.rows);
      set.Add(names[0], EncodeImagePair(names[0], image, &alpha, comment(0, 0, cs.columns, cs.rows)));
      CommitSet(set, report, plan.renamed);
      // Set only after the commit, so a failed save leaves the caller's name alone.
      fileName = names[0];
      if (doc.settings.AutoMaximize)
        report.notes.push_back("Set the prim size in Second Life to " +
                               PrimSizeText(primSize(0, 0, cs.columns, cs.rows)) + ".");
      return report;
    }
    const int tilesI = cellsI / tileI, tilesJ = cellsJ / tileJ;
    // One picture serves all tiles: the blocks cover every pixel, so nothing of the previous tile
    // remains.
    Bitmap image(tileI * s, tileJ * s);
    Bitmap8 alpha(image.Width(), image.Height());
    alpha.Fill(alphaValue);
    std::vector<std::string> lines;
    std::size_t n = 0;
    // The loop order must match the planned names: i runs fastest, so with two tiles along i the
    // third name belongs to ti = 0, tj = 1.
    for (int tj = 0; tj < tilesJ; ++tj)
      for (int ti = 0; ti < tilesI; ++ti) {
        const int i0 = ti * tileI, j0 = tj * tileJ;
        // Neighbouring tiles share their border points.
        const std::string box = PaintSculptTile(doc, image, s, i0, j0, tileI + 1, tileJ + 1);
        const std::string& tileName = names.at(n++);
        set.Add(tileName, EncodeImagePair(tileName, image, &alpha, comment(i0, j0, tileI + 1, tileJ + 1)));
        lines.push_back(DorveLine(ExtractFileName(RemoveFileExt(tileName)), box,
                                  TileTypeName(cs, i0, j0, tileI + 1, tileJ + 1)));
      }
    // After the loops n equals the number of tiles, which makes this the name following the last
    // map.
    if (doc.settings.OutputTextForDorve) set.Add(names.at(n), DorveListText(lines));
    CommitSet(set, report, plan.renamed);
    if (plan.number > 0) fileName = NumberedName(fileName, plan.number);
  } catch (const FileSetError& e) {
    report.failed.push_back({e.File(), e.Cause()});
  }
  return report;
}

}  // namespace zolt
