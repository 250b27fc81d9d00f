// Whole-archive scanning (self-extractor prefixes, a stub carrying its own
// small archive, missing end marker, trailing junk, truncation) and the
// writer that replaces an archive only on commit.
#include "files.h"
#include "lzh/archive.h"
#include "lzh/codec.h"
#include "tempdir.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace {

// The writer tests name their temporaries as a tool of their own would.
constexpr lzh::TempFamily kTemps{".test-", 0x5eed5eed5eed5eedULL};

namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;

Bytes member(const std::string &name, const std::string &data, int level = 2) {
  lzh::MemberHeader h;
  h.level = level;
  h.method = "-lh0-";
  h.name = name;
  h.packedSize = h.originalSize = data.size();
  h.crc = lzh::crc16(0, reinterpret_cast<const std::uint8_t *>(data.data()), data.size());
  Bytes b;
  std::string err;
  EXPECT_TRUE(lzh::buildHeader(h, b, err)) << err;
  b.insert(b.end(), data.begin(), data.end());
  return b;
}

Bytes cat(std::initializer_list<Bytes> parts) {
  Bytes out;
  for (const Bytes &p : parts) out.insert(out.end(), p.begin(), p.end());
  return out;
}

Bytes text(const std::string &s) { return Bytes(s.begin(), s.end()); }

lzh::ArchiveScan scan(const Bytes &b) {
  lzh::MemoryReader r(b.data(), b.size());
  return lzh::scanArchive(r);
}

std::vector<std::string> names(const lzh::ArchiveScan &s) {
  std::vector<std::string> v;
  for (const auto &m : s.members) v.push_back(m.display);
  return v;
}

TEST(Scan, PlainArchiveWithMarker) {
  Bytes a = cat({member("a", "1", 0), member("b", "22", 1), member("c", "333", 2), {0}});
  lzh::ArchiveScan s = scan(a);
  ASSERT_TRUE(s.ok) << s.error;
  EXPECT_EQ(names(s), (std::vector<std::string>{"a", "b", "c"}));
  EXPECT_EQ(s.prefixLength, 0u);
  EXPECT_TRUE(s.warning.empty());
}

TEST(Scan, MissingEndMarkerIsANormalEnd) {
  lzh::ArchiveScan s = scan(cat({member("a", "1"), member("b", "2")}));
  ASSERT_TRUE(s.ok) << s.error;
  EXPECT_EQ(s.members.size(), 2u);
  EXPECT_TRUE(s.warning.empty());
}

TEST(Scan, BytesAfterTheMarkerAreIgnored) {
  lzh::ArchiveScan s = scan(cat({member("a", "1"), {0, 0x1A, 0x1A, 'j', 'u', 'n', 'k'}}));
  ASSERT_TRUE(s.ok);
  EXPECT_EQ(s.members.size(), 1u);
  EXPECT_TRUE(s.warning.empty());
}

TEST(Scan, JunkWithoutMarkerStopsWithAWarning) {
  lzh::ArchiveScan s = scan(cat({member("a", "1"), text("\x1A\x1A\x1A this is not a header at all")}));
  ASSERT_TRUE(s.ok) << s.error;
  EXPECT_EQ(s.members.size(), 1u);
  EXPECT_NE(s.warning.find("trailing"), std::string::npos);
}

TEST(Scan, EmptyArchives) {
  lzh::ArchiveScan s = scan(Bytes{0});
  EXPECT_TRUE(s.ok);
  EXPECT_TRUE(s.members.empty());
  s = scan(Bytes{});
  EXPECT_TRUE(s.ok);
  EXPECT_TRUE(s.members.empty());
}

TEST(Scan, SelfExtractorPrefixIsSkippedAndDecoysRejected) {
  // The stub's text holds method tags that do not validate as headers.
  Bytes stub = text("MZ\x90\x00 stub program -lh5- and -----  usage: -lh0- files  ");
  stub.resize(40000, 0x90);
  Bytes tail = text("more -lh7- decoy text -lhd- ....................");
  stub.insert(stub.end(), tail.begin(), tail.end());
  Bytes a = cat({stub, member("payload.txt", "data"), {0}});
  lzh::ArchiveScan s = scan(a);
  ASSERT_TRUE(s.ok) << s.error;
  EXPECT_EQ(names(s), std::vector<std::string>{"payload.txt"});
  EXPECT_EQ(s.prefixLength, stub.size());
}

