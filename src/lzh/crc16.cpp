// CRC-16/ARC (reflected polynomial 0xA001, initial 0, no final XOR), the
// checksum of every LHA member's data.
//
// Slice-by-16: sixteen 256-entry tables let one step fold 16 input bytes with
// independent lookups instead of a chain of 16 dependent ones. T[k][b] is the
// CRC contribution of byte b followed by k zero bytes, so the bytes of a
// 16-byte group can be looked up in parallel and XORed together. The tables
// are generated at compile time. Long inputs are folded 64 bytes a step by
// carry-less multiplication where the CPU has it (crc16_fold.cpp), many
// times faster; the tables finish what is left.
#include "lzh/codec.h"
#include "lzh/crc16_fold.h"

#include <array>
#include <cstring>

namespace lzh {
namespace {

constexpr int SLICES = 16;

constexpr std::array<std::array<std::uint16_t, 256>, SLICES> makeTables() {
  std::array<std::array<std::uint16_t, 256>, SLICES> t{};
  for (unsigned i = 0; i < 256; ++i) {
    std::uint16_t c = static_cast<std::uint16_t>(i);
    for (int k = 0; k < 8; ++k)
      c = (c & 1) ? static_cast<std::uint16_t>((c >> 1) ^ 0xA001) : static_cast<std::uint16_t>(c >> 1);
    t[0][i] = c;
  }
  for (int s = 1; s < SLICES; ++s)
    for (unsigned i = 0; i < 256; ++i)
      t[s][i] = static_cast<std::uint16_t>((t[s - 1][i] >> 8) ^ t[0][t[s - 1][i] & 0xFF]);
  return t;
}

constexpr auto TABLES = makeTables();
static_assert(TABLES[0][1] == 0xC0C1 && TABLES[0][2] == 0xC181);
static_assert(TABLES[0][128] == 0xA001 && TABLES[0][255] == 0x4040);

// Below this many bytes the tables are as fast as folding.
constexpr std::size_t FOLD_MIN_BYTES = 64;

std::uint16_t crc16Tables(std::uint16_t crc, const std::uint8_t *data, std::size_t n) {
  const auto &T = TABLES;
  while (n >= SLICES) {
    // The running CRC only touches the first two bytes of the group.
    const unsigned b0 = data[0] ^ (crc & 0xFF);
    const unsigned b1 = data[1] ^ (crc >> 8);
    crc = static_cast<std::uint16_t>(T[15][b0] ^ T[14][b1] ^ T[13][data[2]] ^ T[12][data[3]] ^ T[11][data[4]] ^
                                     T[10][data[5]] ^ T[9][data[6]] ^ T[8][data[7]] ^ T[7][data[8]] ^ T[6][data[9]] ^
                                     T[5][data[10]] ^ T[4][data[11]] ^ T[3][data[12]] ^ T[2][data[13]] ^
                                     T[1][data[14]] ^ T[0][data[15]]);
    data += SLICES;
    n -= SLICES;
  }
  while (n--) crc = static_cast<std::uint16_t>((crc >> 8) ^ T[0][(crc ^ *data++) & 0xFF]);
  return crc;
}

}  // namespace

std::uint16_t crc16(std::uint16_t crc, const std::uint8_t *data, std::size_t n) {
  if (n >= FOLD_MIN_BYTES && detail::crc16FoldAvailable()) {
    std::uint8_t folded[16];
    const std::size_t used = detail::crc16Fold(crc, data, n, folded);
    crc = crc16Tables(0, folded, sizeof folded);
    data += used;
    n -= used;
  }
  return crc16Tables(crc, data, n);
}

}  // namespace lzh
