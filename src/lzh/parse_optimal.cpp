// Price-based ("near-optimal") parsing for the tight levels.
//
// A block of up to 65535 input bytes (so its codes always fit one LHA block)
// is parsed in three steps:
//  1. Match finding: at every position the binary trees report each match
//     longer than the previous one (nearest distance per length) into a
//     cache. After a match of `nice` length the positions it covers are only
//     inserted, not searched.
//  2. Pricing: costs in bits come from a code model - the code lengths of the
//     previous block, or for the first block those of a greedy parse of the
//     cache. Literal b costs lenC[b]; a match (l, d) costs lenC[253 + l] +
//     lenP[slot] + slot - 1 extra bits.
//  3. A backward pass finds the cheapest path: cost[i] = min(literal +
//     cost[i+1], match(l, d) + cost[i+l]) over every length l up to each
//     cached match (the smallest distance that reaches l). LHA has no repeat
//     offsets, so a token's price depends on (l, d) alone and the pass is
//     exact for the model. The chosen tokens give new code lengths and the
//     pass repeats with them.
#include "encoder_state.h"
#include "huffman_build.h"
#include "match_bt.h"
#include "parse.h"

#include <algorithm>
#include <cstring>

namespace lzh {
namespace {

constexpr unsigned OPT_BLOCK = 65535;
constexpr std::size_t CACHE_CAPACITY = std::size_t{1} << 20;
}  // namespace

struct OptimalWork {
  std::unique_ptr<std::uint32_t[]> cache{new std::uint32_t[CACHE_CAPACITY + 512]};
  std::unique_ptr<std::uint32_t[]> cacheStart{new std::uint32_t[OPT_BLOCK + 1]};
  std::unique_ptr<std::uint32_t[]> cost{new std::uint32_t[OPT_BLOCK + 1]};
  std::unique_ptr<std::uint32_t[]> choice{new std::uint32_t[OPT_BLOCK + 1]};
  std::unique_ptr<Token[]> bestTokens{new Token[OPT_BLOCK]};
  CostModel model;
  bool haveModel = false;
  BinaryTrees trees;
};

void OptimalWorkDeleter::operator()(OptimalWork *w) const { delete w; }

void resetOptimal(EncoderState &st) {
  if (!st.optimal) st.optimal.reset(new OptimalWork);
  st.optimal->haveModel = false;
  st.optimal->trees.reset();
}

void slideOptimal(EncoderState &st, std::uint32_t shift) {
  if (st.optimal) st.optimal->trees.slide(shift);
}

void parseOptimal(EncoderState &st, const LevelParams &lv, unsigned maxDist, std::uint32_t &pos_io,
                  std::uint32_t limit, std::uint32_t &inserted, BlockOutput &out) {
  if (!st.optimal) st.optimal.reset(new OptimalWork);
  OptimalWork &w = *st.optimal;
  const std::uint8_t *buf = st.buf.get();
  BinaryTrees &bt = w.trees;
  Token *tokens = st.tokens.get();
  std::uint32_t pos = pos_io;

  while (pos < limit) {
    const std::uint32_t blockEnd = std::min<std::uint32_t>(pos + OPT_BLOCK, limit);
    const unsigned n = blockEnd - pos;
    while (inserted < pos) {
      bt.advance(buf, inserted, std::min<unsigned>(256, limit - inserted), maxDist, lv.depth, lv.nice, nullptr);
      ++inserted;
    }

    // 1. Matches.
    std::uint32_t *cache = w.cache.get();
    std::uint32_t *start = w.cacheStart.get();
    std::size_t ci = 0;
    unsigned skip = 0;
    for (unsigned i = 0; i < n; ++i) {
      const std::uint32_t p = pos + i;
      start[i] = static_cast<std::uint32_t>(ci);
      const unsigned maxLen = std::min<unsigned>(256, blockEnd - p);
      if (skip > 0 || maxLen < 3 || ci + 256 > CACHE_CAPACITY) {
        bt.advance(buf, p, maxLen, maxDist, lv.depth, lv.nice, nullptr);
        if (skip) --skip;
        continue;
      }
      const unsigned cnt = bt.advance(buf, p, maxLen, maxDist, lv.depth, lv.nice, cache + ci);
      if (cnt) {
        const unsigned longest = cache[ci + cnt - 1] >> 16;
        if (longest >= lv.nice) skip = longest - 1;
      }
      ci += cnt;
    }
    start[n] = static_cast<std::uint32_t>(ci);
    inserted = blockEnd;

    // 2. Initial model: a greedy parse of the cache for the first block.
    if (!w.haveModel) {
      std::size_t k = 0;
      for (unsigned i = 0; i < n;) {
        if (start[i + 1] > start[i]) {
          const std::uint32_t mt = cache[start[i + 1] - 1];
          tokens[k++] = matchToken(mt >> 16, mt & 0xFFFF);
          i += mt >> 16;
        } else {
          tokens[k++] = literalToken(buf[pos + i]);
          ++i;
        }
      }
      modelFromTokens(tokens, k, w.model);
      w.haveModel = true;
    }

    // 3. Passes of pricing and the backward search.
    std::uint32_t *cost = w.cost.get();
    std::uint32_t *choice = w.choice.get();
    std::size_t nTokens = 0;
    // Passes need not improve monotonically (the model chases its own
    // choices); the cheapest path by exact block cost is the one written.
    std::uint64_t bestBits = UINT64_MAX;
    std::size_t bestCount = 0;
    Token *const kept = w.bestTokens.get();
    const unsigned passes = std::max(1u, lv.optimalPasses);
    for (unsigned pass = 0; pass < passes; ++pass) {
      const CostModel &m = w.model;
      std::uint32_t distCost[17];
      for (unsigned p = 0; p < 17; ++p) distCost[p] = m.lenP[p] + (p >= 2 ? p - 1 : 0);
      cost[n] = 0;
      for (unsigned i = n; i-- > 0;) {
        std::uint32_t best = m.lenC[buf[pos + i]] + cost[i + 1];
        std::uint32_t ch = 0;
        unsigned l = 3;
        for (std::uint32_t k = start[i]; k < start[i + 1]; ++k) {
          const unsigned len = cache[k] >> 16;
          const unsigned dist = cache[k] & 0xFFFF;
          const std::uint32_t dc = distCost[offsetSlot(dist)];
          for (; l <= len; ++l) {
            const std::uint32_t c = m.lenC[253 + l] + dc + cost[i + l];
            if (c < best) {
              best = c;
              ch = (l << 16) | dist;
            }
          }
        }
        cost[i] = best;
        choice[i] = ch;
      }
      nTokens = 0;
      for (unsigned i = 0; i < n;) {
        const std::uint32_t ch = choice[i];
        if (ch == 0) {
          tokens[nTokens++] = literalToken(buf[pos + i]);
          ++i;
        } else {
          tokens[nTokens++] = matchToken(ch >> 16, ch & 0xFFFF);
          i += ch >> 16;
        }
      }
      modelFromTokens(tokens, nTokens, w.model);
      const std::uint64_t bits = blockCostBits(tokens, nTokens, out.params());
      if (bits < bestBits) {
        bestBits = bits;
        bestCount = nTokens;
        std::copy_n(tokens, nTokens, kept);
      }
    }
    out.block(kept, bestCount);
    pos = blockEnd;
    if (out.result() != Result::ok) break;
  }
  pos_io = pos;
}

}  // namespace lzh
