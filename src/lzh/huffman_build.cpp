// Length-limited Huffman codes.
//
// The leaves are sorted by frequency and the tree is built with two queues
// (sorted leaves and internal nodes, which come out in nondecreasing order),
// so no heap is needed; one reverse pass turns parent links into depths.
// Depths past the limit are clamped and the Kraft excess this creates is
// paid back one unit at a time: a leaf at the longest length is removed and
// the deepest shorter leaf is split into two one level deeper (net effect
// -1 in units of 2^-maxLen). The lengths are then handed out again in
// frequency order, so rarer symbols never get shorter codes. At a 16-bit limit
// this loses almost nothing against package-merge.
#include "lzh/huffman_build.h"

#include "lzh/lh_format.h"

#include <algorithm>

namespace lzh::huff {

unsigned buildLengths(const std::uint32_t *freq, unsigned n, unsigned maxLen, std::uint8_t *lens) {
  std::uint64_t keys[512];
  unsigned m = 0;
  for (unsigned s = 0; s < n; ++s) {
    lens[s] = 0;
    if (freq[s]) keys[m++] = (static_cast<std::uint64_t>(freq[s]) << 16) | s;
  }
  if (m <= 1) return m;
  if (m == 2) {
    lens[keys[0] & 0xFFFF] = 1;
    lens[keys[1] & 0xFFFF] = 1;
    return m;
  }
  std::sort(keys, keys + m);

  // Two-queue Huffman construction. Leaves 0..m-1, internal nodes m..2m-2.
  std::uint64_t weight[1024];
  std::uint16_t parent[1024];
  for (unsigned i = 0; i < m; ++i) weight[i] = keys[i] >> 16;
  unsigned leaf = 0, inner = m, made = m;
  auto takeSmallest = [&]() -> unsigned {
    if (leaf < m && (inner >= made || weight[leaf] <= weight[inner])) return leaf++;
    return inner++;
  };
  for (; made < 2 * m - 1; ++made) {
    const unsigned a = takeSmallest();
    const unsigned b = takeSmallest();
    weight[made] = weight[a] + weight[b];
    parent[a] = parent[b] = static_cast<std::uint16_t>(made);
  }
  // Depths: the root is the last node made; parents always come later.
  std::uint8_t depth[1024];
  const unsigned root = 2 * m - 2;
  depth[root] = 0;
  unsigned count[64] = {};
  for (unsigned i = root; i-- > 0;) {
    const unsigned d = depth[parent[i]] + 1u;
    depth[i] = static_cast<std::uint8_t>(d > 63 ? 63 : d);
    if (i < m) ++count[std::min<unsigned>(depth[i], maxLen)];
  }

  // Clamp and repay the Kraft excess.
  std::uint64_t kraft = 0;
  for (unsigned l = 1; l <= maxLen; ++l) kraft += static_cast<std::uint64_t>(count[l]) << (maxLen - l);
  const std::uint64_t full = std::uint64_t{1} << maxLen;
  while (kraft > full) {
    unsigned l = maxLen - 1;
    while (l > 0 && count[l] == 0) --l;
    if (l == 0 || count[maxLen] == 0) break;  // cannot happen for a clamped tree
    --count[l];
    count[l + 1] += 2;
    --count[maxLen];
    --kraft;
  }

  // Hand out lengths: the longest to the least frequent.
  unsigned i = 0;
  for (unsigned l = maxLen; l >= 1; --l)
    for (unsigned k = 0; k < count[l]; ++k) lens[keys[i++] & 0xFFFF] = static_cast<std::uint8_t>(l);
  return m;
}

void canonicalCodes(const std::uint8_t *lens, unsigned n, std::uint16_t *codes) {
  unsigned count[MAX_CODE_LEN + 1] = {};
  for (unsigned s = 0; s < n; ++s) ++count[lens[s]];
  count[0] = 0;
  unsigned next[MAX_CODE_LEN + 2] = {};
  unsigned code = 0;
  for (unsigned l = 1; l <= MAX_CODE_LEN; ++l) {
    next[l] = code;
    code = (code + count[l]) << 1;
  }
  for (unsigned s = 0; s < n; ++s) codes[s] = lens[s] ? static_cast<std::uint16_t>(next[lens[s]]++) : 0;
}

}  // namespace lzh::huff
