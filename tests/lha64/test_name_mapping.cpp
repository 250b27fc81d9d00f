// What lha64 adds comes back under the same name, and no reader ever sees a
// separator or ".." that was not in the name: '\' and the byte 0xFF (which
// LHA readers take for separators) are refused when adding, and so is '|'
// anywhere in a link's path or target (links are stored as "path|target").
// Names with control characters are listed with one escape ("\n", "\t",
// "\xHH", "\\"), extracted under that listed name, and accepted in that form
// by -x, -t and -d.
#include "lha64_test_util.h"

#include <set>

#include <gtest/gtest.h>

using namespace lha64test;

namespace {

struct Unstorable {
  const char *label;
  std::function<void(const fs::path &)> make;  // creates the input "in" below the folder
  std::string shownAs;                         // the path named in the message
};

std::vector<Unstorable> unstorables() {
  return {
      {"backslash_dotdot_file", [](const fs::path &d) { writeFile(d / "in/..\\..\\evil.txt", "x"); },
       "in/..\\..\\evil.txt"},
      {"backslash_in_folder", [](const fs::path &d) { writeFile(d / "in/a\\b/c.txt", "x"); }, "in/a\\b"},
      {"byte_ff_in_name", [](const fs::path &d) { writeFile(d / "in/x\xFFy.txt", "x"); }, "in/x\xFFy.txt"},
      {"link_name_with_bar",
       [](const fs::path &d) {
         fs::create_directories(d / "in");
         fs::create_symlink("x", d / "in/we|ird");
       },
       "in/we|ird"},
      {"link_target_with_bar",
       [](const fs::path &d) {
         fs::create_directories(d / "in");
         fs::create_symlink("x|y", d / "in/weird");
       },
       "in/weird"},
      {"link_in_folder_with_bar",
       [](const fs::path &d) {
         fs::create_directories(d / "in/f|g");
         fs::create_symlink("x", d / "in/f|g/l");
       },
       "in/f|g/l"},
      {"link_target_with_backslash",
       [](const fs::path &d) {
         fs::create_directories(d / "in");
         fs::create_symlink("..\\..\\x", d / "in/l");
       },
       "in/l"},
  };
}

class Refused : public ::testing::TestWithParam<Unstorable> {};

TEST_P(Refused, AddSaysWhichFileAndLeavesTheArchiveAsItWas) {
  const Unstorable u = GetParam();
  TempDir d;
  writeFile(d / "keep.txt", "keep");
  std::string arc = (d / "a.lzh").string();
  ASSERT_EQ(lha(d.str(), {"-a", arc, "keep.txt"}).status, 0);
  const std::string before = readFile(arc);
  u.make(d.path());
  Proc r = lha(d.str(), {"-a", arc, "keep.txt", "in"});
  EXPECT_EQ(r.status, 1) << r.all();
  EXPECT_NE(r.err.find("lha64: " + u.shownAs + ": "), std::string::npos) << r.err;
  EXPECT_NE(r.err.find("not added"), std::string::npos) << r.err;
  EXPECT_EQ(readFile(arc), before) << "archive changed";
  // A new archive is not created either.
  std::string fresh = (d / "fresh.lzh").string();
  EXPECT_EQ(lha(d.str(), {"-a", fresh, "in"}).status, 1);
  EXPECT_FALSE(fs::exists(fresh));
}

INSTANTIATE_TEST_SUITE_P(Names, Refused, ::testing::ValuesIn(unstorables()),
                         [](const auto &test) { return std::string(test.param.label); });

// Names that are stored come back the same from every reader, at every
// header level: '|' in file and folder names, leading blanks and dashes,
// dots. (Links are left out: 7-Zip makes folders of them and lhasa does not
// extract them; lha64's own link round trip is tested with the links.)
class RoundTrip : public ::testing::TestWithParam<const char *> {};

TEST_P(RoundTrip, EveryReaderExtractsTheSameNames) {
  TempDir d;
  fs::path src = d / "src";
  for (const char *n :
       {"a|b.txt", "pipe|dir/inner.txt", " lead space", "-dash.txt", "..dots..", "x..", ".hidden", "sub/target.txt"})
    writeFile(src / n, n);
  const auto expected = snapshot(src);
  std::string arc = (d / "t.lzh").string();
  Proc add =
      runIn(src.string(), {"sh", "-c", "'" + lha64() + "' -a " + GetParam() + " '" + arc + "' * .hidden ..dots.."});
  ASSERT_EQ(add.status, 0) << add.all();

  for (const std::string &reader : everyReader()) {
    SCOPED_TRACE(reader);
    const fs::path out = d / ("out-" + reader);
    Proc x = extractWith(reader, arc, out);
    EXPECT_EQ(x.status, 0) << x.all();
    EXPECT_EQ(snapshot(out), expected);
  }
}

INSTANTIATE_TEST_SUITE_P(Levels, RoundTrip, ::testing::Values("-0", "-1", "-2"),
                         [](const auto &test) { return std::string("level") + (test.param + 1); });

// Control characters: listed escaped, and the listed form names the entry
// again for -t, -x and -d; the file is extracted under its listed name.
TEST(Escapes, TheListedNameIsTheNameToUse) {
  TempDir d;
  const std::vector<std::pair<std::string, std::string>> names = {
      {"new\nline.txt", "new\\nline.txt"},    {"tab\tname", "tab\\tname"},
      {"esc\x1b[1mbold", "esc\\x1b[1mbold"},  {"dir\r/bell\a", "dir\\x0d/bell\\x07"},
      {"c1\xC2\x85next", "c1\\xc2\\x85next"},
  };
  for (const auto &[stored, listed] : names) writeFile(d / "src" / stored, stored);
  writeFile(d / "src/plain.txt", "plain");
  std::string arc = (d / "a.lzh").string();
  std::vector<std::string> add = {"-a", arc, "plain.txt"};
  for (const auto &[stored, listed] : names) add.push_back(stored);
  Proc a = lha((d / "src").string(), add);
  ASSERT_EQ(a.status, 0) << a.all();
  for (const auto &[stored, listed] : names) EXPECT_NE(a.out.find("Added " + listed), std::string::npos) << a.out;

  Listed p = listed(d.str(), arc);
  ASSERT_EQ(p.error, "");
  std::set<std::string> got(p.names.begin(), p.names.end());
  for (const auto &[stored, listed] : names) EXPECT_TRUE(got.count(listed)) << listed;
  for (const std::string &n : p.names) EXPECT_EQ(n.find_first_of("\n\t\r\a\x1b"), std::string::npos) << n;

  for (const auto &[stored, listed] : names) {
    SCOPED_TRACE(listed);
    Proc t = lha(d.str(), {"-t", arc, listed});
    EXPECT_EQ(t.status, 0) << t.all();
    EXPECT_NE(t.out.find("OK " + listed + "\n"), std::string::npos) << t.out;
    fs::path out = d / "out";
    Proc x = lha(d.str(), {"-x", "-w=" + out.string(), arc, listed});
    EXPECT_EQ(x.status, 0) << x.all();
    EXPECT_EQ(readFile(out / listed), stored) << "extracted under the listed name";
  }
  for (const auto &[k, v] : snapshot(d / "out")) EXPECT_EQ(k.find_first_of("\n\t\r\a\x1b"), std::string::npos) << k;

  std::vector<std::string> del = {"-d", arc};
  for (const auto &[stored, listed] : names) del.push_back(listed);
  Proc r = lha(d.str(), del);
  ASSERT_EQ(r.status, 0) << r.all();
  p = listed(d.str(), arc);
  EXPECT_EQ(p.names, (std::vector<std::string>{"plain.txt"}));
}

}  // namespace
