#include "lzh/temp_file.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <random>
#include <vector>

namespace lzh {

namespace {

constexpr std::string_view kMark = ".lha64-";
constexpr std::size_t kSuffixHex = 16;     // what this version writes
constexpr std::size_t kSuffixMkstemp = 6;  // the temporary archive of earlier versions
constexpr std::size_t kMaxStem = 64;

bool allOf(std::string_view s, bool (*pred)(char)) {
  for (char c : s)
    if (!pred(c)) return false;
  return true;
}
bool lowerHex(char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); }
bool alnum(char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

bool sameFile(const struct stat &a, const struct stat &b) { return a.st_dev == b.st_dev && a.st_ino == b.st_ino; }

std::string randomSuffix() {
  thread_local std::mt19937_64 rng{std::random_device{}() ^ (static_cast<std::uint64_t>(::getpid()) << 32)};
  char s[kSuffixHex + 1];
  std::snprintf(s, sizeof s, "%016llx", static_cast<unsigned long long>(rng()));
  return s;
}

// Opens an entry for locking only, without following a link or blocking on
// a FIFO; a file without read permission is tried write-only (O_WRONLY
// without O_TRUNC changes nothing).
int openForLock(int dirFd, const char *name) {
  constexpr int flags = O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC;
  int fd = ::openat(dirFd, name, O_RDONLY | flags);
  if (fd < 0 && errno == EACCES) fd = ::openat(dirFd, name, O_WRONLY | flags);
  return fd;
}

// Removes one stale temporary: only a regular file, the one the name still
// leads to, and only while this process holds its lock (so no live run owns
// it, and none can take it over before the unlink).
bool removeIfStale(int dirFd, const std::string &name) {
  struct stat before {};
  if (::fstatat(dirFd, name.c_str(), &before, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(before.st_mode)) return false;
  int fd = openForLock(dirFd, name.c_str());
  if (fd < 0) return false;
  bool removed = false;
  struct stat opened {
  }, now{};
  if (::fstat(fd, &opened) == 0 && S_ISREG(opened.st_mode) && sameFile(opened, before) &&
      ::flock(fd, LOCK_EX | LOCK_NB) == 0 && ::fstatat(dirFd, name.c_str(), &now, AT_SYMLINK_NOFOLLOW) == 0 &&
      sameFile(now, opened))
    removed = ::unlinkat(dirFd, name.c_str(), 0) == 0;
  ::close(fd);  // releases the lock
  return removed;
}

}  // namespace

bool isTempName(std::string_view name) {
  for (std::size_t suffix : {kSuffixHex, kSuffixMkstemp}) {
    if (name.size() < 2 + kMark.size() + suffix || name[0] != '.') continue;
    const std::size_t mark = name.size() - suffix - kMark.size();
    if (name.substr(mark, kMark.size()) != kMark) continue;
    const std::string_view tail = name.substr(name.size() - suffix);
    if (suffix == kSuffixHex ? allOf(tail, lowerHex) : allOf(tail, alnum)) return true;
  }
  return false;
}

std::string tempStem(const std::string &near) {
  std::size_t n = near.size();
  if (n > kMaxStem) {
    n = kMaxStem;
    while (n > 0 && (static_cast<unsigned char>(near[n]) & 0xC0) == 0x80) --n;  // not inside a character
  }
  std::string stem;
  stem.reserve(1 + n + kMark.size());
  stem += '.';
  stem.append(near, 0, n);
  stem += kMark;
  return stem;
}

namespace {

// The file is made without a name (O_TMPFILE), locked, and only then linked
// into the folder, so no one can find it unlocked. Returns -1 with errno
// EOPNOTSUPP (or whatever stopped it) where the file system or a missing
// /proc does not allow this; the caller then falls back.
int createLockedUnnamed(int dirFd, const std::string &stem, mode_t mode, std::string &name) {
  int fd = ::openat(dirFd, ".", O_TMPFILE | O_RDWR | O_CLOEXEC, mode);
  if (fd < 0) return -1;
  int rc;
  while ((rc = ::flock(fd, LOCK_EX)) != 0 && errno == EINTR) {}
  char self[40];
  std::snprintf(self, sizeof self, "/proc/self/fd/%d", fd);
  for (int attempt = 0; attempt < 100; ++attempt) {
    name = stem + randomSuffix();
    if (::linkat(AT_FDCWD, self, dirFd, name.c_str(), AT_SYMLINK_FOLLOW) == 0) return fd;
    if (errno != EEXIST) break;
  }
  const int e = errno;
  ::close(fd);
  errno = e;
  return -1;
}

// Creates the named file, then locks it. A sweep may take the lock of the
// still unlocked file and remove it in between: the name then no longer
// leads to this file, and a new name is tried.
int createThenLock(int dirFd, const std::string &stem, mode_t mode, std::string &name) {
  for (int attempt = 0; attempt < 100; ++attempt) {
    name = stem + randomSuffix();
    int fd = ::openat(dirFd, name.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
    if (fd < 0) {
      if (errno == EEXIST) continue;
      return -1;
    }
    // Waits out a sweep that may hold the lock of this still unlocked file.
    // A file system without flock gives every sweep the same refusal, so the
    // file is safe unlocked there too.
    int rc;
    while ((rc = ::flock(fd, LOCK_EX)) != 0 && errno == EINTR) {}
    struct stat opened {
    }, named{};
    if (rc != 0 || (::fstat(fd, &opened) == 0 && opened.st_nlink > 0 &&
                    ::fstatat(dirFd, name.c_str(), &named, AT_SYMLINK_NOFOLLOW) == 0 && sameFile(opened, named)))
      return fd;
    ::close(fd);
  }
  errno = EEXIST;
  return -1;
}

}  // namespace

int createLockedTemp(int dirFd, const std::string &near, mode_t mode, std::string &name) {
  const std::string stem = tempStem(near);
  int fd = createLockedUnnamed(dirFd, stem, mode, name);
  return fd >= 0 ? fd : createThenLock(dirFd, stem, mode, name);
}

std::size_t sweepStaleTemps(int dirFd) {
  int listFd = ::openat(dirFd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (listFd < 0) return 0;
  DIR *dir = ::fdopendir(listFd);
  if (!dir) {
    ::close(listFd);
    return 0;
  }
  // Names first, removals after: the listing is not changed while it is read.
  std::vector<std::string> candidates;
  while (const struct dirent *e = ::readdir(dir))
    if (isTempName(e->d_name) && (e->d_type == DT_REG || e->d_type == DT_UNKNOWN)) candidates.emplace_back(e->d_name);
  ::closedir(dir);
  std::size_t removed = 0;
  for (const std::string &name : candidates)
    if (removeIfStale(dirFd, name)) ++removed;
  return removed;
}

void FolderSweeper::sweepOnce(int dirFd) {
  struct stat st {};
  if (::fstat(dirFd, &st) != 0 || !swept_.emplace(st.st_dev, st.st_ino).second) return;
  sweepStaleTemps(dirFd);
}

}  // namespace lzh
