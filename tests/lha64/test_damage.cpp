// Damaged archives: what can be read is listed, extracted and tested (and the
// damage reported on stderr with status 1), but -a and -d never rewrite an
// archive they could not read to its end, so no damage turns into an archive
// that silently lacks the entries after it. The legitimate ends that real
// archives have (the marker, no marker, 0x00 or 0x1A padding, bytes after
// the marker) stay readable and rewritable.
#include "lha64_test_util.h"

#include <algorithm>
#include <functional>

#include <gtest/gtest.h>

using namespace lha64test;

namespace {

const std::string kFirst = "first entry\n";
const std::string kThird = "third entry\n";

// Three stored members of one level: the damage hits the second.
struct Sample {
  std::string bytes;
  std::size_t second = 0;  // offset of the second header
  std::size_t third = 0;   // offset of the third (last) header
  std::size_t secondHeaderLength = 0;
};

Sample sample(int level) {
  Member a = fileMember("first.txt", kFirst, level);
  Member b = fileMember("second.txt", "second entry, the damaged one\n", level);
  Member c = fileMember("third.txt", kThird, level);
  Sample s;
  s.second = buildArchive({a}, false).size();
  s.third = buildArchive({a, b}, false).size();
  s.secondHeaderLength = buildArchive({b}, false).size() - b.data.size();
  s.bytes = buildArchive({a, b, c});
  return s;
}

void fixChecksum(std::string &s, std::size_t at) {
  unsigned sum = 0;
  std::size_t H = static_cast<unsigned char>(s[at]);
  for (std::size_t i = at + 2; i < at + H + 2; ++i) sum += static_cast<unsigned char>(s[i]);
  s[at + 1] = static_cast<char>(sum);
}

struct DamageShape {
  const char *label;
  int level;
  std::function<void(std::string &, const Sample &)> edit;
  const char *says;  // what stderr names, before " at offset <second header>"
};

std::vector<DamageShape> shapes() {
  return {
      {"method_letter_changed_l0", 0, [](std::string &s, const Sample &x) { s[x.second + 3] = 'X'; }, "bad header"},
      {"method_dash_changed_checksum_fixed_l1", 1,
       [](std::string &s, const Sample &x) {
         s[x.second + 2] = 'x';
         fixChecksum(s, x.second);
       },
       "bad header"},
      {"method_letter_changed_l2", 2, [](std::string &s, const Sample &x) { s[x.second + 4] = '#'; }, "bad header"},
      {"size_byte_zeroed_l0", 0, [](std::string &s, const Sample &x) { s[x.second] = 0; }, "bad header"},
      {"size_byte_zeroed_l1", 1, [](std::string &s, const Sample &x) { s[x.second] = 0; }, "bad header"},
      {"size_byte_zeroed_l2", 2, [](std::string &s, const Sample &x) { s[x.second] = 0; }, "bad header"},
      {"header_cut_l1", 1, [](std::string &s, const Sample &x) { s.resize(x.second + 15); }, "truncated"},
      {"header_cut_l2", 2, [](std::string &s, const Sample &x) { s.resize(x.second + 30); }, "truncated"},
      {"data_cut_l0", 0, [](std::string &s, const Sample &x) { s.resize(x.second + x.secondHeaderLength + 4); },
       "truncated"},
      {"bad_checksum_l0", 0, [](std::string &s, const Sample &x) { s[x.second + 1] ^= 0x55; }, "bad header"},
      {"bad_header_crc_l2", 2, [](std::string &s, const Sample &) { s[s.find("second.txt")] = 'S'; }, "bad header"},
      {"level_byte_changed_l2", 2, [](std::string &s, const Sample &x) { s[x.second + 20] = 7; }, "bad header"},
      {"first_bytes_overwritten_l2", 2, [](std::string &s, const Sample &x) { s.replace(x.second, 8, "garbage!"); },
       "unreadable bytes"},
  };
}

class Damaged : public ::testing::TestWithParam<DamageShape> {
protected:
  void SetUp() override {
    shape = GetParam();
    Sample x = sample(shape.level);
    bytes = x.bytes;
    shape.edit(bytes, x);
    where = std::string(shape.says) + " at offset " + std::to_string(x.second);
    arc = (d / "damaged.lzh").string();
    writeFile(arc, bytes);
  }
  // stderr names the damage and where it is; stdout holds none of it.
  void expectReported(const Proc &p, const char *cmd) {
    EXPECT_EQ(p.status, 1) << cmd << "\n" << p.all();
    EXPECT_EQ(p.err.rfind("lha64: ", 0), 0u) << cmd << ": " << p.err;
    EXPECT_NE(p.err.find("damaged archive: " + where), std::string::npos) << cmd << ": " << p.err;
    EXPECT_EQ(p.out.find("lha64:"), std::string::npos) << cmd << ": " << p.out;
  }

