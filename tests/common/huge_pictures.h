#pragma once
// Pictures that are small files but huge pictures, and a child process
// under a memory limit to read them in.
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <zlib.h>

#include <cstdint>
#include <cstdio>
#include <vector>

namespace zolt::test {

inline void PutBe32(std::vector<std::uint8_t>& out, std::uint32_t v) {
  out.insert(out.end(), {std::uint8_t(v >> 24), std::uint8_t(v >> 16), std::uint8_t(v >> 8), std::uint8_t(v)});
}

inline void PutChunk(std::vector<std::uint8_t>& out, const char* type, const std::vector<std::uint8_t>& data) {
  PutBe32(out, static_cast<std::uint32_t>(data.size()));
  std::vector<std::uint8_t> body(type, type + 4);
  body.insert(body.end(), data.begin(), data.end());
  out.insert(out.end(), body.begin(), body.end());
  PutBe32(out, static_cast<std::uint32_t>(crc32(0, body.data(), static_cast<uInt>(body.size()))));
}

// A valid 1-bit grey PNG of side x side pixels, all black: a few hundred KB
// that decode into side * side * 4 bytes.
inline std::vector<std::uint8_t> HugePng(std::uint32_t side) {
  std::vector<std::uint8_t> out = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  std::vector<std::uint8_t> ihdr;
  PutBe32(ihdr, side);
  PutBe32(ihdr, side);
  ihdr.insert(ihdr.end(), {1, 0, 0, 0, 0});
  PutChunk(out, "IHDR", ihdr);
  const std::vector<std::uint8_t> row(1 + (side + 7) / 8, 0);
  std::vector<std::uint8_t> idat(1 << 20);
  z_stream z{};
  deflateInit(&z, 9);
  std::vector<std::uint8_t> packed;
  for (std::uint32_t y = 0; y < side; ++y) {
    z.next_in = const_cast<std::uint8_t*>(row.data());
    z.avail_in = static_cast<uInt>(row.size());
    const int flush = y + 1 == side ? Z_FINISH : Z_NO_FLUSH;
    do {
      z.next_out = idat.data();
      z.avail_out = static_cast<uInt>(idat.size());
      deflate(&z, flush);
      packed.insert(packed.end(), idat.data(), idat.data() + (idat.size() - z.avail_out));
    } while (z.avail_out == 0);
  }
  deflateEnd(&z);
  PutChunk(out, "IDAT", packed);
  PutChunk(out, "IEND", {});
  return out;
}

// A run-length encoded 24-bit TGA of side x side pixels of one colour.
inline std::vector<std::uint8_t> HugeRleTga(int side) {
  std::vector<std::uint8_t> out(18, 0);
  out[2] = 10;
  out[12] = std::uint8_t(side), out[13] = std::uint8_t(side >> 8);
  out[14] = std::uint8_t(side), out[15] = std::uint8_t(side >> 8);
  out[16] = 24;
  out[17] = 0x20;
  const std::size_t packets = static_cast<std::size_t>(side) * side / 128;
  out.reserve(out.size() + packets * 4);
  for (std::size_t k = 0; k < packets; ++k) out.insert(out.end(), {0xFF, 10, 20, 30});
  return out;
}

// Runs f in a child process whose address space is limited to limitMB;
// the child's exit status (f's result, or 99 when it died).
template <class F>
int UnderMemoryLimit(std::size_t limitMB, F f) {
  std::fflush(nullptr);
  const pid_t pid = fork();
  if (pid == 0) {
    rlimit r{limitMB << 20, limitMB << 20};
    setrlimit(RLIMIT_AS, &r);
    int code = 99;
    try {
      code = f();
    } catch (...) {
      code = 98;
    }
    _exit(code);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : 99;
}

}  // namespace zolt::test
