// An add or delete that is killed, interrupted, or runs out of space leaves
// the original archive exactly as it was, and whatever a kill leaves behind
// does not break the next run.
#include "lha64_test_util.h"

#include <gtest/gtest.h>

#include <grp.h>
#include <signal.h>
#include <sys/resource.h>

#include <chrono>
#include <random>
#include <thread>

using namespace lha64test;

namespace {

// Deterministic text of exactly `bytes` bytes for a given seed: rows of small random numbers are
// appended until the size is reached, then the last row is cut short by the resize.
std::string bigText(std::size_t bytes, unsigned seed) {
  std::mt19937 rng(seed);
  std::string s;
  s.reserve(bytes);
  while (s.size() < bytes) s += "row " + std::to_string(rng() % 5000) + " value " + std::to_string(rng() % 97) + "\n";
  s.resize(bytes);
  return s;
}

// Forks and runs args[0] as a path (execv does no PATH search) in cwd, with stdout and stderr sent
// to /dev/null; the child exits 126 if chdir fails and 127 if exec fails. The parent returns at
// once, so the caller must waitpid the pid.
pid_t start(const std::string &cwd, const std::vector<std::string> &args) {
  pid_t pid = fork();
  if (pid == 0) {
    if (chdir(cwd.c_str()) != 0) _exit(126);
    int null = open("/dev/null", O_WRONLY);
    dup2(null, 1);
    dup2(null, 2);
    std::vector<char *> argv;
    for (const std::string &a : args) argv.push_back(const_cast<char *>(a.c_str()));
    argv.push_back(nullptr);
    execv(argv[0], argv.data());
    _exit(127);
  }
  return pid;
}

// Full paths of the entries in dir whose names contain ".lha64-", the mark these tests look for in
// temporary archives.
std::vector<std::string> tempFiles(const fs::path &dir) {
  std::vector<std::string> v;
  for (const auto &e : fs::directory_iterator(dir))
    if (e.path().filename().string().find(".lha64-") != std::string::npos) v.push_back(e.path().string());
  return v;
}

TEST(Kill, SigkillAtRandomPointsLeavesTheArchiveIntact) {
  TempDir d;
  fs::path src = d / "src";
  for (int i = 0; i < 4; ++i)
    writeFile(src / ("big" + std::to_string(i) + ".txt"), bigText(3u << 20, static_cast<unsigned>(i)));
  writeFile(src / "small.txt", "small\n");
  std::string arc = (d / "a.lzh").string();
  ASSERT_EQ(lha(src.string(), {"-a", arc, "small.txt"}).status, 0);
  const std::string original = readFile(arc);

  // Index 0 is the program and index 3 is the archive path; the timing run below relies on that
  // index.
  const std::vector<std::string> add = {lha64(), "-a", "-o7", arc, "big0.txt", "big1.txt", "big2.txt", "big3.txt"};
  // Time one complete add (on a copy) to spread the kills over its run.
  std::string copy = (d / "copy.lzh").string();
  fs::copy_file(arc, copy);
  std::vector<std::string> timed = add;
  timed[3] = copy;
  auto t0 = std::chrono::steady_clock::now();
  // lha() is given the arguments without the program path at index 0.
  ASSERT_EQ(lha(src.string(), std::vector<std::string>(timed.begin() + 1, timed.end())).status, 0);
  auto full = std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - t0).count();

  std::mt19937 rng(20261212);
  int killedWhileRunning = 0;
  for (int round = 0; round < 6; ++round) {
    pid_t pid = start(src.string(), add);
    // Sleeps a random time below 90% of the timed run; the +1 keeps the modulus from being zero
    // when the run took under a microsecond.
    std::this_thread::sleep_for(std::chrono::microseconds(rng() % static_cast<std::uint64_t>(full * 9 / 10 + 1)));
    int st = 0;
    // With WNOHANG, waitpid returns 0 only while the child is still running, so a kill is sent
    // only to a live process.
    if (waitpid(pid, &st, WNOHANG) == 0) {
      kill(pid, SIGKILL);
      waitpid(pid, &st, 0);
      ++killedWhileRunning;
      // The kill can land after the rename, while the run is still ending
      // (a sanitizer build spends long there): then the add is whole.
      // Anything between the two is the fault this test is for.
      const std::string after = readFile(arc);
      if (after != original) {
        EXPECT_EQ(after, readFile(copy)) << "round " << round << ": neither the old archive nor the whole add";
        // Each round starts from the one-entry archive again, so the next comparison is against
        // the same bytes.
        writeFile(arc, original);
      }
    } else {
      // Finished before the kill: the add is complete; start over.
      ASSERT_TRUE(WIFEXITED(st) && WEXITSTATUS(st) == 0);
      writeFile(arc, original);
    }
    // Whatever the round left, the archive must still test good.
    EXPECT_EQ(lha(d.str(), {"-t", arc}).status, 0);
  }
  EXPECT_GT(killedWhileRunning, 0) << "every add finished before its kill: nothing was tested";
  // A kill cannot remove the temporary file, but it never gets in the way,
  // and the next add beside the archive clears it.
  Proc r = lha(src.string(), {"-a", arc, "big0.txt"});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_TRUE(tempFiles(d.path()).empty());
  Listed p = listed(d.str(), arc);
  EXPECT_EQ(p.names, (std::vector<std::string>{"small.txt", "big0.txt"}));
}

