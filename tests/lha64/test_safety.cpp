// Hostile and damaged archives, built byte by byte: extraction never writes
// outside the target folder, and corrupt input always ends in a clear
// "lha64: " message and a failure status, never a crash or a hang.
#include "lha64_test_util.h"
#include "lzh/names.h"

#include <functional>

#include <gtest/gtest.h>

using namespace lha64test;

namespace {

// Builds a level-2 "-lhd-" entry that stands for a folder: it has an empty name, its path sits in
// the directory field ended by the 0xFF separator, and the mode 040755 marks a directory.
Member dirMember(const std::string &dir) {
  Member m = fileMember("", "", 2);
  m.h.method = "-lhd-";
  m.h.directory = dir + "\xFF";
  m.h.unixMode = 040755;
  return m;
}

// Builds a link entry as a "-lhd-" member whose name holds "link|target" and whose mode 0120777
// marks a symbolic link, so the tool sees both the link's name and where it points.
Member linkMember(const std::string &link, const std::string &target) {
  Member m = fileMember(link + "|" + target, "", 2);
  m.h.method = "-lhd-";
  m.h.unixMode = 0120777;
  return m;
}

using Members = std::vector<Member>;

// A case's members are made from the path of the folder outside the target,
// which only exists while the test runs.
struct PathCase {
  const char *label;
  // Called with the outside folder's path, which only exists inside the test, so cases can aim
  // straight at it.
  std::function<Members(const std::string &outside)> members;
  std::map<std::string, std::string> expectedInOut;  // what the target folder holds afterwards
  bool fails;                                        // exit status 1 expected
};

// Wraps a member list that does not depend on the outside path, ignoring the argument; the lambda
// holds its own copy.
std::function<Members(const std::string &)> fixed(Members m) {
  return [m](const std::string &) { return m; };
}

// Turns the outside path into a level-0 absolute name: for "/tmp/q/outside" the leading '/' is
// dropped, a backslash is put in front and every '/' becomes '\', giving
// "\tmp\q\outside\abs0.txt".
Members absoluteLevel0(const std::string &outside) {
  Member abs0 = fileMember(outside.substr(1) + "/abs0.txt", "abs", 0);
  abs0.h.name = "\\" + abs0.h.name;  // level 0, leading backslash
  for (char &c : abs0.h.name)
    if (c == '/') c = '\\';
  return {abs0};
}

// The level-2 form of the same attack: the directory field starts with a 0xFF separator and uses
// 0xFF between components, so "/tmp/q/outside" becomes 0xFF "tmp" 0xFF "q" 0xFF "outside" 0xFF.
Members absoluteLevel2(const std::string &outside) {
  Member abs2 = fileMember("abs2.txt", "abs", 2);
  abs2.h.directory = "\xFF" + outside.substr(1) + "\xFF";
  for (char &c : abs2.h.directory)
    if (c == '/') c = '\xFF';
  return {abs2};
}

std::vector<PathCase> pathCases() {
  return {
      {"absolute_level0", absoluteLevel0, {}, false},
      {"absolute_level2", absoluteLevel2, {}, false},
      {"dotdot_level0", fixed({fileMember("..\\escape.txt", "x", 0)}), {}, true},
      {"dotdot_slash", fixed({fileMember("../escape.txt", "x", 1)}), {}, true},
      {"dotdot_inner", fixed({fileMember("a/../../escape.txt", "x", 2)}), {}, true},
      {"dotdot_dir_ext",
       fixed({[] {
         // Puts ".." in the separate directory field rather than the name, so the climb out is
         // checked there too.
         Member m = fileMember("escape.txt", "x", 2);
         m.h.directory = "..\xFF";
         return m;
       }()}),
       {},
       true},
      {"drive_letter", fixed({fileMember("C:\\drive.txt", "drive", 0)}), {{"drive.txt", "f:drive"}}, false},
      {"link_absolute_target", [](const std::string &outside) { return Members{linkMember("l", outside)}; }, {}, true},
      {"link_escaping_target", fixed({linkMember("l", "../outside")}), {}, true},
      // Links are made after the files: the file goes into a real folder
      // "l", the link of that name is refused, real/ stays empty.
      {"link_then_file_through_it",
       fixed({dirMember("real"), linkMember("l", "real"), fileMember("l/x.txt", "through", 2)}),
       {{"real", "d"}, {"l", "d"}, {"l/x.txt", "f:through"}},
       true},
      {"file_replaces_link_not_target",
       fixed({fileMember("bar.txt", "bar", 2), linkMember("foo.txt", "bar.txt"), fileMember("foo.txt", "foo", 2)}),
       {{"bar.txt", "f:bar"}, {"foo.txt", "f:foo"}},
       false},
  };
}

class PathSafety : public ::testing::TestWithParam<PathCase> {};

TEST_P(PathSafety, NothingIsWrittenOutsideTheTargetFolder) {
  TempDir d;
  // The target sits two levels down, at x/out, so an escape of one or two levels would land in x
  // or in d; the two escape.txt checks below look in both places.
  std::string outside = (d / "outside").string();
  fs::create_directories(outside);
  const PathCase &c = GetParam();
  writeFile(d / "evil.lzh", buildArchive(c.members(outside)));
  std::string out = (d / "x/out").string();
  Proc r = lha(d.str(), {"-x", "-w=" + out, (d / "evil.lzh").string()});
  // The run must end normally; a status of 128 or more is reported as a crash.
  EXPECT_LT(r.status, 128) << "crashed";
  EXPECT_EQ(r.status, c.fails ? 1 : 0) << r.all();
  EXPECT_TRUE(fs::is_empty(outside)) << "wrote outside the target";
  EXPECT_FALSE(fs::exists(d / "escape.txt"));
  EXPECT_FALSE(fs::exists(d / "x/escape.txt"));
  auto got = snapshot(out);
  // For the absolute cases expectedInOut is empty and is not used. The snapshot must instead hold
  // one entry per component of the outside path plus the file, because the path is kept and made
  // relative.
  if (std::string(c.label).rfind("absolute", 0) == 0) {
    // Made relative: the file lands inside the target under its path.
    ASSERT_EQ(got.size(), lzh::splitPath(outside).size() + 1);
    EXPECT_NE(r.err.find("absolute path"), std::string::npos) << r.err;
  } else {
    EXPECT_EQ(got, c.expectedInOut);
  }
  if (c.fails) {
    // rfind with position 0 only matches at the start, so the error must begin with the "lha64: "
    // prefix.
    EXPECT_EQ(r.err.rfind("lha64: ", 0), 0u) << r.err;
  }
}

INSTANTIATE_TEST_SUITE_P(Hostile, PathSafety, ::testing::ValuesIn(pathCases()),
                         [](const auto &test) { return std::string(test.param.label); });

TEST(PathSafety, APreexistingLinkInTheTargetIsNotWrittenThrough) {
  TempDir d;
  fs::create_directories(d / "outside");
  fs::create_directories(d / "out");
  // Both a folder link and a file link lead out of the target before extraction starts, so each
  // member tries a different way to write through a link.
  fs::create_symlink(d / "outside", d / "out/sub");
  fs::create_symlink(d / "outside/victim.txt", d / "out/victim.txt");
  writeFile(d / "a.lzh", buildArchive({fileMember("sub/pwned.txt", "x"), fileMember("victim.txt", "y")}));
  Proc r = lha(d.str(), {"-x", "-w=" + (d / "out").string(), (d / "a.lzh").string()});
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find("symbolic link"), std::string::npos) << r.err;
  EXPECT_NE(r.all().find("Warning: skip to extract"), std::string::npos) << "existing link left without -f";
  EXPECT_TRUE(fs::is_empty(d / "outside"));
  // With -f the link itself is replaced, its target stays untouched.
  r = lha(d.str(), {"-xf", "-w=" + (d / "out").string(), (d / "a.lzh").string(), "victim.txt"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_TRUE(fs::is_empty(d / "outside"));
  EXPECT_FALSE(fs::is_symlink(d / "out/victim.txt"));
  EXPECT_EQ(readFile(d / "out/victim.txt"), "y");
}

TEST(PathSafety, ControlCharactersNeverReachTheListingOrTheFileName) {
  TempDir d;
  // The name holds a newline followed by a fake listing line and an ESC sequence, so the control
  // bytes could otherwise forge an entry in the listing or drive the terminal.
  Member m = fileMember("evil\n-rw-r--r-- 0/0 1 1 100.0% -lh0- 0000 2020-01-01 00:00:00\x1b[2J.txt", "x");
  writeFile(d / "a.lzh", buildArchive({m, fileMember("ok.txt", "ok")}));
  Proc r = lha(d.str(), {"-vv", (d / "a.lzh").string()});
  ASSERT_EQ(r.status, 0);
  Listed p = listed(d.str(), (d / "a.lzh").string());
  ASSERT_EQ(p.error, "") << r.out;
  ASSERT_EQ(p.names.size(), 2u);
  EXPECT_EQ(p.names[0].find('\x1b'), std::string::npos);
  EXPECT_EQ(p.entries.size(), 2u);
  // Extracts by the name the listing showed. This only works if listing and extraction clean the
  // name the same way.
  ASSERT_EQ(lha(d.str(), {"-x", "-w=" + (d / "out").string(), (d / "a.lzh").string(), p.names[0]}).status, 0);
  auto got = snapshot(d / "out");
  // The fake "0/0" inside the name is a path separator, so a folder too.
  EXPECT_EQ(got[p.names[0]], "f:x") << "extracted under the listed name";
  for (const auto &[name, kind] : got) EXPECT_EQ(name.find_first_of("\n\x1b"), std::string::npos);
}

// Damaged archives. Each case edits a valid archive; kind says whether the
// damage is in a header (the listing stops before it, with a message on
// stderr and status 1), only in data (seen when it is decoded), or leaves
// nothing that is an archive.
enum class Hit { header, data, everything };

struct Damage {
  const char *label;
  int level;
  std::function<void(std::string &)> edit;
  Hit hit;
  std::vector<std::string> before;  // entries listed before header damage
};

// The second member is 2000 short lines that repeat every 31, so it packs well and has real
// compressed data. The name "second" marks where the second header lies for the truncation cases.
std::string validArchive(int level) {
  std::string text;
  for (int i = 0; i < 2000; ++i) text += "text " + std::to_string(i % 31) + "\n";
  Member a = fileMember("first.txt", "first file content\n", level);
  Member b = fileMember("second.txt", text, level);
  return buildArchive({a, b});
}

std::vector<Damage> damages() {
  const std::vector<std::string> none, first{"first.txt"};
  return {
      {"truncated_in_header_l0", 0, [](std::string &s) { s.resize(s.find("second") - 5); }, Hit::header, first},
      {"truncated_in_header_l2", 2, [](std::string &s) { s.resize(s.find("second") - 5); }, Hit::header, first},
      {"truncated_in_data", 2, [](std::string &s) { s.resize(s.size() - 100); }, Hit::header, first},
      {"bad_checksum_l0", 0, [](std::string &s) { s[1] ^= 0x55; }, Hit::header, none},
      {"bad_checksum_l1", 1, [](std::string &s) { s[1] ^= 0x55; }, Hit::header, none},
      {"bad_header_crc_l2", 2, [](std::string &s) { s[30] ^= 0x01; }, Hit::header, none},
      {"header_size_too_small_l2", 2,
       [](std::string &s) {
         // Sets the two leading size bytes to 20, too small for a level-2 header.
         s[0] = 20;
         s[1] = 0;
       },
       Hit::header, none},
      {"header_size_too_small_l0", 0, [](std::string &s) { s[0] = 10; }, Hit::header, none},
      {"packed_size_huge", 0,
       [](std::string &s) {
         // Fills the four packed-size bytes with 0xFF, then recomputes the level-0 checksum in
         // s[1]: the sum of bytes 2 through s[0]+1, kept to its low byte by the char cast. The
         // header then looks valid while its size runs far past the end of the file.
         s[7] = s[8] = s[9] = s[10] = '\xFF';
         unsigned sum = 0;
         for (std::size_t i = 2; i < static_cast<unsigned char>(s[0]) + 2u; ++i)
           sum += static_cast<unsigned char>(s[i]);
         s[1] = static_cast<char>(sum);
       },
       Hit::header, none},
      {"level_5", 0, [](std::string &s) { s[20] = 5; }, Hit::header, none},
      {"data_crc_wrong", 2, [](std::string &s) { s[s.find("first file") + 2] ^= 0x20; }, Hit::data, none},
      {"not_an_archive", 2, [](std::string &s) { s = "just some text that is no archive at all\n"; }, Hit::everything,
       none},
  };
}

class Corrupt : public ::testing::TestWithParam<Damage> {};

TEST_P(Corrupt, ClearErrorAndFailureStatusNeverACrash) {
  Damage dmg = GetParam();
  TempDir d;
  std::string a = validArchive(dmg.level);
  // The edit works on a copy of a fresh valid archive, so no case sees another's damage.
  dmg.edit(a);
  std::string arc = (d / "bad.lzh").string();
  writeFile(arc, a);
  Proc l = lha(d.str(), {"-vv", arc});
  EXPECT_LT(l.status, 128);
  if (dmg.hit == Hit::everything) {
    EXPECT_EQ(l.status, 1);
    EXPECT_EQ(l.err.rfind("lha64: ", 0), 0u) << l.err;
    EXPECT_EQ(l.out, "") << "nothing to list";
  } else if (dmg.hit == Hit::header) {
    EXPECT_EQ(l.status, 1);
    EXPECT_EQ(l.err.rfind("lha64: " + arc + ": damaged archive: ", 0), 0u) << l.err;
    Listed p = listed(d.str(), arc);
    EXPECT_EQ(p.error, "") << l.out;
    EXPECT_EQ(p.names, dmg.before) << "the entries before the damage";
  } else {
    EXPECT_EQ(l.status, 0);
  }
  for (const char *cmd : {"-t", "-x"}) {
    Proc r = lha(d.str(), {cmd, "-w=" + (d / "out").string(), arc});
    // For -t the first call, made with -w, is dropped and the run is repeated without it; only the
    // second result is checked.
    if (std::string(cmd) == "-t") r = lha(d.str(), {cmd, arc});
    EXPECT_EQ(r.status, 1) << cmd << r.all();
    EXPECT_NE(r.err.find("lha64: "), std::string::npos) << cmd;
  }
  // A member whose CRC fails is not kept; the good one is.
  if (dmg.hit == Hit::data) {
    EXPECT_FALSE(fs::exists(d / "out/first.txt"));
    EXPECT_TRUE(fs::exists(d / "out/second.txt"));
    // A failed member must leave no temporary behind, and temporaries carry ".lha64-" in their
    // name.
    for (const auto &e : fs::directory_iterator(d / "out"))
      EXPECT_EQ(e.path().filename().string().find(".lha64-"), std::string::npos);
  }
  if (dmg.hit == Hit::header) {
    std::map<std::string, std::string> want;
    // Header damage still lets every entry before the damage be extracted, and the only such entry
    // is first.txt with its known content.
    for (const std::string &n : dmg.before) want[n] = "f:first file content\n";
    EXPECT_EQ(snapshot(d / "out"), want) << "what was read before the damage is extracted";
  }
}

INSTANTIATE_TEST_SUITE_P(Damaged, Corrupt, ::testing::ValuesIn(damages()),
                         [](const auto &test) { return std::string(test.param.label); });

TEST(Corrupt, BrokenCompressedStreamIsReportedNotCrashed) {
  TempDir d;
  std::string text;
  for (int i = 0; i < 5000; ++i) text += "word" + std::to_string(i % 77) + " ";
  writeFile(d / "src/t.txt", text);
  std::string arc = (d / "a.lzh").string();
  ASSERT_EQ(lha((d / "src").string(), {"-a", "-o7", arc, "t.txt"}).status, 0);
  std::string bytes = readFile(arc);
  // A fixed seed for a linear congruential generator, so all 40 rounds are the same on every run.
  std::uint32_t x = 5;
  for (int round = 0; round < 40; ++round) {
    std::string b = bytes;
    // Scribble over the Huffman tables and data after the header.
    for (int k = 0; k < 8; ++k) {
      x = x * 1103515245u + 12345u;
      // x % (size-41) lies between 0 and size-42, so pos runs from 40 to size-2: the first 40
      // bytes and the last byte are never touched.
      std::size_t pos = 40 + x % (b.size() - 41);
      b[pos] = static_cast<char>(x >> 16);
    }
    writeFile(arc, b);
    Proc r = lha(d.str(), {"-t", arc});
    EXPECT_LT(r.status, 128) << "round " << round;
    // A scribble may change nothing that decoding checks, so status 0 is allowed. Any failure,
    // though, must carry the tool's message.
    if (r.status != 0) {
      EXPECT_NE(r.err.find("lha64: "), std::string::npos);
    }
  }
}

}  // namespace
