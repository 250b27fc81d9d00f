// Unpacking ZIP files, hostile and damaged ones included. The fixtures are
// written by python3's zipfile, which stores whatever names and modes it is
// given, so each case holds exactly the fault it tests.
#include "conversion/zipfolder.h"
#include "conversion/zipnames.h"
#include "ziptestutil.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <ctime>
#include <functional>
#include <set>

using namespace ziptest;
using orvo::conversion::unzipFile;
using orvo::conversion::zipFolder;

namespace {

// argv: zip path, then triples of name, octal unix mode (with type), data.
// "@SANDBOX@" in a name or data stands for the sandbox folder.
const char *kMakeZip = R"(
import sys, zipfile
out, rest = sys.argv[1], sys.argv[2:]
with zipfile.ZipFile(out, "w", zipfile.ZIP_DEFLATED) as z:
    for i in range(0, len(rest), 3):
        info = zipfile.ZipInfo(rest[i], date_time=(2020, 5, 17, 12, 30, 44))
        info.external_attr = int(rest[i + 1], 8) << 16
        info.create_system = 3
        if rest[i].endswith("/"):
            info.external_attr |= 0x10
        z.writestr(info, rest[i + 2].encode())
)";

// One member handed to kMakeZip. The mode is the full octal unix mode, so its leading digits pick
// the kind: 100644 a regular file, 40755 a folder, 120777 a link whose data is its target, and
// 20644 a character device. The script shifts it into the top 16 bits of the external attributes.
struct Entry {
  std::string name;
  std::string mode;  // octal, type bits included
  std::string data;
};

// Lets a case name an absolute path inside the sandbox, whose location is only known at run time,
// as in "@SANDBOX@/abs.txt". The search restarts from the beginning after each replacement, so the
// sandbox path must not itself hold the key.
std::string substituted(std::string text, const fs::path &sandbox) {
  const std::string key = "@SANDBOX@";
  for (size_t at; (at = text.find(key)) != std::string::npos;) text.replace(at, key.size(), sandbox.string());
  return text;
}

// Builds argv in the order kMakeZip reads it: the ZIP path, then name, mode and data for each
// entry, so entries reach the archive in vector order. Only names and data are substituted, never
// the mode. An ASSERT here returns from this helper alone; the calling test goes on, and unzipFile
// then reports the missing ZIP.
void makeZip(const fs::path &zip, const std::vector<Entry> &entries, const fs::path &sandbox) {
  std::vector<std::string> args{zip.string()};
  for (const Entry &e : entries) {
    args.push_back(substituted(e.name, sandbox));
    args.push_back(e.mode);
    args.push_back(substituted(e.data, sandbox));
  }
  int status = 0;
  std::string out = python(kMakeZip, args, &status);
  // A nonzero exit means no usable fixture was written; the script's output travels with the
  // failure.
  ASSERT_EQ(status, 0) << out;
}

// One parameter of the hostile suite. mustNotExist is checked without following links, so a link
// left behind counts as written even when its target is missing.
struct HostileCase {
  std::string label;
  std::vector<Entry> entries;
  std::string expectedText;               // in the error message
  std::vector<std::string> mustNotExist;  // relative to the sandbox
};

