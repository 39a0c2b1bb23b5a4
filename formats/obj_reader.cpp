#include "obj_reader.h"

#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <filesystem>
#include <string_view>

#include "error.h"
#include "file_util.h"
#include "number_format.h"
#include "rounding.h"
#include "grid_init.h"

namespace zolt {

namespace {

namespace fs = std::filesystem;

// OBJ and material files above this size are refused: a 257 x 257 grid with
// normals is about 22 MB, and the reader keeps several times its input in
// memory, so a much larger file is no sculpted prim and would only exhaust it.
constexpr std::size_t kMaxObjBytes = std::size_t(64) << 20;
constexpr std::size_t kMaxMtlBytes = std::size_t(16) << 20;

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

// Calls fn(line) for every line of the text, a tab counting as a blank and the
// blanks at both ends removed. Lines end at LF, CR or CR LF; a leading UTF-8
// byte-order mark is skipped.
template <class Fn>
void ForEachLine(const std::vector<std::uint8_t>& bytes, Fn fn) {
  std::string_view text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  if (text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);
  std::size_t pos = 0;
  while (pos < text.size()) {
    std::size_t end = pos;
    while (end < text.size() && text[end] != '\n' && text[end] != '\r') ++end;
    std::size_t b = pos, e = end;
    while (b < e && IsBlank(text[b])) ++b;
    while (e > b && IsBlank(text[e - 1])) --e;
    if (e > b) fn(text.substr(b, e - b));
    pos = end + 1;
  }
}

// Splits a line at runs of blanks. Returns the number of tokens; the first
// maxOut of them go to out.
int SplitTokens(std::string_view line, std::string_view* out, int maxOut) {
  int n = 0;
  std::size_t i = 0;
  while (i < line.size()) {
    while (i < line.size() && IsBlank(line[i])) ++i;
    if (i >= line.size()) break;
    std::size_t b = i;
    while (i < line.size() && !IsBlank(line[i])) ++i;
    if (n < maxOut) out[n] = line.substr(b, i - b);
    ++n;
  }
  return n;
}

bool StartsWith(std::string_view s, std::string_view p) { return s.substr(0, p.size()) == p; }

// A number of the file ("," read as "."); 0 when unreadable or not finite.
double NumberOr0(std::string_view tok) {
  auto v = ParseNumber(std::string(tok));
  return v && std::isfinite(*v) ? *v : 0.0;
}

int IntOr(std::string_view tok, int fallback) {
  auto v = ParseInt(std::string(tok));
  return v ? *v : fallback;
}

// An index of a face corner: counted from 1, or, negative, back from the last
// of the `count` entries read so far (-1 is the last). 0 when it names no entry
// that can exist (unreadable, 0, or before the first).
std::int32_t ResolveIndex(std::string_view tok, std::size_t count) {
  const int v = IntOr(tok, 0);
  if (v > 0) return v;
  if (v < 0 && static_cast<long long>(count) + 1 + v >= 1) return static_cast<std::int32_t>(count + 1 + v);
  return 0;
}

// The corners of an "f" line; vertex and texture numbers resolved against the
// nv vertices and nt texture coordinates read before the line. t is -1 for a
// corner without a texture number ("3" or "3//5").
ObjFace ParseFace(const std::string_view* tok, int n, std::size_t nv, std::size_t nt) {
  ObjFace f;
  f.c = n - 1;
  for (int k = 0; k < f.c; ++k) {
    const std::string_view s = tok[k + 1];
    const std::size_t slash = s.find('/');
    if (slash == std::string_view::npos) {
      f.p[k] = ResolveIndex(s, nv);
      f.t[k] = -1;
    } else {
      std::string_view rest = s.substr(slash + 1);
      rest = rest.substr(0, rest.find('/'));
      f.p[k] = ResolveIndex(s.substr(0, slash), nv);
      f.t[k] = rest.empty() ? -1 : ResolveIndex(rest, nt);
    }
  }
  return f;
}

// The rest of a line after its keyword and the blanks behind it ("mtllib My
// Cup.mtl" -> "My Cup.mtl"): file names may hold blanks.
std::string_view RestOfLine(std::string_view line, std::string_view keyword) {
  std::string_view rest = line.substr(keyword.size());
  std::size_t b = 0;
  while (b < rest.size() && IsBlank(rest[b])) ++b;
  return rest.substr(b);
}

bool IsPowerOfTwo(int v) { return v > 0 && (v & (v - 1)) == 0; }

// Vertex counts of a sphere export of 1024 cells and the grid they come from.
struct SphereSize {
  int lines, I, J;
};
constexpr SphereSize kSphereSizes[] = {{770, 257, 5},   {898, 129, 9},   {962, 65, 17},  {994, 33, 33},
                                       {1010, 17, 65},  {1018, 9, 129},  {1022, 5, 257}};

// The largest extent of the grid's points along an axis.
double ObjectSize(const ControlGrid& cs) {
  Vec3 mn = cs.P(0, 0), mx = cs.P(0, 0);
  for (int i = 0; i < cs.columns; ++i)
    for (int j = 0; j < cs.rows; ++j)
      for (int k = 0; k < 3; ++k) {
        mn[k] = std::min(mn[k], cs.P(i, j)[k]);
        mx[k] = std::max(mx[k], cs.P(i, j)[k]);
      }
  return std::max({mx[0] - mn[0], mx[1] - mn[1], mx[2] - mn[2]});
}

// What one reading of the file collects.
struct ObjLines {
  std::vector<Vec3> verts;            // the "v" lines
  std::vector<Vec2> texUV;            // "vt" lines with at least three tokens
  ObjFaces faces;                     // "f" lines of 3 or 4 corners
  long long triangles = 0;
  long long otherFaces = 0;           // "f" lines of fewer or more corners
  int mu = 0, mv = 0;                 // largest 1 / u and 1 / v of the "vt" lines
  std::string mtlToken;               // the rest of the last "mtllib" line
  bool hasMtl = false;
  // Sphere reader: the "v " lines, whether each has four tokens, and the point.
  std::vector<std::pair<bool, Vec3>> sphereV;
};

ObjLines ReadObjLines(const std::vector<std::uint8_t>& bytes) {
  ObjLines r;
  std::string_view tok[5];
  ForEachLine(bytes, [&](std::string_view line) {
    const int n = SplitTokens(line, tok, 5);
    if (line[0] == 'f') {
      if (n == 4 || n == 5) {
        r.faces.push_back(ParseFace(tok, n, r.verts.size(), r.texUV.size()));
        r.triangles += n == 4 ? 1 : 2;
      } else if (tok[0] == "f") {
        ++r.otherFaces;
      }
    } else if (StartsWith(line, "vt")) {
      if (n > 2) {
        const double u = NumberOr0(tok[1]), v = NumberOr0(tok[2]);
        if (u > 0) r.mu = std::max(r.mu, RoundEven(1 / u));
        if (v > 0) r.mv = std::max(r.mv, RoundEven(1 / v));
        r.texUV.push_back({u, v});
      }
    } else if (tok[0] == "v") {
      Vec3 p{0, 0, 0};
      if (n == 4)
        for (int k = 0; k < 3; ++k) p[k] = NumberOr0(tok[k + 1]);
      r.verts.push_back(p);
      // "v" and a blank: a tab counts as one, as everywhere in the file.
      if (line.size() > 1 && IsBlank(line[1])) r.sphereV.emplace_back(n == 4, p);
    } else if (n > 1 && tok[0] == "mtllib") {
      r.mtlToken = std::string(RestOfLine(line, "mtllib"));
      r.hasMtl = true;
    }
  });
  return r;
}

// Why the faces do not form the I x J lattice completely ("" when they do):
// every corner within the vertices and texture coordinates, the lattice's
// count of faces, every lattice point reached by a corner.
std::string LatticeProblem(const ObjLines& r, int I, int J, bool poleForm, const std::vector<int>& found) {
  const long long cells = static_cast<long long>(I - 1) * (J - 1);
  const long long expected = poleForm ? 2LL * (I - 1) * (J - 2) : 2 * cells;
  if (r.faces.empty()) return "no faces";
  // Counted as the file counts them: quads when every face is one.
  const bool quads = r.triangles == 2LL * static_cast<long long>(r.faces.size()) && !poleForm;
  const long long want = quads ? expected / 2 : expected;
  const long long have = quads ? static_cast<long long>(r.faces.size()) : r.triangles;
  if (r.otherFaces > 0) return std::to_string(r.otherFaces) + " faces of other than 3 or 4 corners";
  if (have < want) return "face " + std::to_string(have + 1) + " of " + std::to_string(want) + " is missing";
  if (have > want)
    return std::to_string(have) + " faces, where a lattice of " + std::to_string(I) + " x " + std::to_string(J) +
           " points has " + std::to_string(want);
  const std::size_t nv = r.verts.size(), nt = r.texUV.size();
  for (std::size_t k = 0; k < r.faces.size(); ++k) {
    const ObjFace& f = r.faces[k];
    for (int c = 0; c < f.c; ++c) {
      const std::string face = "face " + std::to_string(k + 1) + " of " + std::to_string(r.faces.size());
      if (f.p[c] < 1 || static_cast<std::size_t>(f.p[c]) > nv)
        return face + " names a vertex the file does not have (it has " + std::to_string(nv) + ")";
      if (f.t[c] == -1) return face + " has no texture coordinates";
      if (f.t[c] < 1 || static_cast<std::size_t>(f.t[c]) > nt)
        return face + " names a texture coordinate the file does not have (it has " + std::to_string(nt) + ")";
    }
  }
  for (int j = 0; j < J; ++j)
    for (int i = 0; i < I; ++i) {
      if (found[static_cast<std::size_t>(i) + static_cast<std::size_t>(j) * I] >= 0) continue;
      // A sphere export's pole fans leave lattice corners unused.
      if (poleForm && (i == 0 || i == I - 1) && (j == 0 || j == J - 1)) continue;
      return "no face reaches point (" + std::to_string(i) + ", " + std::to_string(j) + ") of the " +
             std::to_string(I) + " x " + std::to_string(J) + " lattice";
    }
  return std::string();
}

// The lattice reader: every grid point takes the vertex of the first face
// corner that uses its texture coordinate. Returns why the file is no
// complete lattice, leaving the grid untouched, or "" after filling it.
std::string ReadLattice(ControlGrid& cs, const ObjLines& r, int I, int J, int type, TileLayout& layout,
                        TextureImages& images) {
  ObjTexCoords texs;
  texs.reserve(r.texUV.size());
  for (const Vec2& uv : r.texUV) texs.push_back({RoundEven(uv[0] * (I - 1)), RoundEven(uv[1] * (J - 1))});
  // A sphere export writes its pole rows as fans: one triangle per column, and
  // its pole rows of texture coordinates one short (a file cut short still
  // has them).
  const bool poleForm = r.triangles == 2LL * (I - 1) * (J - 2) ||
                        static_cast<long long>(r.texUV.size()) == 2LL * (I - 1) + static_cast<long long>(J - 2) * I;
  const std::vector<int> found =
      FindGridVertices(texs, r.faces, static_cast<int>(std::min<std::size_t>(r.verts.size(), INT32_MAX)), I, J);
  const std::string problem = LatticeProblem(r, I, J, poleForm, found);
  if (!problem.empty()) return problem;
  bool allOne = true;
  for (std::size_t k = 0; k < found.size() && allOne; ++k)
    allOne = found[k] < 0 || r.verts[found[k]] == r.verts[found[0] >= 0 ? found[0] : found[k]];
  if (allOne) return "every vertex is the same point";

  cs.columns = I;
  cs.rows = J;
  ComputeTileLayout(cs, layout, images);
  bool missI0 = false, miss0J = false, missIJ = false, miss00 = false;
  for (int j = 0; j < J; ++j)
    for (int i = 0; i < I; ++i) {
      const int v = found[static_cast<std::size_t>(i) + static_cast<std::size_t>(j) * I];
      if (v >= 0) {
        cs.P(i, j) = r.verts[v];
      } else {
        if (i == I - 1 && j == 0) missI0 = true;
        if (i == 0 && j == J - 1) miss0J = true;
        if (i == I - 1 && j == J - 1) missIJ = true;
        if (i == 0 && j == 0) miss00 = true;
      }
    }
  // The fans leave lattice corners unused; they take the pole points.
  if (missI0) cs.P(I - 1, 0) = cs.P(0, 0);
  if (miss0J) cs.P(0, J - 1) = cs.P(I - 1, J - 1);
  if (missIJ) cs.P(I - 1, J - 1) = cs.P(0, J - 1);
  if (miss00) cs.P(0, 0) = cs.P(I - 1, 0);
  // Points equal within the file's printed precision (1e-5 of the object's
  // size) count as one when the seams and poles are looked for.
  cs.stitch = DetectStitchType(cs, type, 1e-5 * ObjectSize(cs));
  CopySeams(cs, 0);
  return std::string();
}

// The sphere reader: the number of "v " lines tells the grid size; the
// vertices come as the south pole, the rings without the seam column, the
// north pole.
int ReadSphere(ControlGrid& cs, const ObjLines& r, TileLayout& layout, TextureImages& images) {
  cs.stitch = stitchSphere;
  const SphereSize* size = nullptr;
  for (const SphereSize& s : kSphereSizes)
    if (static_cast<long long>(r.sphereV.size()) == s.lines) size = &s;
  if (size == nullptr) return -1;
  cs.columns = size->I;
  cs.rows = size->J;
  const int I = size->I, J = size->J;
  ComputeTileLayout(cs, layout, images);
  int result = 0;
  long long slot = 0;
  const long long ringSlots = static_cast<long long>(I - 1) * (J - 2);
  for (const auto& [ok, p] : r.sphereV) {
    if (!ok) {
      result = -1;
      continue;
    }
    if (slot == 0) {
      for (int i = 0; i < I; ++i) cs.P(i, 0) = p;
    } else if (slot <= ringSlots) {
      const int k = static_cast<int>(1 + (slot - 1) / (I - 1));
      const int l = static_cast<int>((slot - 1) % (I - 1));
      cs.P(l, k) = p;
      if (l == 0) cs.P(I - 1, k) = p;
    } else if (slot == ringSlots + 1) {
      for (int i = 0; i < I; ++i) cs.P(i, J - 1) = p;
    }
    ++slot;
  }
  return result;
}

}  // namespace

std::string ResolveBesideFile(const std::string& folder, const std::string& name) {
  std::string n = name;
  for (char& c : n)
    if (c == '\\') c = '/';
  std::error_code ec;
  fs::path base = folder.empty() ? fs::current_path(ec) : fs::path(folder);
  if (ec || !fs::is_directory(base, ec) || ::access(base.c_str(), X_OK) != 0) return std::string();
  fs::path p(n);
  if (p.is_absolute()) return p.lexically_normal().generic_string();
  fs::path abs = fs::absolute(base, ec);
  if (ec) return std::string();
  return (abs / p).lexically_normal().generic_string();
}

namespace {

// A file name from a "mtllib" or "map_Kd" line resolved beside the file: the
// whole rest of the line, blanks and all; when no file has that name, the
// shortest part of it up to a blank that names an existing file (a line
// listing several names).
std::string ResolveBesideName(const std::string& folder, const std::string& rest) {
  const std::string whole = ResolveBesideFile(folder, rest);
  if (whole.empty() || FileExists(whole)) return whole;
  for (std::size_t blank = rest.find_first_of(" \t"); blank != std::string::npos;
       blank = rest.find_first_of(" \t", blank + 1)) {
    const std::string part = ResolveBesideFile(folder, rest.substr(0, blank));
    if (FileExists(part)) return part;
  }
  return whole;
}

}  // namespace

void FitToUnitCube(ControlGrid& cs) {
  const int I = cs.columns, J = cs.rows;
  if (I < 1 || J < 1 || I > kMaxPoints || J > kMaxPoints) return;
  Vec3 mn = cs.P(0, 0), mx = cs.P(0, 0);
  for (int i = 0; i < I; ++i)
    for (int j = 0; j < J; ++j)
      for (int k = 0; k < 3; ++k) {
        mn[k] = std::min(mn[k], cs.P(i, j)[k]);
        mx[k] = std::max(mx[k], cs.P(i, j)[k]);
      }
  // Worked in half extents so that even coordinates near the largest double
  // cannot overflow; in the normal range each result is the same double as
  //   s > 2:  c := (c + (s - (max - min)) / 2 - min) * 2 / s - 1
  //   else:   c := c - (min + max) / 2   (axes leaving [-1, 1] only)
  Vec3 half;
  for (int k = 0; k < 3; ++k) half[k] = mx[k] / 2 - mn[k] / 2;
  const double hs = std::max({half[0], half[1], half[2]});
  for (int k = 0; k < 3; ++k) {
    if (hs > 1) {
      for (int i = 0; i < I; ++i)
        for (int j = 0; j < J; ++j) {
          double& c = cs.P(i, j)[k];
          c = mx[k] != mn[k] ? ((c / 2 + (hs - half[k]) / 2) - mn[k] / 2) / (hs / 2) - 1 : 0.0;
        }
    } else if (mn[k] < -1 || mx[k] > 1) {
      const double shift = -(mn[k] / 2 + mx[k] / 2);
      for (int i = 0; i < I; ++i)
        for (int j = 0; j < J; ++j) cs.P(i, j)[k] += shift;
    }
  }
}

std::vector<int> FindGridVertices(const ObjTexCoords& texs, const ObjFaces& faces, int vertexCount, int I, int J) {
  std::vector<int> result(static_cast<std::size_t>(std::max(I, 0)) * std::max(J, 0), -1);
  // Texture entry number -> vertex of its first corner, in one pass over the faces.
  const std::size_t nt = texs.size();
  std::vector<int> first(nt + 1, -1);
  for (const ObjFace& f : faces)
    for (int k = 0; k < f.c && k < 4; ++k) {
      const long long t = f.t[k];
      if (t >= 1 && static_cast<std::size_t>(t) <= nt && first[t] < 0 && f.p[k] >= 1 && f.p[k] <= vertexCount)
        first[t] = f.p[k] - 1;
    }
  // Lattice position -> the first entry there that has a corner.
  for (std::size_t e = 1; e <= nt; ++e) {
    const Tex& x = texs[e - 1];
    if (x.i < 0 || x.i >= I || x.j < 0 || x.j >= J || first[e] < 0) continue;
    int& r = result[static_cast<std::size_t>(x.i) + static_cast<std::size_t>(x.j) * I];
    if (r < 0) r = first[e];
  }
  return result;
}

int ImportObj(ControlGrid& cs, const std::string& file, int type, std::string& mtl, TileLayout& layout,
              TextureImages& images) {
  mtl.clear();
  const std::vector<std::uint8_t> bytes = ReadFileBytes(file, kMaxObjBytes);
  if (bytes.empty()) throw ZoltError(EmptyFileMessage(file));
  return ImportObjData(cs, bytes, ExtractFilePath(file), type, mtl, layout, images, file);
}

int ImportObjData(ControlGrid& cs, const std::vector<std::uint8_t>& bytes, const std::string& folder, int type,
                  std::string& mtl, TileLayout& layout, TextureImages& images, const std::string& name) {
  mtl.clear();
  const ObjLines r = ReadObjLines(bytes);
  const std::string who = name.empty() ? std::string() : name + ": ";

  int result = 0;
  auto usable = [](int m) { return m > 3 && m <= 256 && IsPowerOfTwo(m); };
  if (usable(r.mu) && usable(r.mv)) {
    const std::string problem = ReadLattice(cs, r, r.mu + 1, r.mv + 1, type, layout, images);
    if (!problem.empty()) throw ZoltError(who + "not a sculpted prim: " + problem);
  } else {
    const bool sphereCount = std::any_of(std::begin(kSphereSizes), std::end(kSphereSizes), [&](const SphereSize& z) {
      return static_cast<long long>(r.sphereV.size()) == z.lines;
    });
    const bool allOne = sphereCount && std::all_of(r.sphereV.begin(), r.sphereV.end(), [&](const auto& v) {
      return v.first && v.second == r.sphereV.front().second;
    });
    if (allOne) throw ZoltError(who + "not a sculpted prim: every vertex is the same point");
    result = ReadSphere(cs, r, layout, images);
  }
  if (r.hasMtl) mtl = ResolveBesideName(folder, r.mtlToken);
  FitToUnitCube(cs);
  return result;
}

std::string ReadMtlTexture(const std::string& mtl) {
  if (!FileExists(mtl)) return std::string();
  const std::vector<std::uint8_t> bytes = ReadFileBytes(mtl, kMaxMtlBytes);
  std::string result;
  std::string_view tok[2];
  ForEachLine(bytes, [&](std::string_view line) {
    if (StartsWith(line, "map_Kd") && SplitTokens(line, tok, 2) > 1 && tok[0] == "map_Kd")
      result = ResolveBesideName(ExtractFilePath(mtl), std::string(RestOfLine(line, "map_Kd")));
  });
  return result;
}

}  // namespace zolt
