// The -vv listing written for people: header line, a rule, name line +
// attribute line (>= 9 tokens) per entry, a rule and a summary of exactly 8
// tokens, a final line feed. Checked by a reader of that layout over many
// kinds of archives, hostile names included, against the entries that
// --json lists, and field by field on a worked example.
#include "lha64_test_util.h"

#include <gtest/gtest.h>

#include <regex>

using namespace lha64test;

namespace {

// Splits a -vv listing at line feeds.
inline std::vector<std::string> splitLines(const std::string &text) {
  // Returns the pieces between line feeds plus whatever follows the last one, so text ending in a
  // line feed yields a final empty element and the result is never empty; parseListing relies on
  // both.
  std::vector<std::string> v;
  std::size_t start = 0;
  for (;;) {
    std::size_t nl = text.find('\n', start);
    if (nl == std::string::npos) {
      v.push_back(text.substr(start));
      return v;
    }
    v.push_back(text.substr(start, nl - start));
    start = nl + 1;
  }
}

// Splits on any run of whitespace, so the token count ignores how columns are padded; name lines
// are never passed here, which keeps spaces inside names intact.
inline std::vector<std::string> tokens(const std::string &line) {
  std::vector<std::string> t;
  std::istringstream s(line);
  std::string w;
  while (s >> w) t.push_back(w);
  return t;
}

// Reads a -vv listing by its layout: even elements from 2 are names, odd
// ones attribute lines; the line with exactly 8 tokens is the summary, and
// it must be the second-to-last element.
struct ParsedListing {
  // Name lines kept verbatim, in listing order, one per attribute line in attrs.
  std::vector<std::string> names;
  std::vector<std::vector<std::string>> attrs;
  std::vector<std::string> summary;
  std::string error;  // empty when the listing has the expected shape
};

inline ParsedListing parseListing(const std::string &text) {
  ParsedListing p;
  std::vector<std::string> el = splitLines(text);
  // Safe because splitLines returns at least one element; for a zero-entry listing (header, rule,
  // rule, summary, "") L is 4.
  std::size_t L = el.size() - 1;
  if (L < 3) {
    p.error = "too few lines";
    return p;
  }
  // The final element is empty only when the listing ends with a line feed.
  if (!el[L].empty()) {
    p.error = "text does not end with a line feed";
    return p;
  }
  std::string low = el[0];
  // The unsigned char cast keeps std::tolower defined for bytes above 0x7F.
  for (char &c : low) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  if (low.find("error") != std::string::npos) {
    p.error = "header line contains error";
    return p;
  }
  // An empty line has no character other than '-', so it also counts as a rule here.
  if (el[1].find_first_not_of('-') != std::string::npos) {
    p.error = "second line is not a rule";
    return p;
  }
  // Only odd indices are read: each one's predecessor is its name line, or the closing rule when
  // it is the summary at L-1. If L is odd, L-1 is even, no summary is found, and the check after
  // the loop reports it.
  for (std::size_t i = 2; i <= L - 1; ++i) {
    if (i % 2 == 0) continue;
    std::vector<std::string> t = tokens(el[i]);
    bool last = i == L - 1;
    if (last) {
      if (t.size() != 8) {
        p.error = "summary has " + std::to_string(t.size()) + " tokens";
        return p;
      }
      if (el[i - 1].find_first_not_of('-') != std::string::npos) {
        p.error = "no rule before the summary";
        return p;
      }
      p.summary = t;
    } else {
      // More than 9 tokens is accepted; callers read only the first 9.
      if (t.size() < 9) {
        p.error = "attribute line " + std::to_string(i) + " has fewer than 9 tokens";
        return p;
      }
      p.names.push_back(el[i - 1]);
      p.attrs.push_back(t);
    }
  }
  if (p.summary.empty()) p.error = "no summary";
  return p;
}

// Its constructor runs before any test, so every lha64 child prints dates and times in UTC and the
// expected values in the tests match the epoch seconds.
struct Zone {
  Zone() {
    setenv("TZ", "UTC", 1);  // inherited by lha64: local time is UTC here
    tzset();
  }
} zone;

// Column order checked below: mode, uid/gid, packed size, original size, ratio, method, CRC, date,
// time; the summary's counts and sizes must equal the sums over the entries.
void expectWellFormed(const ParsedListing &p) {
  static const std::regex ratio(R"(\d+\.\d%)"), method(R"(-[a-z0-9]{3}-)"), crc(R"([0-9a-f]{4})"),
      date(R"(\d{4}-\d\d-\d\d)"), time(R"(\d\d:\d\d:\d\d)"), number(R"(\d+)");
  for (const auto &t : p.attrs) {
    // On failure this ASSERT returns from expectWellFormed only, so the remaining checks of the
    // test still run.
    ASSERT_GE(t.size(), 9u);
    EXPECT_NE(t[1].find('/'), std::string::npos) << t[1];
    EXPECT_TRUE(std::regex_match(t[2], number)) << t[2];
    EXPECT_TRUE(std::regex_match(t[3], number)) << t[3];
    EXPECT_TRUE(std::regex_match(t[4], ratio)) << t[4];
    EXPECT_TRUE(std::regex_match(t[5], method)) << t[5];
    EXPECT_TRUE(std::regex_match(t[6], crc)) << t[6];
    EXPECT_TRUE(std::regex_match(t[7], date)) << t[7];
    EXPECT_TRUE(std::regex_match(t[8], time)) << t[8];
  }
  ASSERT_EQ(p.summary.size(), 8u);
  EXPECT_EQ(p.summary[0], "Total");
  EXPECT_EQ(p.summary[1], std::to_string(p.names.size()));
  EXPECT_EQ(p.summary[2], p.names.size() == 1 ? "file" : "files");
  std::uint64_t packed = 0, size = 0;
  for (const auto &t : p.attrs) {
    packed += std::stoull(t[2]);
    size += std::stoull(t[3]);
  }
  EXPECT_EQ(p.summary[3], std::to_string(packed));
  EXPECT_EQ(p.summary[4], std::to_string(size));
  EXPECT_TRUE(std::regex_match(p.summary[5], ratio));
  EXPECT_TRUE(std::regex_match(p.summary[6], date));
  EXPECT_TRUE(std::regex_match(p.summary[7], time));
}

// Besides parsing, requires exit status 0, empty stderr, and the same names in the same order as
// the --json listing.
ParsedListing listing(const TempDir &d, const std::string &arc) {
  Proc r = lha(d.str(), {"-vv", arc});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.err, "");
  ParsedListing p = parseListing(r.out);
  EXPECT_EQ(p.error, "") << r.out;
  EXPECT_EQ(p.names, listedNames(d.str(), arc)) << "the names --json lists";
  return p;
}

