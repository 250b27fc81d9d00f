// The static-Huffman decoder's fast paths on hand-placed tokens: word-wise
// match copies at every short distance where they meet the chunk limit and
// the original size, literal runs against block ends, and streams that end
// exactly where the bit reader's refills change from fast to checked.
//
// The streams come from the fixed-code block writer of token_stream.h, so
// every token sits where the test puts it; the expected bytes come from its
// byte-at-a-time model of the same tokens.
#include "codec_test_util.h"
#include "lzh/lh_format.h"
#include "lzh/output_window.h"
#include "token_stream.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <ostream>
#include <random>
#include <string>

using namespace lzhtest;
using lzh::Method;
using lzh::Result;

namespace {

// Decodes `packed` for `size` bytes and expects `want`'s first `size` bytes.
void expectDecodes(Method m, const Bytes &packed, const Bytes &want, std::size_t size, std::size_t step = SIZE_MAX) {
  Bytes out;
  const lzh::DecodeResult r = decodeBytes(m, packed, size, out, step);
  ASSERT_EQ(r.result, Result::ok) << lzh::resultText(r.result);
  ASSERT_EQ(out.size(), size);
  const auto wrong = std::mismatch(out.begin(), out.end(), want.begin()).first;
  ASSERT_EQ(wrong, out.end()) << "first wrong byte at " << (wrong - out.begin());
  EXPECT_EQ(r.crc, lzh::crc16(0, want.data(), size));
}

// --- Overlapping copies --------------------------------------------------------

struct CopyPlace {
  const char *name;
  std::size_t matchStart;  // output position of the tested match
};

void PrintTo(const CopyPlace &p, std::ostream *os) { *os << p.name; }

class OverlappingCopy : public ::testing::TestWithParam<CopyPlace> {};

// Random bytes, then long matches at distance 61 up to the place, then 40
// fresh random bytes before it so no distance 1..32 reads a repeat.
std::vector<Token> leadUpTo(std::size_t start) {
  std::vector<Token> t = literals(randomBytes(std::min<std::size_t>(start, 64), 7));
  std::size_t pos = t.size();
  while (pos + 40 < start) {
    const unsigned len = static_cast<unsigned>(std::min<std::size_t>(lzh::MAX_MATCH, start - 40 - pos));
    t.push_back(len >= lzh::MIN_MATCH ? match(len, 61) : lit(0x5A));
    pos += len >= lzh::MIN_MATCH ? len : 1;
  }
  for (const Token &x : literals(randomBytes(start - pos, 11))) t.push_back(x);
  return t;
}

TEST_P(OverlappingCopy, EveryShortDistanceAndLengthEndsRight) {
  const std::size_t start = GetParam().matchStart;
  // The lead in a block of its own, written and modelled once.
  const std::vector<Token> lead = leadUpTo(start);
  BlockWriter leadWriter(Method::lh7);
  leadWriter.block(lead);
  const Bytes leadBytes = model(lead);
  for (std::uint32_t dist = 1; dist <= 32; ++dist) {
    for (unsigned len : {3u, 4u, 7u, 8u, 9u, 15u, 16u, 17u, 32u, 33u, 256u}) {
      SCOPED_TRACE("distance " + std::to_string(dist) + " length " + std::to_string(len));
      std::vector<Token> tail{match(len, dist)};
      for (const Token &x : literals(randomBytes(20, dist * 1000 + len))) tail.push_back(x);
      BlockWriter w = leadWriter;
      w.block(tail);
      const Bytes want = model(tail, leadBytes);
      // The output ending after the match's first byte, at its end, and 20
      // literals later: whatever a word copy wrote past a limit is dropped.
      expectDecodes(Method::lh7, w.out.bytes(), want, start + 1);
      expectDecodes(Method::lh7, w.out.bytes(), want, start + len);
      expectDecodes(Method::lh7, w.out.bytes(), want, want.size());
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Places, OverlappingCopy,
                         ::testing::Values(CopyPlace{"near_the_start", 50},
                                           CopyPlace{"one_before_the_chunk_limit", lzh::OutputWindow::CHUNK - 1},
                                           CopyPlace{"seventeen_before_the_chunk_limit", lzh::OutputWindow::CHUNK - 17},
                                           CopyPlace{"at_the_chunk_limit", lzh::OutputWindow::CHUNK}),
                         [](const auto &test) { return std::string(test.param.name); });

// --- Literal runs at block ends --------------------------------------------------

// Blocks of every small size, made of literal runs of every length with
// matches between: the second literal the fast loop takes from one refill
// must never be the next block's count.
TEST(LiteralRuns, StopAtEveryBlockEnd) {
  BlockWriter w(Method::lh5);
  std::vector<Token> all;
  std::uint32_t seed = 1;
  for (unsigned size = 1; size <= 9; ++size) {
    for (unsigned matchAt = 0; matchAt <= size; ++matchAt) {  // matchAt == size: literals only
      std::vector<Token> block;
      const Bytes bytes = randomBytes(size, seed++);
      for (unsigned i = 0; i < size; ++i) block.push_back(i == matchAt && !all.empty() ? match(5, 3) : lit(bytes[i]));
      w.block(block);
      all.insert(all.end(), block.begin(), block.end());
    }
  }
  const Bytes want = model(all);
  for (std::size_t step : {std::size_t{1}, std::size_t{13}, SIZE_MAX})
    expectDecodes(Method::lh5, w.out.bytes(), want, want.size(), step);
}

// --- Streams that end exactly at a byte ----------------------------------------

// One or more blocks of literals whose last code ends on the last bit of
// the last byte: 8-bit literal codes (bytes 0 and 1) and 9-bit ones (any
// other byte) mixed in a seeded order to hit the length.
struct ExactStream {
  Bytes packed, want;
};
ExactStream exactStream(std::size_t bytes) {
  std::mt19937 rng(static_cast<std::uint32_t>(bytes));
  const auto shortCode = [&] { return lit(static_cast<std::uint8_t>(rng() & 1)); };
  BlockWriter w(Method::lh7);
  const std::size_t header = w.headerBits();
  std::vector<Token> all;
  std::size_t room = bytes * 8;
  while (room > header + 8 * 60000 + 64) {  // whole blocks of 8-bit codes first
    std::vector<Token> block;
    for (int i = 0; i < 60000; ++i) block.push_back(shortCode());
    w.block(block);
    all.insert(all.end(), block.begin(), block.end());
    room -= header + 8 * 60000;
  }
  // header + 8a + 9b = room with b = (room - header) mod 8.
  const std::size_t b = (room - header) % 8;
  const std::size_t a = (room - header - 9 * b) / 8;
  std::vector<Token> block;
  for (std::size_t i = 0; i < a; ++i) block.push_back(shortCode());
  for (std::size_t i = 0; i < b; ++i) block.push_back(lit(static_cast<std::uint8_t>(2 + rng() % 254)));
  std::shuffle(block.begin(), block.end(), rng);
  w.block(block);
  all.insert(all.end(), block.begin(), block.end());
  EXPECT_EQ(w.out.bitCount(), bytes * 8);
  return {w.out.bytes(), model(all)};
}

TEST(ExactEnd, StreamsEndingOnTheirLastBitDecodeWholeAndCutOnesAreTruncated) {
  std::vector<std::size_t> sizes;
  for (std::size_t n = 86; n <= 130; ++n) sizes.push_back(n);  // the header's 79 bytes, then a few refills
  for (long d : {-17L, -16L, -8L, -1L, 0L, 1L, 7L, 8L, 16L})
    sizes.push_back(static_cast<std::size_t>(static_cast<long>(256 * 1024) + d));  // the reader's buffer
  for (std::size_t n : sizes) {
    SCOPED_TRACE("packed bytes " + std::to_string(n));
    const ExactStream s = exactStream(n);
    ASSERT_EQ(s.packed.size(), n);
    for (std::size_t step : {std::size_t{1}, std::size_t{16}, SIZE_MAX})
      expectDecodes(Method::lh7, s.packed, s.want, s.want.size(), step);
    Bytes out;
    EXPECT_EQ(decodeBytes(Method::lh7, s.packed, s.want.size() + 1, out).result, Result::truncated);
    const Bytes cut(s.packed.begin(), s.packed.end() - 1);
    EXPECT_EQ(decodeBytes(Method::lh7, cut, s.want.size(), out).result, Result::truncated);
  }
}

}  // namespace
