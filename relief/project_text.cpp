#include "project_text.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <exception>
#include <filesystem>
#include <string>
#include <vector>

#include "error.h"
#include "file_set.h"
#include "file_util.h"
#include "height_data.h"
#include "image_pair.h"
#include "picture.h"
#include "save_set.h"
#include "texture.h"
#include "rounding.h"
#include "grid_init.h"
#include "relief_editor.h"
#include "project_type.h"

namespace zolt {

namespace {

constexpr const char* kHeaders[6] = {"",
                                     "--ZOLT DATA V1",
                                     "--ZOLT PLANE DATA V1",
                                     "--ZOLT PLANE DATA V2",
                                     "--ZOLT CYLINDER HALF DATA V1",
                                     "--ZOLT SPHERE HALF DATA V1"};
constexpr const char* kEnds[6] = {"",
                                  "--END OF ZOLT DATA V1",
                                  "--END OF ZOLT PLANE DATA V1",
                                  "--END OF ZOLT PLANE DATA V2",
                                  "--END OF ZOLT CYLINDER HALF DATA V1",
                                  "--END OF ZOLT SPHERE HALF DATA V1"};
constexpr char kHex[] = "0123456789ABCDEF";
constexpr int kHeightLineChars = 2 * kHeightSize;  // 512
constexpr int kDefaultPoints = 33;

bool ValidKind(int kind) { return kind >= 1 && kind <= 5; }
bool TwoSided(int kind) { return kind == 4 || kind == 5; }
ProjectType KindType(int kind) { return static_cast<ProjectType>(kind); }
std::string Quoted(std::string_view s) { return "\"" + std::string(s) + "\""; }
// s for a message: bytes outside printable ASCII shown as '?'.
std::string Printable(std::string_view s) {
  std::string out(s);
  for (char& c : out)
    if (c < 0x20 || c > 0x7E) c = '?';
  return out;
}

// ---- Lines ----

// The lines of a text, one at a time; a line ends at CR LF, LF or a lone CR
// (files written on any system read alike). A UTF-8 byte order mark at the
// start is skipped.
class LineCursor {
 public:
  explicit LineCursor(std::string_view text) : text_(text) {
    if (text_.substr(0, 3) == "\xEF\xBB\xBF") pos_ = 3;
  }

  bool AtEnd() const { return pos_ >= text_.size(); }
  // The current line, without moving on.
  std::string_view Peek() const { return text_.substr(pos_, LineEnd() - pos_); }
  std::string_view Next() {
    const std::string_view line = Peek();
    std::size_t end = LineEnd();
    if (end < text_.size()) end += text_.compare(end, 2, "\r\n") == 0 ? 2 : 1;
    pos_ = end;
    ++number_;
    return line;
  }
  // 1-based number of the line Peek returns.
  int Number() const { return number_ + 1; }

 private:
  std::size_t LineEnd() const {
    const std::size_t end = text_.find_first_of("\r\n", pos_);
    return end == std::string_view::npos ? text_.size() : end;
  }