TEST(Listing, WorkedExampleFieldByField) {
  TempDir d;
  Member m = fileMember("read me.txt", std::string(300, 'r'), 2);
  // The 0xFF byte in the directory is listed as '/', giving "docs/read me.txt".
  m.h.directory = "docs\xFF";
  m.h.method = "-lh5-";  // listed as stored; data is never decoded by -vv
  m.h.packedSize = 120;
  m.data = std::string(120, 'p');
  m.h.crc = 0x1f2e;
  m.h.uid = 501;
  m.h.gid = 20;
  m.h.mtime = 1622542953;  // 2021-06-01 10:22:33 UTC
  // Packed 500 over original 498 gives the 100.4% ratio checked below.
  Member pic = fileMember("pic.png", std::string(498, 'x'), 2);
  pic.h.packedSize = 500;
  pic.data = std::string(500, 'x');
  pic.h.crc = 0x77aa;
  pic.h.uid = 501;
  pic.h.gid = 20;
  pic.h.mtime = 1622361600;  // 2021-05-30 08:00:00 UTC
  writeFile(d / "a.lzh", buildArchive({m, pic}));
  ParsedListing p = listing(d, (d / "a.lzh").string());
  expectWellFormed(p);
  EXPECT_EQ(p.names, (std::vector<std::string>{"docs/read me.txt", "pic.png"}));
  // Worked numbers: 120/300 is 40.0%; the summary packs 120+500=620 of 300+498=798 bytes, 620/798
  // ≈ 0.7769, shown as 77.7%. The summary's date and time equal those of m, the first member and
  // the later of the two mtimes.
  EXPECT_EQ(std::vector<std::string>(p.attrs[0].begin(), p.attrs[0].begin() + 9),
            (std::vector<std::string>{"-rw-r--r--", "501/20", "120", "300", "40.0%", "-lh5-", "1f2e", "2021-06-01",
                                      "10:22:33"}));
  EXPECT_EQ(p.attrs[1][4], "100.4%");
  EXPECT_EQ(p.summary,
            (std::vector<std::string>{"Total", "2", "files", "620", "798", "77.7%", "2021-06-01", "10:22:33"}));
}

