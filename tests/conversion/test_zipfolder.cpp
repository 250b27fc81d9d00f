// Packing a folder into a ZIP: the result is read back by independent tools
// (python3's zipfile, unzip, bsdtar) and by our own unzip.
#include "conversion/zipfolder.h"
#include "ziptestutil.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <set>
#include <sstream>

using namespace ziptest;
using orvo::conversion::unzipFile;
using orvo::conversion::zipFolder;

namespace {

// One line per member: name, UTF-8 flag, method, size, and the CRC check of
// the whole archive on the last line.
const char *kInspect = R"(
import sys, zipfile
z = zipfile.ZipFile(sys.argv[1])
for i in z.infolist():
    print("%s\t%d\t%d\t%d\t%o" % (i.filename, 1 if i.flag_bits & 0x800 else 0, i.compress_type,
                                 i.file_size, i.external_attr >> 16))
print("testzip\t%s" % z.testzip())
)";

// One row of kInspect: utf8 is flag bit 0x800, method the compression code (8 is deflate), size
// the uncompressed length, and mode the unix mode from the top 16 bits of the external attributes.
struct Member {
  bool utf8;
  int method;
  long long size;
  unsigned mode;
};

// Runs kInspect and keys members by name, so a name stored twice keeps only its last row. Rows
// split on tabs, so a name holding a tab or newline would be misread; no tree here uses one.
// crcCheck receives testzip's answer: "None" when every member passes, or else the first failing
// name.
std::map<std::string, Member> inspect(const fs::path &zip, std::string *crcCheck) {
  int status = 0;
  std::istringstream lines(python(kInspect, {zip.string()}, &status));
  // EXPECT rather than ASSERT, so whatever rows came out are still parsed.
  EXPECT_EQ(status, 0) << "python3 could not read " << zip;
  std::map<std::string, Member> out;
  std::string line;
  while (std::getline(lines, line)) {
    std::vector<std::string> f;
    std::istringstream cells(line);
    for (std::string cell; std::getline(cells, cell, '\t');) f.push_back(cell);
    // The final line has two cells and member rows have five, so a member named testzip is still
    // read as a member.
    if (f.size() == 2 && f[0] == "testzip") {
      *crcCheck = f[1];
    } else if (f.size() == 5) {
      // The mode column is printed in octal and read back in base 8.
      out[f[0]] = {f[1] == "1", std::stoi(f[2]), std::stoll(f[3]), static_cast<unsigned>(std::stoul(f[4], nullptr, 8))};
    }
  }
  return out;
}

// The UTF-8 flag is only demanded for names with a byte of 0x80 or above; a pure ASCII name may be
// stored either way.
bool isAscii(const std::string &s) {
  for (unsigned char c : s)
    if (c >= 0x80) return false;
  return true;
}

struct TreeCase {
  std::string label;
  Tree tree;
};

// Repeats one 45-byte sentence and cuts the result to exactly n bytes, so deflate shrinks it well.
// For n = 100, three copies (135 bytes) are cut to 100.
std::string compressible(size_t n) {
  std::string out;
  while (out.size() < n) out += "The quick brown fox jumps over the lazy dog. ";
  return out.substr(0, n);
}

