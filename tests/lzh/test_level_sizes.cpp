// More effort never packs larger: for every method the packed size is
// non-increasing from level 0 to 9, on the test data's text sample and its
// executable sample (256 KiB from inside an lha64 build: machine code,
// tables and strings). Sizes only; the time each level takes is the
// bench's business.
#include "codec_test_util.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>

using namespace lzhtest;

namespace {

Bytes readFile(const std::string &path) {
  std::ifstream f(path, std::ios::binary);
  return Bytes((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
}

struct Sample {
  const char *name;
  Bytes (*load)();
};

Bytes textSample() { return readFile(std::string(ORVO_TEST_DATA) + "/interop.txt"); }
Bytes executableSample() { return readFile(std::string(ORVO_TEST_DATA) + "/executable.bin"); }

struct Case {
  lzh::Method method;
  Sample sample;
};

class LevelSizes : public testing::TestWithParam<Case> {};

TEST_P(LevelSizes, NeverGrowWithTheLevel) {
  const Bytes in = GetParam().sample.load();
  ASSERT_GT(in.size(), 50000u) << "sample missing";
  std::size_t previous = SIZE_MAX;
  for (int level = 0; level <= lzh::MAX_LEVEL; ++level) {
    Bytes packed;
    ASSERT_EQ(encodeBytes(GetParam().method, in, packed, level).result, lzh::Result::ok);
    EXPECT_LE(packed.size(), previous) << "level " << level << " packs larger than level " << level - 1;
    previous = packed.size();
  }
}

std::vector<Case> cases() {
  std::vector<Case> c;
  for (lzh::Method m : {lzh::Method::lh5, lzh::Method::lh6, lzh::Method::lh7})
    for (Sample s : {Sample{"text", textSample}, Sample{"executable", executableSample}}) c.push_back({m, s});
  return c;
}

INSTANTIATE_TEST_SUITE_P(MethodsSamples, LevelSizes, testing::ValuesIn(cases()), [](const auto &test) {
  return std::string(lzh::methodTag(test.param.method)).substr(1, 3) + "_" + test.param.sample.name;
});

}  // namespace
