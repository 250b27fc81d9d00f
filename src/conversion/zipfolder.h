// Folder zip and unzip for the format conversions, on libarchive, without Qt.
//
// zipFolder packs the contents of a folder (not the folder itself) into one
// ZIP file: deflate, UTF-8 names, directories and empty files kept, times and
// permissions kept, symbolic links stored as links. The ZIP is written under
// a temporary name beside its destination and renamed into place only once
// it is complete (placefile.h), so a failure or a stop never leaves a
// half-written ZIP behind, and an existing file of that name is replaced only
// by a whole new one, and only when the caller says so.
//
// unzipFile unpacks a ZIP file into a folder. Every entry must land inside
// that folder: absolute names, ".." components, links pointing out of the
// folder and writes through links are refused, as are encrypted entries and
// special files. On failure the folder may hold part of the contents; the
// caller unpacks into a folder of its own and removes it. Unpacking stops
// when the folder's disk runs out of room (or would, below a reserve the
// caller keeps free for everything else), and says so in diskFull.
//
// Both are safe to call from a worker thread: the UTF-8 character type that
// libarchive needs for non-ASCII names is set for the calling thread only.
#pragma once

#include "conversion/placefile.h"

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>

namespace orvo::conversion {

struct ZipResult {
  std::string error;              // empty on success; otherwise one line for the user
  std::filesystem::path written;  // zipFolder: where the ZIP went
  bool stopped = false;           // ended because the stop flag was raised
  bool diskFull = false;          // unzipFile: the folder's disk had no more room
  bool ok() const { return error.empty(); }
  static ZipResult failure(std::string text) {
    ZipResult r;
    r.error = std::move(text);
    return r;
  }
};

struct ZipOptions {
  Placement placement = Placement::Replace;
  // Raised by another thread to end the work early (the result says stopped).
  const std::atomic<bool> *stop = nullptr;
  // Told the path of the temporary file beside the destination as soon as
  // it exists (the caller may note it, to find it after a crash); it is
  // gone or in place when zipFolder returns.
  std::function<void(const std::filesystem::path &)> madeTemporary;
};

struct UnzipOptions {
  const std::atomic<bool> *stop = nullptr;
  // The free bytes of the folder's disk, asked before each entry and after
  // every few MiB written; unpacking stops as on a full disk when they fall
  // below `reserve`. Unset: the disk's own figure (freeBytes below).
  std::function<std::uint64_t()> freeBytes;
  std::uint64_t reserve = 0;
};

ZipResult zipFolder(const std::filesystem::path &folder, const std::filesystem::path &zipPath,
                    const ZipOptions &options = {});
ZipResult unzipFile(const std::filesystem::path &zipPath, const std::filesystem::path &folder,
                    const UnzipOptions &options = {});

// What a ZIP says it unpacks to, from its central directory: the sizes of its
// files, each rounded up to whole blocks of `blockSize` bytes, and one block
// for each folder and link. A size the ZIP leaves open counts as nothing
// (the check while unpacking still holds).
struct DeclaredSize {
  std::uint64_t bytes = 0;
  std::uint64_t entries = 0;
  std::string error;  // the ZIP cannot be read; one line for the user
};
DeclaredSize declaredUnpackedSize(const std::filesystem::path &zipPath, std::uint64_t blockSize);

// The bytes an unprivileged user may still write on the disk of `folder`,
// and its block size; UINT64_MAX (and 4096) when the disk cannot be asked.
std::uint64_t freeBytes(const std::filesystem::path &folder);
std::uint64_t blockSize(const std::filesystem::path &folder);

// Makes LC_CTYPE of the whole process a UTF-8 one when it is not already:
// the locale of the environment when that is UTF-8, else C.UTF-8. For program
// and test mains (QApplication resets the locale from the environment).
void ensureUtf8Locale();

}  // namespace orvo::conversion
