// Encoder parameters per level, one row each.
//
// depth: hash-chain candidates visited per search (the lazy lookahead
// searches use half); nice: a match this long is taken at once; lazy: how
// many positions ahead a better match is looked for (0 greedy, 1 lazy, 2
// lazy2); optimal: price-based parse with this many cost passes (0 = off);
// blockTokens: codes collected before a block is closed (it may then be
// split, see BlockOutput); the price-based parser always works on blocks of
// up to 65535 input bytes.
#pragma once

#include <array>

namespace lzh {

struct LevelParams {
  unsigned depth;
  unsigned nice;
  unsigned lazy;
  unsigned optimalPasses;
  unsigned blockTokens;
};

constexpr std::array<LevelParams, 10> LEVELS = {{
    {48, 128, 2, 0, 65535},    // 0: the default, same as 5
    {4, 16, 0, 0, 16384},      // 1: greedy, shallow
    {8, 32, 1, 0, 16384},      // 2
    {16, 64, 1, 0, 65535},     // 3
    {32, 96, 1, 0, 65535},     // 4
    {48, 128, 2, 0, 65535},    // 5: lazy2
    {128, 192, 2, 0, 65535},   // 6
    {24, 64, 0, 1, 32768},     // 7: price-based parse, one pass
    {64, 128, 0, 2, 32768},    // 8
    {128, 256, 0, 3, 32768},   // 9
}};

static_assert([] {
  for (const auto &l : LEVELS)
    if (l.nice > 256 || l.nice < 3 || l.depth < 1 || l.lazy > 2 || l.blockTokens > 65535 || l.blockTokens < 1)
      return false;
  return true;
}());

}  // namespace lzh
