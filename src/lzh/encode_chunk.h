// One chunk of a member, encoded on its own.
//
// A member's input is cut into chunks whose size depends on the level only.
// Each chunk is parsed with the match finder primed by the window of bytes
// before it (so matches still reach back across the cut), coded into whole
// blocks with their own prices and tables, and left as a bit string that is
// not byte-aligned: the member's stream is those strings joined in order
// (bit_join.h). No chunk depends on how another was coded, so chunks can be
// coded on any number of threads and the stream stays the same.
#pragma once

#include "lzh/codec.h"
#include "lzh/encoder_state.h"
#include "lzh/levels.h"
#include "lzh/lh_format.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace lzh {

// A chunk's bytes with the member's bytes before it:
// [unused][history][chunk][zeros]. Positions are offsets into the buffer
// and the chunk always starts at HISTORY, so every position a stale match
// finder entry can name lies more than a window before the chunk.
struct ChunkInput {
  static constexpr std::uint32_t HISTORY = 65536;  // the widest window
  static constexpr std::size_t SLACK = 64;         // zeros for word-wise reads past the chunk

  explicit ChunkInput(std::uint32_t size_max)
      : buf(new std::uint8_t[HISTORY + size_max + SLACK]()), capacity(size_max) {}

  std::uint8_t *data() { return buf.get() + HISTORY; }
  const std::uint8_t *data() const { return buf.get() + HISTORY; }

  std::unique_ptr<std::uint8_t[]> buf;
  std::uint32_t capacity;
  std::uint32_t history = 0;  // bytes before the chunk that its matches may reach
  std::uint32_t size = 0;
};

// A chunk's part of the stream: whole bytes, then 0..7 bits.
struct ChunkOutput {
  std::vector<std::uint8_t> bytes;
  std::uint8_t tail = 0;  // the last bits, from the top bit down
  unsigned tailBits = 0;
  Result result = Result::ok;
};

// Chunk size, the same at every level so that a member's chunks do not
// depend on it: large enough that each cut (a block ended early, prices
// learnt again) costs little - about 0.05% of the size at the default
// level, 0.1-0.2% at levels 1-4 on text, nothing measurable at 5-9 - and
// small enough to share a member of a few MiB among threads.
constexpr std::uint32_t CHUNK_SIZE = 1u << 20;

// Fills `next` with up to next.capacity bytes from the source, keeping in
// front of them the last `window` bytes of `prev` (the chunk before it, or
// the same object; nothing when the member starts). Adds the bytes to the
// CRC and count. Returns the bytes read; 0 at the end or on a read error
// (in.failed() tells them apart).
std::uint32_t readChunk(ByteSource &in, const ChunkInput *prev, std::uint32_t window, ChunkInput &next,
                        EncodeResult &res);

// Encodes one chunk as whole blocks. Stops early with Result::too_big once
// its own bytes pass packedLimit.
void encodeChunk(EncoderState &st, const MethodParams &method, const LevelParams &lv, const ChunkInput &in,
                 std::uint64_t packedLimit, ChunkOutput &out);

}  // namespace lzh
