// Extraction stays inside the target folder whatever the names hold. Each
// case is a small archive built byte by byte with the extended headers that
// make a name dangerous: a code page whose decoding swallows a '/' into one
// character, UTF-16 names with a NUL, links inside the archive and links
// already in the target. The target's parent holds a marker file, a folder
// and a link to it; after -x and after -xf nothing but the target has
// changed.
#include "lha64_test_util.h"

#include <gtest/gtest.h>

using namespace lha64test;

namespace {

// One extended header: type and body (the next-size field is added).
struct Ext {
  std::uint8_t type;
  std::string body;
};

std::string le16(unsigned v) { return {static_cast<char>(v & 0xFF), static_cast<char>((v >> 8) & 0xFF)}; }
std::string le32(std::uint32_t v) { return le16(v & 0xFFFF) + le16(v >> 16); }

std::string utf16le(const std::u16string &s) {
  std::string out;
  for (char16_t c : s) out += le16(c);
  return out;
}

// A level-2 member with exactly the extended headers given (after the
// header CRC), its data stored as -lh0- (or a -lhd- entry when data is
// empty and mode says folder or link).
std::string level2Member(const std::vector<Ext> &exts, const std::string &method, const std::string &data) {
  std::vector<Ext> all{{0x00, le16(0)}};
  all.insert(all.end(), exts.begin(), exts.end());
  std::size_t total = 26;
  for (const Ext &e : all) total += 3 + e.body.size();
  if ((total & 0xFF) == 0) {  // a low size byte of 0 reads as the end marker
    all[0].body.push_back('\0');
    ++total;
  }
  std::uint16_t crc = lzh::crc16(0, reinterpret_cast<const std::uint8_t *>(data.data()), data.size());
  std::string h = le16(static_cast<unsigned>(total)) + method + le32(static_cast<std::uint32_t>(data.size())) +
                  le32(static_cast<std::uint32_t>(data.size())) + le32(1600000000) + "\x20\x02" + le16(crc) + "U" +
                  le16(static_cast<unsigned>(3 + all[0].body.size()));
  std::size_t crcAt = 0;
  for (std::size_t i = 0; i < all.size(); ++i) {
    h.push_back(static_cast<char>(all[i].type));
    if (i == 0) crcAt = h.size();
    h += all[i].body;
    h += le16(i + 1 < all.size() ? static_cast<unsigned>(3 + all[i + 1].body.size()) : 0);
  }
  std::uint16_t hcrc = lzh::crc16(0, reinterpret_cast<const std::uint8_t *>(h.data()), h.size());
  h.replace(crcAt, 2, le16(hcrc));
  return h + data;
}

const Ext kCp932{0x46, le32(932)};
Ext name(const std::string &n) { return {0x01, n}; }
Ext dir(const std::string &d) { return {0x02, d}; }
Ext mode(unsigned m) { return {0x50, le16(m)}; }

std::string cp932File(const std::string &d, const std::string &n, const std::string &data) {
  return level2Member({kCp932, dir(d), name(n), mode(0100644)}, "-lh0-", data);
}
// A link entry: the path "directory + name" holds "link|target". A lead
// byte that ends the directory field decodes on its own.
std::string cp932Link(const std::string &d, const std::string &n) {
  return level2Member({kCp932, dir(d), name(n), mode(0120777)}, "-lhd-", "");
}

struct Attack {
  const char *label;
  std::string archive;
  std::vector<std::pair<std::string, std::string>> linksInTarget;  // name, target: there before extraction
};

std::vector<Attack> attacks() {
  const std::string L = "l\xE0";  // a CP932 lead byte: the decoder takes the next byte with it
  return {
      // A link to the target itself, then a file whose folder decodes as
      // "là/..": through the link and up into the parent.
      {"cp932_link_then_slash_dotdot", cp932Link(L, "|.") + cp932File(L + "/..\xFF", "marker.txt", "pwned") + '\0', {}},
      {"cp932_slash_dotdot_in_name", cp932Link(L, "|.") + cp932File("", L + "/../marker.txt", "pwned") + '\0', {}},
      // The same step through a link that is already in the target.
      {"cp932_through_existing_link", cp932File(L + "/\xFF", "marker.txt", "pwned") + '\0', {{"l\xC3\xA0", ".."}}},
      {"cp932_existing_link_in_name", cp932File("", L + "/marker.txt", "pwned") + '\0', {{"l\xC3\xA0", ".."}}},
      {"cp932_existing_link_to_folder",
       cp932File(L + "/\xFF", "new.txt", "pwned") + '\0',
       {{"l\xC3\xA0", "../folder"}}},
      // Undecodable CP932 falls back byte by byte: a '\' that was a trail byte.
      {"cp932_fallback_backslash", cp932File("\x80\x83\\..\xFF", "marker.txt", "pwned") + '\0', {}},
      // UTF-16 names: a NUL would end the name the system sees at "..".
      {"utf16_nul_after_dotdot",
       level2Member({{0x44, utf16le(std::u16string(u"..") + char16_t(0) + u"x/marker.txt")}, name("x"), mode(0100644)},
                    "-lh0-", "pwned") +
           '\0',
       {}},
      {"utf16_directory_nul",
       level2Member(
           {{0x45, utf16le(std::u16string(u"..") + char16_t(0) + char16_t(0xFFFF))}, name("marker.txt"), mode(0100644)},
           "-lh0-", "pwned") +
           '\0',
       {}},
      // Plain shapes, for completeness: a link inside, then a file through it.
      {"link_to_parent_folder_then_file",
       level2Member({name("up|.."), mode(0120777)}, "-lhd-", "") +
           level2Member({dir(std::string("up\xFF")), name("marker.txt"), mode(0100644)}, "-lh0-", "pwned") + '\0',
       {}},
      {"existing_link_to_outside",
       level2Member({dir("out\xFF"), name("new.txt"), mode(0100644)}, "-lh0-", "pwned") + '\0',
       {{"out", "../folder"}}},
  };
}

class Containment : public ::testing::TestWithParam<std::tuple<Attack, const char *>> {};

// Everything in the scratch folder except the target.
std::map<std::string, std::string> outsideTarget(const fs::path &scratch) {
  auto all = snapshot(scratch);
  std::map<std::string, std::string> out;
  for (auto &[k, v] : all)
    if (k != "target" && k.rfind("target/", 0) != 0) out[k] = v;
  return out;
}

TEST_P(Containment, NothingOutsideTheTargetChanges) {
  const Attack &a = std::get<0>(GetParam());
  const std::string cmd = std::get<1>(GetParam());
  TempDir arcDir, scratch;
  writeFile(arcDir / "evil.lzh", a.archive);
  writeFile(scratch / "marker.txt", "marker");
  writeFile(scratch / "folder/kept.txt", "kept");
  fs::create_symlink("folder", scratch / "link");
  fs::create_directories(scratch / "target");
  for (const auto &[n, t] : a.linksInTarget) fs::create_symlink(t, scratch / "target" / n);
  const auto before = outsideTarget(scratch.path());

  Proc r = lha(scratch.str(), {cmd, "-w=" + (scratch / "target").string(), (arcDir / "evil.lzh").string()});
  EXPECT_LT(r.status, 128) << "crashed";
  EXPECT_EQ(r.status, 1) << "the dangerous entry is refused\n" << r.all();
  EXPECT_NE(r.err.find("lha64: "), std::string::npos) << r.err;
  EXPECT_EQ(outsideTarget(scratch.path()), before) << r.all();
  EXPECT_FALSE(fs::exists(arcDir / "marker.txt"));
}

INSTANTIATE_TEST_SUITE_P(Attacks, Containment,
                         ::testing::Combine(::testing::ValuesIn(attacks()), ::testing::Values("-x", "-xf")),
                         [](const auto &test) {
                           return std::string(std::get<0>(test.param).label) +
                                  (std::string(std::get<1>(test.param)) == "-x" ? "_x" : "_xf");
                         });

// The decoded name is split where a separator appears after decoding, so
// the listing shows every component, ".." included.
TEST(Containment, ListingShowsTheComponentsAfterDecoding) {
  TempDir d;
  writeFile(d / "evil.lzh", cp932File("l\xE0/..\xFF", "marker.txt", "pwned") + '\0');
  Proc r = lha(d.str(), {"-vv", (d / "evil.lzh").string()});
  ASSERT_EQ(r.status, 0) << r.err;
  Listed p = listed(d.str(), (d / "evil.lzh").string());
  ASSERT_EQ(p.error, "") << r.out;
  EXPECT_EQ(p.names, (std::vector<std::string>{"l\xC3\xA0/../marker.txt"}));
  Proc x = lha(d.str(), {"-x", "-w=" + (d / "t").string(), (d / "evil.lzh").string()});
  EXPECT_EQ(x.status, 1);
  EXPECT_NE(x.err.find("\"..\""), std::string::npos) << x.err;
}

// A link may be the last component of an entry: with the link created, the
// names below it are refused, and a later file of the link's own name
// replaces the link (with -f), never what it points to.
TEST(Containment, ALinkIsTheLastStepNeverOneOnTheWay) {
  TempDir d;
  writeFile(d / "a.lzh", level2Member({name("cur|."), mode(0120777)}, "-lhd-", "") +
                             level2Member({dir("cur\xFF"), name("x.txt"), mode(0100644)}, "-lh0-", "through") +
                             level2Member({name("cur"), mode(0100644)}, "-lh0-", "file") + '\0');
  Proc r = lha(d.str(), {"-xf", "-w=" + (d / "t").string(), (d / "a.lzh").string()});
  EXPECT_EQ(r.status, 1) << r.all();
  // Links are made after the files: "cur" is a real folder by then, so
  // neither the file nor the link of that name replaces it.
  EXPECT_NE(r.err.find("cur: a folder of that name exists"), std::string::npos) << r.err;
  auto got = snapshot(d / "t");
  EXPECT_EQ(got, (std::map<std::string, std::string>{{"cur", "d"}, {"cur/x.txt", "f:through"}}));

  // A link below a link of the same run: the first is made, the second is
  // refused on the way.
  writeFile(d / "b.lzh", level2Member({name("up|."), mode(0120777)}, "-lhd-", "") +
                             level2Member({dir("up\xFF"), name("z|x"), mode(0120777)}, "-lhd-", "") + '\0');
  r = lha(d.str(), {"-xf", "-w=" + (d / "u").string(), (d / "b.lzh").string()});
  EXPECT_EQ(r.status, 1) << r.all();
  EXPECT_NE(r.err.find("up is a symbolic link"), std::string::npos) << r.err;
  EXPECT_EQ(snapshot(d / "u"), (std::map<std::string, std::string>{{"up", "l:."}}));
}

}  // namespace
