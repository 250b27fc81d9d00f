#include "lzh/huffman_decode.h"

namespace lzh::huff {

bool build(Table &table, unsigned maxBits, const std::uint8_t *lens, unsigned n, const std::uint32_t *payload) {
  unsigned count[MAX_CODE_LEN + 1] = {};
  for (unsigned s = 0; s < n; ++s) {
    if (lens[s] > MAX_CODE_LEN) return false;
    ++count[lens[s]];
  }
  std::uint32_t kraft = 0;
  unsigned maxLen = 0;
  for (unsigned l = 1; l <= MAX_CODE_LEN; ++l) {
    kraft += count[l] << (MAX_CODE_LEN - l);
    if (count[l]) maxLen = l;
  }
  if (kraft != (1u << MAX_CODE_LEN)) return false;

  // Counting sort by (length, symbol), and the left-aligned first code of
  // each length.
  unsigned offset[MAX_CODE_LEN + 2] = {};
  for (unsigned l = 1; l <= MAX_CODE_LEN; ++l) offset[l + 1] = offset[l] + count[l];
  std::uint16_t sorted[512];
  if (offset[MAX_CODE_LEN + 1] > 512) return false;
  for (unsigned s = 0; s < n; ++s)
    if (lens[s]) sorted[offset[lens[s]]++] = static_cast<std::uint16_t>(s);
  const unsigned used = offset[MAX_CODE_LEN + 1];
  // offset[l] now holds the end of length l's run; sorted is in order.

  const unsigned tb = maxLen < maxBits ? maxLen : maxBits;
  table.bits = tb;
  std::uint32_t *t = table.entries;
  const std::size_t mainSize = std::size_t{1} << tb;
  if (mainSize > table.capacity) return false;
  std::size_t next = mainSize;  // next free subtable slot

  std::uint32_t code = 0;  // left-aligned to 16 bits
  unsigned i = 0;
  while (i < used) {
    const unsigned s = sorted[i];
    const unsigned l = lens[s];
    if (l <= tb) {
      const std::size_t first = code >> (MAX_CODE_LEN - tb);
      const std::size_t span = std::size_t{1} << (tb - l);
      const std::uint32_t e = payload[s] + l;
      for (std::size_t k = 0; k < span; ++k) t[first + k] = e;
      code += 1u << (MAX_CODE_LEN - l);
      ++i;
      continue;
    }
    // A new subtable for this prefix: its width is the longest code under it,
    // which, codes being sorted by length, is the last one sharing the prefix.
    const std::uint32_t prefix = code >> (MAX_CODE_LEN - tb);
    std::uint32_t c2 = code;
    unsigned j = i, d = l;
    while (j < used && (c2 >> (MAX_CODE_LEN - tb)) == prefix) {
      d = lens[sorted[j]];
      c2 += 1u << (MAX_CODE_LEN - d);
      ++j;
    }
    const unsigned subBits = d - tb;
    const std::size_t subSize = std::size_t{1} << subBits;
    if (next + subSize > table.capacity) return false;
    t[prefix] = static_cast<std::uint32_t>(next << 16) | POINTER | (subBits << 8) | tb;
    for (; i < j; ++i) {
      const unsigned sym = sorted[i];
      const unsigned len = lens[sym];
      const std::size_t first = (code >> (MAX_CODE_LEN - d)) & (subSize - 1);
      const std::size_t span = std::size_t{1} << (d - len);
      const std::uint32_t e = payload[sym] + (len - tb);
      for (std::size_t k = 0; k < span; ++k) t[next + first + k] = e;
      code += 1u << (MAX_CODE_LEN - len);
    }
    next += subSize;
  }
  return true;
}

void buildSingle(Table &table, std::uint32_t entry) {
  table.bits = 1;
  table.entries[0] = entry;
  table.entries[1] = entry;
}

}  // namespace lzh::huff