std::vector<HostileCase> hostileCases() {
  // Order inside a case matters: a link comes before the entry written through it, and
  // fileThenFolder and folderThenFile differ only in order and expect different wording. In
  // linkChainToTheRoot "b" points to the destination itself and stays, while "b/.." is the
  // sandbox, so L1 through L6 and S each end outside and are refused: 7 of 8 entries. In
  // linkChainBackwards S and L1 are refused and b stays, giving 2.
  return {
      {"dotDotAtStart", {{"../escape.txt", "100644", "x"}}, "outside the destination", {"escape.txt"}},
      {"dotDotInside", {{"a/../../escape.txt", "100644", "x"}}, "outside the destination", {"escape.txt"}},
      {"absolutePath", {{"@SANDBOX@/abs.txt", "100644", "x"}}, "outside the destination", {"abs.txt"}},
      {"absoluteLink",
       {{"ln", "120777", "@SANDBOX@"}, {"ln/through.txt", "100644", "x"}},
       "link pointing outside",
       {"through.txt", "out/ln"}},
      {"climbingLink",
       {{"ln", "120777", "../"}, {"ln/through.txt", "100644", "x"}},
       "link pointing outside",
       {"through.txt", "out/ln"}},
      {"deepClimbingLink",
       {{"d/", "40755", ""}, {"d/ln", "120777", "../../outside"}},
       "link pointing outside",
       {"out/d/ln"}},
      // A link that stays inside is kept, but nothing is written through it.
      {"fileThroughInsideLink",
       {{"sub/", "40755", ""}, {"ln", "120777", "sub"}, {"ln/f.txt", "100644", "x"}},
       "cannot be written safely",
       {"out/sub/f.txt"}},
      // Backslashes are read as folder separators, so they climb too.
      {"dotDotWithBackslashes", {{"..\\evil.txt", "100644", "x"}}, "outside the destination", {"evil.txt"}},
      {"device", {{"dev", "20644", ""}}, "not a file, a folder or a link", {"out/dev"}},
      // Links that each stay inside on their own but end outside when
      // followed through one another, in either order.
      {"linkChainToTheRoot",
       {{"b", "120777", "."},
        {"L1", "120777", "b/.."},
        {"L2", "120777", "L1/.."},
        {"L3", "120777", "L2/.."},
        {"L4", "120777", "L3/.."},
        {"L5", "120777", "L4/.."},
        {"L6", "120777", "L5/.."},
        {"S", "120777", "L6/etc/passwd"}},
       "7 entries that cannot be kept",
       {"out/L1", "out/L6", "out/S"}},
      {"linkChainBackwards",
       {{"S", "120777", "L1/etc/passwd"}, {"L1", "120777", "b/.."}, {"b", "120777", "."}},
       "2 entries that cannot be kept",
       {"out/L1", "out/S"}},
      {"linksInALoop", {{"a", "120777", "b/x"}, {"b", "120777", "a/y"}}, "link pointing outside", {"out/a", "out/b"}},
      // One name, two entries: only one could be kept, so the conversion fails
      // and names them (the caller removes what was unpacked).
      {"sameFileTwice",
       {{"x", "100644", "first"}, {"x", "100644", "second"}},
       "\"x\", a second entry of that name",
       {}},
      {"fileThenFolder", {{"y", "100644", "file"}, {"y/", "40755", ""}}, "holds as a file too", {}},
      {"folderThenFile", {{"y/", "40755", ""}, {"y", "100644", "file"}}, "holds as a folder too", {}},
      {"belowAFile",
       {{"f", "100644", "file"}, {"f/inside.txt", "100644", "x"}},
       "a file of the same ZIP",
       {"out/f/inside.txt"}},
      {"everyLostEntryNamed",
       {{"x", "100644", "1"}, {"x", "100644", "2"}, {"y", "100644", "3"}, {"y/", "40755", ""}},
       "holds 2 entries that cannot be kept: \"x\", a second entry of that name; \"y/\", which the same ZIP "
       "holds as a file too; nothing was converted",
       {}},
  };
}

// gtest prints the parameter with this in failure output, so a failing case shows its label
// instead of raw bytes.
void PrintTo(const HostileCase &c, std::ostream *os) { *os << c.label; }

class UnzipHostile : public ::testing::TestWithParam<HostileCase> {};

// Every case unpacks into sandbox/out and must fail, and its message must contain both the case's
// expected text and the ZIP's file name.
TEST_P(UnzipHostile, RefusedWithAClearMessageAndNothingOutside) {
  TempDir sandbox;
  const fs::path zip = sandbox.path() / "hostile.zip";
  makeZip(zip, GetParam().entries, sandbox.path());
  const fs::path out = sandbox.path() / "out";
  auto r = unzipFile(zip, out);
  ASSERT_FALSE(r.ok());
  EXPECT_NE(r.error.find(GetParam().expectedText), std::string::npos) << r.error;
  EXPECT_NE(r.error.find("hostile.zip"), std::string::npos) << r.error;
  for (const std::string &rel : GetParam().mustNotExist) {
    std::error_code ec;
    // The error_code overload keeps a path that was never made from throwing; symlink_status
    // reports a link itself, not what it points to.
    EXPECT_FALSE(fs::exists(fs::symlink_status(sandbox.path() / rel, ec))) << rel << " was written";
  }
  // Only the sandbox's own items: the ZIP and the destination folder.
  std::set<std::string> top;
  // "out" must be present even though the unpacking failed. Anything else at the sandbox's top,
  // such as escape.txt or a file written through a link to the sandbox, fails the case.
  for (const auto &e : fs::directory_iterator(sandbox.path())) top.insert(e.path().filename().string());
  EXPECT_EQ(top, (std::set<std::string>{"hostile.zip", "out"}));
}

