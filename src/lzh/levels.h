// Encoder parameters per level, one row each.
//
// parser: how tokens are chosen (see below); depth: match-finder candidates
// visited per search (the lazy lookahead searches use half); nice: a match
// this long is taken at once; lazy: how many positions ahead the lazy parser
// looks for a better match (0 greedy, 1 lazy, 2 lazy2); optimalPasses: cost
// passes of the binary-tree parser. Every level collects the largest block
// the format allows and lets BlockOutput split it where that pays.
#pragma once

#include "lh_format.h"

#include <array>

namespace lzh {

enum class Parser {
  lazy,    // hash chains, searched at match starts and one or two positions ahead
  chains,  // hash chains searched at every position, cheapest path by price
  trees,   // binary trees, every match length, cheapest path by price
};

struct LevelParams {
  Parser parser;
  unsigned depth;
  unsigned nice;
  unsigned lazy;
  unsigned optimalPasses;
};

// Level 0, the default, runs about as fast as gzip -6 on text with -lh7-
// (the widest window, so the slowest method); a chain depth of 80 packed
// 0.2% tighter but ran 4% slower. Levels 1-4 search every position over
// hash chains and pick the cheapest path by price: about 2.3% (level 1) to
// 4% (level 4) smaller than level 0 on text and 1.1-1.7% on executables, at
// 2.5-4.5 times its time. Levels 5-9 find every match length over binary
// trees, which pays most on executables. A third pricing pass was measured
// to lose about 0.5% on executables (the model chases its own choices)
// while gaining < 0.1% on text, so no level uses more than two.
constexpr std::array<LevelParams, 10> LEVELS = {{
    {Parser::lazy, 64, 256, 2, 0},    // 0: default
    {Parser::chains, 16, 40, 0, 0},   // 1
    {Parser::chains, 24, 40, 0, 0},   // 2
    {Parser::chains, 32, 48, 0, 0},   // 3
    {Parser::chains, 40, 56, 0, 0},   // 4
    {Parser::trees, 16, 48, 0, 1},    // 5: one pricing pass
    {Parser::trees, 24, 64, 0, 1},    // 6
    {Parser::trees, 32, 96, 0, 2},    // 7: two passes
    {Parser::trees, 64, 128, 0, 2},   // 8
    {Parser::trees, 128, 256, 0, 2},  // 9: tightest
}};

static_assert([] {
  for (const auto &l : LEVELS)
    if (l.nice > MAX_MATCH || l.nice < MIN_MATCH || l.depth < 1 || l.lazy > 2 ||
        (l.parser == Parser::trees) != (l.optimalPasses > 0))
      return false;
  return true;
}());

}  // namespace lzh
