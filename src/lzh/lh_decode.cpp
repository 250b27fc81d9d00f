// Decoder for the static-Huffman block methods -lh4- ... -lh7-.
//
// Each block: 16-bit code count K, the code tables (lh_block_header.h), then
// K codes: a literal, or a length followed by an offset code and its extra
// bits. The step given to the decode frame reads a block header when the
// block is used up, otherwise runs the fast loop when it can and else
// decodes one token the slow way.
//
// Fast loop: the reader's state lives in locals (stores through the output
// pointer would otherwise force it to memory around every byte). One
// branchless refill per iteration covers a whole token (at most
// TOKEN_MAX_BITS = 16 + 16 + 15 = 47 bits; a refill leaves at least 56) and
// no bounds are checked inside: the loop runs only while the refill's 8
// bytes are real input, the output is before the chunk limit (the window's
// margin takes one iteration's overrun) and the block holds two more codes.
// An iteration decodes a match, or a literal and, when the next code is a
// literal too, that one from the same refill; a match is copied by words
// (match_copy.h).
//
// Slow path: the same token with end-checked refills. It serves the input's
// end, a block's last code and the last bytes before a chunk flush.
//
// -lhx- (a 512 KiB window) runs the slow path only, with offsets whose base
// and extra bits are looked up per symbol: it is rare, and keeping it out
// of the fast loop keeps that loop's entries and bit budget as they are.
#include "lzh/decode_frame.h"
#include "lzh/lh_block_header.h"
#include "lzh/match_copy.h"

#include <algorithm>
#include <bit>

namespace lzh {
namespace {

// Bit budget of one token: a C code, a P code and the largest offset's
// extra bits. One refill must cover it.
constexpr unsigned TOKEN_MAX_BITS = MAX_CODE_LEN + MAX_CODE_LEN + offsetExtraBits(NP_MAX - 1);
static_assert(TOKEN_MAX_BITS <= BitReader::REFILL_MIN_BITS, "one refill must cover a whole token");
// A token starts before the chunk limit and writes at most a match plus the
// copy's overrun past it.
static_assert(OutputWindow::MARGIN >= MAX_MATCH + COPY_OVERRUN, "the margin takes one match plus copy overrun");

// Entries below this are literals (their symbol < 256), never pointers: a
// C table has subtables only when its main part has all C_TABLEBITS bits,
// and they start after it.
constexpr std::uint32_t LITERAL_ENTRY_LIMIT = NUM_LITERALS << 16;
static_assert((1u << huff::C_TABLEBITS) >= NUM_LITERALS);

inline std::uint32_t offsetOf(std::uint32_t d, std::uint64_t saved) {
  const unsigned total = d & 0xFF;
  const unsigned extra = (d >> 8) & 0xF;
  // The extra bits are the last `extra` of the `total` consumed from
  // `saved`: rotating by `total` brings them to the bottom (by 0 too).
  return (d >> 16) + (static_cast<std::uint32_t>(std::rotl(saved, static_cast<int>(total))) & ((1u << extra) - 1));
}

// Upper bounds of one fast-loop iteration: it decodes at most this many
// codes (two literals, or one match) and reads 8 bytes at `in`, moving it
// by at most 7.
constexpr std::uint32_t FAST_CODES_PER_ITERATION = 2;
constexpr std::size_t FAST_IN_STEP = 7;
// canFast() leaves room for two refills: the one ahead of the loop and one
// iteration's.
static_assert(BitReader::FAST_BYTES >= 8 + FAST_IN_STEP + 1);

struct FastLoop {
  const std::uint32_t *c, *p;
  unsigned cBits, pBits;

