#pragma once
// The single writer of TGA and PNG pictures (a colour image plus an alpha
// image), and its reader.
#include <cstdint>
#include <future>
#include <string>
#include <vector>

#include "bitmap.h"
#include "tile_layout.h"

namespace zolt {

// The bytes of a picture file for fileName: PNG when the extension is ".png"
// (any case), TGA otherwise, with the author "TORVA PROJECT", for a save that
// puts them into a FileSet (under ImagePairFileName's name). A comment, when given, goes into
// the TGA's author comments or the PNG's "Comment" text. A large PNG is
// encoded on `threads` threads (0: every core; EncodePNG), the bytes the
// same for any count.
std::vector<std::uint8_t> EncodeImagePair(const std::string& fileName, const Bitmap& color, const Bitmap8* alpha,
                                          const std::string& comment = {}, int threads = 0);
// EncodeImagePair on a thread of its own, for a save that writes its other
// files meanwhile (on the thread that asks for the bytes when no thread can
// be started). The images must stay as they are until the bytes are taken;
// get() throws what EncodeImagePair throws.
std::future<std::vector<std::uint8_t>> EncodeImagePairAsync(const std::string& fileName, const Bitmap& color,
                                                            const Bitmap8* alpha, int threads = 0);
// The name a picture save writes for fileName: its extension becomes ".png"
// when it is ".png" in any case, ".tga" otherwise.
std::string ImagePairFileName(const std::string& fileName);
// Loads a picture into the two images (alpha 255 when the picture has none).
// False when the picture is empty or cannot be read.
bool LoadImagePair(const std::string& fileName, Bitmap& color, Bitmap8& alpha);
// Copies the alpha rows when both images are TextureHeight rows high.
void CopyAlphaImage(const Bitmap8& src, Bitmap8& dst, const TileLayout& layout);

}  // namespace zolt
