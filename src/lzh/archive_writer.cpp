// Writing a new archive beside the old one. The temporary file gets a unique
// name (O_EXCL) in the target's folder so the final rename is atomic on the
// same file system; it inherits the permission bits of the archive it
// replaces. Nothing reaches the target path before commit(). The temporary
// stays locked until it is renamed or removed (see temp_file.h), and
// begin() clears the temporaries that killed runs left in that folder.
#include "lzh/archive.h"
#include "lzh/temp_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace lzh {

namespace {
constexpr std::size_t kWriteBuffer = 256 * 1024;

std::string dirOf(const std::string &p) {
  std::size_t slash = p.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : p.substr(0, slash);
}
std::string baseOf(const std::string &p) {
  std::size_t slash = p.rfind('/');
  return slash == std::string::npos ? p : p.substr(slash + 1);
}
}  // namespace

ArchiveWriter::~ArchiveWriter() { abort(); }

bool ArchiveWriter::begin(const std::string &target, std::string &error) {
  target_ = target;
  // An archive reached through a symbolic link is replaced where it really
  // is; renaming over the link would turn the link into a file.
  struct stat lst {};
  if (::lstat(target.c_str(), &lst) == 0 && S_ISLNK(lst.st_mode)) {
    char *real = ::realpath(target.c_str(), nullptr);
    if (real) {
      target_ = real;
      std::free(real);
    }
  }
  const std::string dir = dirOf(target_);
  // O_PATH: a folder the user may write into but not list still works.
  const int dirFd = ::open(dir.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
  std::string name;
  fd_ = dirFd < 0 ? -1 : createLockedTemp(dirFd, baseOf(target_), 0600, temps_, name);
  if (fd_ < 0) {
    error = "cannot create a temporary file in " + dir + ": " + std::strerror(errno);
    if (dirFd >= 0) ::close(dirFd);
    return false;
  }
  temp_ = dir + "/" + name;
  lockFd_ = ::dup(fd_);  // keeps the lock from the close in commit() to the rename
  sweepStaleTemps(dirFd, temps_);
  ::close(dirFd);
  struct stat st {};
  mode_t mode;
  if (::stat(target_.c_str(), &st) == 0) {
    mode = st.st_mode & 07777;
  } else {
    mode_t mask = umask(0);
    umask(mask);
    mode = 0666 & ~mask;
  }
  fchmod(fd_, mode);
  buf_.reserve(kWriteBuffer);
  return true;
}

bool ArchiveWriter::flush() {
  std::size_t done = 0;
  while (done < buf_.size()) {
    ssize_t w = ::pwrite(fd_, buf_.data() + done, buf_.size() - done, static_cast<off_t>(flushed_ + done));
    if (w < 0 && errno == EINTR) continue;
    if (w <= 0) {
      error_ = std::string("cannot write the archive: ") + std::strerror(w < 0 ? errno : ENOSPC);
      return false;
    }
    done += static_cast<std::size_t>(w);
  }
  flushed_ += buf_.size();
  buf_.clear();
  return true;
}

bool ArchiveWriter::write(const std::uint8_t *data, std::size_t n) {
  if (fd_ < 0 || !error_.empty()) return false;
  while (n > 0) {
    std::size_t k = std::min(n, kWriteBuffer - buf_.size());
    buf_.insert(buf_.end(), data, data + k);
    data += k;
    n -= k;
    pos_ += k;
    if (buf_.size() == kWriteBuffer && !flush()) return false;
  }
  return true;
}

bool ArchiveWriter::copyFrom(RandomReader &in, std::uint64_t offset, std::uint64_t length) {
  std::vector<std::uint8_t> chunk(256 * 1024);
  while (length > 0) {
    std::size_t k = static_cast<std::size_t>(std::min<std::uint64_t>(length, chunk.size()));
    if (in.readAt(offset, chunk.data(), k) != k) {
      error_ = "cannot read the old archive";
      return false;
    }
    if (!write(chunk.data(), k)) return false;
    offset += k;
    length -= k;
  }
  return true;
}

bool ArchiveWriter::writeAt(std::uint64_t offset, const std::uint8_t *data, std::size_t n) {
  if (offset + n > pos_) return false;
  if (offset >= flushed_) {  // still in the buffer
    std::memcpy(buf_.data() + (offset - flushed_), data, n);
    return true;
  }
  if (!flush()) return false;
  std::size_t done = 0;
  while (done < n) {
    ssize_t w = ::pwrite(fd_, data + done, n - done, static_cast<off_t>(offset + done));
    if (w < 0 && errno == EINTR) continue;
    if (w <= 0) {
      error_ = std::string("cannot write the archive: ") + std::strerror(errno);
      return false;
    }
    done += static_cast<std::size_t>(w);
  }
  return true;
}

bool ArchiveWriter::truncate(std::uint64_t length) {
  if (length > pos_) return false;
  if (length >= flushed_) {
    buf_.resize(static_cast<std::size_t>(length - flushed_));
  } else {
    buf_.clear();
    if (ftruncate(fd_, static_cast<off_t>(length)) != 0) {
      error_ = std::string("cannot write the archive: ") + std::strerror(errno);
      return false;
    }
    flushed_ = length;
  }
  pos_ = length;
  return true;
}

bool ArchiveWriter::commit(std::string &error, bool replace) {
  if (fd_ < 0) {
    error = "no archive being written";
    return false;
  }
  if (!error_.empty() || !flush()) {
    error = error_;
    return false;
  }
  if (ftruncate(fd_, static_cast<off_t>(pos_)) != 0 || fsync(fd_) != 0) {
    error = std::string("cannot write the archive: ") + std::strerror(errno);
    return false;
  }
  if (::close(fd_) != 0) {
    fd_ = -1;
    error = std::string("cannot write the archive: ") + std::strerror(errno);
    return false;
  }
  fd_ = -1;
  if (!replace) {
    int rc = ::renameat2(AT_FDCWD, temp_.c_str(), AT_FDCWD, target_.c_str(), RENAME_NOREPLACE);
    if (rc != 0 && (errno == EINVAL || errno == ENOSYS)) {
      // A file system without RENAME_NOREPLACE: a hard link fails just as
      // atomically on an existing name.
      rc = ::link(temp_.c_str(), target_.c_str());
      if (rc == 0) ::unlink(temp_.c_str());
    }
    if (rc != 0) {
      const int e = errno;
      error = "cannot create " + target_ + ": " + std::strerror(e);
      abort();
      errno = e;  // the caller tells a name taken meanwhile from other failures
      return false;
    }
  } else if (::rename(temp_.c_str(), target_.c_str()) != 0) {
    error = "cannot replace " + target_ + ": " + std::strerror(errno);
    return false;
  }
  temp_.clear();
  releaseLock();
  // Make the rename itself durable.
  int dir = ::open(dirOf(target_).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir >= 0) {
    ::fsync(dir);
    ::close(dir);
  }
  return true;
}

void ArchiveWriter::abort() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
  if (!temp_.empty()) ::unlink(temp_.c_str());
  temp_.clear();
  releaseLock();
}

void ArchiveWriter::releaseLock() {
  if (lockFd_ >= 0) ::close(lockFd_);
  lockFd_ = -1;
}

}  // namespace lzh
