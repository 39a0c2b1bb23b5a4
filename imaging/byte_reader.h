#pragma once
// A bounds-checked read cursor over bytes in memory. Every reader of picture
// files goes through it: a read past the end throws ZoltError("<what> ends
// early.") instead of touching memory that is not there.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "error.h"

namespace zolt {

class ByteReader {
 public:
  // what: the name used in messages, e.g. "The TGA file".
  ByteReader(const std::uint8_t* data, std::size_t size, std::string what)
      : data_(data), size_(size), what_(std::move(what)) {}

  std::size_t Pos() const { return pos_; }
  std::size_t Size() const { return size_; }
  std::size_t Left() const { return size_ - pos_; }
  const std::uint8_t* Data() const { return data_; }
  const std::string& What() const { return what_; }

  void Seek(std::size_t pos) {
    if (pos > size_) Fail();
    pos_ = pos;
  }
  void Skip(std::size_t n) {
    Need(n);
    pos_ += n;
  }
  // The next n bytes (valid until the buffer goes away); advances past them.
  const std::uint8_t* Take(std::size_t n) {
    Need(n);
    const std::uint8_t* p = data_ + pos_;
    pos_ += n;
    return p;
  }
  void Read(void* dst, std::size_t n) { std::memcpy(dst, Take(n), n); }

  std::uint8_t U8() { return *Take(1); }
  std::uint16_t U16LE() {
    const std::uint8_t* p = Take(2);
    return static_cast<std::uint16_t>(p[0] | (p[1] << 8));
  }
  std::uint32_t U32LE() {
    const std::uint8_t* p = Take(4);
    return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
           (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
  }
  std::uint16_t U16BE() {
    const std::uint8_t* p = Take(2);
    return static_cast<std::uint16_t>((p[0] << 8) | p[1]);
  }
  std::uint32_t U32BE() {
    const std::uint8_t* p = Take(4);
    return (static_cast<std::uint32_t>(p[0]) << 24) | (static_cast<std::uint32_t>(p[1]) << 16) |
           (static_cast<std::uint32_t>(p[2]) << 8) | static_cast<std::uint32_t>(p[3]);
  }

  [[noreturn]] void Fail() const { throw ZoltError(what_ + " ends early."); }

 private:
  void Need(std::size_t n) const {
    if (n > size_ - pos_) Fail();
  }

  const std::uint8_t* data_;
  std::size_t size_;
  std::size_t pos_ = 0;
  std::string what_;
};

// Little helpers for writers that build a file in memory.
inline void PutU8(std::vector<std::uint8_t>& out, unsigned v) { out.push_back(static_cast<std::uint8_t>(v & 0xFF)); }
inline void PutU16LE(std::vector<std::uint8_t>& out, unsigned v) {
  PutU8(out, v);
  PutU8(out, v >> 8);
}
inline void PutU32LE(std::vector<std::uint8_t>& out, std::uint32_t v) {
  PutU16LE(out, v & 0xFFFF);
  PutU16LE(out, v >> 16);
}
inline void PutU16BE(std::vector<std::uint8_t>& out, unsigned v) {
  PutU8(out, v >> 8);
  PutU8(out, v);
}
inline void PutU32BE(std::vector<std::uint8_t>& out, std::uint32_t v) {
  PutU16BE(out, v >> 16);
  PutU16BE(out, v & 0xFFFF);
}

}  // namespace zolt