TEST(Kill, SigtermRemovesTheTemporaryArchive) {
  TempDir d;
  fs::path src = d / "src";
  for (int i = 0; i < 3; ++i)
    writeFile(src / ("big" + std::to_string(i) + ".txt"), bigText(4u << 20, 10u + static_cast<unsigned>(i)));
  std::string arc = (d / "a.lzh").string();
  pid_t pid = start(src.string(), {lha64(), "-a", "-o7", "-O9", arc, "big0.txt", "big1.txt", "big2.txt"});
  // Wait until the temporary archive exists, then interrupt.
  for (int i = 0; i < 500 && tempFiles(d.path()).empty(); ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  kill(pid, SIGTERM);
  int st = 0;
  waitpid(pid, &st, 0);
  if (WIFEXITED(st)) GTEST_SKIP() << "the add finished before the signal";
  EXPECT_TRUE(WIFSIGNALED(st));
  EXPECT_TRUE(tempFiles(d.path()).empty());
  // The archive did not exist before the run, so none may exist after the interrupt.
  EXPECT_FALSE(fs::exists(arc)) << "a new archive appears only when complete";
}

TEST(Concurrency, SimultaneousAddsToOneArchiveLoseNothing) {
  TempDir d;
  fs::path src = d / "src";
  for (int i = 0; i < 6; ++i)
    writeFile(src / ("f" + std::to_string(i) + ".txt"), bigText(200000, 40u + static_cast<unsigned>(i)));
  // The first pass has no archive at first, so the five parallel adds create it and five names are
  // expected; the second pass starts from an archive holding f0.txt, so six names are expected.
  for (bool exists : {false, true}) {
    SCOPED_TRACE(exists ? "existing archive" : "new archive");
    std::string arc = (d / (exists ? "old.lzh" : "new.lzh")).string();
    if (exists) {
      ASSERT_EQ(lha(src.string(), {"-a", arc, "f0.txt"}).status, 0);
    }
    std::vector<pid_t> pids;
    for (int i = 1; i < 6; ++i)
      pids.push_back(start(src.string(), {lha64(), "-a", arc, "f" + std::to_string(i) + ".txt"}));
    for (pid_t p : pids) {
      int st = 0;
      waitpid(p, &st, 0);
      EXPECT_TRUE(WIFEXITED(st) && WEXITSTATUS(st) == 0);
    }
    Listed p = listed(d.str(), arc);
    ASSERT_EQ(p.error, "");
    EXPECT_EQ(p.names.size(), exists ? 6u : 5u);
  }
}

// Runs lha64 with a file-size limit: writes past it fail as on a full disk.
Proc runLimited(const std::string &cwd, const std::vector<std::string> &args, rlim_t limit) {
  // The hook runs in the child before lha64 starts; with SIGXFSZ ignored, a write past
  // RLIMIT_FSIZE returns an error instead of killing the process, which is how lha64 sees a full
  // disk.
  return runIn(cwd, args, [limit] {
    signal(SIGXFSZ, SIG_IGN);
    struct rlimit rl {
      limit, limit
    };
    setrlimit(RLIMIT_FSIZE, &rl);
  });
}

TEST(Space, AFullDiskDuringAddLeavesTheArchiveAndNoTemporaryFile) {
  TempDir d;
  fs::path src = d / "src";
  writeFile(src / "small.txt", "small\n");
  std::string noise;
  std::mt19937 rng(3);
  // 400000 random bytes barely compress, so the archive cannot stay under the 100000-byte limit.
  for (int i = 0; i < 400000; ++i) noise.push_back(static_cast<char>(rng()));
  writeFile(src / "noise.bin", noise);
  std::string arc = (d / "a.lzh").string();
  ASSERT_EQ(lha(src.string(), {"-a", arc, "small.txt"}).status, 0);
  const std::string original = readFile(arc);
  Proc r = runLimited(src.string(), {lha64(), "-a", arc, "noise.bin"}, 100000);
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find("lha64: cannot write the archive"), std::string::npos) << r.err;
  EXPECT_EQ(readFile(arc), original);
  EXPECT_TRUE(tempFiles(d.path()).empty());
}

