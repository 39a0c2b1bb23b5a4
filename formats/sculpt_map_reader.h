#pragma once
// Reading a sculpt map back into the grid.
//
// The picture's size tells the grid's size (every accepted map has 1024
// cells), its colours the points, its seams the stitching type:
//
//   width / height   points   accepted widths (block size 2, 4, 8, 16)
//   1                33 x 33   64, 128, 256, 512
//   4                65 x 17   128 .. 1024
//   16              129 x 9    256 .. 2048
//   64              257 x 5    512 .. 4096
//   1/4              17 x 65   32 .. 256
//   1/16              9 x 129  16 .. 128
//   1/64              5 x 257  8 .. 64
#include <optional>
#include <string>

#include "bitmap.h"
#include "geometry.h"
#include "document.h"

namespace zolt {

// What an import found besides the grid. A failure is thrown instead (see
// ImportSculptImage, ImportSculptMap).
struct ImportResult {
  bool zoltWritten = false;  // from a file: a sculpt map ZOLT wrote (see SculptMapInfo)
  // The prim size the map states (ZOLT's maps saved with Auto Maximize,
  // prim_size.h); the grid then has those proportions.
  std::optional<Vec3> primSize;
};

// Grid size and block size of a W x H sculpt map. False (with *error, when
// given, saying why) when the size is not in the table.
bool SculptMapGridSize(int width, int height, int& I, int& J, int& s, std::string* error = nullptr);

// What LoadSculptImage found, and so how the pixels decode.
enum SculptPictureKind : int {
  kSculptUnreadable = -1,
  kSculptPicture = 0,    // any other picture: red x, green y, blue z
  kSculptEarlierTga = 1, // a TGA of an earlier ZOLT: author "TORVA PROJECT"
                         // without the marker below; its axes are swapped
  kSculptZoltTga = 2,    // a TGA carrying this version's marker (software ID
                         // "ZOLT", version 4.00 or later): red x, ...
};

// Reads a picture into image (32 bits per pixel, the stored colours whatever
// the alpha) and tells its kind; a file that cannot be read throws ZoltError
// (a FileError naming the file when it cannot be opened). *zoltWritten, when
// given, tells whether ZOLT wrote the file (see SculptMapInfo); *primSize the
// prim size a TGA or PNG that ZOLT wrote states in its comment (empty for any
// other picture).
int LoadSculptImage(const std::string& fileName, Bitmap& image, bool* zoltWritten = nullptr,
                    std::optional<Vec3>* primSize = nullptr);

// The point a pixel stands for. A TGA of an earlier ZOLT (swappedAxes)
// decodes as
//   x = (127.5 - G) / 127.5, y = (127.5 - R) / 127.5, z = (127.5 - B) / 127.5,
// any other picture, a TGA of this version among them, as
//   x = (R - 127.5) / 127.5, y = (G - ...), z = (B - ...).
Vec3 DecodeSculptPixel(const std::uint8_t* bgra, bool swappedAxes);

// Fills the grid from a sculpt map picture in memory: size from the table,
// points from the sampled pixels, the stitching type requested (0..3) or
// detected from the points (any other value), the seams copied. The selection, locks,
// groups and Count are kept. A picture of no map's size throws ZoltError saying why
// (without a file's name), the grid then the default 33 x 33 sphere.
ImportResult ImportSculptImage(ControlGrid& cs, TileLayout& layout, TextureImages& images, const Bitmap& image,
                               bool swappedAxes, int requested);
// The same from a file (TGA, PNG, BMP, ...). A map that states its prim size
// comes back in its proportions (ApplyPrimProportions). A file that cannot be
// read or is no sculpt map throws FileError (the file, the cause, and a
// message naming the file once), the grid then the default 33 x 33 sphere.
ImportResult ImportSculptMap(ControlGrid& cs, TileLayout& layout, TextureImages& images, const std::string& fileName,
                             int requested);
inline ImportResult ImportSculptMap(Document& doc, const std::string& fileName, int requested) {
  return ImportSculptMap(doc.grid, doc.layout, doc.images, fileName, requested);
}

// What a picture file is as a sculpt map, without touching any document.
struct SculptMapInfo {
  bool ok = false;       // a sculpt map of an accepted size
  // Why not, when !ok, without the file's name: the probe's verdict for
  // `zolt info` and the window's choice of reading, no failure; so it is a
  // field, where a reading that fails throws (ImportSculptMap).
  std::string reason;
  int width = 0;         // picture size (0 when it could not be read)
  int height = 0;
  int pointsI = 0;       // points along i and j
  int pointsJ = 0;
  int blockSize = 0;     // pixels per point
  StitchType type = stitchSphere;  // stitching type detected from its pixels
  bool zoltTga = false;      // a TGA written by ZOLT, of this version or an earlier one
  bool swappedAxes = false;  // decoded as an earlier version's TGA (x and y swapped, all negated)
  // Written by ZOLT: a TGA as above, or a PNG whose author is ZOLT's maker.
  // Any other picture of a map's size may as well be a photograph.
  bool zoltWritten = false;
  std::optional<Vec3> primSize;  // the prim size the map states, if ZOLT wrote it with one
};
SculptMapInfo ProbeSculptMap(const std::string& fileName);

}  // namespace zolt
