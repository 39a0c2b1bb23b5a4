/*
 * Saves and loads a colour picture together with its alpha image, leaving the file formats to
 * TVCLBitmapEx. Exceptions from the file work stop here: saving turns them into -1 with a reason,
 * or into a report entry, and loading turns them into false.
 */
#include "uImagePair.h"

#include <algorithm>
#include <cstring>
#include <exception>

#include "uFileUtil.h"
#include "uVCLBitmapEx.h"

namespace zolt {

std::string ImagePairFileName(const std::string& fileName) {
  // Case is ignored, so wall.PNG becomes wall.png, while wall.bmp becomes wall.tga.
  const bool png = UpperCase(ExtractFileExt(fileName)) == ".PNG";
  return RemoveFileExt(fileName) + (png ? ".png" : ".tga");
}

int SaveImagePair(std::string& fileName, const TBitmap& color, const TBitmap8* alpha, std::string* error) {
  try {
    const std::string target = ImagePairFileName(fileName);
    TVCLBitmapEx pic;
    pic.SetSize(color.Width(), color.Height());
    pic.Draw(0, 0, color);
    pic.AlphaDefined = true;
    if (alpha != nullptr) pic.LoadAlpha(*alpha);
    pic.Author = "TORVA PROJECT";
    pic.SaveToFile(target);
    fileName = target;
    return 0;
  } catch (const std::exception& e) {
    if (error != nullptr) *error = e.what();
    return -1;
  }
}

void SaveImagePair(std::string& fileName, const TBitmap& color, const TBitmap8* alpha, SaveReport& report) {
  std::string error;
  // Worked out here because a failed save leaves fileName unchanged, yet the report has to name
  // the file that was attempted.
  const std::string target = ImagePairFileName(fileName);
  if (SaveImagePair(fileName, color, alpha, &error) == 0)
    report.written.push_back(fileName);
  else
    report.failed.push_back({target, error.empty() ? "the picture could not be written" : error});
}

bool LoadImagePair(const std::string& fileName, TBitmap& color, TBitmap8& alpha) {
  try {
    TVCLBitmapEx pic;
    pic.LoadFromFile(fileName);
    color.SetSize(pic.Width(), pic.Height());
    alpha.SetSize(pic.Width(), pic.Height());
    // Both outputs are already resized at this point, so a false result does not mean they kept
    // their old contents.
    if (pic.Width() <= 0) return false;
    color.Draw(0, 0, pic);
    if (pic.AlphaDefined)
      pic.SaveAlpha(alpha);
    else
      alpha.Fill(255);
    return true;
  } catch (const std::exception&) {
    return false;
  }
}

void CopyAlphaImage(const TBitmap8& src, TBitmap8& dst, const TileLayout& layout) {
  if (src.Height() != layout.TxHeight || dst.Height() != layout.TxHeight) return;
  // With widths 512, 500 and 512, each row copies 500 bytes and dst keeps its last 12 columns.
  const int w = std::min({layout.TxWidth, src.Width(), dst.Width()});
  for (int y = 0; y < layout.TxHeight; ++y) std::memcpy(dst.ScanLine(y), src.ScanLine(y), static_cast<std::size_t>(w));
}

}  // namespace zolt
