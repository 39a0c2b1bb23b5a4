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
#include <filesystem>
#include <map>
#include <set>
#include <utility>

#include "file_util.h"

namespace zolt {

namespace {

constexpr const char* kTempMarker = ".zolt-";
// Journals: ".zolt-set-<pid>-XXXXXX"; one being put back after a failure
// carries "-back" at its end.
constexpr const char* kJournalPrefix = ".zolt-set-";
constexpr const char* kJournalHead = "ZOLT FILE SET 1\n";
constexpr const char* kJournalEnd = "END\n";
constexpr const char* kRollBack = "-back";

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

std::string AbsolutePath(const std::string& name) {
  std::error_code ec;
  const std::filesystem::path p = std::filesystem::absolute(std::filesystem::path(name), ec);
  return ec ? name : p.lexically_normal().string();
}

// One file of a journal: the target, its temporary file and the link that
// keeps its old contents ("" when there was no old file or no link).
struct JournalRecord {
  bool existed = false;
  std::string target, temp, backup;
};

// The records of a journal's bytes; false when the journal is not complete
// (a kill while it was written: no rename has happened yet).
bool ParseJournal(const std::string& text, std::vector<JournalRecord>& out) {
  const std::string head = kJournalHead, end = kJournalEnd;
  if (text.size() < head.size() + end.size() || text.compare(0, head.size(), head) != 0 ||
      text.compare(text.size() - end.size(), end.size(), end) != 0)
    return false;
  std::size_t pos = head.size();
  const std::size_t stop = text.size() - end.size();
  auto field = [&](std::string& f) {
    const std::size_t z = text.find('\0', pos);
    if (z == std::string::npos || z >= stop) return false;
    f = text.substr(pos, z - pos);
    pos = z + 1;
    return true;
  };
  while (pos < stop) {
    JournalRecord r;
    std::string existed;
    if (!field(existed) || !field(r.target) || !field(r.temp) || !field(r.backup)) return false;
    r.existed = existed == "1";
    out.push_back(std::move(r));
  }
  return true;
}

bool Exists(const std::string& name) {
  struct stat st {};
  return ::lstat(name.c_str(), &st) == 0;
}

// The process of a journal's name ".zolt-set-<pid>-XXXXXX[-back]"; -1 for another name.
long JournalProcess(const std::string& entry) {
  const std::string prefix = kJournalPrefix;
  if (entry.compare(0, prefix.size(), prefix) != 0) return -1;
  std::size_t p = prefix.size();
  long value = 0;
  const std::size_t digits = p;
  while (p < entry.size() && entry[p] >= '0' && entry[p] <= '9' && p - digits < 10) value = value * 10 + (entry[p++] - '0');
  if (p == digits || p >= entry.size() || entry[p] != '-') return -1;
  return value;
}

// Completes the set of one journal: forward (every temporary file still
// there renamed over its target) or, for a set that was being put back, back
// (every old file restored, every new one removed); then the links of the old
// contents and the journal go. True when the journal is gone.
bool CompleteJournal(const std::string& journal) {
  std::string text;
  {
    const int fd = ::open(journal.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0) return false;
    char buf[65536];
    for (;;) {
      const ssize_t n = ::read(fd, buf, sizeof buf);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) break;
      text.append(buf, static_cast<std::size_t>(n));
      if (text.size() > (std::size_t(64) << 20)) break;
    }
    ::close(fd);
  }
  std::vector<JournalRecord> records;
  const bool back = journal.size() > std::strlen(kRollBack) &&
                    journal.compare(journal.size() - std::strlen(kRollBack), std::string::npos, kRollBack) == 0;
  std::set<std::string> folders;
  if (ParseJournal(text, records)) {
    for (const JournalRecord& r : records) {
      folders.insert(ExtractFilePath(r.target));
      if (!back) {
        if (Exists(r.temp) && ::rename(r.temp.c_str(), r.target.c_str()) != 0) return false;
      } else if (!r.backup.empty() && Exists(r.backup)) {
        if (::rename(r.backup.c_str(), r.target.c_str()) != 0) return false;
      } else if (!r.existed && !Exists(r.temp)) {
        ::unlink(r.target.c_str());  // the new file of a name that had none
      }
    }
    for (const std::string& f : folders) SyncFolder(f);
    for (const JournalRecord& r : records) {
      if (!r.backup.empty()) ::unlink(r.backup.c_str());
      if (back) ::unlink(r.temp.c_str());
    }
  }
  // An incomplete journal was cut while it was written, before any rename:
  // the old files are all in place; the temporary files are leftovers.
  if (::unlink(journal.c_str()) != 0 && errno != ENOENT) return false;
  SyncFolder(ExtractFilePath(journal));
  return true;
}

int RecoverIn(const std::string& dir) {
  DIR* d = ::opendir(dir.empty() ? "." : dir.c_str());
  if (d == nullptr) return 0;
  std::vector<std::string> journals;
  while (const dirent* e = ::readdir(d)) {
    if (e->d_name[0] != '.') continue;
    const long pid = JournalProcess(e->d_name);
    if (pid >= 0 && !ProcessAlive(pid)) journals.push_back(dir + e->d_name);
  }
  ::closedir(d);
  int done = 0;
  for (const std::string& j : journals) done += CompleteJournal(j);
  return done;
}

}  // namespace

int RecoverFileSets(const std::string& name) noexcept {
  try {
    return RecoverIn(ExtractFilePath(name));
  } catch (...) {
    return 0;
  }
}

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

