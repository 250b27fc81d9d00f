// Deleting (-d): the archive is rewritten without the selected members (the
// others copied byte for byte) and replaces the original only on success.
// Deleting the last entry leaves an empty archive (the end marker alone).
#include "lha64/archive_lock.h"
#include "lha64/archive_open.h"
#include "lha64/commands.h"
#include "lha64/json_records.h"
#include "lha64/matching.h"
#include "lha64/output.h"
#include "lha64/temp_cleanup.h"
#include "lha64/temp_family.h"

#include <cerrno>

namespace lha64 {

int runDelete(const Options &opt) {
  ArchiveLock lock;
  lock.acquire(opt.archive);
  bool missing = false;
  auto a = openArchive(opt.archive, false, missing);
  if (!a || !readyForRewrite(opt.archive, a->scan)) return 1;
  std::vector<std::string> unmatched;
  std::vector<bool> sel = selectMembers(a->scan.members, opt.names, unmatched);
  if (!unmatched.empty()) {
    for (const std::string &n : unmatched) fail("no_entry", "no entry \"" + n + "\" in " + opt.archive, n);
    fail("not_changed", opt.archive + ": not changed");
    return 1;
  }
  lzh::ArchiveWriter w(kTempFamily);
  std::string error;
  {
    SignalBlock held;
    if (!w.begin(opt.archive, error)) {
      fail(errnoCode(errno), error);
      return 1;
    }
    setCleanupPath(w.tempPath());
  }
  bool ok = a->scan.prefixLength == 0 || w.copyFrom(a->reader, 0, a->scan.prefixLength);
  for (std::size_t i = 0; ok && i < sel.size(); ++i) {
    const auto &m = a->scan.members[i];
    if (!sel[i]) ok = w.copyFrom(a->reader, m.headerOffset, m.end() - m.headerOffset);
  }
  std::uint8_t end = 0;
  ok = ok && w.write(&end, 1) && w.commit(error);
  setCleanupPath("");
  if (!ok) {
    fail("io", error.empty() ? w.lastError() : error);
    fail("not_changed", opt.archive + ": not changed");
    return 1;
  }
  for (std::size_t i = 0; i < sel.size(); ++i)
    if (sel[i]) {
      printLine("Deleted " + a->scan.members[i].display);
      emitDone("delete", a->scan.members[i].display);
    }
  return 0;
}

}  // namespace lha64
