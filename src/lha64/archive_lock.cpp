#include "lha64/archive_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace lha64 {

namespace {

std::string folderOf(const std::string &p) {
  std::size_t slash = p.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : p.substr(0, slash);
}

bool sameFile(int fd, const std::string &path) {
  struct stat a {
  }, b{};
  return fstat(fd, &a) == 0 && stat(path.c_str(), &b) == 0 && a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// O_NONBLOCK: a FIFO in the archive's place must not hang the run before
// the archive itself is opened and refused.
int lockedOpen(const std::string &path, int flags) {
  int fd = ::open(path.c_str(), flags | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return -1;
  while (flock(fd, LOCK_EX) != 0) {
    if (errno != EINTR) {
      ::close(fd);
      return -1;
    }
  }
  return fd;
}

}  // namespace

ArchiveLock::~ArchiveLock() {
  if (fd_ >= 0) ::close(fd_);
}

void ArchiveLock::acquire(const std::string &archive) {
  for (int attempt = 0; attempt < 1000; ++attempt) {
    int fd = lockedOpen(archive, O_RDONLY);
    if (fd >= 0) {
      if (sameFile(fd, archive)) {
        fd_ = fd;
        return;
      }
      ::close(fd);  // replaced while we waited: lock the new file
      continue;
    }
    if (errno != ENOENT) return;
    fd = lockedOpen(folderOf(archive), O_RDONLY | O_DIRECTORY);
    if (fd < 0) return;
    struct stat st {};
    if (::stat(archive.c_str(), &st) != 0 && errno == ENOENT) {
      fd_ = fd;  // still missing: whoever creates it holds this lock
      return;
    }
    ::close(fd);  // created meanwhile: go for the file itself
  }
}

}  // namespace lha64
