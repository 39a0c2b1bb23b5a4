#include "image_pair.h"

#include <algorithm>
#include <cstring>
#include <exception>
#include <system_error>

#include "file_util.h"
#include "picture.h"
#include "png_codec.h"
#include "tga_codec.h"

namespace zolt {

namespace {
constexpr const char* kImageAuthor = "TORVA PROJECT";

// Whether laying the alpha image into the colour image would change nothing
// (Picture::LoadAlpha leaves an alpha image of another size out).
bool AlphaMatches(const Bitmap& color, const Bitmap8& alpha) {
  if (alpha.Width() != color.Width() || alpha.Height() != color.Height()) return true;
  for (int y = 0; y < color.Height(); ++y) {
    const std::uint8_t* p = color.ScanLine(y);
    const std::uint8_t* a = alpha.ScanLine(y);
    for (int x = 0; x < color.Width(); ++x)
      if (p[4 * x + 3] != a[x]) return false;
  }
  return true;
}
}  // namespace

std::string ImagePairFileName(const std::string& fileName) {
  const bool png = UpperCase(ExtractFileExt(fileName)) == ".PNG";
  return RemoveFileExt(fileName) + (png ? ".png" : ".tga");
}

std::vector<std::uint8_t> EncodeImagePair(const std::string& fileName, const Bitmap& color, const Bitmap8* alpha,
                                          const std::string& comment, int threads) {
  // The colour image is encoded as it stands when its own fourth bytes are
  // the alpha the file gets (no alpha image, one of another size, or one
  // that says the same: a conversion's texture); only otherwise is the
  // picture copied with the alpha image laid in (64 MB for a 256 x 256-cell
  // texture).
  const Bitmap* source = &color;
  Picture pic;
  if (alpha != nullptr && !AlphaMatches(color, *alpha)) {
    pic.SetSize(color.Width(), color.Height());
    pic.Draw(0, 0, color);
    pic.AlphaDefined = true;
    pic.LoadAlpha(*alpha);
    source = &pic;
  }
  const bool png = UpperCase(ExtractFileExt(fileName)) == ".PNG";
  if (!png) return EncodeTGA(*source, kImageAuthor, true, comment);
  std::vector<std::uint8_t> bytes = EncodePNG(*source, kImageAuthor, true, threads);
  if (!comment.empty()) AddPNGText(bytes, "Comment", comment);
  return bytes;
}

std::future<std::vector<std::uint8_t>> EncodeImagePairAsync(const std::string& fileName, const Bitmap& color,
                                                            const Bitmap8* alpha, int threads) {
  auto encode = [fileName, &color, alpha, threads] { return EncodeImagePair(fileName, color, alpha, {}, threads); };
  try {
    return std::async(std::launch::async, encode);
  } catch (const std::system_error&) {
    return std::async(std::launch::deferred, encode);
  }
}

bool LoadImagePair(const std::string& fileName, Bitmap& color, Bitmap8& alpha) {
  try {
    Picture pic;
    pic.LoadFromFile(fileName);
    // Both images are resized only once the file has loaded; a load that throws leaves them
    // untouched, while an empty picture still resizes them.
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
  if (src.Height() != layout.TextureHeight || dst.Height() != layout.TextureHeight) return;
  const int w = std::min({layout.TextureWidth, src.Width(), dst.Width()});
  for (int y = 0; y < layout.TextureHeight; ++y) std::memcpy(dst.ScanLine(y), src.ScanLine(y), static_cast<std::size_t>(w));
}

}  // namespace zolt