// The label becomes the last part of each test's name, so labels must be unique and use only
// letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Cases, UnzipHostile, ::testing::ValuesIn(hostileCases()),
                         [](const auto &test) { return test.param.label; });

// Links followed through one another that stay inside are kept, in
// whatever order the ZIP holds them.
TEST(UnzipFile, KeepsLinkChainsThatStayInside) {
  TempDir sandbox;
  const fs::path zip = sandbox.path() / "chain.zip";
  // Traced: b points to ".", so L1's "b/sub/.." resolves to the destination itself. S's
  // "L1/sub/f.txt" is then out/sub/f.txt, and sub/both climbs to out, passes b twice (each time
  // landing back at out) and reaches the same file. L1 comes before b in the ZIP, so the check
  // cannot depend on entry order. The folder entry repeated at the end is accepted, unlike a file
  // named twice.
  makeZip(zip,
          {{"L1", "120777", "b/sub/.."},
           {"b", "120777", "."},
           {"sub/", "40755", ""},
           {"sub/f.txt", "100644", "payload"},
           {"S", "120777", "L1/sub/f.txt"},
           {"sub/both", "120777", "../b/b/sub/f.txt"},
           {"sub/again/", "40755", ""},
           {"sub/again/", "40755", ""}},
          sandbox.path());
  const fs::path out = sandbox.path() / "out";
  auto r = unzipFile(zip, out);
  ASSERT_TRUE(r.ok()) << r.error;
  // read_symlink gives the target as stored, so the link must be kept as written rather than
  // replaced by a resolved path.
  EXPECT_EQ(fs::read_symlink(out / "L1"), "b/sub/..");
  EXPECT_EQ(readFile(out / "S"), "payload");
  EXPECT_EQ(readFile(out / "sub/both"), "payload");
  EXPECT_TRUE(fs::is_directory(out / "sub/again"));
}

TEST(UnzipFile, KeepsLinksThatStayInsideAndDropsSetIdBits) {
  TempDir sandbox;
  const fs::path zip = sandbox.path() / "fine.zip";
  // "./" names the destination itself and is accepted. d is stored as 0500, yet d/x must still be
  // written into it, and top carries the set-user-id bit (104755).
  makeZip(zip,
          {{"./", "40755", ""},
           {"d/", "40500", ""},
           {"d/x", "100644", "payload"},
           {"d/ln", "120777", "../top"},
           {"top", "104755", "setuid"},
           {"ro", "100000", "unreadable"}},
          sandbox.path());
  const fs::path out = sandbox.path() / "out";
  auto r = unzipFile(zip, out);
  ASSERT_TRUE(r.ok()) << r.error;
  EXPECT_EQ(fs::read_symlink(out / "d/ln"), "../top");
  EXPECT_EQ(readFile(out / "d/x"), "payload");
  struct stat st {};
  ASSERT_EQ(::stat((out / "top").c_str(), &st), 0);
  // The 07777 mask includes the set-id and sticky bits, so 04755 would fail here, while the
  // permission bits themselves must be kept.
  EXPECT_EQ(st.st_mode & 07777, 0755u);
  ASSERT_EQ(::stat((out / "d").c_str(), &st), 0);
  // Only owner read, write and search are required; the other bits of the stored 0500 are not
  // checked.
  EXPECT_EQ(st.st_mode & 0700, 0700u) << "the owner must be able to empty the folder";
  ASSERT_EQ(::stat((out / "ro").c_str(), &st), 0);
  // The stored mode 100000 grants no permission at all, so owner read and write must have been
  // added.
  EXPECT_EQ(st.st_mode & 0600, 0600u);
}

TEST(UnzipFile, JapaneseNamesAndTimesFromAnotherWriter) {
  TempDir sandbox;
  const fs::path zip = sandbox.path() / "jp.zip";
  makeZip(zip, {{"写真/", "40755", ""}, {"写真/夏.txt", "100644", "なつ"}}, sandbox.path());
  const fs::path out = sandbox.path() / "out";
  auto r = unzipFile(zip, out);
  ASSERT_TRUE(r.ok()) << r.error;
  EXPECT_EQ(readFile(out / "写真" / "夏.txt"), "なつ");
  struct tm when {};
  // struct tm counts years from 1900 and months from zero, so 120 and 4 match the year and month
  // kMakeZip stamps on every member. The seconds value is even, so the two-second resolution of
  // ZIP times loses nothing.
  when.tm_year = 120, when.tm_mon = 4, when.tm_mday = 17, when.tm_hour = 12, when.tm_min = 30, when.tm_sec = 44,
  when.tm_isdst = -1;
  struct stat st {};
  ASSERT_EQ(::stat((out / "写真" / "夏.txt").c_str(), &st), 0);
  // mktime reads the fields as local time, and tm_isdst -1 lets it decide on daylight saving, so
  // the file's time must equal the stored time taken as local time.
  EXPECT_EQ(st.st_mtime, ::mktime(&when));
}