  DamageShape shape;
  TempDir d;
  std::string bytes, where, arc;
};

TEST_P(Damaged, ListingShowsTheEntriesBeforeTheDamage) {
  Proc vv = lha(d.str(), {"-vv", arc});
  expectReported(vv, "-vv");
  Listed p = listed(d.str(), arc);
  ASSERT_EQ(p.error, "") << vv.out;
  EXPECT_EQ(p.names, std::vector<std::string>{"first.txt"});
  EXPECT_EQ(p.totalSize(), kFirst.size());
  for (const char *cmd : {"-v", "-l"}) {
    Proc r = lha(d.str(), {cmd, arc});
    expectReported(r, cmd);
    EXPECT_NE(r.out.find("first.txt"), std::string::npos) << cmd << r.out;
    EXPECT_NE(r.out.find("Total     1 file"), std::string::npos) << cmd << r.out;
  }
}

TEST_P(Damaged, ExtractAndTestDoWhatTheyCanAndFail) {
  Proc x = lha(d.str(), {"-x", "-w=" + (d / "out").string(), arc});
  expectReported(x, "-x");
  EXPECT_EQ(snapshot(d / "out"), (std::map<std::string, std::string>{{"first.txt", "f:" + kFirst}}));
  Proc t = lha(d.str(), {"-t", arc});
  expectReported(t, "-t");
  EXPECT_NE(t.out.find("OK first.txt"), std::string::npos) << t.out;
  EXPECT_EQ(t.out.find("All entries tested OK"), std::string::npos) << t.out;
}

TEST_P(Damaged, AddAndDeleteLeaveTheArchiveByteForByte) {
  writeFile(d / "src/new.txt", "new");
  Proc add = lha((d / "src").string(), {"-a", arc, "new.txt"});
  Proc del = lha(d.str(), {"-d", arc, "first.txt"});
  for (const Proc *p : {&add, &del}) {
    EXPECT_EQ(p->status, 1) << p->all();
    EXPECT_NE(p->err.find("lha64: " + arc + ": damaged archive: " + where), std::string::npos) << p->err;
    EXPECT_NE(p->err.find("lha64: " + arc + ": not changed"), std::string::npos) << p->err;
    EXPECT_EQ(p->out, "");
  }
  EXPECT_EQ(readFile(arc), bytes);
  EXPECT_EQ(snapshot(d.path()),
            (std::map<std::string, std::string>{{"damaged.lzh", "f:" + bytes}, {"src", "d"}, {"src/new.txt", "f:new"}}))
      << "no temporary file left behind";
}

INSTANTIATE_TEST_SUITE_P(Shapes, Damaged, ::testing::ValuesIn(shapes()),
                         [](const auto &test) { return std::string(test.param.label); });

// The ends real archives have, from many writers and copies: each is read to
// its end quietly and may be rewritten.
struct CleanEnd {
  const char *label;
  bool marker;
  std::string after;
};

class CleanEnds : public ::testing::TestWithParam<CleanEnd> {};

TEST_P(CleanEnds, ReadQuietlyAndRewritable) {
  const CleanEnd &c = GetParam();
  TempDir d;
  Member a = fileMember("a.txt", "a", 0), b = fileMember("b.txt", "b", 1), e = fileMember("c.txt", "c", 2);
  std::string arc = (d / "a.lzh").string();
  writeFile(arc, buildArchive({a, b, e}, c.marker) + c.after);
  Proc l = lha(d.str(), {"-vv", arc});
  EXPECT_EQ(l.status, 0) << l.err;
  EXPECT_EQ(l.err, "");
  EXPECT_EQ(listedNames(d.str(), arc), (std::vector<std::string>{"a.txt", "b.txt", "c.txt"}));
  Proc t = lha(d.str(), {"-t", arc});
  EXPECT_EQ(t.status, 0) << t.all();
  writeFile(d / "src/new.txt", "new");
  Proc add = lha((d / "src").string(), {"-a", arc, "new.txt"});
  ASSERT_EQ(add.status, 0) << add.all();
  EXPECT_EQ(listedNames(d.str(), arc), (std::vector<std::string>{"a.txt", "b.txt", "c.txt", "new.txt"}));
  ASSERT_EQ(lha(d.str(), {"-d", arc, "b.txt"}).status, 0);
  EXPECT_EQ(listedNames(d.str(), arc), (std::vector<std::string>{"a.txt", "c.txt", "new.txt"}));
}

INSTANTIATE_TEST_SUITE_P(Ends, CleanEnds,
                         ::testing::Values(CleanEnd{"marker", true, ""}, CleanEnd{"no_marker", false, ""},
                                           CleanEnd{"marker_then_zeros", true, std::string(100, '\0')},
                                           CleanEnd{"marker_then_ctrl_z", true, std::string(127, '\x1A')},
                                           CleanEnd{"no_marker_then_ctrl_z", false, std::string(90, '\x1A')},
                                           CleanEnd{"no_marker_then_mixed_padding", false,
                                                    std::string("\x1A\0\0\x1A", 4)},
                                           CleanEnd{"marker_then_text", true, "Archive made on a Tuesday\r\n"}),
                         [](const auto &test) { return std::string(test.param.label); });

// Bytes after the last member that are neither padding nor a header, with no
// marker before them: listed with a warning, but never rewritten away.
TEST(TrailingData, WithoutMarkerListsWithAWarningAndIsNotRewritten) {
  TempDir d;
  std::string arc = (d / "a.lzh").string();
  std::string bytes = buildArchive({fileMember("a.txt", "a")}, false) + "this is a signature, not an archive";
  writeFile(arc, bytes);
  Proc l = lha(d.str(), {"-vv", arc});
  EXPECT_EQ(l.status, 0);
  EXPECT_EQ(listedNames(d.str(), arc), std::vector<std::string>{"a.txt"});
  EXPECT_NE(l.err.find("lha64: warning: " + arc + ": 35 bytes of trailing data at offset "), std::string::npos)
      << l.err;
  writeFile(d / "src/new.txt", "new");
  Proc add = lha((d / "src").string(), {"-a", arc, "new.txt"});
  EXPECT_EQ(add.status, 1);
  EXPECT_NE(add.err.find("are not part of the archive; rewriting it would lose them"), std::string::npos) << add.err;
  EXPECT_NE(add.err.find(arc + ": not changed"), std::string::npos) << add.err;
  EXPECT_EQ(readFile(arc), bytes);
}

// A zero byte followed by another member is an end marker in the middle of
// the archive (two archives glued together, or a lost header): nothing after
// it would survive a rewrite.
TEST(TrailingData, MarkerFollowedByMoreMembersIsDamage) {
  TempDir d;
  std::string arc = (d / "a.lzh").string();
  std::string first = buildArchive({fileMember("a.txt", "a")});
  std::string bytes = first + buildArchive({fileMember("b.txt", "b")});
  writeFile(arc, bytes);
  Proc l = lha(d.str(), {"-vv", arc});
  EXPECT_EQ(l.status, 1);
  EXPECT_EQ(listedNames(d.str(), arc), std::vector<std::string>{"a.txt"});
  EXPECT_NE(l.err.find("end marker at offset " + std::to_string(first.size() - 1) +
                       " followed by another header at offset " + std::to_string(first.size())),
            std::string::npos)
      << l.err;
  EXPECT_EQ(lha(d.str(), {"-d", arc, "a.txt"}).status, 1);
  EXPECT_EQ(readFile(arc), bytes);
}

// Damage at the start or the end of an archive, where it could pass for a
// self-extractor's program or for trailing data: the first or the last
// member's header broken (both dashes of its method tag), or the first 512
// bytes zeroed. Each is damage at its offset through -t, -x, -a and -d; a
// real program before the archive and real junk after it stay readable.
struct EdgeShape {
  const char *label;
  int level;
  // Edits the archive of three members; returns the offset of the damage,
  // or npos for an archive that is not damaged.
  std::function<std::size_t(std::string &, const Sample &)> edit;
  const char *says;  // what stderr names, before " at offset N"
  bool rewritable;   // undamaged: -a and -d succeed (a warning may stay)
};

constexpr std::size_t kIntact = std::string::npos;

std::vector<EdgeShape> edgeShapes() {
  auto dashes = [](std::string &s, std::size_t at) {
    s[at + 2] = '#';
    s[at + 6] = '#';
  };
  std::vector<EdgeShape> v;
  for (int level : {0, 1, 2}) {
    v.push_back({level == 0   ? "first_member_dashes_l0"
                 : level == 1 ? "first_member_dashes_l1"
                              : "first_member_dashes_l2",
                 level,
                 [=](std::string &s, const Sample &) {
                   dashes(s, 0);
                   return std::size_t{0};
                 },
                 "bad header", false});
    v.push_back({level == 0   ? "last_member_dashes_l0"
                 : level == 1 ? "last_member_dashes_l1"
                              : "last_member_dashes_l2",
                 level,
                 [=](std::string &s, const Sample &x) {
                   dashes(s, x.third);
                   return x.third;
                 },
                 "bad header", false});
  }
  v.push_back({"first_512_bytes_zeroed", 2,
               [](std::string &s, const Sample &) {
                 // A first member long enough that the zeros end inside it.
                 s = buildArchive({fileMember("first.txt", std::string(600, 'f')),
                                   fileMember("second.txt", "second entry, the damaged one\n"),
                                   fileMember("third.txt", kThird)});
                 std::fill(s.begin(), s.begin() + 512, '\0');
                 return std::size_t{0};
               },
               "unreadable bytes", false});
  auto stub = [](const std::string &start) {
    return [start](std::string &s, const Sample &) {
      std::string program = start + " self-extractor -lh5- usage text ";
      program.resize(2000, '\x90');
      s = program + s;
      return kIntact;
    };
  };
  v.push_back({"program_mz", 2, stub("MZ"), "", true});
  v.push_back({"program_elf", 2,
               stub("\x7F"
                    "ELF"),
               "", true});
  v.push_back({"program_amiga", 2, stub(std::string("\0\0\x03\xF3", 4)), "", true});
  v.push_back({"program_human68k", 2, stub("HU"), "", true});
  v.push_back({"program_com", 2, stub("\xE9\x10\x01"), "", true});
  v.push_back({"junk_after_the_marker", 2,
               [](std::string &s, const Sample &) {
                 s += "Archive made on a Tuesday, checksum 1234\r\n";
                 return kIntact;
               },
               "", true});
  v.push_back({"text_prefix_without_program", 2,
               [](std::string &s, const Sample &) {
                 s = std::string(300, 'x') + s;
                 return std::size_t{0};
               },
               "unreadable bytes", false});
  return v;
}

class DamageAtTheEdges : public ::testing::TestWithParam<EdgeShape> {
protected:
  void SetUp() override {
    Sample x = sample(GetParam().level);
    bytes = x.bytes;
    damageAt = GetParam().edit(bytes, x);
    arc = (d / "a.lzh").string();
    writeFile(arc, bytes);
    if (damageAt == kIntact) return;
    // The entries before the damage; none when the first member is hit.
    if (damageAt > 0) before = {{"first.txt", "f:" + kFirst}, {"second.txt", "f:second entry, the damaged one\n"}};
  }
  void expectDamage(const Proc &p, const char *cmd) const {
    EXPECT_EQ(p.status, 1) << cmd << "\n" << p.all();
    std::string where = " at offset " + std::to_string(damageAt);
    std::string says = GetParam().says;
    std::size_t at = p.err.find("damaged archive: " + says);
    ASSERT_NE(at, std::string::npos) << cmd << ": " << p.err;
    EXPECT_NE(p.err.find(where, at), std::string::npos) << cmd << ": " << p.err;
  }

