// A tiled sculpt map save of 256 x 256 cells (64 tiles of 32 x 32 cells and
// the tile list) through the set writer, beside its peer: the same tiles each
// written through a temporary file renamed into place on its own (flush, rename
// and folder flush per file), as saves wrote them before the set writer.
// Goal: the set writer within 1.1 x the peer.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <vector>

#include "dorve_list.h"
#include "file_util.h"
#include "image_pair.h"
#include "mesh_bench_grid.h"
#include "sculpt_map_writer.h"

namespace zolt {
namespace {

// One file through a temporary name, flushed, renamed and the folder flushed.
void WriteOneFile(const std::string& name, const std::vector<std::uint8_t>& bytes) {
  std::string tmpl = ExtractFilePath(name) + "." + ExtractFileName(name) + ".XXXXXX";
  std::vector<char> path(tmpl.begin(), tmpl.end());
  path.push_back('\0');
  const int fd = ::mkstemp(path.data());
  if (fd < 0) std::abort();
  if (::write(fd, bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size())) std::abort();
  ::fchmod(fd, 0644);
  ::fsync(fd);
  ::close(fd);
  if (::rename(path.data(), name.c_str()) != 0) std::abort();
  SyncFileFolder(name);
}

void BM_TiledSaveSetWriter(benchmark::State& state) {
  auto doc = bench::NormalProject257();
  doc->settings.FileOverWrite = true;  // the same names every round
  const std::string dir = bench::BenchDir();
  for (auto _ : state) {
    std::string name = dir + "/tiled.tga";
    SaveReport r = SaveSculptMap(*doc, name);
    if (!r.ok() || r.written.size() != 65) state.SkipWithError("save failed");
  }
}
BENCHMARK(BM_TiledSaveSetWriter)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_TiledSavePerFilePeer(benchmark::State& state) {
  auto doc = bench::NormalProject257();
  const std::string dir = bench::BenchDir();
  const int s = SculptBlockSize(doc->settings.TgaSize);
  const int tileI = doc->layout.TileCellsI, tileJ = doc->layout.TileCellsJ;
  const int tilesI = 256 / tileI, tilesJ = 256 / tileJ;
  for (auto _ : state) {
    Bitmap image(tileI * s, tileJ * s);
    Bitmap8 alpha(image.Width(), image.Height());
    alpha.Fill(255);
    std::vector<std::string> lines;
    int n = 0;
    for (int tj = 0; tj < tilesJ; ++tj)
      for (int ti = 0; ti < tilesI; ++ti) {
        const int i0 = ti * tileI, j0 = tj * tileJ;
        const std::string box = PaintSculptTile(*doc, image, s, i0, j0, tileI + 1, tileJ + 1);
        const std::string tileName = SculptTileName(dir + "/peer.tga", ++n);
        WriteOneFile(tileName, EncodeImagePair(tileName, image, &alpha));
        lines.push_back(DorveLine(ExtractFileName(RemoveFileExt(tileName)), box,
                                  TileTypeName(doc->grid, i0, j0, tileI + 1, tileJ + 1)));
      }
    const std::string list = DorveListText(lines);
    WriteOneFile(dir + "/peer.txt", std::vector<std::uint8_t>(list.begin(), list.end()));
  }
}
BENCHMARK(BM_TiledSavePerFilePeer)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
}  // namespace zolt
