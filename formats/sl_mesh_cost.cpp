#include "sl_mesh_cost.h"

// Facts of the Second Life viewer (its public source, secondlife/viewer)
// that this file follows; the code is ZOLT's own.
//
// indra/newview/llmeshrepository.cpp, LLMeshCostData (init,
// getRadiusWeightedTris, getRadiusBasedStreamingCost):
// - a missing level takes the size of the next level up (medium from high,
//   low from medium, lowest from low);
// - triangles of a level = max(bytes - MeshMetaDataDiscount,
//   MeshMinimumByteSize) / MeshBytesPerTriangle, bytes being the deflated
//   size of the level's block in the asset header;
// - distances: lowest beyond radius / 0.03, low beyond radius / 0.06, medium
//   beyond radius / 0.24, each capped at 512 m; the areas of the circles
//   pi d^2 are capped at 102,944 m^2 (a circle around a region), the rings
//   between them (at least 1 m^2 each) weight the levels, normalised to sum 1;
// - download weight = weighted triangles * 15,000 / MeshTriangleBudget.
// indra/newview/app_settings/settings.xml: MeshMetaDataDiscount 384,
//   MeshMinimumByteSize 16, MeshBytesPerTriangle 16, MeshTriangleBudget
//   250,000.
// The radius of an object is half the length of its scale vector.
// indra/llprimitive/llmodel.cpp, LLModel::writeModel and zip_llsd
// (indra/llcommon/llsdserialize.cpp):
// - each level is an LLSD array of faces; a face is a map with
//   "PositionDomain" {"Min", "Max"} (the level's box, over all its faces),
//   "Position" (3 x U16 per vertex, (p - min) / (max - min) * 65535
//   truncated), "Normal" (3 x U16, (n + 1) / 2 * 65535), "TexCoord0Domain"
//   {"Min", "Max"} (the face's), "TexCoord0" (2 x U16 over that domain) and
//   "TriangleList" (U16 indices), all little-endian binaries;
// - the array goes through the binary LLSD formatter (maps as '{' count, then
//   'k' length key and the value, '}'; arrays '[' count ... ']'; reals 'r' as
//   big-endian doubles; binaries 'b' length bytes; counts and lengths
//   big-endian 32-bit) and zlib's deflate (deflateInit, Z_BEST_COMPRESSION);
//   LLSD maps keep their keys sorted.
// indra/llprimitive/lldaeloader.cpp: a face is closed when it reaches 65,532
//   vertices (the glTF loader splits at 65,525).
// indra/newview/llmodelpreview.cpp, updateStatusMessages: a level missing
//   below a present one, a level with more faces than High, a material not in
//   High's list, a degenerate triangle in the physics shape are errors;
//   textures over 2048 pixels are scaled down on upload.

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <numbers>
#include <zlib.h>

#include "error.h"
#include "number_format.h"

namespace zolt {

namespace {

class Llsd {
 public:
  std::vector<std::uint8_t> out;

