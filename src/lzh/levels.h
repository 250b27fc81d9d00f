// Encoder parameters per level, one row each.
//
// parser: how tokens are chosen (see below); depth: match-finder candidates
// visited per search (the lazy lookahead searches use half); nice: a match
// this long is taken at once; lazy: how many positions ahead the lazy parser
// looks for a better match (0 greedy, 1 lazy, 2 lazy2); optimalPasses: cost
// passes of the binary-tree parser. Every level collects the largest block
// the format allows and lets BlockOutput split it where that pays.
#pragma once

#include "lzh/lh_format.h"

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
// (the widest window, so the slowest method). A user who asks for more
// effort must never get a larger archive, so the table is ordered by size:
// on the test data's samples and on 4 MiB of C headers and of programs,
// with every method, each level packs no larger than the one below it.
//   1     the lazy parser with deeper chains (0.3-0.7% smaller). Searching
//         hash chains at every position and pricing the path packed text
//         tighter but programs larger than level 0, so no level uses it.
//   2-3   binary trees, one pricing pass: 1-3% smaller than level 0.
//   4-7   two passes, deeper trees, longer nice lengths: up to 5% (text)
//         and 3.6% (programs) smaller than level 0.
//   8-9   the same as 7. Past 7 the parse only trades bytes between text
//         and programs: a depth of 96 or more packed programs 1% larger
//         with -lh6-/-lh7-, a nice length over 96 packed them a few bytes
//         larger, and other steps gained on one method and lost on another.
// A third pricing pass was measured to lose about 0.5% on executables (the
// model chases its own choices) while gaining < 0.1% on text, so no level
// uses more than two.
constexpr std::array<LevelParams, 10> LEVELS = {{
    {Parser::lazy, 64, 256, 2, 0},   // 0: default
    {Parser::lazy, 128, 256, 2, 0},  // 1
    {Parser::trees, 12, 40, 0, 1},   // 2: one pricing pass
    {Parser::trees, 16, 48, 0, 1},   // 3
    {Parser::trees, 32, 48, 0, 2},   // 4: two passes
    {Parser::trees, 32, 96, 0, 2},   // 5
    {Parser::trees, 48, 96, 0, 2},   // 6
    {Parser::trees, 64, 96, 0, 2},   // 7: tightest
    {Parser::trees, 64, 96, 0, 2},   // 8: as 7
    {Parser::trees, 64, 96, 0, 2},   // 9: as 7
}};

static_assert([] {
  for (const auto &l : LEVELS)
    if (l.nice > MAX_MATCH || l.nice < MIN_MATCH || l.depth < 1 || l.lazy > 2 ||
        (l.parser == Parser::trees) != (l.optimalPasses > 0))
      return false;
  return true;
}());

}  // namespace lzh