  TempDir d;
  std::string bytes, arc;
  std::size_t damageAt = kIntact;
  std::map<std::string, std::string> before;
};

TEST_P(DamageAtTheEdges, TestAndExtractSayWhatTheyCouldNotRead) {
  Proc t = lha(d.str(), {"-t", arc});
  Proc x = lha(d.str(), {"-x", "-w=" + (d / "out").string(), arc});
  if (damageAt == kIntact) {
    EXPECT_EQ(t.status, 0) << t.all();
    EXPECT_NE(t.out.find("All entries tested OK"), std::string::npos) << t.out;
    EXPECT_EQ(x.status, 0) << x.all();
    EXPECT_EQ(snapshot(d / "out"),
              (std::map<std::string, std::string>{{"first.txt", "f:" + kFirst},
                                                  {"second.txt", "f:second entry, the damaged one\n"},
                                                  {"third.txt", "f:" + kThird}}));
    return;
  }
  expectDamage(t, "-t");
  EXPECT_EQ(t.out.find("All entries tested OK"), std::string::npos) << t.out;
  expectDamage(x, "-x");
  fs::create_directories(d / "out");
  EXPECT_EQ(snapshot(d / "out"), before);
}

TEST_P(DamageAtTheEdges, AddAndDeleteRewriteOnlyWhatTheyReadToTheEnd) {
  writeFile(d / "src/new.txt", "new");
  Proc add = lha((d / "src").string(), {"-a", arc, "new.txt"});
  if (GetParam().rewritable) {
    ASSERT_EQ(add.status, 0) << add.all();
    Proc del = lha(d.str(), {"-d", arc, "second.txt"});
    ASSERT_EQ(del.status, 0) << del.all();
    EXPECT_EQ(listedNames(d.str(), arc), (std::vector<std::string>{"first.txt", "third.txt", "new.txt"}));
    return;
  }
  Proc del = lha(d.str(), {"-d", arc, "first.txt"});
  for (const Proc *p : {&add, &del}) {
    expectDamage(*p, p == &add ? "-a" : "-d");
    EXPECT_NE(p->err.find("lha64: " + arc + ": not changed"), std::string::npos) << p->err;
  }
  EXPECT_EQ(readFile(arc), bytes);
}

INSTANTIATE_TEST_SUITE_P(Shapes, DamageAtTheEdges, ::testing::ValuesIn(edgeShapes()),
                         [](const auto &test) { return std::string(test.param.label); });

}  // namespace
