// The decoders' output buffer: [history][chunk][margin].
//
// The history holds 64 KiB, or for a method with a wider window (-lhx-) as
// much as that window; the buffer grows to it only when such a member comes.
// Decoders write at `op` inside the chunk; every match source lies at most
// one history behind, so it is always inside the buffer and needs no bounds
// check.
// When `op` reaches `limit` the chunk is flushed: its bytes (cut at the
// original size) are checksummed and written to the sink, and the last
// 64 KiB move to the history area. A match may run up to 256 bytes past
// `limit`, and its word copy 16 more (match_copy.h); the margin takes that
// overrun, and the flush drops whatever lies
// past the original size. Memory stays the same whatever the member size.
#pragma once

#include "lzh/codec.h"

#include <cstddef>
#include <cstdint>
#include <memory>

namespace lzh {

class OutputWindow {
public:
  static constexpr std::size_t HISTORY = 65536;  // the usual history
  static constexpr std::size_t WIDE_HISTORY = std::size_t{1} << 19;
  static constexpr std::size_t CHUNK = 256 * 1024;
  static constexpr std::size_t MARGIN = 1024;

  OutputWindow();

  // Starts a member. `initial` (HISTORY bytes, may be null) is what the
  // positions before the first output byte read; null means spaces (0x20).
  // `history` is HISTORY or WIDE_HISTORY, the farthest a match reaches back.
  void reset(ByteSink *sink, std::uint64_t originalSize, const std::uint8_t *initial = nullptr,
             std::size_t history = HISTORY);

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
  std::uint8_t *start() const { return buf_.get() + history_; }
  void setLimit();

  std::unique_ptr<std::uint8_t[]> buf_;
  std::size_t capacity_ = HISTORY;  // history the buffer has room for
  std::size_t history_ = HISTORY;
  ByteSink *sink_ = nullptr;
  std::uint64_t original_ = 0;
  std::uint64_t flushed_ = 0;
  std::uint16_t crc_ = 0;
};

}  // namespace lzh
