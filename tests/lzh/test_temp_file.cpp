// The sweep of stale temporaries removes exactly the unlocked regular files
// that a program made as temporaries of its family (the name's digits the
// mark of the file's inode): never a locked one, never through a link, never
// another kind of entry, never a file that only has such a name, never
// another family's.
#include "lzh/temp_file.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstring>

#include <filesystem>
#include <fstream>
#include <stdexcept>

namespace fs = std::filesystem;

namespace {

constexpr lzh::TempFamily kTool{".tool-", 0x0123456789abcdefULL};

struct Folder {
  fs::path path;
  int fd = -1;
  Folder() {
    std::string t = (fs::temp_directory_path() / "lzh-temp-XXXXXX").string();
    if (!mkdtemp(t.data())) throw std::runtime_error("mkdtemp failed");
    path = t;
    fd = ::open(t.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  }
  ~Folder() {
    ::close(fd);
    std::error_code ec;
    fs::remove_all(path, ec);
  }
  void file(const std::string &name, const std::string &content = "x") const {
    std::ofstream(path / name, std::ios::binary) << content;
  }
  bool has(const std::string &name) const { return fs::exists(fs::symlink_status(path / name)); }
};

// A temporary of a run that has ended: made as the tool makes one, then
// released (its descriptor closed, as the kernel does for a killed run).
std::string staleTemp(const Folder &f, const std::string &near = "a.lzh") {
  std::string name;
  int fd = lzh::createLockedTemp(f.fd, near, 0600, kTool, name);
  if (fd < 0) throw std::runtime_error(std::string("createLockedTemp: ") + std::strerror(errno));
  ::close(fd);
  return name;
}

struct NameCase {
  const char *label;
  const char *name;
  bool form;  // has the form of a temporary's name
};

// Files a user (or another program) named: whatever their form, none is a
// temporary of the family, and none is swept.
const NameCase kNames[] = {
    {"UserBackup", ".bashrc.tool-backup", false},
    {"UserDraftOfSixCharacters", ".thesis.tool-draft2", false},
    {"UserFileWithSixteenHexDigits", ".notes.tool-0123456789abcdef", true},
    {"ArchiveTemporaryShape", ".a.lzh.tool-0123456789abcdef", true},
    {"EarlierMkstempForm", ".a.lzh.tool-Ab3xY9", false},
    {"NameWithDots", ".my.file.txt.tool-fedcba9876543210", true},
    {"NoLeadingDot", "a.lzh.tool-0123456789abcdef", false},
    {"EmptyStem", "..tool-0123456789abcdef", false},
    {"UppercaseHex", ".a.tool-0123456789ABCDEF", false},
    {"SuffixTooShort", ".a.tool-0123456789abcde", false},
    {"SuffixTooLong", ".a.tool-0123456789abcdef0", false},
    {"OtherMark", ".a.tools-0123456789abcdef", false},
    {"TheArchiveItself", "a.lzh", false},
};

class TempNames : public ::testing::TestWithParam<NameCase> {};

TEST_P(TempNames, FilesNamedByOthersAreNeverSwept) {
  Folder f;
  f.file(GetParam().name);
  EXPECT_EQ(lzh::isTempName(GetParam().name, kTool), GetParam().form);
  const std::string real = staleTemp(f);  // beside them, swept
  EXPECT_EQ(lzh::sweepStaleTemps(f.fd, kTool), 1u);
  EXPECT_TRUE(f.has(GetParam().name));
  EXPECT_FALSE(f.has(real));
}

INSTANTIATE_TEST_SUITE_P(Patterns, TempNames, ::testing::ValuesIn(kNames),
                         [](const auto &test) { return std::string(test.param.label); });

// A copy of a real temporary, under the real one's name, is another file
// (another inode): the mark does not fit it, and it stays.
TEST(TempFile, ACopyOfATemporaryUnderItsNameIsKept) {
  Folder f;
  const std::string name = staleTemp(f);
  fs::copy_file(f.path / name, f.path / "copy");
  fs::remove(f.path / name);
  fs::rename(f.path / "copy", f.path / name);
  EXPECT_TRUE(lzh::isTempName(name, kTool));
  EXPECT_EQ(lzh::sweepStaleTemps(f.fd, kTool), 0u);
  EXPECT_TRUE(f.has(name));
}

TEST(TempFile, CreatedNamesMatchThePatternAndLongNamesAreCutAtACharacter) {
  Folder f;
  const std::string longName = std::string(62, 'n') + "日本";  // the cut falls inside 日
  for (const std::string &near : {std::string("a.lzh"), longName}) {
    std::string name;
    int fd = lzh::createLockedTemp(f.fd, near, 0600, kTool, name);
    ASSERT_GE(fd, 0) << std::strerror(errno);
    EXPECT_TRUE(lzh::isTempName(name, kTool)) << name;
    EXPECT_LE(name.size(), 1 + 64 + kTool.mark.size() + 16u);
    EXPECT_EQ(name.rfind(".tool-"), lzh::tempStem(near, kTool).size() - kTool.mark.size());
    ::close(fd);
  }
  EXPECT_EQ(lzh::tempStem(longName, kTool), "." + std::string(62, 'n') + ".tool-");
}

TEST(TempFile, ALockedTemporaryIsKeptAndRemovedOnceItsHolderIsGone) {
  Folder f;
  std::string name;
  int fd = lzh::createLockedTemp(f.fd, "a.lzh", 0600, kTool, name);
  ASSERT_GE(fd, 0);
  int held = ::dup(fd);
  ::close(fd);  // a duplicate still holds the lock, as the writers keep one until the rename
  EXPECT_EQ(lzh::sweepStaleTemps(f.fd, kTool), 0u);
  EXPECT_TRUE(f.has(name));
  ::close(held);
  EXPECT_EQ(lzh::sweepStaleTemps(f.fd, kTool), 1u);
  EXPECT_FALSE(f.has(name));
}

TEST(TempFile, ALockHeldByAnotherProcessKeepsTheFile) {
  Folder f;
  const std::string stale = staleTemp(f);
  int ready[2];
  ASSERT_EQ(::pipe(ready), 0);
  pid_t child = ::fork();
  if (child == 0) {
    int fd = ::open((f.path / stale).c_str(), O_RDONLY);
    char c = ::flock(fd, LOCK_EX) == 0 ? 'y' : 'n';
    (void)!::write(ready[1], &c, 1);
    ::pause();
    _exit(0);
  }
  char c = 0;
  ASSERT_EQ(::read(ready[0], &c, 1), 1);
  ASSERT_EQ(c, 'y');
  EXPECT_EQ(lzh::sweepStaleTemps(f.fd, kTool), 0u);
  EXPECT_TRUE(f.has(stale));
  ::kill(child, SIGKILL);  // the kernel drops the lock with the process
  ::waitpid(child, nullptr, 0);
  EXPECT_EQ(lzh::sweepStaleTemps(f.fd, kTool), 1u);
  EXPECT_FALSE(f.has(stale));
  ::close(ready[0]);
  ::close(ready[1]);
}

// Two programs writing temporaries in one folder never sweep each other's,
// even when they chose the same mark: the salt is part of the inode mark.
TEST(TempFile, AnotherFamilysStaleTemporariesAreLeftAlone) {
  for (const lzh::TempFamily &other :
       {lzh::TempFamily{".tool-", kTool.salt + 1}, lzh::TempFamily{".else-", kTool.salt}}) {
    SCOPED_TRACE(std::string(other.mark));
    Folder f;
    const std::string mine = staleTemp(f);
    std::string theirs;
    int fd = lzh::createLockedTemp(f.fd, "a.lzh", 0600, other, theirs);
    ASSERT_GE(fd, 0) << std::strerror(errno);
    ::close(fd);
    EXPECT_EQ(lzh::sweepStaleTemps(f.fd, kTool), 1u);
    EXPECT_FALSE(f.has(mine));
    EXPECT_TRUE(f.has(theirs));
    EXPECT_EQ(lzh::sweepStaleTemps(f.fd, other), 1u);
    EXPECT_FALSE(f.has(theirs));
  }
}

TEST(TempFile, LinksFoldersAndFifosWithTheNameAreLeftAlone) {
  const std::string stale = ".a.lzh.tool-0123456789abcdef";
  Folder outside, f;
  outside.file("victim", "keep me");
  fs::create_symlink(outside.path / "victim", f.path / stale);
  fs::create_directory(f.path / ".dir.tool-0123456789abcdef");
  ASSERT_EQ(::mkfifo((f.path / ".fifo.tool-0123456789abcdef").c_str(), 0600), 0);
  EXPECT_EQ(lzh::sweepStaleTemps(f.fd, kTool), 0u);
  EXPECT_TRUE(f.has(stale));
  EXPECT_TRUE(f.has(".dir.tool-0123456789abcdef"));
  EXPECT_TRUE(f.has(".fifo.tool-0123456789abcdef"));
  std::ifstream in(outside.path / "victim");
  std::string content((std::istreambuf_iterator<char>(in)), {});
  EXPECT_EQ(content, "keep me");
}

}  // namespace
