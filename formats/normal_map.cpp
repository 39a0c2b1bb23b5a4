/*
 * Bakes a fine grid surface, with extra relief from a picture where one fits, into a tangent-space
 * normal map for a triangle mesh. A level mesh becomes indexed arrays, each vertex gets a tangent
 * and handedness, and the triangles are rasterised in texture space; at each pixel the world
 * normal of the detailed surface is turned into the mesh's own basis. Rows are baked in bands that
 * may run at once: a band writes only its own rows and its own list of uncovered pixels. Filling
 * in from neighbours reads across bands, so it follows the parallel part. The saving function at
 * the end drives the whole chain and writes the PNG.
 */
#include "normal_map.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>

#include "error.h"
#include "file_set.h"
#include "file_util.h"
#include "mesh_levels.h"
#include "parallel.h"
#include "png_codec.h"
#include "save_set.h"

namespace zolt {

namespace {

using F3 = std::array<double, 3>;

F3 Sub(const F3& a, const F3& b) { return {a[0] - b[0], a[1] - b[1], a[2] - b[2]}; }
F3 Add(const F3& a, const F3& b) { return {a[0] + b[0], a[1] + b[1], a[2] + b[2]}; }
F3 Mul(const F3& a, double s) { return {a[0] * s, a[1] * s, a[2] * s}; }
double Dot(const F3& a, const F3& b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }
double Len(const F3& a) { return std::sqrt(Dot(a, a)); }
// a / |a|, or zero for a zero (or not finite) vector.
F3 Unit(const F3& a) {
  const double l = Len(a);
  // The lower bound keeps 1 / l finite. Callers recognise a failed normalisation by a result of
  // length zero, so the zero vector must stay exact.
  return l > 1e-300 && std::isfinite(l) ? Mul(a, 1 / l) : F3{0, 0, 0};
}
F3 At3(const std::vector<float>& v, std::size_t k) {
  return {double(v[3 * k]), double(v[3 * k + 1]), double(v[3 * k + 2])};
}
F3 Of(const Vec3& v) { return {v[0], v[1], v[2]}; }

// Any unit vector perpendicular to the unit vector n.
F3 Perpendicular(const F3& n) {
  // Starts from the x axis unless n lies close to it, so that removing the part along n leaves a
  // vector well away from zero: with |n[0]| below 0.9 its length is at least about 0.43. For n =
  // (0, 0, 1) the result is (1, 0, 0).
  const F3 axis = std::fabs(n[0]) < 0.9 ? F3{1, 0, 0} : F3{0, 1, 0};
  const F3 t = Unit(Sub(axis, Mul(n, Dot(n, axis))));
  return Len(t) > 0 ? t : F3{1, 0, 0};
}

// BakeMeshOf uses this to decide whether to fall back to another normal; a NaN or infinite length
// counts as not unit.
bool IsUnit(const Vec3& n) {
  const double len = Vec3Length(n);
  return std::isfinite(len) && std::fabs(len - 1) < 1e-6;
}


// The texel for a normal that equals the mesh's own, (0, 0, 1): 0 * 127.5 + 128 gives 128, and 1 *
// 127.5 + 128 = 255.5 is cut to 255.
constexpr std::uint8_t kFlat[3] = {128, 128, 255};
// Rows per unit of parallel work, and also the height of the bins the triangles are sorted into.
constexpr int kBandRows = 16;
// Passes of the rim fill; each one moves outwards by one pixel.
constexpr int kDilatePixels = 4;
constexpr float kHuge = 3.0e38f;  // below it a squared length is finite

// The height picture at pixel (x, y), clamped to its edges: the heights, or
// the picture's brightness at the pixel under (x, y).
class HeightPicture {
 public:
  // Keeps a reference to d, which must outlive this object. The lookup tables are built only when
  // values come from the picture, and Value takes an empty srcX_ as the sign to read the heights
  // instead.
  explicit HeightPicture(const DetailSurface& d) : d_(d) {
    if (!d.heights.empty() || d.picture == nullptr) return;
    const int pw = d.picture->Width(), ph = d.picture->Height();
    srcX_.resize(std::size_t(d.width));
    // Takes the picture's pixel under the centre of each column. With 8 picture columns over a
    // width of 4, x = 1 gives 3 * 8 / 8 = 3. The result stays below pw because 2x + 1 is less than
    // twice the width.
    for (int x = 0; x < d.width; ++x)
      srcX_[x] = int((std::int64_t(2 * x + 1) * pw) / (2 * std::int64_t(d.width)));
    srcY_.resize(std::size_t(d.height));
    for (int y = 0; y < d.height; ++y)
      srcY_[y] = int((std::int64_t(2 * y + 1) * ph) / (2 * std::int64_t(d.height)));
  }
  // Value, At and Sample need this to be true. Heights of the wrong size count as no picture at
  // all; they do not fall back to the bitmap.
  bool Present() const {
    return d_.width > 0 && d_.height > 0 &&
           (d_.heights.size() == std::size_t(d_.width) * d_.height ||
            (d_.heights.empty() && d_.picture != nullptr && !d_.picture->Empty()));
  }
  // (x, y) inside the picture.
  float Value(int x, int y) const {
    if (srcX_.empty()) return d_.heights[static_cast<std::size_t>(y) * d_.width + x];
    const std::uint8_t* p = d_.picture->Pixel(srcX_[x], srcY_[y]);
    // The bytes of a pixel run blue, green, red, so the weight for red goes with p[2]. The
    // brightness runs from 0 to 255.
    return 0.299f * p[2] + 0.587f * p[1] + 0.114f * p[0];
  }
  double At(int x, int y) const { return Value(std::clamp(x, 0, d_.width - 1), std::clamp(y, 0, d_.height - 1)); }
  // Bilinear at texture coordinate (u, v).
  double Sample(double u, double v) const {
    // Pixel centres lie at halves, and v grows upwards while rows grow downwards. With a width of
    // 4, u = 0.5 gives fx = 1.5, an even mix of columns 1 and 2; u = 0 gives -0.5, where At clamps
    // column -1 to 0 and the edge value results.
    const double fx = u * d_.width - 0.5, fy = (1 - v) * d_.height - 0.5;
    const int x0 = int(std::floor(fx)), y0 = int(std::floor(fy));
    const double ax = fx - x0, ay = fy - y0;
    return (At(x0, y0) * (1 - ax) + At(x0 + 1, y0) * ax) * (1 - ay) +
           (At(x0, y0 + 1) * (1 - ax) + At(x0 + 1, y0 + 1) * ax) * ay;
  }

