/*
 * Moves pictures between files and a 32-bit bitmap in memory, choosing the codec by file
 * extension. Loading first resets the object's texts and pixels, then decodes into a separate
 * bitmap that replaces the empty one only once the decoder has succeeded. The alpha flag set there
 * is handed to the TGA, PNG and BMP writers on saving. Resampling and the alpha copies work on the
 * pixels already held.
 */
#include "picture.h"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <new>

#include "ansi_text.h"
#include "error.h"
#include "file_util.h"
#include "picture_probe.h"
#include "bmp_codec.h"
#include "jpeg_codec.h"
#include "png_codec.h"
#include "psd_codec.h"
#include "tga_codec.h"

namespace zolt {

bool IsPictureExt(const std::string& ext) {
  const std::string e = LowerCase(ext);
  return e == ".tga" || e == ".png" || e == ".bmp" || e == ".psd" || e == ".jpg" || e == ".jpeg";
}

void Picture::LoadFromFile(const std::string& fileName) {
  Author.clear();
  Comment.clear();
  SoftwareID.clear();
  SoftwareVersion = 0;
  SetSize(0, 0);
  AlphaDefined = true;
  // An empty file gets the same message in every reader and front end.
  std::error_code ec;
  // A failed size query sets ec and returns the largest value, not 0, so a missing file passes on
  // to the decoder, which reports it.
  if (IsPictureExt(ExtractFileExt(fileName)) && SpecialFileKind(fileName).empty() &&
      std::filesystem::file_size(fileName, ec) == 0 && !ec)
    throw EmptyFileError(fileName);
  try {
    LoadByExtension(fileName);
  } catch (const std::bad_alloc&) {
    SetSize(0, 0);
    throw NotEnoughMemoryError(fileName);
  }
}

void Picture::LoadByExtension(const std::string& fileName) {
  const std::string ext = LowerCase(ExtractFileExt(fileName));
  Bitmap loaded;
  bool alpha = true;
  bool opaque = false;  // every alpha byte is 255 already
  if (ext == ".tga") {
    TgaParams params;
    LoadTGAFile(fileName, loaded, params);
    Author = AnsiToUtf8(params.TGA_Author);
    Comment = AnsiToUtf8(params.TGA_Comments);
    SoftwareID = AnsiToUtf8(params.TGA_SoftwareID);
    SoftwareVersion = params.TGA_SoftwareVersion;
    alpha = params.SamplesPerPixel == 4;
  } else if (ext == ".png") {
    const PngInfo info = LoadPNGFile(fileName, loaded);
    Author = info.Author;
    Comment = info.Comment;
    alpha = info.HasAlpha;
  } else if (ext == ".jpg" || ext == ".jpeg") {
    LoadJPEGFile(fileName, loaded);
    alpha = false;
    opaque = true;  // the decoder writes alpha 255 itself
  } else if (ext == ".bmp") {
    alpha = LoadBMPFile(fileName, loaded);
  } else if (ext == ".psd") {
    LoadPSDFile(fileName, loaded);
    alpha = true;
  } else {
    // AlphaDefined stays true and the bitmap 0 x 0, as LoadFromFile set them.
    return;  // not a picture extension of ours: nothing is loaded
  }
  // Only the Bitmap part is replaced, so the texts set above survive. AlphaDefined belongs to that
  // part and must be set after the move.
  static_cast<Bitmap&>(*this) = std::move(loaded);
  AlphaDefined = alpha;
  // Without meaningful alpha every pixel is opaque.
  if (!AlphaDefined && !opaque)
    for (int y = 0; y < Height(); ++y) {
      std::uint8_t* p = ScanLine(y);
      // Alpha is the last of four bytes: for x = 2 it is p[11].
      for (int x = 0; x < Width(); ++x) p[x * 4 + 3] = 255;
    }
}

void Picture::SaveToFile(const std::string& fileName) {
  const std::string ext = LowerCase(ExtractFileExt(fileName));
  if (ext == ".tga") {
    SaveTGAFile(fileName, *this, Author, AlphaDefined);
  } else if (ext == ".png") {
    SavePNGFile(fileName, *this, Author, AlphaDefined);
  } else if (ext == ".jpg" || ext == ".jpeg") {
    // JPEG keeps no alpha, and EncodeJPEG clamps the quality, so 0 is written as 1.
    SaveJPEGFile(fileName, *this, CompressionQuality);
  } else if (ext == ".bmp") {
    SaveBMPFile(fileName, *this, AlphaDefined);
  } else if (ext == ".psd") {
    SavePSDFile(fileName, *this);
  }
}

void Picture::Resample(int width, int height, ResampleFilter filter) {
  if (Empty() || (width == Width() && height == Height())) return;
  Bitmap dst;
  ResampleBitmap(*this, dst, width, filter, height);
  // Kept aside because the move below overwrites the whole Bitmap part, this flag included.
  const bool alpha = AlphaDefined;
  static_cast<Bitmap&>(*this) = std::move(dst);
  AlphaDefined = alpha;
}

void Picture::LoadAlpha(const Bitmap8& alpha) {
  // A mask of another size is ignored without an error. AlphaDefined is not touched in either
  // case, so SaveToFile still passes on the earlier flag.
  if (alpha.Width() != Width() || alpha.Height() != Height()) return;
  for (int y = 0; y < Height(); ++y) {
    std::uint8_t* p = ScanLine(y);
    const std::uint8_t* a = alpha.ScanLine(y);
    for (int x = 0; x < Width(); ++x) p[x * 4 + 3] = a[x];
  }
}

void Picture::SaveAlpha(Bitmap8& alpha) const {
  if (alpha.Width() != Width() || alpha.Height() != Height()) alpha.SetSize(Width(), Height());
  for (int y = 0; y < Height(); ++y) {
    const std::uint8_t* p = ScanLine(y);
    std::uint8_t* a = alpha.ScanLine(y);
    for (int x = 0; x < Width(); ++x) a[x] = p[x * 4 + 3];
  }
}

}  // namespace zolt
