// The sweep of stale temporaries removes exactly the unlocked regular files
// with lha64's temporary names: never a locked one, never through a link,
// never another kind of entry or another name.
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

const std::string kStale = ".a.lzh.lha64-0123456789abcdef";

struct NameCase {
  const char *label;
  const char *name;
  bool temp;
};

const NameCase kNames[] = {
    {"ArchiveTemporary", ".a.lzh.lha64-0123456789abcdef", true},
    {"EarlierMkstempForm", ".a.lzh.lha64-Ab3xY9", true},
    {"NameWithDots", ".my.file.txt.lha64-fedcba9876543210", true},
    {"NoLeadingDot", "a.lzh.lha64-0123456789abcdef", false},
    {"EmptyStem", "..lha64-0123456789abcdef", false},
    {"UppercaseHex", ".a.lha64-0123456789ABCDEF", false},
    {"SuffixTooShort", ".a.lha64-0123456789abcde", false},
    {"SuffixTooLong", ".a.lha64-0123456789abcdef0", false},
    {"MkstempWithPunctuation", ".a.lha64-Ab3x_9", false},
    {"OtherMark", ".a.lha65-0123456789abcdef", false},
    {"TheArchiveItself", "a.lzh", false},
};

class TempNames : public ::testing::TestWithParam<NameCase> {};

TEST_P(TempNames, OnlyLha64sOwnPatternIsSwept) {
  Folder f;
  f.file(GetParam().name);
  EXPECT_EQ(lzh::isTempName(GetParam().name), GetParam().temp);
  EXPECT_EQ(lzh::sweepStaleTemps(f.fd), GetParam().temp ? 1u : 0u);
  EXPECT_EQ(f.has(GetParam().name), !GetParam().temp);
}

INSTANTIATE_TEST_SUITE_P(Patterns, TempNames, ::testing::ValuesIn(kNames),
                         [](const auto &test) { return std::string(test.param.label); });

TEST(TempFile, CreatedNamesMatchThePatternAndLongNamesAreCutAtACharacter) {
  Folder f;
  const std::string longName = std::string(62, 'n') + "日本";  // the cut falls inside 日
  for (const std::string &near : {std::string("a.lzh"), longName}) {
    std::string name;
    int fd = lzh::createLockedTemp(f.fd, near, 0600, name);
    ASSERT_GE(fd, 0) << std::strerror(errno);
    EXPECT_TRUE(lzh::isTempName(name)) << name;
    EXPECT_LE(name.size(), 1 + 64 + 7 + 16u);
    EXPECT_EQ(name.rfind(".lha64-"), lzh::tempStem(near).size() - 7);
    ::close(fd);
  }
  EXPECT_EQ(lzh::tempStem(longName), "." + std::string(62, 'n') + ".lha64-");
}

TEST(TempFile, ALockedTemporaryIsKeptAndRemovedOnceItsHolderIsGone) {
  Folder f;
  std::string name;
  int fd = lzh::createLockedTemp(f.fd, "a.lzh", 0600, name);
  ASSERT_GE(fd, 0);
  int held = ::dup(fd);
  ::close(fd);  // a duplicate still holds the lock, as the writers keep one until the rename
  EXPECT_EQ(lzh::sweepStaleTemps(f.fd), 0u);
  EXPECT_TRUE(f.has(name));
  ::close(held);
  EXPECT_EQ(lzh::sweepStaleTemps(f.fd), 1u);
  EXPECT_FALSE(f.has(name));
}

TEST(TempFile, ALockHeldByAnotherProcessKeepsTheFile) {
  Folder f;
  f.file(kStale);
  int ready[2];
  ASSERT_EQ(::pipe(ready), 0);
  pid_t child = ::fork();
  if (child == 0) {
    int fd = ::open((f.path / kStale).c_str(), O_RDONLY);
    char c = ::flock(fd, LOCK_EX) == 0 ? 'y' : 'n';
    (void)!::write(ready[1], &c, 1);
    ::pause();
    _exit(0);
  }
  char c = 0;
  ASSERT_EQ(::read(ready[0], &c, 1), 1);
  ASSERT_EQ(c, 'y');
  EXPECT_EQ(lzh::sweepStaleTemps(f.fd), 0u);
  EXPECT_TRUE(f.has(kStale));
  ::kill(child, SIGKILL);  // the kernel drops the lock with the process
  ::waitpid(child, nullptr, 0);
  EXPECT_EQ(lzh::sweepStaleTemps(f.fd), 1u);
  EXPECT_FALSE(f.has(kStale));
  ::close(ready[0]);
  ::close(ready[1]);
}

TEST(TempFile, LinksFoldersAndFifosWithTheNameAreLeftAlone) {
  Folder outside, f;
  outside.file("victim", "keep me");
  fs::create_symlink(outside.path / "victim", f.path / kStale);
  fs::create_directory(f.path / ".dir.lha64-0123456789abcdef");
  ASSERT_EQ(::mkfifo((f.path / ".fifo.lha64-0123456789abcdef").c_str(), 0600), 0);
  EXPECT_EQ(lzh::sweepStaleTemps(f.fd), 0u);
  EXPECT_TRUE(f.has(kStale));
  EXPECT_TRUE(f.has(".dir.lha64-0123456789abcdef"));
  EXPECT_TRUE(f.has(".fifo.lha64-0123456789abcdef"));
  std::ifstream in(outside.path / "victim");
  std::string content((std::istreambuf_iterator<char>(in)), {});
  EXPECT_EQ(content, "keep me");
}

TEST(TempFile, AFolderIsSweptOncePerRun) {
  Folder f;
  lzh::FolderSweeper sweeper;
  f.file(kStale);
  sweeper.sweepOnce(f.fd);
  EXPECT_FALSE(f.has(kStale));
  f.file(kStale);  // appears later in the run: not the sweep's business again
  sweeper.sweepOnce(f.fd);
  EXPECT_TRUE(f.has(kStale));
}

}  // namespace
