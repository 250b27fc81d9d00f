// Packing a folder's contents into a ZIP file (see zipfolder.h).
#include "conversion/zipfolder.h"

#include "conversion/utf8locale.h"

#include <archive.h>
#include <archive_entry.h>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <memory>
#include <random>
#include <vector>

namespace fs = std::filesystem;

namespace orvo::conversion {
namespace {

std::string quoted(const std::string &s) { return "\"" + s + "\""; }

std::string systemError(int err) { return std::strerror(err); }

struct ArchiveCloser {
  void operator()(struct archive *a) const { archive_write_free(a); }
};
struct EntryFreer {
  void operator()(archive_entry *e) const { archive_entry_free(e); }
};

// Creates a new, empty file beside `target` under a name of its own, with the
// mode a plain creation would give (0666 less the umask). Returns its path
// and descriptor, or an empty path with errno set.
std::pair<fs::path, int> createTemporaryBeside(const fs::path &target) {
  std::random_device seed;
  std::mt19937_64 random(seed());
  const fs::path parent = target.parent_path().empty() ? fs::path(".") : target.parent_path();
  for (int attempt = 0; attempt < 100; ++attempt) {
    char suffix[20];
    std::snprintf(suffix, sizeof suffix, "%012llx", static_cast<unsigned long long>(random() & 0xffffffffffffULL));
    fs::path candidate = parent / ("." + target.filename().string() + ".part-" + suffix);
    int fd = ::open(candidate.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0666);
    if (fd >= 0) return {candidate, fd};
    if (errno != EEXIST) return {{}, -1};
  }
  errno = EEXIST;
  return {{}, -1};
}

const char *const kStopped = "Stopped";

class ZipWriter {
public:
  ZipWriter(const fs::path &root, const fs::path &zipPath, dev_t skipDev, ino_t skipIno, const std::atomic<bool> *stop)
      : root_(root), zipPath_(zipPath), skipDev_(skipDev), skipIno_(skipIno), stop_(stop) {}

  bool stopped() const { return stopped_; }

  // Writes the ZIP to the open descriptor; returns an error text or "".
  std::string write(int fd) {
    std::unique_ptr<struct archive, ArchiveCloser> a(archive_write_new());
    if (!a) return "Out of memory";
    archive_ = a.get();
    if (archive_write_set_format_zip(archive_) != ARCHIVE_OK ||
        archive_write_zip_set_compression_deflate(archive_) != ARCHIVE_OK ||
        archive_write_set_options(archive_, "zip:hdrcharset=UTF-8") != ARCHIVE_OK)
      return libarchiveError("Cannot set up the ZIP writer");
    // Writes go through sink(), which never reports a failure to libarchive:
    // a writer that has failed keeps its deflate state when it is freed, so
    // the first error is kept here and the packing stops at the next step.
    sink_.fd = fd;
    if (archive_write_set_bytes_per_block(archive_, 0) != ARCHIVE_OK ||
        archive_write_open2(archive_, &sink_, nullptr, &Sink::write, nullptr, nullptr) != ARCHIVE_OK)
      return libarchiveError("Cannot start the ZIP file");
    int rootFd = ::open(root_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (rootFd < 0) return "Cannot read the folder " + quoted(root_.string()) + ": " + systemError(errno);
    std::string err = addChildren(rootFd, "");
    if (rootFd >= 0) ::close(rootFd);
    if (archive_write_close(archive_) != ARCHIVE_OK && err.empty()) err = libarchiveError("Cannot finish the ZIP file");
    if (sink_.error != 0) err = writeError();
    return err;
  }

private:
  struct Sink {
    int fd = -1;
    int error = 0;  // errno of the first failed write
    static la_ssize_t write(struct archive *, void *self, const void *data, size_t size) {
      auto *sink = static_cast<Sink *>(self);
      const char *p = static_cast<const char *>(data);
      for (size_t left = size; left > 0 && sink->error == 0;) {
        ssize_t n = ::write(sink->fd, p, left);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
          sink->error = n < 0 ? errno : EIO;
          break;
        }
        p += n;
        left -= static_cast<size_t>(n);
      }
      return static_cast<la_ssize_t>(size);
    }
  };

  std::string writeError() const {
    return "Cannot write " + quoted(zipPath_.string()) + ": " + systemError(sink_.error);
  }

