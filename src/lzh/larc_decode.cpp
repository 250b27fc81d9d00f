// Decoders for the LArc methods -lzs- and -lz5-: LZSS whose matches name an
// absolute position in a ring buffer instead of a distance. The ring
// position written next is r0 + (bytes produced) mod N, so a match at ring
// position `pos` reads from distance (r - pos) mod N, where 0 stands for N
// (the byte about to be overwritten). The window's history area is preset
// with the ring's initial content, so early matches read it like any other.
#include "lzh/decode_frame.h"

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

// Distance back from ring position r (written next) to ring position pos;
// pos == r names the byte about to be overwritten, n bytes back.
inline unsigned ringDistance(unsigned r, unsigned pos, unsigned n) {
  const unsigned dist = (r + n - pos) % n;
  return dist == 0 ? n : dist;
}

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

// Both methods step the ring position with every byte they produce.
Result decodeLz5(DecoderState &st) {
  BitReader &br = st.in;
  unsigned r = LZ5_R0;
  unsigned flags = 0, flagCount = 0;
  return runDecodeFrame(st, [&](std::uint8_t *&op, std::uint8_t *) {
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
      return Result::ok;
    }
    const unsigned b1 = br.getBits(8), b2 = br.getBits(8);
    const unsigned pos = b1 | ((b2 & 0xF0) << 4);
    const unsigned len = (b2 & 0x0F) + 3;
    copyBytes(op, ringDistance(r, pos, LZ5_N), len);
    r = (r + len) % LZ5_N;
    return Result::ok;
  });
}

Result decodeLzs(DecoderState &st) {
  BitReader &br = st.in;
  unsigned r = LZS_R0;
  return runDecodeFrame(st, [&](std::uint8_t *&op, std::uint8_t *) {
    if (br.getBits(1)) {
      *op++ = static_cast<std::uint8_t>(br.getBits(8));
      r = (r + 1) % LZS_N;
      return Result::ok;
    }
    const unsigned pos = br.getBits(11);
    const unsigned len = br.getBits(4) + 2;
    copyBytes(op, ringDistance(r, pos, LZS_N), len);
    r = (r + len) % LZS_N;
    return Result::ok;
  });
}

}  // namespace lzh
