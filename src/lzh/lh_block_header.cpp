#include "lzh/lh_block_header.h"

#include <array>

namespace lzh {
namespace {

constexpr std::array<std::uint32_t, NC> symbolPayload() {
  std::array<std::uint32_t, NC> p{};
  for (std::uint32_t s = 0; s < NC; ++s) p[s] = s << 16;
  return p;
}
constexpr auto SYMBOL_PAYLOAD = symbolPayload();

// Offset symbol p: base distance and extra-bit count (p - 1 for p >= 2);
// the low byte pre-adds the extra bits so one shift consumes code + extra.
constexpr std::array<std::uint32_t, NP_MAX> offsetPayload() {
  std::array<std::uint32_t, NP_MAX> a{};
  for (std::uint32_t p = 0; p < NP_MAX; ++p) {
    const std::uint32_t base = offsetBase(p);
    const std::uint32_t extra = offsetExtraBits(p);
    a[p] = (base << 16) | (extra << 8) | extra;
  }
  return a;
}
constexpr auto OFFSET_PAYLOAD = offsetPayload();

// Offsets of the wide window carry more base and extra bits than an entry
// holds: their entries give the offset symbol alone (as T and C entries
// do), and the decoder reads the extra bits itself.
constexpr std::array<std::uint32_t, NP_WIDE> wideOffsetPayload() {
  std::array<std::uint32_t, NP_WIDE> a{};
  for (std::uint32_t p = 0; p < NP_WIDE; ++p) a[p] = p << 16;
  return a;
}
constexpr auto WIDE_OFFSET_PAYLOAD = wideOffsetPayload();
constexpr unsigned LENGTH_TABLE_MAX = NP_WIDE > NT ? NP_WIDE : NT;
static_assert(NP_WIDE >= NP_MAX);

// One T symbol; the reader must hold >= 16 bits.
inline std::uint32_t decodeSymbol(BitReader &br, const huff::Table &t) {
  std::uint32_t e = t.entries[br.peek(t.bits)];
  if (e & huff::POINTER) {
    br.consume(t.bits);
    e = t.entries[(e >> 16) + br.peek((e >> 8) & 0xF)];
  }
  br.consume(e & 0xFF);
  return e >> 16;
}

// Temporary table and offset table format (3-bit lengths, unary beyond 6).
Result readLengthTable(BitReader &br, huff::Table &t, unsigned size, unsigned countBits, unsigned special,
                       const std::uint32_t *payload) {
  const unsigned n = br.getBits(countBits);
  if (n == 0) {
    const unsigned s = br.getBits(countBits);
    if (s >= size) return Result::bad_data;
    huff::buildSingle(t, payload[s]);
    return Result::ok;
  }
  if (n > size || size > LENGTH_TABLE_MAX) return Result::bad_data;
  std::uint8_t lens[LENGTH_TABLE_MAX] = {};
  unsigned i = 0;
  while (i < n) {
    unsigned v = br.getBits(LENGTH_FIELD_BITS);
    if (v == LENGTH_FIELD_ESCAPE) {
      while (br.getBits(1) == 1)
        if (++v > MAX_CODE_LEN) return Result::bad_data;
    }
    lens[i++] = static_cast<std::uint8_t>(v);
    if (i == special) {
      unsigned z = br.getBits(T_ZERO_RUN_BITS);
      while (z--) {
        if (i >= size) return Result::bad_data;
        lens[i++] = 0;
      }
    }
  }
  if (!huff::build(t, huff::TP_TABLEBITS, lens, size, payload)) return Result::bad_data;
  return Result::ok;
}

Result readLiteralTable(BitReader &br, huff::Table &c, const huff::Table &t) {
  const unsigned n = br.getBits(CBIT);
  if (n == 0) {
    const unsigned s = br.getBits(CBIT);
    if (s >= NC) return Result::bad_data;
    huff::buildSingle(c, SYMBOL_PAYLOAD[s]);
    return Result::ok;
  }
  if (n > NC) return Result::bad_data;
  std::uint8_t lens[NC] = {};
  unsigned i = 0;
  while (i < n) {
    br.refill();
    const unsigned sym = decodeSymbol(br, t);
    unsigned run;
    if (sym == 0) run = 1;
    else if (sym == 1) run = br.getBits(TEMP_SHORT_RUN_BITS) + TEMP_SHORT_RUN_MIN;
    else if (sym == 2) run = br.getBits(CBIT) + TEMP_LONG_RUN_MIN;
    else {
      lens[i++] = static_cast<std::uint8_t>(sym - TEMP_LENGTH_BIAS);
      continue;
    }
    if (i + run > n) return Result::bad_data;
    i += run;
  }
  if (!huff::build(c, huff::C_TABLEBITS, lens, NC, SYMBOL_PAYLOAD.data())) return Result::bad_data;
  return Result::ok;
}

}  // namespace

Result readBlockHeader(BitReader &br, LhTables &tables, const MethodParams &method, std::uint32_t &codes_ret) {
  codes_ret = br.getBits(BLOCK_COUNT_BITS);
  if (codes_ret == 0) return Result::bad_data;
  Result r = readLengthTable(br, tables.t, NT, TBIT, T_SPECIAL_INDEX, SYMBOL_PAYLOAD.data());
  if (r == Result::ok) r = readLiteralTable(br, tables.c, tables.t);
  const std::uint32_t *offsets = method.np > NP_MAX ? WIDE_OFFSET_PAYLOAD.data() : OFFSET_PAYLOAD.data();
  if (r == Result::ok) r = readLengthTable(br, tables.p, method.np, method.pbit, 0, offsets);
  return r;
}

}  // namespace lzh
