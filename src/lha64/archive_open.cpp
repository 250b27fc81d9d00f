#include "lha64/archive_open.h"

#include "lha64/output.h"

#include <sys/stat.h>

#include <cerrno>

namespace lha64 {

std::unique_ptr<OpenedArchive> openArchive(const std::string &path, bool allowMissing, bool &missing) {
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
    printError(a->reader.notRegular() ? path + " " + error : "cannot open archive " + path + ": " + error);
    return nullptr;
  }
  a->scan = lzh::scanArchive(a->reader);
  if (a->reader.failed()) {
    printError("cannot read archive " + path);
    return nullptr;
  }
  if (!a->scan.ok) {
    printError(path + ": " + a->scan.error);
    return nullptr;
  }
  return a;
}

bool reportDamage(const std::string &path, const lzh::ArchiveScan &scan, const char *consequence) {
  if (!scan.damage.empty()) {
    printError(path + ": damaged archive: " + scan.damage + "; " + consequence);
    return true;
  }
  if (!scan.warning.empty()) printWarning(path + ": " + scan.warning);
  return false;
}

bool readyForRewrite(const std::string &path, const lzh::ArchiveScan &scan) {
  if (scan.readToEnd()) return true;
  if (!scan.damage.empty())
    printError(path + ": damaged archive: " + scan.damage + "; rewriting it would lose the entries after the damage");
  else printError(path + ": " + scan.warning + "; rewriting it would lose them");
  printError(path + ": not changed");
  return false;
}

}  // namespace lha64
