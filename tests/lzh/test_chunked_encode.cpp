// A member longer than one chunk is coded in chunks that threads share. The
// stream must not depend on the thread count, and it must decode to the
// input, for sizes around the chunk edges (one short of a chunk, exactly one,
// one over, several plus an odd tail) and for each parser family.
#include "codec_test_util.h"
#include "lzh/encode_chunk.h"

#include <gtest/gtest.h>

using namespace lzhtest;

namespace {

constexpr std::size_t CHUNK = lzh::CHUNK_SIZE;

struct Case {
  const char *name;
  lzh::Method method;
  int level;
  std::size_t size;
  std::size_t readStep;  // the source serves at most this many bytes per read
};

// Text with a stretch of noise, and the text again further on, so matches
// reach back across the chunk edges at every distance.
Bytes input(std::size_t n) {
  Bytes b = textBytes(n / 2, 7);
  const Bytes noise = randomBytes(n / 8, 8);
  b.insert(b.end(), noise.begin(), noise.end());
  const Bytes head = b;
  while (b.size() < n)
    b.insert(b.end(), head.begin(), head.begin() + static_cast<std::ptrdiff_t>(std::min(head.size(), n - b.size())));
  return b;
}

Bytes encodeOn(unsigned threads, const Case &c, const Bytes &in, lzh::EncodeResult &r) {
  MemSource src(in, c.readStep);
  MemSink sink;
  lzh::EncodeOptions opt;
  opt.level = c.level;
  opt.threads = threads;
  r = lzh::encode(c.method, src, sink, opt);
  return std::move(sink.bytes);
}

class ChunkedEncode : public ::testing::TestWithParam<Case> {};

TEST_P(ChunkedEncode, SameStreamOnOneTwoAndFourThreadsAndItDecodes) {
  const Case &c = GetParam();
  const Bytes in = input(c.size);
  lzh::EncodeResult one;
  const Bytes packed = encodeOn(1, c, in, one);
  ASSERT_EQ(one.result, lzh::Result::ok);
  EXPECT_EQ(one.original, in.size());
  EXPECT_EQ(one.packed, packed.size());
  EXPECT_EQ(one.crc, crcOf(in));
  for (unsigned threads : {2u, 4u}) {
    lzh::EncodeResult r;
    const Bytes again = encodeOn(threads, c, in, r);
    ASSERT_EQ(r.result, lzh::Result::ok) << threads << " threads";
    EXPECT_EQ(r.crc, one.crc);
    EXPECT_TRUE(again == packed) << threads << " threads wrote " << again.size() << " bytes, one thread "
                                 << packed.size();
  }
  Bytes out;
  const lzh::DecodeResult d = decodeBytes(c.method, packed, in.size(), out);
  ASSERT_EQ(d.result, lzh::Result::ok);
  EXPECT_EQ(d.crc, one.crc);
  EXPECT_TRUE(out == in);
}

const Case CASES[] = {
    {"lh7_default_chunk_less_1", lzh::Method::lh7, 0, CHUNK - 1, SIZE_MAX},
    {"lh7_default_one_chunk", lzh::Method::lh7, 0, CHUNK, SIZE_MAX},
    {"lh7_default_chunk_plus_1", lzh::Method::lh7, 0, CHUNK + 1, SIZE_MAX},
    {"lh7_default_3_chunks_and_odd", lzh::Method::lh7, 0, 3 * CHUNK + 4321, SIZE_MAX},
    {"lh6_default_3_chunks_and_odd", lzh::Method::lh6, 0, 3 * CHUNK + 77, SIZE_MAX},
    {"lh5_default_2_chunks_small_reads", lzh::Method::lh5, 0, 2 * CHUNK + 3, 65537},
    {"lh7_one_pass_trees_chunk_plus_1", lzh::Method::lh7, 2, CHUNK + 1, SIZE_MAX},
    {"lh6_trees_2_chunks_and_odd", lzh::Method::lh6, 6, 2 * CHUNK + 999, SIZE_MAX},
};

INSTANTIATE_TEST_SUITE_P(Sizes, ChunkedEncode, ::testing::ValuesIn(CASES),
                         [](const auto &test) { return std::string(test.param.name); });

// The packed limit holds however many chunks are in flight.
TEST(ChunkedEncodeLimit, TooBigOnAnyThreadCount) {
  const Bytes noise = randomBytes(3 * CHUNK, 31);
  for (unsigned threads : {1u, 2u, 4u}) {
    MemSource src(noise);
    MemSink sink;
    lzh::EncodeOptions opt;
    opt.threads = threads;
    opt.packedLimit = noise.size() - 1;
    EXPECT_EQ(lzh::encode(lzh::Method::lh7, src, sink, opt).result, lzh::Result::too_big) << threads << " threads";
  }
}

}  // namespace
