// Removes the run's temporary files when lha64 is interrupted (SIGINT,
// SIGTERM, SIGHUP, SIGPIPE), so an interrupted add, delete or extraction
// leaves neither a changed archive nor a stray file. SIGKILL cannot be
// caught: what it leaves is locked only while its run lived, and the next
// run on an archive in that folder removes it (lzh/temp_file.h).
#pragma once

#include <signal.h>

#include <string>

namespace lha64 {

void installSignalCleanup();

// Removes the temporaries that killed runs left in the folder of the archive
// (extraction calls it; -a and -d sweep as they create their own).
void sweepArchiveFolder(const std::string &archive);
void setCleanupPath(const std::string &path);  // the temporary archive; empty: nothing to remove

// One temporary file, named name in the folder dirFd, registered for removal
// on those signals while the guard lives; dirFd must stay open that long.
// The guard also keeps a descriptor of the file, so its lock lasts until the
// guard ends, after the caller has renamed or removed the file. Arm it
// together with creating the file, inside a SignalBlock.
class TempGuard {
public:
  TempGuard() = default;
  TempGuard(const TempGuard &) = delete;
  TempGuard &operator=(const TempGuard &) = delete;
  ~TempGuard();
  void arm(int dirFd, const std::string &name, int fd);

private:
  int slot_ = -1;
  int lockFd_ = -1;
};

// Holds the cleanup signals back for its lifetime: wraps creating a
// temporary file and registering it, so no signal falls in between.
// Threads started inside it inherit the mask and never take these signals.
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
