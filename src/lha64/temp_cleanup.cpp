#include "lha64/temp_cleanup.h"

#include "lha64/temp_family.h"
#include "lzh/temp_file.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <cstring>

namespace lha64 {

namespace {

// The handler may only read plain memory and call unlinkat, so each
// registration is a fixed slot: its fields are written first and then
// published by the atomic flag, which the handler checks.
struct Slot {
  std::atomic<bool> armed{false};
  int dirFd = AT_FDCWD;
  char name[4096];
};
static_assert(std::atomic<bool>::is_always_lock_free);

constexpr int kArchiveSlot = 0;
constexpr int kSlots = 4;  // the temporary archive and the file being extracted, with room to spare
Slot slots[kSlots];

constexpr int kSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGPIPE};

void onSignal(int sig) {
  for (Slot &s : slots)
    if (s.armed.load()) ::unlinkat(s.dirFd, s.name, 0);
  signal(sig, SIG_DFL);
  raise(sig);
}

bool fill(Slot &s, int dirFd, const std::string &name) {
  s.armed.store(false);
  if (name.empty() || name.size() >= sizeof s.name) return false;
  s.dirFd = dirFd;
  std::memcpy(s.name, name.c_str(), name.size() + 1);
  s.armed.store(true);
  return true;
}

}  // namespace

void sweepArchiveFolder(const std::string &archive) {
  const std::size_t slash = archive.rfind('/');
  const std::string dir = slash == std::string::npos ? "." : slash == 0 ? "/" : archive.substr(0, slash);
  int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  lzh::sweepStaleTemps(fd, kTempFamily);
  ::close(fd);
}

void installSignalCleanup() {
  struct sigaction sa {};
  sa.sa_handler = onSignal;
  sigemptyset(&sa.sa_mask);
  for (int s : kSignals) sigaction(s, &sa, nullptr);
}

SignalBlock::SignalBlock() {
  sigset_t block;
  sigemptyset(&block);
  for (int s : kSignals) sigaddset(&block, s);
  pthread_sigmask(SIG_BLOCK, &block, &saved_);
}

SignalBlock::~SignalBlock() { pthread_sigmask(SIG_SETMASK, &saved_, nullptr); }

void setCleanupPath(const std::string &path) { fill(slots[kArchiveSlot], AT_FDCWD, path); }

void TempGuard::arm(int dirFd, const std::string &name, int fd) {
  lockFd_ = ::fcntl(fd, F_DUPFD_CLOEXEC, 0);
  for (int i = kArchiveSlot + 1; i < kSlots; ++i)
    if (!slots[i].armed.load()) {
      if (fill(slots[i], dirFd, name)) slot_ = i;
      return;
    }
}

TempGuard::~TempGuard() {
  if (slot_ >= 0) slots[slot_].armed.store(false);
  if (lockFd_ >= 0) ::close(lockFd_);
}

}  // namespace lha64