  std::string libarchiveError(const std::string &what) const {
    const char *detail = archive_error_string(archive_);
    return detail ? what + ": " + detail : what;
  }

  // The children of the folder open at `fd`, in name order, so the same
  // folder always gives the same ZIP. The walk goes by descriptor, from
  // folder to folder, so no path is ever longer than one name, however deep
  // the tree; only the folder in work is held open (`fd` is closed and
  // opened again around each subfolder).
  std::string addChildren(int &fd, const std::string &prefix) {
    std::vector<std::string> names;
    const int copy = ::dup(fd);
    DIR *dir = copy < 0 ? nullptr : ::fdopendir(copy);
    if (!dir) {
      if (copy >= 0) ::close(copy);
      return "Cannot read the folder " + shown(prefix) + ": " + systemError(errno);
    }
    ::rewinddir(dir);
    errno = 0;
    while (const dirent *e = ::readdir(dir)) {
      const std::string name = e->d_name;
      if (name != "." && name != "..") names.push_back(name);
    }
    const int readError = errno;
    ::closedir(dir);
    if (readError != 0) return "Cannot read the folder " + shown(prefix) + ": " + systemError(readError);
    std::sort(names.begin(), names.end());
    for (const std::string &name : names) {
      std::string err = addItem(fd, name, prefix + name);
      if (!err.empty()) return err;
    }
    return {};
  }

  // The name an item has in the ZIP, for messages ("the folder itself" for
  // the top).
  static std::string shown(const std::string &name) { return name.empty() ? "the folder" : quoted(name); }

