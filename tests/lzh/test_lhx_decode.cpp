// -lhx-: the -lh7- block format over a 512 KiB window with 20 offset symbols.
// Hand-placed streams reach every distance up to the whole window, across the
// output window's flushes, and decode as the byte model says; lhasa, which
// reads -lhx-, extracts the same bytes from the same streams. A P count past
// 20 is refused, as lhasa refuses it.
#include "codec_test_util.h"
#include "token_stream.h"

#include "files.h"
#include "process.h"
#include "tempdir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

using namespace lzhtest;
using lzh::Method;
using lzh::Result;

namespace {

// The tokens in as many blocks as the 16-bit code count needs.
Bytes lhxStream(const std::vector<Token> &tokens, unsigned np = 0) {
  BlockWriter w(Method::lhx, np);
  for (std::size_t at = 0; at < tokens.size(); at += lzh::MAX_BLOCK_CODES) {
    const std::size_t end = std::min(tokens.size(), at + lzh::MAX_BLOCK_CODES);
    w.block(std::vector<Token>(tokens.begin() + static_cast<std::ptrdiff_t>(at),
                               tokens.begin() + static_cast<std::ptrdiff_t>(end)));
  }
  return w.out.bytes();
}

// `span` random literals, then matches that reach back exactly `span`, one
// byte less, and short distances over the far bytes.
std::vector<Token> farMatches(std::uint32_t span) {
  std::vector<Token> t = literals(randomBytes(span, span));
  for (Token m : {match(256, span), match(3, span - 1), match(40, 1), match(17, 70000 < span ? 70000 : 5)})
    t.push_back(m);
  return t;
}

struct Far {
  const char *name;
  std::uint32_t span;
};

class LhxDistances : public testing::TestWithParam<Far> {};

TEST_P(LhxDistances, DecodesAsTheModelSays) {
  const std::vector<Token> tokens = farMatches(GetParam().span);
  const Bytes want = model(tokens);
  const Bytes packed = lhxStream(tokens);
  for (std::size_t step : {SIZE_MAX, std::size_t{4093}}) {
    Bytes out;
    const lzh::DecodeResult r = decodeBytes(Method::lhx, packed, want.size(), out, step);
    ASSERT_EQ(r.result, Result::ok) << lzh::resultText(r.result);
    ASSERT_EQ(out.size(), want.size());
    const auto wrong = std::mismatch(out.begin(), out.end(), want.begin()).first;
    ASSERT_EQ(wrong, out.end()) << "first wrong byte at " << (wrong - out.begin());
    EXPECT_EQ(r.crc, crcOf(want));
  }
}

INSTANTIATE_TEST_SUITE_P(Lhx, LhxDistances,
                         testing::Values(Far{"within_64k", 60000}, Far{"just_past_64k", 65537},
                                         Far{"past_one_output_chunk", 300000}, Far{"the_whole_window", 524288}),
                         [](const auto &test) { return std::string(test.param.name); });

TEST(LhxDecode, BeforeTheStartReadsSpacesAcrossTheWholeWindow) {
  const std::vector<Token> tokens = {lit('a'), match(30, 524288), lit('b'), match(5, 2)};
  const Bytes want = model(tokens);
  ASSERT_EQ(want[1], 0x20);
  Bytes out;
  const lzh::DecodeResult r = decodeBytes(Method::lhx, lhxStream(tokens), want.size(), out);
  ASSERT_EQ(r.result, Result::ok) << lzh::resultText(r.result);
  EXPECT_EQ(out, want);
}

TEST(LhxDecode, OffsetCountPastTwentyIsBadData) {
  const std::vector<Token> tokens = {lit('a'), lit('b'), match(3, 2)};
  Bytes out;
  EXPECT_EQ(decodeBytes(Method::lhx, lhxStream(tokens, 21), 5, out).result, Result::bad_data);
  EXPECT_EQ(decodeBytes(Method::lhx, lhxStream(tokens, 20), 5, out).result, Result::ok);
}

TEST(LhxDecode, OtherMethodsStillStopAtTheirOffsetCount) {
  // The wide offset alphabet is -lhx-'s alone: -lh7- keeps refusing 18.
  const std::vector<Token> tokens = {lit('a'), lit('b'), match(3, 2)};
  BlockWriter w(Method::lh7, 18);
  w.block(tokens);
  Bytes out;
  EXPECT_EQ(decodeBytes(Method::lh7, w.out.bytes(), 5, out).result, Result::bad_data);
}

TEST(LhxDecode, LhasaExtractsTheSameBytes) {
  if (!orvotest::haveProgram("lhasa")) GTEST_SKIP() << "lhasa is not installed";
  orvotest::TempDir d;
  const std::vector<Token> tokens = farMatches(524288);
  const Bytes want = model(tokens);
  const Bytes packed = lhxStream(tokens);
  const Bytes archive = levelZeroArchive(Method::lhx, packed, static_cast<std::uint32_t>(want.size()), crcOf(want));
  const std::string path = (d / "x.lzh").string();
  orvotest::writeFile(path, std::string(archive.begin(), archive.end()));
  const orvotest::RunResult r = orvotest::run({"lhasa", "-pq", path});
  ASSERT_EQ(r.status, 0) << r.err;
  const Bytes theirs(r.out.begin(), r.out.end());
  ASSERT_EQ(theirs.size(), want.size()) << r.err;
  const auto wrong = std::mismatch(want.begin(), want.end(), theirs.begin()).first;
  EXPECT_TRUE(wrong == want.end()) << "lhasa reads another byte at " << (wrong - want.begin());

  Bytes ours;
  ASSERT_EQ(decodeBytes(Method::lhx, packed, want.size(), ours).result, Result::ok);
  EXPECT_EQ(ours, want);
}

}  // namespace
