// Encoder round trips: every written method and level over a table of
// inputs (sizes at the edges of windows and blocks, runs, random data,
// text), checked for exact output, matching CRCs, determinism, the packed
// limit, and object reuse.
#include "codec_test_util.h"

#include <gtest/gtest.h>

#include <functional>

using namespace lzhtest;

namespace {

// Inputs are made on demand: each test process (one per case under ctest)
// builds only the one it needs.
struct Input {
  std::string name;
  // Called only when a test needs the bytes; the name becomes part of the generated test name.
  std::function<Bytes()> make;
};

// Cycles the letters from 'A' with the given period, so period 3 gives "ABCABC..." and every match
// lies at a distance of 3.
Bytes runsOfPeriod(std::size_t n, std::size_t period) {
  Bytes b(n);
  for (std::size_t i = 0; i < n; ++i) b[i] = static_cast<std::uint8_t>('A' + i % period);
  return b;
}

// A random block followed by its own first 600 bytes, so the best match
// sits at exactly the block's length back.
Bytes repeatAt(std::size_t distance) {
  // The seed depends on the length, so each of the nine repeat inputs gets different random bytes;
  // the whole input is distance + 600 bytes.
  Bytes b = randomBytes(distance, static_cast<std::uint32_t>(distance + 3));
  b.insert(b.end(), b.begin(), b.begin() + 600);
  return b;
}

std::vector<Input> inputs() {
  std::vector<Input> v;
  v.push_back({"empty", [] { return Bytes{}; }});
  v.push_back({"one_byte", [] { return Bytes{0x42}; }});
  v.push_back({"two_equal", [] { return Bytes{7, 7}; }});
  v.push_back({"three_bytes", [] { return Bytes{1, 2, 3}; }});
  v.push_back({"all_byte_values", [] {
                 Bytes all(256);
                 for (int i = 0; i < 256; ++i) all[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(i);
                 return all;
               }});
  // Each of the three sizes is taken one byte short, exact and one byte long, giving nine inputs.
  // For d = -1 the cast yields SIZE_MAX, and 8192 + SIZE_MAX wraps to 8191, the length behind the
  // name "repeat_at_8192_minus1".
  for (std::size_t w : {8192u, 32768u, 65536u})
    for (int d : {-1, 0, 1})
      v.push_back({"repeat_at_" + std::to_string(w) +
                       (d < 0   ? "_minus1"
                        : d > 0 ? "_plus1"
                                : ""),
                   [w, d] { return repeatAt(w + static_cast<std::size_t>(d)); }});
  // 3 << 20 bytes is 3 MiB of zeros.
  v.push_back({"zeros_3MiB", [] { return Bytes(3 << 20, 0); }});
  for (std::size_t p : {2u, 3u, 7u, 9u})
    v.push_back({"period_" + std::to_string(p), [p] { return runsOfPeriod(100000, p); }});
  v.push_back({"random_1MiB", [] { return randomBytes(1 << 20, 1); }});
  v.push_back({"text_2500k", [] { return textBytes(2500000, 2); }});  // several buffer slides
  // 300000 bytes of text, 200000 random bytes and a run of 70000 0xFF bytes, 570000 in all, so one
  // member passes from compressible to incompressible to run data.
  v.push_back({"mixed", [] {
                 Bytes mixed = textBytes(300000, 5);
                 Bytes rnd = randomBytes(200000, 6);
                 mixed.insert(mixed.end(), rnd.begin(), rnd.end());
                 mixed.insert(mixed.end(), 70000, 0xFF);
                 return mixed;
               }});
  return v;
}

const std::vector<Input> &allInputs() {
  // Built once per process on the first call; only the names and lambdas are stored here, not the
  // data.
  static const std::vector<Input> v = inputs();
  return v;
}

struct Case {
  lzh::Method method;
  int level;
  // An index into allInputs(), so the parameter stays small and the bytes are built inside the
  // test.
  std::size_t input;
};

// Three methods times six levels times the 22 inputs, plus each input once with lh0 at level 0: 3
// × 6 × 22 + 22 = 418 cases.
std::vector<Case> cases() {
  std::vector<Case> c;
  for (lzh::Method m : {lzh::Method::lh5, lzh::Method::lh6, lzh::Method::lh7})
    for (int level : {0, 1, 4, 5, 7, 9})
      for (std::size_t i = 0; i < allInputs().size(); ++i) c.push_back({m, level, i});
  for (std::size_t i = 0; i < allInputs().size(); ++i) c.push_back({lzh::Method::lh0, 0, i});
  return c;
}

class RoundTrip : public ::testing::TestWithParam<Case> {};

TEST_P(RoundTrip, DecodesToInput) {
  const Case &c = GetParam();
  const Bytes in = allInputs()[c.input].make();
  Bytes packed;
  // The encoder's own counters must agree with what was actually written and with a CRC computed
  // separately over the input.
  const lzh::EncodeResult e = encodeBytes(c.method, in, packed, c.level);
  ASSERT_EQ(e.result, lzh::Result::ok);
  EXPECT_EQ(e.original, in.size());
  EXPECT_EQ(e.packed, packed.size());
  EXPECT_EQ(e.crc, crcOf(in));
  Bytes out;
  // Decodes to the known original size, passing 1000 as decodeBytes' step argument.
  const lzh::DecodeResult d = decodeBytes(c.method, packed, in.size(), out, 1000);
  ASSERT_EQ(d.result, lzh::Result::ok) << lzh::resultText(d.result);
  EXPECT_EQ(d.written, in.size());
  // The decoder's CRC of its output must equal the encoder's CRC of its input.
  EXPECT_EQ(d.crc, e.crc);
  ASSERT_TRUE(out == in);
  // Determinism: a second encode writes the same bytes.
  Bytes again;
  // The result of this second encode is not checked; only its bytes are compared with the first.
  encodeBytes(c.method, in, again, c.level);
  EXPECT_TRUE(again == packed);
}

INSTANTIATE_TEST_SUITE_P(MethodsLevelsInputs, RoundTrip, ::testing::ValuesIn(cases()), [](const auto &test) {
  const Case &c = test.param;
  std::string tag(lzh::methodTag(c.method));
  // For a tag written like "-lh5-", substr(1, 3) keeps "lh5", giving names such as
  // lh5_level4_period_7.
  return tag.substr(1, 3) + "_level" + std::to_string(c.level) + "_" + allInputs()[c.input].name;
});

TEST(Encode, CompressesTextAndRepeats) {
  const Bytes text = textBytes(200000, 9);
  Bytes packed;
  encodeBytes(lzh::Method::lh7, text, packed);
  // 200000 bytes of text must pack to under 66666 bytes.
  EXPECT_LT(packed.size(), text.size() / 3);
  const Bytes zeros(1 << 20, 0);
  encodeBytes(lzh::Method::lh5, zeros, packed);
  // 1 MiB of zeros must pack to under 2000 bytes with lh5.
  EXPECT_LT(packed.size(), 2000u);
}

TEST(Encode, HigherLevelsPackTighter) {
  Bytes text = textBytes(400000, 31);
  const Bytes rnd = randomBytes(20000, 32);
  text.insert(text.end(), rnd.begin(), rnd.end());
  std::size_t sizes[10];
  for (int level = 0; level <= 9; ++level) {
    Bytes packed;
    ASSERT_EQ(encodeBytes(lzh::Method::lh7, text, packed, level).result, lzh::Result::ok);
    sizes[level] = packed.size();
  }
  EXPECT_LT(sizes[1], sizes[0]) << "a deeper search beats the default";
  EXPECT_LE(sizes[4], sizes[1]);
  EXPECT_LT(sizes[7], sizes[0]);
  EXPECT_LE(sizes[9], sizes[7]);
  // sizes[0] / 50 is 2% of the level-0 size.
  EXPECT_LT(sizes[9], sizes[0] - sizes[0] / 50) << "price-based parsing gains at least 2% here";
  // Out-of-range levels are clamped, not rejected.
  Bytes hi, lo, nine, zero;
  // Only the 20000 random bytes are used here; levels 42 and -3 must give the same bytes as 9 and
  // 0.
  encodeBytes(lzh::Method::lh5, rnd, hi, 42);
  encodeBytes(lzh::Method::lh5, rnd, nine, 9);
  encodeBytes(lzh::Method::lh5, rnd, lo, -3);
  encodeBytes(lzh::Method::lh5, rnd, zero, 0);
  EXPECT_TRUE(hi == nine);
  EXPECT_TRUE(lo == zero);
}

TEST(Encode, PackedLimitStopsWithTooBig) {
  const Bytes rnd = randomBytes(300000, 8);
  MemSource src(rnd);
  MemSink sink;
  lzh::EncodeOptions opt;
  // One byte below the input size: 300000 random bytes are not expected to pack that small, so lh7
  // runs into the limit.
  opt.packedLimit = rnd.size() - 1;
  const lzh::EncodeResult r = lzh::encode(lzh::Method::lh7, src, sink, opt);
  EXPECT_EQ(r.result, lzh::Result::too_big);
  // Even when encoding fails, the sink must not hold more than the limit.
  EXPECT_LE(sink.bytes.size(), opt.packedLimit);
  MemSource src0(rnd);
  MemSink sink0;
  // lh0 stores the input unchanged, so its packed size equals the input size and exceeds a limit
  // one below it.
  EXPECT_EQ(lzh::encode(lzh::Method::lh0, src0, sink0, opt).result, lzh::Result::too_big);
}

TEST(Encode, UnsupportedMethods) {
  const Bytes in = toBytes("abc");
  for (lzh::Method m : {lzh::Method::lh1, lzh::Method::lh4, lzh::Method::lzs, lzh::Method::lz5, lzh::Method::lhd}) {
    Bytes out;
    EXPECT_EQ(encodeBytes(m, in, out).result, lzh::Result::unsupported);
  }
}

TEST(Encode, ReusedObjectsGiveTheSameBytes) {
  // One Encoder/Decoder pair across many members of different sizes must
  // carry nothing from one member to the next.
  lzh::Encoder enc;
  lzh::Decoder dec;
  const Bytes big = textBytes(400000, 12);
  for (int round = 0; round < 2; ++round) {
    // Sizes go from large to tiny, to empty and back up, over two rounds, so state left by one
    // member would show in the next; each result is compared with a fresh encodeBytes output.
    for (std::size_t n : {400000u, 10u, 0u, 70000u, 1u}) {
      SCOPED_TRACE(round);
      // The first n bytes of the same text, so the small members share content with the large one.
      const Bytes in(big.begin(), big.begin() + static_cast<std::ptrdiff_t>(n));
      Bytes fresh;
      encodeBytes(lzh::Method::lh6, in, fresh, 4);
      MemSource src(in);
      MemSink sink;
      lzh::EncodeOptions opt;
      opt.level = 4;
      ASSERT_EQ(enc.encode(lzh::Method::lh6, src, sink, opt).result, lzh::Result::ok);
      EXPECT_TRUE(sink.bytes == fresh) << "size " << n;
      MemSource psrc(sink.bytes);
      MemSink out;
      // Decoding is given both the packed size and the original size n.
      ASSERT_EQ(dec.decode(lzh::Method::lh6, psrc, sink.bytes.size(), n, out).result, lzh::Result::ok);
      EXPECT_TRUE(out.bytes == in);
    }
  }
}

TEST(Encode, SourceErrorIsReported) {
  class FailingSource : public lzh::ByteSource {
  public:
    // Hands out 'x' bytes in chunks of at most 4096 until at least 100000 are served; with
    // full-size reads that takes 25 reads and 102400 bytes, after which read returns 0.
    std::size_t read(std::uint8_t *buf, std::size_t n) override {
      if (served_ >= 100000) return 0;
      n = std::min<std::size_t>(n, 4096);
      std::fill_n(buf, n, 'x');
      served_ += n;
      return n;
    }
    // Reports failure once the limit is reached, so the end of input comes with a read error
    // rather than as a normal end.
    bool failed() const override { return served_ >= 100000; }

  private:
    std::size_t served_ = 0;
  } src;
  MemSink sink;
  // The encoder must check failed() after a short read and return io_error instead of ok.
  EXPECT_EQ(lzh::encode(lzh::Method::lh5, src, sink).result, lzh::Result::io_error);
}

}  // namespace
