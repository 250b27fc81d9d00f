// lha64 --json: every line of standard output is one JSON object (read by
// Python's JSON parser), whatever the names hold; the names it lists come
// back through --names-from and act on exactly that entry; and the records
// carry the fields, results, codes and damage offsets that programs act on.
#include "lha64_test_util.h"

#include <gtest/gtest.h>

#include <chrono>

using namespace lha64test;

namespace {

// Decodes standard base64: each character adds 6 bits to acc and a byte is emitted once 8 are
// held; "TWE=" gives 77 ('M') after "TW", then 97 ('a') after "E", and '=' stops it, so "Ma". Any
// character outside the table returns "<not base64>", which then fails the comparison.
std::string decodeBase64(const std::string &in) {
  static const std::string table = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out;
  std::uint32_t acc = 0;
  int bits = 0;
  for (char c : in) {
    if (c == '=') break;
    const std::size_t v = table.find(c);
    if (v == std::string::npos) return "<not base64>";
    // Bits shifted out past 32 are never needed, since fewer than 14 low bits are pending at any
    // time.
    acc = (acc << 6) | static_cast<std::uint32_t>(v);
    bits += 6;
    if (bits >= 8) {
      bits -= 8;
      out += static_cast<char>((acc >> bits) & 0xFF);
    }
  }
  return out;
}

// Each name is followed by a NUL, the last one too, which is the list form the tests pass to
// --names-from.
std::string nulList(const std::vector<std::string> &names) {
  std::string s;
  for (const std::string &n : names) s += n + '\0';
  return s;
}

// A stored name: the folder part (components separated by 0xFF) and the
// file name, as raw bytes.
struct HostileName {
  const char *label;
  std::string directory;
  std::string name;
  bool invalidUtf8;  // the stored bytes are not UTF-8: raw_name carries them
};

// Seven folder components of 124 bytes, each with its 0xFF separator, make 875 bytes; with the
// 125-byte name the stored path is 1000 bytes.
std::string longFolder() {
  std::string d;
  for (int i = 0; i < 7; ++i) d += std::string(124, static_cast<char>('a' + i)) + '\xFF';
  return d;
}

// Names with terminal control codes, JSON escapes, invalid UTF-8, 1000 bytes, or words that look
// like lines of the human-readable output.
const HostileName kHostile[] = {
    {"control_characters", "", "ctl\x01\x1b[31m\n\tend\x7f", false},
    {"quote_and_backslash", "", "say \"hi\" \\ there", false},
    {"shift_jis", "\x83\x5c\x83\x74\x83\x67\xFF", "\x95\x5c.txt", true},
    {"words_of_a_skip_warning", "", "a : Warning: skip to extract b", false},
    {"words_of_an_extraction", "", "Extracted x", false},
    {"words_of_a_test", "", "OK a", false},
    {"one_thousand_bytes", longFolder(), std::string(125, 'z'), false},
    {"invalid_utf8", "", "bad\x80\xFE name \xC3(", true},
};

class HostileNames : public ::testing::TestWithParam<HostileName> {
protected:
  // The neighbour "a" is written first, so the hostile entry is the second record in the listing.
  void SetUp() override {
    const HostileName &c = GetParam();
    Member hostile = fileMember(c.name, payload());
    hostile.h.directory = c.directory;
    writeFile(arc(), buildArchive({fileMember("a", "neighbour"), hostile}));
  }
  std::string arc() const { return (d / "hostile.lzh").string(); }
  // The payload includes the label, so each case's file content is distinct and its size is known
  // to the test.
  std::string payload() const { return std::string("payload of ") + GetParam().label; }
  // Writes a NUL-terminated list holding just this name, overwriting any earlier one, and returns
  // the option that reads it.
  std::string namesFile(const std::string &name) {
    writeFile(d / "names.bin", nulList({name}));
    return "--names-from=" + (d / "names.bin").string();
  }
  TempDir d;
};

// Runs list, extract, extract again, test and delete, each time selecting the entry by the exact
// name the listing gave.
TEST_P(HostileNames, EveryRecordParsesAndTheListedNameActsOnThatEntryAlone) {
  const HostileName &c = GetParam();
  JsonRun list = listJson(d.str(), arc());
  ASSERT_EQ(list.proc.status, 0) << list.proc.err;
  ASSERT_EQ(list.parseError, "") << list.proc.out;
  std::vector<JsonRecord> entries = list.of("entry");
  ASSERT_EQ(entries.size(), 2u);
  EXPECT_EQ(entries[0].get("name"), "a");
  EXPECT_FALSE(entries[0].has("raw_name"));
  const JsonRecord &e = entries[1];
  const std::string name = e.get("name");
  // The listed name must hold none of these six raw control bytes.
  EXPECT_EQ(name.find_first_of(std::string("\n\r\t\x1b\x01\x7f", 6)), std::string::npos) << "listed escaped";
  // The raw bytes with each 0xFF folder separator turned into '/', as raw_name is expected to
  // carry them.
  std::string raw = c.directory + c.name;
  for (char &ch : raw)
    if (ch == '\xFF') ch = '/';
  // raw_name appears only for names whose stored bytes are not UTF-8.
  if (c.invalidUtf8) EXPECT_EQ(decodeBase64(e.get("raw_name")), raw);
  else EXPECT_FALSE(e.has("raw_name")) << e.get("raw_name");
  EXPECT_EQ(e.number("size"), payload().size());

  const std::string out = (d / "out").string();
  JsonRun x = lhaJson(d.str(), {"-x", "-w=" + out, namesFile(name), arc()});
  ASSERT_EQ(x.parseError, "") << x.proc.out;
  EXPECT_EQ(x.proc.status, 0) << x.proc.err;
  ASSERT_EQ(x.names("done"), std::vector<std::string>{name});
  const std::string path = x.of("done")[0].get("path");
  // Folders are left out so the comparison holds only the extracted files.
  std::map<std::string, std::string> files;
  for (const auto &[rel, what] : snapshot(out))
    if (what != "d") files[rel] = what;
  // Exactly one file, holding the payload, at the path the done record reports; the neighbour was
  // not extracted.
  EXPECT_EQ(files, (std::map<std::string, std::string>{{path, "f:" + payload()}})) << "that entry alone, at its path";

  // A second extraction into the same folder must skip the file with the code "exists" and report
  // the same path.
  JsonRun again = lhaJson(d.str(), {"-x", "-w=" + out, namesFile(name), arc()});
  ASSERT_EQ(again.parseError, "") << again.proc.out;
  ASSERT_EQ(again.of("skipped").size(), 1u) << again.proc.out;
  EXPECT_EQ(again.of("skipped")[0].get("name"), name);
  EXPECT_EQ(again.of("skipped")[0].get("code"), "exists");
  EXPECT_EQ(again.of("skipped")[0].get("path"), path);
  EXPECT_TRUE(again.of("done").empty());

  JsonRun t = lhaJson(d.str(), {"-t", namesFile(name), arc()});
  ASSERT_EQ(t.parseError, "") << t.proc.out;
  EXPECT_EQ(t.proc.status, 0) << t.proc.err;
  EXPECT_EQ(t.names("done"), std::vector<std::string>{name});

  // Deleting by the listed name must remove that entry and keep the neighbour.
  JsonRun del = lhaJson(d.str(), {"-d", namesFile(name), arc()});
  ASSERT_EQ(del.parseError, "") << del.proc.out;
  EXPECT_EQ(del.proc.status, 0) << del.proc.err;
  EXPECT_EQ(del.names("done"), std::vector<std::string>{name});
  EXPECT_EQ(listedNames(d.str(), arc()), std::vector<std::string>{"a"}) << "the neighbour stays";
}

INSTANTIATE_TEST_SUITE_P(Names, HostileNames, ::testing::ValuesIn(kHostile),
                         [](const auto &test) { return std::string(test.param.label); });

// Four members cover a file with UNIX fields, a folder, a symbolic link and a member with no UNIX
// mode.
TEST(JsonRecords, EntryCarriesEveryFieldOfTheHeader) {
  TempDir d;
  Member file = fileMember("file.txt", "hello");
  file.h.level = 1;
  file.h.uid = 1000;
  file.h.gid = 100;
  file.h.unixMode = 0100640;
  file.h.mtime = 1700000000;
  Member folder = fileMember("", "");
  folder.h.method = "-lhd-";
  // An empty name with directory "docs" plus its 0xFF separator lists as "docs/".
  folder.h.directory = "docs\xFF";
  folder.h.unixMode = 040755;
  // The '|' splits the stored name into the link name "ln" and its target "file.txt".
  Member link = fileMember("ln|file.txt", "");
  link.h.method = "-lhd-";
  link.h.unixMode = 0120777;
  Member bare = fileMember("bare.txt", "x", 1);
  bare.h.unixMode.reset();
  const std::string arc = (d / "a.lzh").string();
  writeFile(arc, buildArchive({file, folder, link, bare}));
  JsonRun l = listJson(d.str(), arc);
  ASSERT_EQ(l.parseError, "") << l.proc.out;
  std::vector<JsonRecord> e = l.of("entry");
  ASSERT_EQ(e.size(), 4u) << l.proc.out;
  // The full field map must match, so a missing or extra field fails the test; mode is the decimal
  // value of the octal 0100640, and os_id is the OS byte as a decimal number.
  const std::map<std::string, std::string> want = {{"type", "entry"},
                                                   {"name", "file.txt"},
                                                   {"kind", "file"},
                                                   {"size", "5"},
                                                   {"packed", "5"},
                                                   {"method", "-lh0-"},
                                                   {"crc", std::to_string(file.h.crc)},
                                                   {"mtime", "1700000000"},
                                                   {"permissions", "-rw-r-----"},
                                                   {"mode", std::to_string(0100640)},
                                                   {"uid", "1000"},
                                                   {"gid", "100"},
                                                   {"level", "1"},
                                                   {"os_id", std::to_string('U')},
                                                   {"encoding", "utf8"}};
  EXPECT_EQ(e[0].fields, want);
  EXPECT_EQ(e[1].get("name"), "docs/");
  EXPECT_EQ(e[1].get("kind"), "folder");
  EXPECT_EQ(e[1].get("permissions"), "drwxr-xr-x");
  EXPECT_EQ(e[2].get("name"), "ln");
  EXPECT_EQ(e[2].get("kind"), "link");
  EXPECT_EQ(e[2].get("link_target"), "file.txt");
  EXPECT_EQ(e[3].get("level"), "1");
  EXPECT_TRUE(e[3].isNull("mode"));
  EXPECT_TRUE(e[3].isNull("uid"));
  EXPECT_TRUE(e[3].isNull("gid"));
  EXPECT_EQ(e[3].get("permissions").substr(0, 1), "[") << "the OS name, as -vv shows it";
  EXPECT_EQ(l.proc.err, "");
}

// Bytes of one member's data changed: the CRC check fails for that entry
// alone, as a failed record with the code "crc", and nothing is written.
TEST(JsonRecords, CrcErrorIsAFailedRecordOfThatEntry) {
  TempDir d;
  // These default members are stored as -lh0-, so the first "original" in the bytes is bad.txt's
  // data; changing one letter keeps the sizes and breaks only its CRC.
  std::string bytes = buildArchive({fileMember("good.txt", "good"), fileMember("bad.txt", "original")});
  bytes[bytes.find("original")] = 'O';
  const std::string arc = (d / "a.lzh").string();
  writeFile(arc, bytes);
  const std::string out = (d / "out").string();
  // Extract and test must both report the same failure for bad.txt alone.
  for (const std::vector<std::string> &args :
       {std::vector<std::string>{"-x", "-w=" + out, arc}, std::vector<std::string>{"-t", arc}}) {
    JsonRun r = lhaJson(d.str(), args);
    ASSERT_EQ(r.parseError, "") << r.proc.out;
    EXPECT_EQ(r.proc.status, 1);
    EXPECT_EQ(r.names("done"), std::vector<std::string>{"good.txt"}) << args[0];
    ASSERT_EQ(r.of("failed").size(), 1u) << args[0];
    EXPECT_EQ(r.of("failed")[0].get("name"), "bad.txt");
    EXPECT_EQ(r.of("failed")[0].get("code"), "crc");
    EXPECT_EQ(r.of("failed")[0].get("action"), args[0] == "-x" ? "extract" : "test");
    // The JSON message must also appear on stderr after the "lha64: " prefix.
    EXPECT_NE(r.proc.err.find("lha64: " + r.of("failed")[0].get("message")), std::string::npos)
        << "the same words for people on stderr: " << r.proc.err;
  }
  // A member that fails its CRC leaves no file behind.
  EXPECT_FALSE(fs::exists(fs::path(out) / "bad.txt"));
}

// A truncated second member: the damage record says where the readable part
// ends, for every command, and -d leaves the archive as it was.
TEST(JsonRecords, DamageRecordGivesTheOffsetWhereTheArchiveBreaksOff) {
  TempDir d;
  // Without its end marker, the one-member archive's length is the offset where the second header
  // begins.
  const std::string first = buildArchive({fileMember("first.txt", "first")}, false);
  std::string bytes = buildArchive({fileMember("first.txt", "first"), fileMember("second.txt", "second")});
  // Cuts the file 30 bytes past that offset, inside the second member.
  bytes.resize(first.size() + 30);
  const std::string arc = (d / "a.lzh").string();
  writeFile(arc, bytes);
  for (const std::vector<std::string> &args : {std::vector<std::string>{"-vv", arc},
                                               {"-t", arc},
                                               {"-x", "-w=" + (d / "out").string(), arc},
                                               {"-d", arc, "first.txt"}}) {
    JsonRun r = lhaJson(d.str(), args);
    ASSERT_EQ(r.parseError, "") << r.proc.out;
    EXPECT_EQ(r.proc.status, 1) << args[0];
    ASSERT_EQ(r.of("damage").size(), 1u) << args[0] << ": " << r.proc.out;
    // Every command must give the same offset, the end of the first member.
    EXPECT_EQ(r.of("damage")[0].number("offset"), first.size()) << args[0];
    EXPECT_EQ(r.of("damage")[0].get("code"), "damaged");
  }
  // -d must not have rewritten the damaged archive.
  EXPECT_EQ(readFile(arc), bytes);
}

// Names that select nothing, a missing archive and a usage error are error
// records with their codes; the greeting comes first even then.
TEST(JsonRecords, ErrorsCarryStableCodes) {
  TempDir d;
  const std::string arc = (d / "a.lzh").string();
  writeFile(arc, buildArchive({fileMember("a.txt", "a")}));
  struct Case {
    std::vector<std::string> args;
    int status;
    std::string code;
  };
  // Missing member names for -x and -d, a missing archive, -x with no archive (a usage error, exit
  // 2), and adding a file that does not exist.
  const Case cases[] = {{{"-x", "-w=" + (d / "o").string(), arc, "missing"}, 1, "no_entry"},
                        {{"-d", arc, "missing"}, 1, "no_entry"},
                        {{"-vv", (d / "nothing.lzh").string()}, 1, "not_found"},
                        {{"-x"}, 2, "usage"},
                        {{"-a", arc, "no-such-file"}, 1, "not_found"}};
  for (const Case &c : cases) {
    JsonRun r = lhaJson(d.str(), c.args);
    ASSERT_EQ(r.parseError, "") << c.args[0] << ": " << r.proc.out;
    EXPECT_EQ(r.proc.status, c.status) << c.args[0];
    std::vector<std::string> codes;
    // Only records with a code are collected; records without one, such as the greeting, may come
    // before them.
    for (const JsonRecord &rec : r.records)
      if (rec.has("code")) codes.push_back(rec.get("code"));
    ASSERT_FALSE(codes.empty()) << r.proc.out;
    EXPECT_EQ(codes[0], c.code) << c.args[0] << ": " << r.proc.out;
  }
}

// Progress of a long extraction: totals for the run and the entry, counts
// that never pass them, and no more than ten records a second.
TEST(JsonRecords, ProgressRecordsStayWithinTheirTotalsAndTheirRate) {
  TempDir d;
  std::string text;
  // About 24 MiB of text, so extraction lasts long enough to produce progress records.
  for (int i = 0; text.size() < (24u << 20); ++i) text += "line " + std::to_string(i) + " of a long text file\n";
  writeFile(d / "src/big.txt", text);
  const std::string arc = (d / "a.lzh").string();
  ASSERT_EQ(lha((d / "src").string(), {"-a", arc, "big.txt"}).status, 0);
  // The clock brackets only the extract run, whose length bounds how many records the rate limit
  // allows.
  const auto start = std::chrono::steady_clock::now();
  JsonRun x = lhaJson(d.str(), {"-x", "-w=" + (d / "out").string(), arc});
  const auto ms =
      std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count();
  ASSERT_EQ(x.parseError, "");
  ASSERT_EQ(x.proc.status, 0) << x.proc.err;
  std::uint64_t last = 0;
  for (const JsonRecord &p : x.of("progress")) {
    EXPECT_EQ(p.get("name"), "big.txt");
    EXPECT_EQ(p.number("total"), text.size());
    EXPECT_EQ(p.number("entry_total"), text.size());
    EXPECT_LE(p.number("done"), p.number("total"));
    EXPECT_LE(p.number("entry_done"), p.number("entry_total"));
    // done must never go back between records.
    EXPECT_GE(p.number("done"), last);
    last = p.number("done");
  }
  // At most ten a second plus one: a run of 850 ms allows 850 / 100 + 1 = 9 records.
  EXPECT_LE(x.of("progress").size(), static_cast<std::size_t>(ms / 100 + 1));
  EXPECT_EQ(x.names("done"), std::vector<std::string>{"big.txt"});
}

// Without --json nothing changes: the lines for people on stdout.
TEST(JsonRecords, WithoutTheOptionTheOutputIsForPeople) {
  TempDir d;
  const std::string arc = (d / "a.lzh").string();
  writeFile(arc, buildArchive({fileMember("a.txt", "a")}));
  Proc t = lha(d.str(), {"-t", arc});
  // The exact text for people, with no JSON.
  EXPECT_EQ(t.out, "OK a.txt\nAll entries tested OK\n");
  JsonRun j = lhaJson(d.str(), {"-t", arc});
  // With --json the human line is gone from stdout and the done record carries the name instead.
  EXPECT_EQ(j.proc.out.find("OK a.txt"), std::string::npos);
  EXPECT_EQ(j.names("done"), std::vector<std::string>{"a.txt"});
}

}  // namespace