std::vector<TreeCase> treeCases() {
  // The cases cover plain, random and compressible files with varied modes, non-ASCII names, empty
  // files and folders at several depths, and names with spaces, shell characters, a leading dash
  // or dot. They also cover links, including real/up, which points at another link.
  return {
      {"flat",
       {{"a.txt", Kind::File, "alpha\n", 0644, 1500000000},
        {"b.bin", Kind::File, pseudoRandomBytes(70000, 7), 0600, 1500000100},
        {"c.log", Kind::File, compressible(200000), 0755, 1500000200}}},
      {"japanese",
       {{"日本語.txt", Kind::File, "日本語のテキスト\n", 0644, 1400000000},
        {"フォルダ", Kind::Dir, "", 0755, 1400000300},
        {"フォルダ/ファイル.txt", Kind::File, compressible(5000), 0644, 1400000100},
        {"Ümlaut é.txt", Kind::File, "x", 0640, 1400000200}}},
      {"empties",
       {{"empty.txt", Kind::File, "", 0644, 1300000000},
        {"emptydir", Kind::Dir, "", 0755, 1300000100},
        {"nested", Kind::Dir, "", 0755, 1300000200},
        {"nested/deeper", Kind::Dir, "", 0700, 1300000300},
        {"nested/deeper/empty", Kind::Dir, "", 0755, 1300000400},
        {"nested/deeper/zero", Kind::File, "", 0600, 1300000500}}},
      {"awkwardNames",
       {{"name with spaces.txt", Kind::File, "s", 0644, 1200000000},
        {"quote\"dollar$back`tick.txt", Kind::File, "q", 0644, 1200000100},
        {"-starts-with-dash", Kind::File, "d", 0644, 1200000200},
        {".hidden", Kind::File, "h", 0644, 1200000300}}},
      {"links",
       {{"real", Kind::Dir, "", 0755, 1100000000},
        {"real/file.txt", Kind::File, "target", 0644, 1100000100},
        {"to-file", Kind::Link, "real/file.txt", 0777, 1100000200},
        {"real/up", Kind::Link, "../to-file", 0777, 1100000300}}},
  };
}

void PrintTo(const TreeCase &c, std::ostream *os) { *os << c.label; }

class ZipTree : public ::testing::TestWithParam<TreeCase> {};

// Names, flags and methods as an independent reader sees them.
TEST_P(ZipTree, MembersAreTheFolderContentsWithUtf8NamesAndDeflate) {
  // Folders are expected with a trailing slash, and files and links by their bare path. The set
  // comparison catches both missing and extra members.
  TempDir tmp;
  const fs::path src = tmp.path() / "src";
  writeTree(src, GetParam().tree);
  const fs::path zip = tmp.path() / "out.zip";
  auto r = zipFolder(src, zip);
  ASSERT_TRUE(r.ok()) << r.error;

  std::string crc;
  auto members = inspect(zip, &crc);
  // "None" is testzip's answer when every member's data matches its CRC.
  EXPECT_EQ(crc, "None") << "a member fails its CRC check";
  std::set<std::string> expected;
  for (const Item &item : GetParam().tree) expected.insert(item.kind == Kind::Dir ? item.path + "/" : item.path);
  std::set<std::string> got;
  for (const auto &[name, m] : members) got.insert(name);
  EXPECT_EQ(got, expected);

  for (const Item &item : GetParam().tree) {
    const std::string name = item.kind == Kind::Dir ? item.path + "/" : item.path;
    auto it = members.find(name);
    // A missing member was already reported by the set comparison, so it is skipped here.
    if (it == members.end()) continue;
    const Member &m = it->second;
    if (!isAscii(name)) {
      EXPECT_TRUE(m.utf8) << name << " lacks the UTF-8 name flag";
    }
    if (item.kind == Kind::File) {
      EXPECT_EQ(m.size, static_cast<long long>(item.data.size())) << name;
      // A file's stored mode is the regular-file type bits 0100000 joined with its permission
      // bits.
      EXPECT_EQ(m.mode, 0100000u | item.mode) << name;
      if (!item.data.empty()) {
        // Non-empty files must be deflated even when random, as b.bin is; empty files may be
        // stored.
        EXPECT_EQ(m.method, 8) << name << " is not deflated";
      }
    } else if (item.kind == Kind::Dir) {
      // Folders carry the folder type bits 0040000 with their permissions.
      EXPECT_EQ(m.mode, 0040000u | item.mode) << name;
    } else {
      // For links only the type bits under 0170000 are compared, not the permissions.
      EXPECT_EQ(m.mode & 0170000u, 0120000u) << name << " is not stored as a link";
    }
  }
}

