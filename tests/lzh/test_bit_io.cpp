// The MSB-first bit writer and reader: random field sequences round-trip at
// every source piece size, and reading past the data is reported as
// truncation only when the padding bits are actually consumed.
#include "codec_test_util.h"
#include "lzh/bit_reader.h"
#include "lzh/bit_writer.h"

#include <gtest/gtest.h>

using namespace lzhtest;

namespace {

struct Field {
  std::uint32_t value;
  unsigned bits;
};

std::vector<Field> randomFields(std::size_t n, std::uint32_t seed) {
  std::mt19937 rng(seed);
  std::vector<Field> f(n);
  for (auto &x : f) {
    x.bits = 1 + rng() % 32;
    x.value = static_cast<std::uint32_t>(x.bits == 32 ? rng() : rng() & ((1u << x.bits) - 1));
  }
  return f;
}

Bytes writeFields(const std::vector<Field> &fields) {
  Bytes out(fields.size() * 4 + 16);
  lzh::BitWriter bw;
  bw.start(out.data());
  for (const auto &f : fields) bw.put(f.value, f.bits);
  bw.finish();
  out.resize(bw.stored());
  return out;
}

class BitRoundTrip : public ::testing::TestWithParam<std::size_t> {};

TEST_P(BitRoundTrip, FieldsReadBackAsWritten) {
  const auto fields = randomFields(20000, 7);
  const Bytes bytes = writeFields(fields);
  std::uint64_t totalBits = 0;
  for (const auto &f : fields) totalBits += f.bits;
  ASSERT_EQ(bytes.size(), (totalBits + 7) / 8);

  MemSource src(bytes, GetParam());
  lzh::BitReader br;
  br.reset(&src, bytes.size());
  for (std::size_t i = 0; i < fields.size(); ++i) {
    // Alternate the general reader and the fast refill path.
    std::uint32_t v;
    if (fields[i].bits <= 24 && br.canFast()) {
      br.refillFast();
      v = br.peek(fields[i].bits);
      br.consume(fields[i].bits);
    } else {
      v = br.getBits(fields[i].bits);
    }
    ASSERT_EQ(v, fields[i].value) << "field " << i;
  }
  EXPECT_FALSE(br.truncated());
  // The padding bits of the last byte are still readable without truncation.
  const unsigned pad = static_cast<unsigned>(bytes.size() * 8 - totalBits);
  if (pad) {
    EXPECT_EQ(br.getBits(pad), 0u);
  }
  EXPECT_FALSE(br.truncated());
  br.getBits(1);
  EXPECT_TRUE(br.truncated());
}

INSTANTIATE_TEST_SUITE_P(PieceSizes, BitRoundTrip, ::testing::Values(1, 3, 8, 17, 4096, SIZE_MAX),
                         [](const auto &test) {
                           return test.param == SIZE_MAX ? std::string("whole") : "by" + std::to_string(test.param);
                         });

TEST(BitReader, ReadsOnlyThePackedSize) {
  const Bytes bytes = randomBytes(1000, 3);
  MemSource src(bytes);
  lzh::BitReader br;
  br.reset(&src, 10);
  for (int i = 0; i < 10; ++i) EXPECT_EQ(br.getBits(8), bytes[static_cast<std::size_t>(i)]);
  EXPECT_FALSE(br.truncated());
  EXPECT_EQ(br.getBits(8), 0u);  // zeros past the end ...
  EXPECT_TRUE(br.truncated());   // ... reported as truncation
  EXPECT_EQ(src.position(), 10u);
}

}  // namespace
