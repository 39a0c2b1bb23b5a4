#pragma once
// The texture source: a 1024 x 1024 picture laid over the view square like the
// height data, stored with a one-pixel border as 1026 x 1026 entries of
// red, green, blue. Entry (X + 1, Y + 1) holds picture pixel (X, Y).
//
// Beside the entries it keeps what the texture painter derives from them
// (the weighted colour of every picture pixel), until they are next written:
// every write goes through MutableEntry or Fill, which drop it.
#include <algorithm>
#include <cstdint>
#include <utility>
#include <vector>

namespace zolt {

constexpr int kTextureSourceSize = 1026;

// What the texture image shows, and so what an update of it does.
enum class TextureKind {
  Blank,        // no picture: white
  BasePicture,  // the base picture, projected through the points at every update
  Painted,      // a picture in the texture's own layout (Texture > Load): it stays
                // on the cells it was loaded onto; an update does not repaint it
};

class TextureSource {
 public:
  TextureSource() = default;

  // Entry (a, b): first index a = column X + 1, second b = row Y + 1.
  const std::uint8_t* Entry(int a, int b) const { return rgb_.data() + Offset(a, b); }
  // The entry for writing. The pointer is good for writing until the
  // painter next runs.
  std::uint8_t* MutableEntry(int a, int b) {
    colours_.clear();
    return rgb_.data() + Offset(a, b);
  }
  // Every byte := v.
  void Fill(std::uint8_t v) {
    colours_.clear();
    std::fill(rgb_.begin(), rgb_.end(), v);
  }
  // True while every entry is white, as at start: no picture gave colours.
  bool IsBlank() const {
    return std::all_of(rgb_.begin(), rgb_.end(), [](std::uint8_t v) { return v == 255; });
  }
  // All entries, row by row (second index), three bytes each.
  const std::vector<std::uint8_t>& Bytes() const { return rgb_; }

  // The painter's colour table (empty when not made since the last write).
  const std::vector<std::uint32_t>& Colours() const { return colours_; }
  void KeepColours(std::vector<std::uint32_t> table) const { colours_ = std::move(table); }

 private:
  static std::size_t Offset(int a, int b) { return (static_cast<std::size_t>(b) * kTextureSourceSize + a) * 3; }

  std::vector<std::uint8_t> rgb_ = std::vector<std::uint8_t>(kTextureSourceSize * kTextureSourceSize * 3, 255);  // white at start
  mutable std::vector<std::uint32_t> colours_;
};

}  // namespace zolt
