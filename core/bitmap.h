#pragma once
// In-memory pictures of the engine.
//
//   Bitmap   32 bits per pixel, bytes blue, green, red, alpha; row 0 at the top.
//   Bitmap8  8 bits per pixel (alpha images: the byte is the alpha value).
#include <cstdint>
#include <cstdlib>
#include <new>
#include <utility>
#include <vector>

namespace zolt {

// The storage of pixels: fresh bytes come zeroed from the system (calloc;
// a large picture's pages are the system's zero pages until written), so a
// new picture is not written over once for its zeros on one thread: the
// threads that paint it fault its pages in.
template <class T>
struct ZeroedAllocator {
  using value_type = T;
  ZeroedAllocator() = default;
  template <class U>
  ZeroedAllocator(const ZeroedAllocator<U>&) noexcept {}
  T* allocate(std::size_t n) {
    void* p = std::calloc(n, sizeof(T));
    if (p == nullptr) throw std::bad_alloc();
    return static_cast<T*>(p);
  }
  void deallocate(T* p, std::size_t) noexcept { std::free(p); }
  // A value-initialised element is the zero calloc gave it: only so in fresh
  // storage (a resize within the capacity would keep old bytes), which is
  // why a picture's size changes through a new vector (Resize).
  template <class U>
  void construct(U*) noexcept {}
  template <class U, class... A>
  void construct(U* p, A&&... a) {
    ::new (static_cast<void*>(p)) U(std::forward<A>(a)...);
  }
  template <class U>
  bool operator==(const ZeroedAllocator<U>&) const noexcept {
    return true;
  }
};
using PixelBytes = std::vector<std::uint8_t, ZeroedAllocator<std::uint8_t>>;

class Bitmap {
 public:
  Bitmap() = default;
  Bitmap(int w, int h) { SetSize(w, h); }

  int Width() const { return w_; }
  int Height() const { return h_; }
  bool Empty() const { return w_ <= 0 || h_ <= 0; }

  // Resizes, keeping the overlapping top-left part; new pixels are 0.
  // Throws ZoltError for negative or overlarge sizes.
  void SetSize(int w, int h);

  std::uint8_t* ScanLine(int y) { return data_.data() + static_cast<std::size_t>(y) * w_ * 4; }
  const std::uint8_t* ScanLine(int y) const { return data_.data() + static_cast<std::size_t>(y) * w_ * 4; }
  std::uint8_t* Pixel(int x, int y) { return ScanLine(y) + static_cast<std::size_t>(x) * 4; }
  const std::uint8_t* Pixel(int x, int y) const { return ScanLine(y) + static_cast<std::size_t>(x) * 4; }
  std::uint8_t* Bits() { return data_.data(); }
  const std::uint8_t* Bits() const { return data_.data(); }

  // Fills every pixel with the given bytes.
  void Fill(std::uint8_t b, std::uint8_t g, std::uint8_t r, std::uint8_t a);
  // Copies src into this bitmap at (x, y), clipped (a plain pixel copy).
  void Draw(int x, int y, const Bitmap& src);

  // The alpha bytes are meaningful (the toolkit's "afDefined" alpha format).
  bool AlphaDefined = true;

 private:
  int w_ = 0;
  int h_ = 0;
  PixelBytes data_;
};

class Bitmap8 {
 public:
  Bitmap8() = default;
  Bitmap8(int w, int h) { SetSize(w, h); }

  int Width() const { return w_; }
  int Height() const { return h_; }
  bool Empty() const { return w_ <= 0 || h_ <= 0; }

  // Resizes, keeping the overlapping top-left part; new bytes are 255.
  void SetSize(int w, int h);

  std::uint8_t* ScanLine(int y) { return data_.data() + static_cast<std::size_t>(y) * w_; }
  const std::uint8_t* ScanLine(int y) const { return data_.data() + static_cast<std::size_t>(y) * w_; }
  std::uint8_t* Bits() { return data_.data(); }
  const std::uint8_t* Bits() const { return data_.data(); }
  void Fill(std::uint8_t v);

 private:
  int w_ = 0;
  int h_ = 0;
  PixelBytes data_;
};

}  // namespace zolt
