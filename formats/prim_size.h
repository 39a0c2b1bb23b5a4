#pragma once
// The prim size of a sculpt map: how large the prim must be in Second Life
// for the map to show the object in its own proportions.
//
// Second Life lays a map's colours 0..255 over the prim's box from -half to
// +half its size. A map saved with "Auto Maximize" stretches each axis of the
// points' box lo..hi (coordinates in -1..1) over 0..255, so the prim must be
//   size[k] = (hi[k] - lo[k]) / 2 * sizeFactor[k]  metres,
// at least 0.01 m (the smallest prim Second Life makes). ZOLT's own maps
// carry that size in their comment (the TGA's author comments, the PNG's
// "Comment" text):  "ZOLT prim size 1.000000 1.000000 0.100000".
#include <optional>
#include <string>

#include "geometry.h"

namespace zolt {

inline constexpr double kMinPrimSize = 0.01;  // metres

// The prim size of a map of the points' box lo..hi stretched by Auto Maximize.
Vec3 SculptPrimSize(const Vec3& lo, const Vec3& hi, const Vec3& sizeFactor);
// The comment a map stores: "ZOLT prim size X Y Z" (six decimals, ".").
std::string PrimSizeComment(const Vec3& size);
// The size a comment states; empty when it states none, or a size that is
// zero, negative or not a finite number on any axis.
std::optional<Vec3> ParsePrimSizeComment(const std::string& comment);
// "1.000 x 1.000 x 0.100 m", for messages and zolt info.
std::string PrimSizeText(const Vec3& size);
// The grid of a map read back in the proportions of its prim: every
// coordinate k multiplied by size[k] / (the largest size), so the longest
// axis keeps the range -1..1 and the others shrink to their share.
void ApplyPrimProportions(ControlGrid& cs, const Vec3& size);

}  // namespace zolt
