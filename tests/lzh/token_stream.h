// Hand-placed -lh4- ... -lh7- (and -lhx-) streams for the decoder tests: a
// small block writer with fixed, complete codes (C: bytes 0x00 and 0x01 in
// 8 bits, every other symbol in 9; P: the shortest complete code), so every
// token sits where the test puts it, and a byte-at-a-time model of what the
// tokens decode to.
#pragma once

#include "codec_test_util.h"
#include "lzh/lh_format.h"

#include <bit>
#include <cstdint>
#include <vector>

namespace lzhtest {

struct Token {
  unsigned len = 0;  // 0: a literal
  std::uint32_t dist = 0;
  std::uint8_t byte = 0;
};
inline Token lit(std::uint8_t b) { return {0, 0, b}; }
inline Token match(unsigned len, std::uint32_t dist) { return {len, dist, 0}; }

class BitStream {
public:
  void put(std::uint32_t v, unsigned n) {
    for (unsigned i = n; i-- > 0;) {
      if (bits_ % 8 == 0) bytes_.push_back(0);
      if ((v >> i) & 1) bytes_.back() |= static_cast<std::uint8_t>(0x80 >> (bits_ % 8));
      ++bits_;
    }
  }
  std::size_t bitCount() const { return bits_; }
  const Bytes &bytes() const { return bytes_; }

private:
  Bytes bytes_;
  std::size_t bits_ = 0;
};

// Canonical code for n symbols: 2^m - n of length m - 1, the rest m.
struct CompleteCode {
  std::vector<unsigned> len, code;
  explicit CompleteCode(unsigned n) : len(n), code(n) {
    const unsigned m = static_cast<unsigned>(std::bit_width(n - 1));
    const unsigned shorter = (1u << m) - n;
    for (unsigned s = 0; s < n; ++s) len[s] = s < shorter ? m - 1 : m;
    unsigned next = 0;
    for (unsigned s = 0; s < n; ++s) {
      if (s == shorter) next <<= 1;
      code[s] = next++;
    }
  }
};

// Writes -lh4- ... -lh7- blocks with the fixed codes.
class BlockWriter {
public:
  // `np` overrides the method's offset count (to write counts a reader
  // must refuse).
  explicit BlockWriter(lzh::Method m, unsigned np = 0)
      : method_(*lzh::lhMethod(m)), np_(np ? np : method_.np), c_(lzh::NC), p_(np_) {}

  void block(const std::vector<Token> &tokens) {
    out.put(static_cast<std::uint32_t>(tokens.size()), lzh::BLOCK_COUNT_BITS);
    // T: C lengths 8 and 9 are temp symbols 10 and 11, one bit each.
    out.put(12, lzh::TBIT);
    for (int s = 0; s < 3; ++s) out.put(0, 3);
    out.put(3, lzh::T_ZERO_RUN_BITS);  // symbols 3..5
    for (int s = 6; s < 10; ++s) out.put(0, 3);
    out.put(1, 3);
    out.put(1, 3);
    out.put(lzh::NC, lzh::CBIT);
    for (unsigned s = 0; s < lzh::NC; ++s) out.put(c_.len[s] == 8 ? 0 : 1, 1);
    out.put(np_, method_.pbit);
    for (unsigned s = 0; s < np_; ++s) out.put(p_.len[s], 3);  // all below 7
    for (const Token &t : tokens) token(t);
  }

  std::size_t headerBits() const {
    BlockWriter w(method_.method, np_);
    w.block({});
    return w.out.bitCount();
  }

  BitStream out;

private:
  void token(const Token &t) {
    if (t.len == 0) {
      out.put(c_.code[t.byte], c_.len[t.byte]);
      return;
    }
    const unsigned sym = t.len + lzh::MATCH_SYMBOL_BIAS;
    out.put(c_.code[sym], c_.len[sym]);
    const unsigned p = t.dist <= 2 ? t.dist - 1 : static_cast<unsigned>(std::bit_width(t.dist - 1));
    out.put(p_.code[p], p_.len[p]);
    if (lzh::offsetExtraBits(p)) out.put(t.dist - lzh::offsetBase(p), lzh::offsetExtraBits(p));
  }

  const lzh::MethodParams &method_;
  unsigned np_;
  CompleteCode c_, p_;
};

// What the tokens decode to after `out`, one byte at a time; before the
// start reads spaces.
inline Bytes model(const std::vector<Token> &tokens, Bytes out = {}) {
  for (const Token &t : tokens) {
    if (t.len == 0) out.push_back(t.byte);
    for (unsigned k = 0; k < t.len; ++k)
      out.push_back(out.size() >= t.dist ? out[out.size() - t.dist] : std::uint8_t{0x20});
  }
  return out;
}

inline std::vector<Token> literals(const Bytes &b) {
  std::vector<Token> t;
  for (std::uint8_t x : b) t.push_back(lit(x));
  return t;
}

}  // namespace lzhtest
