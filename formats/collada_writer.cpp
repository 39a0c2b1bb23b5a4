#include "collada_writer.h"

#include <algorithm>
#include <memory>

#include "auto_rename.h"
#include "error.h"
#include "file_util.h"
#include "image_pair.h"
#include "mesh_levels.h"
#include "mesh_text.h"
#include "obj_writer.h"
#include "parallel.h"
#include "save_set.h"

namespace zolt {

namespace {

// Explicit ranges rather than the library's character tests, so the result does not depend on the
// locale and bytes from 0x80 up never count as letters.
bool IsAsciiLetter(unsigned char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
bool IsAsciiDigit(unsigned char c) { return c >= '0' && c <= '9'; }

// Length of the valid UTF-8 sequence of two or more bytes starting at s[i], or 0.
std::size_t Utf8SequenceLength(const std::string& s, std::size_t i) {
  // The lead byte gives the length, its payload bits and the smallest code point that needs this
  // length. 0xC0 and 0xC1 are left out because they could only start an overlong form, and bytes
  // above 0xF4 because they would pass 0x10FFFF.
  const unsigned char c = static_cast<unsigned char>(s[i]);
  std::size_t n = 0;
  unsigned min = 0;
  unsigned cp = 0;
  if (c >= 0xC2 && c <= 0xDF) {
    n = 2;
    cp = c & 0x1F;
    min = 0x80;
  } else if (c >= 0xE0 && c <= 0xEF) {
    n = 3;
    cp = c & 0x0F;
    min = 0x800;
  } else if (c >= 0xF0 && c <= 0xF4) {
    n = 4;
    cp = c & 0x07;
    min = 0x10000;
  } else {
    return 0;
  }
  // A sequence cut off by the end of the string is invalid, and this test also keeps the loop
  // below from reading past it.
  if (i + n > s.size()) return 0;
  for (std::size_t k = 1; k < n; ++k) {
    const unsigned char d = static_cast<unsigned char>(s[i + k]);
    if ((d & 0xC0) != 0x80) return 0;
    // Each continuation byte adds six bits. E2 82 AC starts with 2, becomes 0x82, then 0x20AC,
    // which is at least 0x800, so the result is 3.
    cp = (cp << 6) | (d & 0x3F);
  }
  // Rejects what the byte ranges alone let through: overlong forms (E0 80 80 gives 0, below
  // 0x800), values past the Unicode limit (F4 90 80 80 gives 0x110000) and surrogates (ED A0 80
  // gives 0xD800).
  if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return 0;
  return n;
}

void AppendLine(std::string& out, const std::string& line) {
  out += line;
  out += kCrLf;
}

}  // namespace

// Works on bytes, not characters: "my house.v2.dae" loses its last extension and becomes
// "my_house_v2". Different names can give the same id, so callers that need distinct ids must
// check for clashes themselves.
std::string ColladaId(const std::string& fileName) {
  const std::string base = RemoveFileExt(ExtractFileName(fileName));
  std::string id;
  id.reserve(base.size() + 1);
  for (std::size_t i = 0; i < base.size();) {
    const unsigned char c = static_cast<unsigned char>(base[i]);
    if (IsAsciiLetter(c) || IsAsciiDigit(c) || c == '_' || c == '-') {
      id += static_cast<char>(c);
      ++i;
    } else {
      // "." and " " become "_" like every other character an id cannot carry;
      // a multi-byte character becomes a single "_".
      id += '_';
      // A byte that starts no valid sequence is skipped alone and gets its own "_", so the loop
      // advances on malformed names too.
      const std::size_t n = c >= 0x80 ? Utf8SequenceLength(base, i) : 0;
      i += n > 0 ? n : 1;
    }
  }
  // The empty test comes first because id[0] is read after it. "2house" becomes "_2house", and an
  // empty base name becomes "_".
  if (id.empty() || !(IsAsciiLetter(static_cast<unsigned char>(id[0])) || id[0] == '_')) id.insert(0, "_");
  return id;
}

// One pass over the input, so the "&" of an entity just written is not escaped again. Text that is
// already escaped would be: "&lt;" turns into "&amp;lt;". Call it exactly once per value.
std::string XmlEscape(const std::string& text) {
  std::string out;
  out.reserve(text.size());
  for (char c : text) {
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      case '\'': out += "&apos;"; break;
      default: out += c;
    }
  }
  return out;
}

std::string ColladaTextureRef(const std::string& documentFile, const std::string& textureFile) {
  const std::string rel = ExtractRelativePath(ExtractFilePath(documentFile), textureFile);
  // Characters allowed in a URI path, plus valid UTF-8 characters beyond ASCII
  // (an IRI); everything else, ":" included, is %-escaped.
  static const std::string kKeep = "-._~!$&'()*+,;=@/";
  static const char* kHex = "0123456789ABCDEF";
  std::string out;
  for (std::size_t i = 0; i < rel.size();) {
    const unsigned char c = static_cast<unsigned char>(rel[i]);
    // "%" is not in the kept set, so a literal percent sign in a file name becomes "%25" and
    // cannot be taken for an escape. A ":" is escaped because it could make the start of the path
    // read as a URI scheme.
    if (IsAsciiLetter(c) || IsAsciiDigit(c) || kKeep.find(static_cast<char>(c)) != std::string::npos) {
      out += static_cast<char>(c);
      ++i;
      continue;
    }
    const std::size_t n = c >= 0x80 ? Utf8SequenceLength(rel, i) : 0;
    if (n > 0) {
      out.append(rel, i, n);
      i += n;
      continue;
    }
    // Reached by ASCII characters outside the kept set and by bytes that are not valid UTF-8, one
    // byte at a time: a space (0x20) gives "%20".
    out += '%';
    out += kHex[c >> 4];
    out += kHex[c & 15];
    ++i;
  }
  return out;
}

std::string ColladaTimeStamp(std::time_t t) {
  std::tm tm{};
  localtime_r(&t, &tm);
  char buf[64];
  // tm_year counts from 1900 and tm_mon from 0, hence the two additions. The text carries no zone
  // mark.
  std::snprintf(buf, sizeof buf, "%04d-%02d-%02dT%02d:%02d:%02d", tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday,
                tm.tm_hour, tm.tm_min, tm.tm_sec);
  return buf;
}

namespace {

// Appends put(text, k) for k = 0 .. count - 1 to out, in that order; a long
// list in pieces made side by side on `threads` threads, then joined.
template <class Put>
void AppendItems(std::string& out, std::size_t count, int threads, Put&& put) {
  constexpr std::size_t kPiece = 8192;  // items
  const std::size_t pieces = (count + kPiece - 1) / kPiece;
  if (threads <= 1 || pieces <= 1) {
    for (std::size_t k = 0; k < count; ++k) put(out, k);
    return;
  }
  std::vector<std::string> text(pieces);
  ParallelFor(static_cast<int>(pieces), threads, [&](int piece) {
    const std::size_t begin = static_cast<std::size_t>(piece) * kPiece, end = std::min(count, begin + kPiece);
    for (std::size_t k = begin; k < end; ++k) put(text[static_cast<std::size_t>(piece)], k);
  });
  for (const std::string& t : text) out += t;
}

}  // namespace

void AppendColladaDocument(std::string& out, const std::string& stem, const std::string& documentFile,
                           const std::string& textureFile, LodMesh& mesh, double scaleSetting,
                           const std::string& timeStamp, int threads) {
  threads = std::max(1, threads);
  // Ids. The node id must not clash with the scene's id, nor with the image's.
  std::string N = ColladaId(stem);
  if (N == "Scene") N += "_";
  const std::string G = N + "-Mesh";
  const std::string M = N + "-Material";
  const bool tex = !textureFile.empty();
  std::string X, R;
  if (tex) {
    X = ColladaId(textureFile);
    if (X + "-img" == N) X += "_";
    R = ColladaTextureRef(documentFile, textureFile);
  }
  const std::string n = XmlEscape(N), g = XmlEscape(G), m = XmlEscape(M), x = XmlEscape(X), r = XmlEscape(R);

  // Numbering of the entries in use.
  int nv = 0, nn = 0, nt = 0, t = 0;
  for (MeshVertex& v : mesh.vertices)
    if (v.isUse) v.p = nv++;
  for (MeshNormal& v : mesh.normals)
    if (v.isUse) v.p = nn++;
  for (MeshTexCoord& v : mesh.texCoords)
    if (v.isUse) v.p = nt++;
  for (const MeshFace& f : mesh.triangles) t += f.isUse;

  const std::string s = FormatFixed(scaleSetting * 127.5 / 255, 5);
  const std::string scale = s + " " + s + " " + s;
  auto num = [](long long v) { return std::to_string(v); };

  out.reserve(out.size() + static_cast<std::size_t>(nv + nn) * 28 + static_cast<std::size_t>(nt) * 18 +
              static_cast<std::size_t>(t) * 60 + 8192);
  out += "\xEF\xBB\xBF";
  auto L = [&out](const std::string& line) { AppendLine(out, line); };
  L("<?xml version=\"1.0\" encoding=\"utf-8\"?>");
  L(std::string("<COLLADA  xmlns=\"") + kColladaNamespace + "\" version=\"1.4.0\">");
  L("<asset>");
  L("  <contributor>");
  L("    <author></author>");
  L("    <authoring_tool>TORVA PROJECT ZOLT</authoring_tool>");
  L("  </contributor>");
  L("  <created>" + timeStamp + "</created>");
  L("  <modified>" + timeStamp + "</modified>");
  L("  <up_axis>Z_UP</up_axis>");
  L("</asset>");
  L("<library_effects>");
  L("  <effect id=\"" + m + "-fx\">");
  L("    <profile_COMMON>");
  if (tex) {
    L("      <newparam sid=\"" + x + "-surface\">");
    L("        <surface type=\"2D\">");
    L("          <init_from>" + x + "-img</init_from>");
    L("          <format>A8R8G8B8</format>");
    L("        </surface>");
    L("      </newparam>");
    L("      <newparam sid=\"" + x + "-sampler\">");
    L("        <sampler2D>");
    L("          <source>" + x + "-surface</source>");
    L("          <minfilter>LINEAR_MIPMAP_LINEAR</minfilter>");
    L("          <magfilter>LINEAR</magfilter>");
    L("        </sampler2D>");
    L("      </newparam>");
  }
  L("      <technique sid=\"TORVA_PROJECT\">");
  L("        <phong>");
  L("          <emission><color>0.0 0.0 0.0 1.0</color></emission>");
  L("          <ambient><color>1.0 1.0 1.0 1.0</color></ambient>");
  if (tex) {
    L("          <diffuse>");
    L("             <texture texcoord=\"" + x + "-ch\" texture=\"" + x + "-sampler\"/>");
    L("          </diffuse>");
  } else {
    L("          <diffuse><color>1.0 1.0 1.0 1.0</color></diffuse>");
  }
  L("          <specular><color>1.0 1.0 1.0 1.0</color></specular>");
  L("          <shininess><float>1.0</float></shininess>");
  L("        </phong>");
  L("      </technique>");
  L("    </profile_COMMON>");
  L("  </effect>");
  L("</library_effects>");
  if (tex) {
    L("<library_images>");
    L("  <image id=\"" + x + "-img\" name=\"" + x + "-img\">");
    L("    <init_from>" + r + "</init_from>");
    L("  </image>");
    L("</library_images>");
  }
  L("<library_materials>");
  L("  <material id=\"" + m + "\">");
  L("    <instance_effect url=\"#" + m + "-fx\"/>");
  L("  </material>");
  L("</library_materials>");
  L("<library_geometries>");
  L("  <geometry id=\"" + g + "\">");
  L("    <mesh>");
  // One source; values(out) appends its numbers.
  auto source = [&](const std::string& name, auto values, int count, int stride,
                    std::initializer_list<const char*> params) {
    L("      <source id=\"" + g + "-" + name + "\">");
    out += "        <float_array id=\"" + g + "-" + name + "-array\" count=\"" +
           num(static_cast<long long>(count) * stride) + "\">";
    values();
    L("</float_array>");
    L("        <technique_common>");
    L("          <accessor count=\"" + num(count) + "\" source=\"#" + g + "-" + name + "-array\" stride=\"" +
      num(stride) + "\">");
    for (const char* p : params) L(std::string("            <param name=\"") + p + "\" type=\"float\"/>");
    L("          </accessor>");
    L("        </technique_common>");
    L("      </source>");
  };
  source("positions", [&] {
    AppendItems(out, mesh.vertices.size(), threads, [&](std::string& o, std::size_t k) {
      if (mesh.vertices[k].isUse) AppendFixedList(o, mesh.vertices[k].v.data(), 3, 5);
    });
  }, nv, 3, {"X", "Y", "Z"});
  source("normals", [&] {
    AppendItems(out, mesh.normals.size(), threads, [&](std::string& o, std::size_t k) {
      if (mesh.normals[k].isUse) AppendFixedList(o, mesh.normals[k].n.data(), 3, 5);
    });
  }, nn, 3, {"X", "Y", "Z"});
  source("map", [&] {
    AppendItems(out, mesh.texCoords.size(), threads, [&](std::string& o, std::size_t k) {
      if (mesh.texCoords[k].isUse) AppendFixedList(o, mesh.texCoords[k].t.data(), 2, 5);
    });
  }, nt, 2, {"U", "V"});
  L("      <vertices id=\"" + g + "-vertices\">");
  L("        <input semantic=\"POSITION\" source=\"#" + g + "-positions\"/>");
  L("      </vertices>");
  L("      <triangles count=\"" + num(t) + "\" material=\"" + m + "\">");
  L("        <input offset=\"0\" semantic=\"VERTEX\" source=\"#" + g + "-vertices\"/>");
  L("        <input offset=\"1\" semantic=\"NORMAL\" source=\"#" + g + "-normals\"/>");
  L("        <input offset=\"2\" semantic=\"TEXCOORD\" source=\"#" + g + "-map\"/>");
  out += "        <p>";
  AppendItems(out, mesh.triangles.size(), threads, [&](std::string& o, std::size_t i) {
    const MeshFace& f = mesh.triangles[i];
    if (!f.isUse) return;
    for (int k = 0; k < 3; ++k) {
      o += ' ';
      AppendInt(o, mesh.vertices[f.vp[k]].p);
      o += ' ';
      AppendInt(o, mesh.normals[f.np[k]].p);
      o += ' ';
      AppendInt(o, mesh.texCoords[f.tp[k]].p);
    }
  });
  L("</p>");
  L("      </triangles>");
  L("    </mesh>");
  L("  </geometry>");
  L("</library_geometries>");
  L("<library_visual_scenes>");
  L("  <visual_scene id=\"Scene\">");
  L("    <node id=\"" + n + "\">");
  L("      <scale>" + scale + "</scale>");
  L("      <instance_geometry url=\"#" + g + "\">");
  L("        <bind_material>");
  L("          <technique_common>");
  L("            <instance_material symbol=\"" + m + "\" target=\"#" + m + "\">");
  if (tex)
    L("              <bind_vertex_input input_semantic=\"TEXCOORD\" input_set=\"1\" semantic=\"" + x + "-ch\"/>");
  L("            </instance_material>");
  L("          </technique_common>");
  L("        </bind_material>");
  L("      </instance_geometry>");
  L("    </node>");
  L("  </visual_scene>");
  L("</library_visual_scenes>");
  L("<scene>");
  L("  <instance_visual_scene url=\"#Scene\"/>");
  L("</scene>");
  L("</COLLADA>");
}

namespace {

// Writes the documents of a grid (and the OBJ beside them) into the set under
// the planned names: the levels (or the single document), then the OBJ and
// its material when "Save OBJ2", then the physics document. A level whose
// mesh has no triangle is left out and named in the report's skipped files;
// when no level has one, nothing is written. The report takes the Second
// Life figures of the levels.
void AddColladaDocuments(Document& doc, const ControlGrid& grid, const std::string& documentFile,
                         const std::vector<std::string>& names, const std::string& textureFile, FileSet& set,
                         SaveReport& report) {
  const Settings& s = doc.settings;
  LodMesh mesh;
  std::string text;  // one text buffer for every document, the writer's
  const std::string stem = RemoveFileExt(documentFile);
  const std::string timeStamp = ColladaTimeStamp(std::time(nullptr));
  std::size_t n = 0;
  std::vector<std::string> skipped;
  int levelsWritten = 0;
  std::array<LodMesh, 4> kept;  // the lower levels, as the writer gets them
  LodMesh box;
  // The levels, with the uploader's figures of each worked out beside as
  // soon as it is made, for the estimate.
  LevelOptions options = LevelOptionsFor(doc);
  options.figuresFaceVertexLimit = kSlFaceVertexLimit;
  LevelBuilder builder(grid, options);
  // Room for the full-detail mesh and its text from the start.
  const std::size_t points = static_cast<std::size_t>(std::clamp(grid.columns, 1, kMaxPoints)) *
                             static_cast<std::size_t>(std::clamp(grid.rows, 1, kMaxPoints));
  text.reserve(points * 380);
  // Each document's text is made and written on the writer's thread, in the
  // order of the names, while the next level is built. The text numbers the
  // entries of the mesh it is given (their field p, which nothing else reads);
  // the calling thread leaves that mesh's entries as they are until the
  // writer has finished.
  SerialWorker writer;
  auto addDocument = [&](LodMesh& m, bool level) {
    const std::string* file = &names.at(n++);
    if (CountInUse(m).triangles == 0) {
      skipped.push_back(*file);
      return;
    }
    writer.Post([&, mesh = &m, file] {
      text.clear();
      AppendColladaDocument(text, stem, *file, textureFile, *mesh, s.Scale, timeStamp, WorkerCount(doc.workerThreads));
      set.Add(*file, text);
    });
    levelsWritten += level;
  };
  for (int level = s.SaveLOD ? 0 : 3; level < 4; ++level) {
    builder.Build(level, mesh);
    if (level < 3) {
      kept[level] = mesh;
      addDocument(kept[level], true);
    } else {
      addDocument(mesh, true);
    }
  }
  if (levelsWritten == 0) {
    std::string lines;
    for (const std::string& f : skipped) lines += "\"" + f + "\" is not written: its mesh has no triangles.\n";
    throw ZoltError(lines + "Nothing was written: no level of detail has a triangle.");
  }
  // Every corner normal of the box averages all faces at its vertex.
  if (s.SaveCubePhisics) BuildPhysicsMesh(grid, box, 180.0);
  SlReportOf(doc, builder, s.SaveLOD, s.SaveCubePhisics ? &box : nullptr, "Material").AddTo(report);
  // The arrays still hold the full-detail mesh.
  if (s.SaveOBJ2) {
    const std::string* obj = &names.at(n++);
    const std::string* mtl = &names.at(n++);
    writer.Post([&, obj, mtl] {
      text.clear();
      AppendObjMeshText(text, mesh, ExtractFileName(*mtl));
      set.Add(*obj, text);
      set.Add(*mtl, ObjBesideDaeMaterialText(*mtl, textureFile));
    });
  }
  if (s.SaveCubePhisics) addDocument(box, false);
  writer.Finish();
  ClearLodMesh(mesh);
  report.skipped = std::move(skipped);
}

}  // namespace

SaveReport SaveCollada(Document& doc, const ControlGrid& grid, std::string& documentFile, const std::vector<std::string>& inputs) {
  const SavePlan plan = PlanSave(doc, SaveKind::Collada, documentFile, inputs);
  const std::vector<std::string>& names = plan.names;
  const std::string document = NumberedName(documentFile, plan.number);
  const std::string& texture = names.at(0);
  // The texture is encoded on other threads while the documents are written;
  // it joins the set last and is listed first, as it was planned.
  std::future<std::vector<std::uint8_t>> encoded =
      EncodeImagePairAsync(texture, doc.images.TextureBitmap, nullptr, doc.workerThreads);
  FileSet set(&doc.fileFaults);
  SaveReport report;
  AddColladaDocuments(doc, grid, document, std::vector<std::string>(names.begin() + 1, names.end()), texture, set,
                      report);
  set.Add(texture, encoded.get());
  CommitSet(set, report, plan.renamed);
  std::rotate(report.written.begin(), report.written.end() - 1, report.written.end());
  documentFile = document;
  return report;
}

// Blanks in the folder part stay, since changing them would point to another folder: "/my
// files/old house.obj" gives "/my files/old_house.dae".
std::string ColladaDocumentName(const std::string& chosenName) {
  std::string name = ExtractFileName(chosenName);
  for (char& c : name)
    if (c == ' ') c = '_';
  return ChangeFileExt(ExtractFilePath(chosenName) + name, ".dae");
}

}  // namespace zolt
