#include "lha64/temp_cleanup.h"

#include <signal.h>
#include <unistd.h>

#include <cstring>

namespace lha64 {

namespace {
char cleanupPath[4096];
volatile sig_atomic_t haveCleanupPath = 0;

void onSignal(int sig) {
  if (haveCleanupPath) unlink(cleanupPath);
  signal(sig, SIG_DFL);
  raise(sig);
}
}  // namespace

void installSignalCleanup() {
  struct sigaction sa{};
  sa.sa_handler = onSignal;
  sigemptyset(&sa.sa_mask);
  for (int s : {SIGINT, SIGTERM, SIGHUP, SIGPIPE}) sigaction(s, &sa, nullptr);
}

SignalBlock::SignalBlock() {
  sigset_t block;
  sigemptyset(&block);
  for (int s : {SIGINT, SIGTERM, SIGHUP, SIGPIPE}) sigaddset(&block, s);
  sigprocmask(SIG_BLOCK, &block, &saved_);
}

SignalBlock::~SignalBlock() { sigprocmask(SIG_SETMASK, &saved_, nullptr); }

void setCleanupPath(const std::string &path) {
  haveCleanupPath = 0;
  if (path.empty() || path.size() >= sizeof cleanupPath) return;
  std::memcpy(cleanupPath, path.c_str(), path.size() + 1);
  haveCleanupPath = 1;
}

}  // namespace lha64
