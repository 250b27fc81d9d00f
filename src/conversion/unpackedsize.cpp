// What a ZIP declares it unpacks to, and the free room of a disk (see
// zipfolder.h). The sizes come from the central directory, read without
// unpacking anything, so a ZIP that would fill the disk is refused before a
// byte of it is written.
#include "conversion/zipfolder.h"

#include "conversion/utf8locale.h"

#include <archive.h>
#include <archive_entry.h>

#include <sys/statvfs.h>

#include <limits>
#include <memory>

namespace fs = std::filesystem;

namespace orvo::conversion {
namespace {

struct ReadCloser {
  void operator()(struct archive *a) const { archive_read_free(a); }
};

std::uint64_t roundedUp(std::uint64_t bytes, std::uint64_t block) {
  if (block == 0) return bytes;
  const std::uint64_t blocks = bytes / block + (bytes % block != 0);
  // A declared size near 2^64 must not wrap round to a small one.
  if (blocks > std::numeric_limits<std::uint64_t>::max() / block) return std::numeric_limits<std::uint64_t>::max();
  return blocks * block;
}

std::uint64_t saturatingAdd(std::uint64_t a, std::uint64_t b) {
  return a > std::numeric_limits<std::uint64_t>::max() - b ? std::numeric_limits<std::uint64_t>::max() : a + b;
}

}  // namespace

DeclaredSize declaredUnpackedSize(const fs::path &zipPath, std::uint64_t blockSize) {
  ThreadUtf8Locale utf8;
  DeclaredSize out;
  std::unique_ptr<struct archive, ReadCloser> in(archive_read_new());
  if (!in) {
    out.error = "Out of memory";
    return out;
  }
  // The seekable reader, which libarchive prefers for a file with a central
  // directory, takes the sizes from there, where even entries written with a
  // data descriptor have theirs; the streaming one reads a ZIP of no entries.
  archive_read_support_format_zip(in.get());
  if (archive_read_open_filename(in.get(), zipPath.c_str(), 1 << 16) != ARCHIVE_OK) {
    const char *detail = archive_error_string(in.get());
    out.error = "The ZIP file \"" + zipPath.string() + "\" is not a readable ZIP archive" +
                (detail ? std::string(" (") + detail + ")" : std::string());
    return out;
  }
  for (;;) {
    archive_entry *entry = nullptr;
    const int r = archive_read_next_header(in.get(), &entry);
    if (r == ARCHIVE_EOF) break;
    if (r < ARCHIVE_WARN) {
      const char *detail = archive_error_string(in.get());
      out.error = "The ZIP file \"" + zipPath.string() + "\" is damaged" +
                  (detail ? std::string(" (") + detail + ")" : std::string());
      return out;
    }
    ++out.entries;
    const bool isFile = archive_entry_filetype(entry) == AE_IFREG;
    const la_int64_t size = archive_entry_size_is_set(entry) ? archive_entry_size(entry) : 0;
    const std::uint64_t bytes = isFile && size > 0 ? roundedUp(std::uint64_t(size), blockSize) : blockSize;
    out.bytes = saturatingAdd(out.bytes, bytes);
  }
  return out;
}

std::uint64_t freeBytes(const fs::path &folder) {
  struct statvfs vfs {};
  if (::statvfs(folder.c_str(), &vfs) != 0) return std::numeric_limits<std::uint64_t>::max();
  return std::uint64_t(vfs.f_bavail) * std::uint64_t(vfs.f_frsize);
}

std::uint64_t blockSize(const fs::path &folder) {
  struct statvfs vfs {};
  if (::statvfs(folder.c_str(), &vfs) != 0 || vfs.f_frsize == 0) return 4096;
  return vfs.f_frsize;
}

}  // namespace orvo::conversion
