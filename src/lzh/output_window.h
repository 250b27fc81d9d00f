// The decoders' output buffer: [history 64 KiB][chunk][margin].
//
// Decoders write at `op` inside the chunk; every match source lies at most
// 64 KiB behind, so it is always inside the buffer and needs no bounds check.
// When `op` reaches `limit` the chunk is flushed: its bytes (cut at the
// original size) are checksummed and written to the sink, and the last
// 64 KiB move to the history area. A match may run up to 256 bytes past
// `limit`, and its word copy 16 more (match_copy.h); the margin takes that
// overrun, and the flush drops whatever lies
// past the original size. Memory stays the same whatever the member size.
#pragma once

#include "codec.h"

#include <cstdint>
#include <memory>

namespace lzh {

class OutputWindow {
public:
  static constexpr std::size_t HISTORY = 65536;
  static constexpr std::size_t CHUNK = 256 * 1024;
  static constexpr std::size_t MARGIN = 1024;

  OutputWindow();

  // Starts a member. `initial` (HISTORY bytes, may be null) is what the
  // positions before the first output byte read; null means spaces (0x20).
  void reset(ByteSink *sink, std::uint64_t originalSize, const std::uint8_t *initial = nullptr);

  std::uint8_t *op = nullptr;     // next output byte
  std::uint8_t *limit = nullptr;  // flush when op >= limit

  // Writes out the chunk; returns false when the sink refused it.
  bool flush();
  bool done() const { return flushed_ >= original_; }
  std::uint64_t written() const { return flushed_; }
  std::uint16_t crc() const { return crc_; }
  // Bytes produced so far: those already flushed plus those still in the
  // chunk.
  std::uint64_t produced() const { return flushed_ + static_cast<std::uint64_t>(op - start()); }

private:
  std::uint8_t *start() const { return buf_.get() + HISTORY; }
  void setLimit();

  std::unique_ptr<std::uint8_t[]> buf_;
  ByteSink *sink_ = nullptr;
  std::uint64_t original_ = 0;
  std::uint64_t flushed_ = 0;
  std::uint16_t crc_ = 0;
};

}  // namespace lzh