// bsdtar and unzip list every member by its UTF-8 name.
TEST_P(ZipTree, ListedByBsdtarAndUnzip) {
  TempDir tmp;
  const fs::path src = tmp.path() / "src";
  writeTree(src, GetParam().tree);
  const fs::path zip = tmp.path() / "out.zip";
  ASSERT_TRUE(zipFolder(src, zip).ok());

  // Each tool's whole listing is searched for the path as a substring, so column layout does not
  // matter and folders match without their trailing slash.
  const orvotest::RunResult listed = run({"bsdtar", "-tvf", zip.string()});
  EXPECT_EQ(listed.status, 0) << listed.all();
  const std::string bsdtar = listed.out;
  const orvotest::RunResult unzipped = run({"unzip", "-l", zip.string()});
  EXPECT_EQ(unzipped.status, 0) << unzipped.all();
  const std::string unzip = unzipped.out;
  for (const Item &item : GetParam().tree) {
    EXPECT_NE(bsdtar.find(item.path), std::string::npos) << item.path << " missing in\n" << bsdtar;
    EXPECT_NE(unzip.find(item.path), std::string::npos) << item.path << " missing in\n" << unzip;
  }
}

// Unpacked by bsdtar, the tree comes back whole: contents, modes, times,
// links. Our own unzip gives the same tree.
TEST_P(ZipTree, UnpacksToTheSameTree) {
  // Both unpacked trees are compared with the original, not with each other, so a failure in
  // either reader is reported on its own.
  TempDir tmp;
  const fs::path src = tmp.path() / "src";
  writeTree(src, GetParam().tree);
  const fs::path zip = tmp.path() / "out.zip";
  ASSERT_TRUE(zipFolder(src, zip).ok());
  const auto original = readTree(src);

  const fs::path byBsdtar = tmp.path() / "bsdtar";
  fs::create_directories(byBsdtar);
  // -p keeps the stored permissions, and -C unpacks into byBsdtar.
  const orvotest::RunResult bsdtar = run({"bsdtar", "-xpf", zip.string(), "-C", byBsdtar.string()});
  ASSERT_EQ(bsdtar.status, 0) << bsdtar.all();
  EXPECT_EQ(readTree(byBsdtar), original) << "original:\n"
                                          << describe(original) << "bsdtar:\n"
                                          << describe(readTree(byBsdtar));

  const fs::path byUs = tmp.path() / "ours";
  auto r = unzipFile(zip, byUs);
  ASSERT_TRUE(r.ok()) << r.error;
  EXPECT_EQ(readTree(byUs), original) << "original:\n"
                                      << describe(original) << "unzipFile:\n"
                                      << describe(readTree(byUs));
}

INSTANTIATE_TEST_SUITE_P(Trees, ZipTree, ::testing::ValuesIn(treeCases()),
                         [](const auto &test) { return test.param.label; });

