// Writing one -lh5-/-lh6-/-lh7- block from a list of tokens.
#pragma once

#include "lzh/bit_writer.h"
#include "lzh/lh_format.h"

#include <bit>
#include <cstddef>
#include <cstdint>

namespace lzh {

// A token: bits 31..16 literal/length symbol (byte value, or
// MATCH_SYMBOL_BIAS + length for a match of length 3..256), bits 15..0 the
// distance (0 for literals).
using Token = std::uint32_t;
inline Token literalToken(std::uint8_t b) { return static_cast<Token>(b) << 16; }
inline Token matchToken(unsigned len, unsigned dist) { return ((len + MATCH_SYMBOL_BIAS) << 16) | dist; }

constexpr unsigned MAX_BLOCK_TOKENS = MAX_BLOCK_CODES;

// Offset slot of a distance (1..65536): 0 for 1, else bit_width(dist - 1).
inline unsigned offsetSlot(unsigned dist) { return static_cast<unsigned>(std::bit_width(dist - 1)); }

// Upper bound of the bytes one block of n tokens can take.
constexpr std::size_t blockBound(std::size_t n) { return 16 + n * 6 + 2048; }

// Writes one block (1..65535 tokens) with codes built from its own
// statistics.
void writeBlock(BitWriter &bw, const Token *tokens, std::size_t n, const MethodParams &params);

// Prices of tokens in bits, from the code lengths a block's statistics give
// (symbols the block did not use get a pessimistic price).
struct CostModel {
  std::uint8_t lenC[NC];
  std::uint8_t lenP[NP_MAX];
  unsigned matchCost(unsigned len, unsigned dist) const {
    const unsigned p = offsetSlot(dist);
    return lenC[MATCH_SYMBOL_BIAS + len] + lenP[p] + offsetExtraBits(p);
  }
};
void modelFromTokens(const Token *tokens, std::size_t n, CostModel &m);

// Exact size in bits of the block writeBlock would write.
std::uint64_t blockCostBits(const Token *tokens, std::size_t n, const MethodParams &params);

}  // namespace lzh