// Damaged, encrypted and foreign files: a clear error every time.
struct BadFileCase {
  std::string label;
  // Writes the case's file at zip, using work for any sources; it may also leave zip absent, as
  // "missing" does.
  std::function<void(const fs::path &zip, const fs::path &work)> make;
  std::string expectedText;
};

// Two 30,000-byte members, one pseudo-random and one of a single repeated letter, packed by
// zipFolder itself. An ASSERT failure returns only from this helper.
void validZip(const fs::path &zip, const fs::path &work) {
  writeTree(work / "src",
            {{"a.txt", Kind::File, pseudoRandomBytes(30000, 1)}, {"b.txt", Kind::File, std::string(30000, 'b')}});
  ASSERT_TRUE(zipFolder(work / "src", zip).ok());
}

std::vector<BadFileCase> badFileCases() {
  return {
      {"notAZip", [](const fs::path &zip, const fs::path &) { writeFile(zip, "just some text\n"); },
       "is not a readable ZIP"},
      {"emptyFile", [](const fs::path &zip, const fs::path &) { writeFile(zip, ""); }, "ZIP"},
      {"missing", [](const fs::path &, const fs::path &) {}, "does not exist"},
      {"flippedDataByte",
       [](const fs::path &zip, const fs::path &work) {
         validZip(zip, work);
         std::string bytes = readFile(zip);
         // XOR with 0x55 always changes the byte, whatever it held, and the file keeps its length.
         bytes[200] = static_cast<char>(bytes[200] ^ 0x55);
         writeFile(zip, bytes);
       },
       "damaged"},
      {"truncated",
       [](const fs::path &zip, const fs::path &work) {
         validZip(zip, work);
         std::string bytes = readFile(zip);
         // Keeping the first half drops the end of central directory record, which a ZIP keeps at
         // the very end of the file.
         writeFile(zip, bytes.substr(0, bytes.size() / 2));
       },
       "ZIP file"},
      {"encryptedByZip",
       [](const fs::path &zip, const fs::path &work) {
         writeFile(work / "secret.txt", "secret contents");
         // zip -P protects the member with the password "pw", so it is stored encrypted.
         const orvotest::RunResult r =
             orvotest::runIn(work.string(), {"zip", "-q", "-P", "pw", zip.string(), "secret.txt"});
         ASSERT_EQ(r.status, 0) << r.all();
       },
       "encrypted"},
  };
}

void PrintTo(const BadFileCase &c, std::ostream *os) { *os << c.label; }

class UnzipBadFile : public ::testing::TestWithParam<BadFileCase> {};

TEST_P(UnzipBadFile, ReportsAnError) {
  TempDir sandbox;
  const fs::path zip = sandbox.path() / "bad.zip";
  // The work folder must exist before make runs, since validZip and encryptedByZip write into it.
  fs::create_directories(sandbox.path() / "work");
  GetParam().make(zip, sandbox.path() / "work");
  auto r = unzipFile(zip, sandbox.path() / "out");
  ASSERT_FALSE(r.ok());
  EXPECT_NE(r.error.find(GetParam().expectedText), std::string::npos) << r.error;
  // Whatever the fault, the message must name the file, here bad.zip.
  EXPECT_NE(r.error.find("bad.zip"), std::string::npos) << r.error;
}

INSTANTIATE_TEST_SUITE_P(Cases, UnzipBadFile, ::testing::ValuesIn(badFileCases()),
                         [](const auto &test) { return test.param.label; });

}  // namespace

namespace {

// A ZIP whose names are raw bytes without the UTF-8 flag, as Windows writes
// them: python writes placeholders of the same length, then the bytes are
// put in their place (local and central headers alike).
// argv: zip, then pairs of hex-encoded name and data.
const char *kRawNames = R"(
import sys, zipfile
out, rest = sys.argv[1], sys.argv[2:]
names = [bytes.fromhex(rest[i]) for i in range(0, len(rest), 2)]
holders = [("%02d" % i).encode() + b"Q" * (len(n) - 2) for i, n in enumerate(names)]
with zipfile.ZipFile(out, "w") as z:
    for h, i in zip(holders, range(0, len(rest), 2)):
        info = zipfile.ZipInfo(h.decode(), date_time=(2021, 1, 2, 3, 4, 6))
        info.create_system = 0
        z.writestr(info, rest[i + 1].encode())
data = open(out, "rb").read()
for h, n in zip(holders, names):
    data = data.replace(h, n)
open(out, "wb").write(data)
)";

