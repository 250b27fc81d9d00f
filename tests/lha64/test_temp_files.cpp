// What an interrupted run leaves behind: an interrupting signal (SIGTERM,
// SIGINT, SIGHUP) removes the run's temporary files before it ends; after
// SIGKILL the temporary stays until the next run on an archive in that
// folder removes it; a live run's temporary is never touched by another run;
// the archive of a killed add or delete is byte for byte what it was; and
// the sweep takes nothing but lha64's own temporaries, and only beside the
// archive, never in the folders an extraction writes into.
//
// Every run is signalled once its temporary file has appeared (watched with
// inotify), never after a guessed delay (see WatchedRun).
#include "lha64/temp_family.h"
#include "lha64_test_util.h"
#include "lzh/temp_file.h"

#include <gtest/gtest.h>

#include <poll.h>
#include <signal.h>
#include <sys/inotify.h>

#include <memory>
#include <random>

using namespace lha64test;

namespace {

bool isTemp(const std::string &name) {
  return name.size() > 1 && name[0] == '.' && name.find(".lha64-") != std::string::npos;
}

std::vector<std::string> tempFiles(const fs::path &dir) {
  std::vector<std::string> v;
  for (const auto &e : fs::directory_iterator(dir))
    if (isTemp(e.path().filename().string())) v.push_back(e.path().filename().string());
  return v;
}

// Text that packs to about a third: words picked by a seeded generator.
std::string text(std::size_t bytes, unsigned seed) {
  static const char *const words[] = {"alpha ", "beta ",  "gamma ",  "delta\n", "epsilon ", "zeta ", "eta ", "theta\n",
                                      "iota ",  "kappa ", "lambda ", "mu\n",    "0 ",       "17 ",   "256 ", "4096\n"};
  std::minstd_rand rng(seed);
  std::string s;
  s.reserve(bytes + 16);
  while (s.size() < bytes) s += words[rng() & 15];
  s.resize(bytes);
  return s;
}

// A run of lha64 in cwd, started after a watch on folder is armed; start()
// returns when a temporary file of lha64 has appeared there (true) or the
// run has ended without one (false).
//
// With stall set, the run's standard output is a pipe that is already full:
// its first line blocks until drain() reads. A long add prints a progress
// line a quarter second into its file, while its temporary archive exists,
// so it is held busy however late the test gets to signal it. Other runs go
// at full speed and may get past their temporary first; such a run proves
// nothing, and the tests run it again.
struct WatchedRun {
  pid_t pid = -1;
  int status = -1;
  bool ended = false;
  int output = -1;  // read end of the stalled pipe

  WatchedRun() = default;
  WatchedRun(const WatchedRun &) = delete;
  WatchedRun &operator=(const WatchedRun &) = delete;
  ~WatchedRun() {
    if (!ended) signalAndWait(SIGKILL);
    if (output >= 0) close(output);
  }

  bool start(const std::string &cwd, const std::vector<std::string> &args, const fs::path &folder, bool stall) {
    int in = inotify_init1(IN_CLOEXEC | IN_NONBLOCK);
    if (in < 0 || inotify_add_watch(in, folder.c_str(), IN_CREATE) < 0) return false;
    int out = open("/dev/null", O_WRONLY | O_CLOEXEC);
    if (stall) {
      int p[2];
      if (pipe2(p, O_CLOEXEC) != 0) return false;
      fcntl(p[1], F_SETPIPE_SZ, 4096);
      fcntl(p[1], F_SETFL, O_NONBLOCK);
      const std::string fill(4096, '.');
      while (write(p[1], fill.data(), fill.size()) > 0) {}
      fcntl(p[1], F_SETFL, 0);  // the run must block, not fail
      close(out);
      out = p[1];
      output = p[0];
    }
    pid = fork();
    if (pid == 0) {
      if (chdir(cwd.c_str()) != 0) _exit(126);
      int null = open("/dev/null", O_WRONLY);
      dup2(out, 1);
      dup2(null, 2);
      std::vector<char *> argv{const_cast<char *>(LHA64_PATH)};
      for (const std::string &a : args) argv.push_back(const_cast<char *>(a.c_str()));
      argv.push_back(nullptr);
      execv(argv[0], argv.data());
      _exit(127);
    }
    close(out);
    bool seen = false;
    while (!seen) {
      struct pollfd p {
        in, POLLIN, 0
      };
      poll(&p, 1, 20);
      alignas(struct inotify_event) char buf[4096];
      ssize_t n;
      while ((n = read(in, buf, sizeof buf)) > 0)
        for (char *q = buf; q < buf + n;) {
          auto *ev = reinterpret_cast<struct inotify_event *>(q);
          if (ev->len && isTemp(ev->name)) seen = true;
          q += sizeof *ev + ev->len;
        }
      if (!seen && waitpid(pid, &status, WNOHANG) == pid) {
        ended = true;
        break;
      }
    }
    close(in);
    return seen;
  }

