#pragma once
// Truevision TGA: reads 24- and 32-bit true-colour, 8-bit grey and 8-bit
// colour-mapped files (raw or run-length encoded, any row order) and writes uncompressed TGA 2.0 files with an
// extension area (author, date, job name, software) and the footer.
#include <cstdint>
#include <string>
#include <vector>

#include "bitmap.h"
#include "byte_reader.h"

namespace zolt {

struct TgaRgb {
  std::uint8_t b = 0;
  std::uint8_t g = 0;
  std::uint8_t r = 0;
};

// What a TGA file says about itself. A new instance has every field zero/empty.
// The byte strings hold Windows-1252 text, as stored in the file.
class TgaParams {
 public:
  int Width = 0;
  int Height = 0;
  int OriginalWidth = 0;
  int OriginalHeight = 0;
  int BitsPerSample = 0;
  int SamplesPerPixel = 0;
  bool AlphaUsed = false;
  int TGA_XPos = 0;
  int TGA_YPos = 0;
  bool TGA_Compressed = false;
  std::string TGA_Descriptor;  // the image ID field
  std::string TGA_Author;
  std::string TGA_Comments;  // the first line of the author comments (80 bytes at most)
  double TGA_Date = 0;  // days since 30 December 1899, time of day as the fraction
  std::string TGA_ImageName;  // the job name field
  TgaRgb TGA_Background;
  double TGA_AspectRatio = 0;
  double TGA_Gamma = 0;
  std::string TGA_SoftwareID;      // the extension area's software ID
  int TGA_SoftwareVersion = 0;     // its software version number: 400 is 4.00
  char TGA_SoftwareLetter = 0;     // and the version letter (' ' for none)

  void ResetInfo() {
    TGA_Descriptor.clear();
    TGA_Author.clear();
    TGA_Comments.clear();
    TGA_ImageName.clear();
  }
};

// The kind of pixels a TGA header declares, as far as we read it: 24- and
// 32-bit true colour (types 2, 10), 8-bit grey (3, 11) and 8-bit indices
// into a colour map of 24- or 32-bit entries (1, 9); run-length encoded from
// type 9 on. kind None for anything else (and for a size of 0).
struct TgaLayout {
  enum Kind { None, TrueColour, Grey, ColourMapped };
  Kind kind = None;
  bool compressed = false;
  int bytesPerPixel = 0;    // stored bytes per pixel (or per run packet value)
  int channels = 0;         // 1 grey, 3 colour, 4 colour and alpha (true colour or map entries)
  std::size_t mapBytes = 0; // the colour map's bytes after the image ID
  int mapFirst = 0;         // the index of the colour map's first entry
  int mapLength = 0;
};
// The layout of the 18-byte header at h.
TgaLayout TgaHeaderLayout(const std::uint8_t* h);
// True when the 18 bytes at the cursor are a TGA header of a kind we read;
// the cursor does not move.
bool IsTGAStream(const ByteReader& in);
// Decodes the TGA data that starts at the cursor (the file's start is the
// cursor's position on entry). A header of a kind we do not read leaves the
// bitmap unchanged. Throws ZoltError for truncated data or an oversized picture.
void ReadTGAStream(ByteReader& in, Bitmap& bitmap, TgaParams& params);
// Appends the TGA file of the whole bitmap to out.
void WriteTGAStream(std::vector<std::uint8_t>& out, const Bitmap& bitmap, TgaParams& params);

// What every TGA this program writes carries in the extension area: the
// software ID "ZOLT" and version 4.00 (number 400, letter blank). Earlier
// versions left these fields zero; the sculpt map reader tells their maps
// (decoded with swapped axes) from ours by it.
inline constexpr char kZoltSoftwareID[] = "ZOLT";
inline constexpr int kZoltSoftwareVersion = 400;
inline constexpr char kZoltSoftwareLetter = ' ';
// True when a file's software ID and version say ZOLT 4.00 or later.
bool HasZoltMarker(const std::string& softwareID, int softwareVersion);

// Reads a TGA file from memory into bitmap and params (everything the file
// says about itself). Throws as LoadTGAMemory below.
void LoadTGAMemory(const std::uint8_t* data, std::size_t size, Bitmap& bitmap, TgaParams& params);
void LoadTGAFile(const std::string& fileName, Bitmap& bitmap, TgaParams& params);
// Reads a TGA file from memory; returns its author (UTF-8). Throws
// ZoltError("It is not TGA File.") when the header does not pass IsTGAStream.
// alphaUsed, when given, tells whether the file was a 32-bit one.
std::string LoadTGAMemory(const std::uint8_t* data, std::size_t size, Bitmap& bitmap, bool* alphaUsed = nullptr);
std::string LoadTGAFile(const std::string& fileName, Bitmap& bitmap, bool* alphaUsed = nullptr);
// Encodes to memory (with the author, the comment as the first line of the
// author comments, and this program's software ID and version), then writes
// through a temporary file renamed into place.
std::vector<std::uint8_t> EncodeTGA(const Bitmap& bitmap, const std::string& author, bool alphaUsed,
                                    const std::string& comment = {});
void SaveTGAFile(const std::string& fileName, const Bitmap& bitmap, const std::string& author, bool alphaUsed);

// Date helpers of the extension area (days from 30 December 1899, the fraction the time of day).
double EncodeTGADate(int year, int month, int day, int hour, int minute, int second, bool* valid);
void DecodeTGADate(double date, int& year, int& month, int& day, int& hour, int& minute, int& second);

}  // namespace zolt
