/*
 * Builds output file names, either by counting up a numeric suffix until the name is free or by
 * adding a fixed suffix. AutoRenameFile reads an existing counter with StemCounter and writes the
 * next one with ZeroPadded.
 */
#include "auto_rename.h"

#include <cstdio>

#include "file_util.h"

namespace zolt {

std::string ZeroPadded(int n, int digits) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%0*d", digits, n);
  return buf;
}

// A stem ending in "_000" gives 0 just like one without a counter, so AutoRenameFile appends to it
// whole.
int StemCounter(const std::string& stem) {
  const std::size_t n = stem.size();
  if (n <= 4 || stem[n - 4] != '_') return 0;
  int value = 0;
  for (std::size_t k = n - 3; k < n; ++k) {
    if (stem[k] < '0' || stem[k] > '9') return 0;
    value = value * 10 + (stem[k] - '0');
  }
  return value;
}

std::string AutoRenameFile(const std::string& name, const std::string& ext, bool fileOverWrite,
                           std::vector<std::string>& renameNotes) {
  std::string stem = RemoveFileExt(name);
  std::string candidate = stem + ext;
  const std::string chosen = candidate;
  if (fileOverWrite) return candidate;

  enum { Plain, Counted, Changed } state = Plain;
  // A stem ending in "_NNN" continues that counter.
  int count = StemCounter(stem);
  if (count >= 1) state = Counted;
  while (FileExists(candidate)) {
    // Runs at most once, as state becomes Changed below: a taken "a_007" is cut to "a", then tried
    // as "a_008", "a_009".
    if (state == Counted) stem.resize(stem.size() - 4);
    ++count;
    candidate = stem + "_" + ZeroPadded(count, 3) + ext;
    state = Changed;
  }
  if (state == Changed) {
    renameNotes.push_back("Renamed \"" + ExtractFileName(chosen) + "\" to \"" + ExtractFileName(candidate) + "\".");
  }
  return candidate;
}

std::string AddFileSuffix(const std::string& name, const std::string& suffix) {
  std::string stem = RemoveFileExt(name);
  std::size_t p = stem.find(suffix);
  // An empty suffix leaves the stem as it is.
  if (suffix.empty() || p == std::string::npos || p + suffix.size() != stem.size()) return stem + suffix;
  return stem;
}

}  // namespace zolt