TEST(Listing, EntriesWithoutPermissionOrOwnerGetPlaceholders) {
  TempDir d;
  Member bare = fileMember("bare.txt", "x", 0);
  bare.h.unixMode.reset();
  bare.h.uid.reset();
  bare.h.gid.reset();
  std::string a = buildArchive({bare});
  // Drop the level-0 UNIX extension entirely, as DOS tools write it.
  std::string noExt = a.substr(0, a.size() - 1 - 1 - 12);
  noExt += "x";
  // Byte 0 is the header length counted from byte 2, so it shrinks by the 12 bytes removed.
  noExt[0] = static_cast<char>(static_cast<unsigned char>(noExt[0]) - 12);
  // The header checksum at byte 1 is the sum of bytes 2 through length+1, truncated to 8 bits by
  // the char cast.
  unsigned sum = 0;
  for (std::size_t i = 2; i < static_cast<unsigned char>(noExt[0]) + 2u; ++i)
    sum += static_cast<unsigned char>(noExt[i]);
  noExt[1] = static_cast<char>(sum);
  noExt.push_back('\0');
  writeFile(d / "a.lzh", noExt);
  ParsedListing p = listing(d, (d / "a.lzh").string());
  expectWellFormed(p);
  ASSERT_EQ(p.names, std::vector<std::string>{"bare.txt"});
  // With no mode, uid or gid stored, placeholders fill those columns so the line still has at
  // least 9 tokens.
  EXPECT_EQ(p.attrs[0][0], "[generic]");
  EXPECT_EQ(p.attrs[0][1], "-/-");
}

TEST(Listing, HostileNamesNeverPassForTheSummaryOrAddLines) {
  TempDir d;
  std::vector<Member> ms = {
      fileMember("Total 2 files 620 798 77.7% 2021-06-01 10:22:33", "a"),
      fileMember("a b c d e f g h", "b"),
      fileMember("  leading and trailing  ", "c"),
      fileMember("line\nbreak", "d"),
      fileMember("carriage\rreturn", "e"),
      fileMember("tab\there", "f"),
      fileMember("-----------", "g"),
      fileMember("error", "h"),
  };
  Member weird = fileMember("weird method", "i");
  weird.h.method = "-xy9-";
  ms.push_back(weird);
  Member dir = fileMember("", "");
  dir.h.method = "-lhd-";
  dir.h.directory = "a dir\xFF";
  dir.h.unixMode = 040755;
  ms.push_back(dir);
  Member link = fileMember("ln|target", "");
  link.h.method = "-lhd-";
  link.h.unixMode = 0120777;
  ms.push_back(link);
  writeFile(d / "a.lzh", buildArchive(ms));
  ParsedListing p = listing(d, (d / "a.lzh").string());
  expectWellFormed(p);
  // Control characters are escaped (\n, \x0d, \t), so each name stays on one line; the name that
  // mimics a summary, the dashes and "error" stay name lines because parsing goes by position, and
  // spaces at either end survive because name lines are not tokenized.
  EXPECT_EQ(p.names, (std::vector<std::string>{"Total 2 files 620 798 77.7% 2021-06-01 10:22:33", "a b c d e f g h",
                                               "  leading and trailing  ", "line\\nbreak", "carriage\\x0dreturn",
                                               "tab\\there", "-----------", "error", "weird method", "a dir/", "ln"}));
  EXPECT_EQ(p.attrs[8][5], "-xy9-");
  EXPECT_EQ(p.attrs[9][5], "-lhd-");
  EXPECT_EQ(p.attrs[9][0], "drwxr-xr-x");
  EXPECT_EQ(p.attrs[10][0], "lrwxrwxrwx");
}

