#pragma once
// The picture class: a 32-bit bitmap (blue, green, red, alpha) with an author
// text that loads and saves itself by file extension:
// .tga, .psd, .bmp (our own codecs), .png (libpng), .jpg/.jpeg (libjpeg).
#include <string>

#include "bitmap.h"
#include "picture_ops.h"

namespace zolt {

// Whether the picture class reads and writes files of the extension
// (".tga", ".png", ".bmp", ".psd", ".jpg", ".jpeg", in any case).
bool IsPictureExt(const std::string& ext);

class Picture : public Bitmap {
 public:
  std::string Author;            // read from and written to PNG and TGA files
  // Read from TGA files (the first line of the author comments) and PNG files
  // (the text keyed "Comment"); ZOLT's sculpt maps state their prim size there.
  std::string Comment;
  // Read from TGA files: the extension area's software ID and version number
  // (400 for 4.00). Every TGA this program writes carries "ZOLT" and 4.00
  // whatever these hold.
  std::string SoftwareID;
  int SoftwareVersion = 0;
  int CompressionQuality = 80;   // JPEG quality, 1..100

  // Empties Author, Comment and the software fields, then reads by the lower-cased extension. An extension no
  // decoder claims leaves the bitmap empty. Errors throw ZoltError with a
  // message naming the problem; the bitmap is then empty. Running out of
  // memory is such an error too: "not enough memory to read NAME (W x H
  // pixels)".
  void LoadFromFile(const std::string& fileName);
  // Writes by the lower-cased extension (through a temporary file renamed into
  // place); any other extension writes nothing. Errors throw ZoltError.
  void SaveToFile(const std::string& fileName);

  void Resample(int width, int height, ResampleFilter filter);
  // Takes the bytes of an 8-bit image of exactly this size as the alpha bytes.
  void LoadAlpha(const Bitmap8& alpha);
  // Copies the alpha bytes into an 8-bit image (resized to this size).
  void SaveAlpha(Bitmap8& alpha) const;

 private:
  void LoadByExtension(const std::string& fileName);
};

}  // namespace zolt
