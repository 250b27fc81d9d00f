// Constants of the LHA format shared by the decoder, the encoder and the
// archive headers: the static-Huffman block layout of -lh4- ... -lh7-, the
// table of those methods, and the extended-header ids. Start here when
// reading the codec.
//
// A block of -lh4- ... -lh7-:
//   K      BLOCK_COUNT_BITS   number of codes in the block (1..65535)
//   T      TBIT count, lengths in the length-field form (below), with a
//          T_ZERO_RUN_BITS zero count after the first T_SPECIAL_INDEX lengths
//   C      CBIT count, lengths coded with T as temporary symbols (below)
//   P      pbit count (per method), lengths in the length-field form
//   K codes: a C symbol; for a match symbol also a P symbol and its extra bits
// A count of 0 means a one-symbol table: the symbol follows in as many bits.
#pragma once

#include "lzh/codec.h"

#include <array>
#include <cstdint>

namespace lzh {

// --- Literal/length alphabet (C) -------------------------------------------
constexpr unsigned NUM_LITERALS = 256;
constexpr unsigned MIN_MATCH = 3;
constexpr unsigned MAX_MATCH = 256;
// Symbol of a match of length L is L + MATCH_SYMBOL_BIAS, so the first length
// symbol (256) codes length 3. -lh1- numbers its lengths the same way.
constexpr unsigned MATCH_SYMBOL_BIAS = NUM_LITERALS - MIN_MATCH;
constexpr unsigned NC = NUM_LITERALS + MAX_MATCH - MIN_MATCH + 1;  // 510
static_assert(MATCH_SYMBOL_BIAS == 253 && NC == 510);

// --- Code lengths and block fields -----------------------------------------
constexpr unsigned MAX_CODE_LEN = 16;
constexpr unsigned BLOCK_COUNT_BITS = 16;    // K
constexpr unsigned MAX_BLOCK_CODES = 65535;  // the largest K
constexpr unsigned CBIT = 9;                 // C count, and a long zero run's extra bits
constexpr unsigned TBIT = 5;                 // T count

// Length-field form of the T and P lengths: 0..6 in LENGTH_FIELD_BITS bits;
// 7..16 as 111, (k - 7) ones and a zero.
constexpr unsigned LENGTH_FIELD_BITS = 3;
constexpr unsigned LENGTH_FIELD_ESCAPE = 7;
// After this many T lengths a T_ZERO_RUN_BITS count of zero lengths follows.
constexpr unsigned T_SPECIAL_INDEX = 3;
constexpr unsigned T_ZERO_RUN_BITS = 2;

// --- Temporary alphabet (T), which codes the C lengths ---------------------
//   0           one zero length
//   1           SHORT_RUN_MIN + (SHORT_RUN_BITS extra) zero lengths: 3..18
//   2           LONG_RUN_MIN + (CBIT extra) zero lengths: 20..531
//   k + 2       a length k (1..16)
constexpr unsigned NT = MAX_CODE_LEN + 3;  // 19
constexpr unsigned TEMP_LENGTH_BIAS = 2;
constexpr unsigned TEMP_SHORT_RUN_BITS = 4;
constexpr unsigned TEMP_SHORT_RUN_MIN = 3;
constexpr unsigned TEMP_LONG_RUN_MIN = TEMP_SHORT_RUN_MIN + (1u << TEMP_SHORT_RUN_BITS) + 1;  // 20
static_assert(NT == 19 && TEMP_LONG_RUN_MIN == 20);

// --- Offsets (P) ------------------------------------------------------------
// Offset symbol p codes distance 1 (p = 0), 2 (p = 1), or 2^(p-1) + 1 plus
// p - 1 extra bits. NP_MAX symbols reach 65536 back.
constexpr unsigned NP_MAX = 17;
constexpr unsigned offsetExtraBits(unsigned p) { return p >= 2 ? p - 1 : 0; }
constexpr std::uint32_t offsetBase(unsigned p) { return p < 2 ? p + 1 : (1u << (p - 1)) + 1; }
static_assert(offsetBase(NP_MAX - 1) + (1u << offsetExtraBits(NP_MAX - 1)) - 1 == 65536);

// --- The static-Huffman methods ---------------------------------------------
struct MethodParams {
  Method method;
  unsigned dicbit;       // log2 of the window
  unsigned np;           // offset symbols the format declares
  unsigned pbit;         // width of the offset-table count
  std::uint32_t window;  // bytes a match may reach back
};

constexpr std::array<MethodParams, 4> LH_METHODS = {{
    {Method::lh4, 12, 14, 4, 4096},
    {Method::lh5, 13, 14, 4, 8192},
    {Method::lh6, 15, 16, 5, 32768},
    {Method::lh7, 16, 17, 5, 65536},
}};

static_assert([] {
  for (const auto &m : LH_METHODS)
    if (m.window != 1u << m.dicbit || m.np > NP_MAX || m.np >= 1u << m.pbit ||
        offsetBase(m.np - 1) + (1u << offsetExtraBits(m.np - 1)) - 1 < m.window)
      return false;
  return true;
}());

// -lhx- (read only): the -lh7- block format with a 512 KiB window and 20
// offset symbols, the last one reaching 2^19 back. Found by experiment
// against lhasa 0.3.1, which reads it: it decodes matches up to 524288 back
// with a P count of 20, and fails every stream whose P count is 21 or more,
// even when no offset past 64 KiB is used. Offsets past 2^16 need more
// than 16 bits of base and 15 extra bits, so this row is decoded apart from
// LH_METHODS (whose offsets fit the fast loop's table entries).
constexpr unsigned NP_WIDE = 20;
constexpr MethodParams LHX_METHOD = {Method::lhx, 19, NP_WIDE, 5, 1u << 19};
static_assert(LHX_METHOD.window == 1u << LHX_METHOD.dicbit && LHX_METHOD.np < 1u << LHX_METHOD.pbit &&
              offsetBase(NP_WIDE - 1) + (1u << offsetExtraBits(NP_WIDE - 1)) - 1 == LHX_METHOD.window);

// The row of a static-Huffman method; nullptr for any other method.
constexpr const MethodParams *lhMethod(Method m) {
  for (const auto &row : LH_METHODS)
    if (row.method == m) return &row;
  return m == Method::lhx ? &LHX_METHOD : nullptr;
}

// --- Extended headers (levels 1-3) -------------------------------------------
enum class ExtId : std::uint8_t {
  common = 0x00,  // header CRC-16 (plus an optional information byte)
  filename = 0x01,
  directory = 0x02,  // components separated by 0xFF
  comment = 0x3F,
  dosAttribute = 0x40,
  windowsTimes = 0x41,  // creation, modification, access as FILETIME
  sizes64 = 0x42,       // packed and original size, 64 bits each
  utf16Filename = 0x44,
  utf16Directory = 0x45,
  codePage = 0x46,  // code page of the byte names
  unixPermission = 0x50,
  unixOwner = 0x51,  // group id, user id
  unixTime = 0x54,   // modification time, seconds since 1970
  morphosComment = 0x71,
};

}  // namespace lzh
