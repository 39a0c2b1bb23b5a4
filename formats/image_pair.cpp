#include "image_pair.h"

#include <algorithm>
#include <cstring>
#include <exception>

#include "file_util.h"
#include "picture.h"
#include "png_codec.h"
#include "tga_codec.h"

namespace zolt {

namespace {
constexpr const char* kImageAuthor = "TORVA PROJECT";
}  // namespace

std::string ImagePairFileName(const std::string& fileName) {
  const bool png = UpperCase(ExtractFileExt(fileName)) == ".PNG";
  return RemoveFileExt(fileName) + (png ? ".png" : ".tga");
}

std::vector<std::uint8_t> EncodeImagePair(const std::string& fileName, const Bitmap& color, const Bitmap8* alpha,
                                          const std::string& comment) {
  Picture pic;
  pic.SetSize(color.Width(), color.Height());
  pic.Draw(0, 0, color);
  pic.AlphaDefined = true;
  if (alpha != nullptr) pic.LoadAlpha(*alpha);
  const bool png = UpperCase(ExtractFileExt(fileName)) == ".PNG";
  if (!png) return EncodeTGA(pic, kImageAuthor, true, comment);
  std::vector<std::uint8_t> bytes = EncodePNG(pic, kImageAuthor, true);
  if (!comment.empty()) AddPNGText(bytes, "Comment", comment);
  return bytes;
}

int SaveImagePair(std::string& fileName, const Bitmap& color, const Bitmap8* alpha, std::string* error) {
  try {
    const std::string target = ImagePairFileName(fileName);
    WriteFileAtomic(target, EncodeImagePair(target, color, alpha));
    fileName = target;
    return 0;
  } catch (const std::exception& e) {
    if (error != nullptr) *error = e.what();
    return -1;
  }
}

bool LoadImagePair(const std::string& fileName, Bitmap& color, Bitmap8& alpha) {
  try {
    Picture pic;
    pic.LoadFromFile(fileName);
    color.SetSize(pic.Width(), pic.Height());
    alpha.SetSize(pic.Width(), pic.Height());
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

void CopyAlphaImage(const Bitmap8& src, Bitmap8& dst, const TileLayout& layout) {
  if (src.Height() != layout.TxHeight || dst.Height() != layout.TxHeight) return;
  const int w = std::min({layout.TxWidth, src.Width(), dst.Width()});
  for (int y = 0; y < layout.TxHeight; ++y) std::memcpy(dst.ScanLine(y), src.ScanLine(y), static_cast<std::size_t>(w));
}

}  // namespace zolt
