// Lazy parsing, the default level's parser.
//
// At each position the match finder proposes a match (L, d); before taking
// it the next position (lazy2: also the one after) is searched, and a match
// there replaces it when the policy judges it better, the skipped bytes going
// out as literals. One loop does this; two policies judge:
//
//  - Scored, until the member's first block is written: a match scores
//    4 * length - bit_width(distance), and a later match must beat the
//    current one by 4 (one literal skipped) or 7 (two) - a longer match must
//    pay for the literals and the usually longer offset code. A 3-byte match
//    far away costs more than three literals in this format, so those are
//    dropped.
//  - Priced, once a block has been written: its code lengths price every
//    choice. The match at a position is the one among all improving
//    candidates of the chain walk that saves the most bits over literals (a
//    slightly shorter match much nearer often costs less than the longest);
//    a short match that costs no less than its bytes as literals is refused;
//    far 3-byte matches are kept when their price says so; and the
//    lookahead compares the prices of both options over the same bytes.
#include "lzh/parse.h"

#include <algorithm>
#include <bit>

namespace lzh {
namespace {

constexpr unsigned FAR_MATCH3 = 2048;  // farther 3-byte matches are dropped until a block prices them
constexpr unsigned TAIL = 4;           // assumed cost of each byte one option leaves uncovered
constexpr unsigned SHORT_MATCH = 5;    // matches up to this long must beat their literals' price

// The match finder as the lazy loop sees it: positions are searched in
// order, skipped ones only inserted.
class LazySearch {
public:
  LazySearch(EncoderState &st, const LevelParams &lv, unsigned maxDist, std::uint32_t end, std::uint32_t &inserted)
      : st_(st), lv_(lv), buf_(st.input), maxDist_(maxDist), end_(end), inserted_(inserted) {}

  const std::uint8_t *buf() const { return buf_; }
  std::uint32_t end() const { return end_; }

  // The longest match at p longer than `best` (0 if none), searching
  // `depth` candidates.
  unsigned longest(std::uint32_t p, unsigned depth, unsigned best, unsigned &dist) {
    const unsigned maxLen = catchUp(p);
    if (maxLen < MIN_MATCH) return 0;
    dist = 0;  // stays 0 unless a match longer than `best` turns up
    const unsigned len = st_.chains.findAndInsert(buf_, p, maxLen, maxDist_, depth, lv_.nice, best, dist);
    if (dist == 0 || len < MIN_MATCH || (len == MIN_MATCH && dist > FAR_MATCH3 && !st_.haveBlockModel)) return 0;
    return len;
  }

  // Every improving candidate at p, (length << 16 | distance) by
  // increasing length; returns their count.
  unsigned all(std::uint32_t p, std::uint32_t *cands) {
    const unsigned maxLen = catchUp(p);
    if (maxLen < MIN_MATCH) return 0;
    return st_.chains.findAllAndInsert(buf_, p, maxLen, maxDist_, lv_.depth, lv_.nice, cands);
  }

private:
  // Inserts the positions before p; returns the longest match p allows and
  // counts p as inserted when it will be searched.
  unsigned catchUp(std::uint32_t p) {
    while (inserted_ < p) st_.chains.insert(buf_, inserted_++);
    const unsigned maxLen = std::min<std::uint32_t>(MAX_MATCH, end_ - p);
    if (maxLen >= MIN_MATCH) ++inserted_;
    return maxLen;
  }

  EncoderState &st_;
  const LevelParams &lv_;
  const std::uint8_t *buf_;
  unsigned maxDist_;
  std::uint32_t end_;
  std::uint32_t &inserted_;
};

// Judges by score, for the stretch before any block has been written.
struct ScoredPolicy {
  LazySearch &s;
  const LevelParams &lv;

  static bool applies(const EncoderState &st) { return !st.haveBlockModel; }
  unsigned first(std::uint32_t pos, unsigned &dist) { return s.longest(pos, lv.depth, MIN_MATCH - 1, dist); }
  static int score(unsigned len, unsigned dist) {
    return static_cast<int>(4 * len) - static_cast<int>(std::bit_width(dist));
  }
  // Is (l, d) found `skip` bytes ahead worth skipping that many literals?
  bool better(std::uint32_t, unsigned len, unsigned dist, unsigned skip, unsigned l, unsigned d) const {
    return score(l, d) > score(len, dist) + (skip == 1 ? 4 : 7);
  }
};

// Judges by the previous block's code lengths.
struct PricedPolicy {
  LazySearch &s;
  const CostModel &m;
  std::uint32_t cands[MAX_MATCH + 1];

