// The encoder's reusable state and the pieces its parsers share.
#pragma once

#include "lzh/bit_writer.h"
#include "lzh/block_encode.h"
#include "lzh/codec.h"
#include "lzh/levels.h"
#include "lzh/match_hc.h"

#include <cstdint>
#include <memory>

namespace lzh {

struct OptimalWork;  // parse_optimal.cpp
struct OptimalWorkDeleter {
  void operator()(OptimalWork *w) const;
};
struct ChainsWork;  // parse_chains.cpp
struct ChainsWorkDeleter {
  void operator()(ChainsWork *w) const;
};

// What one thread needs to code a chunk: the match finder, a block of
// tokens and its bytes, and the parsers' work areas. The input is the
// chunk's buffer (encode_chunk.h), which the state does not own.
struct EncoderState {
  EncoderState() : tokens(new Token[MAX_BLOCK_TOKENS]), out(new std::uint8_t[blockBound(MAX_BLOCK_TOKENS) + 64]) {}

  const std::uint8_t *input = nullptr;
  std::unique_ptr<Token[]> tokens;
  std::unique_ptr<std::uint8_t[]> out;
  HashChains chains;
  // The lazy and chain parsers price their choices with the previous
  // block's codes.
  CostModel blockModel;
  bool haveBlockModel = false;
  // Allocated on first use by the levels that parse by price.
  std::unique_ptr<OptimalWork, OptimalWorkDeleter> optimal;
  std::unique_ptr<ChainsWork, ChainsWorkDeleter> chainsWork;
};

struct Encoder::State : EncoderState {};

// -lh5-, -lh6-, -lh7-: one row of LH_METHODS. Chunks are coded on
// options.threads threads (this state serves one of them).
EncodeResult encodeLz(EncoderState &st, const MethodParams &method, ByteSource &in, ByteSink &out,
                      const EncodeOptions &options);

}  // namespace lzh