// One case for kRawNames: a name stored as raw bytes without the UTF-8 flag, and the UTF-8 path it
// must become.
struct RawNameCase {
  std::string label;
  std::string rawHex;    // the stored name
  std::string expected;  // the UTF-8 path written, "" when refused
};

void PrintTo(const RawNameCase &c, std::ostream *os) { *os << c.label; }

// Two lowercase digits per byte, high half first, the form that bytes.fromhex in kRawNames reads;
// "A" becomes "41".
std::string hex(const std::string &bytes) {
  static const char *digits = "0123456789abcdef";
  std::string out;
  for (unsigned char c : bytes) {
    out += digits[c >> 4];
    out += digits[c & 15];
  }
  return out;
}

std::vector<RawNameCase> rawNameCases() {
  // An empty expected marks a name that must be refused: the last case begins with ".." and a
  // backslash, which is read as a folder separator.
  return {
      // 日本表: the last character's second byte is 0x5C, a backslash in ASCII.
      {"shiftJisWithBackslashByte", hex("\x93\xfa\x96\x7b\x95\x5c.txt"), "日本表.txt"},
      {"shiftJisFolders", hex("\x83\x74\x83\x48\x83\x8b\x83\x5f\\\x83\x74\x83\x40\x83\x43\x83\x8b.txt"),
       "フォルダ/ファイル.txt"},
      {"codePage437", hex("\x8e\x2e\x74\x78\x74"), "Ä.txt"},
      {"utf8WithoutFlag", hex("caf\xc3\xa9.txt"), "café.txt"},
      {"shiftJisClimbing", hex("..\\\x93\xfa\x96\x7b.txt"), ""},
  };
}

class UnzipRawNames : public ::testing::TestWithParam<RawNameCase> {};

TEST_P(UnzipRawNames, BecomeUtf8FileNames) {
  TempDir sandbox;
  const fs::path zip = sandbox.path() / "windows.zip";
  int status = 0;
  // The single member's placeholder is "00" padded with Q to the name's length, so every name here
  // must be at least two bytes long. The member's data is "payload".
  std::string out = python(kRawNames, {zip.string(), GetParam().rawHex, "payload"}, &status);
  ASSERT_EQ(status, 0) << out;
  const fs::path dest = sandbox.path() / "out";
  auto r = unzipFile(zip, dest);
  // Refused names must fail with the same "outside the destination" wording as the hostile suite.
  if (GetParam().expected.empty()) {
    ASSERT_FALSE(r.ok());
    EXPECT_NE(r.error.find("outside the destination"), std::string::npos) << r.error;
    return;
  }
  ASSERT_TRUE(r.ok()) << r.error;
  EXPECT_EQ(readFile(dest / GetParam().expected), "payload");
  std::map<std::string, Seen> tree = readTree(dest);
  // Every name in the unpacked tree is checked, not only the expected path, so no raw-byte name
  // may appear anywhere.
  for (const auto &[name, seen] : tree) EXPECT_TRUE(orvo::conversion::isValidUtf8(name)) << describe(tree);
}

INSTANTIATE_TEST_SUITE_P(Cases, UnzipRawNames, ::testing::ValuesIn(rawNameCases()),
                         [](const auto &test) { return test.param.label; });

// Accepts ASCII and multi-byte characters up to four bytes long (the emoji). Each rejected input
// is a short sequence whose fault is named beside it.
TEST(Utf8Check, AcceptsOnlyWellFormedUtf8) {
  using orvo::conversion::isValidUtf8;
  EXPECT_TRUE(isValidUtf8("plain ascii"));
  EXPECT_TRUE(isValidUtf8("日本語 café 😀"));
  EXPECT_FALSE(isValidUtf8("\x93\xfa"));          // Shift_JIS
  EXPECT_FALSE(isValidUtf8("\xc0\xaf"));          // overlong "/"
  EXPECT_FALSE(isValidUtf8("\xed\xa0\x80"));      // a surrogate
  EXPECT_FALSE(isValidUtf8("\xf4\x90\x80\x80"));  // past U+10FFFF
  EXPECT_FALSE(isValidUtf8("\xe6\x97"));          // cut short
}

}  // namespace
