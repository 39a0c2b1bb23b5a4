// Fuzzes the project text reader with texts of any content.
//
// Input: the bytes of a file. The kind is detected; a text of no kind goes
// to the reader of the kind the first byte names, so that the reader sees
// damaged texts too. On success the grid must be a valid one, and what the
// writer makes of it must read back and write again to the same text.
// Replay: fuzz_project_text FILE...; seeds in fuzz/corpus/project_text/.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <string_view>

#include "document.h"
#include "project.h"
#include "project_text.h"

namespace {

void Check(bool ok) {
  if (!ok) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace zolt;
  // One document for the whole run: a reading starts a fresh project anyway.
  static const std::unique_ptr<Document> doc = NewDocument();
  static ZoltProject prj(*doc);
  const std::string_view text(reinterpret_cast<const char*>(data), size);

  std::string why;
  try {
    RequireProjectTextData(text);
  } catch (const ZoltError& e) {
    why = e.what();
  }
  const ProjectType detected = DetectProjectTextData(text);
  Check(detected >= ntNone && detected <= ntHSpher && (detected == ntNone) == !why.empty());
  const ProjectType kind = detected != ntNone ? detected : static_cast<ProjectType>(1 + (size > 0 ? data[0] % 5 : 0));
  ReliefEditor& ed = prj.Editor(kind);
  ControlGrid& cs = doc->grid;

  int r = 0;
  try {
    ImportProjectTextData(ed, kind, text, cs);
  } catch (const ZoltError& e) {
    Check(*e.what() != 0);  // a failure says why
    r = -1;
  }
  Check(cs.columns >= 2 && cs.columns <= kMaxPoints && cs.rows >= 2 && cs.rows <= kMaxPoints);
  if (r != 0) return 0;
  for (int i = 0; i < cs.columns; ++i)
    for (int j = 0; j < cs.rows; ++j)
      for (double v : cs.P(i, j)) Check(std::isfinite(v) && v >= -1 && v <= 1);
  Check(ed.CModeIndex == 0 && ed.side == 0);

  const std::string again = ProjectTextData(ed, kind, cs);
  Check(DetectProjectTextData(again) == kind);
  ImportProjectTextData(ed, kind, again, cs);  // a text ZOLT wrote reads back (throws otherwise)
  Check(ProjectTextData(ed, kind, cs) == again);
  return 0;
}
