// Hash-chain match finder over the encoder's input buffer.
//
// head[] maps a hash of the next 4 bytes to the most recent position with
// that hash; prev[] (indexed by position mod 64 KiB) holds the distance back
// to the previous position with the same hash, 0 ending the chain. Distances
// fit 16 bits because no method reaches farther than 64 KiB. Positions are
// offsets into the chunk's buffer (encode_chunk.h); a head left from the
// reset (0) lies more than a window before any searched position, and any
// other candidate holds real member data, so a stale or colliding entry can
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
  static constexpr unsigned HASH_BITS = 16;   // 4-byte chain heads
  static constexpr unsigned HASH3_BITS = 15;  // newest 3-byte candidate

  HashChains()
      : head_(new std::uint32_t[1u << HASH_BITS]),
        head3_(new std::uint32_t[1u << HASH3_BITS]),
        prev_(new std::uint16_t[65536]) {}

  void reset() {
    std::memset(head_.get(), 0, sizeof(std::uint32_t) << HASH_BITS);
    std::memset(head3_.get(), 0, sizeof(std::uint32_t) << HASH3_BITS);
  }

  static std::uint32_t hash4(const std::uint8_t *p) { return (load32(p) * 0x9E3779B1u) >> (32 - HASH_BITS); }
  static std::uint32_t hash3(const std::uint8_t *p) {
    return ((load32(p) & 0xFFFFFF) * 0x9E3779B1u) >> (32 - HASH3_BITS);
  }

  void insert(const std::uint8_t *buf, std::uint32_t pos) {
    head3_[hash3(buf + pos)] = pos;
    std::uint32_t &h = head_[hash4(buf + pos)];
    link(pos, h);
    h = pos;
  }

  // Searches for the longest match at pos that is longer than `best`, then
  // inserts pos. Returns the best length (unchanged `best` if nothing
  // longer was found) and its distance in dist_ret.
  unsigned findAndInsert(const std::uint8_t *buf, std::uint32_t pos, unsigned maxLen, unsigned maxDist, unsigned depth,
                         unsigned nice, unsigned best, unsigned &dist_ret) {
    return search<false>(buf, pos, maxLen, maxDist, depth, nice, best, dist_ret, nullptr);
  }

  // Like findAndInsert, but records every improvement: matches[] receives
  // (length << 16 | distance) of strictly increasing length, each with the
  // smallest distance found for it. Returns their count.
  unsigned findAllAndInsert(const std::uint8_t *buf, std::uint32_t pos, unsigned maxLen, unsigned maxDist,
                            unsigned depth, unsigned nice, std::uint32_t *matches) {
    unsigned dist = 0;
    return search<true>(buf, pos, maxLen, maxDist, depth, nice, 2, dist, matches);
  }

private:
  void link(std::uint32_t pos, std::uint32_t cand) {
    const std::uint32_t d = pos - cand;
    prev_[pos & 0xFFFF] = static_cast<std::uint16_t>(d <= 0xFFFF && cand < pos ? d : 0);
  }

  // The 3-byte table offers the newest position sharing 3 bytes; the
  // 4-byte chain then supplies longer matches. Keying the chain on 4 bytes
  // keeps it free of the many positions that share only 3, so a bounded
  // depth reaches further back among useful candidates.
  template <bool All>
  unsigned search(const std::uint8_t *buf, std::uint32_t pos, unsigned maxLen, unsigned maxDist, unsigned depth,
                  unsigned nice, unsigned best, unsigned &dist_ret, std::uint32_t *matches) {
    const std::uint8_t *cur = buf + pos;
    std::uint32_t &h3 = head3_[hash3(cur)];
    const std::uint32_t cand3 = h3;
    h3 = pos;
    std::uint32_t &h = head_[hash4(cur)];
    std::uint32_t cand = h;
    link(pos, cand);
    h = pos;
    unsigned count = 0;
    if (best >= maxLen) return All ? 0 : best;
    const std::uint32_t first4 = load32(cur);

    if (best < 3 && cand3 < pos && pos - cand3 <= maxDist && ((load32(buf + cand3) ^ first4) & 0xFFFFFF) == 0) {
      const unsigned len = matchLength(buf + cand3, cur, maxLen);
      best = len;
      dist_ret = pos - cand3;
      if (All) matches[count++] = (len << 16) | dist_ret;
      if (len >= nice || len >= maxLen) return All ? count : best;
    }
    if (maxLen < 4) return All ? count : best;
    while (depth-- > 0) {
      if (cand >= pos) break;
      const std::uint32_t dist = pos - cand;
      if (dist > maxDist) break;
      const std::uint8_t *m = buf + cand;
      if (m[best] == cur[best] && load32(m) == first4) {
        const unsigned len = matchLength(m, cur, maxLen);
        if (len > best) {
          best = len;
          dist_ret = dist;
          if (All) matches[count++] = (len << 16) | dist;
          if (len >= nice || len >= maxLen) break;
        }
      }
      const std::uint32_t delta = prev_[cand & 0xFFFF];
      if (delta == 0 || delta > cand) break;
      cand -= delta;
    }
    return All ? count : best;
  }

  std::unique_ptr<std::uint32_t[]> head_;
  std::unique_ptr<std::uint32_t[]> head3_;
  std::unique_ptr<std::uint16_t[]> prev_;
};

}  // namespace lzh