// A chain of `depth` folders "d" below `root`, the last holding leaf.txt;
// made (and unmade) by descriptor, since its paths are longer than the
// system lets a path be.
void makeChain(const fs::path &root, int depth, bool make) {
  // Only one descriptor is open at a time: each level opens the child "d" relative to the current
  // descriptor, then closes the parent, so fds always holds a single entry. With make false the
  // chain must already exist.
  int fd = ::open(root.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  ASSERT_GE(fd, 0);
  std::vector<int> fds{fd};
  for (int i = 0; i < depth; ++i) {
    if (make) {
      // mkdirat works relative to the current folder's descriptor, so no call ever takes a path
      // longer than a single name.
      ASSERT_EQ(::mkdirat(fds.back(), "d", 0755), 0);
    }
    const int next = ::openat(fds.back(), "d", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    ASSERT_GE(next, 0) << "at depth " << i;
    ::close(fds.back());
    fds.back() = next;
  }
  if (make) {
    // O_EXCL makes creation fail if leaf.txt is already there.
    const int leaf = ::openat(fds.back(), "leaf.txt", O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    ASSERT_GE(leaf, 0);
    // Seven bytes, "bottom\n", the size the deep test expects.
    ASSERT_EQ(::write(leaf, "bottom\n", 7), 7);
    ::close(leaf);
  } else {
    ::unlinkat(fds.back(), "leaf.txt", 0);
    // Climbs one level per round through "..", removing the "d" just left, so folders go deepest
    // first and each is empty when removed.
    for (int i = 0; i < depth; ++i) {
      const int up = ::openat(fds.back(), "..", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
      ::close(fds.back());
      fds.back() = up;
      ::unlinkat(up, "d", AT_REMOVEDIR);
    }
  }
  ::close(fds.back());
}

// 2,500 nested folders: the names in the ZIP are over 5,000 bytes long, far
// past what one path may hold, and every folder and the file at the bottom
// are in it.
TEST(ZipFolder, PacksATreeDeeperThanAPathCanName) {
  // The chain is unmade right after packing, before any assertion can end the test. The error is
  // cut to 300 characters, since it may quote a name thousands of bytes long.
  TempDir tmp;
  const fs::path src = tmp.path() / "src";
  fs::create_directories(src);
  constexpr int kDepth = 2500;
  makeChain(src, kDepth, true);
  auto r = zipFolder(src, tmp.path() / "deep.zip");
  makeChain(src, kDepth, false);
  ASSERT_TRUE(r.ok()) << r.error.substr(0, 300);
  std::string crc;
  const auto members = inspect(tmp.path() / "deep.zip", &crc);
  EXPECT_EQ(crc, "None");
  // 2,500 folders and one file make 2,501 members; src itself is not a member.
  EXPECT_EQ(members.size(), static_cast<size_t>(kDepth + 1));
  std::string deepest;
  // The deepest name is "d/" 2,500 times, 5,000 bytes, before leaf.txt.
  for (int i = 0; i < kDepth; ++i) deepest += "d/";
  ASSERT_EQ(members.count(deepest + "leaf.txt"), 1u);
  // 7 is the length of "bottom\n".
  EXPECT_EQ(members.at(deepest + "leaf.txt").size, 7);
}

// Two packs of the same tree, the japanese case at index 1, must match byte for byte.
TEST(ZipFolder, SameFolderGivesTheSameBytes) {
  TempDir tmp;
  writeTree(tmp.path() / "src", treeCases()[1].tree);
  ASSERT_TRUE(zipFolder(tmp.path() / "src", tmp.path() / "1.zip").ok());
  ASSERT_TRUE(zipFolder(tmp.path() / "src", tmp.path() / "2.zip").ok());
  EXPECT_EQ(readFile(tmp.path() / "1.zip"), readFile(tmp.path() / "2.zip"));
}

// The old target is not a ZIP and must be replaced whole, so the result holds exactly the one new
// member and passes testzip. No temporary name containing ".part-" may remain in the folder.
TEST(ZipFolder, ReplacesAnExistingFileWholeAndLeavesNoTemporary) {
  TempDir tmp;
  writeTree(tmp.path() / "src", {{"a.txt", Kind::File, "new contents"}});
  writeFile(tmp.path() / "Data.zip", "an old file that is not a ZIP");
  auto r = zipFolder(tmp.path() / "src", tmp.path() / "Data.zip");
  ASSERT_TRUE(r.ok()) << r.error;
  std::string crc;
  auto members = inspect(tmp.path() / "Data.zip", &crc);
  EXPECT_EQ(members.size(), 1u);
  EXPECT_EQ(crc, "None");
  EXPECT_EQ(namesContaining(tmp.path(), ".part-"), std::vector<std::string>{});
}

// The ZIP is written into the very folder being packed, and its only member must be a.txt, not
// self.zip.
TEST(ZipFolder, AZipWrittenInsideTheFolderDoesNotContainItself) {
  TempDir tmp;
  writeTree(tmp.path(), {{"a.txt", Kind::File, "a"}});
  ASSERT_TRUE(zipFolder(tmp.path(), tmp.path() / "self.zip").ok());
  std::string crc;
  auto members = inspect(tmp.path() / "self.zip", &crc);
  ASSERT_EQ(members.size(), 1u);
  EXPECT_EQ(members.begin()->first, "a.txt");
}

// Both paths are relative to the test folder; expectedText must appear in the error.
struct FailureCase {
  std::string label;
  std::string folder;  // relative to the test folder
  std::string target;
  std::string expectedText;
};

void PrintTo(const FailureCase &c, std::ostream *os) { *os << c.label; }

class ZipFolderFailure : public ::testing::TestWithParam<FailureCase> {};

// The snapshot is taken after the source and the folder named already-a-folder.zip exist, so any
// file, temporary or target left by the failing call changes the tree.
TEST_P(ZipFolderFailure, ReportsAndWritesNothing) {
  TempDir tmp;
  writeTree(tmp.path() / "src", {{"a.txt", Kind::File, "a"}});
  fs::create_directories(tmp.path() / "already-a-folder.zip");
  const auto before = readTree(tmp.path());
  auto r = zipFolder(tmp.path() / GetParam().folder, tmp.path() / GetParam().target);
  ASSERT_FALSE(r.ok());
  EXPECT_NE(r.error.find(GetParam().expectedText), std::string::npos) << r.error;
  EXPECT_EQ(readTree(tmp.path()), before) << describe(readTree(tmp.path()));
}

// targetFolderMissing fails because the target's parent folders do not exist.
INSTANTIATE_TEST_SUITE_P(
    Cases, ZipFolderFailure,
    ::testing::Values(FailureCase{"missingFolder", "nowhere", "out.zip", "does not exist"},
                      FailureCase{"targetIsAFolder", "src", "already-a-folder.zip", "a folder of that name"},
                      FailureCase{"targetFolderMissing", "src", "no/such/dir/out.zip", "Cannot write"}),
    [](const auto &test) { return test.param.label; });

// A full disk, as a file size limit: the error is reported, the old target
// stays as it was and no temporary is left beside it.
TEST(ZipFolder, FullDiskKeepsTheOldTargetAndLeavesNoTemporary) {
  // The source is 400,000 pseudo-random bytes, which deflate cannot bring under the 64 KiB limit,
  // while the 3-byte old target stays below it.
  TempDir tmp;
  writeTree(tmp.path() / "src", {{"big.bin", Kind::File, pseudoRandomBytes(400000, 3)}});
  writeFile(tmp.path() / "Data.zip", "old");
  struct rlimit old {};
  ::getrlimit(RLIMIT_FSIZE, &old);
  // With SIGXFSZ ignored, a write past RLIMIT_FSIZE fails with EFBIG instead of ending the
  // process.
  auto previousHandler = ::signal(SIGXFSZ, SIG_IGN);
  struct rlimit limited = old;
  limited.rlim_cur = 64 * 1024;
  ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &limited), 0);
  // The limit and the handler are restored right after this call, before any assertion can return,
  // so a failure cannot leave the test process limited.
  auto r = zipFolder(tmp.path() / "src", tmp.path() / "Data.zip");
  ::setrlimit(RLIMIT_FSIZE, &old);
  ::signal(SIGXFSZ, previousHandler);
  ASSERT_FALSE(r.ok());
  EXPECT_NE(r.error.find("Data.zip"), std::string::npos) << r.error;
  // The message must carry the system's text for EFBIG, so the write error is passed through to
  // the caller.
  EXPECT_NE(r.error.find(std::strerror(EFBIG)), std::string::npos) << r.error;
  // The old contents are intact: the target is not replaced when writing fails.
  EXPECT_EQ(readFile(tmp.path() / "Data.zip"), "old");
  EXPECT_EQ(namesContaining(tmp.path(), ".part-"), std::vector<std::string>{});
}

}  // namespace