  std::string_view text_;
  std::size_t pos_ = 0;
  int number_ = 0;
};

bool StartsWith(std::string_view s, std::string_view prefix) { return s.substr(0, prefix.size()) == prefix; }

// The fields of a header line: runs of characters between spaces (or tabs).
std::vector<std::string_view> Fields(std::string_view line) {
  std::vector<std::string_view> out;
  std::size_t k = 0;
  while (k < line.size()) {
    while (k < line.size() && (line[k] == ' ' || line[k] == '\t')) ++k;
    const std::size_t start = k;
    while (k < line.size() && line[k] != ' ' && line[k] != '\t') ++k;
    if (k > start) out.push_back(line.substr(start, k - start));
  }
  return out;
}

// A decimal integer with an optional sign; false when the field is not one.
// Values beyond the largest int saturate there (they are refused as sizes
// anyway); up to it a message quotes the file's own number.
bool ParseDecimal(std::string_view s, int& v) {
  bool neg = false;
  if (!s.empty() && (s[0] == '+' || s[0] == '-')) {
    neg = s[0] == '-';
    s.remove_prefix(1);
  }
  if (s.empty()) return false;
  long long n = 0;
  for (char c : s) {
    if (c < '0' || c > '9') return false;
    n = std::min(n * 10 + (c - '0'), 2147483647LL);
  }
  v = static_cast<int>(neg ? -n : n);
  return true;
}

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

// The byte of the two hex digits at s[k], s[k + 1]; -1 when they are not hex.
int HexPair(std::string_view s, std::size_t k) {
  const int hi = HexDigit(s[k]), lo = HexDigit(s[k + 1]);
  return (hi < 0 || lo < 0) ? -1 : hi * 16 + lo;
}

void AppendHex(std::string& s, int v) {
  s += kHex[(v >> 4) & 15];
  s += kHex[v & 15];
}

// ---- Sizes ----

// "needs 8 to 257 points across and 6 to 257 down" for the type.
std::string SizeNeeds(int kind) {
  const ProjectType t = KindType(kind);
  int minI = 1, minJ = 1;
  while (minI <= kMaxPoints && !ZoltLayoutFits(t, minI, kMaxPoints)) ++minI;
  while (minJ <= kMaxPoints && !ZoltLayoutFits(t, kMaxPoints, minJ)) ++minJ;
  return "a " + std::string(ZoltTypeName(t)) + " project needs " + std::to_string(minI) + " to " +
         std::to_string(kMaxPoints) + " points across and " + std::to_string(minJ) + " to " +
         std::to_string(kMaxPoints) + " down";
}

// The size a header gives: after the w words of the first-line text either
// two sizes (33 for a field that is no number), or one size code (0 for a
// field that is no number), otherwise 33 x 33.
void HeaderSize(int kind, std::string_view line, int& I, int& J) {
  const std::size_t w = Fields(kHeaders[kind]).size();
  const std::vector<std::string_view> f = Fields(line);
  I = J = kDefaultPoints;
  if (f.size() == w + 2) {
    if (!ParseDecimal(f[w], I)) I = kDefaultPoints;
    if (!ParseDecimal(f[w + 1], J)) J = kDefaultPoints;
  } else if (f.size() == w + 1) {
    int code = 0;
    if (!ParseDecimal(f[w], code)) code = 0;
    SizeCodeToDims(code, I, J);
  }
}

// ---- Reading ----

// One import: the cursor over the file, the editor and its grid. Each step
// returns false with the reason in err.
class Reader {
 public:
  Reader(ReliefEditor& ed, int kind, std::string_view text, ControlGrid& CS)
      : ed_(ed), kind_(kind), lines_(text), CS_(CS), end_(kEnds[kind]) {}

  bool Run(std::string& err);

 private:
  // Whether the block in hand stops here: the last line is next (it is left
  // for the step that expects it).
  bool AtLastLine() const { return !lines_.AtEnd() && lines_.Peek() == end_; }
  bool Fail(std::string msg) {
    err_ = std::move(msg);
    return false;
  }
  bool FailAt(const std::string& msg) { return Fail("line " + std::to_string(lines_.Number()) + ": " + msg); }
  // The next line of a block; false when the file ends first (the last line
  // was checked to follow the header, so only a reader bug gets here).
  bool NextLine(std::string_view& line) {
    if (lines_.AtEnd()) return Fail("the file ends before " + Quoted(end_));
    line = lines_.Next();
    return true;
  }
  bool Pair(std::string_view line, int k, int& v) {
    v = HexPair(line, static_cast<std::size_t>(k));
    if (v < 0)
      return Fail("line " + std::to_string(lines_.Number() - 1) + ": " + Quoted(Printable(line.substr(k, 2))) +
                  " at character " + std::to_string(k + 1) + " is not a hexadecimal number");
    return true;
  }

