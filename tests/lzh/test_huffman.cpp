// Huffman code building (limited lengths) and decode tables.
#include "codec_test_util.h"
#include "lzh/bit_reader.h"
#include "lzh/bit_writer.h"
#include "lzh/huffman_build.h"
#include "lzh/huffman_decode.h"

#include <gtest/gtest.h>

#include <map>
#include <numeric>

using namespace lzhtest;

namespace {

// Kraft sum scaled by 2^16: each used length l adds 2^(16-l), so a complete code with lengths 1 to
// 16 sums to exactly 65536. For example, lengths {1,2,2} give 32768+16384+16384.
std::uint64_t kraft16(const std::vector<std::uint8_t> &lens) {
  std::uint64_t k = 0;
  for (auto l : lens)
    if (l) k += std::uint64_t{1} << (16 - l);
  return k;
}

// Optimal length-limited code cost by package-merge, the reference the
// heuristic limiter is compared with.
std::uint64_t packageMergeCost(const std::vector<std::uint32_t> &freq, unsigned limit) {
  // Zero frequencies drop out and the rest are sorted ascending, so leaf k stands for f[k]. The
  // cost pairs sorted weights with their own lengths, which gives the same total as the original
  // order.
  std::vector<std::uint64_t> f;
  for (auto x : freq)
    if (x) f.push_back(x);
  std::sort(f.begin(), f.end());
  // With fewer than two used symbols no code is needed, so the cost is 0. This matches
  // buildLengths giving a lone symbol no length.
  if (f.size() < 2) return 0;
  // Each item: weight and the multiset of leaves it contains (as counts).
  using Item = std::pair<std::uint64_t, std::vector<std::uint32_t>>;
  std::vector<Item> leaves;
  for (std::size_t i = 0; i < f.size(); ++i) {
    // Each leaf starts with a count vector holding 1 at its own index. Packages add these vectors,
    // so every item records which leaves it contains.
    std::vector<std::uint32_t> c(f.size(), 0);
    c[i] = 1;
    leaves.push_back({f[i], c});
  }
  std::vector<Item> list = leaves;
  // Runs limit-1 rounds. Adjacent items of the current list are paired in order, dropping an odd
  // last item, and the packages are merged by weight with a fresh copy of the leaves, so the list
  // stays sorted.
  for (unsigned level = 1; level < limit; ++level) {
    std::vector<Item> packaged;
    for (std::size_t i = 0; i + 1 < list.size(); i += 2) {
      Item it{list[i].first + list[i + 1].first, list[i].second};
      for (std::size_t k = 0; k < f.size(); ++k) it.second[k] += list[i + 1].second[k];
      packaged.push_back(std::move(it));
    }
    std::vector<Item> merged;
    std::merge(leaves.begin(), leaves.end(), packaged.begin(), packaged.end(), std::back_inserter(merged),
               [](const Item &a, const Item &b) { return a.first < b.first; });
    list = std::move(merged);
  }
  std::vector<std::uint32_t> lens(f.size(), 0);
  // The first 2n-2 items of the final list are the chosen set, and a leaf's code length is how
  // many of them contain it. For n=2 the package weighs at least as much as both leaves, so the
  // first two items are the leaves and each gets length 1.
  for (std::size_t i = 0; i < 2 * f.size() - 2; ++i)
    for (std::size_t k = 0; k < f.size(); ++k) lens[k] += list[i].second[k];
  std::uint64_t cost = 0;
  for (std::size_t k = 0; k < f.size(); ++k) cost += f[k] * lens[k];
  return cost;
}

struct FreqCase {
  const char *name;
  std::vector<std::uint32_t> freq;
};

std::vector<FreqCase> freqCases() {
  std::vector<FreqCase> cases;
  // Only the first 30 of 510 slots are nonzero; unlimited Huffman on these Fibonacci weights would
  // go 29 deep.
  std::vector<std::uint32_t> fib(510, 0);
  fib[0] = fib[1] = 1;
  for (int i = 2; i < 30; ++i)
    fib[static_cast<std::size_t>(i)] = fib[static_cast<std::size_t>(i - 1)] + fib[static_cast<std::size_t>(i - 2)];
  cases.push_back({"fibonacci30", fib});
  std::vector<std::uint32_t> pow2(510, 0);
  // 25 powers of two, from 1 to 2^24, would reach depth 24 without the limit.
  for (int i = 0; i < 25; ++i) pow2[static_cast<std::size_t>(i)] = 1u << i;
  cases.push_back({"powers_of_two", pow2});
  // 510 equal weights: the optimal complete code has 2 symbols at 8 bits and 508 at 9, since
  // 2*256+508*128 = 65536.
  cases.push_back({"all_equal_510", std::vector<std::uint32_t>(510, 7)});
  std::vector<std::uint32_t> two(510, 0);
  two[3] = 1;
  two[400] = 1000000;
  cases.push_back({"two_symbols", two});
  // Weights 5, 5, 1: Huffman merges 1+5, then 5+6, giving one of the 5s a 1-bit code and the other
  // two symbols 2 bits.
  std::vector<std::uint32_t> three(19, 0);
  three[0] = 5;
  three[7] = 5;
  three[18] = 1;
  cases.push_back({"three_of_19", three});
  std::mt19937 rng(4);
  std::vector<std::uint32_t> rnd(510);
  // About a third of the entries become 0; the rest range from 1 up to 2^19 under a random bit
  // width, for a skewed spread.
  for (auto &x : rnd) x = static_cast<std::uint32_t>(rng() % 3 == 0 ? 0 : 1 + rng() % (1u << (rng() % 20)));
  cases.push_back({"random_skewed", rnd});
  return cases;
}

class LimitedLengths : public ::testing::TestWithParam<FreqCase> {};

TEST_P(LimitedLengths, CompleteWithinLimitAndNearOptimal) {
  const auto &freq = GetParam().freq;
  std::vector<std::uint8_t> lens(freq.size());
  const unsigned used = lzh::huff::buildLengths(freq.data(), static_cast<unsigned>(freq.size()), 16, lens.data());
  unsigned expectUsed = 0;
  std::uint64_t cost = 0;
  for (std::size_t s = 0; s < freq.size(); ++s) {
    if (freq[s]) ++expectUsed;
    EXPECT_LE(lens[s], 16);
    // A symbol has a length exactly when its frequency is nonzero.
    EXPECT_EQ(freq[s] != 0, lens[s] != 0) << "symbol " << s;
    cost += static_cast<std::uint64_t>(freq[s]) * lens[s];
  }
  EXPECT_EQ(used, expectUsed);
  // Exactly 2^16 means the code is complete, with no oversubscription and no unused code words.
  EXPECT_EQ(kraft16(lens), 1u << 16);
  // Rarer symbols never get shorter codes.
  for (std::size_t a = 0; a < freq.size(); ++a)
    for (std::size_t b = 0; b < freq.size(); ++b)
      if (freq[a] && freq[b] && freq[a] < freq[b]) {
        ASSERT_GE(lens[a], lens[b]);
      }
  const std::uint64_t best = packageMergeCost(freq, 16);
  // Integer 1% slack: an optimal cost of 1000 allows up to 1010.
  EXPECT_LE(cost, best + best / 100) << "more than 1% above the optimal limited code";
}

INSTANTIATE_TEST_SUITE_P(Frequencies, LimitedLengths, ::testing::ValuesIn(freqCases()),
                         [](const auto &test) { return std::string(test.param.name); });

TEST(LimitedLengths, FibonacciNeedsLimiting) {
  // Unlimited Huffman on 30 Fibonacci weights goes 29 deep; the limit holds.
  std::vector<std::uint32_t> fib(30);
  fib[0] = fib[1] = 1;
  for (std::size_t i = 2; i < 30; ++i) fib[i] = fib[i - 1] + fib[i - 2];
  std::vector<std::uint8_t> lens(30);
  lzh::huff::buildLengths(fib.data(), 30, 16, lens.data());
  EXPECT_EQ(*std::max_element(lens.begin(), lens.end()), 16);
}

TEST(LimitedLengths, OneSymbolGetsNoLength) {
  std::vector<std::uint32_t> f(510, 0);
  f[77] = 1000;
  // The lengths start at 9, so a sum of 0 below shows every entry was written, the used symbol's
  // included.
  std::vector<std::uint8_t> lens(510, 9);
  EXPECT_EQ(lzh::huff::buildLengths(f.data(), 510, 16, lens.data()), 1u);
  EXPECT_EQ(std::accumulate(lens.begin(), lens.end(), 0u), 0u);
}

// Decode table against a bit-at-a-time canonical decoder on random complete
// codes: same symbols, same bits consumed.
TEST(DecodeTable, AgreesWithCanonicalCodes) {
  std::mt19937 rng(11);
  std::vector<std::uint32_t> table(lzh::huff::C_ENOUGH);
  std::vector<std::uint32_t> payload(510);
  // Symbol s sits in the high 16 bits of its payload; the checks below read it back as e >> 16.
  for (std::uint32_t s = 0; s < 510; ++s) payload[s] = s << 16;
  for (int round = 0; round < 60; ++round) {
    // Every third round uses the 19-symbol alphabet with TP_TABLEBITS; the other rounds use 510
    // symbols with C_TABLEBITS.
    const unsigned n = round % 3 == 0 ? 19 : 510;
    std::vector<std::uint32_t> freq(n);
    for (auto &x : freq) x = static_cast<std::uint32_t>(rng() % 4 == 0 ? 0 : 1 + rng() % (1u << (rng() % 24)));
    // Two forced weights of 1 guarantee at least two used symbols, since a lone symbol gets no
    // length and could not be written.
    freq[0] = freq[1] = 1;  // at least two symbols
    std::vector<std::uint8_t> lens(n);
    lzh::huff::buildLengths(freq.data(), n, 16, lens.data());
    std::vector<std::uint16_t> codes(n);
    lzh::huff::canonicalCodes(lens.data(), n, codes.data());

    // The third field is what the lookups below use as t.bits, the width of the first-level index.
    lzh::huff::Table t{table.data(), table.size(), 1};
    const unsigned maxBits = n == 19 ? lzh::huff::TP_TABLEBITS : lzh::huff::C_TABLEBITS;
    ASSERT_TRUE(lzh::huff::build(t, maxBits, lens.data(), n, payload.data()));

    std::vector<unsigned> syms;
    Bytes stream(4096 * 3);
    lzh::BitWriter bw;
    bw.start(stream.data());
    for (int i = 0; i < 2000; ++i) {
      unsigned s;
      do s = static_cast<unsigned>(rng() % n);
      while (!lens[s]);
      syms.push_back(s);
      bw.put(codes[s], lens[s]);
    }
    bw.finish();
    stream.resize(bw.stored());
    MemSource src(stream);
    lzh::BitReader br;
    br.reset(&src, stream.size());
    for (unsigned s : syms) {
      br.refill();
      // First-level lookup on the next t.bits bits. A POINTER entry names a subtable, with its
      // base in the high half and its index width in bits 8 to 11. The symbol's length is then the
      // subtable entry's low byte plus the t.bits already consumed.
      std::uint32_t e = t.entries[br.peek(t.bits)];
      if (e & lzh::huff::POINTER) {
        br.consume(t.bits);
        e = t.entries[(e >> 16) + br.peek((e >> 8) & 0xF)];
        ASSERT_EQ((e & 0xFF) + t.bits, lens[s]);
      } else {
        ASSERT_EQ(e & 0xFF, lens[s]);
      }
      br.consume(e & 0xFF);
      ASSERT_EQ(e >> 16, s);
    }
    EXPECT_FALSE(br.truncated());
  }
}

struct BadLengths {
  const char *name;
  std::vector<std::uint8_t> lens;
};

class DecodeTableRejects : public ::testing::TestWithParam<BadLengths> {};

TEST_P(DecodeTableRejects, InvalidCode) {
  std::vector<std::uint32_t> table(lzh::huff::C_ENOUGH);
  std::vector<std::uint32_t> payload(510, 0);
  lzh::huff::Table t{table.data(), table.size(), 1};
  const auto &lens = GetParam().lens;
  EXPECT_FALSE(lzh::huff::build(t, 12, lens.data(), static_cast<unsigned>(lens.size()), payload.data()));
}

// Each length set breaks the code. {2,2,2} fills 3/4 of the code space and {1,1,1} fills 3/2. A
// lone 1-bit length fills half, and all zeros fill nothing. 17 exceeds the 16-bit limit, and
// lengths 1 to 16 leave one 16-bit code unused.
INSTANTIATE_TEST_SUITE_P(
    Cases, DecodeTableRejects,
    ::testing::Values(BadLengths{"incomplete_three_of_two_bits", {2, 2, 2}}, BadLengths{"oversubscribed", {1, 1, 1}},
                      BadLengths{"one_symbol_length_one", {1, 0, 0}}, BadLengths{"all_zero", {0, 0, 0, 0}},
                      BadLengths{"length_17", {1, 17, 2}},
                      BadLengths{"incomplete_deep", {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16}}),
    [](const auto &test) { return std::string(test.param.name); });

}  // namespace
