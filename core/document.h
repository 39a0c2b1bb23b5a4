#pragma once
// The document: every piece of mutable state of one editing session.
//
// The main window (or a command of the command line) owns one Document and
// hands it by reference to the project operations (ProjectOperations), which
// also hold the rest of a session's state: the five relief editors of
// ZoltProject, each with its view (zoom and pan, kept per project type) and
// its side and editable range, and the active project type. There is no
// other mutable state. A Document is large (several MB): create it on the
// heap.
#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "geometry.h"
#include "editor_state.h"
#include "file_set.h"
#include "grid_rule.h"
#include "height_store.h"
#include "pen_state.h"
#include "rounding.h"
#include "sculpt_map_view_state.h"
#include "settings.h"
#include "texture_source.h"
#include "tile_layout.h"
#include "undo_ring.h"

namespace zolt {

// The cells each way of the start-up project and of a conversion's new
// project (33 x 33 points).
constexpr int kDefaultCells = 32;

struct Document {
  Settings settings;
  ControlGrid grid;
  HeightData heights;           // both layers 100 at start
  PenStroke pen;
  UndoRing undo;
  TileLayout layout;
  TextureImages images;
  TextureSource textureSource;       // white at start
  TextureKind textureKind = TextureKind::Blank;  // whether an update projects textureSource (texture_source.h)
  EditorShared ed;
  Vec3 sizeFactor{1, 1, 1};     // object size along x, y, z (0.01..10)
  // Saves (save_set.h): the files this project was loaded from or last saved
  // to, which a save may replace without a number or a question; the files
  // the work was read from (input, base picture, texture), which a save never
  // writes over as a companion, are the save request's (SaveRequest::inputs);
  // and the file layer's test seam.
  std::vector<std::string> ownFiles;
  // The file the project was loaded from or last saved to when ZOLT can
  // write it back as it was read (a project text, an OBJ, or a sculpt map
  // ZOLT wrote); empty otherwise.
  std::string projectFile;
  FileFaults fileFaults;
  bool ShowMeshOverlay = true;  // the preview texture shows the grid overlay
  SculptMapViewState smView;    // the Bitmap tab's scroll position and drag
  // Device pixels per logical pixel of the views (2 on a typical high-DPI
  // screen). The views draw and take mouse positions in device pixels; zoom
  // and marker sizes are counted in logical pixels and multiplied by this.
  // Change it through ZoltProject::SetPixelScale, which keeps the pan.
  double pixelScale = 1;
  // Threads the long jobs (texture painting, picture encoding) may use: 0 for
  // every core; a batch running several documents at once gives each a share.
  int workerThreads = 0;
  // Runs the reading of a base picture, texture or sculpted prim (work) and returns
  // when it is done, rethrowing what it threw; empty: on the calling thread.
  // The window runs it on a worker thread, repainting and taking Escape
  // meanwhile; on Escape it may throw before work ends, so work owns all it
  // touches (its result is dropped).
  std::function<void(const std::function<void()>& work)> readFile;

  Document() = default;
  Document(const Document&) = delete;
  Document& operator=(const Document&) = delete;
};

inline std::unique_ptr<Document> NewDocument() { return std::make_unique<Document>(); }

// n logical pixels of the views in device pixels (at least 1 for n >= 1).
inline int DevicePixels(const Document& doc, int n) {
  return n <= 0 ? n : std::max(1, RoundEven(n * doc.pixelScale));
}

}  // namespace zolt
