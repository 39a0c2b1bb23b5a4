#include "file_set.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <map>
#include <set>

#include "file_util.h"

namespace zolt {

namespace {

constexpr const char* kTempMarker = ".zolt-";

int FsyncRetry(int fd) {
  int rc;
  do rc = ::fsync(fd);
  while (rc != 0 && errno == EINTR);
  return rc;
}

// Flushes a folder ("" is the current one). Folders that cannot be opened for
// reading or file systems that cannot flush folders are left as they are.
int SyncFolder(const std::string& dir) {
  int fd = ::open(dir.empty() ? "." : dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return 0;
  const int rc = FsyncRetry(fd);
  const int e = errno;
  ::close(fd);
  if (rc != 0 && e != EINVAL && e != ENOTSUP) return e;
  return 0;
}

// The process's file creation mask, read without changing it (umask() can
// only be read by setting it, which would race with saves on other threads).
mode_t CurrentUmask() {
  std::FILE* f = std::fopen("/proc/self/status", "r");
  if (f != nullptr) {
    char line[256];
    unsigned mask = 0;
    bool found = false;
    while (!found && std::fgets(line, sizeof line, f) != nullptr) found = std::sscanf(line, "Umask: %o", &mask) == 1;
    std::fclose(f);
    if (found) return static_cast<mode_t>(mask);
  }
  const mode_t mask = ::umask(0);
  ::umask(mask);
  return mask;
}

bool ProcessAlive(long pid) {
  if (pid <= 0 || pid > 0x3fffffff) return false;
  if (pid == static_cast<long>(::getpid())) return true;
  return ::kill(static_cast<pid_t>(pid), 0) == 0 || errno == EPERM;
}

// The target and the process of a temporary name ".<target>.zolt-<pid>-...";
// false for any other name.
bool ParseTempName(const std::string& entry, std::string& target, long& pid) {
  if (entry.size() < 2 || entry[0] != '.') return false;
  const std::size_t m = entry.rfind(kTempMarker);
  if (m == std::string::npos || m < 2) return false;
  std::size_t p = m + std::strlen(kTempMarker);
  const std::size_t digits = p;
  long value = 0;
  while (p < entry.size() && entry[p] >= '0' && entry[p] <= '9' && p - digits < 10) value = value * 10 + (entry[p++] - '0');
  if (p == digits || p >= entry.size() || entry[p] != '-') return false;
  target = entry.substr(1, m - 1);
  pid = value;
  return true;
}

// Removes the leftovers of ended processes for the file names `names` in dir.
int RemoveLeftoversIn(const std::string& dir, const std::set<std::string>& names) {
  DIR* d = ::opendir(dir.empty() ? "." : dir.c_str());
  if (d == nullptr) return 0;
  std::vector<std::string> doomed;
  while (const dirent* e = ::readdir(d)) {
    std::string target;
    long pid = 0;
    if (e->d_name[0] != '.' || !ParseTempName(e->d_name, target, pid)) continue;
    if (names.count(target) && !ProcessAlive(pid)) doomed.push_back(e->d_name);
  }
  ::closedir(d);
  int removed = 0;
  for (const std::string& n : doomed) removed += ::unlink((dir + n).c_str()) == 0;
  return removed;
}

}  // namespace

std::string FileSetTempPrefix(const std::string& name) {
  return ExtractFilePath(name) + "." + ExtractFileName(name) + kTempMarker + std::to_string(::getpid()) + "-";
}

int RemoveFileSetLeftovers(const std::string& name) {
  return RemoveLeftoversIn(ExtractFilePath(name), {ExtractFileName(name)});
}

FileSet::FileSet(const FileFaults* faults) : faults_(faults) {}

FileSet::~FileSet() { Abandon(); }

int FileSet::FaultFor(const std::string& name, FileFaults::Stage stage) const {
  if (faults_ == nullptr || faults_->file.empty() || faults_->stage != stage) return 0;
  return ExtractFileName(name) == faults_->file ? faults_->error : 0;
}

void FileSet::Fail(const std::string& name, int error) {
  Abandon();
  throw FileSetError(name, std::strerror(error));
}

void FileSet::Abandon() {
  for (const Entry& e : entries_) ::unlink(e.temp.c_str());
  entries_.clear();
  done_ = true;
}

void FileSet::Add(const std::string& name, const void* data, std::size_t size) {
  if (name.empty()) throw ZoltError("Cannot write a file without a name");
  if (std::find(names_.begin(), names_.end(), name) != names_.end())
    throw ZoltError("\"" + name + "\" is written twice by one save");
  if (done_) throw ZoltError("Cannot write \"" + name + "\": the save was already closed");
  // A folder under the name would only fail at the rename, after all the work.
  struct stat st {};
  if (::stat(name.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) Fail(name, EISDIR);

  std::string tmpl = FileSetTempPrefix(name) + "XXXXXX";
  std::vector<char> path(tmpl.begin(), tmpl.end());
  path.push_back('\0');
  int fd = -1;
  if (int e = FaultFor(name, FileFaults::Create)) Fail(name, e);
  fd = ::mkstemp(path.data());
  if (fd < 0) Fail(name, errno);
  entries_.push_back({name, path.data()});
  names_.push_back(name);
  auto failOpen = [&](int e) {
    ::close(fd);
    Fail(name, e);
  };
  if (int e = FaultFor(name, FileFaults::Write)) failOpen(e);
  const char* p = static_cast<const char*>(data);
  std::size_t left = size;
  while (left > 0) {
    const ssize_t n = ::write(fd, p, left);
    if (n < 0) {
      if (errno == EINTR) continue;
      failOpen(errno);
    }
    p += n;
    left -= static_cast<std::size_t>(n);
  }
  // New files get the usual permissions (mkstemp makes them 0600).
  if (mode_ == 0) mode_ = 0666 & ~CurrentUmask();
  ::fchmod(fd, mode_);
  if (FsyncRetry(fd) != 0) failOpen(errno);
  if (::close(fd) != 0) Fail(name, errno);
}

std::vector<std::string> FileSet::Commit() {
  if (done_) throw ZoltError("The save was already closed");
  // Leftovers of killed saves of these names go first, one folder scan each.
  std::map<std::string, std::set<std::string>> byFolder;
  for (const Entry& e : entries_) byFolder[ExtractFilePath(e.name)].insert(ExtractFileName(e.name));
  for (const auto& [dir, names] : byFolder) RemoveLeftoversIn(dir, names);

  // Each file that is replaced keeps its old contents under a second name
  // until the whole set is in place, so a failing rename can be undone.
  // (A file system without hard links keeps no copy: such a file cannot be
  // put back, but it is never removed either.)
  std::vector<std::string> backups(entries_.size());
  std::vector<char> existed(entries_.size(), 0);
  std::size_t k = 0;
  int error = 0;
  for (; k < entries_.size(); ++k) {
    const Entry& e = entries_[k];
    const std::string backup = e.temp + "-old";
    struct stat st {};
    existed[k] = ::lstat(e.name.c_str(), &st) == 0;
    if (existed[k] && ::link(e.name.c_str(), backup.c_str()) == 0) backups[k] = backup;
    error = FaultFor(e.name, FileFaults::Rename);
    if (error == 0 && ::rename(e.temp.c_str(), e.name.c_str()) != 0) error = errno;
    if (error != 0) break;
  }
  if (error != 0) {
    const std::string failed = entries_[k].name;
    if (!backups[k].empty()) ::unlink(backups[k].c_str());
    for (std::size_t j = 0; j < k; ++j) {
      if (!backups[j].empty())
        ::rename(backups[j].c_str(), entries_[j].name.c_str());
      else if (!existed[j])
        ::unlink(entries_[j].name.c_str());
    }
    for (std::size_t j = k; j < entries_.size(); ++j) ::unlink(entries_[j].temp.c_str());
    entries_.clear();
    for (const auto& f : byFolder) SyncFolder(f.first);
    done_ = true;
    throw FileSetError(failed, std::strerror(error));
  }
  for (const std::string& b : backups)
    if (!b.empty()) ::unlink(b.c_str());
  entries_.clear();
  done_ = true;
  for (const auto& f : byFolder)
    if (int e = SyncFolder(f.first)) throw FileSetError(names_.back(), std::strerror(e));
  return names_;
}

}  // namespace zolt
