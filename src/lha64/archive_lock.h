// Serialises changes to one archive between lha64 processes. Without it two
// adds started together would both rewrite the same original and the later
// rename would silently drop the other's entries. The lock is an flock on
// the archive file (re-checked after waiting, since the holder replaces the
// file) or, while the archive does not exist yet, on its folder.
#pragma once

#include <string>

namespace lha64 {

class ArchiveLock {
public:
  ArchiveLock() = default;
  ArchiveLock(const ArchiveLock &) = delete;
  ArchiveLock &operator=(const ArchiveLock &) = delete;
  ~ArchiveLock();
  // Waits until this process may change the archive. A folder that cannot be
  // opened for locking is not an error: the change goes ahead unlocked.
  void acquire(const std::string &archive);

private:
  int fd_ = -1;
};

}  // namespace lha64