  void signalAndWait(int sig) {
    if (ended) return;
    kill(pid, sig);
    waitpid(pid, &status, 0);
    ended = true;
  }

  // Lets a stalled run go on: reads its output until it ends.
  void drain() {
    char buf[4096];
    while (output >= 0 && read(output, buf, sizeof buf) > 0) {}
    waitpid(pid, &status, 0);
    ended = true;
  }
};

// A large archive whose members take long enough to write, copy or extract
// that a run is still busy when its temporary file appears: a packed text
// (slow to extract) and a big stored member (long to copy for a delete).
struct BigArchive {
  TempDir d;
  fs::path src = d / "src", arc = d / "a.lzh", target = d / "target";
  std::string original;
  BigArchive() {
    writeFile(src / "big.txt", text(12u << 20, 1));
    writeFile(src / "small.txt", "small\n");
    writeFile(src / "add.txt", text(4u << 20, 2));
    writeFile(arc, buildArchive({fileMember("bulk.bin", text(48u << 20, 3))}));
    Proc r = lha(src.string(), {"-a", "-o5", arc.string(), "big.txt", "small.txt"});
    if (r.status != 0) throw std::runtime_error(r.err);
    original = readFile(arc);
    fs::create_directories(target);
  }
};

struct KillCase {
  const char *label;
  std::vector<std::string> args;  // ARC, OTHER, -w=TARGET replaced
  const char *watched;            // "arc" (the archive's folder) or "target"
  bool stall;                     // held busy by its output (see WatchedRun)
  std::vector<std::string> next;  // a later run writing into that folder
};

std::vector<std::string> fill(std::vector<std::string> v, const BigArchive &s) {
  for (std::string &a : v) {
    if (a == "ARC") a = s.arc.string();
    if (a == "OTHER") a = (s.d / "other.lzh").string();
    if (a.rfind("-w=TARGET", 0) == 0) a = "-w=" + s.target.string();
    if (a == "-w=ARCDIR") a = "-w=" + s.d.str();
  }
  return v;
}

const KillCase kKills[] = {
    {"Add", {"-a", "-o7", "-O9", "ARC", "add.txt"}, "arc", true, {"-a", "OTHER", "small.txt"}},
    {"Delete", {"-d", "ARC", "small.txt"}, "arc", false, {"-d", "ARC", "small.txt"}},
    {"Extract", {"-x", "-w=ARCDIR", "ARC", "big.txt"}, "arc", false, {"-x", "-w=TARGET", "ARC", "small.txt"}},
};

class KilledRun : public ::testing::TestWithParam<KillCase> {};

TEST_P(KilledRun, LeavesTheArchiveAsItWasAndTheNextRunInTheFolderClearsItsTemporary) {
  BigArchive s;
  const fs::path folder = GetParam().watched == std::string("target") ? s.target : s.d.path();
  bool caught = false;  // killed while its temporary file existed
  for (int attempt = 0; attempt < 10 && !caught; ++attempt) {
    WatchedRun run;
    ASSERT_TRUE(run.start(s.src.string(), fill(GetParam().args, s), folder, GetParam().stall))
        << "no temporary file appeared";
    run.signalAndWait(SIGKILL);
    caught = WIFSIGNALED(run.status) && !tempFiles(folder).empty();
    if (!caught) {  // it got past its temporary first: start over
      writeFile(s.arc, s.original);
      fs::remove(s.target / "big.txt");
      fs::remove(s.d / "big.txt");
    }
  }
  ASSERT_TRUE(caught) << "every run got past its temporary file before the kill";
  const std::vector<std::string> left = tempFiles(folder);
  ASSERT_EQ(left.size(), 1u) << "SIGKILL cannot be caught: its temporary stays";
  EXPECT_EQ(readFile(s.arc), s.original) << "a killed run changed the archive";
  EXPECT_EQ(lha(s.d.str(), {"-t", s.arc.string()}).status, 0);

  Proc next = lha(s.src.string(), fill(GetParam().next, s));
  ASSERT_EQ(next.status, 0) << next.err;
  EXPECT_TRUE(tempFiles(folder).empty()) << "left: " << left[0];
  if (GetParam().args[0] == "-x") {
    EXPECT_EQ(readFile(s.target / "small.txt"), "small\n");
  }
}

INSTANTIATE_TEST_SUITE_P(Sigkill, KilledRun, ::testing::ValuesIn(kKills),
                         [](const auto &test) { return std::string(test.param.label); });

struct SignalCase {
  const char *label;
  int sig;
};

class InterruptedExtraction : public ::testing::TestWithParam<SignalCase> {};

TEST_P(InterruptedExtraction, LeavesNoTemporaryAndNoHalfFileInTheTarget) {
  BigArchive s;
  bool caught = false;  // signalled before the file was renamed into place
  for (int attempt = 0; attempt < 10 && !caught; ++attempt) {
    WatchedRun run;
    ASSERT_TRUE(
        run.start(s.src.string(), {"-x", "-w=" + s.target.string(), s.arc.string(), "big.txt"}, s.target, false));
    run.signalAndWait(GetParam().sig);
    caught = WIFSIGNALED(run.status) && !fs::exists(s.target / "big.txt");
    if (!caught) fs::remove(s.target / "big.txt");
    else EXPECT_EQ(WTERMSIG(run.status), GetParam().sig) << "the run ends by the signal it got";
  }
  ASSERT_TRUE(caught) << "every extraction finished before its signal";
  EXPECT_TRUE(snapshot(s.target).empty()) << "the target holds " << snapshot(s.target).begin()->first;
}

INSTANTIATE_TEST_SUITE_P(Signals, InterruptedExtraction,
                         ::testing::Values(SignalCase{"Sigterm", SIGTERM}, SignalCase{"Sigint", SIGINT},
                                           SignalCase{"Sighup", SIGHUP}),
                         [](const auto &test) { return std::string(test.param.label); });

// Runs that are alive (an add stalled on its output, an extraction stopped)
// keep their temporaries, however many runs write into the same folder
// meanwhile, and complete afterwards.
TEST(LiveRun, ItsLockedTemporaryIsNeverRemovedByAConcurrentRun) {
  BigArchive s;
  WatchedRun add;
  ASSERT_TRUE(add.start(s.src.string(), {"-a", "-o7", "-O9", s.arc.string(), "add.txt"}, s.d.path(), true));
  ASSERT_EQ(tempFiles(s.d.path()).size(), 1u);

  // The extraction's temporary lives in the same folder as the add's.
  std::unique_ptr<WatchedRun> extract;
  for (int attempt = 0; attempt < 10 && tempFiles(s.d.path()).size() < 2; ++attempt) {
    extract = std::make_unique<WatchedRun>();
    ASSERT_TRUE(
        extract->start(s.src.string(), {"-x", "-w=" + s.d.str(), s.arc.string(), "big.txt"}, s.d.path(), false));
    kill(extract->pid, SIGSTOP);             // a stopped run keeps its lock
    if (tempFiles(s.d.path()).size() < 2) {  // it got past its temporary first
      kill(extract->pid, SIGCONT);
      extract->drain();
      fs::remove(s.d / "big.txt");
    }
  }
  ASSERT_EQ(tempFiles(s.d.path()).size(), 2u);

  EXPECT_EQ(lha(s.src.string(), {"-a", (s.d / "other.lzh").string(), "small.txt"}).status, 0);
  EXPECT_EQ(lha(s.src.string(), {"-x", "-w=" + s.d.str(), s.arc.string(), "small.txt"}).status, 0);
  EXPECT_EQ(tempFiles(s.d.path()).size(), 2u) << "a concurrent run removed a live run's temporary";

  kill(extract->pid, SIGCONT);
  for (WatchedRun *r : {&add, extract.get()}) {
    r->drain();
    EXPECT_TRUE(WIFEXITED(r->status) && WEXITSTATUS(r->status) == 0) << "status " << r->status;
  }
  EXPECT_TRUE(tempFiles(s.d.path()).empty());
  EXPECT_EQ(readFile(s.d / "big.txt"), readFile(s.src / "big.txt"));
  Proc t = lha(s.d.str(), {"-t", s.arc.string()});
  EXPECT_EQ(t.status, 0) << t.all();
  EXPECT_NE(t.out.find("add.txt"), std::string::npos);
}

// Files of the user that look like temporaries, in the archive's folder and
// in a target folder, beside a real stale temporary in each: every run keeps
// the user's files; the stale temporary goes only from the archive's folder.
struct SweepCase {
  const char *label;
  std::vector<std::string> args;  // ARC, -w=TARGET replaced
};

const char *const kLookAlikes[] = {".bashrc.lha64-backup", ".thesis.lha64-draft2", ".notes.lha64-0123456789abcdef",
                                   ".a.lzh.lha64-Ab3xY9", ".a.lzh.lha64-fedcba9876543210"};

class Sweep : public ::testing::TestWithParam<SweepCase> {};

TEST_P(Sweep, OnlyLha64sOwnStaleTemporaryBesideTheArchiveGoes) {
  TempDir d;
  const fs::path target = d / "target";
  writeFile(d / "src/new.txt", "new\n");
  writeFile(d / "a.lzh", buildArchive({fileMember("a.txt", "a\n"), fileMember("b.txt", "b\n")}));
  fs::create_directories(target);
  std::map<fs::path, std::string> stale;  // folder -> the real stale temporary there
  for (const fs::path &folder : {d.path(), target}) {
    for (const char *name : kLookAlikes) writeFile(folder / name, std::string("the user's ") + name);
    int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    std::string name;
    int temp = lzh::createLockedTemp(fd, "a.txt", 0600, lha64::kTempFamily, name);
    ASSERT_GE(temp, 0);
    ::close(temp);  // its run has ended
    ::close(fd);
    stale[folder] = name;
  }
  std::vector<std::string> args = GetParam().args;
  for (std::string &a : args) {
    if (a == "ARC") a = (d / "a.lzh").string();
    if (a == "-w=TARGET") a = "-w=" + target.string();
  }
  Proc r = lha((d / "src").string(), args);
  ASSERT_EQ(r.status, 0) << r.all();
  for (const fs::path &folder : {d.path(), target})
    for (const char *name : kLookAlikes)
      EXPECT_EQ(readFile(folder / name), std::string("the user's ") + name) << folder << " lost " << name;
  EXPECT_FALSE(fs::exists(d / stale[d.path()])) << "the stale temporary beside the archive stays";
  EXPECT_TRUE(fs::exists(target / stale[target])) << "an extraction swept its target folder";
}

INSTANTIATE_TEST_SUITE_P(Runs, Sweep,
                         ::testing::Values(SweepCase{"Add", {"-a", "ARC", "new.txt"}},
                                           SweepCase{"Delete", {"-d", "ARC", "b.txt"}},
                                           SweepCase{"Extract", {"-x", "-w=TARGET", "ARC"}},
                                           SweepCase{"ExtractFlat", {"-x", "-i", "-w=TARGET", "ARC", "a.txt"}}),
                         [](const auto &test) { return std::string(test.param.label); });

}  // namespace
