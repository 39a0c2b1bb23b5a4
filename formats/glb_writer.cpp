#include "glb_writer.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstring>
#include <functional>
#include <future>
#include <limits>
#include <memory>
#include <mutex>
#include <optional>
#include <system_error>
#include <nlohmann/json.hpp>

#include "auto_rename.h"
#include "error.h"
#include "file_util.h"
#include "normal_map.h"
#include "mesh_levels.h"
#include "save_set.h"
#include "png_codec.h"
#include "parallel.h"

#ifndef ZOLT_VERSION
#define ZOLT_VERSION ""
#endif

namespace zolt {

namespace {

using Json = nlohmann::ordered_json;

// glTF's numbers for component types, buffer targets and sampler filters.
enum : int {
  kUnsignedShort = 5123,
  kUnsignedInt = 5125,
  kFloat = 5126,
  kArrayBuffer = 34962,
  kElementArrayBuffer = 34963,
  kLinear = 9729,
  kLinearMipmapLinear = 9987,
  kTriangles = 4,
};

using Float3 = std::array<float, 3>;
using Float2 = std::array<float, 2>;

// ZOLT's Z up to glTF's Y up: a rotation about x, so triangles keep their
// winding and normals stay normals.
Vec3 TurnToYUp(const Vec3& v) { return {v[0], v[2], -v[1]}; }

bool IsUnit(const Vec3& n) {
  const double len = Vec3Length(n);
  return std::isfinite(len) && std::fabs(len - 1) < 1e-6;
}

// A unit normal in floats. A corner normal can be zero (faces at a pole that
// cancel out) or not finite; the face's own normal stands in then, and when
// that is degenerate as well, "up".
Float3 UnitNormal(const Vec3& corner, const Vec3& face) {
  Vec3 n = corner;
  if (!IsUnit(n)) n = Vec3Normalize(face);
  if (!IsUnit(n)) n = {0, 0, 1};
  n = TurnToYUp(n);
  Float3 f{static_cast<float>(n[0]), static_cast<float>(n[1]), static_cast<float>(n[2])};
  const double len = std::sqrt(double(f[0]) * f[0] + double(f[1]) * f[1] + double(f[2]) * f[2]);
  for (float& c : f) c = static_cast<float>(c / len);
  return f;
}

// The mesh as glTF wants it: one index per corner into vertices that carry
// a position, a normal and a texture coordinate each.
struct GlbMesh {
  std::vector<Float3> positions;
  std::vector<Float3> normals;
  std::vector<Float2> texCoords;
  std::vector<std::uint32_t> indices;
  Float3 min{}, max{};
};

// Corners that share the Collada vertex, texture coordinate and normal share
// one glTF vertex. The candidates of a Collada vertex are chained, so the
// search is short (a vertex has a few distinct normals at most).
GlbMesh FlattenMesh(const LodMesh& mesh, double scale, bool withTexture) {
  GlbMesh out;
  const std::size_t nV = mesh.vertices.size();
  std::vector<std::int32_t> head(nV, -1);
  std::vector<std::int32_t> next;
  std::vector<std::int32_t> texOf;
  auto valid = [](std::int32_t x, std::size_t n) { return x >= 0 && static_cast<std::size_t>(x) < n; };
  for (const MeshFace& f : mesh.triangles) {
    if (!f.isUse) continue;
    for (int k = 0; k < 3; ++k) {
      const std::int32_t v = f.vp[k];
      const std::int32_t t = withTexture ? f.tp[k] : -1;
      if (!valid(v, nV) || (withTexture && !valid(t, mesh.texCoords.size())))
        throw ZoltError("The mesh refers to a point it does not have.");
      const Vec3 cornerN = valid(f.np[k], mesh.normals.size()) ? mesh.normals[f.np[k]].n : Vec3{0, 0, 0};
      const Float3 n = UnitNormal(cornerN, f.n);
      std::int32_t found = -1;
      for (std::int32_t c = head[v]; c >= 0; c = next[c])
        if (texOf[c] == t && out.normals[c] == n) {
          found = c;
          break;
        }
      if (found < 0) {
        found = static_cast<std::int32_t>(out.positions.size());
        const Vec3 p = TurnToYUp(mesh.vertices[v].v);
        out.positions.push_back({static_cast<float>(p[0] * scale), static_cast<float>(p[1] * scale),
                                 static_cast<float>(p[2] * scale)});
        out.normals.push_back(n);
        if (withTexture) {
          const Vec2& uv = mesh.texCoords[t].t;
          out.texCoords.push_back({static_cast<float>(uv[0]), static_cast<float>(1.0 - uv[1])});
        }
        texOf.push_back(t);
        next.push_back(head[v]);
        head[v] = found;
      }
      out.indices.push_back(static_cast<std::uint32_t>(found));
    }
  }
  if (!out.positions.empty()) {
    out.min = out.max = out.positions[0];
    for (const Float3& p : out.positions)
      for (int k = 0; k < 3; ++k) {
        out.min[k] = std::min(out.min[k], p[k]);
        out.max[k] = std::max(out.max[k], p[k]);
      }
  }
  return out;
}

void PutU32(std::vector<std::uint8_t>& out, std::uint32_t v) {
  for (int k = 0; k < 4; ++k) out.push_back(static_cast<std::uint8_t>(v >> (8 * k)));
}

// Appends the little-endian bytes of the values (floats and integers are
// stored as this machine holds them, which must be little-endian).
template <typename T>
void PutArray(std::vector<std::uint8_t>& out, const T* data, std::size_t count) {
  static_assert(std::endian::native == std::endian::little, "glTF buffers are little-endian");
  const std::size_t at = out.size();
  out.resize(at + count * sizeof(T));
  if (count > 0) std::memcpy(out.data() + at, data, count * sizeof(T));
}

void PadTo4(std::vector<std::uint8_t>& out, std::uint8_t fill) {
  while (out.size() % 4 != 0) out.push_back(fill);
}

}  // namespace

std::string GlbGenerator() { return std::string("ZOLT ") + ZOLT_VERSION; }

GlbTexture MakeGlbTexture(const Bitmap& textureBitmap, int threads) {
  GlbTexture t;
  // The same encoding as the texture picture of the Collada save
  // (EncodeImagePair: RGBA with the author text).
  t.png = EncodePNG(textureBitmap, "TORVA PROJECT", true, threads);
  for (int y = 0; y < textureBitmap.Height() && !t.transparent; ++y) {
    const std::uint8_t* p = textureBitmap.ScanLine(y);
    for (int x = 0; x < textureBitmap.Width(); ++x)
      if (p[4 * x + 3] != 255) {
        t.transparent = true;
        break;
      }
  }
  return t;
}

std::vector<std::uint8_t> GlbFileBytes(const LodMesh& mesh, const GlbContent& content) {
  const bool withTexture = content.texture != nullptr;
  const GlbMesh m = FlattenMesh(mesh, content.scaleSetting * 127.5 / 255, withTexture);
  if (m.indices.empty()) return {};
  const std::size_t nv = m.positions.size();

  // The binary chunk: positions, normals, texture coordinates, indices, picture.
  std::vector<std::uint8_t> bin;
  Json views = Json::array();
  Json accessors = Json::array();
  auto view = [&](std::size_t offset, std::size_t length, int target) {
    Json v = {{"buffer", 0}, {"byteOffset", offset}, {"byteLength", length}};
    if (target != 0) v["target"] = target;
    views.push_back(v);
    return views.size() - 1;
  };
  auto accessor = [&](std::size_t viewIndex, int componentType, std::size_t count, const char* type) {
    accessors.push_back(
        {{"bufferView", viewIndex}, {"componentType", componentType}, {"count", count}, {"type", type}});
    return accessors.size() - 1;
  };
  Json attributes;

  static_assert(sizeof(Float3) == 12 && sizeof(Float2) == 8, "vertex arrays are tightly packed");
  bin.reserve(nv * (sizeof(Float3) * 2 + sizeof(Float2)) + m.indices.size() * 4 + 4);
  std::size_t at = bin.size();
  PutArray(bin, m.positions.data(), nv);
  const std::size_t position = accessor(view(at, bin.size() - at, kArrayBuffer), kFloat, nv, "VEC3");
  accessors[position]["min"] = m.min;
  accessors[position]["max"] = m.max;
  attributes["POSITION"] = position;

  at = bin.size();
  PutArray(bin, m.normals.data(), nv);
  attributes["NORMAL"] = accessor(view(at, bin.size() - at, kArrayBuffer), kFloat, nv, "VEC3");

  if (withTexture) {
    at = bin.size();
    PutArray(bin, m.texCoords.data(), nv);
    attributes["TEXCOORD_0"] = accessor(view(at, bin.size() - at, kArrayBuffer), kFloat, nv, "VEC2");
  }

  const bool withNormalMap = withTexture && content.normalMap != nullptr;
  if (withNormalMap) {
    // MikkTSpace tangents of the vertices as written, with ZOLT's v (up).
    BakeMesh b;
    for (std::size_t k = 0; k < nv; ++k) {
      b.positions.insert(b.positions.end(), m.positions[k].begin(), m.positions[k].end());
      b.normals.insert(b.normals.end(), m.normals[k].begin(), m.normals[k].end());
      b.texCoords.insert(b.texCoords.end(), {m.texCoords[k][0], 1.0f - m.texCoords[k][1]});
    }
    b.indices = m.indices;
    const std::vector<float> tangents = ComputeTangents(b);
    at = bin.size();
    PutArray(bin, tangents.data(), tangents.size());
    attributes["TANGENT"] = accessor(view(at, bin.size() - at, kArrayBuffer), kFloat, nv, "VEC4");
  }

  // Unsigned short indices while they fit; 65535 is left out, as glTF keeps
  // the largest value of the type for primitive restart.
  at = bin.size();
  const bool shortIndices = nv <= std::numeric_limits<std::uint16_t>::max();
  if (shortIndices) {
    std::vector<std::uint16_t> small(m.indices.begin(), m.indices.end());
    PutArray(bin, small.data(), small.size());
  } else {
    PutArray(bin, m.indices.data(), m.indices.size());
  }
  const std::size_t indices =
      accessor(view(at, bin.size() - at, kElementArrayBuffer), shortIndices ? kUnsignedShort : kUnsignedInt,
               m.indices.size(), "SCALAR");
  PadTo4(bin, 0);

  Json primitive = {{"attributes", attributes}, {"indices", indices}, {"mode", kTriangles}};
  Json gltf;
  gltf["asset"] = {{"version", "2.0"}, {"generator", GlbGenerator()}};
  gltf["scene"] = 0;
  gltf["scenes"] = Json::array({{{"nodes", Json::array({0})}}});
  gltf["nodes"] = Json::array({{{"name", content.name}, {"mesh", 0}}});
  // The picture goes last, copied straight into the file's bytes below.
  const std::vector<std::uint8_t>* png = withTexture ? &content.texture->png : nullptr;
  const std::vector<std::uint8_t>* normalPng = withNormalMap ? &content.normalMap->png : nullptr;
  const std::size_t binLength =
      bin.size() + (png != nullptr ? png->size() : 0) + (normalPng != nullptr ? normalPng->size() : 0);
  if (withTexture) {
    const std::size_t imageView = view(bin.size(), png->size(), 0);
    primitive["material"] = 0;
    Json pbr = {{"baseColorTexture", {{"index", 0}}}, {"metallicFactor", 0}, {"roughnessFactor", 1}};
    gltf["materials"] = Json::array({{{"name", content.name + "-Material"},
                                      {"pbrMetallicRoughness", pbr},
                                      {"alphaMode", content.texture->transparent ? "MASK" : "OPAQUE"},
                                      {"doubleSided", content.doubleSided}}});
    gltf["textures"] = Json::array({{{"sampler", 0}, {"source", 0}}});
    gltf["samplers"] = Json::array({{{"magFilter", kLinear}, {"minFilter", kLinearMipmapLinear}}});
    gltf["images"] = Json::array({{{"bufferView", imageView}, {"mimeType", "image/png"}}});
    if (withNormalMap) {
      // The normal map's picture follows the texture's.
      const std::size_t normalView = view(bin.size() + png->size(), normalPng->size(), 0);
      gltf["materials"][0]["normalTexture"] = {{"index", 1}};
      gltf["textures"].push_back({{"sampler", 0}, {"source", 1}});
      gltf["images"].push_back({{"bufferView", normalView}, {"mimeType", "image/png"}});
    }
  }
  gltf["meshes"] = Json::array({{{"name", content.name}, {"primitives", Json::array({primitive})}}});
  gltf["accessors"] = accessors;
  gltf["bufferViews"] = views;
  gltf["buffers"] = Json::array({{{"byteLength", binLength}}});
  const std::size_t binPadded = (binLength + 3) / 4 * 4;

  // A name that is no valid UTF-8 (a file name can be any bytes) gets its
  // bad bytes replaced rather than failing the save.
  std::string json = gltf.dump(-1, ' ', false, Json::error_handler_t::replace);
  while (json.size() % 4 != 0) json += ' ';

  // The container: a 12-byte header, the JSON chunk, the binary chunk.
  const std::size_t total = 12 + 8 + json.size() + 8 + binPadded;
  if (total > std::numeric_limits<std::uint32_t>::max()) throw ZoltError("The mesh is too large for a .glb file.");
  std::vector<std::uint8_t> out;
  out.reserve(total);
  PutU32(out, 0x46546C67);  // "glTF"
  PutU32(out, 2);
  PutU32(out, static_cast<std::uint32_t>(total));
  PutU32(out, static_cast<std::uint32_t>(json.size()));
  PutU32(out, 0x4E4F534A);  // "JSON"
  out.insert(out.end(), json.begin(), json.end());
  PutU32(out, static_cast<std::uint32_t>(binPadded));
  PutU32(out, 0x004E4942);  // "BIN"
  out.insert(out.end(), bin.begin(), bin.end());
  if (png != nullptr) out.insert(out.end(), png->begin(), png->end());
  if (normalPng != nullptr) out.insert(out.end(), normalPng->begin(), normalPng->end());
  PadTo4(out, 0);
  return out;
}

std::string GlbDocumentName(const std::string& chosenName) { return ChangeFileExt(chosenName, ".glb"); }

namespace {

// The set; texture() gives the picture every level carries, asked for when
// a level's bytes are made (on several threads at once).
SaveReport WriteGlbSet(Document& doc, const ControlGrid& grid, const std::string& glbFile,
                       const std::function<const GlbTexture&()>& texture,
                       const std::vector<std::string>& inputs);

}  // namespace

SaveReport ExportGlb(Document& doc, const ControlGrid& grid, const std::string& glbFile,
                     const std::vector<std::string>& inputs) {
  // One picture for every level, encoded on other threads while the first
  // level is built.
  const Bitmap& tx = doc.images.TextureBitmap;
  const int threads = doc.workerThreads;
  std::future<GlbTexture> pending;
  try {
    pending = std::async(std::launch::async, [&tx, threads] { return MakeGlbTexture(tx, threads); });
  } catch (const std::system_error&) {
    pending = std::async(std::launch::deferred, [&tx, threads] { return MakeGlbTexture(tx, threads); });
  }
  std::optional<GlbTexture> made;
  std::mutex madeMutex;
  return WriteGlbSet(
      doc, grid, glbFile,
      [&]() -> const GlbTexture& {
        const std::lock_guard<std::mutex> lock(madeMutex);
        if (!made) made = pending.get();
        return *made;
      },
      inputs);
}

SaveReport ExportGlb(Document& doc, const ControlGrid& grid, const std::string& glbFile, const GlbTexture& texture,
                     const std::vector<std::string>& inputs) {
  return WriteGlbSet(doc, grid, glbFile, [&]() -> const GlbTexture& { return texture; }, inputs);
}

namespace {

SaveReport WriteGlbSet(Document& doc, const ControlGrid& grid, const std::string& glbFile,
                       const std::function<const GlbTexture&()>& texture,
                       const std::vector<std::string>& inputs) {
  const Settings& s = doc.settings;
  const std::string stem = RemoveFileExt(glbFile);
  GlbContent content;
  content.name = ExtractFileName(stem);
  content.scaleSetting = s.Scale;
  content.doubleSided = grid.stitch == stitchPlane;

  SaveReport result;
  const SavePlan plan = PlanSave(doc, SaveKind::Glb, stem + ".glb", inputs);
  const std::vector<std::string>& names = plan.names;
  FileSet set(&doc.fileFaults);
  std::size_t n = 0;
  std::vector<std::string> skipped;  // the writer's, until it has finished

  LodMesh mesh;
  // With "Save Normal Map" every level file carries the map baked onto its
  // own surface.
  const NormalMapSize mapSize = ProjectNormalMapSize(doc);
  DetailSurface detail;
  std::array<GlbTexture, 4> normalMaps;
  if (s.SaveNormalMap) {
    detail = ProjectDetail(doc, grid, !doc.textureSource.IsBlank());
    const std::string capped = CappedNormalMapNote(doc, mapSize);
    if (!capped.empty()) result.notes.push_back(capped);
  }
  std::array<LodMesh, 4> kept;  // the lower levels, as the writer gets them
  LodMesh box;
  // Each file's bytes are made on a thread of their own as soon as its level
  // is built, and written by the writer's thread in the order of the names,
  // while the next level is built. They only read the mesh they are given,
  // which nothing changes until the writer has finished.
  SerialWorker writer;
  auto write = [&](const LodMesh& m, const GlbContent& c, bool textured) {
    const std::string* file = &names.at(n++);
    auto make = [&texture, mesh = &m, given = c, textured] {
      GlbContent c = given;
      if (textured) c.texture = &texture();
      return GlbFileBytes(*mesh, c);
    };
    std::shared_future<std::vector<std::uint8_t>> bytes;
    try {
      bytes = std::async(std::launch::async, make).share();
    } catch (const std::system_error&) {
      bytes = std::async(std::launch::deferred, make).share();  // made by the writer
    }
    writer.Post([&, file, bytes] {
      if (bytes.get().empty()) {
        skipped.push_back(*file);
        return;
      }
      set.Add(*file, bytes.get());
    });
  };
  // The levels lowest to high (or High alone), by error (mesh_levels.h).
  // The uploader's figures of each level are worked out beside, as soon as it
  // is made, for the estimate.
  LevelOptions options = LevelOptionsFor(doc);
  options.figuresFaceVertexLimit = kSlGltfFaceVertexLimit;
  LevelBuilder levels(grid, options);
  for (int level = s.SaveLOD ? 0 : 3; level < 4; ++level) {
    levels.Build(level, mesh);
    const bool any = CountInUse(mesh).triangles > 0;
    if (s.SaveNormalMap && any) {
      const NormalMap map = BakeNormalMap(BakeMeshOf(mesh), detail, mapSize.width, mapSize.height, doc.workerThreads);
      normalMaps[level].png = EncodePNG(NormalMapBitmap(map), "TORVA PROJECT", false, doc.workerThreads);
      content.normalMap = &normalMaps[level];
    }
    const LodMesh* m = &mesh;
    if (level < 3) {
      kept[level] = mesh;
      m = &kept[level];
    }
    write(*m, content, true);
  }
  if (s.SaveCubePhisics) BuildPhysicsMesh(grid, box, 180.0);
  SlReportOf(doc, levels, s.SaveLOD, s.SaveCubePhisics ? &box : nullptr, content.name + "-Material",
             kSlGltfFaceVertexLimit)
      .AddTo(result);
  if (s.SaveCubePhisics) {
    // The box as the Collada save builds it, without material.
    GlbContent boxContent = content;
    boxContent.texture = nullptr;
    boxContent.normalMap = nullptr;
    boxContent.doubleSided = false;
    write(box, boxContent, false);
  }
  writer.Finish();
  result.skipped.insert(result.skipped.end(), skipped.begin(), skipped.end());
  ClearLodMesh(mesh);
  CommitSet(set, result, plan.renamed);
  return result;
}

}  // namespace

}  // namespace zolt