  // Requires `remaining` >= FAST_CODES_PER_ITERATION, op < limit and
  // br.canFast(). Returns the new output position; `remaining` and the
  // reader advance.
  [[gnu::always_inline]] std::uint8_t *run(BitReader &br, std::uint8_t *op, std::uint8_t *limit,
                                           std::uint32_t &remaining) const {
    BitReader::Cursor cur = br.cursor();
    const std::uint8_t *in = cur.in;
    std::uint64_t bb = cur.bb;
    unsigned left = cur.left;
    std::uint32_t codes = remaining;
    // Iterations that stay within the block's codes and the real input (n
    // iterations refill n + 1 times, the k-th at most k * FAST_IN_STEP bytes
    // on); the output limit is checked per iteration. canFast() makes both
    // at least 1.
    const auto inputRoom = static_cast<std::size_t>(br.fastRefillEnd() - in);
    std::size_t n = std::min<std::size_t>(codes / FAST_CODES_PER_ITERATION, (inputRoom - 1) / FAST_IN_STEP);
    const unsigned cShift = 64 - cBits, pShift = 64 - pBits;
    const auto consume = [&](unsigned k) {
      bb <<= k;
      left -= k;
    };
    const auto refill = [&] {
      bb |= loadBe64(in) >> (left & 63);
      in += 7 - ((left >> 3) & 7);
      left |= BitReader::REFILL_MIN_BITS;
    };
    // The next C entry is looked up as soon as its bits are known, ahead of
    // the refill and the copy that come first: a refill leaves the top bits
    // as they are, and the lookup's latency overlaps the other work.
    refill();
    std::uint32_t e = c[bb >> cShift];
    do {
      if (e < LITERAL_ENTRY_LIMIT) {
        // A literal; a second one follows from the bits still held (at
        // least 56 - 16 >= MAX_CODE_LEN).
        consume(e & 0xFF);
        *op++ = static_cast<std::uint8_t>(e >> 16);
        e = c[bb >> cShift];
        --codes;
        if (e < LITERAL_ENTRY_LIMIT) {
          consume(e & 0xFF);
          *op++ = static_cast<std::uint8_t>(e >> 16);
          e = c[bb >> cShift];
          --codes;
        }
        refill();
        continue;
      }
      if (e & huff::POINTER) [[unlikely]] {
        consume(cBits);
        e = c[(e >> 16) + (bb >> (64 - ((e >> 8) & 0xF)))];
        if (e < LITERAL_ENTRY_LIMIT) {
          consume(e & 0xFF);
          *op++ = static_cast<std::uint8_t>(e >> 16);
          --codes;
          refill();
          e = c[bb >> cShift];
          continue;
        }
      }
      consume(e & 0xFF);
      const unsigned len = (e >> 16) - MATCH_SYMBOL_BIAS;
      std::uint32_t d = p[bb >> pShift];
      if (d & huff::POINTER) [[unlikely]] {
        consume(pBits);
        d = p[(d >> 16) + (bb >> (64 - ((d >> 8) & 0xF)))];
      }
      const std::uint64_t saved = bb;
      consume(d & 0xFF);
      --codes;
      refill();
      e = c[bb >> cShift];
      op = copyMatch(op, offsetOf(d, saved), len);
    } while (--n != 0 && op < limit);
    remaining = codes;
    br.setCursor({in, bb, left});
    return op;
  }
};

// The fast loop compiled twice: for the baseline instruction set and, on
// x86-64 CPUs that have them, with BMI2's flagless variable shifts (shlx,
// shrx, bzhi), which shorten the loop's dependency chains; the CPU is asked
// once.
std::uint8_t *runFastLoop(const FastLoop &loop, BitReader &br, std::uint8_t *op, std::uint8_t *limit,
                          std::uint32_t &remaining) {
  return loop.run(br, op, limit, remaining);
}
#if defined(__x86_64__)
[[gnu::target("bmi2")]] std::uint8_t *runFastLoopBmi2(const FastLoop &loop, BitReader &br, std::uint8_t *op,
                                                      std::uint8_t *limit, std::uint32_t &remaining) {
  return loop.run(br, op, limit, remaining);
}
using FastLoopFn = decltype(&runFastLoop);
FastLoopFn chooseFastLoop() {
  static const FastLoopFn fn = __builtin_cpu_supports("bmi2") ? runFastLoopBmi2 : runFastLoop;
  return fn;
}
#else
using FastLoopFn = decltype(&runFastLoop);
FastLoopFn chooseFastLoop() { return runFastLoop; }
#endif

// One token with checked refills.
inline std::uint8_t *slowToken(BitReader &br, std::uint8_t *op, const huff::Table &c, const huff::Table &p) {
  br.refill();
  std::uint32_t e = c.entries[br.peek(c.bits)];
  if (e & huff::POINTER) [[unlikely]] {
    br.consume(c.bits);
    e = c.entries[(e >> 16) + br.peek((e >> 8) & 0xF)];
  }
  br.consume(e & 0xFF);
  if (e < LITERAL_ENTRY_LIMIT) {
    *op = static_cast<std::uint8_t>(e >> 16);
    return op + 1;
  }
  const unsigned len = (e >> 16) - MATCH_SYMBOL_BIAS;
  std::uint32_t d = p.entries[br.peek(p.bits)];
  if (d & huff::POINTER) [[unlikely]] {
    br.consume(p.bits);
    d = p.entries[(d >> 16) + br.peek((d >> 8) & 0xF)];
  }
  const std::uint64_t saved = br.container();
  br.consume(d & 0xFF);
  return copyMatch(op, offsetOf(d, saved), len);
}

// One token of the wide window: the P entry gives the offset symbol, and its
// extra bits (up to 18) are read apart. C code, P code and extra bits still
// fit one refill.
static_assert(MAX_CODE_LEN + MAX_CODE_LEN + offsetExtraBits(NP_WIDE - 1) <= BitReader::REFILL_MIN_BITS);

inline std::uint8_t *wideToken(BitReader &br, std::uint8_t *op, const huff::Table &c, const huff::Table &p) {
  br.refill();
  std::uint32_t e = c.entries[br.peek(c.bits)];
  if (e & huff::POINTER) [[unlikely]] {
    br.consume(c.bits);
    e = c.entries[(e >> 16) + br.peek((e >> 8) & 0xF)];
  }
  br.consume(e & 0xFF);
  if (e < LITERAL_ENTRY_LIMIT) {
    *op = static_cast<std::uint8_t>(e >> 16);
    return op + 1;
  }
  const unsigned len = (e >> 16) - MATCH_SYMBOL_BIAS;
  std::uint32_t d = p.entries[br.peek(p.bits)];
  if (d & huff::POINTER) [[unlikely]] {
    br.consume(p.bits);
    d = p.entries[(d >> 16) + br.peek((d >> 8) & 0xF)];
  }
  br.consume(d & 0xFF);
  const unsigned sym = d >> 16;
  const unsigned extra = offsetExtraBits(sym);
  std::uint32_t dist = offsetBase(sym);
  if (extra) {
    dist += static_cast<std::uint32_t>(br.peek(extra));
    br.consume(extra);
  }
  return copyMatch(op, dist, len);
}

}  // namespace

Result decodeLhWide(DecoderState &st, const MethodParams &method) {
  BitReader &br = st.in;
  LhTables tables{{st.cTable, huff::C_ENOUGH, 1}, {st.tTable, huff::TP_ENOUGH, 1}, {st.pTable, huff::P_ENOUGH, 1}};
  std::uint32_t remaining = 0;
  return runDecodeFrame(st, [&](std::uint8_t *&op, std::uint8_t *) {
    if (remaining == 0) return readBlockHeader(br, tables, method, remaining);
    op = wideToken(br, op, tables.c, tables.p);
    --remaining;
    return Result::ok;
  });
}

Result decodeLh(DecoderState &st, const MethodParams &method) {
  BitReader &br = st.in;
  LhTables tables{{st.cTable, huff::C_ENOUGH, 1}, {st.tTable, huff::TP_ENOUGH, 1}, {st.pTable, huff::P_ENOUGH, 1}};
  std::uint32_t remaining = 0;  // codes left in the current block
  const FastLoopFn fastLoop = chooseFastLoop();

  return runDecodeFrame(st, [&](std::uint8_t *&op, std::uint8_t *limit) {
    if (remaining == 0) return readBlockHeader(br, tables, method, remaining);
    if (remaining >= FAST_CODES_PER_ITERATION && br.canFast()) {
      const FastLoop loop{tables.c.entries, tables.p.entries, tables.c.bits, tables.p.bits};
      op = fastLoop(loop, br, op, limit, remaining);
      return Result::ok;
    }
    op = slowToken(br, op, tables.c, tables.p);
    --remaining;
    return Result::ok;
  });
}

}  // namespace lzh
