#include "file_util.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "error.h"
#include "file_set.h"

namespace zolt {

namespace fs = std::filesystem;

namespace {

std::size_t NameStart(const std::string& name) {
  std::size_t p = name.find_last_of('/');
  return p == std::string::npos ? 0 : p + 1;
}

// A dot in a folder name does not count: "dir.x/a" has no extension. A leading dot does, so ".tga"
// is all extension and RemoveFileExt leaves "".
std::size_t ExtStart(const std::string& name) {
  std::size_t start = NameStart(name);
  std::size_t dot = name.find_last_of('.');
  if (dot == std::string::npos || dot < start) return std::string::npos;
  return dot;
}

// "Cannot <verb> "<name>": <the system's cause>".
FileError SysError(const std::string& verb, const std::string& name) {
  return FileError::Cannot(verb, name, std::strerror(errno));
}

}  // namespace

std::string ExtractFileExt(const std::string& name) {
  std::size_t p = ExtStart(name);
  return p == std::string::npos ? std::string() : name.substr(p);
}

std::string RemoveFileExt(const std::string& name) {
  std::size_t p = ExtStart(name);
  return p == std::string::npos ? name : name.substr(0, p);
}

std::string ChangeFileExt(const std::string& name, const std::string& ext) { return RemoveFileExt(name) + ext; }

std::string ExtractFileName(const std::string& name) { return name.substr(NameStart(name)); }

std::string ExtractFilePath(const std::string& name) { return name.substr(0, NameStart(name)); }

// Both paths are made absolute and resolved first, so links and ".." don't distort the comparison;
// parts that don't exist yet are allowed. From "/a/b" to "/a/c/x.tga" gives "../c/x.tga".
std::string ExtractRelativePath(const std::string& baseDir, const std::string& target) {
  std::error_code ec;
  fs::path base = fs::weakly_canonical(fs::absolute(baseDir.empty() ? fs::path(".") : fs::path(baseDir), ec), ec);
  fs::path tgt = fs::weakly_canonical(fs::absolute(fs::path(target), ec), ec);
  fs::path rel = tgt.lexically_relative(base);
  // An empty result means no relative path could be formed.
  if (rel.empty()) return tgt.generic_string();
  return rel.generic_string();
}

bool FileExists(const std::string& name) {
  std::error_code ec;
  // Folders and devices give false, as does a failing query, since the error code overload doesn't
  // throw.
  return !name.empty() && fs::is_regular_file(fs::path(name), ec);
}

std::string SpecialFileKind(const std::string& name) {
  struct stat st {};
  if (name.empty() || ::stat(name.c_str(), &st) != 0 || S_ISREG(st.st_mode)) return {};
  if (S_ISDIR(st.st_mode)) return "a folder";
  if (S_ISFIFO(st.st_mode)) return "a FIFO";
  if (S_ISSOCK(st.st_mode)) return "a socket";
  if (S_ISCHR(st.st_mode) || S_ISBLK(st.st_mode)) return "a device";
  return "a special file";
}

std::string NotRegularFileText(const std::string& kind) { return "it is not a regular file (" + kind + ")"; }

void CheckRegularFile(const std::string& name) {
  if (const std::string kind = SpecialFileKind(name); !kind.empty())
    throw FileError::Cannot("read", name, NotRegularFileText(kind));
}

std::string FileReadProblem(const std::string& name) {
  struct stat st {};
  if (name.empty()) return std::strerror(ENOENT);
  if (::stat(name.c_str(), &st) != 0) return std::strerror(errno);
  if (const std::string kind = SpecialFileKind(name); !kind.empty()) return NotRegularFileText(kind);
  // O_NONBLOCK: should the name turn into a FIFO meanwhile, the open does not wait for a writer.
  int fd = ::open(name.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return std::strerror(errno);
  ::close(fd);
  return {};
}

std::string LowerCase(std::string s) {
  // The unsigned char parameter matters: passing a negative char to tolower is undefined for bytes
  // above 127, as in UTF-8 names.
  std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return s;
}

std::string UpperCase(std::string s) {
  std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
  return s;
}

std::vector<std::uint8_t> ReadFileBytes(const std::string& name, std::size_t maxBytes) {
  // A FIFO, device, folder or socket is refused before it is opened: opening
  // a FIFO waits for a writer, and /dev/zero never ends. An interrupted set
  // of files in the folder is completed first (file_set.h).
  CheckRegularFile(name);
  RecoverFileSets(name);
  int fd = ::open(name.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) throw SysError("open", name);
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    throw FileError::Cannot("read", name, "it is not a regular file");
  }
  if (static_cast<unsigned long long>(st.st_size) > maxBytes) {
    ::close(fd);
    throw FileError::Cannot("read", name, "the file is too large");
  }
  std::vector<std::uint8_t> bytes;
  bytes.reserve(static_cast<std::size_t>(st.st_size));
  std::uint8_t buf[65536];
  for (;;) {
    ssize_t n = ::read(fd, buf, sizeof buf);
    if (n < 0) {
      if (errno == EINTR) continue;
      int e = errno;
      ::close(fd);
      errno = e;
      throw SysError("read", name);
    }
    if (n == 0) break;
    if (bytes.size() + static_cast<std::size_t>(n) > maxBytes) {
      ::close(fd);
      throw FileError::Cannot("read", name, "the file is too large");
    }
    bytes.insert(bytes.end(), buf, buf + n);
  }
  ::close(fd);
  return bytes;
}

void SyncFileFolder(const std::string& name) {
  const std::string dir = ExtractFilePath(name);
  int fd = ::open(dir.empty() ? "." : dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  int rc;
  do rc = ::fsync(fd);
  while (rc != 0 && errno == EINTR);
  const int e = errno;
  ::close(fd);
  if (rc != 0 && e != EINVAL && e != ENOTSUP) {
    errno = e;
    throw SysError("write", name);
  }
}

// The bytes go to a temporary file beside the target, which is flushed to disk
// before it is renamed over the target, and the folder is flushed after the
// rename: a crash or a power cut at any moment leaves either the old file or
// the complete new one under the name, never an empty or partial one.
void WriteFileAtomic(const std::string& name, const void* data, std::size_t size) {
  // If Add throws, the set's destructor still runs Abandon. Commit is what puts the file under its
  // name.
  FileSet set;
  set.Add(name, data, size);
  set.Commit();
}

}  // namespace zolt
