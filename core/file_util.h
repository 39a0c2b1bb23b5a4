#pragma once
// File names and safe file writing.
//
// Every file ZOLT writes goes through WriteFileAtomic: the bytes are written to
// a temporary name in the target folder, flushed to disk and renamed into
// place, so neither a failed write nor a crash or power cut ever leaves a
// broken file under the target name.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "error.h"

namespace zolt {

// "dir/a.b.tga" -> ".tga" (the last extension of the file name part; "" when none).
std::string ExtractFileExt(const std::string& name);
// The name without its last extension: "dir/a.b.tga" -> "dir/a.b".
std::string RemoveFileExt(const std::string& name);
// Replaces (or adds) the extension: ChangeFileExt("a.b", ".png") -> "a.png".
std::string ChangeFileExt(const std::string& name, const std::string& ext);
// "dir/sub/a.tga" -> "a.tga".
std::string ExtractFileName(const std::string& name);
// "dir/sub/a.tga" -> "dir/sub/" ("" when there is no folder part).
std::string ExtractFilePath(const std::string& name);
// The path of target relative to the folder baseDir ("" or "." meaning the
// current folder), with "/" separators; an absolute target on another root stays absolute.
std::string ExtractRelativePath(const std::string& baseDir, const std::string& target);
bool FileExists(const std::string& name);
// Why a file cannot be read, in the system's words ("No such file or
// directory", "Permission denied"), or "it is not a regular file (a folder)"
// (a FIFO, a device, a socket); "" when it can. Never waits on a FIFO.
std::string FileReadProblem(const std::string& name);
// What kind of special file the name is ("a folder", "a FIFO", "a device",
// "a socket"); "" for a regular file or a name that does not exist.
std::string SpecialFileKind(const std::string& name);
// Throws ZoltError("Cannot read \"NAME\": it is not a regular file (a FIFO)")
// for a name that SpecialFileKind names; checked before anything opens it.
void CheckRegularFile(const std::string& name);
std::string LowerCase(std::string s);
std::string UpperCase(std::string s);

// The one message for an input file of no bytes: "NAME is empty".
inline std::string EmptyFileMessage(const std::string& name) { return name + " is empty"; }
inline FileError EmptyFileError(const std::string& name) { return FileError(name, "it is empty", EmptyFileMessage(name)); }

// Reads a whole file. Throws ZoltError naming the file when it cannot be read,
// is not a regular file (CheckRegularFile) or is larger than maxBytes. First
// completes an interrupted set of files in its folder (RecoverFileSets).
std::vector<std::uint8_t> ReadFileBytes(const std::string& name, std::size_t maxBytes = std::size_t(1) << 31);
// Writes one file as a FileSet of one (file_set.h): through a temporary file
// in the same folder, flushed to disk (fsync) before it is renamed into place,
// and the folder after the rename. New files get 0666 less the umask. Throws
// FileSetError (a ZoltError) naming the file and the system's cause on any
// failure, flushing included; the target is then untouched, except when only
// the folder's flush fails: the new file is in place, but the disk has not
// confirmed the rename. Saves of several files use a FileSet directly.
void WriteFileAtomic(const std::string& name, const void* data, std::size_t size);
// Flushes the folder that holds the file name to disk, so that a rename or a
// new entry in it survives a power cut. A folder that cannot be opened for
// reading (write and search permission only) or a file system that cannot
// flush folders is left as it is; a failing flush throws ZoltError naming the file.
void SyncFileFolder(const std::string& name);
inline void WriteFileAtomic(const std::string& name, const std::string& text) {
  WriteFileAtomic(name, text.data(), text.size());
}
inline void WriteFileAtomic(const std::string& name, const std::vector<std::uint8_t>& bytes) {
  WriteFileAtomic(name, bytes.data(), bytes.size());
}

}  // namespace zolt
