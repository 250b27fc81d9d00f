// The decode tables are fixed arrays (C_ENOUGH, TP_ENOUGH, P_ENOUGH entries) and the
// table builder refuses a code that would not fit. If a bound were too small,
// some valid streams would be refused as bad data and no round trip would
// notice, since the encoder rarely makes the deepest codes. This test
// recomputes the worst case independently of the builder.
//
// The computation follows the reasoning of zlib's `enough` tool. A table is
// a main part of 2^TB entries plus, for each TB-bit prefix that has longer
// codes below it, a subtable of 2^(D-TB) entries, D being the longest code
// under that prefix. Canonical codes are assigned in (length, symbol) order,
// so the codes longer than TB fill the last prefixes one after the other:
// a prefix is finished before the next one starts. Walking the code lengths
// upward, one code at a time, the state is
//   L     the length being placed (TB < L <= max length)
//   rem   symbols still available
//   c     free slots at depth L under the prefix being filled (0: none open)
//   u     prefixes not yet touched, each with 2^(L-TB) free slots at depth L
// and a prefix costs 2^(L-TB) entries when its last slot is filled at
// length L. The worst case is the largest total over all complete codes of
// at most the alphabet's size.
#include "lzh/huffman_decode.h"
#include "lzh/lh_format.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cstdint>
#include <string>
#include <vector>

namespace {

class WorstCaseTable {
public:
  WorstCaseTable(unsigned symbols, unsigned tableBits, unsigned maxLen)
      : n_(symbols),
        tb_(tableBits),
        maxLen_(maxLen),
        cDim_(std::min<std::size_t>(std::size_t{1} << (maxLen - tableBits), symbols) + 1),
        uDim_(symbols / 2 + 1),
        memo_((maxLen - tableBits) * (n_ + 1) * cDim_ * uDim_, UNKNOWN) {}

  // Largest main table plus subtables over every complete code.
  std::int64_t entries() {
    // With no subtable the main table is at most 2^TB entries.
    const std::uint32_t slots = 1u << tb_;
    std::int64_t best = slots;
    for (std::uint32_t u = 1; u <= slots && 2 * u <= n_; ++u) {
      // The fewest codes of length <= TB that leave exactly the last u
      // prefixes free: one per set bit of the covered count.
      const unsigned above = static_cast<unsigned>(std::popcount(slots - u));
      if (above + 2 * u > n_) continue;
      const std::int64_t below = subtables(static_cast<unsigned>(tb_ + 1), static_cast<unsigned>(n_ - above), 0, u);
      if (below >= 0) best = std::max<std::int64_t>(best, slots + below);
    }
    return best;
  }

private:
  // Subtable totals stay far below 2^15 for 16-bit codes and TB >= 6.
  static constexpr std::int16_t UNKNOWN = -2, INFEASIBLE = -1;

  std::int16_t subtables(unsigned L, unsigned rem, unsigned c, unsigned u) {
    if (c + 2 * u > rem) return INFEASIBLE;  // every open slot needs a code
    std::int16_t &m = memo_[(((L - tb_ - 1) * (n_ + 1) + rem) * cDim_ + c) * uDim_ + u];
    if (m != UNKNOWN) return m;
    std::int16_t best = INFEASIBLE;
    const std::int16_t span = static_cast<std::int16_t>(1 << (L - tb_));
    auto take = [&](std::int16_t cost, std::int16_t rest) {
      if (rest >= 0) best = std::max(best, static_cast<std::int16_t>(cost + rest));
    };
    if (rem >= 1) {
      if (c == 1) take(span, subtables(L, rem - 1, 0, u));  // prefix finished at L
      else if (c > 1) take(0, subtables(L, rem - 1, c - 1, u));
      else if (u > 0) take(0, subtables(L, rem - 1, static_cast<unsigned>(span) - 1, u - 1));  // next prefix
    }
    if (L < maxLen_) take(0, subtables(L + 1, rem, 2 * c, u));
    else if (c == 0 && u == 0) take(0, 0);
    return m = best;
  }

  std::size_t n_, tb_, maxLen_, cDim_, uDim_;
  std::vector<std::int16_t> memo_;
};

struct BoundCase {
  const char *name;
  unsigned symbols;
  unsigned tableBits;
  unsigned maxLen;
  std::int64_t expected;  // zlib's `enough` for deflate's tables; -1 when unpublished
};

std::string caseName(const testing::TestParamInfo<BoundCase> &info) { return info.param.name; }

// The computation itself, on the alphabets whose bounds zlib publishes
// (inftrees.h: ENOUGH_LENS, ENOUGH_DISTS) and libdeflate quotes.
class PublishedBound : public testing::TestWithParam<BoundCase> {};

TEST_P(PublishedBound, ComputationMatchesZlibEnough) {
  const BoundCase &c = GetParam();
  EXPECT_EQ(WorstCaseTable(c.symbols, c.tableBits, c.maxLen).entries(), c.expected);
}

INSTANTIATE_TEST_SUITE_P(Deflate, PublishedBound,
                         testing::Values(BoundCase{"Litlen286Root9", 286, 9, 15, 852},
                                         BoundCase{"Dist30Root6", 30, 6, 15, 592},
                                         BoundCase{"Litlen288Root11", 288, 11, 15, 2342},
                                         BoundCase{"Offset32Root8", 32, 8, 15, 402}),
                         caseName);

// The decoder's arrays against the worst case of each alphabet it builds.
struct DecoderTable {
  const char *name;
  unsigned symbols;
  unsigned tableBits;
  std::size_t capacity;
};

std::string tableName(const testing::TestParamInfo<DecoderTable> &info) { return info.param.name; }

class DecoderTableBound : public testing::TestWithParam<DecoderTable> {};

TEST_P(DecoderTableBound, CapacityCoversEveryCompleteCode) {
  const DecoderTable &t = GetParam();
  const std::int64_t worst = WorstCaseTable(t.symbols, t.tableBits, lzh::MAX_CODE_LEN).entries();
  RecordProperty("worst_case_entries", std::to_string(worst));
  EXPECT_GE(static_cast<std::int64_t>(t.capacity), worst) << t.symbols << " symbols, " << t.tableBits << " main bits";
}

INSTANTIATE_TEST_SUITE_P(
    Lh, DecoderTableBound,
    testing::Values(DecoderTable{"LiteralLength", lzh::NC, lzh::huff::C_TABLEBITS, lzh::huff::C_ENOUGH},
                    DecoderTable{"Temporary", lzh::NT, lzh::huff::TP_TABLEBITS, lzh::huff::TP_ENOUGH},
                    DecoderTable{"Offset", lzh::NP_MAX, lzh::huff::TP_TABLEBITS, lzh::huff::P_ENOUGH},
                    DecoderTable{"OffsetWideWindow", lzh::NP_WIDE, lzh::huff::TP_TABLEBITS, lzh::huff::P_ENOUGH}),
    tableName);

}  // namespace
