/*
 * Checks with statvfs whether the needed bytes plus kFreeSpaceReserve fit on the file system that
 * holds the target folder. When the target does not exist yet, it climbs to the nearest parent
 * that does. An error other than a missing path, or reaching the top without an answer, lets the
 * extraction go ahead.
 */
#include "lha64/free_space.h"

#include <sys/statvfs.h>

#include <cerrno>

namespace lha64 {

namespace {

// Drops trailing slashes, then cuts at the last slash: "a/b/" gives "a", "/a" gives "/", and "a"
// gives ".".
std::string parentOf(const std::string &p) {
  std::string s = p;
  while (s.size() > 1 && s.back() == '/') s.pop_back();
  const std::size_t slash = s.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : s.substr(0, slash);
}

std::string mib(std::uint64_t bytes) { return std::to_string((bytes + (1u << 20) - 1) >> 20) + " MiB"; }

}  // namespace

bool enoughFreeSpace(const std::string &target, std::uint64_t needed, std::string &error) {
  std::string folder = target.empty() ? "." : target;
  struct statvfs vfs {};
  while (::statvfs(folder.c_str(), &vfs) != 0) {
    const std::string up = parentOf(folder);
    // Only a missing path or a non-folder component moves the check upward; up == folder stops the
    // climb at "/" or ".".
    if ((errno != ENOENT && errno != ENOTDIR) || up == folder) return true;
    folder = up;
  }
  const std::uint64_t unit = vfs.f_frsize ? vfs.f_frsize : vfs.f_bsize;
  const std::uint64_t free = static_cast<std::uint64_t>(vfs.f_bavail) * unit;
  if (unit == 0 || vfs.f_blocks == 0) return true;  // no figures (some virtual file systems)
  // Tested in two steps so that free - needed is only computed when it cannot wrap below zero.
  if (needed <= free && free - needed >= kFreeSpaceReserve) return true;
  error = "not enough free space in " + (target.empty() ? std::string(".") : target) + ": the entries need " +
          mib(needed) + " and " + mib(kFreeSpaceReserve) + " must stay free, but " + mib(free) + " are free";
  return false;
}

}  // namespace lha64
