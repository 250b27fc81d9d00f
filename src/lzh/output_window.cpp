/*
 * Manages the decoders' output buffer: reset fills the history area and points op at the chunk
 * start, decoders write until op reaches limit, then flush checksums and writes the chunk, cut at
 * the original size, and slides the last history_ bytes in front of the chunk again.
 */
#include "lzh/output_window.h"

#include <cstring>

namespace lzh {

OutputWindow::OutputWindow() : buf_(new std::uint8_t[HISTORY + CHUNK + MARGIN]) {}

void OutputWindow::reset(ByteSink *sink, std::uint64_t originalSize, const std::uint8_t *initial, std::size_t history) {
  // The buffer only grows, so a later member with a smaller history reuses the larger allocation.
  if (history > capacity_) {
    buf_.reset(new std::uint8_t[history + CHUNK + MARGIN]);
    capacity_ = history;
  }
  history_ = history;
  sink_ = sink;
  original_ = originalSize;
  flushed_ = 0;
  crc_ = 0;
  if (initial) {
    // With a wide history only its last HISTORY bytes take `initial`; the rest stay spaces.
    std::memset(buf_.get(), 0x20, history_ - HISTORY);
    std::memcpy(buf_.get() + history_ - HISTORY, initial, HISTORY);
  } else {
    std::memset(buf_.get(), 0x20, history_);
  }
  op = start();
  setLimit();
}

void OutputWindow::setLimit() {
  const std::uint64_t left = original_ - flushed_;
  limit = start() + (left < CHUNK ? static_cast<std::size_t>(left) : CHUNK);
}

bool OutputWindow::flush() {
  std::size_t n = static_cast<std::size_t>(op - start());
  const std::uint64_t left = original_ - flushed_;
  if (n > left) n = static_cast<std::size_t>(left);
  if (n > 0) {
    crc_ = crc16(crc_, start(), n);
    if (!sink_->write(start(), n)) return false;
    flushed_ += n;
  }
  if (flushed_ < original_) {
    // op - history_ >= buf_ because op >= start(); keep the last history.
    std::memmove(buf_.get(), op - history_, history_);
    op = start();
  }
  setLimit();
  return true;
}

}  // namespace lzh
