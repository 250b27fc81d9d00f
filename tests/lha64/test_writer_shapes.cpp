// Archives lha64 writes from degenerate files (empty, one or a few bytes,
// one or two symbols at the window edges, runs, data that only fills whole
// blocks) are extracted byte for byte by lhasa, 7-Zip and bsdtar, for every
// method at several compression levels. All files go into one archive per
// method and level, and each reader extracts it once.
#include "lha64_test_util.h"

#include <gtest/gtest.h>

#include <random>

using namespace lha64test;

namespace {

std::string repeated(std::size_t n, const std::string &pattern) {
  std::string s;
  s.reserve(n + pattern.size());
  while (s.size() < n) s += pattern;
  s.resize(n);
  return s;
}

std::string randomText(std::size_t n, std::uint32_t seed, unsigned symbols) {
  std::mt19937 rng(seed);
  std::string s(n, ' ');
  for (char &c : s) c = static_cast<char>(symbols >= 256 ? rng() : 'a' + rng() % symbols);
  return s;
}

void makeFiles(const fs::path &root) {
  writeFile(root / "empty", "");
  writeFile(root / "one-byte", "A");
  writeFile(root / "two-equal", "AA");
  writeFile(root / "three-equal", "AAA");
  writeFile(root / "run-then-other", repeated(70000, "A") + "B");
  for (std::size_t edge : {8192u, 32768u, 65536u})
    for (int delta : {-1, 0, 1}) {
      const std::size_t n = edge + static_cast<std::size_t>(static_cast<long>(delta));
      const std::string at = std::to_string(n);
      writeFile(root / ("one-symbol-" + at), repeated(n, "A"));
      writeFile(root / ("two-symbols-" + at), randomText(n, static_cast<std::uint32_t>(n), 2));
    }
  for (std::size_t n : {65535u, 65536u, 65537u})
    writeFile(root / ("random-" + std::to_string(n)), randomText(n, static_cast<std::uint32_t>(n), 256));
  std::string words;
  std::mt19937 rng(5);
  while (words.size() < 200000) words += std::to_string(rng() % 3000) + (rng() % 9 ? " " : "\n");
  writeFile(root / "text", words);
}

struct Combo {
  const char *method;
  const char *level;
};

class WriterShapes : public ::testing::TestWithParam<Combo> {};

TEST_P(WriterShapes, EveryReaderExtractsEveryFileByteForByte) {
  TempDir d;
  const fs::path src = d / "src";
  makeFiles(src);
  const auto expected = snapshot(src);
  const std::string arc = (d / "t.lzh").string();
  std::vector<std::string> add = {"-a", GetParam().method, GetParam().level, arc};
  for (const auto &[name, content] : expected) add.push_back(name);
  Proc a = lha(src.string(), add);
  ASSERT_EQ(a.status, 0) << a.err;

  for (const std::string &name : independentReaders()) {
    SCOPED_TRACE(name);
    const fs::path out = d / ("out-" + name);
    Proc x = extractWith(name, arc, out);
    EXPECT_EQ(x.status, 0) << x.all();
    const auto got = snapshot(out);
    for (const auto &[file, content] : expected) {
      auto it = got.find(file);
      EXPECT_TRUE(it != got.end() && it->second == content) << name << " did not give back " << file;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(MethodsLevels, WriterShapes,
                         ::testing::Values(Combo{"-o5", "-O0"}, Combo{"-o5", "-O5"}, Combo{"-o5", "-O9"},
                                           Combo{"-o6", "-O0"}, Combo{"-o6", "-O3"}, Combo{"-o6", "-O7"},
                                           Combo{"-o7", "-O0"}, Combo{"-o7", "-O5"}, Combo{"-o7", "-O9"}),
                         [](const auto &test) {
                           return std::string(test.param.method + 1) + "_level" + (test.param.level + 2);
                         });

}  // namespace
