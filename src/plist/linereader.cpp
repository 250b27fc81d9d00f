#include "plist/linereader.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <cerrno>

plistLineReader::plistLineReader(std::string data) : memory_(true), sourceDone_(true) {
  if (data.size() > byteLimit_) {
    data.resize(byteLimit_);
    abortMessage_ = "File too large";
  }
  buf_ = std::move(data);
}

plistLineReader::plistLineReader(const std::filesystem::path &file) {
  // O_NONBLOCK keeps a FIFO from blocking the open; only regular files are read.
  int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return;
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    return;
  }
  int flags = ::fcntl(fd, F_GETFL);
  if (flags >= 0) ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
  fd_ = fd;
}

plistLineReader::~plistLineReader() {
  if (fd_ >= 0) ::close(fd_);
}

void plistLineReader::abort(std::string message) {
  if (abortMessage_.empty()) abortMessage_ = std::move(message);
  sourceDone_ = true;
  pos_ = buf_.size();
}

bool plistLineReader::fill() {
  if (sourceDone_ || fd_ < 0) {
    sourceDone_ = true;
    return false;
  }
  if (pos_ > 0) {
    buf_.erase(0, pos_);
    pos_ = 0;
  }
  char chunk[65536];
  ssize_t n;
  do {
    n = ::read(fd_, chunk, sizeof chunk);
  } while (n < 0 && errno == EINTR);
  if (n <= 0) {
    sourceDone_ = true;
    return false;
  }
  std::size_t got = static_cast<std::size_t>(n);
  if (taken_ + got > byteLimit_) {
    got = byteLimit_ - taken_;
    buf_.append(chunk, got);
    taken_ += got;
    abortMessage_ = "File too large";
    sourceDone_ = true;
    pos_ = buf_.size();  // a truncated file is not read on
    return false;
  }
  taken_ += got;
  buf_.append(chunk, got);
  return true;
}

bool plistLineReader::eof() {
  while (pos_ >= buf_.size()) {
    if (!fill()) return true;
  }
  return false;
}

std::string plistLineReader::readLine() {
  std::size_t scanFrom = pos_;
  for (;;) {
    std::size_t at = buf_.find_first_of("\r\n", scanFrom);
    if (at != std::string::npos) {
      if (buf_[at] == '\r' && at + 1 == buf_.size() && !sourceDone_) {
        // A CR at the end of the chunk may be the first half of CR LF.
        std::size_t offset = at - pos_;
        if (fill()) {
          scanFrom = pos_ + offset;
          continue;
        }
        at = pos_ + offset;
      }
      std::string line = buf_.substr(pos_, at - pos_);
      std::size_t next = at + 1;
      if (buf_[at] == '\r' && next < buf_.size() && buf_[next] == '\n') ++next;
      pos_ = next;
      return line;
    }
    std::size_t offset = buf_.size() - pos_;
    if (!fill()) {
      std::string line = buf_.substr(pos_);
      pos_ = buf_.size();
      return line;
    }
    scanFrom = pos_ + offset;
  }
}

bool plistLineReader::enterNode() {
  if (depth_ >= depthLimit_) {
    abort("Nesting too deep");
    return false;
  }
  ++depth_;
  return true;
}

bool plistLineReader::countEntry() {
  if (++entries_ > entryLimit_) {
    abort("File too large");
    return false;
  }
  return true;
}
