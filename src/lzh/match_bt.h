// Binary-tree match finder for the price-based parser.
//
// Each 4-byte hash bucket roots a binary search tree of earlier positions,
// ordered by the bytes that follow them. Inserting the current position
// walks down from the root, re-rooting the tree at the new position: every
// node visited goes to its left or right subtree by comparing its string
// with the current one, and the walk reports each match longer than the
// best so far (increasing lengths, the nearest position for each). Common
// prefixes already known on both sides (best_lt/best_gt) are not compared
// again. Compared with hash chains a tree visits few nodes to find the
// longest matches, which the parser wants at every position.
//
// Children live in two arrays indexed by position mod 64 KiB; every value
// is a buffer position + 1 (0 = none). Nodes older than the window are cut
// off on the way down. A stale or foreign node can only cost a comparison: the
// match length is always measured on the real bytes.
#pragma once

#include "lzh/match_hc.h"

#include <cstdint>
#include <cstring>
#include <memory>

namespace lzh {

class BinaryTrees {
public:
  static constexpr unsigned HASH_BITS = 16;
  static constexpr std::uint32_t WINDOW = 65536;

  BinaryTrees()
      : head_(new std::uint32_t[1u << HASH_BITS]),
        left_(new std::uint32_t[WINDOW]),
        right_(new std::uint32_t[WINDOW]),
        head3_(new std::uint32_t[1u << 15]) {}

  void reset() {
    std::memset(head_.get(), 0, sizeof(std::uint32_t) << HASH_BITS);
    std::memset(head3_.get(), 0, sizeof(std::uint32_t) << 15);
  }

  // Inserts pos and, when `matches` is not null, records matches of
  // increasing length as (length << 16 | distance). Returns their count.
  unsigned advance(const std::uint8_t *buf, std::uint32_t pos, unsigned maxLen, unsigned maxDist, unsigned depth,
                   unsigned nice, std::uint32_t *matches) {
    const std::uint8_t *cur = buf + pos;
    unsigned count = 0;
    unsigned best = 2;
    // Newest 3-byte candidate: the trees hold only 4-byte matches.
    std::uint32_t &h3 = head3_[HashChains::hash3(cur)];
    const std::uint32_t c3 = h3;
    h3 = pos + 1;
    if (matches && c3 && maxLen >= 3) {
      const std::uint32_t cand = c3 - 1;
      if (cand < pos && pos - cand <= maxDist && ((load32(buf + cand) ^ load32(cur)) & 0xFFFFFF) == 0) {
        const unsigned len = matchLength(buf + cand, cur, maxLen);
        if (len == 3) {  // longer ones the tree reports with their nearest distance
          matches[count++] = (3u << 16) | (pos - cand);
          best = 3;
        }
      }
    }

    std::uint32_t &head = head_[HashChains::hash4(cur)];
    std::uint32_t node = head;
    head = pos + 1;
    std::uint32_t *pendingLt = &left_[pos & (WINDOW - 1)];
    std::uint32_t *pendingGt = &right_[pos & (WINDOW - 1)];
    if (maxLen < 4) {
      *pendingLt = *pendingGt = 0;
      return count;
    }
    unsigned bestLt = 0, bestGt = 0;
    unsigned len = 0;
    for (;;) {
      if (node == 0 || node - 1 >= pos || pos - (node - 1) > maxDist || depth-- == 0) {
        *pendingLt = *pendingGt = 0;
        return count;
      }
      const std::uint32_t cand = node - 1;
      const std::uint8_t *m = buf + cand;
      if (m[len] == cur[len]) {
        len = matchLength(m, cur, maxLen);
        if (len > best) {
          best = len;
          if (matches) matches[count++] = (len << 16) | (pos - cand);
        }
        if (len >= nice || len >= maxLen) {
          // The new node takes over the old one's subtrees.
          *pendingLt = left_[cand & (WINDOW - 1)];
          *pendingGt = right_[cand & (WINDOW - 1)];
          return count;
        }
      }
      if (m[len] < cur[len]) {
        *pendingLt = node;
        pendingLt = &right_[cand & (WINDOW - 1)];
        node = *pendingLt;
        bestLt = len;
      } else {
        *pendingGt = node;
        pendingGt = &left_[cand & (WINDOW - 1)];
        node = *pendingGt;
        bestGt = len;
      }
      len = bestLt < bestGt ? bestLt : bestGt;
    }
  }

private:
  std::unique_ptr<std::uint32_t[]> head_;
  std::unique_ptr<std::uint32_t[]> left_;
  std::unique_ptr<std::uint32_t[]> right_;
  std::unique_ptr<std::uint32_t[]> head3_;
};

}  // namespace lzh
