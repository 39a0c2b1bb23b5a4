/*
 * Computes the prim size a stretched sculpt map needs, carries it through the map's comment as
 * text, and scales a grid read back to those proportions.
 */
#include "prim_size.h"

#include <algorithm>
#include <cmath>
#include <sstream>

#include "number_format.h"

namespace zolt {

namespace {
constexpr const char* kPrefix = "ZOLT prim size ";
}  // namespace

Vec3 SculptPrimSize(const Vec3& lo, const Vec3& hi, const Vec3& sizeFactor) {
  Vec3 size{};
  // An axis from -0.5 to 0.5 with factor 1 gives 0.5; a flat axis gives kMinPrimSize instead of
  // zero, which ParsePrimSizeComment would refuse.
  for (int k = 0; k < 3; ++k) size[k] = std::max(kMinPrimSize, (hi[k] - lo[k]) / 2 * sizeFactor[k]);
  return size;
}

std::string PrimSizeComment(const Vec3& size) {
  return kPrefix + FormatFixed(size[0], 6) + " " + FormatFixed(size[1], 6) + " " + FormatFixed(size[2], 6);
}

std::optional<Vec3> ParsePrimSizeComment(const std::string& comment) {
  if (comment.rfind(kPrefix, 0) != 0) return std::nullopt;
  std::istringstream words(comment.substr(std::char_traits<char>::length(kPrefix)));
  Vec3 size{};
  for (int k = 0; k < 3; ++k) {
    std::string token;
    if (!(words >> token)) return std::nullopt;
    const std::optional<double> v = ParseNumber(token);
    if (!v || !std::isfinite(*v) || *v <= 0) return std::nullopt;
    size[k] = *v;
  }
  std::string rest;
  // Anything but blanks after the third number makes the whole comment count as stating no size.
  if (words >> rest) return std::nullopt;
  return size;
}

std::string PrimSizeText(const Vec3& size) {
  return FormatFixed(size[0], 3) + " x " + FormatFixed(size[1], 3) + " x " + FormatFixed(size[2], 3) + " m";
}

void ApplyPrimProportions(ControlGrid& cs, const Vec3& size) {
  const double m = std::max({size[0], size[1], size[2]});
  if (!(m > 0)) return;
  // Sizes 2, 1, 0.5 give factors 1, 0.5, 0.25; the check above keeps m from being a zero divisor.
  const Vec3 f{size[0] / m, size[1] / m, size[2] / m};
  for (int i = 0; i < cs.columns; ++i)
    for (int j = 0; j < cs.rows; ++j)
      for (int k = 0; k < 3; ++k) cs.P(i, j)[k] *= f[k];
}

}  // namespace zolt