TEST(Listing, ArchivesOfEveryOriginKeepTheShape) {
  TempDir d;
  writeFile(d / "src/one.txt", "one\n");
  writeFile(d / "src/sub/two.txt", std::string(10000, 't'));
  writeFile(d / "src/日本語 名前.txt", "jp\n");
  std::vector<std::string> archives;
  for (const char *level : {"-0", "-1", "-2"}) {
    std::string arc = (d / (std::string("own") + level + ".lzh")).string();
    // Names are relative to src, so listed names carry no src prefix.
    ASSERT_EQ(lha((d / "src").string(), {"-a", level, arc, "one.txt", "sub", "日本語 名前.txt"}).status, 0);
    archives.push_back(arc);
  }
  std::string one = (d / "one.lzh").string();
  ASSERT_EQ(lha((d / "src").string(), {"-a", one, "one.txt"}).status, 0);
  archives.push_back(one);
  // Archives made by another tool, one per header level and method, sit beside those written by
  // lha64.
  for (const char *f : {"jlha-lh5-level0.lzh", "jlha-lh6-level1.lzh", "jlha-lh7-level2.lzh"})
    archives.push_back(std::string(LHA64_TEST_DATA "/jlha/") + f);
  for (const std::string &arc : archives) {
    SCOPED_TRACE(arc);
    ParsedListing p = listing(d, arc);
    expectWellFormed(p);
  }
  ParsedListing p = listing(d, one);
  // one.lzh holds a single entry, so the summary uses the singular.
  EXPECT_EQ(p.summary[2], "file");
  p = listing(d, archives[0]);
  // Added last to the level-0 archive, the UTF-8 name is listed last and unescaped.
  EXPECT_EQ(p.names.back(), "日本語 名前.txt");
}

TEST(Listing, EmptyArchiveListsZeroFiles) {
  TempDir d;
  // A lone zero byte is just the end marker; expectWellFormed also requires "files" for a count of
  // 0.
  writeFile(d / "e.lzh", std::string(1, '\0'));
  ParsedListing p = listing(d, (d / "e.lzh").string());
  expectWellFormed(p);
  EXPECT_EQ(p.summary[1], "0");
}

TEST(Listing, ShortListIsOneLinePerEntry) {
  TempDir d;
  writeFile(d / "a.lzh", buildArchive({fileMember("x y.txt", "1"), fileMember("z.txt", "2")}));
  Proc r = lha(d.str(), {"-l", (d / "a.lzh").string()});
  ASSERT_EQ(r.status, 0);
  std::vector<std::string> lines = splitLines(r.out);
  ASSERT_EQ(lines.size(), 7u);  // header, rule, 2 entries, rule, summary, ""
  // The name ends the line, so the last 7 characters are the whole name with its space.
  EXPECT_EQ(lines[2].substr(lines[2].size() - 7), "x y.txt");
  EXPECT_EQ(tokens(lines[5]).size(), 8u);
}

}  // namespace