TEST(Scan, StubCarryingItsOwnArchiveThenThePayload) {
  // As the Amiga self-extractor: stub, its usage text as a one-member
  // archive with a marker, one more zero, then the real archive.
  Bytes a = cat({text(std::string("\x00\x00\x03\xF3 amiga stub code", 20)),
                 member("usage.txt", "how to use", 2),
                 {0, 0},
                 member("real1", "r1"),
                 member("real2", "r2"),
                 {0}});
  lzh::ArchiveScan s = scan(a);
  ASSERT_TRUE(s.ok) << s.error;
  EXPECT_EQ(names(s), (std::vector<std::string>{"real1", "real2"}));
}

TEST(Scan, NotAnArchive) {
  lzh::ArchiveScan s = scan(text("hello, this is a plain text file and no archive\n"));
  EXPECT_FALSE(s.ok);
  EXPECT_NE(s.error.find("not an LHA archive"), std::string::npos);
}

TEST(Scan, TruncationAndDamageKeepTheMembersBeforeThem) {
  Bytes good = cat({member("a", "1111"), member("b", "2222"), {0}});
  std::size_t second = member("a", "1111").size();
  for (std::size_t cut : {second + 3, second + 10, second + 25, good.size() - 3}) {
    Bytes a(good.begin(), good.begin() + static_cast<long>(cut));
    lzh::ArchiveScan s = scan(a);
    ASSERT_TRUE(s.ok) << "cut at " << cut << ": " << s.error;
    EXPECT_FALSE(s.readToEnd());
    EXPECT_EQ(s.damage.rfind("truncated at offset " + std::to_string(second), 0), 0u) << s.damage;
    EXPECT_EQ(names(s), std::vector<std::string>{"a"});
  }
  Bytes bad = good;
  bad[second + 30] ^= 0xFF;  // inside the second header: its CRC fails
  lzh::ArchiveScan s = scan(bad);
  ASSERT_TRUE(s.ok) << s.error;
  EXPECT_EQ(s.damage.rfind("bad header at offset " + std::to_string(second) + " (", 0), 0u) << s.damage;
  EXPECT_EQ(names(s), std::vector<std::string>{"a"});
  EXPECT_TRUE(scan(good).readToEnd());
}

TEST(Scan, FirstHeaderWithABrokenTagIsDamageNotAProgram) {
  // Its sizes lead exactly to the second header, which the search finds.
  Bytes a = cat({member("a", "1111"), member("b", "2222"), {0}});
  a[3] = 'X';
  lzh::ArchiveScan s = scan(a);
  ASSERT_TRUE(s.ok) << s.error;
  EXPECT_EQ(s.damage, "bad header at offset 0 (no method tag where a header should start)");
  EXPECT_TRUE(s.members.empty());
  a[3] = 'l';
  a[0] = 0;  // and with its size byte zeroed instead
  s = scan(a);
  EXPECT_EQ(s.damage, "bad header at offset 0 (its size byte is 0)");
}

// Level-1 base headers with correct checksums, each the body of a 28-byte
// extended header of one long chain, so that every candidate walks the rest
// of the chain (bench/lookalike.py writes large ones). Each candidate's skip
// size reaches end, where its chain fails.
Bytes lookAlikes(std::size_t count, std::size_t end) {
  Bytes out = text("MZ");
  for (std::size_t k = 0; k < count; ++k) {
    std::size_t at = out.size() + 1;
    Bytes base(27, 0);
    base[0] = 25;
    const char *tag = "-lh5-";
    std::copy(tag, tag + 5, base.begin() + 2);
    std::uint32_t skip = static_cast<std::uint32_t>(end - (at + 27));
    for (int i = 0; i < 4; ++i) base[7 + i] = static_cast<std::uint8_t>(skip >> (8 * i));
    base[20] = 1;
    base[24] = 'U';
    base[25] = 28;
    unsigned sum = 0;
    for (std::size_t i = 2; i < 27; ++i) sum += base[i];
    base[1] = static_cast<std::uint8_t>(sum);
    out.push_back(0x7E);
    out.insert(out.end(), base.begin(), base.end());
  }
  out.resize(end, 0x01);  // a next size of 0x0101 runs past every candidate's skip
  return out;
}

