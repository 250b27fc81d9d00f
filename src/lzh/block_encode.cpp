// One block: K, the temporary table T, the literal/length table C (coded
// with T), the offset table P, then the K codes.
//
// C lengths come from the block's symbol counts, limited to 16 bits; the
// C lengths are turned into the temporary-symbol sequence (lengths as k + 2,
// zero runs as symbols 0/1/2 with 0/4/9 extra bits), whose counts give T;
// P is built from the offset slots.
//
// Every table is sent with at least two codes, never in the one-symbol
// form (count 0, then the symbol), although the format allows it: a code
// from a one-symbol table takes no bits, and readers stumble over such
// zero-bit codes near the end of the data. libarchive reports "Bad lzh
// data" for a member whose every block has a one-symbol C, and for many
// members whose last block has a one-symbol C or T (65,536 equal bytes end
// in a one-code block of that shape); lhasa 0.3.1 silently stops short when
// the data ends on a byte boundary right after a match decoded with a
// one-symbol P, or after some one-symbol blocks. A table with fewer than
// two used symbols therefore gets an unused partner, both of length 1: it
// costs one bit per code of such a block, nothing on ordinary data.
#include "lzh/block_encode.h"

#include "lzh/huffman_build.h"

#include <cstring>

namespace lzh {
namespace {

struct TempItem {
  std::uint8_t sym;
  std::uint8_t extraBits;
  std::uint16_t extra;
};

struct BlockCode {
  std::uint32_t freqC[NC];
  std::uint32_t freqP[NP_MAX];
  std::uint32_t freqT[NT];
  std::uint8_t lensC[NC];
  std::uint8_t lensP[NP_MAX];
  std::uint8_t lensT[NT];
  std::uint16_t codesC[NC];
  std::uint16_t codesP[NP_MAX];
  std::uint16_t codesT[NT];
  unsigned nC;  // C lengths sent (last nonzero + 1)
  TempItem temp[NC + 8];
  unsigned nTemp;
};

unsigned firstUsed(const std::uint32_t *f, unsigned n) {
  for (unsigned s = 0; s < n; ++s)
    if (f[s]) return s;
  return 0;
}

// Lengths and codes of one table, with an unused partner of length 1 for a
// lone used symbol (or two for none), so no code takes zero bits.
void buildTable(const std::uint32_t *freq, unsigned n, std::uint8_t *lens, std::uint16_t *codes) {
  if (huff::buildLengths(freq, n, MAX_CODE_LEN, lens) < 2) {
    const unsigned s = firstUsed(freq, n);
    lens[s] = 1;
    lens[s + 1 < n ? s + 1 : s - 1] = 1;  // the neighbour keeps the C length sequence short
  }
  huff::canonicalCodes(lens, n, codes);
}

void makeTempSequence(BlockCode &b) {
  b.nTemp = 0;
  std::memset(b.freqT, 0, sizeof b.freqT);
  auto push = [&](unsigned sym, unsigned bits, unsigned extra) {
    b.temp[b.nTemp++] = {static_cast<std::uint8_t>(sym), static_cast<std::uint8_t>(bits),
                         static_cast<std::uint16_t>(extra)};
    ++b.freqT[sym];
  };
  unsigned n = NC;
  while (n > 0 && b.lensC[n - 1] == 0) --n;
  b.nC = n;
  unsigned i = 0;
  while (i < n) {
    if (b.lensC[i]) {
      push(b.lensC[i] + TEMP_LENGTH_BIAS, 0, 0);
      ++i;
      continue;
    }
    unsigned r = 0;
    while (i + r < n && b.lensC[i + r] == 0) ++r;
    i += r;
    // Runs of 19 are the one gap between the two run symbols: a single zero
    // and a run of 18.
    constexpr unsigned SHORT_RUN_MAX = TEMP_SHORT_RUN_MIN + (1u << TEMP_SHORT_RUN_BITS) - 1;
    if (r < TEMP_SHORT_RUN_MIN) {
      while (r--) push(0, 0, 0);
    } else if (r <= SHORT_RUN_MAX) {
      push(1, TEMP_SHORT_RUN_BITS, r - TEMP_SHORT_RUN_MIN);
    } else if (r < TEMP_LONG_RUN_MIN) {
      push(0, 0, 0);
      push(1, TEMP_SHORT_RUN_BITS, SHORT_RUN_MAX - TEMP_SHORT_RUN_MIN);
    } else {
      push(2, CBIT, r - TEMP_LONG_RUN_MIN);
    }
  }
}

void buildCodes(BlockCode &b, const Token *tokens, std::size_t n, const MethodParams &params) {
  std::memset(b.freqC, 0, sizeof b.freqC);
  std::memset(b.freqP, 0, sizeof b.freqP);
  for (std::size_t i = 0; i < n; ++i) {
    const unsigned sym = tokens[i] >> 16;
    ++b.freqC[sym];
    if (sym >= NUM_LITERALS) ++b.freqP[offsetSlot(tokens[i] & 0xFFFF)];
  }
  buildTable(b.freqC, NC, b.lensC, b.codesC);
  makeTempSequence(b);
  buildTable(b.freqT, NT, b.lensT, b.codesT);
  buildTable(b.freqP, params.np, b.lensP, b.codesP);
}

// The block header is walked by one piece of code whether it is written
// (Out = BitWriter) or priced (Out = BitCounter), so the price the splitter
// compares is always the size the writer produces.
struct BitCounter {
  std::uint64_t bits = 0;
  void put(std::uint32_t, unsigned k) { bits += k; }
};

// Lengths 0..6 in 3 bits; 7..16 as 111, (k - 7) ones, a zero.
template <class Out>
void putLength(Out &out, unsigned k) {
  if (k < LENGTH_FIELD_ESCAPE) {
    out.put(k, LENGTH_FIELD_BITS);
    return;
  }
  const unsigned ones = k - LENGTH_FIELD_ESCAPE;
  out.put(LENGTH_FIELD_ESCAPE, LENGTH_FIELD_BITS);
  out.put(((1u << ones) - 1) << 1, ones + 1);
}

// The T or P table: count, then the lengths up to the last nonzero one; the
// T table (`special`) carries a count of zero lengths after its third.
template <class Out>
void putLengthTable(Out &out, const std::uint8_t *lens, unsigned size, unsigned countBits, bool special) {
  constexpr unsigned MAX_ZERO_RUN = (1u << T_ZERO_RUN_BITS) - 1;
  unsigned m = size;
  while (m > 0 && lens[m - 1] == 0) --m;
  out.put(m, countBits);
  for (unsigned i = 0; i < m; ++i) {
    putLength(out, lens[i]);
    if (special && i + 1 == T_SPECIAL_INDEX) {
      unsigned z = 0;
      while (z < MAX_ZERO_RUN && T_SPECIAL_INDEX + z < m && lens[T_SPECIAL_INDEX + z] == 0) ++z;
      out.put(z, T_ZERO_RUN_BITS);
      i += z;
    }
  }
}

// K, the T table, the C lengths coded with T, the P table.
template <class Out>
void putBlockHeader(Out &out, const BlockCode &b, std::size_t n, const MethodParams &params) {
  out.put(static_cast<std::uint32_t>(n), BLOCK_COUNT_BITS);
  putLengthTable(out, b.lensT, NT, TBIT, true);
  out.put(b.nC, CBIT);
  for (unsigned i = 0; i < b.nTemp; ++i) {
    const TempItem &t = b.temp[i];
    out.put(b.codesT[t.sym], b.lensT[t.sym]);
    out.put(t.extra, t.extraBits);
  }
  putLengthTable(out, b.lensP, params.np, params.pbit, false);
}

}  // namespace

void writeBlock(BitWriter &bw, const Token *tokens, std::size_t n, const MethodParams &params) {
  BlockCode b;
  buildCodes(b, tokens, n, params);
  putBlockHeader(bw, b, n, params);

  for (std::size_t i = 0; i < n; ++i) {
    const Token tk = tokens[i];
    const unsigned sym = tk >> 16;
    bw.put(b.codesC[sym], b.lensC[sym]);
    if (sym >= NUM_LITERALS) {
      const unsigned dist = tk & 0xFFFF;
      const unsigned p = offsetSlot(dist);
      bw.put(b.codesP[p], b.lensP[p]);
      bw.put(dist - offsetBase(p), offsetExtraBits(p));
    }
  }
}

void modelFromTokens(const Token *tokens, std::size_t n, CostModel &m) {
  constexpr std::uint8_t UNUSED_C_COST = 13, UNUSED_P_COST = 8;
  std::uint32_t freqC[NC] = {}, freqP[NP_MAX] = {};
  for (std::size_t i = 0; i < n; ++i) {
    const unsigned sym = tokens[i] >> 16;
    ++freqC[sym];
    if (sym >= NUM_LITERALS) ++freqP[offsetSlot(tokens[i] & 0xFFFF)];
  }
  huff::buildLengths(freqC, NC, MAX_CODE_LEN, m.lenC);
  huff::buildLengths(freqP, NP_MAX, MAX_CODE_LEN, m.lenP);
  for (unsigned s = 0; s < NC; ++s)
    if (!freqC[s]) m.lenC[s] = UNUSED_C_COST;
  for (unsigned p = 0; p < NP_MAX; ++p)
    if (!freqP[p]) m.lenP[p] = UNUSED_P_COST;
}

std::uint64_t blockCostBits(const Token *tokens, std::size_t n, const MethodParams &params) {
  BlockCode b;
  buildCodes(b, tokens, n, params);
  BitCounter header;
  putBlockHeader(header, b, n, params);
  // The codes, from the symbol counts rather than token by token.
  std::uint64_t bits = header.bits;
  for (unsigned s = 0; s < NC; ++s) bits += static_cast<std::uint64_t>(b.freqC[s]) * b.lensC[s];
  for (unsigned p = 0; p < params.np; ++p)
    bits += static_cast<std::uint64_t>(b.freqP[p]) * (b.lensP[p] + offsetExtraBits(p));
  return bits;
}

}  // namespace lzh
