// Cheapest paths through the matches found in a stretch of input, shared by
// the two price-based parsers (over hash chains and over binary trees).
#pragma once

#include "lzh/block_encode.h"

#include <cstddef>
#include <cstdint>

namespace lzh {

// The matches found at each position of a stretch of n input bytes: those
// of position i are cache[start[i]] .. cache[start[i+1] - 1], each
// (length << 16 | distance), of increasing length, each with the nearest
// distance found for its length. start has n + 1 entries.
struct MatchLists {
  const std::uint32_t *cache;
  const std::uint32_t *start;
};

// Fills `lists` (whose arrays hold capacity and n + 1 entries) for a
// stretch of n positions. search(i, maxLen, out) inserts position i into the
// match finder and writes its matches to out, returning their count;
// insert(i, maxLen) only inserts it. Positions covered by a match of `nice`
// or longer are only inserted, and so is every position once fewer than
// `perSearch` entries are left.
template <class Search, class Insert>
void collectMatches(unsigned n, unsigned nice, std::size_t capacity, std::size_t perSearch, std::uint32_t *cache,
                    std::uint32_t *start, Search search, Insert insert) {
  std::size_t used = 0;
  unsigned skip = 0;
  for (unsigned i = 0; i < n; ++i) {
    start[i] = static_cast<std::uint32_t>(used);
    const unsigned maxLen = n - i < MAX_MATCH ? n - i : MAX_MATCH;
    if (skip > 0 || maxLen < MIN_MATCH || used + perSearch > capacity) {
      insert(i, maxLen);
      if (skip) --skip;
      continue;
    }
    const unsigned count = search(i, maxLen, cache + used);
    if (count) {
      const unsigned longest = cache[used + count - 1] >> 16;
      if (longest >= nice) skip = longest - 1;
    }
    used += count;
  }
  start[n] = static_cast<std::uint32_t>(used);
}

// Code lengths of a greedy parse (the longest match wherever there is one):
// prices for a stretch that has no block behind it. scratch holds n tokens.
void greedyModel(const MatchLists &lists, const std::uint8_t *data, unsigned n, Token *scratch, CostModel &model);

// The backward pass: cost[i] = min(literal + cost[i+1], match(l, d) +
// cost[i+l]) over every length l up to each listed match, priced by
// `model`. LHA has no repeat offsets, so a token's price depends on (l, d)
// alone and the pass is exact for the model. Writes the path's tokens and
// returns their count. cost and choice hold n + 1 entries, tokens n.
std::size_t cheapestPath(const CostModel &model, const MatchLists &lists, const std::uint8_t *data, unsigned n,
                         std::uint32_t *cost, std::uint32_t *choice, Token *tokens);

}  // namespace lzh
