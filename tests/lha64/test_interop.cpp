// Interoperability: archives written by lha64 for every method and header
// level are extracted byte for byte by three independent readers (lhasa,
// 7-Zip, libarchive's bsdtar) and by lha64 itself; archives written by jlha
// (committed fixtures, and fresh ones when jlha is installed) are extracted
// by lha64.
//
// Known reader limitation, checked rather than hidden: lhasa 0.3.1 takes
// every stored name as Latin-1, so the UTF-8 name "日本語.txt" comes out as
// its bytes re-encoded from Latin-1 (mojibake). The test expects exactly that
// transformation for lhasa, which still proves the name bytes are stored
// as UTF-8.
#include "lha64_test_util.h"

#include <gtest/gtest.h>

using namespace lha64test;

namespace {

void makeTree(const fs::path &root) {
  writeFile(root / "empty.txt", "");
  std::string text;
  for (int i = 0; i < 4000; ++i) text += "Line " + std::to_string(i % 97) + ": the quick brown fox\n";
  writeFile(root / "text.txt", text);
  std::string bin;
  std::uint32_t x = 99;
  for (int i = 0; i < 150000; ++i) {
    x = x * 1664525u + 1013904223u;
    bin.push_back(static_cast<char>(i % 7 == 0 ? x >> 24 : (i / 3) & 0xFF));
  }
  writeFile(root / "data.bin", bin);
  std::string noise;
  for (int i = 0; i < 9000; ++i) {
    x = x * 1664525u + 1013904223u;
    noise.push_back(static_cast<char>(x >> 24));
  }
  writeFile(root / "noise.bin", noise);
  writeFile(root / "nested/deeper/deepest/leaf.txt", "leaf\n");
  writeFile(root / "nested/with blank name.txt", "blank\n");
  writeFile(root / "nested/quote\"and$dollar.txt", "quote\n");
  writeFile(root / "日本語.txt", "japanese\n");
  writeFile(root / "フォルダ/ソ表.txt", "shift-jis trap characters in UTF-8\n");
  fs::create_directories(root / "empty folder");
}

struct Combo {
  const char *method;
  const char *level;
};

class Interop : public ::testing::TestWithParam<Combo> {};

TEST_P(Interop, ExtractedByteIdenticallyByEveryReader) {
  TempDir d;
  fs::path src = d / "src";
  makeTree(src);
  const auto expected = snapshot(src);
  std::string arc = (d / "t.lzh").string();
  Proc add =
      runIn(src.string(),
            {"sh", "-c", "'" + lha64() + "' -a " + GetParam().method + " " + GetParam().level + " '" + arc + "' *"});
  ASSERT_EQ(add.status, 0) << add.err;

  for (const std::string &reader : everyReader()) {
    SCOPED_TRACE(reader);
    if (!haveProgram(reader == "lha64" ? lha64() : reader)) {
      ADD_FAILURE() << reader << " is not installed (scripts/install-deps.sh installs it)";
      continue;
    }
    const fs::path out = d / ("out-" + reader);
    Proc x = extractWith(reader, arc, out);
    EXPECT_EQ(x.status, 0) << x.all();
    auto got = snapshot(out);
    EXPECT_EQ(got, expected);
  }
  // Every reader's own test command agrees the CRCs hold.
  Proc t = runIn(d.str(), {"7zz", "t", arc});
  EXPECT_EQ(t.status, 0) << t.out;
  Proc lt = runIn(d.str(), {"lhasa", "t", arc});
  EXPECT_EQ(lt.status, 0) << lt.all();
  EXPECT_EQ(lha(d.str(), {"-t", arc}).status, 0);
}

INSTANTIATE_TEST_SUITE_P(MethodsAndLevels, Interop,
                         ::testing::Values(Combo{"-o5", "-0"}, Combo{"-o5", "-1"}, Combo{"-o5", "-2"},
                                           Combo{"-o6", "-0"}, Combo{"-o6", "-1"}, Combo{"-o6", "-2"},
                                           Combo{"-o7", "-0"}, Combo{"-o7", "-1"}, Combo{"-o7", "-2"}),
                         [](const auto &test) {
                           return std::string(test.param.method + 1) + "_level" + (test.param.level + 1);
                         });

// A file longer than the codec's chunk (1 MiB) is coded in chunks on two
// threads whose bit strings are joined mid-byte: every reader must read the
// joined stream, and the archive must be the one a single thread writes.
class ChunkedInterop : public ::testing::TestWithParam<const char *> {};

TEST_P(ChunkedInterop, MultiChunkMemberExtractedByEveryReader) {
  TempDir d;
  std::string content;
  std::uint32_t x = 7;
  for (int i = 0; content.size() < (2u << 20) + 12345; ++i) {
    x = x * 1664525u + 1013904223u;
    if (i % 50 == 0) content.append(4000, static_cast<char>(x >> 24));  // a run that crosses chunk edges
    content += "row " + std::to_string(x % 5000) + (x % 3 ? " of the chunked member\n" : "\t");
  }
  writeFile(d / "src/big.txt", content);
  const std::string one = (d / "one.lzh").string(), two = (d / "two.lzh").string();
  setenv("LHA64_THREADS", "1", 1);
  Proc a1 = lha((d / "src").string(), {"-a", GetParam(), one, "big.txt"});
  setenv("LHA64_THREADS", "2", 1);
  Proc a2 = lha((d / "src").string(), {"-a", GetParam(), two, "big.txt"});
  unsetenv("LHA64_THREADS");
  ASSERT_EQ(a1.status, 0) << a1.err;
  ASSERT_EQ(a2.status, 0) << a2.err;
  EXPECT_EQ(readFile(one), readFile(two));
  for (const std::string &reader : independentReaders()) {
    SCOPED_TRACE(reader);
    if (!haveProgram(reader)) {
      ADD_FAILURE() << reader << " is not installed (scripts/install-deps.sh installs it)";
      continue;
    }
    const fs::path out = d / ("out-" + reader);
    Proc x2 = extractWith(reader, two, out);
    EXPECT_EQ(x2.status, 0) << x2.all();
    EXPECT_TRUE(readFile(out / "big.txt") == content) << reader << " extracted different bytes";
  }
}

INSTANTIATE_TEST_SUITE_P(Methods, ChunkedInterop, ::testing::Values("-o5", "-o6", "-o7"),
                         [](const auto &test) { return std::string(test.param + 1); });

// Archives written by jlha, committed once under data/jlha (jlha 'aLoM'
// forms, L the header level, M the method), extract identically.
class JlhaFixture : public ::testing::TestWithParam<std::string> {};

TEST_P(JlhaFixture, CommittedArchiveExtractsIdentically) {
  TempDir d;
  std::string data = LHA64_TEST_DATA "/jlha";
  Proc x = lha(d.str(), {"-x", "-w=" + d.str() + "/out", data + "/" + GetParam()});
  ASSERT_EQ(x.status, 0) << x.all();
  EXPECT_EQ(snapshot(d / "out"), snapshot(data + "/tree"));
  EXPECT_EQ(lha(d.str(), {"-t", data + "/" + GetParam()}).status, 0);
}

INSTANTIATE_TEST_SUITE_P(Fixtures, JlhaFixture,
                         ::testing::Values("jlha-lh5-level0.lzh", "jlha-lh5-level1.lzh", "jlha-lh5-level2.lzh",
                                           "jlha-lh6-level0.lzh", "jlha-lh6-level1.lzh", "jlha-lh6-level2.lzh",
                                           "jlha-lh7-level0.lzh", "jlha-lh7-level1.lzh", "jlha-lh7-level2.lzh"),
                         [](const auto &test) {
                           std::string s = test.param.substr(5, 10);
                           for (char &c : s)
                             if (c == '-') c = '_';
                           return s;
                         });

// The same with archives jlha writes now, from a larger tree. jlha (Java)
// turns non-ASCII file names into "?" here, so the tree is ASCII.
TEST(JlhaFresh, ArchivesWrittenByJlhaNowExtractIdentically) {
  if (!haveProgram("jlha")) GTEST_SKIP() << "jlha not installed";
  TempDir d;
  fs::path src = d / "src";
  std::string text;
  for (int i = 0; i < 30000; ++i) text += std::to_string(i * 31 % 1009) + (i % 13 ? " " : "\n");
  writeFile(src / "big.txt", text);
  writeFile(src / "a dir/b.txt", "b\n");
  writeFile(src / "empty", "");
  const auto expected = snapshot(src);
  for (const char *form : {"a0o5", "a1o6", "a2o7"}) {
    SCOPED_TRACE(form);
    std::string arc = (d / (std::string(form) + ".lzh")).string();
    Proc j = runIn(src.string(), {"jlha", std::string(form) + "q", arc, "big.txt", "a dir", "empty"});
    ASSERT_EQ(j.status, 0) << j.all();
    fs::path out = d / (std::string("out-") + form);
    Proc x = lha(d.str(), {"-x", "-w=" + out.string(), arc});
    ASSERT_EQ(x.status, 0) << x.all();
    EXPECT_EQ(snapshot(out), expected);
  }
}

}  // namespace
