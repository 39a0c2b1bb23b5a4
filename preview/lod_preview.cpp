#include "lod_preview.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

#include "number_format.h"
#include "second_life_lod.h"

namespace zolt {

namespace {

// The placeholder fills the prim, not the map's box (which may be flat):
// the whole -1 .. 1 of a single map, the tile's DORVE box of a divided one.
Vec3 PlaceholderCoords(const SavedSculptMap& map, const std::array<float, 3>& p) {
  Vec3 v{};
  for (int k = 0; k < 3; ++k) {
    if (!map.divided) {
      v[k] = 2.0 * p[k];
    } else {
      const double centre = (map.lo[k] + map.hi[k]) / 2;
      v[k] = centre + p[k] * std::max(map.hi[k] - map.lo[k], 0.02);
    }
  }
  return v;
}

}  // namespace

// Each map's rows run from the bottom of its picture (s = 0, lowest j) up;
// they are appended from the top down, as the full-detail preview appends
// its rows, so that the triangles face the same way:
//
//   p = v(e, t) ---- p + 1        e counts appended rows, e = 0 is s = sizeS - 1
//     |  \            |
//     |     \         |           (p, q, p + 1) and (p + 1, q, q + 1)
//   q = v(e+1, t) -- q + 1
void BuildSlPreviewMesh(const Document& doc, int level, PreviewMesh& mesh, LodPreviewInfo& info) {
  mesh = PreviewMesh{};
  info = LodPreviewInfo{};
  info.level = level;
  const std::vector<SavedSculptMap> maps = SlSavedMaps(doc);
  info.maps = static_cast<int>(maps.size());
  const int nI = doc.grid.columns, nJ = doc.grid.rows;
  double largest = -1;
  for (const SavedSculptMap& map : maps) {
    const LodGrid g = SlBuildLod(map.image, 4, map.stitch, level);
    if (info.sizeS == 0) {
      info.sizeS = g.sizeS;
      info.sizeT = g.sizeT;
    }
    if (g.placeholder != slShapeShown && info.placeholders++ == 0) info.placeholderReason = SlPlaceholderText(g.placeholder);
    const double size = std::hypot(map.scale[0], map.scale[1], map.scale[2]);
    if (size > largest) {
      largest = size;
      SlLevelDistances(level, map.scale, kSlDefaultLodFactor, info.from, info.to);
    }

    const std::uint32_t base = static_cast<std::uint32_t>(mesh.positions.size() / 3);
    for (int s = g.sizeS - 1; s >= 0; --s)
      for (int t = 0; t < g.sizeT; ++t) {
        const Vec3 v = g.placeholder == slShapeShown ? SlGridCoords(map, g.Position(s, t))
                                                       : PlaceholderCoords(map, g.Position(s, t));
        for (int k = 0; k < 3; ++k) mesh.positions.push_back(static_cast<float>(v[k] * doc.sizeFactor[k]));
        // The viewer's texture coordinates of the map, placed on the tile's
        // part of the whole texture.
        const double u = static_cast<double>(t) / (g.sizeT - 1), w = static_cast<double>(s) / (g.sizeS - 1);
        mesh.texCoords.push_back(static_cast<float>((map.i0 + u * (map.nI - 1)) / (nI - 1)));
        mesh.texCoords.push_back(static_cast<float>((map.j0 + w * (map.nJ - 1)) / (nJ - 1)));
      }
    for (int e = 0; e + 1 < g.sizeS; ++e)
      for (int t = 0; t + 1 < g.sizeT; ++t) {
        const std::uint32_t p = base + static_cast<std::uint32_t>(e * g.sizeT + t);
        const std::uint32_t q = p + static_cast<std::uint32_t>(g.sizeT);
        mesh.indices.insert(mesh.indices.end(), {p, q, p + 1, p + 1, q, q + 1});
      }
  }
  ComputeVertexNormals(mesh);
}

std::string SlPreviewStatus(const LodPreviewInfo& info) {
  std::string text = std::string("Second Life ") + SlLevelName(info.level) + ": ";
  if (info.maps == 0) return text + "no sculpt map";
  if (info.placeholders > 0) {
    text += "placeholder (" + info.placeholderReason + ")";
    if (info.maps > 1)
      text += " for " + std::to_string(info.placeholders) + " of " + std::to_string(info.maps) + " maps";
  } else {
    text += std::to_string(info.sizeT) + " x " + std::to_string(info.sizeS) + " points";
    if (info.maps > 1) text += " in each of " + std::to_string(info.maps) + " maps";
  }
  return text + ", " + SlDistanceText(info.from, info.to) + " (LOD factor " + FormatFixed(kSlDefaultLodFactor, 3) +
         ")";
}

}  // namespace zolt