TEST(Scan, HeaderLookAlikesAreNoArchive) {
  lzh::ArchiveScan s = scan(lookAlikes(2000, 2 + 2000 * 28 + 4));
  EXPECT_FALSE(s.ok);
  EXPECT_EQ(s.error, "not an LHA archive");
}

TEST(Scan, HeaderLookAlikesBeforeAPayloadDoNotHideIt) {
  Bytes a = cat({lookAlikes(300, 2 + 300 * 28 + 4), member("payload.txt", "data"), {0}});
  lzh::ArchiveScan s = scan(a);
  ASSERT_TRUE(s.ok) << s.error;
  EXPECT_TRUE(s.readToEnd()) << s.damage << s.warning;
  EXPECT_EQ(names(s), std::vector<std::string>{"payload.txt"});
  EXPECT_EQ(s.prefixLength, 2 + 300 * 28 + 4u);
}

// The recovering walk crosses a region of look-alikes that spends the header
// budget many times over (each of the first candidates walks up to 64 KiB of
// chain): past the budget only short headers are read, and the entry behind
// the region is still found, whose header is short.
TEST(Recover, LookAlikesPastTheHeaderBudgetAreCrossed) {
  const Bytes first = member("first.txt", "before the look-alikes");
  const Bytes region = lookAlikes(4000, 2 + 4000 * 28 + 4);
  const Bytes a = cat({first, region, member("last.txt", "after them"), {0}});
  lzh::MemoryReader r(a.data(), a.size());
  lzh::ArchiveScan s = lzh::recoverArchive(r);
  ASSERT_TRUE(s.ok) << s.error;
  EXPECT_EQ(names(s), (std::vector<std::string>{"first.txt", "last.txt"}));
  ASSERT_EQ(s.regions.size(), 1u);
  EXPECT_EQ(s.regions[0].from, first.size());
  EXPECT_EQ(s.regions[0].to, first.size() + region.size());
  EXPECT_TRUE(s.regions[0].entries.empty());
}

// A member whose data runs past the end still names itself in the damage.
TEST(Recover, AMemberCutShortIsNamedInItsRegion) {
  Bytes a = cat({member("a.txt", "complete"), member("b.txt", std::string(300, 'b'))});
  a.resize(a.size() - 100);
  lzh::MemoryReader r(a.data(), a.size());
  lzh::ArchiveScan s = lzh::recoverArchive(r);
  ASSERT_TRUE(s.ok) << s.error;
  EXPECT_EQ(names(s), std::vector<std::string>{"a.txt"});
  ASSERT_EQ(s.regions.size(), 1u);
  EXPECT_EQ(s.regions[0].from, member("a.txt", "complete").size());
  EXPECT_EQ(s.regions[0].to, a.size());
  EXPECT_EQ(s.regions[0].entries, std::vector<std::string>{"b.txt"});
}

TEST(Scan, ManyMembersListQuickly) {
  Bytes a;
  for (int i = 0; i < 20000; ++i) {
    Bytes m = member("f" + std::to_string(i), "x");
    a.insert(a.end(), m.begin(), m.end());
  }
  a.push_back(0);
  lzh::ArchiveScan s = scan(a);
  ASSERT_TRUE(s.ok);
  EXPECT_EQ(s.members.size(), 20000u);
  EXPECT_EQ(s.members.back().display, "f19999");
}

using orvotest::readFile;
using orvotest::TempDir;

std::size_t entries(const fs::path &dir) {
  return static_cast<std::size_t>(std::distance(fs::directory_iterator(dir), fs::directory_iterator()));
}

