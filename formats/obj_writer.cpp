/*
 * Turns a control grid or a level mesh into Wavefront OBJ text, and saves the grid with its
 * material and picture. The grid path computes vertex and texture numbers by formula, so the order
 * of writing points and those formulas must change together. The mesh path stores a number in each
 * used entry and looks it up for the faces. A save plans its names first, encodes the picture
 * while the text is built, and commits the three files last.
 */
#include "obj_writer.h"

#include "auto_rename.h"
#include "save_set.h"
#include "file_util.h"
#include "image_pair.h"
#include "mesh_text.h"

namespace zolt {

namespace {

void AppendFaceCorner(std::string& out, long long v, long long t) {
  out += ' ';
  AppendInt(out, v);
  out += '/';
  AppendInt(out, t);
  out += '/';
}

// One "f" line of three (vertex, texture) pairs, each pair followed by "/".
void AppendFace(std::string& out, long long v1, long long t1, long long v2, long long t2, long long v3, long long t3) {
  out += 'f';
  AppendFaceCorner(out, v1, t1);
  AppendFaceCorner(out, v2, t2);
  AppendFaceCorner(out, v3, t3);
  out += kCrLf;
}

void AppendVertex(std::string& out, const Vec3& p) {
  out += 'v';
  AppendFixedList(out, p.data(), 3, 8);
  out += kCrLf;
}

void AppendTexture(std::string& out, double u, double v) {
  const double t[2] = {1 - (1 - u), 1 - (1 - v)};
  out += "vt";
  AppendFixedList(out, t, 2, 8);
  out += kCrLf;
}

}  // namespace

std::string ObjGridText(const ControlGrid& grid, const std::string& mtlName) {
  const long long I = grid.columns, J = grid.rows;
  std::string out;
  // With one column c would be zero, and both kn and the texture coordinates divide by it. A
  // refused grid gives an empty string, without even the opening lines.
  if (I < 2 || J < 2 || I > kMaxPoints || J > kMaxPoints) return out;
  const long long c = I - 1;
  out.reserve(static_cast<std::size_t>(I * J) * 120);
  out += "# Exported from MESKIN Series\r\n";
  out += "mtllib " + mtlName + kCrLf;
  out += "o PELTA_TORVA\r\n";
  auto countLine = [&out](const char* head, long long v, long long f) {
    out += head;
    AppendInt(out, v);
    out += " vertices, ";
    AppendInt(out, f);
    out += " faces\r\n";
  };
  // The material name has to match the newmtl line ExportObj writes, or the faces lose their
  // texture.
  auto header = [&out]() { out += "g PELTA_default\r\nusemtl pelta\r\n"; };
  // Next column around the ring: with c = 4, column 3 leads back to 0. Texture numbers use k + 1
  // unwrapped, so the seam has both u = 0 and u = 1.
  auto kn = [c](long long k) { return (k + 1) % c; };

  switch (grid.stitch) {
    case stitchSphere: {
      // South pole, rings 1 .. J-2 without the seam column, north pole.
      //   texture: the south row without its last column, the rings with it,
      //   the north row without its first column.
      const long long rings = J - 2;
      // Each pole has a fan of c triangles, each band between rings 2 * c. For I = 5, J = 4: c =
      // 4, rings = 2, so 10 vertices and 4 + 8 + 4 = 16 faces.
      countLine("# ", c * rings + 2, 2 * c * rings);
      header();
      auto V = [c](long long r, long long i) { return 2 + (r - 1) * c + i; };
      const long long vSouth = 1, vNorth = c * rings + 2;
      // The south row has c texture entries, so ring 1 starts at c + 1 = I. With I = 5, J = 4 the
      // south row takes 1 to 4, the rings 5 to 14 and the north row 15 to 18.
      auto T = [I](long long m, long long i) { return I * m + i; };
      auto Ts = [](long long i) { return i + 1; };
      auto Tn = [c, I, rings](long long o) { return c + rings * I + o; };
      AppendVertex(out, grid.P(0, 0));
      for (long long r = 1; r <= rings; ++r)
        for (long long i = 0; i < c; ++i) AppendVertex(out, grid.P(static_cast<int>(i), static_cast<int>(r)));
      AppendVertex(out, grid.P(static_cast<int>(I - 1), static_cast<int>(J - 1)));
      for (long long i = 0; i < c; ++i) AppendTexture(out, static_cast<double>(i) / c, 0);
      for (long long m = 1; m <= rings; ++m)
        for (long long i = 0; i < I; ++i)
          AppendTexture(out, static_cast<double>(i) / c, static_cast<double>(m) / (J - 1));
      for (long long o = 1; o <= c; ++o) AppendTexture(out, static_cast<double>(o) / c, 1);
      if (rings < 1) break;
      // At a pole one triangle of each cell collapses. The south fan keeps the cell's second
      // triangle, the north fan its first, with the corner order of the bands between, so the
      // faces turn the same way throughout.
      for (long long k = 0; k < c; ++k)
        AppendFace(out, vSouth, Ts(k), V(1, kn(k)), T(1, k + 1), V(1, k), T(1, k));
      for (long long r = 1; r <= J - 3; ++r)
        for (long long k = 0; k < c; ++k) {
          AppendFace(out, V(r, k), T(r, k), V(r, kn(k)), T(r, k + 1), V(r + 1, kn(k)), T(r + 1, k + 1));
          AppendFace(out, V(r, k), T(r, k), V(r + 1, kn(k)), T(r + 1, k + 1), V(r + 1, k), T(r + 1, k));
        }
      for (long long k = 0; k < c; ++k)
        AppendFace(out, V(rings, k), T(rings, k), V(rings, kn(k)), T(rings, k + 1), vNorth, Tn(k + 1));
      break;
    }
    case stitchTorus:
    case stitchCylinder: {
      // Columns 0 .. I-2 (the seam column is column 0 again); the torus also
      // leaves out the last row, which repeats row 0.
      const bool torus = grid.stitch == stitchTorus;
      const long long rows = torus ? J - 1 : J;
      countLine("#", c * rows, 2 * c * (J - 1));
      header();
      auto V = [c](long long j, long long i) { return 1 + j * c + i; };
      auto T = [I](long long j, long long i) { return 1 + j * I + i; };
      for (long long j = 0; j < rows; ++j)
        for (long long i = 0; i < c; ++i) AppendVertex(out, grid.P(static_cast<int>(i), static_cast<int>(j)));
      for (long long j = 0; j < J; ++j)
        for (long long i = 0; i < I; ++i)
          AppendTexture(out, static_cast<double>(i) / c, static_cast<double>(j) / (J - 1));
      for (long long l = 0; l <= J - 2; ++l) {
        // The torus joins its last band to vertex row 0: with J = 4, l = 2 gives o = 3 % 3 = 0.
        // The texture row stays l + 1 = 3, so v reaches 1 there.
        const long long o = torus ? (l + 1) % (J - 1) : l + 1;
        for (long long k = 0; k < c; ++k) {
          AppendFace(out, V(l, k), T(l, k), V(l, kn(k)), T(l, k + 1), V(o, kn(k)), T(l + 1, k + 1));
          AppendFace(out, V(l, k), T(l, k), V(o, kn(k)), T(l + 1, k + 1), V(o, k), T(l + 1, k));
        }
      }
      break;
    }
    case stitchPlane: {
      countLine("#", I * J, 2 * c * (J - 1));
      header();
      // Vertices and texture entries are written in the same order, so one formula numbers both
      // halves of a corner.
      auto V = [I](long long j, long long i) { return 1 + j * I + i; };
      for (long long j = 0; j < J; ++j)
        for (long long i = 0; i < I; ++i) AppendVertex(out, grid.P(static_cast<int>(i), static_cast<int>(j)));
      for (long long j = 0; j < J; ++j)
        for (long long i = 0; i < I; ++i)
          AppendTexture(out, static_cast<double>(i) / c, static_cast<double>(j) / (J - 1));
      for (long long l = 0; l <= J - 2; ++l)
        for (long long k = 0; k < c; ++k) {
          AppendFace(out, V(l, k), V(l, k), V(l, k + 1), V(l, k + 1), V(l + 1, k + 1), V(l + 1, k + 1));
          AppendFace(out, V(l, k), V(l, k), V(l + 1, k + 1), V(l + 1, k + 1), V(l + 1, k), V(l + 1, k));
        }
      break;
    }
  }
  return out;
}

SaveReport ExportObj(Document& doc, const ControlGrid& grid, std::string& fileName, const std::vector<std::string>& inputs) {
  // ".obj" is added before the names are made so that a dot in the stem stays.
  const SavePlan plan = PlanSave(doc, SaveKind::Obj, RemoveFileExt(fileName) + ".obj", inputs);
  const std::vector<std::string>& names = plan.names;
  const std::string& obj = names.at(0);
  const std::string& mtl = names.at(1);
  const std::string& picture = names.at(2);
  // The clean copy of the texture where the document keeps one (the
  // window), else the texture itself (a conversion paints it once and keeps
  // no copy). The picture is encoded on other threads while the text is
  // written here.
  const TextureImages& im = doc.images;
  // The colour copy alone decides for both pictures, so colour and alpha come from the same pair.
  const bool copy = !im.TextureCopy.Empty();
  const Bitmap& colour = copy ? im.TextureCopy : im.TextureBitmap;
  const Bitmap8& alpha = copy ? im.TextureCopyAlpha : im.TextureAlpha;
  std::future<std::vector<std::uint8_t>> encoded = EncodeImagePairAsync(picture, colour, &alpha, doc.workerThreads);
  FileSet set(&doc.fileFaults);
  {
    // The text is dropped as soon as it is on the disk.
    const std::string text = ObjGridText(grid, ExtractFileName(mtl));
    set.Add(obj, text);
  }
  set.Add(mtl, std::string("newmtl pelta\r\nmap_Kd ") + ExtractFileName(picture) + kCrLf);
  // get() waits for the encoder and rethrows what it threw, which ends the save before CommitSet.
  set.Add(picture, encoded.get());
  SaveReport report;
  CommitSet(set, report, plan.renamed);
  // Assigned after the commit, so when that throws the caller's fileName still holds the chosen
  // name.
  fileName = obj;
  return report;
}

std::string ObjBesideDaeMaterialText(const std::string& materialFile, const std::string& textureFile) {
  std::string text = "newmtl pelta\r\n";
  if (!textureFile.empty())
    text += "map_Kd " + ExtractRelativePath(ExtractFilePath(materialFile), textureFile) + kCrLf;
  return text;
}

void AppendObjMeshText(std::string& out, LodMesh& mesh, const std::string& mtlName) {
  int nv = 0, nt = 0, nn = 0, t = 0;
  // OBJ counts v, vt and vn separately, hence three counters. Used entries are numbered without
  // gaps: used, unused, used gives 1, none, 2. An unused entry keeps its old p, so a used face
  // must refer to used entries only.
  for (MeshVertex& v : mesh.vertices)
    if (v.isUse) v.p = ++nv;
  for (const MeshFace& f : mesh.triangles) t += f.isUse;
  for (MeshTexCoord& v : mesh.texCoords)
    if (v.isUse) v.p = ++nt;
  for (MeshNormal& v : mesh.normals)
    if (v.isUse) v.p = ++nn;

  out.reserve(out.size() + static_cast<std::size_t>(nv + nt + nn) * 32 + static_cast<std::size_t>(t) * 50 + 256);
  out += "# Exported from ZOLT\r\n";
  out += "mtllib " + mtlName + kCrLf;
  out += "o ZOLT_TORVA\r\n";
  out += '#';
  AppendInt(out, nv);
  out += " vertices, ";
  AppendInt(out, t);
  out += " faces\r\n";
  // The lines must follow the order of the numbering loops above, since a face finds its points by
  // position.
  for (const MeshVertex& v : mesh.vertices)
    if (v.isUse) {
      out += "v ";
      AppendFixedList(out, v.v.data(), 3, 5);
      out += kCrLf;
    }
  for (const MeshTexCoord& v : mesh.texCoords)
    if (v.isUse) {
      out += "vt ";
      AppendFixedList(out, v.t.data(), 2, 5);
      out += kCrLf;
    }
  for (const MeshNormal& v : mesh.normals)
    if (v.isUse) {
      out += "vn ";
      AppendFixedList(out, v.n.data(), 3, 5);
      out += kCrLf;
    }
  for (const MeshFace& f : mesh.triangles) {
    if (!f.isUse) continue;
    out += 'f';
    for (int k = 0; k < 3; ++k) {
      out += ' ';
      AppendInt(out, mesh.vertices[f.vp[k]].p);
      out += '/';
      AppendInt(out, mesh.texCoords[f.tp[k]].p);
      out += '/';
      AppendInt(out, mesh.normals[f.np[k]].p);
    }
    out += kCrLf;
  }
}

}  // namespace zolt
