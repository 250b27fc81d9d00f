// CRC-16 of long inputs by carry-less multiplication (x86-64 PCLMULQDQ),
// used by crc16() when the CPU has it.
#pragma once

#include <cstddef>
#include <cstdint>

namespace lzh::detail {

// True when crc16Fold() can run on this CPU.
bool crc16FoldAvailable();

// Folds the first 16 * k bytes of data (the largest such prefix, n >= 16)
// into 16 bytes `folded_ret` whose CRC from 0 equals the CRC of that prefix
// continued from `crc`; returns 16 * k. Requires crc16FoldAvailable().
std::size_t crc16Fold(std::uint16_t crc, const std::uint8_t *data, std::size_t n, std::uint8_t folded_ret[16]);

}  // namespace lzh::detail