TEST(Space, AFullDiskDuringExtractionKeepsNoHalfFile) {
  TempDir d;
  writeFile(d / "src/big.txt", bigText(2u << 20, 7));
  std::string arc = (d / "a.lzh").string();
  ASSERT_EQ(lha((d / "src").string(), {"-a", arc, "big.txt"}).status, 0);
  // 2 MiB of text against a 500000-byte limit: the extracted file fails partway, and the out
  // folder must end up empty.
  Proc r = runLimited(d.str(), {lha64(), "-x", "-w=" + (d / "out").string(), arc}, 500000);
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find("big.txt: cannot write"), std::string::npos) << r.err;
  EXPECT_TRUE(fs::is_empty(d / "out"));
}

// Runs lha64 as an unprivileged user (nobody when the tests run as root, so
// that permission bits are honoured).
Proc runUnprivileged(const std::string &cwd, const std::vector<std::string> &args) {
  // setgroups and setgid must come before setuid, because once the uid is dropped the process can
  // no longer change them; exit 125 marks a failed drop, which the caller turns into a skip.
  return runIn(cwd, args, [] {
    if (geteuid() == 0 && (setgroups(0, nullptr) != 0 || setgid(65534) != 0 || setuid(65534) != 0)) _exit(125);
  });
}

TEST(Permissions, UnreadableFilesAndUnwritableFoldersAreClearFailures) {
  TempDir d;
  // The temporary folder is opened to everyone so that the unprivileged user can reach the work
  // folder inside it.
  chmod(d.str().c_str(), 0777);
  fs::path w = d / "work";
  fs::create_directories(w);
  writeFile(w / "ok.txt", "ok");
  writeFile(w / "secret.txt", "secret");
  chmod((w / "secret.txt").c_str(), 0000);
  // The work folder is writable by everyone, so the failure below comes from the unreadable file
  // and not from the folder.
  chmod(w.c_str(), 0777);
  std::string arc = (w / "a.lzh").string();
  ASSERT_EQ(runUnprivileged(w.string(), {lha64(), "-a", arc, "ok.txt"}).status, 0);
  const std::string original = readFile(arc);

  Proc r = runUnprivileged(w.string(), {lha64(), "-a", arc, "ok.txt", "secret.txt"});
  if (r.status == 125) GTEST_SKIP() << "cannot drop privileges here";
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find("lha64: secret.txt: Permission denied"), std::string::npos) << r.err;
  EXPECT_EQ(readFile(arc), original);
  EXPECT_TRUE(tempFiles(w).empty());

  fs::path ro = d / "readonly";
  fs::create_directories(ro);
  fs::copy_file(arc, ro / "a.lzh");
  chmod((ro / "a.lzh").c_str(), 0666);
  // The archive itself is writable, but its folder is not, so no temporary file can be made beside
  // it.
  chmod(ro.c_str(), 0555);
  r = runUnprivileged(w.string(), {lha64(), "-a", (ro / "a.lzh").string(), "ok.txt"});
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find("cannot create a temporary file in " + ro.string()), std::string::npos) << r.err;
  EXPECT_EQ(readFile(ro / "a.lzh"), original);

  // Extracting into the read-only folder fails when the first file is created.
  r = runUnprivileged(w.string(), {lha64(), "-x", "-w=" + ro.string(), arc});
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find("lha64: ok.txt: cannot create file: Permission denied"), std::string::npos) << r.err;
  // Gives the read-only folder its write bit back before the test ends.
  chmod(ro.c_str(), 0755);
}

TEST(Space, ATargetFolderThatCannotBeCreatedIsReported) {
  TempDir d;
  writeFile(d / "a.lzh", buildArchive({fileMember("x.txt", "x")}));
  writeFile(d / "file", "a file, not a folder");
  // A -w path beneath a regular file can never be made into a folder.
  Proc r = lha(d.str(), {"-x", "-w=" + (d / "file/sub").string(), (d / "a.lzh").string()});
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find("lha64: cannot create folder"), std::string::npos) << r.err;
}

}  // namespace
