#include "sculpt_map_reader.h"

#include "prim_size.h"

#include <exception>
#include <memory>

#include "file_util.h"
#include "picture_probe.h"
#include "prim_size.h"
#include "grid_init.h"
#include "picture.h"
#include "tga_codec.h"

namespace zolt {

namespace {

struct SizeRow {
  double ratio;  // width / height
  int I;         // points along i
};

// Every row has 1024 cells: J = 1024 / (I - 1) + 1.
constexpr SizeRow kSizes[] = {
    {1.0, 33}, {4.0, 65}, {16.0, 129}, {64.0, 257}, {0.25, 17}, {0.0625, 9}, {0.015625, 5},
};

constexpr int kBlockSizes[] = {2, 4, 8, 16};

// The default grid of a failed import; flags and groups stay.
void DefaultGrid(ControlGrid& cs, TileLayout& layout, TextureImages& images) {
  cs.columns = 33;
  cs.rows = 33;
  cs.stitch = stitchSphere;
  ComputeTileLayout(cs, layout, images);
  DefaultShape(cs, layout);
  CopySeams(cs, 0);
}

// Why a file is no sculpt map: the reason, and whether it names the file
// already (the FileError of a file that cannot be opened).
struct Refusal {
  std::string reason;
  std::string cause;  // a FileError's own cause, when reason names the file
  bool named = false;
  Refusal& Of(const std::string& fileName, const std::exception& e) {
    const auto* file = dynamic_cast<const FileError*>(&e);
    named = file != nullptr && file->File() == fileName;
    reason = e.what();
    if (named) cause = file->Cause();
    return *this;
  }
  // "NAME: reason", or the reason alone when it names the file: once.
  std::string About(const std::string& fileName) const { return named ? reason : fileName + ": " + reason; }
  FileError Error(const std::string& fileName) const {
    return FileError(fileName, named ? cause : reason, About(fileName));
  }
};


std::string SizeText(int w, int h) { return std::to_string(w) + " x " + std::to_string(h); }

// LoadSculptImage, with a file that holds no picture counted as unreadable
// (an extension no decoder claims reads as an empty picture). The header is
// read first: a picture whose size is no sculpt map's is refused before its
// pixels are decoded, however large it is.
// width and height, when given, take the size the header declares;
// zoltWritten as LoadSculptImage gives it.
int LoadMapPicture(const std::string& fileName, Bitmap& image, Refusal& why, int* width = nullptr,
                   int* height = nullptr, bool* zoltWritten = nullptr, std::optional<Vec3>* primSize = nullptr) {
  if (zoltWritten) *zoltWritten = false;
  if (IsPictureExt(ExtractFileExt(fileName))) {
    int I = 0, J = 0, s = 0;
    try {
      const PictureHeader header = ProbePicture(fileName);
      if (width) *width = header.width;
      if (height) *height = header.height;
      if (!SculptMapGridSize(header.width, header.height, I, J, s, &why.reason)) return kSculptUnreadable;
    } catch (const std::exception& e) {
      why.Of(fileName, e);
      return kSculptUnreadable;
    }
  }
  int kind = kSculptUnreadable;
  try {
    kind = LoadSculptImage(fileName, image, zoltWritten, primSize);
  } catch (const std::exception& e) {
    image.SetSize(0, 0);
    why.Of(fileName, e);
    return kSculptUnreadable;
  }
  if (image.Empty()) {
    why.reason = "no picture could be read from the file (an unknown kind of file, or an empty picture)";
    return kSculptUnreadable;
  }
  return kind;
}

}  // namespace

bool SculptMapGridSize(int width, int height, int& I, int& J, int& s, std::string* error) {
  if (width <= 0 || height <= 0) {
    if (error) *error = "the picture is empty";
    return false;
  }
  const double ratio = static_cast<double>(width) / height;
  I = 0;
  for (const SizeRow& row : kSizes)
    if (ratio == row.ratio) I = row.I;
  if (I == 0) {
    if (error)
      *error = "a picture of " + SizeText(width, height) +
               " pixels is not a sculpt map: its width / height must be 1, 4, 16, 64, 1/4, 1/16 or 1/64";
    return false;
  }
  J = 1024 / (I - 1) + 1;
  s = 0;
  for (int b : kBlockSizes)
    if (width == (I - 1) * b) s = b;
  if (s == 0) {
    if (error) {
      std::string widths;
      for (int b : kBlockSizes) widths += (widths.empty() ? "" : b == 16 ? " or " : ", ") + std::to_string((I - 1) * b);
      *error = "a picture of " + SizeText(width, height) + " pixels is not a sculpt map: a map of " +
               SizeText(I, J) + " points is " + widths + " pixels wide";
    }
    return false;
  }
  return true;
}

int LoadSculptImage(const std::string& fileName, Bitmap& image, bool* zoltWritten, std::optional<Vec3>* primSize) {
  if (zoltWritten) *zoltWritten = false;
  if (primSize) primSize->reset();
  {
    Picture pic;
    pic.LoadFromFile(fileName);
    // The stored colours are taken as they are, also under transparent
    // pixels (a map saved with "Sculpt Transparent" is all transparent).
    image.SetSize(pic.Width(), pic.Height());
    image.Draw(0, 0, pic);
    const std::string ext = LowerCase(ExtractFileExt(fileName));
    const bool ourAuthor = pic.Author == "TORVA PROJECT";
    // Only a map ZOLT wrote is taken at its word about its prim size.
    if (primSize && (ourAuthor || HasZoltMarker(pic.SoftwareID, pic.SoftwareVersion)))
      *primSize = ParsePrimSizeComment(pic.Comment);
    if (ext != ".tga") {
      if (zoltWritten) *zoltWritten = ext == ".png" && ourAuthor;
      if (primSize && ext != ".png") primSize->reset();
      return kSculptPicture;
    }
    int kind = kSculptPicture;
    if (HasZoltMarker(pic.SoftwareID, pic.SoftwareVersion))
      kind = kSculptZoltTga;
    else if (ourAuthor)
      // Earlier versions wrote red = x with this author but read such files
      // back with swapped axes; their files are read as they always were.
      kind = kSculptEarlierTga;
    if (zoltWritten) *zoltWritten = kind != kSculptPicture;
    return kind;
  }
}

Vec3 DecodeSculptPixel(const std::uint8_t* bgra, bool swappedAxes) {
  const double b = bgra[0], g = bgra[1], r = bgra[2];
  if (swappedAxes) return {(127.5 - g) / 127.5, (127.5 - r) / 127.5, (127.5 - b) / 127.5};
  return {(r - 127.5) / 127.5, (g - 127.5) / 127.5, (b - 127.5) / 127.5};
}

ImportResult ImportSculptImage(ControlGrid& cs, TileLayout& layout, TextureImages& images, const Bitmap& image,
                               bool swappedAxes, int requested) {
  ImportResult result;
  int I = 0, J = 0, s = 0;
  std::string why;
  if (!SculptMapGridSize(image.Width(), image.Height(), I, J, s, &why)) {
    DefaultGrid(cs, layout, images);
    throw ZoltError(why);
  }
  cs.columns = I;
  cs.rows = J;
  ComputeTileLayout(cs, layout, images);
  const int W = image.Width();
  // Row 0 holds the highest j; row u s - 1 the point u rows further down.
  // Interior points sit at x = i s, the last one in the last column.
  for (int u = 0; u <= J - 1; ++u) {
    const int y = u == 0 ? 0 : u * s - 1;
    for (int i = 0; i <= I - 2; ++i) cs.P(i, J - 1 - u) = DecodeSculptPixel(image.Pixel(i * s, y), swappedAxes);
    cs.P(I - 1, J - 1 - u) = DecodeSculptPixel(image.Pixel(W - 1, y), swappedAxes);
  }
  cs.stitch = DetectStitchType(cs, requested);
  CopySeams(cs, (I - 1) / 2);
  return result;
}

ImportResult ImportSculptMap(ControlGrid& cs, TileLayout& layout, TextureImages& images, const std::string& fileName,
                             int requested) {
  Bitmap image;
  Refusal why;
  bool zoltWritten = false;
  std::optional<Vec3> primSize;
  const int kind = LoadMapPicture(fileName, image, why, nullptr, nullptr, &zoltWritten, &primSize);
  if (kind == kSculptUnreadable) {
    DefaultGrid(cs, layout, images);
    throw why.Error(fileName);
  }
  ImportResult result;
  try {
    result = ImportSculptImage(cs, layout, images, image, kind == kSculptEarlierTga, requested);
  } catch (const ZoltError& e) {
    // The grid size's reason does not name the file; the reading's does.
    why.reason = e.what();
    why.named = false;
    throw why.Error(fileName);
  }
  result.zoltWritten = zoltWritten;
  if (primSize) {
    ApplyPrimProportions(cs, *primSize);
    result.primSize = primSize;
  }
  return result;
}

SculptMapInfo ProbeSculptMap(const std::string& fileName) {
  SculptMapInfo info;
  Bitmap image;
  Refusal why;
  const int kind =
      LoadMapPicture(fileName, image, why, &info.width, &info.height, &info.zoltWritten, &info.primSize);
  if (kind == kSculptUnreadable) {
    info.reason = why.reason;
    return info;
  }
  info.width = image.Width();
  info.height = image.Height();
  info.zoltTga = kind == kSculptEarlierTga || kind == kSculptZoltTga;
  info.swappedAxes = kind == kSculptEarlierTga;
  // Imported into a scratch grid: the caller's document stays untouched.
  auto cs = std::make_unique<ControlGrid>();
  TileLayout layout;
  TextureImages images;
  try {
    ImportSculptImage(*cs, layout, images, image, info.swappedAxes, -1);
  } catch (const ZoltError& e) {
    info.reason = e.what();
    return info;
  }
  info.ok = true;
  info.pointsI = cs->columns;
  info.pointsJ = cs->rows;
  info.blockSize = image.Width() / (cs->columns - 1);
  info.type = cs->stitch;
  return info;
}

}  // namespace zolt
