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
//     cache.
//  3. The cheapest path for that model (price_path.h); the chosen tokens give
//     new code lengths and the pass repeats with them.
#include "lzh/encoder_state.h"
#include "lzh/huffman_build.h"
#include "lzh/match_bt.h"
#include "lzh/parse.h"
#include "lzh/price_path.h"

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

void parseOptimal(EncoderState &st, const LevelParams &lv, unsigned maxDist, std::uint32_t &pos_io, std::uint32_t limit,
                  std::uint32_t &inserted, BlockOutput &out) {
  if (!st.optimal) st.optimal.reset(new OptimalWork);
  OptimalWork &w = *st.optimal;
  const std::uint8_t *buf = st.input;
  BinaryTrees &bt = w.trees;
  Token *tokens = st.tokens.get();
  std::uint32_t pos = pos_io;

  while (pos < limit) {
    const std::uint32_t blockEnd = std::min<std::uint32_t>(pos + OPT_BLOCK, limit);
    const unsigned n = blockEnd - pos;
    while (inserted < pos) {
      bt.advance(buf, inserted, std::min<unsigned>(MAX_MATCH, limit - inserted), maxDist, lv.depth, lv.nice, nullptr);
      ++inserted;
    }

    // 1. Matches.
    std::uint32_t *cache = w.cache.get();
    std::uint32_t *start = w.cacheStart.get();
    collectMatches(
        n, lv.nice, CACHE_CAPACITY, MAX_MATCH, cache, start,
        [&](unsigned i, unsigned maxLen, std::uint32_t *found) {
          return bt.advance(buf, pos + i, maxLen, maxDist, lv.depth, lv.nice, found);
        },
        [&](unsigned i, unsigned maxLen) { bt.advance(buf, pos + i, maxLen, maxDist, lv.depth, lv.nice, nullptr); });
    inserted = blockEnd;

    // 2. Initial model: a greedy parse of the cache for the first block.
    const MatchLists lists{cache, start};
    if (!w.haveModel) {
      greedyModel(lists, buf + pos, n, tokens, w.model);
      w.haveModel = true;
    }

    // 3. Passes of pricing and the backward search. Passes need not improve
    // monotonically (the model chases its own choices); the cheapest path by
    // exact block cost is the one written.
    std::uint64_t bestBits = UINT64_MAX;
    std::size_t bestCount = 0;
    Token *const kept = w.bestTokens.get();
    const unsigned passes = std::max(1u, lv.optimalPasses);
    for (unsigned pass = 0; pass < passes; ++pass) {
      const std::size_t nTokens = cheapestPath(w.model, lists, buf + pos, n, w.cost.get(), w.choice.get(), tokens);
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
