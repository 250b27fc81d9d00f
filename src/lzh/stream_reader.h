// An archive read from a pipe (standard input): bytes arrive once, in order,
// and cannot be read again. The reader keeps only the bytes from a pinned
// offset on (the header being read), so memory stays at one header and one
// read chunk however large the members are. Reads before the kept bytes
// fail, as does anything past the end of the input; the size is unknown
// until the end is reached, and reported as unbounded before that, so a
// member cut short shows when its data runs out.
#pragma once

#include "lzh/header.h"

#include <cstdint>
#include <vector>

namespace lzh {

class StreamReader : public RandomReader {
public:
  explicit StreamReader(int fd) : fd_(fd) {}
  std::size_t readAt(std::uint64_t offset, std::uint8_t *buf, std::size_t n) override;
  std::uint64_t size() const override;
  // Keeps the bytes from offset on (a header read more than once) until the
  // next pin or unpin; unpinned, each read lets go of the bytes before it
  // (member data, read once in order).
  void pin(std::uint64_t offset) { pin_ = offset; }
  void unpin() { pin_ = UINT64_MAX; }
  // Reads and drops everything before offset; false when the input ends
  // first.
  bool skipTo(std::uint64_t offset);
  // Reads and drops the rest of the input, so the writer of the pipe is not
  // cut off. Returns the bytes it read.
  std::uint64_t drain();
  bool failed() const { return failed_; }  // a read error, or a read behind the kept bytes
  int error() const { return errno_; }

private:
  bool fill(std::uint64_t upTo);  // reads until upTo is buffered or the input ends
  void dropBefore(std::uint64_t offset);
  int fd_;
  std::vector<std::uint8_t> buf_;
  std::uint64_t base_ = 0;  // offset of buf_[0]
  std::uint64_t pin_ = 0;
  bool eof_ = false, failed_ = false;
  int errno_ = 0;
};

}  // namespace lzh
