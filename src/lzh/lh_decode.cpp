// Decoder for the static-Huffman block methods -lh4- ... -lh7-.
//
// Each block: 16-bit code count K, the code-length ("temporary") table T,
// the literal/length table C coded with T, the offset table P, then K codes.
// The hot loop decodes one token per iteration with a single branchless
// refill (one token needs at most TOKEN_MAX_BITS = 16 + 16 + 15 = 47 bits and
// a refill leaves at least 56) and no bounds checks: it runs only while the input holds
// FAST_BYTES real bytes and the output is inside the chunk, whose margin
// absorbs one match. The slow path decodes the same token with end-checked
// refills and serves block headers, chunk flushes and the member's end.
#include "decode_frame.h"

#include <array>
#include <bit>
#include <cstring>

namespace lzh {
namespace {

// Bit budget of one token: a C code, a P code and the largest offset's
// extra bits. One refill must cover it.
constexpr unsigned TOKEN_MAX_BITS = MAX_CODE_LEN + MAX_CODE_LEN + offsetExtraBits(NP_MAX - 1);
static_assert(TOKEN_MAX_BITS <= BitReader::REFILL_MIN_BITS, "one refill must cover a whole token");
// copyMatch writes whole 8-byte words, so a match may overrun its end by up
// to 7 bytes; a token may start anywhere before the chunk limit.
constexpr std::size_t COPY_OVERRUN = 8;
static_assert(OutputWindow::MARGIN >= MAX_MATCH + COPY_OVERRUN, "the margin takes one match plus copy overrun");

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

// Slow-path symbol decode; the reader must hold >= 16 bits.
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
Result readLengthTable(BitReader &br, huff::Table &t, unsigned size, unsigned countBits,
                       unsigned special, const std::uint32_t *payload) {
  const unsigned n = br.getBits(countBits);
  if (n == 0) {
    const unsigned s = br.getBits(countBits);
    if (s >= size) return Result::bad_data;
    huff::buildSingle(t, payload[s]);
    return Result::ok;
  }
  if (n > size) return Result::bad_data;
  std::uint8_t lens[NP_MAX > NT ? NP_MAX : NT] = {};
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

// Copies a match; may write up to 7 bytes past its end (into the margin).
inline void copyMatch(std::uint8_t *&op, std::uint32_t dist, unsigned len) {
  std::uint8_t *dst = op;
  const std::uint8_t *src = op - dist;
  std::uint8_t *const end = op + len;
  if (dist >= 8) {
    do {
      std::memcpy(dst, src, 8);
      dst += 8;
      src += 8;
    } while (dst < end);
  } else if (dist == 1) {
    std::memset(dst, *src, len);
  } else {
    do *dst++ = *src++;
    while (dst < end);
  }
  op = end;
}

template <bool Fast>
inline void decodeToken(BitReader &br, std::uint8_t *&op, const huff::Table &c, const huff::Table &p) {
  if constexpr (Fast) br.refillFast();
  else br.refill();
  std::uint32_t e = c.entries[br.peek(c.bits)];
  if (e & huff::POINTER) [[unlikely]] {
    br.consume(c.bits);
    e = c.entries[(e >> 16) + br.peek((e >> 8) & 0xF)];
  }
  br.consume(e & 0xFF);
  const std::uint32_t sym = e >> 16;
  if (sym < NUM_LITERALS) {
    *op++ = static_cast<std::uint8_t>(sym);
    return;
  }
  const unsigned len = sym - MATCH_SYMBOL_BIAS;
  std::uint32_t d = p.entries[br.peek(p.bits)];
  if (d & huff::POINTER) [[unlikely]] {
    br.consume(p.bits);
    d = p.entries[(d >> 16) + br.peek((d >> 8) & 0xF)];
  }
  const std::uint64_t saved = br.container();
  br.consume(d & 0xFF);
  const unsigned extra = (d >> 8) & 0xF;
  const std::uint32_t dist =
      (d >> 16) + (static_cast<std::uint32_t>(std::rotl(saved, static_cast<int>(d & 0xFF))) & ((1u << extra) - 1));
  copyMatch(op, dist, len);
}

}  // namespace

Result decodeLh(DecoderState &st, const MethodParams &method) {
  BitReader &br = st.in;
  const unsigned np = method.np;
  const unsigned pbit = method.pbit;
  huff::Table c{st.cTable, huff::C_ENOUGH, 1};
  huff::Table t{st.tTable, huff::TP_ENOUGH, 1};
  huff::Table p{st.pTable, huff::TP_ENOUGH, 1};
  std::uint32_t remaining = 0;  // codes left in the current block

  return runDecodeFrame(st, [&](std::uint8_t *&op, std::uint8_t *limit) {
    if (remaining == 0) {
      remaining = br.getBits(BLOCK_COUNT_BITS);
      if (remaining == 0) return Result::bad_data;
      Result r = readLengthTable(br, t, NT, TBIT, T_SPECIAL_INDEX, SYMBOL_PAYLOAD.data());
      if (r == Result::ok) r = readLiteralTable(br, c, t);
      if (r == Result::ok) r = readLengthTable(br, p, np, pbit, 0, OFFSET_PAYLOAD.data());
      return r;
    }
    if (br.canFast()) {
      do decodeToken<true>(br, op, c, p);
      while (--remaining != 0 && op < limit && br.canFast());
      return Result::ok;
    }
    decodeToken<false>(br, op, c, p);
    --remaining;
    return Result::ok;
  });
}

}  // namespace lzh
