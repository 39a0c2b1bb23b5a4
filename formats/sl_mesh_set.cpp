/*
 * Works out from one mesh file name which files on disk form its level set, and estimates what
 * uploading that set would cost. The name is cut to a stem, the stem is expanded to sibling names,
 * and each level found goes through a COLLADA or a glTF reader into the same LodMesh form. The
 * estimate gathers level figures one by one while a bounding box in metres grows over them. The
 * weight comes last, because it needs both the levels and the size. The readers refuse content
 * with a ZoltError that starts with the file name.
 */
#include "sl_mesh_set.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <nlohmann/json.hpp>

#include "error.h"
#include "file_util.h"

namespace zolt {

namespace {

bool EndsWith(const std::string& s, const std::string& tail) {
  // The size test comes first, since the subtraction would wrap round for a tail longer than s.
  return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

// The numbers of the text between `from` and the next '<'.
std::vector<double> Numbers(const std::string& text, std::size_t from) {
  std::vector<double> out;
  const std::size_t end = text.find('<', from);
  const char* p = text.c_str() + from;
  const char* e = text.c_str() + (end == std::string::npos ? text.size() : end);
  while (p < e) {
    char* next = nullptr;
    const double v = std::strtod(p, &next);
    // No number starts here, as with blanks before the '<', so one character is skipped; without
    // this step the loop would stand still.
    if (next == p) {
      ++p;
      continue;
    }
    out.push_back(v);
    p = next;
  }
  return out;
}

// The contents of the float_array whose id ends in `suffix`.
std::vector<double> FloatArray(const std::string& text, const std::string& suffix, const std::string& file) {
  // The closing quote ties the match to the end of an attribute value. The first match in the text
  // counts, and the values begin after the next '>'.
  const std::size_t at = text.find(suffix + "\"");
  if (at == std::string::npos) throw ZoltError(file + ": no " + suffix + " in the document");
  const std::size_t open = text.find('>', at);
  return Numbers(text, open + 1);
}

// Searches the text instead of parsing XML, so the first match of each part is used: one set of
// arrays, one triangles element, one scale.
LodMesh ReadDae(const std::string& file, Vec3& unit) {
  const std::vector<std::uint8_t> bytes = ReadFileBytes(file);
  const std::string text(bytes.begin(), bytes.end());
  LodMesh m;
  const std::vector<double> pos = FloatArray(text, "-positions-array", file);
  const std::vector<double> nrm = FloatArray(text, "-normals-array", file);
  const std::vector<double> map = FloatArray(text, "-map-array", file);
  // The bound drops an incomplete last point: 8 numbers give two points.
  for (std::size_t k = 0; k + 2 < pos.size(); k += 3) m.vertices.push_back(MeshVertex{true, {pos[k], pos[k + 1], pos[k + 2]}, 0});
  for (std::size_t k = 0; k + 2 < nrm.size(); k += 3) m.normals.push_back(MeshNormal{true, {nrm[k], nrm[k + 1], nrm[k + 2]}, 0});
  for (std::size_t k = 0; k + 1 < map.size(); k += 2) m.texCoords.push_back(MeshTexCoord{true, {map[k], map[k + 1]}, 0});
  // The inputs of the triangles: vertex, normal and texture coordinate offsets.
  const std::size_t tris = text.find("<triangles");
  const std::size_t p = text.find("<p>", tris);
  if (tris == std::string::npos || p == std::string::npos) throw ZoltError(file + ": the document has no triangles");
  // Normals and texture coordinates stay at -1, meaning absent, unless an input names them.
  int offV = 0, offN = -1, offT = -1, stride = 1;
  for (std::size_t in = text.find("<input", tris); in != std::string::npos && in < p; in = text.find("<input", in + 1)) {
    const std::size_t o = text.find("offset=\"", in);
    const int offset = std::atoi(text.c_str() + o + 8);
    // The highest offset plus one is the number of indices per corner: offsets 0, 1 and 2 give 3,
    // so a triangle takes 9 numbers. Counting the inputs instead would go wrong when two share an
    // offset.
    stride = std::max(stride, offset + 1);
    const std::size_t sem = text.find("semantic=\"", in);
    const std::string name = text.substr(sem + 10, text.find('"', sem + 10) - sem - 10);
    if (name == "VERTEX") offV = offset;
    if (name == "NORMAL") offN = offset;
    if (name == "TEXCOORD") offT = offset;
  }
  const std::vector<double> idx = Numbers(text, p + 3);
  const std::size_t corner = static_cast<std::size_t>(stride);
  auto valid = [](double v, std::size_t n) { return v >= 0 && v < static_cast<double>(n); };
  for (std::size_t k = 0; k + 3 * corner <= idx.size(); k += 3 * corner) {
    MeshFace f;
    f.isUse = true;
    for (int c = 0; c < 3; ++c) {
      // With a stride of 3 the second triangle starts at k = 9, and its third corner at b = 9 + 2
      // * 3 = 15.
      const std::size_t b = k + c * corner;
      f.vp[c] = static_cast<std::int32_t>(idx[b + offV]);
      f.np[c] = offN >= 0 ? static_cast<std::int32_t>(idx[b + offN]) : -1;
      f.tp[c] = offT >= 0 ? static_cast<std::int32_t>(idx[b + offT]) : -1;
      // Must come before TriangleNormal, which is given vertices looked up by these indices.
      if (!valid(f.vp[c], m.vertices.size()) || (offN >= 0 && !valid(f.np[c], m.normals.size())) ||
          (offT >= 0 && !valid(f.tp[c], m.texCoords.size())))
        throw ZoltError(file + ": a triangle refers to a point the document does not have");
    }
    f.n = TriangleNormal(m.vertices[f.vp[0]].v, m.vertices[f.vp[1]].v, m.vertices[f.vp[2]].v);
    m.triangles.push_back(f);
  }
  // The scale stays 1 on each axis when the document has no scale element or one without exactly
  // three numbers.
  unit = {1, 1, 1};
  const std::size_t scale = text.find("<scale>");
  if (scale != std::string::npos) {
    const std::vector<double> s = Numbers(text, scale + 7);
    if (s.size() == 3) unit = {s[0], s[1], s[2]};
  }
  return m;
}

LodMesh ReadGlb(const std::string& file, Vec3& unit) {
  using Json = nlohmann::json;
  const std::vector<std::uint8_t> b = ReadFileBytes(file);
  auto u32 = [&](std::size_t at) {
    std::uint32_t v = 0;
    if (at + 4 <= b.size()) std::memcpy(&v, b.data() + at, 4);
    return v;
  };
  if (b.size() < 20 || u32(0) != 0x46546C67 || u32(16) != 0x4E4F534A) throw ZoltError(file + ": not a glTF binary file");
  const std::size_t jsonLength = u32(12);
  if (20 + jsonLength + 8 > b.size()) throw ZoltError(file + ": the file is cut off");
  // The last argument turns parse exceptions off, so broken JSON comes back as discarded and gets
  // a message with the file name.
  const Json j = Json::parse(b.begin() + 20, b.begin() + 20 + static_cast<std::ptrdiff_t>(jsonLength), nullptr, false);
  if (j.is_discarded()) throw ZoltError(file + ": its JSON cannot be read");
  // A 12-byte file header and an 8-byte chunk header precede the JSON, and another chunk header
  // follows it. With 1000 bytes of JSON the binary data starts at 1028.
  const std::size_t bin = 20 + jsonLength + 8;
  // Follows an accessor to its buffer view and widens the values to double, which holds 32-bit
  // indices exactly. A missing key or entry throws a JSON exception, caught further down.
  auto data = [&](int accessor, std::size_t comps, bool floats) {
    std::vector<double> out;
    const Json& a = j.at("accessors").at(accessor);
    const Json& v = j.at("bufferViews").at(a.at("bufferView").get<int>());
    const std::size_t count = a.at("count").get<std::size_t>();
    const int type = a.at("componentType").get<int>();
    // 5125 and 5123 are glTF's codes for unsigned 32-bit and 16-bit integers; other index types
    // are read as single bytes.
    const std::size_t size = floats || type == 5125 ? 4 : type == 5123 ? 2 : 1;
    const std::size_t at = bin + v.value("byteOffset", std::size_t(0)) + a.value("byteOffset", std::size_t(0));
    if (at + count * comps * size > b.size()) throw ZoltError(file + ": the file is cut off");
    for (std::size_t k = 0; k < count * comps; ++k) {
      const std::uint8_t* p = b.data() + at + k * size;
      if (floats) {
        float f;
        std::memcpy(&f, p, 4);
        out.push_back(f);
      } else if (size == 4) {
        std::uint32_t x;
        std::memcpy(&x, p, 4);
        out.push_back(x);
      } else if (size == 2) {
        std::uint16_t x;
        std::memcpy(&x, p, 2);
        out.push_back(x);
      } else {
        out.push_back(*p);
      }
    }
    return out;
  };
  LodMesh m;
  try {
    const Json& prim = j.at("meshes").at(0).at("primitives").at(0);
    const Json& attr = prim.at("attributes");
    const std::vector<double> pos = data(attr.at("POSITION").get<int>(), 3, true);
    const std::vector<double> nrm = attr.contains("NORMAL") ? data(attr.at("NORMAL").get<int>(), 3, true) : std::vector<double>{};
    const std::vector<double> tex = attr.contains("TEXCOORD_0") ? data(attr.at("TEXCOORD_0").get<int>(), 2, true) : std::vector<double>{};
    const std::vector<double> idx = data(prim.at("indices").get<int>(), 1, false);
    // glTF's Y up back to ZOLT's Z up: (x, y, z) -> (x, -z, y); v runs upwards again.
    for (std::size_t k = 0; k + 2 < pos.size(); k += 3) m.vertices.push_back(MeshVertex{true, {pos[k], -pos[k + 2], pos[k + 1]}, 0});
    // The axis change is a quarter turn about x, not a mirror, so normals take the same turn and
    // the corner order of the triangles stays.
    for (std::size_t k = 0; k + 2 < nrm.size(); k += 3) m.normals.push_back(MeshNormal{true, {nrm[k], -nrm[k + 2], nrm[k + 1]}, 0});
    for (std::size_t k = 0; k + 1 < tex.size(); k += 2) m.texCoords.push_back(MeshTexCoord{true, {tex[k], 1 - tex[k + 1]}, 0});
    for (std::size_t k = 0; k + 2 < idx.size(); k += 3) {
      MeshFace f;
      f.isUse = true;
      for (int c = 0; c < 3; ++c) {
        const std::int32_t v = static_cast<std::int32_t>(idx[k + c]);
        if (v < 0 || static_cast<std::size_t>(v) >= m.vertices.size())
          throw ZoltError(file + ": a triangle refers to a point the file does not have");
        f.vp[c] = v;
        // glTF indexes whole vertices, so one number serves position, normal and texture
        // coordinate; -1 marks a part the file lacks.
        f.np[c] = m.normals.empty() ? -1 : v;
        f.tp[c] = m.texCoords.empty() ? -1 : v;
      }
      f.n = TriangleNormal(m.vertices[f.vp[0]].v, m.vertices[f.vp[1]].v, m.vertices[f.vp[2]].v);
      m.triangles.push_back(f);
    }
  } catch (const Json::exception&) {
    throw ZoltError(file + ": not a mesh of triangles");
  }
  unit = {1, 1, 1};
  return m;
}

}  // namespace

// Any member of a set leads to the same stem: "house-low.dae" and "house-high.dae" both give
// "house".
SlMeshSetFiles FindSlMeshSet(const std::string& anyFile) {
  const std::string ext = ExtractFileExt(anyFile);
  std::string stem = RemoveFileExt(anyFile);
  // Strip the set's suffix from the name given.
  static const char* kSuffixes[] = {"-lowest", "-low", "-medium", "-high", "-phisics", "-physics",
                                    "_LOD0",   "_LOD1", "_LOD2",   "_PHYS"};
  for (const char* s : kSuffixes)
    if (EndsWith(stem, s)) {
      stem.resize(stem.size() - std::strlen(s));
      break;
    }
  SlMeshSetFiles set;
  auto found = [](const std::string& f) { return FileExists(f) ? f : std::string(); };
  const std::array<std::string, 4> zolt = {stem + "-lowest" + ext, stem + "-low" + ext, stem + "-medium" + ext,
                                           stem + "-high" + ext};
  // High has no suffix in this naming, so a plain "house.dae" is found as its own High.
  const std::array<std::string, 4> uploader = {stem + "_LOD0" + ext, stem + "_LOD1" + ext, stem + "_LOD2" + ext,
                                               stem + ext};
  // One existing file of the hyphenated naming selects it for the whole set, physics included, so
  // the two namings do not mix.
  bool any = false;
  for (int l = 0; l < 4; ++l) any = any || FileExists(zolt[l]);
  if (any) {
    for (int l = 0; l < 4; ++l) set.levels[l] = found(zolt[l]);
    set.physics = found(stem + (ext == ".dae" ? "-phisics" : "-physics") + ext);
  } else {
    for (int l = 0; l < 4; ++l) set.levels[l] = found(uploader[l]);
    set.physics = found(stem + "_PHYS" + ext);
  }
  if (set.levels[3].empty() && set.levels[0].empty() && set.levels[1].empty() && set.levels[2].empty())
    set.levels[3] = anyFile;  // a file alone
  return set;
}

// The extension alone picks the reader, in any letter case.
LodMesh ReadMeshFile(const std::string& file, Vec3& metresPerUnit) {
  const std::string ext = LowerCase(ExtractFileExt(file));
  if (ext == ".dae") return ReadDae(file, metresPerUnit);
  if (ext == ".glb") return ReadGlb(file, metresPerUnit);
  throw ZoltError(file + ": not a .dae or .glb file");
}

// A given size replaces only the box used for the weight; each level is still measured at its own
// file's scale.
SlSetEstimate EstimateSlMeshFiles(const std::string& anyFile, const Vec3* size) {
  const SlMeshSetFiles files = FindSlMeshSet(anyFile);
  SlSetEstimate set;
  // The box starts inside out, so the first corner sets both ends and an untouched box can be
  // recognised.
  Vec3 lo{1e300, 1e300, 1e300}, hi{-1e300, -1e300, -1e300};
  for (int l = 0; l < 4; ++l) {
    if (files.levels[l].empty()) continue;
    Vec3 unit;
    const LodMesh m = ReadMeshFile(files.levels[l], unit);
    // Metres: SlLevelFromMesh takes the span of -1 .. 1.
    const bool gltf = LowerCase(ExtractFileExt(files.levels[l])) == ".glb";
    // The grid from -1 to 1 is 2 units wide, so a unit of 0.5 m gives a span of 1 m. Each level
    // gets the same material name, as the readers do not return one.
    AddSlLevel(set, l, m, {2 * unit[0], 2 * unit[1], 2 * unit[2]}, "Material",
               gltf ? kSlGltfFaceVertexLimit : kSlFaceVertexLimit);
    // Only vertices used by triangles count, and the box covers all the levels read, not just
    // High.
    for (const MeshFace& f : m.triangles)
      for (int k = 0; k < 3; ++k)
        for (int c = 0; c < 3; ++c) {
          const double v = m.vertices[f.vp[k]].v[c] * unit[c];
          lo[c] = std::min(lo[c], v);
          hi[c] = std::max(hi[c], v);
        }
  }
  // Testing x is enough, because each corner updates the three axes together. A set without
  // triangles gets size 0.
  set.size = size != nullptr ? *size : (hi[0] >= lo[0] ? Vec3{hi[0] - lo[0], hi[1] - lo[1], hi[2] - lo[2]} : Vec3{0, 0, 0});
  set.downloadWeight = SlSetWeight(set);
  return set;
}

}  // namespace zolt