  static bool applies(const EncoderState &st) { return st.haveBlockModel; }

  unsigned literals(std::uint32_t from, std::uint32_t to) const {
    unsigned c = 0;
    for (std::uint32_t i = from; i < to; ++i) c += m.lenC[s.buf()[i]];
    return c;
  }

  // The candidate saving the most bits over literals (ties to the longer);
  // 0 when a short one would not even pay for its bytes.
  unsigned first(std::uint32_t pos, unsigned &dist) {
    const std::uint8_t *buf = s.buf();
    const unsigned n = s.all(pos, cands);
    int bestGain = 0;
    unsigned bestLen = 0, litCost = 0, covered = 0;
    for (unsigned i = 0; i < n; ++i) {  // lengths increase along the list
      const unsigned l = cands[i] >> 16, d = cands[i] & 0xFFFF;
      while (covered < l) litCost += m.lenC[buf[pos + covered++]];
      if (l < MIN_MATCH) continue;
      const int gain = static_cast<int>(litCost) - static_cast<int>(m.matchCost(l, d));
      if (bestLen == 0 || gain >= bestGain) {
        bestGain = gain;
        bestLen = l;
        dist = d;
      }
    }
    if (bestLen != 0 && bestLen <= SHORT_MATCH && m.matchCost(bestLen, dist) >= literals(pos, pos + bestLen)) return 0;
    return bestLen;
  }

  // Both options are priced over the same bytes, the part one leaves
  // uncovered counted at TAIL bits a byte.
  bool better(std::uint32_t pos, unsigned len, unsigned dist, unsigned skip, unsigned l, unsigned d) const {
    const std::uint32_t e = std::max(pos + len, pos + skip + l);
    const unsigned now = m.matchCost(len, dist) + TAIL * (e - pos - len);
    const unsigned later = literals(pos, pos + skip) + m.matchCost(l, d) + TAIL * (e - pos - skip - l);
    return later < now;
  }
};

// Parses from pos while the policy applies (the first block written turns
// scoring into pricing) and pos < limit.
template <class Policy>
void lazyLoop(Policy &policy, EncoderState &st, const LevelParams &lv, LazySearch &s, std::uint32_t &pos,
              std::uint32_t limit, BlockOutput &out) {
  const std::uint8_t *buf = s.buf();
  const std::uint32_t end = s.end();
  while (pos < limit && Policy::applies(st)) {
    unsigned dist = 0;
    unsigned len = policy.first(pos, dist);
    if (len == 0) {
      out.literal(buf[pos++]);
      continue;
    }
    while (len < lv.nice && lv.lazy > 0) {
      unsigned d1 = 0;
      const unsigned l1 = pos + 1 < end ? s.longest(pos + 1, lv.depth / 2 + 1, len - 1, d1) : 0;
      if (l1 && policy.better(pos, len, dist, 1, l1, d1)) {
        out.literal(buf[pos++]);
        len = l1;
        dist = d1;
        continue;
      }
      if (lv.lazy < 2 || l1 >= len) break;
      unsigned d2 = 0;
      const unsigned l2 = pos + 2 < end ? s.longest(pos + 2, lv.depth / 4 + 1, len, d2) : 0;
      if (l2 && policy.better(pos, len, dist, 2, l2, d2)) {
        out.literal(buf[pos++]);
        out.literal(buf[pos++]);
        len = l2;
        dist = d2;
        continue;
      }
      break;
    }
    out.match(len, dist);
    pos += len;
  }
}

}  // namespace

void parseLazy(EncoderState &st, const LevelParams &lv, unsigned maxDist, std::uint32_t &pos_io, std::uint32_t limit,
               std::uint32_t end, std::uint32_t &inserted, BlockOutput &out) {
  LazySearch s(st, lv, maxDist, end, inserted);
  ScoredPolicy scored{s, lv};
  PricedPolicy priced{s, st.blockModel, {}};
  std::uint32_t pos = pos_io;
  lazyLoop(scored, st, lv, s, pos, limit, out);
  lazyLoop(priced, st, lv, s, pos, limit, out);
  pos_io = pos;
}

}  // namespace lzh
