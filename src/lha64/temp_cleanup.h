// Removes the temporary archive when lha64 is interrupted (SIGINT, SIGTERM,
// SIGHUP), so an interrupted add or delete leaves neither a changed archive
// nor a stray file. (SIGKILL cannot be caught: the original archive is still
// intact then, and the temporary file has a unique hidden name.)
#pragma once

#include <string>

namespace lha64 {

void installSignalCleanup();
void setCleanupPath(const std::string &path);  // empty: nothing to remove

}  // namespace lha64
