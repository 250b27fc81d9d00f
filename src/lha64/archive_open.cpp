#include "lha64/archive_open.h"

#include "lha64/json_records.h"
#include "lha64/output.h"

#include <sys/stat.h>

#include <cerrno>

namespace lha64 {

std::unique_ptr<OpenedArchive> openArchive(const std::string &path, bool allowMissing, bool &missing, bool recover) {
  auto a = std::make_unique<OpenedArchive>();
  missing = false;
  struct stat st {};
  if (allowMissing && ::stat(path.c_str(), &st) != 0 && errno == ENOENT) {
    missing = true;
    a->scan.ok = true;
    return a;
  }
  std::string error;
  if (!a->reader.open(path, error)) {
    if (a->reader.notRegular()) fail("not_regular", path + " " + error);
    else fail(errnoCode(errno), "cannot open archive " + path + ": " + error);
    return nullptr;
  }
  a->scan = recover ? lzh::recoverArchive(a->reader) : lzh::scanArchive(a->reader);
  if (a->reader.failed()) {
    fail("io", "cannot read archive " + path);
    return nullptr;
  }
  if (!a->scan.ok) {
    fail("not_an_archive", path + ": " + a->scan.error);
    return nullptr;
  }
  return a;
}

std::uint64_t readableEnd(const lzh::ArchiveScan &scan) {
  return scan.members.empty() ? scan.prefixLength : scan.members.back().end();
}

namespace {

void reportRegion(const std::string &path, const lzh::DamageRegion &d) {
  std::string message =
      path + ": damaged from offset " + std::to_string(d.from) + " to " + std::to_string(d.to) + ": " + d.why;
  if (!d.entries.empty()) {
    message += "; lost in it: ";
    for (std::size_t i = 0; i < d.entries.size(); ++i) message += (i ? ", " : "") + d.entries[i];
  }
  printError(message);
  emitDamageRegion(d, message);
}

}  // namespace

bool reportDamage(const std::string &path, const lzh::ArchiveScan &scan, const char *consequence) {
  if (scan.recovered && !scan.regions.empty()) {
    for (const lzh::DamageRegion &d : scan.regions) reportRegion(path, d);
    if (!scan.warning.empty()) warn("trailing_data", path + ": " + scan.warning);
    return true;
  }
  if (!scan.damage.empty()) {
    const std::string message = path + ": damaged archive: " + scan.damage + "; " + consequence;
    printError(message);
    emitDamage(readableEnd(scan), message);
    return true;
  }
  if (!scan.warning.empty()) warn("trailing_data", path + ": " + scan.warning);
  return false;
}

bool readyForRewrite(const std::string &path, const lzh::ArchiveScan &scan) {
  if (scan.readToEnd()) return true;
  if (!scan.damage.empty()) {
    const std::string message =
        path + ": damaged archive: " + scan.damage + "; rewriting it would lose the entries after the damage";
    printError(message);
    emitDamage(readableEnd(scan), message);
  } else {
    fail("trailing_data", path + ": " + scan.warning + "; rewriting it would lose them");
  }
  fail("not_changed", path + ": not changed");
  return false;
}

}  // namespace lha64
