// Folder zip and unzip for the format conversions, on libarchive, without Qt.
//
// zipFolder packs the contents of a folder (not the folder itself) into one
// ZIP file: deflate, UTF-8 names, directories and empty files kept, times and
// permissions kept, symbolic links stored as links. The ZIP is written under
// a temporary name beside its destination and renamed into place only once
// it is complete, so a failure never leaves a half-written ZIP behind and an
// existing file of that name is replaced only by a whole new one.
//
// unzipFile unpacks a ZIP file into a folder. Every entry must land inside
// that folder: absolute names, ".." components, links pointing out of the
// folder and writes through links are refused, as are encrypted entries and
// special files. On failure the folder may hold part of the contents; the
// caller unpacks into a folder of its own and removes it.
//
// Both are safe to call from a worker thread: the UTF-8 character type that
// libarchive needs for non-ASCII names is set for the calling thread only.
#pragma once

#include <filesystem>
#include <string>

namespace orvo::conversion {

struct ZipResult {
  std::string error;  // empty on success; otherwise one line for the user
  bool ok() const { return error.empty(); }
};

ZipResult zipFolder(const std::filesystem::path &folder, const std::filesystem::path &zipPath);
ZipResult unzipFile(const std::filesystem::path &zipPath, const std::filesystem::path &folder);

// Makes LC_CTYPE of the whole process a UTF-8 one when it is not already:
// the locale of the environment when that is UTF-8, else C.UTF-8. For program
// and test mains (QApplication resets the locale from the environment).
void ensureUtf8Locale();

}  // namespace orvo::conversion
