#include "picture_probe.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zlib.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <memory>
#include <vector>

#include "ansi_text.h"
#include "error.h"
#include "file_set.h"
#include "file_util.h"
#include "picture_limits.h"
#include "tga_codec.h"

namespace zolt {

namespace {

// Bytes of a file (or of memory) read at any offset; a read past the end gives
// fewer bytes. The probes read through it only the few parts they look at.
class Source {
 public:
  virtual ~Source() = default;
  virtual std::uint64_t Size() const = 0;
  // Up to n bytes from offset (fewer at the end of the data).
  virtual std::vector<std::uint8_t> Read(std::uint64_t offset, std::size_t n) const = 0;
};

// Keeps only a pointer to the caller's bytes, so they must outlive this object.
class MemorySource : public Source {
 public:
  MemorySource(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}
  std::uint64_t Size() const override { return size_; }
  std::vector<std::uint8_t> Read(std::uint64_t offset, std::size_t n) const override {
    // This test also protects the subtraction below, which would wrap around for an offset past
    // the end.
    if (offset >= size_) return {};
    const std::size_t k = static_cast<std::size_t>(std::min<std::uint64_t>(n, size_ - offset));
    return std::vector<std::uint8_t>(data_ + offset, data_ + offset + k);
  }

 private:
  const std::uint8_t* data_;
  std::size_t size_;
};

class FileSource : public Source {
 public:
  explicit FileSource(const std::string& name) : name_(name) {
    // A FIFO or device is refused before it is opened (opening a FIFO waits
    // for a writer); an interrupted set of files beside it is completed first.
    CheckRegularFile(name);
    RecoverFileSets(name);
    fd_ = ::open(name.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd_ < 0) throw FileError::Cannot("open", name, std::strerror(errno));
    struct stat st {};
    if (::fstat(fd_, &st) != 0 || !S_ISREG(st.st_mode)) {
      ::close(fd_);
      throw FileError::Cannot("read", name, "it is not a regular file");
    }
    size_ = static_cast<std::uint64_t>(st.st_size);
  }
  ~FileSource() override { ::close(fd_); }
  FileSource(const FileSource&) = delete;
  FileSource& operator=(const FileSource&) = delete;

  std::uint64_t Size() const override { return size_; }
  std::vector<std::uint8_t> Read(std::uint64_t offset, std::size_t n) const override {
    if (offset >= size_) return {};
    n = static_cast<std::size_t>(std::min<std::uint64_t>(n, size_ - offset));
    std::vector<std::uint8_t> bytes(n);
    std::size_t got = 0;
    // One pread may deliver less than asked, so the loop goes on until the range is complete.
    // Reading by explicit offset leaves no file position to keep between calls.
    while (got < n) {
      const ssize_t r = ::pread(fd_, bytes.data() + got, n - got, static_cast<off_t>(offset + got));
      // A signal interrupted the call before it read anything; the same range is asked for again.
      if (r < 0 && errno == EINTR) continue;
      if (r < 0) throw ZoltError("Cannot read \"" + name_ + "\": " + std::strerror(errno));
      // The file has become shorter since it was opened, so the caller gets only the bytes found.
      if (r == 0) break;
      got += static_cast<std::size_t>(r);
    }
    bytes.resize(got);
    return bytes;
  }

