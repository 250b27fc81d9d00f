// CRC-16/ARC: published check values, and the sliced implementation against
// the bit-by-bit definition for every length and alignment around the
// 16-byte slice boundary.
#include "codec_test_util.h"

#include <gtest/gtest.h>

using namespace lzhtest;

namespace {

// Reference CRC-16/ARC one bit at a time: each byte is XORed into the low end, then comes eight
// right shifts, each XORing in the reflected polynomial 0xA001 when the bit shifted out was 1.
std::uint16_t crcBitwise(const std::uint8_t *p, std::size_t n, std::uint16_t crc = 0) {
  while (n--) {
    crc ^= *p++;
    for (int k = 0; k < 8; ++k) crc = (crc & 1) ? static_cast<std::uint16_t>((crc >> 1) ^ 0xA001) : crc >> 1;
  }
  return crc;
}

struct CheckValue {
  const char *label;
  const char *text;
  std::uint16_t crc;
};

class Crc16Check : public ::testing::TestWithParam<CheckValue> {};

TEST_P(Crc16Check, MatchesPublishedValue) {
  const Bytes b = toBytes(GetParam().text);
  // The start value is 0; "123456789" must give the standard check value 0xBB3D.
  EXPECT_EQ(lzh::crc16(0, b.data(), b.size()), GetParam().crc);
}

INSTANTIATE_TEST_SUITE_P(Values, Crc16Check,
                         ::testing::Values(CheckValue{"empty", "", 0x0000}, CheckValue{"digits", "123456789", 0xBB3D},
                                           CheckValue{"one_letter", "a", 0xE8C1},
                                           CheckValue{"ten_letters", "aaaaaaaaaa", 0x2853},
                                           CheckValue{"line", "hello\n", 0x5A34},
                                           CheckValue{"repeated_line", "abcabcabcabc\n", 0x5E04}),
                         [](const auto &test) { return std::string(test.param.label); });

TEST(Crc16, SlicedEqualsBitwiseForEveryLengthAndOffset) {
  const Bytes data = randomBytes(300, 99);
  // Offsets 0 to 16 cover every alignment of a 16-byte slice; lengths step by 1 up to 40, then by
  // 13 until they reach the end of the 300 bytes.
  for (std::size_t off = 0; off < 17; ++off)
    for (std::size_t len = 0; len + off <= data.size(); len += (len < 40 ? 1 : 13))
      ASSERT_EQ(lzh::crc16(0, data.data() + off, len), crcBitwise(data.data() + off, len))
          << "offset " << off << " length " << len;
}

TEST(Crc16, IncrementalEqualsWhole) {
  const Bytes data = randomBytes(10000, 5);
  const std::uint16_t whole = lzh::crc16(0, data.data(), data.size());
  // Cuts just before, at and after 16, and near the middle and end, so the second call starts at
  // varied alignments, seeded with the first call's CRC.
  for (std::size_t cut : {1u, 15u, 16u, 17u, 4999u, 9999u}) {
    const std::uint16_t first = lzh::crc16(0, data.data(), cut);
    EXPECT_EQ(lzh::crc16(first, data.data() + cut, data.size() - cut), whole) << "cut at " << cut;
  }
  EXPECT_EQ(whole, crcBitwise(data.data(), data.size()));
}

}  // namespace
