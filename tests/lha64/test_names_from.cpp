// --names-from=FILE: NUL-separated names read from a file or standard input,
// appended to those of the command line and matched exactly like them, for
// -x, -t, -d and -a; any byte but NUL may be part of a name, and there is no
// limit on how many.
#include "lha64_test_util.h"

#include <set>

#include <gtest/gtest.h>

using namespace lha64test;

namespace {

// A stored name with a newline, so every source case shows that a name may hold any byte but NUL;
// listing shows it as "new\nline.txt" with a literal backslash.
const std::string kNewline = "new\nline.txt";

// The name -vv lists for a stored name.
std::string listed(const std::string &stored) {
  std::string s;
  // Only '\n' is escaped, since kNewline is the only control character these tests store: the
  // 12-byte "new\nline.txt" becomes the 13-byte listed form.
  for (char c : stored) s += c == '\n' ? std::string("\\n") : std::string(1, c);
  return s;
}

// Puts a NUL after each name; with finalNul false the last one goes without it, so {"a","b"} gives
// "a\0b\0" or "a\0b". An empty list gives "" either way.
std::string nulList(const std::vector<std::string> &names, bool finalNul = true) {
  std::string s;
  for (std::size_t i = 0; i < names.size(); ++i)
    s += names[i] + (i + 1 < names.size() || finalNul ? std::string(1, '\0') : "");
  return s;
}

struct Fixture : ::testing::Test {
  TempDir dir;
  std::string arc() const { return (dir / "a.lzh").string(); }
  std::string src() const { return (dir / "src").string(); }
  void SetUp() override {
    // These five paths plus kNewline, with "dir" added as a folder entry, make the seven listed
    // entries that later tests count.
    for (const char *n : {"plain.txt", "-dash.txt", "sp ace.txt", "keep.txt", "dir/inner.txt"})
      writeFile(dir / "src" / n, n);
    writeFile(dir / "src" / kNewline, "nl");
    Proc r = lha(src(), {"-a", arc(), "plain.txt", "-dash.txt", "sp ace.txt", "keep.txt", "dir", kNewline});
    ASSERT_EQ(r.status, 0) << r.all();
  }
  std::set<std::string> listing() {
    // Qualified because the file's own listed(string) would otherwise be found first by name
    // lookup.
    Listed p = lha64test::listed(dir.str(), arc());
    EXPECT_EQ(p.error, "");
    return {p.names.begin(), p.names.end()};
  }
  // Runs lha64 with args, standard input read from the file stdinFile.
  Proc withStdin(const std::string &stdinFile, std::vector<std::string> args) {
    // The shell gets lha64's path as $0 and the arguments as "$@", and exec leaves lha64's own
    // exit status. The input path comes from the environment, so it is never quoted into the
    // script.
    args.insert(args.begin(), {"sh", "-c", "exec \"$0\" \"$@\" < \"$LHA64_NAMES_STDIN\"", lha64()});
    setenv("LHA64_NAMES_STDIN", stdinFile.c_str(), 1);
    return runIn(dir.str(), args);
  }
};

struct SourceCase {
  const char *label;
  bool fromStdin;
  bool finalNul;
};

class NamesFrom : public Fixture, public ::testing::WithParamInterface<SourceCase> {
protected:
  // Runs command with the names in a file (or on standard input), and the
  // names of the command line before them.
  Proc run(const std::vector<std::string> &head, const std::vector<std::string> &cmdline,
           const std::vector<std::string> &fromFile) {
    std::string list = (dir / "names.bin").string();
    // The list is written even for the stdin case, because withStdin feeds standard input from
    // this same file.
    writeFile(list, nulList(fromFile, GetParam().finalNul));
    std::vector<std::string> args = head;
    // "-" selects standard input. The command-line names follow the archive, and the names from
    // the list are appended after them.
    args.push_back(std::string("--names-from=") + (GetParam().fromStdin ? "-" : list));
    args.push_back(arc());
    for (const std::string &n : cmdline) args.push_back(n);
    if (GetParam().fromStdin) return withStdin(list, args);
    return lha(dir.str(), args);
  }
};

TEST_P(NamesFrom, ExtractTakesExactlyTheNamedEntries) {
  std::string out = (dir / "out").string();
  // One name comes from the command line and three from the list. "dir" selects the folder entry
  // and what is below it, and the newline file is written under its listed name.
  Proc r = run({"-x", "-w=" + out}, {"plain.txt"}, {"-dash.txt", kNewline, "dir"});
  ASSERT_EQ(r.status, 0) << r.all();
  auto got = snapshot(out);
  std::map<std::string, std::string> want{{"plain.txt", "f:plain.txt"},
                                          {"-dash.txt", "f:-dash.txt"},
                                          {listed(kNewline), "f:nl"},
                                          {"dir", "d"},
                                          {"dir/inner.txt", "f:dir/inner.txt"}};
  EXPECT_EQ(got, want);
}

TEST_P(NamesFrom, DeleteRemovesTheNamedEntriesOnly) {
  Proc r = run({"-d"}, {}, {kNewline, "-dash.txt", "sp ace.txt"});
  ASSERT_EQ(r.status, 0) << r.all();
  // Deleting three of the seven entries leaves these four.
  EXPECT_EQ(listing(), (std::set<std::string>{"plain.txt", "keep.txt", "dir/", "dir/inner.txt"}));
}

TEST_P(NamesFrom, TestChecksTheNamedEntriesOnly) {
  Proc r = run({"-t"}, {}, {kNewline, "sp ace.txt"});
  ASSERT_EQ(r.status, 0) << r.all();
  EXPECT_NE(r.out.find("OK " + listed(kNewline) + "\n"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("OK sp ace.txt\n"), std::string::npos) << r.out;
  // plain.txt was not named, so it must not be tested.
  EXPECT_EQ(r.out.find("plain.txt"), std::string::npos) << r.out;
}

TEST_P(NamesFrom, AddTakesTheNamedFiles) {
  fs::remove(arc());
  std::vector<std::string> files;
  for (const char *n : {"-dash.txt", "sp ace.txt"}) files.push_back((dir / "src" / n).string());
  files.push_back((dir / "src" / kNewline).string());
  // The files are given as absolute paths, so their stored names are those paths without the
  // leading '/', and the expected set is built the same way.
  Proc r = run({"-a"}, {(dir / "src/keep.txt").string()}, files);
  ASSERT_EQ(r.status, 0) << r.all();
  std::set<std::string> want;
  for (const std::string &n :
       {std::string("keep.txt"), std::string("-dash.txt"), std::string("sp ace.txt"), kNewline}) {
    std::string p = (dir / "src" / n).string().substr(1);  // stored without the leading '/'
    want.insert(listed(p));
  }
  EXPECT_EQ(listing(), want);
}

// Three sources: a file ending in NUL, a file without the final NUL, and standard input.
INSTANTIATE_TEST_SUITE_P(Sources, NamesFrom,
                         ::testing::Values(SourceCase{"file", false, true},
                                           SourceCase{"file_without_final_nul", false, false},
                                           SourceCase{"stdin", true, true}),
                         [](const auto &test) { return std::string(test.param.label); });

TEST_F(Fixture, AnUnreadableNamesFileIsAClearError) {
  // One path that does not exist and one that is a folder; neither can be read as a names list.
  for (const std::string &bad : {(dir / "missing.bin").string(), dir.str()}) {
    Proc r = lha(dir.str(), {"-x", "--names-from=" + bad, "-w=" + (dir / "out").string(), arc()});
    EXPECT_EQ(r.status, 1) << bad;
    // rfind at position 0 checks that the message starts standard error.
    EXPECT_EQ(r.err.rfind("lha64: cannot read names from " + bad + ": ", 0), 0u) << r.err;
    EXPECT_FALSE(fs::exists(dir / "out")) << "nothing extracted";
  }
}

TEST_F(Fixture, AnEmptyNamesFileLeavesNothingToDelete) {
  writeFile(dir / "empty.bin", "");
  Proc r = lha(dir.str(), {"-d", "--names-from=" + (dir / "empty.bin").string(), arc()});
  // An empty list is a usage error (status 2), unlike an unknown name, which gives status 1.
  EXPECT_EQ(r.status, 2);
  EXPECT_NE(r.err.find("lha64: nothing to delete"), std::string::npos) << r.err;
  EXPECT_EQ(listing().size(), 7u);
}

TEST_F(Fixture, AnUnknownNameInTheFileFailsLikeOneOnTheCommandLine) {
  writeFile(dir / "names.bin", nulList({"keep.txt", "no-such.txt"}));
  Proc r = lha(dir.str(), {"-d", "--names-from=" + (dir / "names.bin").string(), arc()});
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find("no entry \"no-such.txt\""), std::string::npos) << r.err;
  EXPECT_EQ(listing().size(), 7u) << "archive unchanged";
}

// 20,000 names make a list far beyond what one command line can carry (a
// single argument is limited to 128 KiB).
TEST(NamesFromMany, TwentyThousandNamesBeyondTheArgumentLimit) {
  TempDir d;
  std::vector<std::string> names;
  for (int i = 0; i < 20000; ++i) {
    char n[40];
    // Each name is 24 bytes, 25 with its NUL, so the list is 20,000 × 25 = 500,000 bytes, well
    // above the 131,072 checked next.
    std::snprintf(n, sizeof n, "f/entry-number-%05d.txt", i);
    names.push_back(n);
    writeFile(d / "src" / n, "");
  }
  writeFile(d / "src/f/stays.txt", "stays");
  std::string list = nulList(names);
  ASSERT_GT(list.size(), 128u * 1024u);
  writeFile(d / "names.bin", list);
  std::string arc = (d / "a.lzh").string();
  ASSERT_EQ(lha((d / "src").string(), {"-a", arc, "f"}).status, 0);
  JsonRun t = lhaJson(d.str(), {"-t", "--names-from=" + (d / "names.bin").string(), arc});
  ASSERT_EQ(t.proc.status, 0) << t.proc.err.substr(0, 500);
  ASSERT_EQ(t.parseError, "");
  // The JSON records show one "done" result per listed name, in list order.
  EXPECT_EQ(t.names("done"), names) << "one result per name, in order";
  Proc r = lha(d.str(), {"-d", "--names-from=" + (d / "names.bin").string(), arc});
  ASSERT_EQ(r.status, 0) << r.err.substr(0, 500);
  Listed p = lha64test::listed(d.str(), arc);
  // Only the named files go; the folder entry and the unnamed stays.txt remain.
  EXPECT_EQ(p.names, (std::vector<std::string>{"f/", "f/stays.txt"}));
}

}  // namespace
