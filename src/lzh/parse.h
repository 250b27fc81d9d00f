// The parsers of the -lh5-/-lh6-/-lh7- encoder; they feed a BlockOutput.
#pragma once

#include "lzh/block_output.h"
#include "lzh/encoder_state.h"

namespace lzh {

// Lazy / lazy2 parsing of [pos, limit); matches may reach `end`.
// `inserted` is the first position not yet in the hash chains.
void parseLazy(EncoderState &st, const LevelParams &lv, unsigned maxDist, std::uint32_t &pos_io, std::uint32_t limit,
               std::uint32_t end, std::uint32_t &inserted, BlockOutput &out);

// Price-based parsing of [pos, limit) over the hash chains, in segments
// whose matches end inside them.
void parseChains(EncoderState &st, const LevelParams &lv, unsigned maxDist, std::uint32_t &pos_io, std::uint32_t limit,
                 std::uint32_t &inserted, BlockOutput &out);

// Price-based parsing of [pos, limit) in blocks of up to 65535 bytes, each
// written as one block.
void parseOptimal(EncoderState &st, const LevelParams &lv, unsigned maxDist, std::uint32_t &pos_io, std::uint32_t limit,
                  std::uint32_t &inserted, BlockOutput &out);
// Prepares the price-based parser for a chunk (allocating its state on
// first use) and forgets the previous chunk's code model and matches.
void resetOptimal(EncoderState &st);

}  // namespace lzh
