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

// Level 0, the default, runs a little faster than gzip -6 on text with
// -lh7- (the widest window, so the slowest method); depth 128 packed 0.3%
// tighter there but ran about 10% slower than gzip -6. Higher levels pack
// tighter: deeper lazy searches, then price-based parsing with more
// candidates. A third pricing pass was measured to lose about 0.5% on
// executables (the model chases its own choices) while gaining < 0.1% on
// text, so no level uses more than two.
constexpr std::array<LevelParams, 10> LEVELS = {{
    {80, 256, 2, 0, 65535},   // 0: default, lazy2
    {160, 256, 2, 0, 65535},  // 1
    {192, 256, 2, 0, 65535},  // 2
    {256, 256, 2, 0, 65535},  // 3
    {384, 256, 2, 0, 65535},  // 4
    {16, 48, 0, 1, 65535},    // 5: price-based parse, one pass
    {24, 64, 0, 1, 65535},    // 6
    {32, 96, 0, 2, 65535},    // 7: two passes
    {64, 128, 0, 2, 65535},   // 8
    {128, 256, 0, 2, 65535},  // 9: tightest
}};

static_assert([] {
  for (const auto &l : LEVELS)
    if (l.nice > 256 || l.nice < 3 || l.depth < 1 || l.lazy > 2 || l.blockTokens > 65535 || l.blockTokens < 1)
      return false;
  return true;
}());

}  // namespace lzh
