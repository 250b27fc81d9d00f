// Decoders: worked vectors for every method, streams written by another
// LHA implementation (jlha), a table of corrupt streams with the error each
// must give, and the behaviour at the edges (truncation, sink failure,
// streams of zeros with absurd sizes).
#include "codec_test_util.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

using namespace lzhtest;
using lzh::Method;
using lzh::Result;

namespace {

// "0101 ..." (spaces ignored) -> bytes, the last one padded with zeros.
Bytes bits(const std::string &s) {
  // Each '0' or '1' is shifted into cur from the right, so the first digit ends up as the high
  // bit, and every eighth digit flushes a byte; all other characters are skipped, so spaces only
  // group the fields. For example, "1000 0001 11" gives 0x81 and then 0xC0.
  Bytes out;
  int n = 0;
  std::uint8_t cur = 0;
  for (char c : s) {
    if (c != '0' && c != '1') continue;
    cur = static_cast<std::uint8_t>((cur << 1) | (c == '1'));
    if (++n == 8) {
      out.push_back(cur);
      n = 0;
      cur = 0;
    }
  }
  // A partial final byte is left-aligned, with zeros in the unused low bits: three leftover digits
  // "101" become 0b10100000 = 0xA0.
  if (n) out.push_back(static_cast<std::uint8_t>(cur << (8 - n)));
  return out;
}

// A stream that must decode to expect and report crc; the length of expect is passed as the
// original size, so the decoder knows where to stop.
struct Vector {
  const char *name;
  Method method;
  Bytes packed;
  std::string expect;
  std::uint16_t crc;
};

class GoldenVector : public ::testing::TestWithParam<Vector> {};

// Each vector is decoded with a step of 1 and with SIZE_MAX. Output, CRC and written count must
// match in both runs, so the result cannot depend on that step.
TEST_P(GoldenVector, DecodesToTheStatedBytes) {
  const Vector &v = GetParam();
  for (std::size_t step : {std::size_t{1}, SIZE_MAX}) {
    Bytes out;
    const lzh::DecodeResult r = decodeBytes(v.method, v.packed, v.expect.size(), out, step);
    ASSERT_EQ(r.result, Result::ok) << lzh::resultText(r.result);
    EXPECT_EQ(std::string(out.begin(), out.end()), v.expect);
    EXPECT_EQ(r.crc, v.crc);
    EXPECT_EQ(r.written, v.expect.size());
  }
}

// Shared by the lh5 and lh4 vectors, and reused below for truncation, sink-failure, over-read and
// early-stop tests.
const Bytes LH5_A10 = {0x00, 0x02, 0x20, 0x04, 0x30, 0x71, 0x36, 0x48, 0x40, 0x10};
// Written as bit digits so each field can be read apart from the others; bits() zero-pads the
// tail.
const Bytes LH67_A10 = bits(
    "0000000000000010 00100 000 000 001 00 001 100000111 0 001001101 1 0 010010000 1 "
    "00000 00000 0 1");

INSTANTIATE_TEST_SUITE_P(
    Methods, GoldenVector,
    ::testing::Values(Vector{"lh5", Method::lh5, LH5_A10, "aaaaaaaaaa", 0x2853},
                      Vector{"lh4", Method::lh4, LH5_A10, "aaaaaaaaaa", 0x2853},
                      // -lh6-/-lh7- have a 5-bit offset-table count.
                      Vector{"lh6", Method::lh6, LH67_A10, "aaaaaaaaaa", 0x2853},
                      Vector{"lh7", Method::lh7, LH67_A10, "aaaaaaaaaa", 0x2853},
                      Vector{"lh1", Method::lh1, {0xf6, 0xfb, 0xbd, 0xf2, 0x40, 0x2c, 0xb0}, "abcabcabcabc\n", 0x5E04},
                      Vector{"lz5", Method::lz5, {0x17, 0x61, 0x62, 0x63, 0xee, 0xf6, 0x0a}, "abcabcabcabc\n", 0x5E04},
                      Vector{"lzs", Method::lzs, {0xb0, 0xd8, 0xac, 0x6f, 0xde, 0xf0, 0xa0}, "abcabcabcabc\n", 0x5E04},
                      Vector{"lh0", Method::lh0, toBytes("hello\n"), "hello\n", 0x5A34},
                      Vector{"lz4", Method::lz4, toBytes("hello\n"), "hello\n", 0x5A34},
                      Vector{"lhd", Method::lhd, {}, "", 0}),
    [](const auto &test) { return std::string(test.param.name); });

// Level-2 archives with one member written by jlha: the header size is the
// u16 at offset 0, then come the member's compressed bytes.
class JlhaInterop : public ::testing::TestWithParam<const char *> {};

// A missing file gives an empty vector rather than an error, which the size checks in the test
// then catch.
Bytes readFile(const std::string &path) {
  std::ifstream f(path, std::ios::binary);
  return Bytes((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
}

TEST_P(JlhaInterop, DecodesMemberData) {
  const Bytes archive = readFile(std::string(ORVO_TEST_DATA) + "/jlha_" + GetParam() + ".lzh");
  const Bytes expect = readFile(std::string(ORVO_TEST_DATA) + "/interop.txt");
  // The archive must be longer than 30 bytes so that the fixed offsets read below, up to byte 22,
  // are inside it.
  ASSERT_GT(archive.size(), 30u);
  ASSERT_FALSE(expect.empty());
  ASSERT_EQ(archive[20], 2) << "header level";
  // Little-endian readers: bytes 0x34, 0x12 at o give 0x1234, and u32 joins two such halves, low
  // half first.
  auto u16 = [&](std::size_t o) { return static_cast<std::uint32_t>(archive[o] | archive[o + 1] << 8); };
  auto u32 = [&](std::size_t o) { return u16(o) | u16(o + 2) << 16; };
  const std::size_t headerSize = u16(0);
  // Packed and original sizes sit at offsets 7 and 11 and the member CRC at 21; the method tag is
  // the five bytes from offset 2.
  const std::uint32_t packedSize = u32(7), originalSize = u32(11);
  const std::uint16_t crc = static_cast<std::uint16_t>(u16(21));
  Method m;
  ASSERT_TRUE(lzh::parseMethod(std::string(archive.begin() + 2, archive.begin() + 7), m));
  ASSERT_EQ(originalSize, expect.size());
  // Guards the slice below, so that the packed bytes taken after the header stay inside the file.
  ASSERT_LE(headerSize + packedSize, archive.size());
  const Bytes packed(archive.begin() + static_cast<std::ptrdiff_t>(headerSize),
                     archive.begin() + static_cast<std::ptrdiff_t>(headerSize + packedSize));
  Bytes out;
  // A step of 333 does not line up with any byte boundary the codec is likely to use.
  const lzh::DecodeResult r = decodeBytes(m, packed, originalSize, out, 333);
  ASSERT_EQ(r.result, Result::ok);
  EXPECT_EQ(r.crc, crc);
  EXPECT_TRUE(out == expect);
}

INSTANTIATE_TEST_SUITE_P(Methods, JlhaInterop, ::testing::Values("lh5", "lh6", "lh7"),
                         [](const auto &test) { return std::string(test.param); });

// Hand-built corrupt streams. Pieces of the valid "aaaaaaaaaa" stream:
const std::string K1 = "0000000000000001";
const std::string T_OK = "00100 000 000 001 00 001";  // temp symbols 2 = "0", 3 = "1"
const std::string C_OK = "100000111 0 001001101 1 0 010010000 1";
const std::string P_SINGLE0 = "0000 0000";

// One corrupt case: the stream, the original size the decoder is told, and the Result it must
// return.
struct Corrupt {
  const char *name;
  Method method;
  Bytes packed;
  std::uint64_t originalSize;
  Result expect;
};

class CorruptStream : public ::testing::TestWithParam<Corrupt> {};

// Besides the error code, the result's written count may never exceed the stated size, and it must
// equal the number of bytes that actually reached the sink.
TEST_P(CorruptStream, GivesTheExpectedError) {
  const Corrupt &c = GetParam();
  Bytes out;
  const lzh::DecodeResult r = decodeBytes(c.method, c.packed, c.originalSize, out);
  EXPECT_EQ(r.result, c.expect) << "got " << lzh::resultText(r.result);
  EXPECT_LE(r.written, c.originalSize);
  EXPECT_EQ(out.size(), r.written);
}

// Drops the last byte of the valid stream, so the decoder runs out of input before producing ten
// bytes.
Bytes truncatedA10() { return Bytes(LH5_A10.begin(), LH5_A10.end() - 1); }

INSTANTIATE_TEST_SUITE_P(
    Cases, CorruptStream,
    ::testing::Values(
        Corrupt{"block_count_zero", Method::lh5, bits("0000000000000000 " + T_OK + C_OK + P_SINGLE0), 10,
                Result::bad_data},
        Corrupt{"temp_count_20", Method::lh5, bits(K1 + "10100" + std::string(200, '0')), 10, Result::bad_data},
        Corrupt{"temp_length_17", Method::lh5, bits(K1 + "00011 111 1111111111 0" + std::string(64, '0')), 10,
                Result::bad_data},
        Corrupt{"temp_incomplete", Method::lh5, bits(K1 + "00011 001 010 000 00" + std::string(64, '0')), 10,
                Result::bad_data},
        Corrupt{"temp_single_19", Method::lh5, bits(K1 + "00000 10011" + std::string(64, '0')), 10, Result::bad_data},
        Corrupt{"literal_oversubscribed", Method::lh5, bits(K1 + T_OK + "000000011 1 1 1" + P_SINGLE0 + "0000"), 10,
                Result::bad_data},
        Corrupt{"literal_count_511", Method::lh5, bits(K1 + T_OK + "111111111" + std::string(64, '0')), 10,
                Result::bad_data},
        Corrupt{"literal_single_510", Method::lh5, bits(K1 + "00000 00000 000000000 111111110" + P_SINGLE0), 10,
                Result::bad_data},
        Corrupt{"zero_run_past_count", Method::lh5, bits(K1 + T_OK + "000000101 0 000000000" + std::string(64, '0')),
                10, Result::bad_data},
        Corrupt{"offset_count_np_plus_1", Method::lh5, bits(K1 + T_OK + C_OK + "1111" + std::string(80, '0')), 10,
                Result::bad_data},
        Corrupt{"offset_count_np_plus_1_lh7", Method::lh7, bits(K1 + T_OK + C_OK + "10010" + std::string(120, '0')), 10,
                Result::bad_data},
        Corrupt{"offset_single_14", Method::lh5, bits(K1 + T_OK + C_OK + "0000 1110 01"), 10, Result::bad_data},
        Corrupt{"last_byte_removed", Method::lh5, truncatedA10(), 10, Result::truncated},
        Corrupt{"more_output_than_stream", Method::lh5, LH5_A10, 1000000, Result::truncated},
        Corrupt{"all_ones", Method::lh7, Bytes(64, 0xFF), 100, Result::bad_data},
        Corrupt{"zeros_with_huge_size", Method::lh7, Bytes(1 << 20, 0), std::uint64_t{1} << 50, Result::bad_data},
        Corrupt{"empty_stream", Method::lh6, {}, 5, Result::truncated},
        Corrupt{"lh1_empty_stream", Method::lh1, {}, 5, Result::truncated},
        Corrupt{"lh1_zeros_huge_size", Method::lh1, Bytes(1000, 0), std::uint64_t{1} << 50, Result::truncated},
        Corrupt{"lzs_short", Method::lzs, {0xb0, 0xd8, 0xac}, 13, Result::truncated},
        Corrupt{"lz5_short", Method::lz5, {0x17, 0x61, 0x62, 0x63, 0xee}, 13, Result::truncated},
        Corrupt{"lz5_zeros_huge_size", Method::lz5, Bytes(1000, 0), std::uint64_t{1} << 50, Result::truncated},
        Corrupt{"stored_short", Method::lh0, toBytes("abc"), 4, Result::truncated},
        Corrupt{"directory_with_size", Method::lhd, {}, 3, Result::bad_data}),
    [](const auto &test) { return std::string(test.param.name); });

TEST(Decode, ReferencesBeforeTheStartReadSpaces) {
  // One literal 'x' then a match of length 3 at distance 4 (3 bytes before
  // the start): the space-filled initial window, as other readers do.
  // Temp: symbols 2 ("0") and 3 ("1") -> C lengths 1 for 'x' (120) and 257.
  // C: count 258, zero run 120 (sym 2 + 100), len 1, zero run 136 (sym 2 +
  // 116), len 1. P: single symbol 3 (distances 5..8) -> 2 extra bits; we
  // want distance 4, so use symbol 2 (3..4) with extra bit 1.
  const Bytes packed =
      bits("0000000000000010 " + T_OK + "100000010 0 001100100 1 0 001110100 1" + "0000 0010" + "0" + "1" + "1");
  Bytes out;
  // The stream is only valid for a stated size of 5, which covers the literal plus the following
  // match and literal.
  const lzh::DecodeResult r = decodeBytes(Method::lh5, packed, 5, out);
  ASSERT_EQ(r.result, Result::ok);
  EXPECT_EQ(std::string(out.begin(), out.end()), "x   x");
}

// Refuse turns down every write, so the first flush of output must surface as io_error, not as ok
// or bad_data.
TEST(Decode, SinkFailureIsAnIoError) {
  class Refuse : public lzh::ByteSink {
  public:
    bool write(const std::uint8_t *, std::size_t) override { return false; }
  } sink;
  MemSource src(LH5_A10);
  // The packed size given equals the full stream and the original size is 10, so the only failure
  // possible is the sink.
  EXPECT_EQ(lzh::decode(Method::lh5, src, LH5_A10.size(), 10, sink).result, Result::io_error);
}

// Bytes after the stream stand in for a following member; the decoder is given the true packed
// size and must leave the source at or before it.
TEST(Decode, NeverReadsPastThePackedSize) {
  Bytes packed = LH5_A10;
  packed.insert(packed.end(), 100, 0xAB);  // the next member's bytes
  MemSource src(packed);
  MemSink sink;
  const lzh::DecodeResult r = lzh::decode(Method::lh5, src, LH5_A10.size(), 10, sink);
  EXPECT_EQ(r.result, Result::ok);
  EXPECT_LE(src.position(), LH5_A10.size());
}

// The stream holds ten bytes, but a stated size of 4 stops the decoder partway through its copy,
// and it still reports ok.
TEST(Decode, StopsAtTheOriginalSizeInsideAMatch) {
  Bytes out;
  const lzh::DecodeResult r = decodeBytes(Method::lh5, LH5_A10, 4, out);
  EXPECT_EQ(r.result, Result::ok);
  EXPECT_EQ(std::string(out.begin(), out.end()), "aaaa");
}

}  // namespace
