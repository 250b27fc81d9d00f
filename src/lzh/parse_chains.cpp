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
//  2. The cheapest path through the segment (price_path.h), priced by the
//     code lengths of the last block written. A chunk's first segment has
//     no block behind it: it is priced by its own cheapest path under the
//     prices of a greedy parse, and early in the first block BlockOutput
//     replaces those by the block's own so far.
// A shallow chain walk misses some of the matches a binary tree finds, but
// visiting every position lets the pass shorten a match to meet a better
// one, which a lazy parser cannot do; on text that is worth more.
#include "lzh/encoder_state.h"
#include "lzh/parse.h"
#include "lzh/price_path.h"

#include <algorithm>

namespace lzh {
namespace {

constexpr unsigned SEGMENT = 16384;
// One search reports at most one 3-byte candidate plus one per chain step;
// a segment whose cache is this close to full stops searching.
constexpr std::size_t CACHE_CAPACITY = std::size_t{SEGMENT} * 4;

}  // namespace

struct ChainsWork {
  std::unique_ptr<std::uint32_t[]> cache{new std::uint32_t[CACHE_CAPACITY]};
  std::unique_ptr<std::uint32_t[]> start{new std::uint32_t[SEGMENT + 1]};
  std::unique_ptr<std::uint32_t[]> cost{new std::uint32_t[SEGMENT + 1]};
  std::unique_ptr<std::uint32_t[]> choice{new std::uint32_t[SEGMENT + 1]};
  std::unique_ptr<Token[]> tokens{new Token[SEGMENT]};
};

void ChainsWorkDeleter::operator()(ChainsWork *w) const { delete w; }

void parseChains(EncoderState &st, const LevelParams &lv, unsigned maxDist, std::uint32_t &pos_io, std::uint32_t limit,
                 std::uint32_t &inserted, BlockOutput &out) {
  if (!st.chainsWork) st.chainsWork.reset(new ChainsWork);
  ChainsWork &w = *st.chainsWork;
  const std::uint8_t *buf = st.input;
  HashChains &hc = st.chains;
  std::uint32_t *cache = w.cache.get();
  std::uint32_t *start = w.start.get();
  std::uint32_t pos = pos_io;

  while (pos < limit) {
    const std::uint32_t segEnd = std::min<std::uint32_t>(pos + SEGMENT, limit);
    const unsigned n = segEnd - pos;
    while (inserted < pos) hc.insert(buf, inserted++);

    // 1. Matches.
    collectMatches(
        n, lv.nice, CACHE_CAPACITY, lv.depth + 2, cache, start,
        [&](unsigned i, unsigned maxLen, std::uint32_t *found) {
          return hc.findAllAndInsert(buf, pos + i, maxLen, maxDist, lv.depth, MAX_MATCH, found);
        },
        [&](unsigned i, unsigned) { hc.insert(buf, pos + i); });
    inserted = segEnd;

    // 2. Prices. The chunk's first segment has no block behind it yet.
    const MatchLists lists{cache, start};
    if (!st.haveBlockModel) {
      greedyModel(lists, buf + pos, n, w.tokens.get(), st.blockModel);
      const std::size_t count =
          cheapestPath(st.blockModel, lists, buf + pos, n, w.cost.get(), w.choice.get(), w.tokens.get());
      modelFromTokens(w.tokens.get(), count, st.blockModel);
      st.haveBlockModel = true;
    }

    // 3. Cheapest path.
    const std::size_t count =
        cheapestPath(st.blockModel, lists, buf + pos, n, w.cost.get(), w.choice.get(), w.tokens.get());
    out.tokens(w.tokens.get(), count);
    pos = segEnd;
    if (out.result() != Result::ok) break;
  }
  pos_io = pos;
}

}  // namespace lzh
