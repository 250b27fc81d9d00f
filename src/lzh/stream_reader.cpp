/*
 * Implements StreamReader: buf_ holds the input from offset base_ onward, fill() appends read
 * chunks at its end, and dropBefore() erases from its front, never past pin_ when reading.
 * readAt() serves reads from that window, while skipTo() and drain() consume input without copying
 * it out.
 */
#include "lzh/stream_reader.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <limits>

namespace lzh {

namespace {
constexpr std::size_t kReadChunk = 256 * 1024;
}

bool StreamReader::fill(std::uint64_t upTo) {
  while (!eof_ && base_ + buf_.size() < upTo) {
    const std::size_t old = buf_.size();
    buf_.resize(old + kReadChunk);
    // The buffer grows by a whole chunk first and shrinks back to the bytes that actually arrived.
    ssize_t got = ::read(fd_, buf_.data() + old, kReadChunk);
    // An interrupted read counts as zero bytes and the loop reads again.
    if (got < 0 && errno == EINTR) got = 0;
    else if (got < 0) {
      errno_ = errno;
      failed_ = true;
      eof_ = true;
      got = 0;
    } else if (got == 0) {
      eof_ = true;
    }
    buf_.resize(old + static_cast<std::size_t>(got));
  }
  return base_ + buf_.size() >= upTo;
}

void StreamReader::dropBefore(std::uint64_t offset) {
  if (offset <= base_) return;
  const std::uint64_t k = std::min<std::uint64_t>(offset - base_, buf_.size());
  buf_.erase(buf_.begin(), buf_.begin() + static_cast<std::ptrdiff_t>(k));
  base_ += k;
}

std::size_t StreamReader::readAt(std::uint64_t offset, std::uint8_t *buf, std::size_t n) {
  if (offset < base_) {
    failed_ = true;  // those bytes are gone: a caller that reads back is wrong
    return 0;
  }
  // Dropping stops at the pin: with a pin at 100 and a read at 5000, bytes from 100 on stay for a
  // re-read.
  dropBefore(std::min(offset, pin_));
  fill(offset + n);
  if (offset >= base_ + buf_.size()) return 0;
  const std::size_t k = static_cast<std::size_t>(std::min<std::uint64_t>(n, base_ + buf_.size() - offset));
  std::memcpy(buf, buf_.data() + (offset - base_), k);
  return k;
}

std::uint64_t StreamReader::size() const {
  // Before the end is seen, a large bound stands in for the size.
  return eof_ ? base_ + buf_.size() : std::numeric_limits<std::uint64_t>::max() / 4;
}

bool StreamReader::skipTo(std::uint64_t offset) {
  pin_ = offset;
  for (;;) {
    dropBefore(std::min<std::uint64_t>(offset, base_ + buf_.size()));
    if (base_ >= offset) return true;
    if (eof_) return false;
    // Each round reads at most one chunk past the buffered end; the next round drops it.
    fill(base_ + buf_.size() + 1);
  }
}

std::uint64_t StreamReader::drain() {
  std::uint64_t n = 0;
  for (;;) {
    n += buf_.size();
    base_ += buf_.size();
    buf_.clear();
    if (eof_) return n;
    fill(base_ + 1);
  }
}

}  // namespace lzh
