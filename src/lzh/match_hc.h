// Hash-chain match finder over the encoder's input buffer.
//
// head[] maps a hash of the next 3 bytes to the most recent position with
// that hash; prev[] (indexed by position mod 64 KiB) holds the distance back
// to the previous position with the same hash, 0 ending the chain. Distances
// fit 16 bits because no method reaches farther than 64 KiB, so the chain
// never needs rebasing when the buffer slides: only the heads do, and the
// slide moves by a multiple of 64 KiB so the mod-64-KiB slots keep their
// meaning. Positions are offsets into the buffer; any candidate before the
// current position holds real member data, so a stale or colliding entry can
// only cost a comparison, never a wrong match.
#pragma once

#include <bit>
#include <cstdint>
#include <cstring>
#include <memory>

namespace lzh {

inline std::uint32_t load32(const std::uint8_t *p) {
  std::uint32_t v;
  std::memcpy(&v, p, 4);
  return v;
}
inline std::uint64_t load64(const std::uint8_t *p) {
  std::uint64_t v;
  std::memcpy(&v, p, 8);
  return v;
}

// Length of the common prefix of a and b, at most maxLen. Reads up to 7
// bytes past maxLen (the buffer keeps slack for it).
inline unsigned matchLength(const std::uint8_t *a, const std::uint8_t *b, unsigned maxLen) {
  unsigned len = 0;
  while (len < maxLen) {
    const std::uint64_t x = load64(a + len) ^ load64(b + len);
    if (x) {
      len += static_cast<unsigned>(std::countr_zero(x)) >> 3;  // little-endian loads
      return len < maxLen ? len : maxLen;
    }
    len += 8;
  }
  return maxLen;
}

class HashChains {
public:
  static constexpr unsigned HASH_BITS = 16;

  HashChains() : head_(new std::uint32_t[1u << HASH_BITS]), prev_(new std::uint16_t[65536]) {}

  void reset() { std::memset(head_.get(), 0, sizeof(std::uint32_t) << HASH_BITS); }

  static std::uint32_t hash3(const std::uint8_t *p) {
    return ((load32(p) & 0xFFFFFF) * 0x9E3779B1u) >> (32 - HASH_BITS);
  }

  void insert(const std::uint8_t *buf, std::uint32_t pos) {
    std::uint32_t &h = head_[hash3(buf + pos)];
    const std::uint32_t d = pos - h;
    prev_[pos & 0xFFFF] = static_cast<std::uint16_t>(d <= 0xFFFF && h < pos ? d : 0);
    h = pos;
  }

  // Searches the chain for the longest match at pos that is longer than
  // `best`, then inserts pos. Returns the best length (unchanged `best` if
  // nothing longer was found) and its distance in dist_ret.
  unsigned findAndInsert(const std::uint8_t *buf, std::uint32_t pos, unsigned maxLen, unsigned maxDist,
                         unsigned depth, unsigned nice, unsigned best, unsigned &dist_ret) {
    std::uint32_t &h = head_[hash3(buf + pos)];
    std::uint32_t cand = h;
    {
      const std::uint32_t d = pos - cand;
      prev_[pos & 0xFFFF] = static_cast<std::uint16_t>(d <= 0xFFFF && cand < pos ? d : 0);
      h = pos;
    }
    if (best >= maxLen) return best;
    const std::uint8_t *cur = buf + pos;
    const std::uint32_t first3 = load32(cur) & 0xFFFFFF;
    while (depth-- > 0) {
      if (cand >= pos) break;
      const std::uint32_t dist = pos - cand;
      if (dist > maxDist) break;
      const std::uint8_t *m = buf + cand;
      if (m[best] == cur[best] && (load32(m) & 0xFFFFFF) == first3) {
        const unsigned len = matchLength(m, cur, maxLen);
        if (len > best) {
          best = len;
          dist_ret = dist;
          if (len >= nice || len >= maxLen) break;
        }
      }
      const std::uint32_t delta = prev_[cand & 0xFFFF];
      if (delta == 0 || delta > cand) break;
      cand -= delta;
    }
    return best;
  }

  // Like findAndInsert, but records every improvement: matches[] receives
  // (length, distance) pairs of strictly increasing length, each with the
  // smallest distance the chain offered for it. Returns their count.
  unsigned findAllAndInsert(const std::uint8_t *buf, std::uint32_t pos, unsigned maxLen, unsigned maxDist,
                            unsigned depth, unsigned nice, std::uint32_t *matches) {
    std::uint32_t &h = head_[hash3(buf + pos)];
    std::uint32_t cand = h;
    {
      const std::uint32_t d = pos - cand;
      prev_[pos & 0xFFFF] = static_cast<std::uint16_t>(d <= 0xFFFF && cand < pos ? d : 0);
      h = pos;
    }
    if (maxLen < 3) return 0;
    unsigned count = 0, best = 2;
    const std::uint8_t *cur = buf + pos;
    const std::uint32_t first3 = load32(cur) & 0xFFFFFF;
    while (depth-- > 0) {
      if (cand >= pos) break;
      const std::uint32_t dist = pos - cand;
      if (dist > maxDist) break;
      const std::uint8_t *m = buf + cand;
      if (m[best] == cur[best] && (load32(m) & 0xFFFFFF) == first3) {
        const unsigned len = matchLength(m, cur, maxLen);
        if (len > best) {
          best = len;
          matches[count++] = (len << 16) | dist;
          if (len >= nice || len >= maxLen) break;
        }
      }
      const std::uint32_t delta = prev_[cand & 0xFFFF];
      if (delta == 0 || delta > cand) break;
      cand -= delta;
    }
    return count;
  }

  // Moves every head back by `shift` (a multiple of 64 KiB); heads that fall
  // before the buffer become 0, a harmless candidate.
  void slide(std::uint32_t shift) {
    std::uint32_t *h = head_.get();
    for (std::size_t i = 0; i < (std::size_t{1} << HASH_BITS); ++i) h[i] = h[i] >= shift ? h[i] - shift : 0;
  }

private:
  std::unique_ptr<std::uint32_t[]> head_;
  std::unique_ptr<std::uint16_t[]> prev_;
};

}  // namespace lzh
