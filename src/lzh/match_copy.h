// Match copy for the static-Huffman decoders: whole 8- and 16-byte words
// instead of bytes, allowed to overrun the match's end.
//
//   dist >= 16   16-byte words; no load reaches a byte not yet written.
//   8..15        8-byte words, for the same reason.
//   1            the byte broadcast into a word, stored 16 bytes a step.
//   2..7         8-byte stores that advance by `dist`: each one gets its
//                first `dist` bytes right (they come from bytes already
//                right) and the next store repairs the rest. Once 8 or more
//                bytes are down, the copy goes on by words from that many
//                bytes back, a multiple of `dist` and so the same pattern.
//
// Every store may write up to COPY_OVERRUN bytes past the match's end and
// every load reads below the store it feeds, so the caller only needs that
// much room after a match that starts inside its buffer; the bytes past
// the end are garbage that the next token or the flush overwrites or drops.
// Loads from word copies may overlap the store they feed, so words go
// through a register (load, then store), never through one memcpy.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace lzh {

constexpr std::size_t COPY_OVERRUN = 16;

namespace detail {
inline std::uint64_t load64(const std::uint8_t *p) {
  std::uint64_t v;
  std::memcpy(&v, p, 8);
  return v;
}
inline void store64(std::uint8_t *p, std::uint64_t v) { std::memcpy(p, &v, 8); }
inline void copy16(std::uint8_t *dst, const std::uint8_t *src) {
  std::uint8_t word[16];
  std::memcpy(word, src, 16);
  std::memcpy(dst, word, 16);
}
}  // namespace detail

// Copies `len` (>= 1) bytes from `dist` (>= 1) bytes back; returns the new
// output position op + len.
inline std::uint8_t *copyMatch(std::uint8_t *op, std::uint32_t dist, unsigned len) {
  using namespace detail;
  std::uint8_t *const end = op + len;
  if (dist >= 16) [[likely]] {
    const std::uint8_t *src = op - dist;
    do {
      copy16(op, src);
      op += 16;
      src += 16;
    } while (op < end);
    return end;
  }
  if (dist >= 8) {
    do {
      store64(op, load64(op - dist));
      op += 8;
    } while (op < end);
    return end;
  }
  if (dist == 1) {
    const std::uint64_t v = 0x0101010101010101ull * op[-1];
    do {
      store64(op, v);
      store64(op + 8, v);
      op += 16;
    } while (op < end);
    return end;
  }
  std::uint8_t *const first = op;
  do {
    store64(op, load64(op - dist));
    op += dist;
  } while (op < first + 8);
  const std::size_t period = static_cast<std::size_t>(op - first);  // k * dist >= 8
  while (op < end) {
    store64(op, load64(op - period));
    op += 8;
  }
  return end;
}

}  // namespace lzh
