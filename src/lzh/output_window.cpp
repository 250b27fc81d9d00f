#include "output_window.h"

#include <cstring>

namespace lzh {

OutputWindow::OutputWindow() : buf_(new std::uint8_t[HISTORY + CHUNK + MARGIN]) {}

void OutputWindow::reset(ByteSink *sink, std::uint64_t originalSize, const std::uint8_t *initial) {
  sink_ = sink;
  original_ = originalSize;
  flushed_ = 0;
  crc_ = 0;
  if (initial) std::memcpy(buf_.get(), initial, HISTORY);
  else std::memset(buf_.get(), 0x20, HISTORY);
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
    // op - HISTORY >= buf_ because op >= start(); keep the last 64 KiB.
    std::memmove(buf_.get(), op - HISTORY, HISTORY);
    op = start();
  }
  setLimit();
  return true;
}

}  // namespace lzh
