#pragma once
// Saving the texture: whole, or cut into the tiles of the divided sculpt maps.
#include <string>

#include "document.h"
#include "save_report.h"

namespace zolt {

// Writes TextureBitmap (its own alpha bytes, no alpha image) under fileName:
// ".png" gives PNG, anything else TGA; the name follows the rules of
// save_set.h. On success fileName holds the written name; a failure is in
// the report (and the file there is as it was).
// inputs: the files the save reads, never written over (save_set.h).
SaveReport SaveTexture(Document& doc, std::string& fileName, const std::vector<std::string>& inputs = {});

// The name of the texture tile in picture row r and column c (from 0, top
// row first): stem + "-" + two digits row and column counted from 1 + ext
// ("wall", ".png", 1, 0 -> "wall-21.png").
std::string TextureTileName(const std::string& stem, const std::string& ext, int r, int c);

// Cuts the texture into the tiles of doc.layout and writes one picture per
// tile, all of them or none (names by the rules of save_set.h). The source is
// the picture textureFileName at its own resolution when that file exists and
// can be read, otherwise the texture copy (TextureCopy with TextureCopyAlpha). A
// tile that cannot be written stops the save; the report names it and the
// folder is as it was.
SaveReport SaveDividedTexture(Document& doc, const std::string& stem, const std::string& ext,
                              const std::string& textureFileName, const std::vector<std::string>& inputs = {});

}  // namespace zolt
