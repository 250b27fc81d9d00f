// Price-based parsing over hash chains, for the levels between the lazy
// default and the binary-tree parser.
//
// The input is parsed in segments of up to 16 KiB:
//  1. Every position is searched in the hash chains, which report each match
//     longer than the previous one with the nearest distance found for it.
//     The walk does not stop at `nice` (on markup a much longer match often
//     sits a few steps further), but once a match of `nice` length is found
//     the positions it covers are only inserted, not searched; that is where
//     most of the speed comes from on repetitive data.
//  2. A backward pass finds the cheapest path through the segment: cost[i] =
//     min(literal + cost[i+1], match(l, d) + cost[i+l]) over every length l
//     up to each reported match. Prices come from the code lengths of the
//     last block written; until the first block is out, from a greedy parse
//     of the first segment.
// A shallow chain walk misses some of the matches a binary tree finds, but
// visiting every position lets the pass shorten a match to meet a better
// one, which a lazy parser cannot do; on text that is worth more.
#include "encoder_state.h"
#include "parse.h"

#include <algorithm>

namespace lzh {
namespace {

constexpr unsigned SEGMENT = 16384;
constexpr unsigned MAX_MATCH = 256;
// One search reports at most one 3-byte candidate plus one per chain step;
// a segment whose cache is this close to full stops searching.
constexpr std::size_t CACHE_CAPACITY = std::size_t{SEGMENT} * 4;

}  // namespace

struct ChainsWork {
  std::unique_ptr<std::uint32_t[]> cache{new std::uint32_t[CACHE_CAPACITY]};
  std::unique_ptr<std::uint32_t[]> start{new std::uint32_t[SEGMENT + 1]};
  std::unique_ptr<std::uint32_t[]> cost{new std::uint32_t[SEGMENT + 1]};
  std::unique_ptr<std::uint32_t[]> choice{new std::uint32_t[SEGMENT + 1]};
  std::unique_ptr<Token[]> greedy{new Token[SEGMENT]};
};

void ChainsWorkDeleter::operator()(ChainsWork *w) const { delete w; }

void parseChains(EncoderState &st, const LevelParams &lv, unsigned maxDist, std::uint32_t &pos_io,
                 std::uint32_t limit, std::uint32_t &inserted, BlockOutput &out) {
  if (!st.chainsWork) st.chainsWork.reset(new ChainsWork);
  ChainsWork &w = *st.chainsWork;
  const std::uint8_t *buf = st.buf.get();
  HashChains &hc = st.chains;
  std::uint32_t *cache = w.cache.get();
  std::uint32_t *start = w.start.get();
  std::uint32_t *cost = w.cost.get();
  std::uint32_t *choice = w.choice.get();
  std::uint32_t pos = pos_io;

  while (pos < limit) {
    const std::uint32_t segEnd = std::min<std::uint32_t>(pos + SEGMENT, limit);
    const unsigned n = segEnd - pos;
    while (inserted < pos) hc.insert(buf, inserted++);

    // 1. Matches.
    std::size_t ci = 0;
    unsigned skip = 0;
    for (unsigned i = 0; i < n; ++i) {
      const std::uint32_t p = pos + i;
      start[i] = static_cast<std::uint32_t>(ci);
      const unsigned maxLen = std::min<unsigned>(MAX_MATCH, segEnd - p);
      if (skip > 0 || maxLen < 3 || ci + lv.depth + 2 > CACHE_CAPACITY) {
        hc.insert(buf, p);
        if (skip) --skip;
        continue;
      }
      const unsigned cnt = hc.findAllAndInsert(buf, p, maxLen, maxDist, lv.depth, MAX_MATCH, cache + ci);
      if (cnt) {
        const unsigned longest = cache[ci + cnt - 1] >> 16;
        if (longest >= lv.nice) skip = longest - 1;
      }
      ci += cnt;
    }
    start[n] = static_cast<std::uint32_t>(ci);
    inserted = segEnd;

    // 2. Prices. The member's first segment has no block behind it yet.
    if (!st.haveBlockModel) {
      Token *tk = w.greedy.get();
      std::size_t k = 0;
      for (unsigned i = 0; i < n;) {
        if (start[i + 1] > start[i]) {
          const std::uint32_t mt = cache[start[i + 1] - 1];
          tk[k++] = matchToken(mt >> 16, mt & 0xFFFF);
          i += mt >> 16;
        } else {
          tk[k++] = literalToken(buf[pos + i]);
          ++i;
        }
      }
      modelFromTokens(tk, k, st.blockModel);
      st.haveBlockModel = true;
    }
    const CostModel &m = st.blockModel;
    std::uint32_t distCost[17];
    for (unsigned s = 0; s < 17; ++s) distCost[s] = m.lenP[s] + (s >= 2 ? s - 1 : 0);
    std::uint32_t lenCost[MAX_MATCH + 1];
    for (unsigned l = 0; l <= MAX_MATCH; ++l) lenCost[l] = l >= 3 ? m.lenC[253 + l] : 0;

    // 3. Cheapest path, backwards. For each reported match the cheapest
    // length is found with a plain minimum first (it vectorises); the length
    // itself is looked up only when that minimum wins.
    cost[n] = 0;
    for (unsigned i = n; i-- > 0;) {
      std::uint32_t best = m.lenC[buf[pos + i]] + cost[i + 1];
      std::uint32_t ch = 0;
      const std::uint32_t *ahead = cost + i;
      unsigned l = 3;
      for (std::uint32_t k = start[i]; k < start[i + 1]; ++k) {
        const unsigned len = cache[k] >> 16;
        const unsigned dist = cache[k] & 0xFFFF;
        std::uint32_t mn = UINT32_MAX;
        for (unsigned j = l; j <= len; ++j) mn = std::min(mn, lenCost[j] + ahead[j]);
        const std::uint32_t c = mn + distCost[offsetSlot(dist)];
        if (c < best) {
          best = c;
          unsigned j = l;
          while (lenCost[j] + ahead[j] != mn) ++j;
          ch = (j << 16) | dist;
        }
        l = len + 1;
      }
      cost[i] = best;
      choice[i] = ch;
    }

    for (unsigned i = 0; i < n;) {
      const std::uint32_t ch = choice[i];
      if (ch == 0) {
        out.literal(buf[pos + i]);
        ++i;
      } else {
        out.match(ch >> 16, ch & 0xFFFF);
        i += ch >> 16;
      }
    }
    pos = segEnd;
    if (out.result() != Result::ok) break;
  }
  pos_io = pos;
}

}  // namespace lzh
