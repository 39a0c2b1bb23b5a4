#pragma once
// Names for the files a save writes: numbered names instead of overwriting,
// and suffixes such as "-tx".
#include <string>
#include <vector>

namespace zolt {

// The name to write for name + ext. When a file of that name exists and
// fileOverWrite is false, a numbered name (stem_001.ext, ...) is chosen and a
// line is appended to renameNotes.
std::string AutoRenameFile(const std::string& name, const std::string& ext, bool fileOverWrite,
                           std::vector<std::string>& renameNotes);
// The name without extension, with the suffix appended unless the suffix's
// first occurrence is already at the very end.
std::string AddFileSuffix(const std::string& name, const std::string& suffix);
// The counter of a numbered file name: n with at least `digits` digits,
// zero-padded (ZeroPadded(7, 3) -> "007"; a larger number has more digits).
std::string ZeroPadded(int n, int digits);
// The counter of a stem that ends in "_NNN" with NNN at least 1 (house_007 ->
// 7), else 0: a numbered name goes on from it rather than adding another.
int StemCounter(const std::string& stem);

}  // namespace zolt
