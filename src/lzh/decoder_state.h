// What every decoder of one Decoder object shares: the input bit reader, the
// output window and the Huffman tables, allocated once and reused for every
// member. Each method's decode function works on this state.
#pragma once

#include "lzh/bit_reader.h"
#include "lzh/codec.h"
#include "lzh/huffman_decode.h"
#include "lzh/lh_format.h"
#include "lzh/output_window.h"

#include <cstdint>

namespace lzh {

struct DecoderState {
  BitReader in;
  OutputWindow out;
  std::uint32_t cTable[huff::C_ENOUGH];
  std::uint32_t tTable[huff::TP_ENOUGH];
  std::uint32_t pTable[huff::P_ENOUGH];
};

// Each returns the result; the caller fills in CRC and the written count.
// On entry `in` and `out` have been reset for the member.
Result decodeLh(DecoderState &st, const MethodParams &method);      // -lh4- ... -lh7-
Result decodeLhWide(DecoderState &st, const MethodParams &method);  // -lhx-
Result decodeLh1(DecoderState &st);                                 // adaptive Huffman
Result decodeLzs(DecoderState &st);                                 // LArc bit-packed LZSS
Result decodeLz5(DecoderState &st);                                 // LArc byte-packed LZSS

// Shared helper for the byte-at-a-time methods: copies `len` bytes from
// `dist` back, one at a time (the source may overlap the destination).
inline void copyBytes(std::uint8_t *&op, std::uint32_t dist, unsigned len) {
  const std::uint8_t *src = op - dist;
  for (unsigned k = 0; k < len; ++k) op[k] = src[k];
  op += len;
}

}  // namespace lzh
