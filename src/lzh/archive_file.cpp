// The buffered archive reader and the packed-data source.
#include "lzh/archive.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace lzh {

namespace {
constexpr std::size_t kReadAhead = 64 * 1024;
}

FileReader::~FileReader() {
  if (fd_ >= 0) ::close(fd_);
}

bool FileReader::open(const std::string &path, std::string &error) {
  // O_NONBLOCK: opening a FIFO (or a device) must not wait for a writer;
  // anything but a regular file is refused right after. Reads of a regular
  // file are not affected by the flag.
  fd_ = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd_ < 0) {
    error = std::strerror(errno);
    return false;
  }
  struct stat st {};
  if (fstat(fd_, &st) != 0 || !S_ISREG(st.st_mode)) {
    notRegular_ = true;
    error = S_ISDIR(st.st_mode) ? "is a folder" : "is not a regular file";
    ::close(fd_);
    fd_ = -1;
    return false;
  }
  size_ = static_cast<std::uint64_t>(st.st_size);
  return true;
}

std::size_t FileReader::readAt(std::uint64_t offset, std::uint8_t *buf, std::size_t n) {
  if (offset >= size_) return 0;
  n = static_cast<std::size_t>(std::min<std::uint64_t>(n, size_ - offset));
  std::size_t done = 0;
  while (done < n) {
    std::uint64_t at = offset + done;
    if (at >= bufOffset_ && at < bufOffset_ + bufLen_) {
      std::size_t k = std::min<std::size_t>(n - done, static_cast<std::size_t>(bufOffset_ + bufLen_ - at));
      std::memcpy(buf + done, buf_.data() + (at - bufOffset_), k);
      done += k;
      continue;
    }
    if (n - done >= kReadAhead) {  // large reads bypass the buffer
      ssize_t r = ::pread(fd_, buf + done, n - done, static_cast<off_t>(at));
      if (r < 0 && errno == EINTR) continue;
      if (r <= 0) {
        failed_ = r < 0;
        break;
      }
      done += static_cast<std::size_t>(r);
      continue;
    }
    buf_.resize(kReadAhead);
    ssize_t r = ::pread(fd_, buf_.data(), kReadAhead, static_cast<off_t>(at));
    if (r < 0 && errno == EINTR) continue;
    if (r <= 0) {
      failed_ = r < 0;
      bufLen_ = 0;
      break;
    }
    bufOffset_ = at;
    bufLen_ = static_cast<std::size_t>(r);
  }
  return done;
}

std::size_t RangeSource::read(std::uint8_t *buf, std::size_t n) {
  std::size_t k = static_cast<std::size_t>(std::min<std::uint64_t>(n, left_));
  if (k == 0) return 0;
  std::size_t got = in_.readAt(pos_, buf, k);
  if (got == 0) failed_ = true;
  pos_ += got;
  left_ -= got;
  return got;
}

}  // namespace lzh
