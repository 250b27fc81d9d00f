// Canonical Huffman decode tables for the -lh4- ... -lh7- block format.
//
// A table is indexed by the next `bits` stream bits (MSB first). Canonical
// codes taken in (length, symbol) order are increasing when left-aligned, so
// each code of length L <= bits owns the 2^(bits-L) entries right after the
// previous code's: the main table fills in one sequential pass. Longer codes
// share a main entry per distinct `bits`-bit prefix that points to a
// subtable of 2^(D-bits) entries, D being the longest code under that prefix.
//
// Entry layout (u32), one load gives the decode loop everything:
//   bits 31..16  payload: symbol (C, T), base distance (P), or subtable start
//   bit  15      1 = subtable pointer
//   bits 11..8   subtable index bits (pointer), or extra-bit count (P)
//   bits  7..0   bits to consume: code length (+ extra bits for P), or
//                `bits` for a pointer; in subtables the length minus `bits`
// The caller supplies the constant part per symbol (`payload`, bits 31..8
// and an addend to the low byte), so P entries consume the code and its
// extra bits in one shift.
#pragma once

#include "lzh/lh_format.h"

#include <cstddef>
#include <cstdint>

namespace lzh::huff {

constexpr std::uint32_t POINTER = 0x8000;

// Worst-case entries (main table plus subtables) for complete codes of at
// most 16 bits, from the count of prefixes that can need a subtable:
// C (510 symbols) with 12 main bits: 4612; T (19) with 8: 514; P (<= 17)
// with 8: 512, P (20) with 8: 516 (recomputed, the way zlib's `enough` does, by
// tests/lzh/test_decode_table_bounds.cpp). The builder checks the capacity
// anyway and rejects a table that would not fit.
constexpr unsigned C_TABLEBITS = 12;
constexpr std::size_t C_ENOUGH = 4612;
constexpr unsigned TP_TABLEBITS = 8;
constexpr std::size_t TP_ENOUGH = 514;
// P of -lhx- (20 symbols) with the same 8 main bits; it covers P of the
// other methods too.
constexpr std::size_t P_ENOUGH = 516;

struct Table {
  std::uint32_t *entries = nullptr;
  std::size_t capacity = 0;
  unsigned bits = 1;  // main table index width
};

// Builds `table` from per-symbol code lengths. Rejects lengths > 16 and
// codes that are oversubscribed or incomplete (Kraft sum != 2^16), and needs
// at least two coded symbols. The main width is min(maxBits, longest code).
bool build(Table &table, unsigned maxBits, const std::uint8_t *lens, unsigned n, const std::uint32_t *payload);

// A one-symbol table: every lookup yields `entry`, consuming its low byte.
void buildSingle(Table &table, std::uint32_t entry);

}  // namespace lzh::huff
