/*
 * Renames a finished temporary file onto its target. Replace uses a plain rename over whatever is
 * there, refusing only a folder. KeepBoth tries the target name and then numbered names, never
 * replacing anything. Failures come back as one-line messages carrying the system's error text.
 */
#include "conversion/placefile.h"

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace fs = std::filesystem;

namespace orvo::conversion {
namespace {

// rename() that fails with EEXIST instead of replacing. File systems without
// RENAME_NOREPLACE get link() and unlink(), which never replace either.
int renameNoReplace(const fs::path &from, const fs::path &to) {
  if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return 0;
  // EINVAL or ENOSYS is taken as no RENAME_NOREPLACE support. Any other error, EEXIST included,
  // returns with errno still set for the caller.
  if (errno != EINVAL && errno != ENOSYS) return -1;
  if (::link(from.c_str(), to.c_str()) != 0) return -1;
  ::unlink(from.c_str());
  return 0;
}

std::string cannotWrite(const fs::path &target, int err) {
  return "Cannot write \"" + target.string() + "\": " + std::strerror(err);
}

}  // namespace

fs::path numberedName(const fs::path &target, int number) {
  const std::string name = target.filename().string();
  const std::string::size_type dot = name.rfind('.');
  // dot > 0 keeps a leading dot in the stem: ".config" with 2 gives ".config (2)".
  const bool hasExtension = dot != std::string::npos && dot > 0;
  const std::string stem = hasExtension ? name.substr(0, dot) : name;
  const std::string extension = hasExtension ? name.substr(dot) : std::string();
  return target.parent_path() / (stem + " (" + std::to_string(number) + ")" + extension);
}

PlaceResult placeFile(const fs::path &temporary, const fs::path &target, Placement placement) {
  if (placement == Placement::Replace) {
    struct stat st {};
    if (::lstat(target.c_str(), &st) == 0 && S_ISDIR(st.st_mode))
      return {{}, "Cannot write \"" + target.string() + "\": a folder of that name exists"};
    if (::rename(temporary.c_str(), target.c_str()) != 0) return {{}, cannotWrite(target, errno)};
    return {target, {}};
  }
  // A folder of thousands of numbered copies is not worth searching further.
  for (int number = 1; number <= 9999; ++number) {
    // Number 1 stands for the bare target. With Data.zip taken and Data (2).zip free, the file
    // lands in Data (2).zip.
    const fs::path candidate = number == 1 ? target : numberedName(target, number);
    if (renameNoReplace(temporary, candidate) == 0) return {candidate, {}};
    // Only a taken name moves on to the next number; any other error ends the search.
    if (errno != EEXIST) return {{}, cannotWrite(candidate, errno)};
  }
  return {{}, "Cannot write \"" + target.string() + "\": no free name beside it"};
}

}  // namespace orvo::conversion
