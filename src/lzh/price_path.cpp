#include "lzh/price_path.h"

#include <algorithm>

namespace lzh {

void greedyModel(const MatchLists &lists, const std::uint8_t *data, unsigned n, Token *scratch, CostModel &model) {
  std::size_t k = 0;
  for (unsigned i = 0; i < n;) {
    if (lists.start[i + 1] > lists.start[i]) {
      const std::uint32_t longest = lists.cache[lists.start[i + 1] - 1];
      scratch[k++] = matchToken(longest >> 16, longest & 0xFFFF);
      i += longest >> 16;
    } else {
      scratch[k++] = literalToken(data[i]);
      ++i;
    }
  }
  modelFromTokens(scratch, k, model);
}

std::size_t cheapestPath(const CostModel &model, const MatchLists &lists, const std::uint8_t *data, unsigned n,
                         std::uint32_t *cost, std::uint32_t *choice, Token *tokens) {
  std::uint32_t distCost[NP_MAX];
  for (unsigned s = 0; s < NP_MAX; ++s) distCost[s] = model.lenP[s] + offsetExtraBits(s);
  std::uint32_t lenCost[MAX_MATCH + 1];
  for (unsigned l = 0; l <= MAX_MATCH; ++l) lenCost[l] = l >= MIN_MATCH ? model.lenC[MATCH_SYMBOL_BIAS + l] : 0;

  // For each listed match the cheapest length is found with a plain minimum
  // first (a loop the compiler vectorises); the length itself is looked up
  // only when that minimum wins. Ties keep the shortest length and the
  // earliest match.
  cost[n] = 0;
  for (unsigned i = n; i-- > 0;) {
    std::uint32_t best = model.lenC[data[i]] + cost[i + 1];
    std::uint32_t ch = 0;
    const std::uint32_t *ahead = cost + i;
    unsigned l = 3;
    for (std::uint32_t k = lists.start[i]; k < lists.start[i + 1]; ++k) {
      const unsigned len = lists.cache[k] >> 16;
      const unsigned dist = lists.cache[k] & 0xFFFF;
      if (len < l) continue;  // lists grow in length; this keeps a bad one harmless
      std::uint32_t mn = UINT32_MAX;
      for (unsigned j = l; j <= len; ++j) mn = std::min(mn, lenCost[j] + ahead[j]);
      if (mn + distCost[offsetSlot(dist)] < best) {
        best = mn + distCost[offsetSlot(dist)];
        unsigned j = l;
        while (lenCost[j] + ahead[j] != mn) ++j;
        ch = (j << 16) | dist;
      }
      l = len + 1;
    }
    cost[i] = best;
    choice[i] = ch;
  }

  std::size_t count = 0;
  for (unsigned i = 0; i < n;) {
    const std::uint32_t ch = choice[i];
    if (ch == 0) {
      tokens[count++] = literalToken(data[i]);
      ++i;
    } else {
      tokens[count++] = matchToken(ch >> 16, ch & 0xFFFF);
      i += ch >> 16;
    }
  }
  return count;
}

}  // namespace lzh