  std::string addItem(int &parentFd, const std::string &leaf, const std::string &name) {
    if (stopRequested()) return kStopped;
    struct stat st {};
    if (::fstatat(parentFd, leaf.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0)
      return "Cannot read " + quoted(name) + ": " + systemError(errno);
    if (st.st_dev == skipDev_ && st.st_ino == skipIno_)
      return {};  // the ZIP being written, when it lies inside the folder
    const bool isDir = S_ISDIR(st.st_mode), isFile = S_ISREG(st.st_mode), isLink = S_ISLNK(st.st_mode);
    if (!isDir && !isFile && !isLink) return {};  // sockets, pipes and devices have no place in a ZIP

    std::unique_ptr<archive_entry, EntryFreer> entry(archive_entry_new());
    archive_entry_copy_stat(entry.get(), &st);
    archive_entry_copy_pathname(entry.get(), isDir ? (name + "/").c_str() : name.c_str());
    archive_entry_set_uname(entry.get(), nullptr);
    archive_entry_set_gname(entry.get(), nullptr);
    // Only the modification time: access times change by reading, and the
    // same folder should give the same ZIP.
    archive_entry_unset_atime(entry.get());
    archive_entry_unset_ctime(entry.get());
    archive_entry_unset_birthtime(entry.get());
    int fd = -1;
    if (isLink) {
      std::vector<char> target(static_cast<size_t>(st.st_size > 0 ? st.st_size : 255) + 1);
      const ssize_t n = ::readlinkat(parentFd, leaf.c_str(), target.data(), target.size());
      if (n < 0 || static_cast<size_t>(n) >= target.size())
        return "Cannot read the link " + quoted(name) + ": " + systemError(n < 0 ? errno : ENAMETOOLONG);
      archive_entry_copy_symlink(entry.get(), std::string(target.data(), static_cast<size_t>(n)).c_str());
      archive_entry_set_size(entry.get(), 0);
    } else if (isFile) {
      fd = ::openat(parentFd, leaf.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
      if (fd < 0) return "Cannot read " + quoted(name) + ": " + systemError(errno);
    } else {
      archive_entry_set_size(entry.get(), 0);
    }
    struct FdCloser {
      int fd;
      ~FdCloser() {
        if (fd >= 0) ::close(fd);
      }
    } closer{fd};

    if (archive_write_header(archive_, entry.get()) < ARCHIVE_WARN)
      return libarchiveError("Cannot add " + quoted(name));
    if (isFile) {
      std::string err = copyData(fd, name, st.st_size);
      if (!err.empty()) return err;
    }
    if (archive_write_finish_entry(archive_) < ARCHIVE_WARN) return libarchiveError("Cannot add " + quoted(name));
    if (sink_.error != 0) return writeError();
    return isDir ? addFolder(parentFd, leaf, name) : std::string();
  }

  // Goes down into the folder `leaf` of the folder open at `parentFd`, adds
  // what it holds, and comes back up through "..", making sure it is the
  // same folder it left.
  std::string addFolder(int &parentFd, const std::string &leaf, const std::string &name) {
    struct stat parent {};
    if (::fstat(parentFd, &parent) != 0) return "Cannot read the folder of " + quoted(name) + ": " + systemError(errno);
    int child = ::openat(parentFd, leaf.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (child < 0) return "Cannot read the folder " + quoted(name) + ": " + systemError(errno);
    ::close(parentFd);
    parentFd = -1;
    std::string err = addChildren(child, name + "/");
    parentFd = ::openat(child, "..", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    ::close(child);
    struct stat back {};
    if (parentFd < 0 || ::fstat(parentFd, &back) != 0 || back.st_dev != parent.st_dev || back.st_ino != parent.st_ino)
      return err.empty() ? "The folder " + quoted(name) + " was moved while it was being packed" : err;
    return err;
  }

  std::string copyData(int fd, const std::string &name, off_t declared) {
    std::vector<char> buffer(1 << 16);
    off_t total = 0;
    for (;;) {
      ssize_t n = ::read(fd, buffer.data(), buffer.size());
      if (n < 0) {
        if (errno == EINTR) continue;
        return "Cannot read " + quoted(name) + ": " + systemError(errno);
      }
      if (n == 0) break;
      if (stopRequested()) return kStopped;
      total += n;
      if (total > declared) return "The file " + quoted(name) + " grew while it was being packed";
      for (ssize_t done = 0; done < n;) {
        la_ssize_t w = archive_write_data(archive_, buffer.data() + done, static_cast<size_t>(n - done));
        if (w <= 0) return libarchiveError("Cannot pack " + quoted(name));
        done += w;
      }
      if (sink_.error != 0) return writeError();
    }
    if (total != declared) return "The file " + quoted(name) + " shrank while it was being packed";
    return {};
  }

  bool stopRequested() {
    if (stop_ && stop_->load(std::memory_order_relaxed)) stopped_ = true;
    return stopped_;
  }

  fs::path root_;
  fs::path zipPath_;
  dev_t skipDev_;
  ino_t skipIno_;
  const std::atomic<bool> *stop_;
  bool stopped_ = false;
  struct archive *archive_ = nullptr;
  Sink sink_;
};

}  // namespace

ZipResult zipFolder(const fs::path &folder, const fs::path &zipPath, const ZipOptions &options) {
  ThreadUtf8Locale utf8;
  struct stat st {};
  if (::stat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode))
    return ZipResult::failure("The folder " + quoted(folder.string()) + " does not exist");
  struct stat targetSt {};
  if (options.placement == Placement::Replace && ::stat(zipPath.c_str(), &targetSt) == 0 && S_ISDIR(targetSt.st_mode))
    return ZipResult::failure("Cannot write " + quoted(zipPath.string()) + ": a folder of that name exists");

  auto [tmp, fd] = createTemporaryBeside(zipPath);
  if (fd < 0) return ZipResult::failure("Cannot write " + quoted(zipPath.string()) + ": " + systemError(errno));
  if (options.madeTemporary) options.madeTemporary(tmp);
  struct stat tmpSt {};
  ::fstat(fd, &tmpSt);

  ZipWriter writer(folder, zipPath, tmpSt.st_dev, tmpSt.st_ino, options.stop);
  ZipResult result;
  result.error = writer.write(fd);
  result.stopped = writer.stopped();
  if (result.ok() && ::fsync(fd) != 0)
    result.error = "Cannot write " + quoted(zipPath.string()) + ": " + systemError(errno);
  if (::close(fd) != 0 && result.ok())
    result.error = "Cannot write " + quoted(zipPath.string()) + ": " + systemError(errno);
  if (result.ok()) {
    PlaceResult placed = placeFile(tmp, zipPath, options.placement);
    result.error = placed.error;
    result.written = placed.placed;
  }
  if (!result.ok()) ::unlink(tmp.c_str());
  return result;
}

}  // namespace orvo::conversion