  void Byte(char c) { out.push_back(static_cast<std::uint8_t>(c)); }
  void U32(std::uint32_t v) {
    for (int k = 3; k >= 0; --k) out.push_back(static_cast<std::uint8_t>(v >> (8 * k)));
  }
  void BeginMap(std::size_t n) { Byte('{'); U32(static_cast<std::uint32_t>(n)); }
  void EndMap() { Byte('}'); }
  void BeginArray(std::size_t n) { Byte('['); U32(static_cast<std::uint32_t>(n)); }
  void EndArray() { Byte(']'); }
  void Key(const char* k) {
    Byte('k');
    const std::size_t n = std::strlen(k);
    U32(static_cast<std::uint32_t>(n));
    out.insert(out.end(), k, k + n);
  }
  void Real(double v) {
    std::uint64_t bits;
    std::memcpy(&bits, &v, sizeof bits);
    Byte('r');
    for (int k = 7; k >= 0; --k) out.push_back(static_cast<std::uint8_t>(bits >> (8 * k)));
  }
  void Binary(const std::vector<std::uint8_t>& b) {
    Byte('b');
    U32(static_cast<std::uint32_t>(b.size()));
    out.insert(out.end(), b.begin(), b.end());
  }
  template <std::size_t N>
  void Vector(const std::array<float, N>& v) {
    BeginArray(N);
    for (float f : v) Real(f);
    EndArray();
  }
  template <std::size_t N>
  void Domain(const std::array<float, N>& lo, const std::array<float, N>& hi) {
    BeginMap(2);
    Key("Max");
    Vector(hi);
    Key("Min");
    Vector(lo);
    EndMap();
  }
};

void PutU16(std::vector<std::uint8_t>& b, std::uint16_t v) {
  b.push_back(static_cast<std::uint8_t>(v & 0xFF));
  b.push_back(static_cast<std::uint8_t>(v >> 8));
}

// The uploader's truncating conversion to 16 bits; a flat axis gives 0.
std::uint16_t Quantise(float v, float lo, float range) {
  if (!(range > 0)) return 0;
  const float q = (v - lo) / range * 65535.0f;
  if (!(q > 0)) return 0;
  if (q >= 65535.0f) return 65535;
  return static_cast<std::uint16_t>(q);
}

template <std::size_t N>
void Extend(std::array<float, N>& lo, std::array<float, N>& hi, const std::array<float, N>& v) {
  for (std::size_t k = 0; k < N; ++k) {
    lo[k] = std::min(lo[k], v[k]);
    hi[k] = std::max(hi[k], v[k]);
  }
}

}  // namespace

int SlLevel::Triangles() const {
  std::size_t n = 0;
  for (const SlFace& f : faces) n += f.indices.size() / 3;
  return static_cast<int>(n);
}

int SlLevel::Vertices() const {
  std::size_t n = 0;
  for (const SlFace& f : faces) n += f.positions.size();
  return static_cast<int>(n);
}

namespace {

// A vertex of the uploader: position, normal and texture coordinate as the
// loader compares them (equal floats are one vertex).
using VertexKey = std::array<float, 8>;
std::uint64_t HashKey(const VertexKey& k) {
  std::uint64_t h = 1469598103934665603ull;
  for (float f : k) {
    std::uint32_t bits;
    std::memcpy(&bits, &f, 4);
    h = (h ^ bits) * 1099511628211ull;
  }
  return h ^ (h >> 29);
}

// The vertices of the face being filled, found by key: open addressing
// over the face's own arrays (a slot holds a vertex's number in the face).
class FaceVertices {
 public:
  explicit FaceVertices(std::size_t most) : slots_(std::bit_ceil(std::max<std::size_t>(2 * most, 16)), -1) {}
  void Clear() { std::fill(slots_.begin(), slots_.end(), -1); }
  // The slot of the key: its vertex's, or the empty one it would take.
  std::size_t Find(const VertexKey& k, const SlFace& face) const {
    const std::size_t mask = slots_.size() - 1;
    for (std::size_t h = HashKey(k) & mask;; h = (h + 1) & mask) {
      const std::int32_t v = slots_[h];
      if (v < 0) return h;
      const auto& p = face.positions[v];
      const auto& n = face.normals[v];
      const auto& t = face.texCoords[v];
      if (p[0] == k[0] && p[1] == k[1] && p[2] == k[2] && n[0] == k[3] && n[1] == k[4] && n[2] == k[5] &&
          t[0] == k[6] && t[1] == k[7])
        return h;
    }
  }
  std::int32_t At(std::size_t slot) const { return slots_[slot]; }
  void Set(std::size_t slot, std::int32_t v) { slots_[slot] = v; }

