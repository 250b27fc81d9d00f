// Removes the temporary archive when lha64 is interrupted (SIGINT, SIGTERM,
// SIGHUP), so an interrupted add or delete leaves neither a changed archive
// nor a stray file. (SIGKILL cannot be caught: the original archive is still
// intact then, and the temporary file has a unique hidden name.)
#pragma once

#include <signal.h>

#include <string>

namespace lha64 {

void installSignalCleanup();
void setCleanupPath(const std::string &path);  // empty: nothing to remove

// Holds the cleanup signals back for its lifetime: wraps creating the
// temporary file and registering it, so no signal falls in between.
class SignalBlock {
public:
  SignalBlock();
  ~SignalBlock();
  SignalBlock(const SignalBlock &) = delete;
  SignalBlock &operator=(const SignalBlock &) = delete;

private:
  sigset_t saved_;
};

}  // namespace lha64
