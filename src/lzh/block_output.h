// The encoder's block output: collects the parsers' tokens, closes a block
// when it is full, splits it where two blocks cost less than one, and hands
// the bytes to the sink, stopping once the packed size passes its limit.
// One BlockOutput codes one chunk (encode_chunk.h).
#pragma once

#include "lzh/block_encode.h"
#include "lzh/encoder_state.h"

namespace lzh {

// Collects tokens and writes a block whenever MAX_BLOCK_TOKENS are held (the
// largest count a block can declare); splitting then decides the real block
// sizes.
class BlockOutput {
public:
  BlockOutput(EncoderState &st, ByteSink &sink, const MethodParams &params, std::uint64_t limit, bool keepModel)
      : st_(st), sink_(sink), params_(params), limit_(limit), keepModel_(keepModel) {
    bw_.start(st.out.get());
  }

  void literal(std::uint8_t b) {
    st_.tokens[n_++] = literalToken(b);
    counted();
  }
  void match(unsigned len, unsigned dist) {
    st_.tokens[n_++] = matchToken(len, dist);
    counted();
  }
  void tokens(const Token *t, std::size_t count) {
    for (std::size_t i = 0; i < count; ++i) {
      st_.tokens[n_++] = t[i];
      counted();
    }
  }

  // Writes a whole block of tokens parsed elsewhere (nothing may be pending).
  void block(const Token *tokens, std::size_t n) {
    if (n == 0 || result_ != Result::ok) return;
    writeSplit(tokens, n, SPLIT_DEPTH);
    bw_.flushWhole();
    emit(bw_.stored());
    bw_.rewind();
  }

  void endBlock() {
    if (n_ == 0 || result_ != Result::ok) {
      n_ = 0;
      return;
    }
    writeSplit(st_.tokens.get(), n_, SPLIT_DEPTH);
    if (keepModel_) {
      modelFromTokens(st_.tokens.get(), n_, st_.blockModel);
      st_.haveBlockModel = true;
    }
    blockWritten_ = true;
    n_ = 0;
    bw_.flushWhole();
    emit(bw_.stored());
    bw_.rewind();
  }

  // Ends the last block of a chunk. Its last 0..7 bits are not written
  // but returned, top-aligned in `tail`, for the next chunk to follow.
  void endChunk(std::uint8_t &tail, unsigned &tailBits) {
    endBlock();
    tailBits = result_ == Result::ok ? bw_.pendingBits() : 0;
    tail = tailBits ? bw_.pendingTop() : 0;
  }

  Result result() const { return result_; }
  const MethodParams &params() const { return params_; }
  std::uint64_t packed() const { return packed_; }

private:
  // A chunk's first block would otherwise be parsed without prices (lazy
  // parser) or with those of a greedy parse (chains parser) until its end:
  // the parsers that keep a model get one from the first EARLY_MODEL_TOKENS
  // tokens, which on text already comes close to a whole block's.
  static constexpr std::size_t EARLY_MODEL_TOKENS = 8192;

  void counted() {
    if (n_ == EARLY_MODEL_TOKENS && keepModel_ && !blockWritten_) {
      modelFromTokens(st_.tokens.get(), n_, st_.blockModel);
      st_.haveBlockModel = true;
    }
    if (n_ == MAX_BLOCK_TOKENS) endBlock();
  }

  // Block splitting: a block whose two halves cost less apart (each with
  // its own codes, headers included) than together is written as two, and
  // each half is considered again. Statistics change within binaries
  // (code, tables, strings) and between files of an archive; a
  // homogeneous stream stays in large blocks and pays fewer headers.
  static constexpr int SPLIT_DEPTH = 5;
  static constexpr std::size_t MIN_SPLIT_TOKENS = 1024;

  void writeSplit(const Token *tokens, std::size_t n, int depth) {
    if (depth > 0 && n >= 2 * MIN_SPLIT_TOKENS) {
      const std::size_t half = n / 2;
      const std::uint64_t whole = blockCostBits(tokens, n, params_);
      const std::uint64_t parts =
          blockCostBits(tokens, half, params_) + blockCostBits(tokens + half, n - half, params_);
      if (parts < whole) {
        writeSplit(tokens, half, depth - 1);
        writeSplit(tokens + half, n - half, depth - 1);
        return;
      }
    }
    writeBlock(bw_, tokens, n, params_);
  }

  void emit(std::size_t bytes) {
    if (bytes == 0 || result_ != Result::ok) return;
    packed_ += bytes;
    if (packed_ > limit_) {
      result_ = Result::too_big;
      return;
    }
    if (!sink_.write(st_.out.get(), bytes)) result_ = Result::io_error;
  }

  EncoderState &st_;
  ByteSink &sink_;
  MethodParams params_;
  std::uint64_t limit_;
  bool keepModel_;
  BitWriter bw_;
  std::size_t n_ = 0;
  bool blockWritten_ = false;
  std::uint64_t packed_ = 0;
  Result result_ = Result::ok;
};

}  // namespace lzh