std::vector<std::string> FileSet::WriteJournals(const std::vector<std::string>& backups,
                                                const std::vector<char>& existed) {
  std::string text = kJournalHead;
  for (std::size_t k = 0; k < entries_.size(); ++k) {
    text += existed[k] ? "1" : "0";
    text += '\0';
    for (const std::string* f : {&std::as_const(entries_[k].name), &std::as_const(entries_[k].temp), &backups[k]}) {
      text += f->empty() ? std::string() : AbsolutePath(*f);
      text += '\0';
    }
  }
  text += kJournalEnd;
  std::set<std::string> folders;
  for (const Entry& e : entries_) folders.insert(ExtractFilePath(e.name));
  std::vector<std::string> journals;
  for (const std::string& dir : folders) {
    std::string tmpl = dir + kJournalPrefix + std::to_string(::getpid()) + "-XXXXXX";
    std::vector<char> path(tmpl.begin(), tmpl.end());
    path.push_back('\0');
    const int fd = ::mkstemp(path.data());
    if (fd < 0) throw FileSetError(path.data(), std::strerror(errno));
    journals.push_back(path.data());
    const char* p = text.data();
    std::size_t left = text.size();
    while (left > 0) {
      const ssize_t n = ::write(fd, p, left);
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) {
        const int e = errno;
        ::close(fd);
        for (const std::string& j : journals) ::unlink(j.c_str());
        throw FileSetError(journals.back(), std::strerror(e));
      }
      p += n;
      left -= static_cast<std::size_t>(n);
    }
    const int rc = FsyncRetry(fd);
    const int e = errno;
    ::close(fd);
    if (rc != 0 || SyncFolder(dir) != 0) {
      for (const std::string& j : journals) ::unlink(j.c_str());
      throw FileSetError(journals.back(), std::strerror(rc != 0 ? e : EIO));
    }
  }
  return journals;
}

std::vector<std::string> FileSet::Commit() {
  if (done_) throw ZoltError("The save was already closed");
  // Interrupted sets and leftovers of killed saves of these names go first,
  // one folder scan each.
  std::map<std::string, std::set<std::string>> byFolder;
  for (const Entry& e : entries_) byFolder[ExtractFilePath(e.name)].insert(ExtractFileName(e.name));
  for (const auto& [dir, names] : byFolder) {
    RecoverIn(dir);
    RemoveLeftoversIn(dir, names);
  }

  // Each file that is replaced keeps its old contents under a second name
  // until the whole set is in place, so a failing rename can be undone.
  // (A file system without hard links keeps no copy: such a file cannot be
  // put back, but it is never removed either.)
  std::vector<std::string> backups(entries_.size());
  std::vector<char> existed(entries_.size(), 0);
  for (std::size_t k = 0; k < entries_.size(); ++k) {
    const Entry& e = entries_[k];
    const std::string backup = e.temp + "-old";
    struct stat st {};
    existed[k] = ::lstat(e.name.c_str(), &st) == 0;
    if (existed[k] && ::link(e.name.c_str(), backup.c_str()) == 0) backups[k] = backup;
  }
  auto dropBackups = [&] {
    for (const std::string& b : backups)
      if (!b.empty()) ::unlink(b.c_str());
  };
  // A set of one file lands in one rename: it needs no journal.
  std::vector<std::string> journals;
  try {
    if (entries_.size() > 1) journals = WriteJournals(backups, existed);
  } catch (const FileSetError&) {
    dropBackups();
    Abandon();
    throw;
  }

  std::size_t k = 0;
  int error = 0;
  for (; k < entries_.size(); ++k) {
    const Entry& e = entries_[k];
    error = FaultFor(e.name, FileFaults::Rename);
    if (error == 0 && ::rename(e.temp.c_str(), e.name.c_str()) != 0) error = errno;
    if (error != 0) break;
    if (faults_ != nullptr && faults_->stopAfterRenames == static_cast<int>(k) + 1) ::raise(SIGSTOP);
  }
  if (error != 0) {
    // The journals say "put back" before anything is put back, so a kill
    // from here on rolls the set back too.
    for (std::string& j : journals) {
      const std::string back = j + kRollBack;
      if (::rename(j.c_str(), back.c_str()) == 0) j = back;
    }
    for (const auto& f : byFolder) SyncFolder(f.first);
    const std::string failed = entries_[k].name;
    for (std::size_t j = 0; j < k; ++j) {
      if (!backups[j].empty())
        ::rename(backups[j].c_str(), entries_[j].name.c_str());
      else if (!existed[j])
        ::unlink(entries_[j].name.c_str());
    }
    for (std::size_t j = k; j < entries_.size(); ++j) {
      ::unlink(entries_[j].temp.c_str());
      if (!backups[j].empty()) ::unlink(backups[j].c_str());
    }
    entries_.clear();
    for (const auto& f : byFolder) SyncFolder(f.first);
    for (const std::string& j : journals) ::unlink(j.c_str());
    for (const auto& f : byFolder) SyncFolder(f.first);
    done_ = true;
    throw FileSetError(failed, std::strerror(error));
  }
  entries_.clear();
  done_ = true;
  // The renames reach the disk before the journal goes.
  int syncError = 0;
  for (const auto& f : byFolder)
    if (int e = SyncFolder(f.first)) syncError = e;
  for (const std::string& j : journals) ::unlink(j.c_str());
  dropBackups();
  for (const auto& f : byFolder)
    if (int e = SyncFolder(f.first)) syncError = e;
  // Every file is in place: the save stands, whatever the flush says.
  const std::string last = names_.empty() ? std::string() : names_.back();
  if (syncError == 0 && !last.empty()) syncError = FaultFor(last, FileFaults::Flush);
  if (syncError != 0)
    flushWarning_ = "The files are in place, but their folder could not be flushed to the disk: " +
                    std::string(std::strerror(syncError));
  return names_;
}

}  // namespace zolt