TEST(Writer, NothingReachesTheTargetBeforeCommit) {
  TempDir d;
  fs::path target = d.path() / "a.lzh";
  { std::ofstream(target) << "original"; }
  chmod(target.c_str(), 0640);
  {
    lzh::ArchiveWriter w(kTemps);
    std::string err;
    ASSERT_TRUE(w.begin(target.string(), err)) << err;
    EXPECT_EQ(fs::path(w.tempPath()).parent_path(), d.path());
    Bytes data = text("new archive");
    ASSERT_TRUE(w.write(data.data(), data.size()));
    EXPECT_EQ(readFile(target), "original");
    EXPECT_EQ(entries(d.path()), 2u);
  }  // dropped without commit
  EXPECT_EQ(readFile(target), "original");
  EXPECT_EQ(entries(d.path()), 1u) << "temporary file removed";

  lzh::ArchiveWriter w(kTemps);
  std::string err;
  ASSERT_TRUE(w.begin(target.string(), err));
  Bytes data = text("0123456789");
  ASSERT_TRUE(w.write(data.data(), data.size()));
  Bytes patch = text("AB");
  ASSERT_TRUE(w.writeAt(3, patch.data(), patch.size()));
  ASSERT_TRUE(w.truncate(8));
  ASSERT_TRUE(w.commit(err)) << err;
  EXPECT_EQ(readFile(target), "012AB567");
  struct stat st {};
  stat(target.c_str(), &st);
  EXPECT_EQ(st.st_mode & 0777, 0640u) << "keeps the permission bits of the archive it replaces";
  EXPECT_EQ(entries(d.path()), 1u);
}

TEST(Writer, AnArchiveBehindASymbolicLinkIsReplacedWhereItIs) {
  TempDir d;
  fs::create_directories(d.path() / "real");
  { std::ofstream(d.path() / "real/a.lzh") << "old"; }
  fs::create_symlink("real/a.lzh", d.path() / "link.lzh");
  lzh::ArchiveWriter w(kTemps);
  std::string err;
  ASSERT_TRUE(w.begin((d.path() / "link.lzh").string(), err)) << err;
  EXPECT_EQ(fs::path(w.tempPath()).parent_path(), d.path() / "real");
  Bytes data = text("new");
  ASSERT_TRUE(w.write(data.data(), data.size()));
  ASSERT_TRUE(w.commit(err)) << err;
  EXPECT_TRUE(fs::is_symlink(d.path() / "link.lzh"));
  EXPECT_EQ(readFile(d.path() / "real/a.lzh"), "new");
}

TEST(Writer, TwoWritersNeverShareATemporaryFile) {
  TempDir d;
  lzh::ArchiveWriter a(kTemps), b(kTemps);
  std::string err;
  ASSERT_TRUE(a.begin((d.path() / "x.lzh").string(), err));
  ASSERT_TRUE(b.begin((d.path() / "x.lzh").string(), err));
  EXPECT_NE(a.tempPath(), b.tempPath());
}

TEST(Writer, LargeWritesAndPatchesAcrossTheBuffer) {
  TempDir d;
  lzh::ArchiveWriter w(kTemps);
  std::string err;
  ASSERT_TRUE(w.begin((d.path() / "big.lzh").string(), err));
  Bytes chunk(100000);
  for (std::size_t i = 0; i < chunk.size(); ++i) chunk[i] = static_cast<std::uint8_t>(i * 7);
  for (int i = 0; i < 10; ++i) ASSERT_TRUE(w.write(chunk.data(), chunk.size()));
  Bytes mark = text("MARK");
  ASSERT_TRUE(w.writeAt(10, mark.data(), mark.size()));  // long since flushed
  ASSERT_TRUE(w.truncate(250000));
  ASSERT_TRUE(w.commit(err)) << err;
  std::string got = readFile(d.path() / "big.lzh");
  ASSERT_EQ(got.size(), 250000u);
  EXPECT_EQ(got.substr(10, 4), "MARK");
  EXPECT_EQ(static_cast<std::uint8_t>(got[200001]), static_cast<std::uint8_t>(1 * 7));
}

TEST(Writer, AFolderThatCannotBeWrittenIsAClearError) {
  if (geteuid() == 0) GTEST_SKIP() << "root writes everywhere";
  TempDir d;
  fs::create_directories(d.path() / "ro");
  chmod((d.path() / "ro").c_str(), 0555);
  lzh::ArchiveWriter w(kTemps);
  std::string err;
  EXPECT_FALSE(w.begin((d.path() / "ro/a.lzh").string(), err));
  EXPECT_NE(err.find("temporary"), std::string::npos);
  chmod((d.path() / "ro").c_str(), 0755);
}

}  // namespace
