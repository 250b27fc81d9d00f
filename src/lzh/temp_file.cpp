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

constexpr std::size_t kSuffixHex = 16;
constexpr std::size_t kMaxStem = 64;

bool allOf(std::string_view s, bool (*pred)(char)) {
  for (char c : s)
    if (!pred(c)) return false;
  return true;
}
bool lowerHex(char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); }

bool sameFile(const struct stat &a, const struct stat &b) { return a.st_dev == b.st_dev && a.st_ino == b.st_ino; }

// The suffix that marks the file with inode number ino as a temporary of the
// family: a fixed 64-bit mix of the number and the family's salt
// (splitmix64's finaliser), so the name holds a proof that only the file it
// was made for carries. A file named by hand, copied, or made by another
// program has another inode and fails it, except by a chance of 1 in 2^64.
std::string suffixFor(ino_t ino, const TempFamily &family) {
  std::uint64_t z = static_cast<std::uint64_t>(ino) ^ family.salt;
  z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
  z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
  z ^= z >> 31;
  char s[kSuffixHex + 1];
  std::snprintf(s, sizeof s, "%016llx", static_cast<unsigned long long>(z));
  return s;
}

// The name's suffix is the mark of the file st describes.
bool markedFor(std::string_view name, const struct stat &st, const TempFamily &family) {
  return isTempName(name, family) && name.substr(name.size() - kSuffixHex) == suffixFor(st.st_ino, family);
}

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
bool removeIfStale(int dirFd, const std::string &name, const TempFamily &family) {
  struct stat before {};
  if (::fstatat(dirFd, name.c_str(), &before, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(before.st_mode)) return false;
  int fd = openForLock(dirFd, name.c_str());
  if (fd < 0) return false;
  bool removed = false;
  struct stat opened {
  }, now{};
  if (::fstat(fd, &opened) == 0 && S_ISREG(opened.st_mode) && sameFile(opened, before) &&
      markedFor(name, opened, family) && ::flock(fd, LOCK_EX | LOCK_NB) == 0 &&
      ::fstatat(dirFd, name.c_str(), &now, AT_SYMLINK_NOFOLLOW) == 0 && sameFile(now, opened))
    removed = ::unlinkat(dirFd, name.c_str(), 0) == 0;
  ::close(fd);  // releases the lock
  return removed;
}

}  // namespace

bool isTempName(std::string_view name, const TempFamily &family) {
  const std::string_view mark = family.mark;
  if (name.size() < 2 + mark.size() + kSuffixHex || name[0] != '.') return false;
  const std::size_t at = name.size() - kSuffixHex - mark.size();
  return name.substr(at, mark.size()) == mark && allOf(name.substr(name.size() - kSuffixHex), lowerHex);
}

std::string tempStem(const std::string &near, const TempFamily &family) {
  std::size_t n = near.size();
  if (n > kMaxStem) {
    n = kMaxStem;
    while (n > 0 && (static_cast<unsigned char>(near[n]) & 0xC0) == 0x80) --n;  // not inside a character
  }
  std::string stem;
  stem.reserve(1 + n + family.mark.size());
  stem += '.';
  stem.append(near, 0, n);
  stem += family.mark;
  return stem;
}

namespace {

// The file is made without a name (O_TMPFILE), locked, and only then linked
// into the folder under its marked name, so no one can find it unlocked.
// Returns -1 with errno EOPNOTSUPP (or whatever stopped it) where the file
// system or a missing /proc does not allow this; the caller then falls back.
int createLockedUnnamed(int dirFd, const std::string &stem, mode_t mode, const TempFamily &family, std::string &name) {
  int fd = ::openat(dirFd, ".", O_TMPFILE | O_RDWR | O_CLOEXEC, mode);
  if (fd < 0) return -1;
  int rc;
  while ((rc = ::flock(fd, LOCK_EX)) != 0 && errno == EINTR) {}
  struct stat st {};
  char self[40];
  std::snprintf(self, sizeof self, "/proc/self/fd/%d", fd);
  if (::fstat(fd, &st) == 0) {
    name = stem + suffixFor(st.st_ino, family);
    if (::linkat(AT_FDCWD, self, dirFd, name.c_str(), AT_SYMLINK_FOLLOW) == 0) return fd;
  }
  const int e = errno;
  ::close(fd);
  errno = e;
  return -1;
}

// Creates the file under a name the sweep never takes (the random suffix
// and a '~' after it), locks it, and renames it to its marked name. A run
// killed in between leaves that unmarked file, which no sweep removes: the
// safe side.
int createThenLock(int dirFd, const std::string &stem, mode_t mode, const TempFamily &family, std::string &name) {
  for (int attempt = 0; attempt < 100; ++attempt) {
    const std::string pending = stem + randomSuffix() + "~";
    int fd = ::openat(dirFd, pending.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
    if (fd < 0) {
      if (errno == EEXIST) continue;
      return -1;
    }
    // A file system without flock gives every sweep the same refusal, so the
    // file is safe unlocked there too.
    while (::flock(fd, LOCK_EX) != 0 && errno == EINTR) {}
    struct stat st {};
    int rc = ::fstat(fd, &st);
    if (rc == 0) {
      name = stem + suffixFor(st.st_ino, family);
      rc = ::renameat2(dirFd, pending.c_str(), dirFd, name.c_str(), RENAME_NOREPLACE);
      if (rc != 0 && (errno == EINVAL || errno == ENOSYS)) {
        // No RENAME_NOREPLACE here: a second link, then the first one goes.
        rc = ::linkat(dirFd, pending.c_str(), dirFd, name.c_str(), 0);
        if (rc == 0) ::unlinkat(dirFd, pending.c_str(), 0);
      }
    }
    if (rc == 0) return fd;
    const int e = errno;
    ::unlinkat(dirFd, pending.c_str(), 0);
    ::close(fd);
    errno = e;
    return -1;
  }
  errno = EEXIST;
  return -1;
}

}  // namespace

int createLockedTemp(int dirFd, const std::string &near, mode_t mode, const TempFamily &family, std::string &name) {
  const std::string stem = tempStem(near, family);
  int fd = createLockedUnnamed(dirFd, stem, mode, family, name);
  return fd >= 0 ? fd : createThenLock(dirFd, stem, mode, family, name);
}

std::size_t sweepStaleTemps(int dirFd, const TempFamily &family) {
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
    if (isTempName(e->d_name, family) && (e->d_type == DT_REG || e->d_type == DT_UNKNOWN))
      candidates.emplace_back(e->d_name);
  ::closedir(dir);
  std::size_t removed = 0;
  for (const std::string &name : candidates)
    if (removeIfStale(dirFd, name, family)) ++removed;
  return removed;
}

}  // namespace lzh