 private:
  std::string name_;
  int fd_ = -1;
  std::uint64_t size_ = 0;
};

std::uint16_t Le16(const std::uint8_t* p) { return static_cast<std::uint16_t>(p[0] | (p[1] << 8)); }
std::uint32_t Le32(const std::uint8_t* p) {
  // Each byte is widened before its shift; as a plain int, a top byte of 128 or more would be
  // shifted into the sign bit.
  return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
         (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}
std::uint16_t Be16(const std::uint8_t* p) { return static_cast<std::uint16_t>((p[0] << 8) | p[1]); }
std::uint32_t Be32(const std::uint8_t* p) {
  return (static_cast<std::uint32_t>(p[0]) << 24) | (static_cast<std::uint32_t>(p[1]) << 16) |
         (static_cast<std::uint32_t>(p[2]) << 8) | static_cast<std::uint32_t>(p[3]);
}

// A 0-terminated text field of at most n bytes.
std::string FieldText(const std::uint8_t* p, std::size_t n) {
  // A field with no zero byte is taken at its full n bytes, so the read never leaves the field.
  std::size_t len = 0;
  while (len < n && p[len] != 0) ++len;
  return std::string(reinterpret_cast<const char*>(p), len);
}

// Bytes of a source read one at a time through a window of 64 KB, for the
// walks that check where a run-length encoded picture's data ends.
class ByteWalk {
 public:
  ByteWalk(const Source& src, std::uint64_t pos) : src_(src), pos_(pos) {}
  bool AtEnd() const { return pos_ >= src_.Size(); }
  // The next byte; false at the end of the data.
  bool Next(int& b) {
    if (pos_ >= src_.Size()) return false;
    if (pos_ < start_ || pos_ >= start_ + win_.size()) {
      start_ = pos_;
      win_ = src_.Read(pos_, 65536);
      if (win_.empty()) return false;
    }
    b = win_[static_cast<std::size_t>(pos_++ - start_)];
    return true;
  }
  // Skips n bytes; false when fewer are left.
  bool Skip(std::uint64_t n) {
    if (n > src_.Size() - std::min(pos_, src_.Size())) return false;
    pos_ += n;
    return true;
  }

 private:
  const Source& src_;
  std::uint64_t pos_;
  std::uint64_t start_ = 0;
  std::vector<std::uint8_t> win_;
};

// ---- TGA: the 18-byte header; author and software from the extension area.

PictureHeader ProbeTGA(const Source& src) {
  constexpr std::size_t kHeaderSize = 18, kFooterSize = 26, kExtensionSize = 495;
  PictureHeader r;
  r.format = "TGA";
  const std::vector<std::uint8_t> h = src.Read(0, kHeaderSize);
  if (h.size() < kHeaderSize) throw ZoltError("It is not TGA File.");
  const TgaLayout layout = TgaHeaderLayout(h.data());
  const int w = Le16(&h[12]), ht = Le16(&h[14]);
  if (layout.kind == TgaLayout::None) throw ZoltError("It is not TGA File.");
  CheckPictureSize(w, ht, "TGA");
  r.width = w;
  r.height = ht;
  r.channels = layout.channels;
  r.alpha = layout.channels == 4;
  // The smallest encoding of the pixels must fit in the file, as the decoder checks.
  const std::uint64_t pixels = static_cast<std::uint64_t>(w) * static_cast<std::uint64_t>(ht);
  const std::uint64_t bpp = static_cast<std::uint64_t>(layout.bytesPerPixel);
  const std::uint64_t start = kHeaderSize + h[0] + layout.mapBytes;
  const std::uint64_t minBytes = layout.compressed ? (pixels + 127) / 128 * (1 + bpp) : pixels * bpp;
  if (start > src.Size() || minBytes > src.Size() - start) throw ZoltError("The TGA file ends early.");
  if (layout.compressed) {
    // The packets must deliver every pixel before the data ends, as the
    // decoder reads them (packet headers are read, pixel bytes skipped).
    ByteWalk walk(src, start);
    for (std::uint64_t got = 0; got < pixels;) {
      int header = 0;
      if (!walk.Next(header)) throw ZoltError("The TGA file ends early.");
      const std::uint64_t n = static_cast<std::uint64_t>(header & 0x7F) + 1;
      if (!walk.Skip((header & 0x80) ? bpp : std::min(n, pixels - got) * bpp)) throw ZoltError("The TGA file ends early.");
      got += n;
    }
  }

  if (src.Size() < kHeaderSize + kFooterSize) return r;
  const std::vector<std::uint8_t> footer = src.Read(src.Size() - kFooterSize, kFooterSize);
  if (footer.size() < kFooterSize || FieldText(&footer[8], 18) != "TRUEVISION-XFILE.") return r;
  const std::uint32_t offset = Le32(&footer[0]);
  if (offset == 0 || offset > src.Size() || src.Size() - offset < kExtensionSize) return r;
  const std::vector<std::uint8_t> ext = src.Read(offset, kExtensionSize);
  if (ext.size() < kExtensionSize) return r;
  r.author = AnsiToUtf8(FieldText(&ext[2], 41));
  r.softwareID = AnsiToUtf8(FieldText(&ext[426], 41));
  r.softwareVersion = Le16(&ext[467]);
  return r;
}

// ---- PNG: the header chunk, then every chunk's length and type; tRNS before
// the pixel data and the text chunks keyed "Author" are read.

// Inflates a zlib stream of at most maxOut bytes; "" when it is broken or longer.
std::string Inflate(const std::uint8_t* p, std::size_t n, std::size_t maxOut) {
  z_stream z{};
  if (inflateInit(&z) != Z_OK) return {};
  std::string out;
  std::uint8_t buf[16384];
  z.next_in = const_cast<std::uint8_t*>(p);
  z.avail_in = static_cast<uInt>(n);
  int rc = Z_OK;
  // Each turn empties one 16 KB buffer into the text. A code other than Z_OK ends the loop, be it
  // the normal end of the stream or an error.
  while (rc == Z_OK) {
    z.next_out = buf;
    z.avail_out = sizeof buf;
    rc = inflate(&z, Z_NO_FLUSH);
    out.append(reinterpret_cast<const char*>(buf), sizeof buf - z.avail_out);
    // Checking the length after each buffer stops a small input that expands hugely, at most one
    // buffer beyond the limit. Input used up while the buffer still has room means that the stream
    // was cut short.
    if (out.size() > maxOut || (rc == Z_OK && z.avail_in == 0 && z.avail_out != 0)) rc = Z_DATA_ERROR;
  }
  inflateEnd(&z);
  // Text from a stream that did not reach its proper end is dropped, not returned in part.
  return rc == Z_STREAM_END ? out : std::string();
}

// The author of a text chunk keyed "Author", as the PNG decoder takes it
// (tEXt and zTXt hold Windows-1252, iTXt UTF-8); false for another key.
bool PngAuthor(const std::string& type, const std::vector<std::uint8_t>& d, std::string& author) {
  // The key ends at the first zero byte and must match exactly, case included. Data without a zero
  // byte has no key and is passed over.
  const std::size_t keyEnd = std::find(d.begin(), d.end(), 0) - d.begin();
  if (keyEnd >= d.size() || std::string(d.begin(), d.begin() + keyEnd) != "Author") return false;
  std::size_t p = keyEnd + 1;
  constexpr std::size_t kMaxText = 1 << 20;
  if (type == "tEXt") {
    author = AnsiToUtf8(std::string(d.begin() + p, d.end()));
  } else if (type == "zTXt") {
    if (p >= d.size()) return false;
    // The byte after the key's zero names the compression method and is skipped. For "Author" the
    // zero is at 6, the method at 7 and the stream starts at 8. A broken stream gives an empty
    // author.
    author = AnsiToUtf8(Inflate(d.data() + p + 1, d.size() - p - 1, kMaxText));
  } else {  // iTXt: compression flag and method, language and translated key, text
    if (p + 2 > d.size()) return false;
    const bool compressed = d[p] != 0;
    p += 2;
    // Skips the language tag and the translated key, each ended by a zero byte. If either end is
    // absent, the author stays as it was.
    for (int k = 0; k < 2; ++k) {
      while (p < d.size() && d[p] != 0) ++p;
      if (p >= d.size()) return false;
      ++p;
    }
    author = compressed ? Inflate(d.data() + p, d.size() - p, kMaxText) : std::string(d.begin() + p, d.end());
  }
  return true;
}

PictureHeader ProbePNG(const Source& src) {
  static const std::uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  PictureHeader r;
  r.format = "PNG";
  // 33 bytes are the 8-byte signature and the whole header chunk: length 4, type 4, data 13 and
  // checksum 4. Width, height and colour type are then at 16, 20 and 25.
  const std::vector<std::uint8_t> h = src.Read(0, 33);
  if (h.size() < 8 || std::memcmp(h.data(), kSignature, 8) != 0) throw ZoltError("It is not a PNG file.");
  if (h.size() < 33 || std::memcmp(&h[12], "IHDR", 4) != 0 || Be32(&h[8]) != 13)
    throw ZoltError("Broken PNG file: the file does not start with its header chunk.");
  // The sizes are checked as unsigned 32-bit values before the casts below, so a huge one cannot
  // turn into a negative int.
  CheckPictureSize(Be32(&h[16]), Be32(&h[20]), "PNG");
  r.width = static_cast<int>(Be32(&h[16]));
  r.height = static_cast<int>(Be32(&h[20]));
  const int colorType = h[25];
  switch (colorType) {
    case 0: r.channels = 1; break;
    // A palette picture (3) counts as three channels, since its entries are colours.
    case 2: case 3: r.channels = 3; break;
    case 4: r.channels = 2; break;
    case 6: r.channels = 4; break;
    default: throw ZoltError("Broken PNG file: invalid color type.");
  }
  r.alpha = (colorType & 4) != 0;
  bool pixelsSeen = false;
  const std::uint64_t size = src.Size();
  // The walk starts at the header chunk again. The length check below keeps pos from passing the
  // file size, so size - pos cannot wrap.
  for (std::uint64_t pos = 8;;) {
    // Even an empty chunk takes 12 bytes: length, type and checksum.
    if (size - pos < 12) throw ZoltError("Broken PNG file: the file ends early.");
    const std::vector<std::uint8_t> c = src.Read(pos, 8);
    if (c.size() < 8) throw ZoltError("Broken PNG file: the file ends early.");
    const std::uint32_t len = Be32(c.data());
    if (len > size - pos - 12) throw ZoltError("Broken PNG file: a chunk runs past the end of the file.");
    const std::string type(c.begin() + 4, c.end());
    if (type == "IDAT") pixelsSeen = true;
    // Transparency data adds an alpha channel to a picture without one, so grey goes from 1 to 2
    // channels and colour from 3 to 4. Setting r.alpha also keeps a second such chunk from
    // counting again.
    if (type == "tRNS" && !pixelsSeen && !r.alpha) {
      r.alpha = true;
      ++r.channels;
    }
    // Text chunks above 1 MiB are stepped over unread. If several carry an author, the last one
    // accepted stays.
    if ((type == "tEXt" || type == "zTXt" || type == "iTXt") && len <= (1u << 20))
      PngAuthor(type, src.Read(pos + 8, len), r.author);
    pos += 12 + static_cast<std::uint64_t>(len);
    if (type == "IEND") break;
  }
  return r;
}

// ---- JPEG: every marker to the end of the image, walked as libjpeg walks
// them: bytes before a marker, fill bytes (FF FF ...) and stuffed zeros
// (FF 00) are data; a segment's length below 2 is an error only in the
// segments whose contents libjpeg checks (tables, frame, scan, restart
// interval); the entropy-coded data of each scan runs to the next marker that
// is no restart marker. A file without its end of image marker ends early,
// as the decoder says too.

class JpegWalk {
 public:
  explicit JpegWalk(const Source& src) : src_(src), size_(src.Size()) {}

  PictureHeader Run() {
    PictureHeader r;
    r.format = "JPEG";
    const std::vector<std::uint8_t> head = src_.Read(0, 3);
    if (head.size() < 3 || head[0] != 0xFF || head[1] != 0xD8) throw ZoltError("It is not a JPEG file.");
    pos_ = 2;
    bool sawFrame = false, sawScan = false;
    for (;;) {
      const int code = NextMarker();
      if (code == 0xD9) {
        if (!sawScan) throw Broken("the file has no pixel data");
        return r;
      }
      if (code == 0xD8) throw Broken("a second start of image marker");
      if ((code >= 0xD0 && code <= 0xD7) || code == 0x01) continue;  // no segment
      if (code == 0xC0 || code == 0xC1 || code == 0xC2 || code == 0xC9 || code == 0xCA) {
        if (sawFrame) throw Broken("a second frame header");
        Frame(r);
        sawFrame = true;
      } else if (code >= 0xC3 && code <= 0xCF && code != 0xC4 && code != 0xCC) {
        throw ZoltError("Unsupported JPEG file: frame type " + std::to_string(code - 0xC0) + ".");
      } else if (code == 0xDA) {
        if (!sawFrame) throw ZoltError("Broken JPEG file: the pixel data comes before the frame header.");
        Scan();
        sawScan = true;
      } else if (code == 0xC4) {
        HuffmanTables();
      } else if (code == 0xDB) {
        QuantTables();
      } else if (code == 0xDD) {
        if (Length() != 4) throw Broken("a restart interval segment of the wrong length");
        Skip(2);
      } else if (code == 0xCC) {
        ArithmeticTables();
      } else if ((code >= 0xE0 && code <= 0xEF) || code == 0xFE || code == 0xDC) {
        const long length = Length() - 2;  // below 0: nothing is skipped
        if (length > 0) Skip(static_cast<std::uint64_t>(length));
      } else {
        throw Broken("an unknown marker FF " + Hex(code));
      }
    }
  }

 private:
  static ZoltError Broken(const std::string& what) { return ZoltError("Broken JPEG file: " + what + "."); }
  static std::string Hex(int v) {
    static const char* digits = "0123456789ABCDEF";
    return std::string{digits[(v >> 4) & 15], digits[v & 15]};
  }
  [[noreturn]] void EndsEarly() const { throw ZoltError("Broken JPEG file: the file ends early."); }

  // The byte at pos_, through a window of the file.
  int Byte() {
    if (pos_ >= size_) EndsEarly();
    if (pos_ < winStart_ || pos_ >= winStart_ + win_.size()) {
      winStart_ = pos_;
      win_ = src_.Read(pos_, 65536);
      if (win_.empty()) EndsEarly();
    }
    return win_[static_cast<std::size_t>(pos_ - winStart_)];
  }
  int Take() {
    const int b = Byte();
    ++pos_;
    return b;
  }
  long Length() {
    const int hi = Take();
    return static_cast<long>(hi) << 8 | Take();
  }
  void Skip(std::uint64_t n) {
    if (n > size_ - pos_) EndsEarly();
    pos_ += n;
  }

  // libjpeg's next_marker: anything up to an FF, FF fill bytes, and an FF 00
  // taken as data.
  int NextMarker() {
    for (;;) {
      while (Byte() != 0xFF) ++pos_;
      while (Byte() == 0xFF) ++pos_;
      const int c = Take();
      if (c != 0) return c;
    }
  }

  void Frame(PictureHeader& r) {
    const long length = Length();
    const int precision = Take();
    const int height = static_cast<int>(Length()), width = static_cast<int>(Length());
    const int components = Take();
    if (height <= 0 || width <= 0 || components <= 0) throw Broken("an empty frame");
    if (length - 8 != components * 3) throw Broken("a frame header of the wrong length");
    if (precision != 8) throw ZoltError("Unsupported JPEG file: " + std::to_string(precision) + "-bit samples.");
    if (components != 1 && components != 3 && components != 4)
      throw Broken(std::to_string(components) + " colour components");
    for (int k = 0; k < components; ++k) {
      ids_[k] = Take();
      const int sampling = Take();
      if ((sampling >> 4) < 1 || (sampling >> 4) > 4 || (sampling & 15) < 1 || (sampling & 15) > 4)
        throw Broken("a bad sampling factor");
      Take();
    }
    components_ = components;
    CheckPictureSize(width, height, "JPEG");
    r.width = width;
    r.height = height;
    r.channels = components;
    r.alpha = false;
  }

  // The scan header, then its entropy-coded data up to the next marker.
  void Scan() {
    const long length = Length();
    const int n = Take();
    if (length != n * 2 + 6 || n < 1 || n > 4) throw Broken("a scan header of the wrong length");
    for (int k = 0; k < n; ++k) {
      const int id = Take();
      Take();
      bool known = false;
      for (int c = 0; c < components_; ++c) known = known || ids_[c] == id;
      if (!known) throw Broken("a scan of an unknown component");
    }
    Skip(3);
    for (;;) {
      while (Byte() != 0xFF) ++pos_;
      std::uint64_t at = pos_;
      while (Byte() == 0xFF) ++pos_;
      const int c = Byte();
      if (c == 0 || (c >= 0xD0 && c <= 0xD7)) {
        ++pos_;
        continue;
      }
      pos_ = at;  // the marker is read by NextMarker
      return;
    }
  }

  void HuffmanTables() {
    long length = Length() - 2;
    while (length > 16) {
      int index = Take();
      if (index & 0x10) index -= 0x10;
      if (index < 0 || index >= 4) throw Broken("a Huffman table of index " + std::to_string(index));
      long count = 0;
      for (int k = 0; k < 16; ++k) count += Take();
      length -= 1 + 16;
      if (count > 256 || count > length) throw Broken("a bad Huffman table");
      Skip(static_cast<std::uint64_t>(count));
      length -= count;
    }
    if (length != 0) throw Broken("a Huffman table segment of the wrong length");
  }

  void QuantTables() {
    long length = Length() - 2;
    while (length > 0) {
      --length;
      const int n = Take();
      const int precision = n >> 4;
      if ((n & 15) >= 4) throw Broken("a quantization table of index " + std::to_string(n & 15));
      // libjpeg-turbo takes a short last table (the rest of it ones).
      long count = 64;
      if (length < 64 * (precision ? 2 : 1)) count = precision ? length >> 1 : length;
      Skip(static_cast<std::uint64_t>(count * (precision ? 2 : 1)));
      length -= count * (precision ? 2 : 1);
    }
    if (length != 0) throw Broken("a quantization table segment of the wrong length");
  }

  void ArithmeticTables() {
    long length = Length() - 2;
    while (length > 0) {
      const int index = Take(), value = Take();
      length -= 2;
      if (index >= 32) throw Broken("an arithmetic coding table of index " + std::to_string(index));
      if (index < 16 && (value & 15) > (value >> 4)) throw Broken("a bad arithmetic coding table");
    }
    if (length != 0) throw Broken("an arithmetic coding segment of the wrong length");
  }

  const Source& src_;
  std::uint64_t size_;
  std::uint64_t pos_ = 0;
  std::uint64_t winStart_ = 0;
  std::vector<std::uint8_t> win_;
  int ids_[4] = {-1, -1, -1, -1};
  int components_ = 0;
};

PictureHeader ProbeJPEG(const Source& src) { return JpegWalk(src).Run(); }

// ---- BMP: the file and info headers and the bit masks.

PictureHeader ProbeBMP(const Source& src) {
  PictureHeader r;
  r.format = "BMP";
  const auto bad = [](const std::string& what) { return ZoltError("Unsupported or broken BMP file: " + what + "."); };
  const std::vector<std::uint8_t> h = src.Read(0, 14 + 1024 + 16);
  if (h.size() < 2 || h[0] != 'B' || h[1] != 'M') throw ZoltError("It is not a BMP file.");
  const auto need = [&](std::size_t end) {
    if (h.size() < end) throw ZoltError("The BMP file ends early.");
  };
  need(18);
  const std::uint32_t offBits = Le32(&h[10]);
  const std::uint32_t infoSize = Le32(&h[14]);
  long long w = 0, ht = 0;
  int bpp = 0;
  std::uint32_t compression = 0;
  std::uint32_t masks[4] = {0, 0, 0, 0};
  bool haveMasks = false;
  if (infoSize == 12) {
    need(26);
    w = Le16(&h[18]);
    ht = Le16(&h[20]);
    bpp = Le16(&h[24]);
  } else if (infoSize >= 40 && infoSize <= 1024) {
    need(54);
    w = static_cast<std::int32_t>(Le32(&h[18]));
    ht = static_cast<std::int32_t>(Le32(&h[22]));
    bpp = Le16(&h[28]);
    compression = Le32(&h[30]);
    if (infoSize >= 52) {
      const int n = infoSize >= 56 ? 4 : 3;
      need(54 + 4 * n);
      for (int k = 0; k < n; ++k) masks[k] = Le32(&h[54 + 4 * k]);
      haveMasks = true;
    }
  } else {
    throw bad("unknown header size " + std::to_string(infoSize));
  }
  const std::size_t afterInfo = 14 + infoSize;
  need(afterInfo);
  if (compression == 3 || compression == 6) {
    if (bpp != 16 && bpp != 32) throw bad("bit fields with " + std::to_string(bpp) + " bits per pixel");
    if (!haveMasks) {
      const int n = compression == 6 ? 4 : 3;
      need(afterInfo + 4 * n);
      for (int k = 0; k < n; ++k) masks[k] = Le32(&h[afterInfo + 4 * k]);
    }
  } else if ((compression == 1 && bpp != 8) || (compression == 2 && bpp != 4)) {
    throw bad("compression " + std::to_string(compression) + " with " + std::to_string(bpp) + " bits per pixel");
  } else if (compression != 0 && compression != 1 && compression != 2) {
    throw bad("compression " + std::to_string(compression) + " (only uncompressed files and bit fields are read)");
  }
  if (bpp != 1 && bpp != 4 && bpp != 8 && bpp != 16 && bpp != 24 && bpp != 32)
    throw bad(std::to_string(bpp) + " bits per pixel");
  if (ht < 0) ht = -ht;
  CheckPictureSize(w, ht, "BMP");
  r.width = static_cast<int>(w);
  r.height = static_cast<int>(ht);
  if (bpp == 32 && compression == 0) masks[3] = 0xFF000000u;
  if (bpp == 16 && compression == 0) masks[3] = 0;
  r.alpha = (bpp == 16 || bpp == 32) && masks[3] != 0;
  r.alphaFromPixels = bpp == 32 && compression == 0;
  r.channels = r.alpha ? 4 : 3;
  if (compression == 0 || compression == 3 || compression == 6) {
    // The pixels must fit in the file, as the decoder checks (the last row
    // needs no padding).
    const std::uint64_t stride = (static_cast<std::uint64_t>(w) * bpp + 31) / 32 * 4;
    const std::uint64_t lastRow = (static_cast<std::uint64_t>(w) * bpp + 7) / 8;
    const std::uint64_t start = offBits != 0 ? offBits : afterInfo;
    if (start > src.Size() || src.Size() - start < stride * static_cast<std::uint64_t>(ht - 1) + lastRow)
      throw ZoltError("The BMP file ends early.");
  } else if (offBits != 0) {
    // Run-length codes, walked as the decoder walks them: the data must not
    // end before the last row or the end of bitmap code.
    ByteWalk walk(src, offBits);
    const auto endsEarly = [] { return ZoltError("The BMP file ends early."); };
    for (long long row = 0; row < ht;) {
      int count = 0, value = 0;
      if (!walk.Next(count) || !walk.Next(value)) throw endsEarly();
      if (count > 0) continue;
      if (value == 0) {
        ++row;
      } else if (value == 1) {
        break;
      } else if (value == 2) {
        int dx = 0, dy = 0;
        if (!walk.Next(dx) || !walk.Next(dy)) throw endsEarly();
        row += dy;
      } else {
        const std::uint64_t bytes = bpp == 8 ? value : (value + 1) / 2;
        if (!walk.Skip(bytes + (bytes & 1))) throw endsEarly();
      }
    }
  }
  return r;
}

// ---- PSD: the 26-byte header and the colour mode data length.

PictureHeader ProbePSD(const Source& src) {
  PictureHeader r;
  r.format = "PSD";
  const std::vector<std::uint8_t> h = src.Read(0, 30);
  if (h.size() < 26 || std::memcmp(h.data(), "8BPS", 4) != 0) throw ZoltError("It is not a PSD file.");
  const int version = Be16(&h[4]);
  const int channels = Be16(&h[12]);
  const std::int32_t height = static_cast<std::int32_t>(Be32(&h[14]));
  const std::int32_t width = static_cast<std::int32_t>(Be32(&h[18]));
  const int depth = Be16(&h[22]), mode = Be16(&h[24]);
  if (version != 1) throw ZoltError("Unsupported PSD file: version " + std::to_string(version) + ".");
  const bool modeOk = (mode == 0 && depth == 1) || ((mode == 1 || mode == 3) && depth == 8);
  if (!modeOk)
    throw ZoltError("Unsupported PSD file: colour mode " + std::to_string(mode) + " with depth " +
                    std::to_string(depth) + " (8-bit RGB, 8-bit grey and 1-bit bitmap files are read).");
  if (channels == 0) throw ZoltError("Unsupported PSD file: no channels.");
  if (h.size() < 30) throw ZoltError("The PSD file ends early.");
  if (Be32(&h[26]) != 0) throw ZoltError("Unsupported PSD file: it has colour mode data.");
  CheckPictureSize(width, height, "PSD");
  // The merged image must fit in the file, as the decoder reads it: past the
  // image resources and the layers, raw rows or PackBits rows whose byte
  // counts add up to no more than is left.
  const auto endsEarly = [] { return ZoltError("The PSD file ends early."); };
  const auto be32At = [&](std::uint64_t at) {
    const std::vector<std::uint8_t> b = src.Read(at, 4);
    if (b.size() < 4) throw endsEarly();
    return static_cast<std::uint64_t>(Be32(b.data()));
  };
  std::uint64_t pos = 30;
  pos += 4 + be32At(pos);  // image resources
  pos += 4 + be32At(pos);  // layer and mask information
  const std::vector<std::uint8_t> comp = src.Read(pos, 2);
  if (comp.size() < 2) throw endsEarly();
  const int compression = Be16(comp.data());
  if (compression > 1) throw ZoltError("Unsupported PSD file: image data compression " + std::to_string(compression) + ".");
  pos += 2;
  const std::uint64_t rowLen = (static_cast<std::uint64_t>(width) * depth + 7) / 8;
  const std::uint64_t rows = static_cast<std::uint64_t>(channels) * static_cast<std::uint64_t>(height);
  std::uint64_t need = rows * rowLen;
  if (compression == 1) {
    if (rows * 2 > src.Size() - std::min(pos, src.Size())) throw endsEarly();
    need = 0;
    for (std::uint64_t k = 0; k < rows; k += 32768) {
      const std::size_t n = static_cast<std::size_t>(std::min<std::uint64_t>(rows - k, 32768));
      const std::vector<std::uint8_t> counts = src.Read(pos + k * 2, n * 2);
      for (std::size_t c = 0; c + 1 < counts.size(); c += 2) need += Be16(&counts[c]);
    }
    pos += rows * 2;
  }
  if (pos > src.Size() || src.Size() - pos < need) throw endsEarly();
  r.width = width;
  r.height = height;
  r.channels = channels;
  r.alpha = true;  // the PSD decoder's pictures always count their alpha
  return r;
}

PictureHeader Probe(const Source& src, const std::string& ext) {
  const std::string e = LowerCase(ext);
  if (e == ".tga") return ProbeTGA(src);
  if (e == ".png") return ProbePNG(src);
  if (e == ".jpg" || e == ".jpeg") return ProbeJPEG(src);
  if (e == ".bmp") return ProbeBMP(src);
  if (e == ".psd") return ProbePSD(src);
  throw ZoltError("No picture format is known by the extension \"" + ext + "\".");
}

}  // namespace

PictureHeader ProbePicture(const std::string& fileName) {
  const std::string ext = ExtractFileExt(fileName);
  const std::string e = LowerCase(ext);
  if (e != ".tga" && e != ".png" && e != ".jpg" && e != ".jpeg" && e != ".bmp" && e != ".psd")
    throw ZoltError("No picture format is known by the extension \"" + ext + "\".");
  const FileSource src(fileName);
  if (src.Size() == 0) throw EmptyFileError(fileName);
  return Probe(src, ext);
}

PictureHeader ProbePictureMemory(const std::uint8_t* data, std::size_t size, const std::string& ext) {
  const MemorySource src(data, size);
  return Probe(src, ext);
}

// Called while an allocation failure is being handled, so it must not throw itself. If the probe
// fails, for lack of memory or otherwise, the message merely goes without the size. The outer
// handler covers a failure to build the message and falls back to a short text without the name.
std::string NotEnoughMemoryMessage(const std::string& fileName) noexcept {
  try {
    std::string message = "not enough memory to read " + fileName;
    try {
      const PictureHeader h = ProbePicture(fileName);
      message += " (" + std::to_string(h.width) + " x " + std::to_string(h.height) + " pixels)";
    } catch (const std::exception&) {
    }
    return message;
  } catch (...) {
    return "not enough memory";
  }
}

}  // namespace zolt
