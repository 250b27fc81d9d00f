// Archives read from standard input ("-"): a pipe, read once without
// seeking. -x, -t, -vv, -l and -p give what they give for the same archive
// as a file; damage and a cut-off stream are reported as for a file; -a and
// -d refuse "-" with a clear message.
#include "lha64_test_util.h"

#include <gtest/gtest.h>

using namespace lha64test;

namespace {

// Runs lha64 with the file piped into its standard input through cat, so
// the tool sees a pipe it cannot seek.
Proc piped(const std::string &cwd, const std::string &file, const std::vector<std::string> &args) {
  std::string cmd = "cat '" + file + "' | '" + lha64() + "'";
  for (const std::string &a : args) cmd += " '" + a + "'";
  return runIn(cwd, {"sh", "-c", cmd});
}

void makeTree(const fs::path &root) {
  std::string text;
  for (int i = 0; i < 20000; ++i) text += "line " + std::to_string(i * 7 % 1009) + "\n";
  writeFile(root / "text.txt", text);
  std::string bin;
  std::uint32_t x = 3;
  for (int i = 0; i < 300000; ++i) {
    x = x * 1664525u + 1013904223u;
    bin.push_back(static_cast<char>(i % 5 ? x >> 24 : i & 0xFF));
  }
  writeFile(root / "data.bin", bin);
  writeFile(root / "empty.txt", "");
  writeFile(root / "dir/deeper/leaf.txt", "leaf\n");
  fs::create_directories(root / "empty folder");
  fs::create_symlink("dir/deeper/leaf.txt", root / "link");
}

struct Combo {
  const char *method;
  const char *level;
};

class Stream : public ::testing::TestWithParam<Combo> {};

TEST_P(Stream, ExtractTestListAndPrintFromAPipeAsFromAFile) {
  TempDir d;
  makeTree(d / "src");
  const std::string archive = (d / "a.lzh").string();
  Proc a = lha((d / "src").string(), {"-a", GetParam().method, GetParam().level, archive, "text.txt", "data.bin",
                                      "empty.txt", "dir", "empty folder", "link"});
  ASSERT_EQ(a.status, 0) << a.err;

  Proc x = piped(d.str(), archive, {"-x", "-w=" + (d / "out").string(), "-"});
  EXPECT_EQ(x.status, 0) << x.err;
  EXPECT_EQ(snapshot(d / "out"), snapshot(d / "src"));

  Proc t = piped(d.str(), archive, {"-t", "-"});
  EXPECT_EQ(t.status, 0) << t.err;
  EXPECT_NE(t.out.find("All entries tested OK"), std::string::npos);

  for (const char *list : {"-vv", "-l"}) {
    Proc fromPipe = piped(d.str(), archive, {list, "-"});
    Proc fromFile = lha(d.str(), {list, archive});
    EXPECT_EQ(fromPipe.status, 0) << fromPipe.err;
    EXPECT_EQ(fromPipe.out, fromFile.out) << list;
  }
  Proc json = piped(d.str(), archive, {"--json", "-vv", "-"});
  EXPECT_EQ(json.out, lha(d.str(), {"--json", "-vv", archive}).out);

  Proc p = piped(d.str(), archive, {"-p", "-", "data.bin", "text.txt"});
  EXPECT_EQ(p.status, 0) << p.err;
  EXPECT_TRUE(p.out == readFile(d / "src/text.txt") + readFile(d / "src/data.bin"));

  // A name selects the entry it names and everything below it.
  Proc some = piped(d.str(), archive, {"-x", "-w=" + (d / "some").string(), "-", "dir", "empty.txt", "nothing"});
  EXPECT_EQ(some.status, 1);
  EXPECT_NE(some.err.find("no entry \"nothing\" in standard input"), std::string::npos) << some.err;
  EXPECT_EQ(snapshot(d / "some"),
            (std::map<std::string, std::string>{
                {"dir", "d"}, {"dir/deeper", "d"}, {"dir/deeper/leaf.txt", "f:leaf\n"}, {"empty.txt", "f:"}}));
}

INSTANTIATE_TEST_SUITE_P(MethodsAndLevels, Stream,
                         ::testing::Values(Combo{"-o5", "-0"}, Combo{"-o6", "-1"}, Combo{"-o7", "-2"},
                                           Combo{"-o5", "-2"}),
                         [](const auto &test) {
                           return std::string(test.param.method + 1) + "_level" + (test.param.level + 1);
                         });

TEST(StreamJlha, ArchivesWrittenByJlhaExtractFromAPipe) {
  TempDir d;
  const std::string data = LHA64_TEST_DATA "/jlha";
  for (const char *fixture : {"jlha-lh5-level0.lzh", "jlha-lh6-level1.lzh", "jlha-lh7-level2.lzh"}) {
    SCOPED_TRACE(fixture);
    const fs::path out = d / fixture;
    Proc x = piped(d.str(), data + "/" + fixture, {"-x", "-w=" + out.string(), "-"});
    ASSERT_EQ(x.status, 0) << x.err;
    EXPECT_EQ(snapshot(out), snapshot(data + "/tree"));
  }
}

// Damage in a stream: the entries before it come back, the damage is
// reported, the exit status is 1, and a cut-off member leaves no file.
TEST(StreamDamage, DamageAndACutOffStreamAreReported) {
  TempDir d;
  std::string big;
  std::uint32_t x = 11;
  for (int i = 0; i < 5000; ++i) {
    x = x * 1664525u + 1013904223u;
    big.push_back(static_cast<char>(x >> 24));
  }
  const std::string archive =
      buildArchive({fileMember("a.txt", "first\n"), fileMember("big.bin", big), fileMember("c.txt", "third\n")});
  const std::size_t bigHeader = buildArchive({fileMember("a.txt", "first\n")}, false).size();

  writeFile(d / "cut.lzh", archive.substr(0, bigHeader + 2000));
  Proc cut = piped(d.str(), (d / "cut.lzh").string(), {"-x", "-w=" + (d / "cut").string(), "-"});
  EXPECT_EQ(cut.status, 1);
  EXPECT_NE(cut.err.find("standard input: damaged archive: truncated"), std::string::npos) << cut.err;
  EXPECT_EQ(snapshot(d / "cut"), (std::map<std::string, std::string>{{"a.txt", "f:first\n"}}));

  std::string flipped = archive;
  flipped[bigHeader + 3] = 'X';  // the method tag of the second header
  writeFile(d / "bad.lzh", flipped);
  Proc bad = piped(d.str(), (d / "bad.lzh").string(), {"-t", "-"});
  EXPECT_EQ(bad.status, 1);
  EXPECT_NE(bad.err.find("standard input: damaged archive: "), std::string::npos) << bad.err;
  EXPECT_NE(bad.out.find("OK a.txt"), std::string::npos);

  std::string dataFlip = archive;
  dataFlip[bigHeader + 100] ^= 1;  // inside big.bin's header or data: either way it fails
  writeFile(d / "data.lzh", dataFlip);
  EXPECT_EQ(piped(d.str(), (d / "data.lzh").string(), {"-t", "-"}).status, 1);

  writeFile(d / "text.txt", "no archive here\n");
  Proc none = piped(d.str(), (d / "text.txt").string(), {"-l", "-"});
  EXPECT_EQ(none.status, 1);
  EXPECT_NE(none.err.find("standard input: not an LHA archive"), std::string::npos) << none.err;
}

TEST(StreamRefusals, AddAndDeleteNeedAFile) {
  TempDir d;
  for (const std::vector<std::string> &args :
       {std::vector<std::string>{"-a", "-", "x"}, std::vector<std::string>{"-d", "-", "x"},
        std::vector<std::string>{"--recover", "-x", "-"}, std::vector<std::string>{"-x", "--names-from=-", "-"}}) {
    Proc p = lha(d.str(), args);
    EXPECT_EQ(p.status, 2) << args[0];
    EXPECT_NE(p.err.find("lha64: "), std::string::npos);
  }
  Proc a = lha(d.str(), {"-a", "-", "x"});
  EXPECT_NE(a.err.find("-a writes an archive file"), std::string::npos) << a.err;
  EXPECT_FALSE(fs::exists(d / "-"));
}

}  // namespace