  bool Header(int& I, int& J);
  // A point block: for every row of the range from range.j1 down, the points
  // of columns i1 down to i0 as (y, z) pairs.
  bool PointBlock(int i0, int i1);
  // The back block of the two-sided kinds.
  bool BackBlock();
  // The columns of the back half the file leaves out (a + 1 .. columns - a)
  // placed evenly between column a and the first stored back column.
  void FillUnstoredColumns(int j, bool withDepth);
  // A height block into the layer.
  bool HeightBlock(std::uint8_t* layer);
  bool LastLine();

  ReliefEditor& ed_;
  const int kind_;
  LineCursor lines_;
  ControlGrid& CS_;
  const std::string_view end_;
  std::string err_;
};

bool Reader::Header(int& I, int& J) {
  const std::string_view head = kHeaders[kind_];
  while (!lines_.AtEnd() && !StartsWith(lines_.Peek(), head)) lines_.Next();
  if (lines_.AtEnd()) return Fail("no line begins with " + Quoted(head));
  const std::string_view line = lines_.Next();
  // Everything that follows needs the last line; check for it now so that a
  // file without one changes nothing.
  LineCursor rest = lines_;
  while (!rest.AtEnd() && rest.Peek() != end_) rest.Next();
  if (rest.AtEnd()) return Fail("no " + Quoted(end_) + " line follows the header");
  HeaderSize(kind_, line, I, J);
  if (!ZoltLayoutFits(KindType(kind_), I, J))
    return Fail("the header gives " + std::to_string(I) + " x " + std::to_string(J) + " points; " + SizeNeeds(kind_));
  return true;
}

bool Reader::PointBlock(int i0, int i1) {
  const int n = i1 - i0 + 1;
  for (int j = ed_.range.j1; j >= ed_.range.j0; --j) {
    if (AtLastLine()) return true;
    std::string_view line;
    if (!NextLine(line)) return false;
    if (line.size() != static_cast<std::size_t>(4 * n))
      return Fail("line " + std::to_string(lines_.Number() - 1) + ": a point line of " + std::to_string(n) +
                  " points must have " + std::to_string(4 * n) + " characters, not " + std::to_string(line.size()));
    for (int k = 0; k < n; ++k) {
      int y, z;
      if (!Pair(line, 4 * k, y) || !Pair(line, 4 * k + 2, z)) return false;
      Vec3& P = CS_.P(i1 - k, j);
      P[1] = -HexToCoord(y);
      P[2] = HexToCoord(z);
    }
  }
  return true;
}

bool Reader::BackBlock() {
  const int I = CS_.columns, a = (I - 1) / 2, n = a - 1;
  // Column columns - 1 is the seam copy of column 0; where the file does not
  // give it (rows after an early end, or no back column stored at all in a
  // grid of 3 or 4 columns) it follows column 0 of the front block, so that
  // the seam steps below do not bring back the initial one.
  int given = ed_.range.j1 + 1;  // rows given .. range.j1 hold their back line
  for (int j = ed_.range.j1; j >= ed_.range.j0; --j) {
    if (AtLastLine()) break;
    std::string_view line;
    if (!NextLine(line)) return false;
    // Older files store the depth too: three pairs a point (y, x, z).
    const bool withDepth = line.size() == static_cast<std::size_t>(6 * n);
    if (!withDepth && line.size() != static_cast<std::size_t>(4 * n))
      return Fail("line " + std::to_string(lines_.Number() - 1) + ": a back point line of " + std::to_string(n) +
                  " points must have " + std::to_string(4 * n) + " or " + std::to_string(6 * n) +
                  " characters, not " + std::to_string(line.size()));
    const int step = withDepth ? 6 : 4;
    for (int k = 0; k < n; ++k) {
      Vec3& P = CS_.P(I - 1 - k, j);
      int y, z;
      if (!Pair(line, step * k, y)) return false;
      P[1] = -HexToCoord(y);
      if (withDepth) {
        int x;
        if (!Pair(line, step * k + 2, x)) return false;
        P[0] = -HexToCoord(x);
      }
      if (!Pair(line, step * k + step - 2, z)) return false;
      P[2] = HexToCoord(z);
    }
    FillUnstoredColumns(j, withDepth);
    given = j;
  }
  const int seamFrom = n > 0 ? given : ed_.range.j1 + 1;
  for (int j = ed_.range.j0; j < seamFrom; ++j) CS_.P(I - 1, j) = CS_.P(0, j);
  return true;
}

//   front block        left out     back block
//   a  ..  0           a+1 .. I-a   I-1 .. I-a+1 = s
//   column a and column s are the two ends the gap is spread between.
void Reader::FillUnstoredColumns(int j, bool withDepth) {
  const int I = CS_.columns, a = (I - 1) / 2, s = I - a + 1;
  if (a < 2) return;  // no back column stored
  const Vec3 A = CS_.P(a, j), B = CS_.P(s, j);
  for (int c = a + 1; c < s; ++c) {
    const double t = static_cast<double>(c - a) / (s - a);
    Vec3& P = CS_.P(c, j);
    for (int k = withDepth ? 0 : 1; k < 3; ++k) P[k] = A[k] + (B[k] - A[k]) * t;
  }
}

bool Reader::HeightBlock(std::uint8_t* layer) {
  for (int y = 0; y < kHeightSize; ++y) {
    if (AtLastLine()) return true;
    std::string_view line;
    if (!NextLine(line)) return false;
    if (line.size() != static_cast<std::size_t>(kHeightLineChars))
      return Fail("line " + std::to_string(lines_.Number() - 1) + ": a height line must have " +
                  std::to_string(kHeightLineChars) + " characters, not " + std::to_string(line.size()));
    // A pair that is not a hex number reads as 0.
    for (int x = 0; x < kHeightSize; ++x) layer[HeightData::Cell(x, y)] = static_cast<std::uint8_t>(std::max(0, HexPair(line, 2 * x)));
  }
  return true;
}

bool Reader::LastLine() {
  if (AtLastLine()) return true;
  if (lines_.AtEnd()) return Fail("the file ends before " + Quoted(end_));
  return FailAt(Quoted(end_) + " expected after the height data");
}

bool Reader::Run(std::string& err) {
  int I = 0, J = 0;
  bool ok = Header(I, J);
  if (ok) {
    HeightData& hd = ed_.doc.heights;
    if (kind_ == 1) ed_.side = 0;
    // A fresh project of the current size first (when the grid can hold
    // one), then of the file's size: the range spread evenly over the view,
    // both layers at 100, no selection, no locks.
    if (ZoltLayoutFits(KindType(kind_), CS_.columns, CS_.rows)) ed_.BuildNewGrid(CS_, true);
    GridInit(CS_, ZoltStitchType(KindType(kind_)), I, J, ed_.doc.layout, ed_.doc.images);
    ed_.BuildNewGrid(CS_, true);

    if (TwoSided(kind_)) {
      ok = PointBlock(0, (I - 1) / 2) && BackBlock() && HeightBlock(hd.Layer(0));
      if (ok && AtLastLine()) {
        // One height block: both sides take their relief from it.
        std::memcpy(hd.Layer(1), hd.Layer(0), kHeightCells);
      } else if (ok) {
        ok = HeightBlock(hd.Layer(1)) && LastLine();
        if (ok) {
          // The back side settles with its own layer.
          ed_.SideChange(1, I);
          ed_.SettlePoints(CS_);
          ed_.SideChange(0, I);
        }
      }
      if (ok)
        for (int j = ed_.range.j0; j <= ed_.range.j1; ++j) CS_.P(0, j) = CS_.P(I - 1, j);
    } else {
      ok = PointBlock(ed_.range.i0, ed_.range.i1) && HeightBlock(hd.Layer(0)) && LastLine();
    }
    if (ok) {
      ed_.SettlePoints(CS_);
      ed_.SetRangeBox(CS_, true);
    }
  }
  err = ok ? std::string() : err_;
  return ok;
}

std::string ReadText(const std::string& fn) {
  // A text over the cap is refused with its size, before it is read.
  std::error_code ec;
  const std::uintmax_t size = std::filesystem::file_size(fn, ec);
  if (!ec && size > kMaxProjectTextBytes)
    throw FileError::Cannot("read", fn,
                            "the file is too large for a project text (" + std::to_string(size) + " bytes, at most " +
                                std::to_string(kMaxProjectTextBytes) + ")");
  const std::vector<std::uint8_t> bytes = ReadFileBytes(fn, kMaxProjectTextBytes);
  if (bytes.empty()) throw EmptyFileError(fn);
  return std::string(bytes.begin(), bytes.end());
}

}  // namespace

const char* ProjectTextHeader(ProjectType type) {
  const int kind = static_cast<int>(type);
  return ValidKind(kind) ? kHeaders[kind] : "";
}
const char* ProjectTextEnd(ProjectType type) {
  const int kind = static_cast<int>(type);
  return ValidKind(kind) ? kEnds[kind] : "";
}

int CoordToHex(double v) { return std::clamp(RoundEven(127.5 - 127.5 * v), 0, 255); }

double HexToCoord(int n) { return (n - 127.5) / 127.5; }

void SizeCodeToDims(int code, int& columns, int& rows) {
  static constexpr int kWidths[7] = {kDefaultPoints, 65, 129, 257, 17, 9, 5};
  if (code < 1 || code > 6) {
    columns = rows = kDefaultPoints;
    return;
  }
  columns = kWidths[code];
  rows = 1024 / (columns - 1) + 1;
}

// ---- Detection ----

ProjectType RequireProjectTextData(std::string_view text) {
  LineCursor lines(text);
  int kind = 0;
  while (!lines.AtEnd() && kind == 0) {
    const std::string_view line = lines.Next();
    for (int k = 1; k <= 5 && kind == 0; ++k)
      if (StartsWith(line, kHeaders[k])) kind = k;
  }
  if (kind == 0) throw ZoltError("no line begins with a ZOLT project header");
  while (!lines.AtEnd())
    if (lines.Next() == kEnds[kind]) return KindType(kind);
  throw ZoltError("the header " + Quoted(kHeaders[kind]) + " is not followed by " + Quoted(kEnds[kind]));
}

ProjectType RequireProjectText(const std::string& fn) {
  std::string text;
  try {
    text = ReadText(fn);
  } catch (const ZoltError&) {
    throw;
  } catch (const std::exception& e) {
    throw ZoltError(e.what());
  }
  return RequireProjectTextData(text);
}

ProjectType DetectProjectTextData(std::string_view text) {
  try {
    return RequireProjectTextData(text);
  } catch (const ZoltError&) {
    return ntNone;
  }
}

ProjectType DetectProjectText(const std::string& fn) {
  try {
    return RequireProjectText(fn);
  } catch (const ZoltError&) {
    return ntNone;
  }
}

// ---- Import ----

void ImportProjectTextData(ReliefEditor& ed, ProjectType type, std::string_view text, ControlGrid& CS) {
  const int kind = static_cast<int>(type);
  if (!ValidKind(kind)) throw ZoltError("unknown project text kind " + std::to_string(kind));
  if (ed.ZoltType() != KindType(kind))
    throw ZoltError("a " + std::string(ZoltTypeName(KindType(kind))) + " project text cannot be read by the " +
                    ZoltTypeName(ed.ZoltType()) + " editor");
  std::string err;
  bool ok = false;
  try {
    ok = Reader(ed, kind, text, CS).Run(err);
  } catch (const std::exception& e) {
    err = e.what();  // what the file holds fails as a reading, whatever threw
  }
  if (!ok) throw ZoltError(err);
}

void ImportProjectText(ReliefEditor& ed, ProjectType type, const std::string& fn, ControlGrid& CS) {
  std::string text;
  try {
    text = ReadText(fn);
  } catch (const ZoltError&) {
    throw;
  } catch (const std::exception& e) {
    throw ZoltError(e.what());
  }
  ImportProjectTextData(ed, type, text, CS);
}

// ---- Export ----

std::string ProjectTextData(const ReliefEditor& ed, ProjectType type, const ControlGrid& CS) {
  const int kind = static_cast<int>(type);
  if (!ValidKind(kind)) throw ZoltError("Unknown project text kind " + std::to_string(kind) + ".");
  if (ed.ZoltType() != KindType(kind))
    throw ZoltError("A " + std::string(ZoltTypeName(KindType(kind))) + " project text cannot be written by the " +
                    ZoltTypeName(ed.ZoltType()) + " editor.");
  const int I = CS.columns, J = CS.rows;
  if (!ZoltLayoutFits(KindType(kind), I, J))
    throw ZoltError("A grid of " + std::to_string(I) + " x " + std::to_string(J) +
                    " points cannot be saved as a project text: " + SizeNeeds(kind) + ".");
  // The type's range for this grid, not the editor's own (which may have
  // been set for another grid size and would write lines that do not match
  // the header).
  const EditRange r = ed.RangeFor(I, J, 0);
  std::vector<std::string> lines;
  lines.push_back(std::string(kHeaders[kind]) + " " + std::to_string(I) + " " + std::to_string(J));
  // One line a row, rows j1 down to j0, columns i1 down to i0.
  auto block = [&](int i0, int i1) {
    for (int j = r.j1; j >= r.j0; --j) {
      std::string line;
      line.reserve(4 * static_cast<std::size_t>(i1 - i0 + 1));
      for (int i = i1; i >= i0; --i) {
        AppendHex(line, CoordToHex(CS.P(i, j)[1]));
        AppendHex(line, CoordToHex(-CS.P(i, j)[2]));
      }
      lines.push_back(std::move(line));
    }
  };
  const HeightData& hd = ed.doc.heights;
  if (TwoSided(kind)) {
    const int a = (I - 1) / 2;
    block(0, a);
    block(I - a + 1, I - 1);
    HeightsToLines(lines, hd.Layer(0));
    HeightsToLines(lines, hd.Layer(1));
  } else {
    block(r.i0, r.i1);
    HeightsToLines(lines, hd.Layer(0));
  }
  lines.push_back(kEnds[kind]);

  std::size_t size = 0;
  for (const std::string& l : lines) size += l.size() + 2;
  std::string text;
  text.reserve(size);
  for (const std::string& l : lines) {
    text += l;
    text += "\r\n";
  }
  return text;
}

void ExportProjectText(ReliefEditor& ed, ProjectType type, ControlGrid& CS, const std::string& fn) {
  WriteFileAtomic(fn, ProjectTextData(ed, type, CS));
}

// ---- The texture beside a project text ----

namespace {

constexpr const char* kPaintedComment = "ZOLT texture painted";
constexpr const char* kBaseComment = "ZOLT texture base picture";

Bitmap SourcePicture(const TextureSource& src) {
  Bitmap pic(kTexturePicture, kTexturePicture);
  for (int Y = 0; Y < kTexturePicture; ++Y) {
    const std::uint8_t* e = src.Entry(1, Y + 1);
    std::uint8_t* p = pic.ScanLine(Y);
    for (int X = 0; X < kTexturePicture; ++X, e += 3, p += 4) {
      p[0] = e[2];  // blue
      p[1] = e[1];  // green
      p[2] = e[0];  // red
      p[3] = 255;
    }
  }
  return pic;
}

// Reads a companion picture; "" or why not.
std::string ReadCompanion(const std::string& name, Picture& pic) {
  if (!FileExists(name)) return "it does not exist";
  try {
    pic.LoadFromFile(name);
  } catch (const std::exception& e) {
    return e.what();
  }
  if (pic.Empty()) return "it holds no picture";
  return {};
}

std::string SizeText(int w, int h) { return std::to_string(w) + " x " + std::to_string(h); }

}  // namespace

std::string ProjectTextureName(const std::string& textName) { return RemoveFileExt(textName) + "-tx.png"; }

std::string ProjectSourceName(const std::string& textName) { return RemoveFileExt(textName) + "-src.png"; }

std::vector<NamedBytes> ProjectTextureFiles(const Document& doc, const std::string& textureName,
                                            const std::string& sourceName) {
  if (doc.textureKind == TextureKind::Blank || !doc.images.keepTexture || doc.images.TextureBitmap.Empty()) return {};
  std::vector<NamedBytes> files;
  files.push_back({textureName, EncodeImagePair(textureName, doc.images.TextureBitmap, nullptr,
                                                doc.textureKind == TextureKind::Painted ? kPaintedComment : kBaseComment)});
  files.push_back({sourceName, EncodeImagePair(sourceName, SourcePicture(doc.textureSource), nullptr)});
  return files;
}

std::string LoadProjectTexture(Document& doc, const std::string& textName, const std::string& textureName,
                               const std::string& sourceName) {
  if (!doc.images.keepTexture) return {};
  const auto note = [&](const std::string& file, const std::string& why) {
    return "No texture for " + ExtractFileName(textName) + ": " + ExtractFileName(file) + " " + why + ".";
  };
  Picture tx, src;
  std::string why = ReadCompanion(textureName, tx);
  if (!why.empty()) return note(textureName, why == "it does not exist" ? "does not exist" : "cannot be read (" + why + ")");
  why = ReadCompanion(sourceName, src);
  if (!why.empty()) return note(sourceName, why == "it does not exist" ? "does not exist" : "cannot be read (" + why + ")");
  Bitmap& image = doc.images.TextureBitmap;
  if (tx.Width() != image.Width() || tx.Height() != image.Height())
    return note(textureName, "is " + SizeText(tx.Width(), tx.Height()) + " pixels, not the " +
                                 SizeText(image.Width(), image.Height()) + " of this project's texture");
  if (src.Width() != kTexturePicture || src.Height() != kTexturePicture)
    return note(sourceName, "is " + SizeText(src.Width(), src.Height()) + " pixels, not 1024 x 1024");
  SourceFromPicture(doc.textureSource, src);
  image.Draw(0, 0, tx);
  RefreshTextureCopies(doc);
  doc.textureKind = tx.Comment == kPaintedComment ? TextureKind::Painted : TextureKind::BasePicture;
  return {};
}

SaveReport SaveProjectText(Document& doc, ReliefEditor& ed, std::string& name, const std::vector<std::string>& inputs) {
  SaveReport report;
  const std::string text = ProjectTextData(ed, ed.ZoltType(), doc.grid);
  const SavePlan plan = PlanSave(doc, SaveKind::ProjectText, name, inputs);
  const std::vector<std::string>& names = plan.names;
  FileSet set(&doc.fileFaults);
  try {
    set.Add(names.at(0), text);
    for (NamedBytes& f : ProjectTextureFiles(doc, names.at(1), names.at(2))) set.Add(f.name, f.bytes);
    CommitSet(set, report, plan.renamed);
    name = names.at(0);
  } catch (const FileSetError& e) {
    report.failed.push_back({e.File(), e.Cause()});
  }
  report.name = name;
  return report;
}

}  // namespace zolt
