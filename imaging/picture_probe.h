#pragma once
// What a picture file is, told by its header alone: format, size, channels,
// alpha and author, without decoding a single pixel. The memory it takes does
// not grow with the picture: it reads the first bytes of the file and, where
// the format keeps more about itself elsewhere, only those parts (a PNG's
// chunk headers and text chunks, a JPEG's markers up to the frame header,
// a TGA's footer and extension area).
#include <cstdint>
#include <string>

#include "error.h"

namespace zolt {

struct PictureHeader {
  std::string format;  // "TGA", "PNG", "BMP", "JPEG" or "PSD"
  int width = 0;
  int height = 0;
  // The channels the file stores per pixel: 1 grey, 2 grey and alpha,
  // 3 colour (palette files too), 4 colour and alpha (a JPEG's 4 are CMYK).
  int channels = 0;
  // Whether the decoded picture has meaningful alpha, as Picture's
  // AlphaDefined after LoadFromFile. alphaFromPixels: only the pixels can
  // tell (a plain 32-bit BMP whose fourth bytes are all zero is opaque); alpha
  // then says what the header allows.
  bool alpha = false;
  bool alphaFromPixels = false;
  std::string author;          // TGA and PNG: as LoadFromFile reads it (UTF-8)
  std::string softwareID;      // TGA: the extension area's software ID
  int softwareVersion = 0;     // TGA: its version number (400 for 4.00)

  long long Pixels() const { return static_cast<long long>(width) * height; }
};

// Reads the header of a picture by the file name's extension (.tga, .png,
// .bmp, .psd, .jpg, .jpeg in any case). Throws ZoltError for a file that
// cannot be opened or is not a regular file, an extension of no picture
// format, a header of a kind the decoders refuse, or a size beyond the
// picture limits; the messages are the decoders' own and do not name the
// file, except EmptyFileMessage for an empty file. Where the end of the data
// is cheap to find it is checked too: a JPEG's markers are walked to its end
// of image, a PNG's chunks to IEND, a PSD's sections and row byte counts
// against the file's size, a TGA's or BMP's pixel bytes; a cut-off file of
// these is refused. A file the probe accepts may still turn out broken in its
// pixels.
PictureHeader ProbePicture(const std::string& fileName);
// The same for a file held in memory; ext chooses the format.
PictureHeader ProbePictureMemory(const std::uint8_t* data, std::size_t size, const std::string& ext);

// The message for a picture whose decoding ran out of memory:
// "not enough memory to read photo.png (16384 x 16384 pixels)", the size
// told by the header (left out when the header cannot be read). Throws nothing.
std::string NotEnoughMemoryMessage(const std::string& fileName) noexcept;
// That message as the failure of reading the file.
inline FileError NotEnoughMemoryError(const std::string& fileName) {
  return FileError(fileName, "not enough memory", NotEnoughMemoryMessage(fileName));
}

}  // namespace zolt