 private:
  std::vector<std::int32_t> slots_;
};

}  // namespace

SlLevel SlLevelFromMesh(const LodMesh& mesh, const Vec3& size, int faceVertexLimit) {
  SlLevel level;
  const std::size_t nV = mesh.vertices.size(), nT = mesh.texCoords.size(), nN = mesh.normals.size();
  std::size_t corners = 0;
  for (const MeshFace& f : mesh.triangles) corners += f.isUse ? 3 : 0;
  FaceVertices local(std::min(corners, static_cast<std::size_t>(std::max(faceVertexLimit, 1))));
  SlFace* face = nullptr;
  for (const MeshFace& f : mesh.triangles) {
    if (!f.isUse) continue;
    std::array<VertexKey, 3> keys;
    int fresh = 0;
    for (int k = 0; k < 3; ++k) {
      if (f.vp[k] < 0 || static_cast<std::size_t>(f.vp[k]) >= nV) throw ZoltError("The mesh refers to a point it does not have.");
      const Vec3& p = mesh.vertices[f.vp[k]].v;
      const Vec3 n = f.np[k] >= 0 && static_cast<std::size_t>(f.np[k]) < nN ? mesh.normals[f.np[k]].n : f.n;
      const Vec2 t = f.tp[k] >= 0 && static_cast<std::size_t>(f.tp[k]) < nT ? mesh.texCoords[f.tp[k]].t : Vec2{0, 0};
      keys[k] = {static_cast<float>(p[0] * size[0] / 2), static_cast<float>(p[1] * size[1] / 2),
                 static_cast<float>(p[2] * size[2] / 2), static_cast<float>(n[0]), static_cast<float>(n[1]),
                 static_cast<float>(n[2]), static_cast<float>(t[0]), static_cast<float>(t[1])};
      fresh += face == nullptr || local.At(local.Find(keys[k], *face)) < 0;
    }
    if (face == nullptr || face->positions.size() + fresh > static_cast<std::size_t>(faceVertexLimit)) {
      level.faces.emplace_back();
      face = &level.faces.back();
      local.Clear();
    }
    for (int k = 0; k < 3; ++k) {
      const std::size_t slot = local.Find(keys[k], *face);
      std::int32_t v = local.At(slot);
      if (v < 0) {
        v = static_cast<std::int32_t>(face->positions.size());
        local.Set(slot, v);
        const VertexKey& key = keys[k];
        face->positions.push_back({key[0], key[1], key[2]});
        face->normals.push_back({key[3], key[4], key[5]});
        face->texCoords.push_back({key[6], key[7]});
      }
      face->indices.push_back(static_cast<std::uint16_t>(v));
    }
  }
  return level;
}

std::vector<std::uint8_t> SlLevelLlsd(const SlLevel& level) {
  Llsd w;
  // The level's box over all its faces.
  std::array<float, 3> lo{0, 0, 0}, hi{0, 0, 0};
  bool first = true;
  for (const SlFace& f : level.faces)
    for (const auto& p : f.positions) {
      if (first) lo = hi = p;
      first = false;
      Extend(lo, hi, p);
    }
  const std::array<float, 3> range{hi[0] - lo[0], hi[1] - lo[1], hi[2] - lo[2]};
  w.BeginArray(level.faces.size());
  for (const SlFace& f : level.faces) {
    std::array<float, 2> tlo{0, 0}, thi{0, 0};
    if (!f.texCoords.empty()) tlo = thi = f.texCoords[0];
    for (const auto& t : f.texCoords) Extend(tlo, thi, t);
    const std::array<float, 2> trange{thi[0] - tlo[0], thi[1] - tlo[1]};
    std::vector<std::uint8_t> pos, nrm, tex, idx;
    pos.reserve(f.positions.size() * 6);
    nrm.reserve(f.positions.size() * 6);
    tex.reserve(f.positions.size() * 4);
    for (std::size_t v = 0; v < f.positions.size(); ++v) {
      for (int k = 0; k < 3; ++k) PutU16(pos, Quantise(f.positions[v][k], lo[k], range[k]));
      for (int k = 0; k < 3; ++k) PutU16(nrm, Quantise(f.normals[v][k], -1.0f, 2.0f));
      for (int k = 0; k < 2; ++k) PutU16(tex, Quantise(f.texCoords[v][k], tlo[k], trange[k]));
    }
    for (std::uint16_t i : f.indices) PutU16(idx, i);
    // Keys in LLSD's sorted order.
    w.BeginMap(6);
    w.Key("Normal");
    w.Binary(nrm);
    w.Key("Position");
    w.Binary(pos);
    w.Key("PositionDomain");
    w.Domain(lo, hi);
    w.Key("TexCoord0");
    w.Binary(tex);
    w.Key("TexCoord0Domain");
    w.Domain(tlo, thi);
    w.Key("TriangleList");
    w.Binary(idx);
    w.EndMap();
  }
  w.EndArray();
  return std::move(w.out);
}

std::vector<std::uint8_t> SlDeflate(const std::vector<std::uint8_t>& data) {
  uLongf length = compressBound(static_cast<uLong>(data.size()));
  std::vector<std::uint8_t> out(length);
  if (compress2(out.data(), &length, data.data(), static_cast<uLong>(data.size()), Z_BEST_COMPRESSION) != Z_OK)
    throw ZoltError("The mesh could not be compressed.");
  out.resize(length);
  return out;
}

int SlLevelBytes(const SlLevel& level) {
  if (level.faces.empty()) return 0;
  return static_cast<int>(SlDeflate(SlLevelLlsd(level)).size());
}

double SlChargedTriangles(int bytes, const SlCostSettings& s) {
  return std::max(static_cast<double>(bytes) - s.metadataDiscount, s.minimumBytes) / s.bytesPerTriangle;
}

std::array<double, 4> SlLevelWeights(const Vec3& size) {
  constexpr double kMaxDistance = 512, kMaxArea = 102944, kMinArea = 1;
  const double radius = Vec3Length(size) / 2;
  const double dLowest = std::min(radius / 0.03, kMaxDistance);
  const double dLow = std::min(radius / 0.06, kMaxDistance);
  const double dMid = std::min(radius / 0.24, kMaxDistance);
  const double pi = std::numbers::pi;
  double high = std::min(pi * dMid * dMid, kMaxArea);
  double mid = std::min(pi * dLow * dLow, kMaxArea);
  double low = std::min(pi * dLowest * dLowest, kMaxArea);
  double lowest = kMaxArea - low;
  low -= mid;
  mid -= high;
  std::array<double, 4> w{lowest, low, mid, high};
  double total = 0;
  for (double& a : w) {
    a = std::clamp(a, kMinArea, kMaxArea);
    total += a;
  }
  for (double& a : w) a /= total;
  return w;
}

double SlDownloadWeight(const std::array<int, 4>& bytesIn, const Vec3& size, const SlCostSettings& s) {
  std::array<int, 4> bytes = bytesIn;
  if (bytes[3] <= 0) bytes[3] = std::max({0, bytes[2], bytes[1], bytes[0]});
  if (bytes[3] == 0) return 0;
  for (int l = 2; l >= 0; --l)
    if (bytes[l] <= 0) bytes[l] = bytes[l + 1];
  const std::array<double, 4> w = SlLevelWeights(size);
  double tris = 0;
  for (int l = 0; l < 4; ++l) tris += SlChargedTriangles(bytes[l], s) * w[l];
  return tris * 15000.0 / s.triangleBudget;
}

void AddSlLevel(SlSetEstimate& set, int slLevel, const LodMesh& mesh, const Vec3& gridSize,
                const std::string& material, int faceVertexLimit) {
  SlSetLevel& l = set.levels[std::clamp(slLevel, 0, 3)];
  const SlLevel level = SlLevelFromMesh(mesh, gridSize, faceVertexLimit);
  l.present = !level.faces.empty();
  l.triangles = level.Triangles();
  l.vertices = level.Vertices();
  l.faces = static_cast<int>(level.faces.size());
  l.bytes = SlLevelBytes(level);
  l.materials.assign(level.faces.size() > 0 ? 1 : 0, material);
}

double SlSetWeight(const SlSetEstimate& set) {
  std::array<int, 4> bytes{};
  for (int l = 0; l < 4; ++l) bytes[l] = set.levels[l].present ? set.levels[l].bytes : 0;
  return SlDownloadWeight(bytes, set.size);
}

std::vector<std::string> SlMeshReport::Lines() const {
  std::vector<std::string> lines;
  if (!made) return lines;
  lines.push_back(SlWeightText(estimate.downloadWeight, estimate.size));
  lines.insert(lines.end(), problems.begin(), problems.end());
  if (!textureNote.empty()) lines.push_back(textureNote);
  return lines;
}

void SlMeshReport::AddTo(SaveReport& report) const {
  if (!made) return;
  report.notes.push_back(SlWeightText(estimate.downloadWeight, estimate.size));
  if (!textureNote.empty()) report.notes.push_back(textureNote);
  report.warnings.insert(report.warnings.end(), problems.begin(), problems.end());
}

std::string SlWeightText(double weight, const Vec3& size) {
  return "Second Life download weight about " + FormatFixed(weight, 1) + " at " + FormatFixed(size[0], 1) + " x " +
         FormatFixed(size[1], 1) + " x " + FormatFixed(size[2], 1) +
         " m; land impact is at least that (physics and server weights are the server's).";
}

std::vector<std::string> SlPreCheck(const SlSetEstimate& set, const LodMesh* physics, int textureWidth,
                                    int textureHeight) {
  static const char* kNames[4] = {"Lowest", "Low", "Medium", "High"};
  std::vector<std::string> out;
  const SlSetLevel& high = set.levels[3];
  // A gap: a level missing while a coarser one is given (High alone is
  // fine: the uploader makes the others).
  for (int l = 1; l < 4; ++l)
    if (!set.levels[l].present)
      for (int m = l - 1; m >= 0; --m)
        if (set.levels[m].present) {
          out.push_back(std::string("The ") + kNames[l] + " level is missing above the " + kNames[m] +
                        " level: the uploader refuses the set.");
          break;
        }
  for (int l = 0; l < 3; ++l) {
    const SlSetLevel& lv = set.levels[l];
    if (!lv.present || !high.present) continue;
    if (lv.faces > high.faces)
      out.push_back(std::string("The ") + kNames[l] + " level has more faces than High (" + std::to_string(lv.faces) +
                    " against " + std::to_string(high.faces) + "): the uploader refuses the set.");
    for (const std::string& m : lv.materials)
      if (std::find(high.materials.begin(), high.materials.end(), m) == high.materials.end()) {
        out.push_back(std::string("The ") + kNames[l] + " level's material \"" + m +
                      "\" is not in High's list: the uploader refuses the set.");
        break;
      }
  }
  if (physics != nullptr) {
    for (const MeshFace& f : physics->triangles) {
      if (!f.isUse) continue;
      const Vec3& a = physics->vertices[f.vp[0]].v;
      const Vec3& b = physics->vertices[f.vp[1]].v;
      const Vec3& c = physics->vertices[f.vp[2]].v;
      if (!(Vec3Length(Vec3Cross(Vec3Sub(b, a), Vec3Sub(c, a))) > 0)) {
        out.push_back("The physics shape has a degenerate triangle: the uploader refuses it.");
        break;
      }
    }
  }
  const std::string texture = SlTextureNote(textureWidth, textureHeight);
  if (!texture.empty()) out.push_back(texture);
  return out;
}

std::string SlTextureNote(int textureWidth, int textureHeight) {
  if (textureWidth <= 2048 && textureHeight <= 2048) return "";
  return "The texture is " + std::to_string(textureWidth) + " x " + std::to_string(textureHeight) +
         " pixels: Second Life scales it down to 2048 on upload.";
}

}  // namespace zolt
