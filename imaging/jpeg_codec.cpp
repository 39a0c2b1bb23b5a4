#include "jpeg_codec.h"

#include <algorithm>
#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <jpeglib.h>
#include <jerror.h>

#include "error.h"
#include "file_util.h"

namespace zolt {

namespace {

// libjpeg's error_exit must not return: it longjmps back to the setjmp of the
// calling function, which then throws. Only plain C data lives in between.
struct ErrorManager {
  // Has to stay the first member: the callbacks get a pointer to this part and cast it back to the
  // whole ErrorManager.
  jpeg_error_mgr pub;
  std::jmp_buf jump;
  char message[JMSG_LENGTH_MAX] = {0};
};

void OnErrorExit(j_common_ptr cinfo) {
  auto* err = reinterpret_cast<ErrorManager*>(cinfo->err);
  (*cinfo->err->format_message)(cinfo, err->message);
  std::longjmp(err->jump, 1);
}

// Warnings are ignored, except the one for data that ends early: libjpeg would
// fill the rest of the picture with grey, we report the file as broken.
void OnEmitMessage(j_common_ptr cinfo, int level) {
  // Negative levels are warnings; 0 and above are trace messages.
  if (level >= 0) return;
  if (cinfo->err->msg_code == JWRN_JPEG_EOF) OnErrorExit(cinfo);
  cinfo->err->num_warnings++;
}

// Takes the place of libjpeg's own handler, which prints to stderr.
void OnOutputMessage(j_common_ptr) {}

// Too many progressive scans make decoding of a small hostile file take very
// long: each scan costs about as much as the pixels of the picture (every
// block is visited, whatever few bytes the scan holds). A file may have
// kFreeScans scans, more than any encoder writes; beyond them the scans times
// the pixels must stay within kScanPixelBudget (a 1500 x 1000 picture of
// noise with 100 full scans is refused after 0.7 s of decoding on our 2027
// build machine, where all 100 would take 0.8 s and 990 such scans 8 s), and
// never beyond kMaxScans.
constexpr int kMaxScans = 1000;
constexpr int kFreeScans = 48;
constexpr long long kScanPixelBudget = 1LL << 27;

struct ProgressGuard {
  jpeg_progress_mgr pub;
};

void OnProgress(j_common_ptr cinfo) {
  if (cinfo->is_decompressor) {
    auto* d = reinterpret_cast<j_decompress_ptr>(cinfo);
    const long long scans = d->input_scan_number;
    const long long pixels = static_cast<long long>(d->image_width) * d->image_height;
    char* message = reinterpret_cast<ErrorManager*>(cinfo->err)->message;
    if (scans > kMaxScans) {
      std::snprintf(message, JMSG_LENGTH_MAX, "too many scans");
      std::longjmp(reinterpret_cast<ErrorManager*>(cinfo->err)->jump, 1);
    }
    if (scans > kFreeScans && scans * pixels > kScanPixelBudget) {
      std::snprintf(message, JMSG_LENGTH_MAX,
                    "more progressive scans than a picture of %u x %u pixels can use (%lld and more); decoding "
                    "them would take too long",
                    static_cast<unsigned>(d->image_width), static_cast<unsigned>(d->image_height), scans);
      std::longjmp(reinterpret_cast<ErrorManager*>(cinfo->err)->jump, 1);
    }
  }
}

struct DecompressGuard {
  jpeg_decompress_struct cinfo;
  // Set only after the create call has returned, so the destructor does not touch a struct that
  // was never set up.
  bool created = false;
  ~DecompressGuard() {
    if (created) jpeg_destroy_decompress(&cinfo);
  }
};

struct CompressGuard {
  jpeg_compress_struct cinfo;
  bool created = false;
  // jpeg_mem_dest has libjpeg allocate this buffer with malloc and leaves freeing it to the
  // caller.
  unsigned char* mem = nullptr;
  unsigned long memSize = 0;
  ~CompressGuard() {
    if (created) jpeg_destroy_compress(&cinfo);
    std::free(mem);
  }
};

}  // namespace

void LoadJPEGMemory(const std::uint8_t* data, std::size_t size, Bitmap& bitmap, long long maxPixels) {
  if (size < 3 || data[0] != 0xFF || data[1] != 0xD8) throw ZoltError("It is not a JPEG file.");
  ErrorManager err;
  ProgressGuard progress;
  DecompressGuard g;
  // Objects with destructors are declared before setjmp, because a longjmp must not skip the
  // destructor of one created after it.
  Bitmap image;
  std::vector<std::uint8_t> cmyk;
  g.cinfo.err = jpeg_std_error(&err.pub);
  err.pub.error_exit = OnErrorExit;
  err.pub.emit_message = OnEmitMessage;
  err.pub.output_message = OnOutputMessage;
  if (setjmp(err.jump)) throw ZoltError(std::string("Broken JPEG file: ") + err.message + ".");
  jpeg_create_decompress(&g.cinfo);
  g.created = true;
  progress.pub.progress_monitor = OnProgress;
  // Has to follow the create call, which clears the struct apart from a few fields such as err.
  g.cinfo.progress = &progress.pub;
  jpeg_mem_src(&g.cinfo, data, static_cast<unsigned long>(size));
  jpeg_read_header(&g.cinfo, TRUE);
  // The header is enough to know the size, so an oversized picture is refused before its pixel
  // buffers are allocated.
  CheckPictureSize(g.cinfo.image_width, g.cinfo.image_height, "JPEG", maxPixels);
  const bool isCmyk = g.cinfo.jpeg_color_space == JCS_CMYK || g.cinfo.jpeg_color_space == JCS_YCCK;
  // libjpeg converts YCCK to CMYK but neither of them to RGB, so the last step is done by hand
  // below.
  g.cinfo.out_color_space = isCmyk ? JCS_CMYK : JCS_EXT_BGRA;
  jpeg_start_decompress(&g.cinfo);
  const int w = static_cast<int>(g.cinfo.output_width), h = static_cast<int>(g.cinfo.output_height);
  image.SetSize(w, h);
  if (isCmyk) cmyk.resize(static_cast<std::size_t>(w) * 4);
  while (g.cinfo.output_scanline < g.cinfo.output_height) {
    const int y = static_cast<int>(g.cinfo.output_scanline);
    JSAMPROW row = isCmyk ? cmyk.data() : image.ScanLine(y);
    jpeg_read_scanlines(&g.cinfo, &row, 1);
    if (isCmyk) {
      // Adobe's inverted CMYK, as nearly every CMYK JPEG stores it.
      std::uint8_t* d = image.ScanLine(y);
      for (int x = 0; x < w; ++x) {
        // Inverted means that 255 stands for no ink, so colour and black are multiplied: cyan 200
        // with black 128 gives red 200 * 128 / 255 = 100.
        const unsigned k = cmyk[x * 4 + 3];
        d[x * 4 + 0] = static_cast<std::uint8_t>(cmyk[x * 4 + 2] * k / 255);
        d[x * 4 + 1] = static_cast<std::uint8_t>(cmyk[x * 4 + 1] * k / 255);
        d[x * 4 + 2] = static_cast<std::uint8_t>(cmyk[x * 4 + 0] * k / 255);
        d[x * 4 + 3] = 255;
      }
    }
  }
  jpeg_finish_decompress(&g.cinfo);
  bitmap = std::move(image);
}

void LoadJPEGFile(const std::string& fileName, Bitmap& bitmap) {
  const std::vector<std::uint8_t> bytes = ReadFileBytes(fileName);
  LoadJPEGMemory(bytes.data(), bytes.size(), bitmap);
}

std::vector<std::uint8_t> EncodeJPEG(const Bitmap& bitmap, int quality) {
  if (bitmap.Empty()) throw ZoltError("Cannot write an empty picture as JPEG.");
  ErrorManager err;
  CompressGuard g;
  g.cinfo.err = jpeg_std_error(&err.pub);
  err.pub.error_exit = OnErrorExit;
  err.pub.output_message = OnOutputMessage;
  if (setjmp(err.jump)) throw ZoltError(std::string("Cannot write the JPEG file: ") + err.message + ".");
  jpeg_create_compress(&g.cinfo);
  g.created = true;
  jpeg_mem_dest(&g.cinfo, &g.mem, &g.memSize);
  g.cinfo.image_width = static_cast<JDIMENSION>(bitmap.Width());
  g.cinfo.image_height = static_cast<JDIMENSION>(bitmap.Height());
  g.cinfo.input_components = 4;
  // The fourth byte of each pixel is ignored, as JPEG stores no alpha.
  g.cinfo.in_color_space = JCS_EXT_BGRX;
  jpeg_set_defaults(&g.cinfo);
  jpeg_set_quality(&g.cinfo, std::clamp(quality, 1, 100), TRUE);
  jpeg_start_compress(&g.cinfo, TRUE);
  while (g.cinfo.next_scanline < g.cinfo.image_height) {
    // The row type of libjpeg is not const, but the compressor only reads from it.
    JSAMPROW row = const_cast<JSAMPROW>(bitmap.ScanLine(static_cast<int>(g.cinfo.next_scanline)));
    jpeg_write_scanlines(&g.cinfo, &row, 1);
  }
  jpeg_finish_compress(&g.cinfo);
  // The buffer pointer and size are final only after jpeg_finish_compress; the copy is made before
  // the guard frees the buffer.
  return std::vector<std::uint8_t>(g.mem, g.mem + g.memSize);
}

void SaveJPEGFile(const std::string& fileName, const Bitmap& bitmap, int quality) {
  WriteFileAtomic(fileName, EncodeJPEG(bitmap, quality));
}

}  // namespace zolt
