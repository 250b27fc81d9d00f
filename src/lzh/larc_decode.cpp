// Decoders for the LArc methods -lzs- and -lz5-: LZSS whose matches name an
// absolute position in a ring buffer instead of a distance. The ring
// position written next is r0 + (bytes produced) mod N, so a match at ring
// position `pos` reads from distance (r - pos) mod N, where 0 stands for N
// (the byte about to be overwritten). The window's history area is preset
// with the ring's initial content, so early matches read it like any other.
#include "decoder_state.h"

#include <array>

namespace lzh {
namespace {

// The -lz5- ring before the first byte: value v repeated 13 times, the
// ascending and descending byte ramps, 128 zeros, 110 spaces, 18 zeros.
std::array<std::uint8_t, 4096> lz5InitialRing() {
  std::array<std::uint8_t, 4096> ring{};
  std::size_t i = 0;
  for (unsigned v = 0; v < 256; ++v)
    for (int k = 0; k < 13; ++k) ring[i++] = static_cast<std::uint8_t>(v);
  for (unsigned v = 0; v < 256; ++v) ring[i++] = static_cast<std::uint8_t>(v);
  for (unsigned v = 0; v < 256; ++v) ring[i++] = static_cast<std::uint8_t>(255 - v);
  for (int k = 0; k < 128; ++k) ring[i++] = 0;
  for (int k = 0; k < 110; ++k) ring[i++] = 0x20;
  return ring;  // the last 18 stay zero
}

constexpr unsigned LZ5_N = 4096, LZ5_R0 = 4078;
constexpr unsigned LZS_N = 2048, LZS_R0 = 2031;

}  // namespace

// The history the window must hold so that distance d (1..4096) before the
// first output byte reads ring[(R0 - d) mod N].
const std::uint8_t *lz5InitialHistory() {
  static const auto history = [] {
    std::array<std::uint8_t, OutputWindow::HISTORY> h;
    h.fill(0x20);
    const auto ring = lz5InitialRing();
    for (unsigned d = 1; d <= LZ5_N; ++d) h[OutputWindow::HISTORY - d] = ring[(LZ5_R0 + LZ5_N - d) % LZ5_N];
    return h;
  }();
  return history.data();
}

Result decodeLz5(DecoderState &st) {
  BitReader &br = st.in;
  OutputWindow &w = st.out;
  std::uint8_t *op = w.op;
  unsigned r = LZ5_R0;
  unsigned flags = 0, flagCount = 0;
  for (;;) {
    if (op >= w.limit) {
      w.op = op;
      if (!w.flush()) return Result::io_error;
      if (w.done()) break;
      op = w.op;
    }
    if (br.pastEnd()) return Result::truncated;
    if (flagCount == 0) {
      flags = br.getBits(8);
      flagCount = 8;
    }
    --flagCount;
    const bool literal = flags & 1;
    flags >>= 1;
    if (literal) {
      *op++ = static_cast<std::uint8_t>(br.getBits(8));
      r = (r + 1) % LZ5_N;
      continue;
    }
    const unsigned b1 = br.getBits(8), b2 = br.getBits(8);
    const unsigned pos = b1 | ((b2 & 0xF0) << 4);
    const unsigned len = (b2 & 0x0F) + 3;
    unsigned dist = (r + LZ5_N - pos) % LZ5_N;
    if (dist == 0) dist = LZ5_N;
    copyBytes(op, dist, len);
    r = (r + len) % LZ5_N;
  }
  if (br.ioFailed()) return Result::io_error;
  if (br.truncated()) return Result::truncated;
  return Result::ok;
}

Result decodeLzs(DecoderState &st) {
  BitReader &br = st.in;
  OutputWindow &w = st.out;
  std::uint8_t *op = w.op;
  unsigned r = LZS_R0;
  for (;;) {
    if (op >= w.limit) {
      w.op = op;
      if (!w.flush()) return Result::io_error;
      if (w.done()) break;
      op = w.op;
    }
    if (br.pastEnd()) return Result::truncated;
    if (br.getBits(1)) {
      *op++ = static_cast<std::uint8_t>(br.getBits(8));
      r = (r + 1) % LZS_N;
      continue;
    }
    const unsigned pos = br.getBits(11);
    const unsigned len = br.getBits(4) + 2;
    unsigned dist = (r + LZS_N - pos) % LZS_N;
    if (dist == 0) dist = LZS_N;
    copyBytes(op, dist, len);
    r = (r + len) % LZS_N;
  }
  if (br.ioFailed()) return Result::io_error;
  if (br.truncated()) return Result::truncated;
  return Result::ok;
}

}  // namespace lzh