 private:
  const DetailSurface& d_;
  std::vector<int> srcX_, srcY_;  // the picture's pixel under each column and row
};

// Floats for the work per pixel.
struct V3f {
  float x, y, z;
};
inline V3f operator+(V3f a, V3f b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
inline V3f operator-(V3f a, V3f b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
inline V3f operator*(V3f a, float s) { return {a.x * s, a.y * s, a.z * s}; }
inline float DotF(V3f a, V3f b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
inline V3f CrossF(V3f a, V3f b) { return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x}; }
// a / |a|; false (a untouched) for a zero or not finite vector.
inline bool NormaliseF(V3f& a) {
  const float l2 = DotF(a, a);
  if (!(l2 > 1e-30f) || !std::isfinite(l2)) return false;
  a = a * (1.0f / std::sqrt(l2));
  return true;
}
inline V3f ToF(const F3& a) { return {float(a[0]), float(a[1]), float(a[2])}; }

// World normal of the detailed surface at pixel (x, y) of a map of w x h,
// given the height picture sampled at the same pixels (or none). Each cell's
// slopes are worked out once: along u the surface's slope is du0 at the
// cell's lower edge and du1 at its upper one, along v dv0 at its left edge
// and dv1 at its right one; the same for the picture between the points.
class DetailNormals {
 public:
  DetailNormals(const DetailSurface& d, int w, int h) : d_(d), pic_(d), w_(w), h_(h) {
    // Span reads the picture pixel for pixel, so heights are used only when its size equals the
    // map's; otherwise the normals come from the grid alone. The divisions by I - 1 and J - 1
    // below need at least two points each way, which BakeNormalMap checks before it constructs
    // this object.
    withHeights_ = pic_.Present() && d.width == w && d.height == h && d.unitHeight != 0;
    const int I = d.pointsI, J = d.pointsJ;
    std::vector<double> grid;
    if (withHeights_) {
      const HeightPicture& pic = pic_;
      grid.resize(d.points.size());
      // The picture sampled at the grid points. Span subtracts the slope of these values, so a
      // picture that runs straight between grid points adds nothing to the grid's own slope, and
      // only finer detail does.
      for (int i = 0; i < I; ++i)
        for (int j = 0; j < J; ++j)
          grid[std::size_t(i) * J + j] = pic.Sample(double(i) / (I - 1), double(j) / (J - 1));
    }
    cells_.resize(std::size_t(I - 1) * (J - 1));
    auto P = [&](int i, int j) { return Of(d.points[std::size_t(i) * J + j]); };
    auto G = [&](int i, int j) { return grid[std::size_t(i) * J + j]; };
    for (int i = 0; i + 1 < I; ++i)
      for (int j = 0; j + 1 < J; ++j) {
        Cell& c = cells_[std::size_t(i) * (J - 1) + j];
        const F3 p00 = P(i, j), p10 = P(i + 1, j), p01 = P(i, j + 1), p11 = P(i + 1, j + 1);
        // The factor turns a difference across one cell into a slope over the full 0..1 range of
        // u: with I = 5 a cell spans a quarter of u, so the difference is multiplied by 4. The
        // pixel slopes from Lay use the same unit, without which the two could not be subtracted.
        c.du0 = ToF(Mul(Sub(p10, p00), I - 1));
        c.du1 = ToF(Mul(Sub(p11, p01), I - 1));
        c.dv0 = ToF(Mul(Sub(p01, p00), J - 1));
        c.dv1 = ToF(Mul(Sub(p11, p10), J - 1));
        if (withHeights_) {
          const double k = d.unitHeight;
          c.gu0 = float((G(i + 1, j) - G(i, j)) * (I - 1) * k);
          c.gu1 = float((G(i + 1, j + 1) - G(i, j + 1)) * (I - 1) * k);
          c.gv0 = float((G(i, j + 1) - G(i, j)) * (J - 1) * k);
          c.gv1 = float((G(i + 1, j + 1) - G(i + 1, j)) * (J - 1) * k);
        }
      }
    // Must follow the setting of withHeights_, which decides the slope scales laid down here.
    Lay();
  }

  bool WithHeights() const { return withHeights_; }
  // Row y of the height picture (clamped to the picture's rows) with one
  // more value at either end repeating the edge's: padded[x + 1] is pixel x.
  void PaddedRow(int y, float* padded) const {
    // Bands ask for the row before their first and the one after their last, so y may be -1 or h_.
    // The buffer needs w_ + 2 values.
    y = std::clamp(y, 0, h_ - 1);
    for (int x = 0; x < w_; ++x) padded[x + 1] = pic_.Value(x, y);
    padded[0] = padded[1];
    padded[w_ + 1] = padded[w_];
  }

  // The world normals of pixels xs..xe of row y into nx, ny, nz (indexed by
  // x), valid[x] 0 where the surface is degenerate (a collapsed cell), 1
  // elsewhere. above, here, below: PaddedRow of rows y - 1, y and y + 1 (with
  // heights only).
  void Span(int y, int xs, int xe, const float* above, const float* here, const float* below, float* __restrict nx,
            float* __restrict ny, float* __restrict nz, float* __restrict valid) const {
    // Changes no member, so several threads may call it at once with buffers of their own. The
    // four output rows must not overlap one another or the inputs.
    const Row& ry = rows_[y];
    const float b = ry.b;
    // The picture's terms are multiplied by zero rather than branched round. The three input rows
    // are still read without heights and must then hold finite numbers, since zero times NaN is
    // NaN.
    const float hk = withHeights_ ? 1.0f : 0.0f;
    for (int x0 = xs; x0 <= xe;) {
      // A run of pixels in one cell: the cell's slopes along u are the same
      // for all of them.
      const int ci = columns_[x0].cell;
      int x1 = x0;
      while (x1 < xe && columns_[x1 + 1].cell == ci) ++x1;
      const Cell& c = cells_[std::size_t(ci) * (d_.pointsJ - 1) + ry.cell];
      // On a bilinear cell the slope along u changes only with b, which is fixed for the row, so
      // it is worked out once per run. The slope along v changes with a and is worked out at each
      // pixel.
      const V3f pu = c.du0 * (1 - b) + c.du1 * b;
      const float gu = c.gu0 * (1 - b) + c.gu1 * b;
      const V3f dv0 = c.dv0, dv1 = c.dv1;
      const float gv0 = c.gv0, gv1 = c.gv1, rowSlope = ry.slope;
      const float* __restrict colA = colA_.data();
      const float* __restrict colSlope = colSlope_.data();
      for (int x = x0; x <= x1; ++x) {
        const float a = colA[x];
        const float pvx = dv0.x * (1 - a) + dv1.x * a, pvy = dv0.y * (1 - a) + dv1.y * a,
                    pvz = dv0.z * (1 - a) + dv1.z * a;
        float n0x = pu.y * pvz - pu.z * pvy, n0y = pu.z * pvx - pu.x * pvz, n0z = pu.x * pvy - pu.y * pvx;
        const float l0 = n0x * n0x + n0y * n0y + n0z * n0z;
        // Both bounds are joined with & so the loop has no branch, and a NaN fails them. A failed
        // length is replaced by 1 to keep the division defined; valid then tells the caller to
        // ignore the result.
        const bool ok0 = (l0 > 1e-30f) & (l0 < kHuge);
        const float i0 = 1.0f / std::sqrt(ok0 ? l0 : 1.0f);
        n0x *= i0;
        n0y *= i0;
        n0z *= i0;
        // The picture's slope (central differences, one-sided at the edges)
        // less the slope of its interpolation between the grid points, both
        // in grid units.
        const float hu = hk * ((here[x + 2] - here[x]) * colSlope[x] - gu);
        // Above minus below, since v grows towards row 0.
        const float hv = hk * ((above[x + 1] - below[x + 1]) * rowSlope - (gv0 * (1 - a) + gv1 * a));
        // Moves the surface along its own normal by the leftover height and takes the two new
        // slopes; their cross product is the detailed normal. The change of the normal from point
        // to point is left out of this.
        const float ux = pu.x + n0x * hu, uy = pu.y + n0y * hu, uz = pu.z + n0z * hu;
        const float vx = pvx + n0x * hv, vy = pvy + n0y * hv, vz = pvz + n0z * hv;
        const float ox = uy * vz - uz * vy, oy = uz * vx - ux * vz, oz = ux * vy - uy * vx;
        const float l = ox * ox + oy * oy + oz * oz;
        const bool ok = (l > 1e-30f) & (l < kHuge);
        const float i = 1.0f / std::sqrt(ok ? l : 1.0f);
        const float ux1 = ox * i, uy1 = oy * i, uz1 = oz * i;
        // If the displaced slopes are degenerate, the grid's own normal is used. That still counts
        // as valid, because valid depends only on the grid's normal.
        nx[x] = ok ? ux1 : n0x;
        ny[x] = ok ? uy1 : n0y;
        nz[x] = ok ? uz1 : n0z;
        valid[x] = ok0 ? 1.0f : 0.0f;
      }
      x0 = x1 + 1;
    }
  }

 private:
  struct Cell {
    V3f du0, du1, dv0, dv1;
    float gu0 = 0, gu1 = 0, gv0 = 0, gv1 = 0;  // times unitHeight
  };
  // What a pixel's column and row give: its cell, where in the cell, the
  // neighbours of the central difference and its scale (times unitHeight).
  struct Column {
    int cell = 0, left = 0, right = 0;
    float a = 0, slope = 0;
  };
  struct Row {
    int cell = 0, above = 0, below = 0;
    float b = 0, slope = 0;
  };
  void Lay() {
    const int I = d_.pointsI, J = d_.pointsJ;
    const double k = withHeights_ ? d_.unitHeight : 0.0;
    columns_.resize(std::size_t(w_));
    for (int x = 0; x < w_; ++x) {
      Column& c = columns_[x];
      const double u = (x + 0.5) / w_;
      // With 8 columns and I = 5, x = 3 gives u = 0.4375, and 4u = 1.75, so cell 1 at a = 0.75.
      // The clamp keeps rounding from reaching past the last cell.
      c.cell = std::clamp(int(u * (I - 1)), 0, I - 2);
      c.a = float(u * (I - 1) - c.cell);
      c.left = std::max(x - 1, 0);
      c.right = std::min(x + 1, w_ - 1);
      // The scale of the central difference: k * w_ / 2 inside, k * w_ at an edge where only one
      // step is taken, and zero for a map one pixel wide.
      c.slope = c.right > c.left ? float(k * w_ / (c.right - c.left)) : 0.0f;
    }
    colA_.resize(std::size_t(w_));
    colSlope_.resize(std::size_t(w_));
    for (int x = 0; x < w_; ++x) {
      colA_[x] = columns_[x].a;
      colSlope_[x] = columns_[x].slope;
    }
    rows_.resize(std::size_t(h_));
    for (int y = 0; y < h_; ++y) {
      Row& r = rows_[y];
      // Row 0 is the top of the map, where v is nearest 1. With 8 rows and J = 5 it falls in cell
      // 3 at b = 0.75.
      const double v = 1 - (y + 0.5) / h_;
      r.cell = std::clamp(int(v * (J - 1)), 0, J - 2);
      r.b = float(v * (J - 1) - r.cell);
      r.above = std::max(y - 1, 0);
      r.below = std::min(y + 1, h_ - 1);
      r.slope = r.below > r.above ? float(k * h_ / (r.below - r.above)) : 0.0f;
    }
  }
  const DetailSurface& d_;
  HeightPicture pic_;
  int w_, h_;
  bool withHeights_ = false;
  std::vector<Cell> cells_;
  std::vector<Column> columns_;
  std::vector<float> colA_, colSlope_;  // the columns' a and slope in plain arrays
  std::vector<Row> rows_;
};

}  // namespace

// Returns four floats per vertex: a unit tangent perpendicular to the normal, then 1 or -1 for the
// side the bitangent lies on. The normals and texture coordinates must match the positions in
// number.
std::vector<float> ComputeTangents(const BakeMesh& mesh) {
  const std::size_t nv = mesh.positions.size() / 3;
  std::vector<F3> sum(nv, F3{0, 0, 0});
  std::vector<double> orientation(nv, 0);
  for (std::size_t t = 0; t + 2 < mesh.indices.size(); t += 3) {
    const std::uint32_t v[3] = {mesh.indices[t], mesh.indices[t + 1], mesh.indices[t + 2]};
    // BakeNormalMap computes tangents before it rejects bad indices, so they have to be passed
    // over here to keep the reads in range.
    if (v[0] >= nv || v[1] >= nv || v[2] >= nv) continue;
    const F3 p[3] = {At3(mesh.positions, v[0]), At3(mesh.positions, v[1]), At3(mesh.positions, v[2])};
    const double su1 = mesh.texCoords[2 * v[1]] - double(mesh.texCoords[2 * v[0]]);
    const double sv1 = mesh.texCoords[2 * v[1] + 1] - double(mesh.texCoords[2 * v[0] + 1]);
    const double su2 = mesh.texCoords[2 * v[2]] - double(mesh.texCoords[2 * v[0]]);
    const double sv2 = mesh.texCoords[2 * v[2] + 1] - double(mesh.texCoords[2 * v[0] + 1]);
    const double area = su1 * sv2 - su2 * sv1;  // twice the signed area in texture space
    // A triangle with no area in texture space has no direction of increasing u and contributes
    // nothing to its corners.
    if (std::fabs(area) < 1e-20) continue;
    const F3 e1 = Sub(p[1], p[0]), e2 = Sub(p[2], p[0]);
    // The direction of increasing u on the triangle.
    const F3 tangent = Mul(Sub(Mul(e1, sv2), Mul(e2, sv1)), 1 / area);
    for (int k = 0; k < 3; ++k) {
      const F3 a = Unit(Sub(p[(k + 1) % 3], p[k])), b = Unit(Sub(p[(k + 2) % 3], p[k]));
      // Corners are weighted by their angle, so a flat 90 degree corner cut into two of 45 keeps
      // the same total weight. The clamp stops rounding from taking acos outside its range.
      const double angle = std::acos(std::clamp(Dot(a, b), -1.0, 1.0));
      const F3 n = At3(mesh.normals, v[k]);
      const F3 tk = Unit(Sub(tangent, Mul(n, Dot(n, tangent))));
      sum[v[k]] = Add(sum[v[k]], Mul(tk, angle));
      // Mirrored triangles pull the other way, so a vertex shared by both kinds takes the side
      // with the greater total angle.
      orientation[v[k]] += area > 0 ? angle : -angle;
    }
  }
  std::vector<float> out(nv * 4);
  for (std::size_t k = 0; k < nv; ++k) {
    const F3 n = Unit(At3(mesh.normals, k));
    F3 t = Unit(Sub(sum[k], Mul(n, Dot(n, sum[k]))));
    // Reached when no triangle gave a tangent or the contributions cancelled out. Any
    // perpendicular direction then keeps the basis usable.
    if (Len(t) == 0) t = Len(n) > 0 ? Perpendicular(n) : F3{1, 0, 0};
    for (int c = 0; c < 3; ++c) out[4 * k + c] = static_cast<float>(t[c]);
    out[4 * k + 3] = orientation[k] < 0 ? -1.0f : 1.0f;
  }
  return out;
}

BakeMesh BakeMeshOf(const LodMesh& mesh) {
  BakeMesh out;
  const std::size_t nV = mesh.vertices.size();
  // Chains of the vertices already made from each mesh vertex: head[v] is the newest, next leads
  // to the older ones and -1 ends the chain. texOf holds the texture point of each. A corner is
  // reused only if its position, texture point and normal all match, so a texture seam yields two
  // vertices.
  std::vector<std::int32_t> head(nV, -1), next, texOf;
  auto valid = [](std::int32_t x, std::size_t n) { return x >= 0 && static_cast<std::size_t>(x) < n; };
  for (const MeshFace& f : mesh.triangles) {
    if (!f.isUse) continue;
    for (int k = 0; k < 3; ++k) {
      const std::int32_t v = f.vp[k], t = f.tp[k];
      if (!valid(v, nV) || !valid(t, mesh.texCoords.size()))
        throw ZoltError("The mesh refers to a point it does not have.");
      // A missing or non-unit point normal gives way to the face's normal, and that to +z, so the
      // output normals are of unit length up to rounding.
      Vec3 n = valid(f.np[k], mesh.normals.size()) ? mesh.normals[f.np[k]].n : Vec3{0, 0, 0};
      if (!IsUnit(n)) n = Vec3Normalize(f.n);
      if (!IsUnit(n)) n = {0, 0, 1};
      const float nf[3] = {float(n[0]), float(n[1]), float(n[2])};
      std::int32_t found = -1;
      for (std::int32_t c = head[v]; c >= 0; c = next[c])
        if (texOf[c] == t && std::memcmp(&out.normals[3 * std::size_t(c)], nf, sizeof nf) == 0) {
          found = c;
          break;
        }
      if (found < 0) {
        found = static_cast<std::int32_t>(out.positions.size() / 3);
        for (int c = 0; c < 3; ++c) out.positions.push_back(float(mesh.vertices[v].v[c]));
        out.normals.insert(out.normals.end(), nf, nf + 3);
        out.texCoords.push_back(float(mesh.texCoords[t].t[0]));
        out.texCoords.push_back(float(mesh.texCoords[t].t[1]));
        texOf.push_back(t);
        next.push_back(head[v]);
        head[v] = found;
      }
      out.indices.push_back(static_cast<std::uint32_t>(found));
    }
  }
  return out;
}

// Throws on a bad size, a grid that does not fill its dimensions, arrays of unequal length or an
// index out of range. Texture coordinates outside 0..1 are clipped to the map, not wrapped round.
NormalMap BakeNormalMap(const BakeMesh& level, const DetailSurface& detail, int width, int height, int threads) {
  if (width < 1 || height < 1 || width > kMaxNormalMapSide || height > kMaxNormalMapSide)
    throw ZoltError("A normal map of " + std::to_string(width) + " x " + std::to_string(height) +
                    " pixels cannot be made.");
  if (detail.pointsI < 2 || detail.pointsJ < 2 ||
      detail.points.size() != std::size_t(detail.pointsI) * detail.pointsJ)
    throw ZoltError("The detailed surface has no grid to bake from.");
  const std::size_t nv = level.positions.size() / 3;
  if (level.normals.size() != 3 * nv || level.texCoords.size() != 2 * nv)
    throw ZoltError("The mesh's arrays disagree.");

  NormalMap map;
  map.width = width;
  map.height = height;
  const std::size_t pixels = std::size_t(width) * height;
  map.rgb.resize(pixels * 3);
  UnsetVector<std::uint8_t> covered(pixels);  // each band clears its own rows
  const std::vector<float> tangents = ComputeTangents(level);
  const DetailNormals detailNormals(detail, width, height);

  // The triangles in pixel space (centres at whole numbers), binned by bands
  // of rows.
  struct Tri {
    std::uint32_t v[3];
    double x[3], y[3];
  };
  std::vector<Tri> tris;
  // Rounded up so the last band may be short: 40 rows make 3 bands, the last of 8 rows.
  const int bands = (height + kBandRows - 1) / kBandRows;
  std::vector<std::vector<std::uint32_t>> binned(static_cast<std::size_t>(bands));
  for (std::size_t t = 0; t + 2 < level.indices.size(); t += 3) {
    Tri tri;
    bool ok = true;
    for (int k = 0; k < 3; ++k) {
      tri.v[k] = level.indices[t + k];
      if (tri.v[k] >= nv) {
        ok = false;
        break;
      }
      tri.x[k] = double(level.texCoords[2 * tri.v[k]]) * width - 0.5;
      tri.y[k] = (1 - double(level.texCoords[2 * tri.v[k] + 1])) * height - 0.5;
    }
    if (!ok) throw ZoltError("The mesh refers to a point it does not have.");
    const double y0 = std::min({tri.y[0], tri.y[1], tri.y[2]}), y1 = std::max({tri.y[0], tri.y[1], tri.y[2]});
    // The small slack keeps rows that lie exactly on a triangle's edge despite rounding. A
    // triangle that reaches no row centre is dropped.
    const int r0 = std::max(0, int(std::ceil(y0 - 1e-9))), r1 = std::min(height - 1, int(std::floor(y1 + 1e-9)));
    if (r0 > r1) continue;
    tris.push_back(tri);
    // A triangle goes into each band it touches: rows 14 to 33 put it in bands 0, 1 and 2. Bins
    // keep the mesh's order, so where triangles overlap the later one wins, whatever the number of
    // threads.
    for (int b = r0 / kBandRows; b <= r1 / kBandRows; ++b)
      binned[b].push_back(static_cast<std::uint32_t>(tris.size() - 1));
  }

  std::vector<std::vector<std::size_t>> openOfBand(static_cast<std::size_t>(bands));
  auto bakeBand = [&](int band) {
    // rowB is inclusive; band 1 of a tall map covers rows 16 to 31.
    const int rowA = band * kBandRows, rowB = std::min(height, rowA + kBandRows) - 1;
    std::fill(covered.begin() + std::ptrdiff_t(rowA) * width, covered.begin() + std::ptrdiff_t(rowB + 1) * width,
              std::uint8_t(0));
    // The band's rows of the height picture, one more above and below
    // (zeros without heights), and the detail normals of a row's span.
    const std::size_t padded = std::size_t(width) + 2;
    // The band's own rows and two more. For rows 16 to 31 that is 18, starting at row 15.
    const int bandRows = rowB - rowA + 3;
    UnsetVector<float> rows(padded * bandRows);
    if (detailNormals.WithHeights())
      for (int k = 0; k < bandRows; ++k) detailNormals.PaddedRow(rowA - 1 + k, rows.data() + padded * k);
    else
      std::fill(rows.begin(), rows.end(), 0.0f);
    // The detail normals of the band's rows (x, y, z and valid, a row each
    // per row), then a span's texels before they are cut to bytes.
    const std::size_t w4 = std::size_t(width) * 4;
    UnsetVector<float> details(w4 * (rowB - rowA + 1)), texels(std::size_t(width) * 3);
    for (int y = rowA; y <= rowB; ++y) {
      // The first padded row belongs to rowA - 1, so this offset is the row above y, and y itself
      // is one row further on.
      const float* r = rows.data() + padded * std::size_t(y - rowA);
      float* d = details.data() + w4 * (y - rowA);
      // Whole rows are computed before any triangle is drawn, so triangles that share or overlap
      // pixels reuse the same normals.
      detailNormals.Span(y, 0, width - 1, r, r + padded, r + 2 * padded, d, d + width, d + 2 * width, d + 3 * width);
    }
    float* __restrict cx0 = texels.data();
    float* __restrict cy0 = cx0 + width;
    float* __restrict cz0 = cy0 + width;
    for (std::uint32_t ti : binned[band]) {
      const Tri& t = tris[ti];
      // Twice the signed area in pixels. Dividing by it below makes the weights positive inside
      // for either winding; near zero there are no usable weights.
      const double det = (t.x[1] - t.x[0]) * (t.y[2] - t.y[0]) - (t.x[2] - t.x[0]) * (t.y[1] - t.y[0]);
      if (std::fabs(det) < 1e-12) continue;
      const double xmin = std::min({t.x[0], t.x[1], t.x[2]}), xmax = std::max({t.x[0], t.x[1], t.x[2]});
      const double ymin = std::min({t.y[0], t.y[1], t.y[2]}), ymax = std::max({t.y[0], t.y[1], t.y[2]});
      const int c0 = std::max(0, int(std::ceil(xmin - 1e-9))), c1 = std::min(width - 1, int(std::floor(xmax + 1e-9)));
      const int r0 = std::max(rowA, int(std::ceil(ymin - 1e-9))), r1 = std::min(rowB, int(std::floor(ymax + 1e-9)));
      V3f N[3], T[3];
      float W[3];
      for (int k = 0; k < 3; ++k) {
        N[k] = ToF(At3(level.normals, t.v[k]));
        T[k] = {tangents[4 * t.v[k]], tangents[4 * t.v[k] + 1], tangents[4 * t.v[k] + 2]};
        W[k] = tangents[4 * t.v[k] + 3];
      }
      // The barycentric weights of pixel (x, y): w1 = a1 x + b1 y + k1,
      // w2 = a2 x + b2 y + k2.
      const double a1 = (t.y[2] - t.y[0]) / det, b1 = -(t.x[2] - t.x[0]) / det;
      const double a2 = -(t.y[1] - t.y[0]) / det, b2 = (t.x[1] - t.x[0]) / det;
      const double k1 = -a1 * t.x[0] - b1 * t.y[0], k2 = -a2 * t.x[0] - b2 * t.y[0];
      for (int y = r0; y <= r1; ++y) {
        const double e1 = b1 * y + k1, e2 = b2 * y + k2;
        // Slightly below zero, so a pixel exactly on a shared edge is inside both triangles and
        // rounding leaves no gap between them.
        constexpr double eps = -1e-9;
        auto inside = [&](int x) {
          const double w1 = a1 * x + e1, w2 = a2 * x + e2;
          return w1 >= eps && w2 >= eps && 1 - w1 - w2 >= eps;
        };
        // The row's span inside the triangle: each weight is linear in x,
        // so its bounds first, then the ends checked pixel by pixel.
        double lo = c0, hi = c1;
        // Each weight as * x + es must reach eps, which bounds x on one side by the sign of as.
        // The bound is widened by one pixel and trimmed afterwards: as = 0.25 and es = -1 cross
        // near x = 4, so lo is about 3 and the check moves the start to 4. A weight constant along
        // the row and below eps empties the span.
        const double as[3] = {a1, a2, -a1 - a2}, es[3] = {e1, e2, 1 - e1 - e2};
        for (int k = 0; k < 3; ++k) {
          if (as[k] > 0)
            lo = std::max(lo, (eps - es[k]) / as[k] - 1);
          else if (as[k] < 0)
            hi = std::min(hi, (eps - es[k]) / as[k] + 1);
          else if (es[k] < eps)
            hi = lo - 1;
        }
        if (!(lo <= hi)) continue;
        int xs = std::max(c0, int(std::floor(lo))), xe = std::min(c1, int(std::ceil(hi)));
        while (xs <= xe && !inside(xs)) ++xs;
        while (xe >= xs && !inside(xe)) --xe;
        if (xs > xe) continue;
        const float* __restrict dx = details.data() + w4 * (y - rowA);
        const float* __restrict dy = dx + width;
        const float* __restrict dz = dy + width;
        const float* __restrict dok = dz + width;
        std::uint8_t* __restrict out = map.rgb.data() + std::size_t(y) * width * 3;
        // The weights at the start of the span are taken in double and only the steps from there
        // in float, which keeps rounding small far to the right of a large map.
        const float fa1 = float(a1), fa2 = float(a2), fe1 = float(a1 * xs + e1), fe2 = float(a2 * xs + e2);
        for (int x = xs; x <= xe; ++x) {
          const float f1 = fe1 + fa1 * float(x - xs), f2 = fe2 + fa2 * float(x - xs), f0 = 1 - f1 - f2;
          // The handedness of the corner the pixel is nearest.
          const float w = (f0 >= f1) & (f0 >= f2) ? W[0] : (f1 >= f2 ? W[1] : W[2]);
          float nx = N[0].x * f0 + N[1].x * f1 + N[2].x * f2, ny = N[0].y * f0 + N[1].y * f1 + N[2].y * f2,
                nz = N[0].z * f0 + N[1].z * f1 + N[2].z * f2;
          float tx = T[0].x * f0 + T[1].x * f1 + T[2].x * f2, ty = T[0].y * f0 + T[1].y * f1 + T[2].y * f2,
                tz = T[0].z * f0 + T[1].z * f1 + T[2].z * f2;
          const float ln = nx * nx + ny * ny + nz * nz;
          const bool okN = (ln > 1e-30f) & (ln < kHuge);
          const float in = 1.0f / std::sqrt(okN ? ln : 1.0f);
          nx *= in;
          ny *= in;
          nz *= in;
          // Blended tangents are no longer perpendicular to the blended normal, so the part along
          // it is removed before the tangent is brought to unit length.
          const float nt = nx * tx + ny * ty + nz * tz;
          tx -= nx * nt;
          ty -= ny * nt;
          tz -= nz * nt;
          const float lt = tx * tx + ty * ty + tz * tz;
          const bool okT = (lt > 1e-30f) & (lt < kHuge);
          const float it = 1.0f / std::sqrt(okT ? lt : 1.0f);
          tx *= it;
          ty *= it;
          tz *= it;
          // A grid wound the other way round than the level.
          const float qx = dx[x], qy = dy[x], qz = dz[x];
          // Flips a detail normal that points away from the mesh's normal, so the third component
          // sz does not come out negative beyond rounding.
          const float side = qx * nx + qy * ny + qz * nz < 0 ? -1.0f : 1.0f;
          const float ex = qx * side, ey = qy * side, ez = qz * side;
          const float bx = (ny * tz - nz * ty) * w, by = (nz * tx - nx * tz) * w, bz = (nx * ty - ny * tx) * w;
          // The detail normal in the basis tangent, bitangent, normal.
          float sx = ex * tx + ey * ty + ez * tz, sy = ex * bx + ey * by + ez * bz, sz = ex * nx + ey * ny + ez * nz;
          const float ls = sx * sx + sy * sy + sz * sz;
          const float is = 1.0f / std::sqrt((ls > 1e-30f) & (ls < kHuge) ? ls : 1.0f);
          // All three must hold: a usable normal, a usable tangent and a detail cell that is not
          // collapsed. Otherwise the flat texel is written, and the pixel still counts as covered.
          const bool ok = okN & okT & (dok[x] > 0.5f);
          // (c / 2 + 1 / 2) 255 + 1 / 2, the flat texel's where the basis is degenerate.
          const float cx = sx * is * 127.5f + 128.0f, cy = sy * is * 127.5f + 128.0f, cz = sz * is * 127.5f + 128.0f;
          // The added half is lost again in the cut to whole bytes, so the texel comes out exactly
          // as kFlat.
          cx0[x] = ok ? cx : kFlat[0] + 0.5f;
          cy0[x] = ok ? cy : kFlat[1] + 0.5f;
          cz0[x] = ok ? cz : kFlat[2] + 0.5f;
        }
        // round((c / 2 + 1 / 2) 255), halves up: cut to 0..255, then the whole part.
        for (int x = xs; x <= xe; ++x) {
          const float r = std::min(std::max(cx0[x], 0.0f), 255.0f), g = std::min(std::max(cy0[x], 0.0f), 255.0f),
                      bl = std::min(std::max(cz0[x], 0.0f), 255.0f);
          out[3 * x] = std::uint8_t(int(r));
          out[3 * x + 1] = std::uint8_t(int(g));
          out[3 * x + 2] = std::uint8_t(int(bl));
        }
        std::fill_n(covered.begin() + std::ptrdiff_t(y) * width + xs, xe - xs + 1, std::uint8_t(1));
      }
    }
    // The pixels no triangle covers, for the rim below.
    for (std::size_t at = std::size_t(rowA) * width; at < std::size_t(rowB + 1) * width; ++at)
      if (!covered[at]) openOfBand[band].push_back(at);
  };
  ParallelFor(bands, WorkerCount(threads), bakeBand, [] {});

  // Pixels next to covered ones take their neighbours' average, a few rings
  // out; the rest is flat.
  std::vector<std::size_t> open;
  for (const auto& b : openOfBand) open.insert(open.end(), b.begin(), b.end());
  for (int pass = 0; pass < kDilatePixels && !open.empty(); ++pass) {
    // New values are held back until the pass ends. Written at once, they would count as
    // neighbours for later pixels of the same pass, and colour would run along the scan order
    // instead of growing by one ring.
    std::vector<std::size_t> grown, still;
    std::vector<std::array<std::uint8_t, 3>> values;
    for (const std::size_t at : open) {
      const int x = int(at % width), y = int(at / width);
      int sum[3] = {0, 0, 0}, count = 0;
      const int nb[4][2] = {{x - 1, y}, {x + 1, y}, {x, y - 1}, {x, y + 1}};
      for (const auto& q : nb) {
        // Neighbours beyond the border are left out; the map does not wrap round.
        if (q[0] < 0 || q[0] >= width || q[1] < 0 || q[1] >= height) continue;
        const std::size_t o = std::size_t(q[1]) * width + q[0];
        if (covered[o] != 1) continue;
        for (int c = 0; c < 3; ++c) sum[c] += map.rgb[o * 3 + c];
        ++count;
      }
      if (count == 0) {
        still.push_back(at);
        continue;
      }
      grown.push_back(at);
      // Adding half the count rounds to the nearest: a sum of 5 over 2 neighbours gives (5 + 1) /
      // 2 = 3.
      values.push_back({std::uint8_t((sum[0] + count / 2) / count), std::uint8_t((sum[1] + count / 2) / count),
                        std::uint8_t((sum[2] + count / 2) / count)});
    }
    // No open pixel touches a covered one, as when no triangle covered anything, so further passes
    // would change nothing.
    if (grown.empty()) break;
    for (std::size_t k = 0; k < grown.size(); ++k) {
      std::copy_n(values[k].data(), 3, map.rgb.data() + grown[k] * 3);
      covered[grown[k]] = 1;
    }
    open.swap(still);
  }
  for (const std::size_t at : open) std::copy_n(kFlat, 3, map.rgb.data() + at * 3);
  return map;
}

NormalMapSize ProjectNormalMapSize(const Document& doc) {
  NormalMapSize s;
  const Bitmap& tx = doc.images.TextureBitmap;
  // Each side is limited by itself, so a texture too large on one side only gets a map of other
  // proportions. An empty texture gives a side of 1.
  s.width = std::clamp(tx.Width(), 1, kMaxNormalMapSide);
  s.height = std::clamp(tx.Height(), 1, kMaxNormalMapSide);
  s.capped = tx.Width() > kMaxNormalMapSide || tx.Height() > kMaxNormalMapSide;
  return s;
}

std::string CappedNormalMapNote(const Document& doc, const NormalMapSize& size) {
  if (!size.capped) return {};
  return "The normal map is made at " + std::to_string(size.width) + " x " + std::to_string(size.height) +
         ", not at the texture's " + std::to_string(doc.images.TextureBitmap.Width()) + " x " +
         std::to_string(doc.images.TextureBitmap.Height()) + ".";
}

// The result points at the document's texture bitmap and does not copy it, so the document must
// outlive it. Points are stored column by column, index i * pointsJ + j, the order DetailNormals
// reads.
DetailSurface ProjectDetail(const Document& doc, const ControlGrid& grid, bool withPicture) {
  DetailSurface d;
  d.pointsI = grid.columns;
  d.pointsJ = grid.rows;
  d.points.resize(std::size_t(d.pointsI) * d.pointsJ);
  for (int i = 0; i < d.pointsI; ++i)
    for (int j = 0; j < d.pointsJ; ++j) d.points[std::size_t(i) * d.pointsJ + j] = grid.P(i, j);
  const Bitmap& tx = doc.images.TextureBitmap;
  if (!withPicture || tx.Empty()) return d;
  const NormalMapSize size = ProjectNormalMapSize(doc);
  // The caller must bake at this same size, or DetailNormals leaves the heights out.
  d.width = size.width;
  d.height = size.height;
  d.picture = &tx;
  // The brightness's range, for normalised height data.
  std::vector<float> rowLo(tx.Height(), 255), rowHi(tx.Height(), 0);
  ParallelFor(tx.Height(), WorkerCount(doc.workerThreads), [&](int y) {
    const std::uint8_t* p = tx.ScanLine(y);
    float lo = 255, hi = 0;
    for (int x = 0; x < tx.Width(); ++x, p += 4) {
      const float b = 0.299f * p[2] + 0.587f * p[1] + 0.114f * p[0];
      lo = std::min(lo, b);
      hi = std::max(hi, b);
    }
    rowLo[y] = lo;
    rowHi[y] = hi;
  }, [] {});
  const float lo = *std::min_element(rowLo.begin(), rowLo.end());
  const float hi = *std::max_element(rowHi.begin(), rowHi.end());
  // Normalised height data spread the picture's brightness over 0..255.
  double perStep = (doc.settings.ReliefHeight - doc.settings.OverallThickness) / 255.0;
  // With brightness from 50 to 150 each step counts 2.55 times as much. An almost even picture is
  // left as it is, since its tiny range would blow up the factor or divide by zero. The offset lo
  // is not needed, because only slopes are used.
  if (doc.settings.HeightDataNormalized && hi > lo + 0.5f) perStep *= 255.0 / (hi - lo);
  d.unitHeight = perStep;
  return d;
}

Bitmap NormalMapBitmap(const NormalMap& map) {
  Bitmap b(map.width, map.height);
  for (int y = 0; y < map.height; ++y) {
    std::uint8_t* row = b.ScanLine(y);
    for (int x = 0; x < map.width; ++x) {
      const std::uint8_t* p = map.Pixel(x, y);
      // The map stores red, green, blue and the bitmap's rows blue, green, red, so the outer two
      // are swapped; alpha is fully opaque.
      row[4 * x] = p[2];
      row[4 * x + 1] = p[1];
      row[4 * x + 2] = p[0];
      row[4 * x + 3] = 255;
    }
  }
  return b;
}

// Returns the name of the file chosen, which may carry a number. The notes are added to the report
// only once CommitSet has returned, so an exception there leaves none behind.
std::string SaveProjectNormalMap(Document& doc, const ControlGrid& grid, const std::string& stem, bool high,
                                 SaveReport& report) {
  LevelBuilder levels(grid, LevelOptionsFor(doc));
  LodMesh mesh;
  if (high)
    levels.Build(3, mesh);
  else
    mesh = levels.FullDetail();
  const NormalMapSize size = ProjectNormalMapSize(doc);
  // The mesh arrays and the detail are temporaries that live until the bake returns, which the
  // references held inside it rely on. With a blank texture source the detail is the grid alone.
  const NormalMap map = BakeNormalMap(BakeMeshOf(mesh), ProjectDetail(doc, grid, !doc.textureSource.IsBlank()), size.width,
                                      size.height, doc.workerThreads);
  const std::vector<std::uint8_t> png = EncodePNG(NormalMapBitmap(map), "TORVA PROJECT", false, doc.workerThreads);
  auto own = [&](const std::string& f) {
    return std::find(doc.ownFiles.begin(), doc.ownFiles.end(), f) != doc.ownFiles.end();
  };
  std::string file = stem + "-nm.png";
  // Looks for a numbered name while the file exists, overwriting is off and the name is not in the
  // document's own list; a name in that list is reused, so saving again replaces that file.
  for (int k = 1; !doc.settings.FileOverWrite && FileExists(file) && !own(file); ++k)
    file = NumberedStem(stem, k) + "-nm.png";
  FileSet set(&doc.fileFaults);
  set.Add(file, png);
  CommitSet(set, report);
  const std::string capped = CappedNormalMapNote(doc, size);
  if (!capped.empty()) report.notes.push_back(capped);
  if (high && doc.settings.SaveLOD)
    report.notes.push_back("\"" + ExtractFileName(file) +
                        "\" is baked onto the High level; the lower levels share its texture coordinates, and Second "
                        "Life gives every level of a mesh the same material.");
  return file;
}

// Only builds the text; adding it to a report is left to the caller.
std::string SculptNormalMapNote(const std::string& file) {
  return "\"" + ExtractFileName(file) +
         "\" is the normal map for the prim's normal slot; a material on a sculpted prim moves it to mesh "
         "land-impact accounting.";
}

}  // namespace zolt
