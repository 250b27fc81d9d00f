// Recovering damaged archives (--recover): the entries the damage did not
// touch come back byte for byte past the damage, the damaged stretches are
// reported with their ranges and the entries lost in them, the exit status is
// 1, and --copy-to writes a new archive of the entries that test good, which
// the independent readers accept. Headers that only look valid (a stored
// archive inside an intact entry, random bytes that pass the 8-bit checksum)
// never create files.
#include "lha64_test_util.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

using namespace lha64test;

namespace {

constexpr int kEntries = 6;

std::string noise(std::uint32_t seed, std::size_t n) {
  std::string s;
  for (std::size_t i = 0; i < n; ++i) {
    seed = seed * 1664525u + 1013904223u;
    s.push_back(static_cast<char>(seed >> 24));
  }
  return s;
}

// Text that packs to a few KiB: words drawn from a small vocabulary.
std::string words(std::uint32_t seed, std::size_t n) {
  static const char *const kWords[] = {"alpha ", "beta ",   "gamma ", "delta\n", "epsilon ", "zeta ",
                                       "eta ",   "theta\n", "iota ",  "kappa ",  "lambda ",  "mu\n"};
  std::string s;
  while (s.size() < n) {
    seed = seed * 1664525u + 1013904223u;
    s += kWords[(seed >> 16) % 12];
    if ((seed >> 8) % 7 == 0) s += std::to_string(seed % 100000);
  }
  return s;
}

struct Layout {
  std::uint64_t header, data, end;
};

// Where each member of an undamaged archive lies, read with the library.
std::vector<Layout> layoutOf(const std::string &bytes) {
  lzh::MemoryReader in(reinterpret_cast<const std::uint8_t *>(bytes.data()), bytes.size());
  std::vector<Layout> out;
  std::uint64_t pos = 0;
  for (;;) {
    lzh::HeaderRead r = lzh::readHeader(in, pos);
    if (r.status != lzh::HeaderStatus::ok) break;
    out.push_back({pos, r.dataOffset, r.dataOffset + r.header.packedSize});
    pos = out.back().end;
  }
  return out;
}

std::string entryName(int i) { return "entry" + std::to_string(i) + ".dat"; }

// What one damage shape did to the archive: the damaged bytes, and which
// entries it destroyed.
struct Damage {
  std::string bytes;
  std::set<int> lost;               // entries that must not come back
  bool structural = true;           // false: only an entry's data changed
  std::uint64_t firstBad = 0;       // the first damaged byte
  std::uint64_t resume = 0;         // where the next intact header now starts
  std::set<std::string> namedLost;  // entries the damage report must name
};

Damage damageOf(const std::string &archive, std::set<int> lost) {
  Damage d;
  d.bytes = archive;
  d.lost = std::move(lost);
  return d;
}

struct Shape {
  const char *label;
  std::function<Damage(const std::string &, const std::vector<Layout> &)> apply;
};

std::vector<Shape> shapes() {
  return {
      {"header_byte_flipped",
       [](const std::string &a, const std::vector<Layout> &m) {
         Damage d = damageOf(a, {2});
         // The first letter of the stored name: the checksum (levels 0, 1)
         // or the header CRC (level 2) no longer matches.
         const std::size_t at = a.find(entryName(2), m[2].header);
         d.bytes[at] ^= 0x20;
         d.firstBad = m[2].header;
         d.resume = m[3].header;
         return d;
       }},
      {"data_byte_flipped",
       [](const std::string &a, const std::vector<Layout> &m) {
         Damage d = damageOf(a, {2});
         d.bytes[(m[2].data + m[2].end) / 2] ^= 0x10;
         d.structural = false;
         return d;
       }},
      {"500_bytes_cut_from_the_middle",
       [](const std::string &a, const std::vector<Layout> &m) {
         Damage d = damageOf(a, {2});
         d.bytes.erase(m[2].data + 200, 500);
         d.firstBad = m[2].data;
         d.resume = m[3].header - 500;
         d.namedLost = {entryName(2)};
         return d;
       }},
      {"4_KiB_of_zeros_over_two_headers",
       [](const std::string &a, const std::vector<Layout> &m) {
         Damage d = damageOf(a, {});
         // From inside entry 1 (or 2) to 100 bytes into entry 3's data:
         // entries 2 and 3 lose their headers.
         const std::uint64_t end = m[3].data + 100, start = end - 4096;
         std::fill(d.bytes.begin() + static_cast<std::ptrdiff_t>(start),
                   d.bytes.begin() + static_cast<std::ptrdiff_t>(end), '\0');
         for (int i = 0; i < kEntries; ++i)
           if (m[i].end > start && m[i].header < end) d.lost.insert(i);
         d.firstBad = start;
         d.resume = m[4].header;
         return d;
       }},
      {"junk_inserted_between_entries",
       [](const std::string &a, const std::vector<Layout> &m) {
         Damage d = damageOf(a, {});
         d.bytes.insert(m[3].header, noise(77, 777));
         d.firstBad = m[3].header;
         d.resume = m[3].header + 777;
         return d;
       }},
      {"truncated_end",
       [](const std::string &a, const std::vector<Layout> &m) {
         Damage d = damageOf(a, {kEntries - 1});
         const Layout &last = m[kEntries - 1];
         d.bytes.resize((last.data + last.end) / 2);
         d.firstBad = last.header;
         d.resume = d.bytes.size();
         d.namedLost = {entryName(kEntries - 1)};
         return d;
       }},
  };
}

struct Combo {
  const char *method;  // -o5 / -o7, or "lh0" (incompressible contents, stored)
  const char *level;
};

class Recover : public ::testing::TestWithParam<Combo> {};

TEST_P(Recover, EveryDamageShapeGivesBackTheUntouchedEntries) {
  for (const char *oracle : {"lhasa", "7zz", "bsdtar"})
    if (!haveProgram(oracle)) GTEST_SKIP() << oracle << " is not installed (scripts/install-deps.sh installs it)";
  TempDir d;
  const bool stored = std::string(GetParam().method) == "lh0";
  std::vector<std::string> contents;
  for (int i = 0; i < kEntries; ++i) {
    contents.push_back(stored ? noise(100 + i, 2500 + 100 * i) : words(100 + i, 7000 + 300 * i));
    writeFile(d / "src" / entryName(i), contents.back());
  }
  const std::string archive = (d / "good.lzh").string();
  std::vector<std::string> add = {"-a", stored ? "-o5" : GetParam().method, GetParam().level, archive};
  for (int i = 0; i < kEntries; ++i) add.push_back(entryName(i));
  Proc a = lha((d / "src").string(), add);
  ASSERT_EQ(a.status, 0) << a.err;
  const std::string good = readFile(archive);
  const std::vector<Layout> layout = layoutOf(good);
  ASSERT_EQ(layout.size(), static_cast<std::size_t>(kEntries));
  for (const Layout &l : layout) ASSERT_GT(l.end - l.data, 1200u) << "entries too small for the shapes";
  Listed listedGood = listed(d.str(), archive);
  for (const JsonRecord &e : listedGood.entries)
    ASSERT_EQ(e.get("method"), stored ? "-lh0-" : std::string("-lh") + (GetParam().method + 2) + "-");

  for (const Shape &shape : shapes()) {
    SCOPED_TRACE(shape.label);
    const Damage damage = shape.apply(good, layout);
    const fs::path dir = d / shape.label;
    fs::create_directories(dir);
    const std::string damaged = (dir / "damaged.lzh").string();
    writeFile(damaged, damage.bytes);

    JsonRun x = lhaJson(dir.string(), {"--recover", "-x", "-w=" + (dir / "out").string(), damaged});
    ASSERT_EQ(x.parseError, "");
    EXPECT_EQ(x.proc.status, 1) << x.proc.err;
    std::map<std::string, std::string> expected;
    std::vector<std::string> kept;
    for (int i = 0; i < kEntries; ++i)
      if (!damage.lost.count(i)) {
        expected[entryName(i)] = "f:" + contents[i];
        kept.push_back(entryName(i));
      }
    EXPECT_EQ(snapshot(dir / "out"), expected);

    // Entries reported: every failed one is a lost one; every lost entry
    // whose header was still readable is named in the damage report.
    for (const std::string &name : x.names("failed")) {
      bool lost = false;
      for (int i : damage.lost) lost = lost || name == entryName(i);
      EXPECT_TRUE(lost) << name << " failed but was not damaged";
    }
    const std::vector<std::string> named = x.names("damaged_entry");
    for (const std::string &name : damage.namedLost)
      EXPECT_NE(std::find(named.begin(), named.end(), name), named.end()) << name << " not named";
    if (!damage.structural) {
      EXPECT_EQ(x.names("failed"), std::vector<std::string>{entryName(2)});
      EXPECT_TRUE(x.of("damage").empty());
    } else {
      const std::vector<JsonRecord> regions = x.of("damage");
      ASSERT_EQ(regions.size(), 1u) << x.proc.err;
      EXPECT_EQ(regions[0].number("to"), damage.resume);
      EXPECT_LE(regions[0].number("from"), damage.firstBad);
      EXPECT_GE(regions[0].number("from"),
                layout[damage.lost.empty() ? 0 : static_cast<std::size_t>(*damage.lost.begin())].header);
      EXPECT_FALSE(regions[0].get("why").empty());
      EXPECT_NE(x.proc.err.find("damaged from offset " + regions[0].get("from") + " to " + regions[0].get("to")),
                std::string::npos)
          << x.proc.err;
    }

    // The repaired copy: the kept entries, in order, read by every reader.
    const std::string copy = (dir / "repaired.lzh").string();
    Proc c = lha(dir.string(), {"--recover", "--copy-to=" + copy, damaged});
    EXPECT_EQ(c.status, 1) << c.err;
    EXPECT_EQ(readFile(damaged), damage.bytes) << "the damaged archive was changed";
    EXPECT_EQ(listedNames(dir.string(), copy), kept);
    EXPECT_EQ(lha(dir.string(), {"-t", copy}).status, 0);
    Proc lt = runIn(dir.string(), {"lhasa", "t", copy});
    EXPECT_EQ(lt.status, 0) << lt.all();
    Proc st = runIn(dir.string(), {"7zz", "t", copy});
    EXPECT_EQ(st.status, 0) << st.out;
    Proc bt = runIn(dir.string(), {"bsdtar", "-tf", copy});
    EXPECT_EQ(bt.status, 0) << bt.err;
    std::string listing;
    for (const std::string &k : kept) listing += k + "\n";
    EXPECT_EQ(bt.out, listing);
  }
}

INSTANTIATE_TEST_SUITE_P(MethodsAndLevels, Recover,
                         ::testing::Values(Combo{"lh0", "-0"}, Combo{"lh0", "-1"}, Combo{"lh0", "-2"},
                                           Combo{"-o5", "-0"}, Combo{"-o5", "-1"}, Combo{"-o5", "-2"},
                                           Combo{"-o7", "-0"}, Combo{"-o7", "-1"}, Combo{"-o7", "-2"}),
                         [](const auto &test) {
                           std::string m = test.param.method[0] == '-' ? std::string("lh") + (test.param.method + 2)
                                                                       : test.param.method;
                           return m + "_level" + (test.param.level + 1);
                         });

// An archive stored as an entry of another: while the outer entry is intact,
// recovery past later damage never takes the inner one apart; once the outer
// entry is itself damaged, its inner entries are what is left of it.
TEST(RecoverNested, AStoredArchiveIsTakenApartOnlyWhenItsEntryIsDamaged) {
  TempDir d;
  const std::string inner =
      buildArchive({fileMember("inner-a.txt", noise(1, 900)), fileMember("inner-b.txt", noise(2, 900))});
  Member outerInner = fileMember("inner.lzh", inner);
  Member before = fileMember("before.txt", "before\n");
  Member after = fileMember("after.txt", noise(3, 400));
  Member last = fileMember("last.txt", "last\n");
  const std::string archive = buildArchive({before, outerInner, after, last});
  const std::vector<Layout> m = layoutOf(archive);
  ASSERT_EQ(m.size(), 4u);

  std::string hit = archive;  // the header after the stored archive damaged
  hit[hit.find("after.txt", m[2].header)] ^= 0x20;
  writeFile(d / "hit.lzh", hit);
  Proc x = lha(d.str(), {"--recover", "-x", "-w=" + (d / "out").string(), (d / "hit.lzh").string()});
  EXPECT_EQ(x.status, 1);
  EXPECT_EQ(snapshot(d / "out"),
            (std::map<std::string, std::string>{
                {"before.txt", "f:before\n"}, {"inner.lzh", "f:" + inner}, {"last.txt", "f:last\n"}}));

  std::string cut = archive;  // bytes cut out of the stored archive's entry, after its inner entries
  cut.erase(m[1].end - 200, 150);
  writeFile(d / "cut.lzh", cut);
  Proc y = lha(d.str(), {"--recover", "-x", "-w=" + (d / "out2").string(), (d / "cut.lzh").string()});
  EXPECT_EQ(y.status, 1);
  const auto got = snapshot(d / "out2");
  EXPECT_EQ(got.count("inner.lzh"), 0u);
  EXPECT_EQ(got.at("inner-a.txt"), "f:" + noise(1, 900));
  EXPECT_EQ(got.at("after.txt"), "f:" + noise(3, 400));
  EXPECT_EQ(got.at("last.txt"), "f:last\n");
}

// Level-0 look-alikes: a known method, a plain name, sizes that fit and a
// correct 8-bit checksum, over random data. They may be listed, but their
// data never decodes to their CRC, so no file is made of them.
TEST(RecoverLookAlikes, HeadersOverRandomBytesCreateNoFiles) {
  TempDir d;
  std::string junk;
  for (int k = 0; k < 40; ++k) {
    Member fake = fileMember("fake" + std::to_string(k) + ".txt", noise(500 + k, 60), 0);
    fake.h.method = k % 2 ? "-lh5-" : "-lh0-";
    fake.h.originalSize = k % 2 ? 5000 : 60;
    fake.h.crc = static_cast<std::uint16_t>(k * 2654435761u);
    junk += noise(900 + k, 37) + buildArchive({fake}, false);
  }
  Member a = fileMember("real-a.txt", "real a\n"), b = fileMember("real-b.txt", "real b\n");
  std::string archive = buildArchive({a}, false) + junk + buildArchive({b});
  writeFile(d / "a.lzh", archive);
  Proc x = lha(d.str(), {"--recover", "-x", "-w=" + (d / "out").string(), (d / "a.lzh").string()});
  EXPECT_EQ(x.status, 1);
  EXPECT_EQ(snapshot(d / "out"),
            (std::map<std::string, std::string>{{"real-a.txt", "f:real a\n"}, {"real-b.txt", "f:real b\n"}}));
  Proc c = lha(d.str(), {"--recover", "--copy-to=" + (d / "new.lzh").string(), (d / "a.lzh").string()});
  EXPECT_EQ(c.status, 1);
  EXPECT_EQ(listedNames(d.str(), (d / "new.lzh").string()), (std::vector<std::string>{"real-a.txt", "real-b.txt"}));
}

// Junk longer than the plain scan searches (it calls it trailing data and
// stops): --recover searches on to the end and finds the entry behind it.
TEST(RecoverLongJunk, AnEntryBehindMoreJunkThanThePlainScanSearchesComesBack) {
  TempDir d;
  const std::string archive = buildArchive({fileMember("a.txt", "a\n")}, false) + noise(12, 17u << 20) +
                              buildArchive({fileMember("b.txt", "b\n")});
  writeFile(d / "a.lzh", archive);
  Proc plain = lha(d.str(), {"-l", (d / "a.lzh").string()});
  EXPECT_NE(plain.err.find("trailing data"), std::string::npos) << plain.err;
  JsonRun x = lhaJson(d.str(), {"--recover", "-x", "-w=" + (d / "out").string(), (d / "a.lzh").string()});
  EXPECT_EQ(x.proc.status, 1);
  EXPECT_EQ(snapshot(d / "out"), (std::map<std::string, std::string>{{"a.txt", "f:a\n"}, {"b.txt", "f:b\n"}}));
  ASSERT_EQ(x.of("damage").size(), 1u);
  EXPECT_EQ(x.of("damage")[0].number("to"), archive.size() - buildArchive({fileMember("b.txt", "b\n")}).size());
}

TEST(RecoverErrors, AnArchiveThatIsAllDamageSaysSoAtOnce) {
  TempDir d;
  writeFile(d / "junk.lzh", noise(4, 3 << 20));
  writeFile(d / "zeros.lzh", std::string(1 << 20, '\0') + "x");
  for (const char *name : {"junk.lzh", "zeros.lzh"}) {
    SCOPED_TRACE(name);
    Proc l = lha(d.str(), {"--recover", "-x", "-w=" + (d / "out").string(), (d / name).string()});
    EXPECT_EQ(l.status, 1);
    EXPECT_NE(l.err.find("no entry could be recovered"), std::string::npos) << l.err;
    EXPECT_FALSE(fs::exists(d / "out") && !fs::is_empty(d / "out"));
  }
}

TEST(RecoverErrors, CopyToNeverReplacesAFileAndNeedsRecover) {
  TempDir d;
  std::string damaged =
      buildArchive({fileMember("a.txt", "a\n")}, false) + noise(9, 100) + buildArchive({fileMember("b.txt", "b\n")});
  writeFile(d / "d.lzh", damaged);
  writeFile(d / "taken.lzh", "the user's file");
  Proc p = lha(d.str(), {"--recover", "--copy-to=" + (d / "taken.lzh").string(), (d / "d.lzh").string()});
  EXPECT_EQ(p.status, 1);
  EXPECT_NE(p.err.find("exists"), std::string::npos) << p.err;
  EXPECT_EQ(readFile(d / "taken.lzh"), "the user's file");
  Proc self = lha(d.str(), {"--recover", "--copy-to=" + (d / "d.lzh").string(), (d / "d.lzh").string()});
  EXPECT_EQ(self.status, 1);
  EXPECT_EQ(readFile(d / "d.lzh"), damaged);
  for (const std::vector<std::string> &args :
       {std::vector<std::string>{"--copy-to=" + (d / "n.lzh").string(), (d / "d.lzh").string()},
        std::vector<std::string>{"--recover", "-a", (d / "d.lzh").string(), "x"},
        std::vector<std::string>{"--recover", "-x", "--copy-to=" + (d / "n.lzh").string(), (d / "d.lzh").string()}}) {
    Proc u = lha(d.str(), args);
    EXPECT_EQ(u.status, 2) << u.err;
  }
  EXPECT_FALSE(fs::exists(d / "n.lzh"));
  // No temporary is left beside the copy's name.
  Proc ok = lha(d.str(), {"--recover", "--copy-to=" + (d / "n.lzh").string(), (d / "d.lzh").string()});
  EXPECT_EQ(ok.status, 1);
  EXPECT_EQ(listedNames(d.str(), (d / "n.lzh").string()), (std::vector<std::string>{"a.txt", "b.txt"}));
  std::size_t files = 0;
  for (const auto &e : fs::directory_iterator(d.path())) files += e.is_regular_file();
  EXPECT_EQ(files, 3u);
}

// An archive without damage reads the same with --recover, exits 0, and its
// copy is the same bytes.
TEST(RecoverErrors, AnUndamagedArchiveIsUnchangedByRecovery) {
  TempDir d;
  const std::string archive = buildArchive({fileMember("a.txt", "a\n"), fileMember("b.txt", "b\n")});
  writeFile(d / "a.lzh", archive);
  Proc l = lha(d.str(), {"--recover", "-t", (d / "a.lzh").string()});
  EXPECT_EQ(l.status, 0) << l.err;
  Proc c = lha(d.str(), {"--recover", "--copy-to=" + (d / "b.lzh").string(), (d / "a.lzh").string()});
  EXPECT_EQ(c.status, 0) << c.err;
  EXPECT_EQ(readFile(d / "b.lzh"), archive);
}

}  // namespace
