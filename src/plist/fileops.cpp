/*
 * Provides file operations over POSIX calls for saving and converting property lists. Saves go to
 * a unique temporary file beside the target, which is flushed, renamed over the target and
 * followed by a sync of the folder. followLinks resolves symbolic links by hand, so a save
 * replaces the file a link points to and leaves the link in place. Reads are bounded in size, and
 * converted copies are placed beside a file. File-manager hiding is a ".hidden" list of names in
 * each folder.
 */
#include "plist/fileops.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <cerrno>
#include <cstdlib>
#include <vector>

namespace fs = std::filesystem;

namespace orvo::plistcore {
namespace {

// Retries short writes and interrupted calls until every byte is written.
bool writeAll(int fd, std::string_view content) {
  const char *p = content.data();
  std::size_t left = content.size();
  while (left > 0) {
    ssize_t n = ::write(fd, p, left);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    p += n;
    left -= static_cast<std::size_t>(n);
  }
  return true;
}

fs::path folderOf(const fs::path &file) {
  fs::path dir = file.parent_path();
  // A bare file name has an empty parent, so "." stands in for the current folder.
  return dir.empty() ? fs::path(".") : dir;
}

// mkstemp on "<prefix>XXXXXX"; returns the fd and fills `made`.
int makeUnique(const std::string &prefix, fs::path &made) {
  std::vector<char> name(prefix.begin(), prefix.end());
  for (int i = 0; i < 6; ++i) name.push_back('X');
  name.push_back('\0');
  // mkostemp needs exactly six trailing X characters, which it replaces with a unique suffix.
  int fd = ::mkostemp(name.data(), O_CLOEXEC);
  if (fd >= 0) made = fs::path(name.data());
  return fd;
}

}  // namespace

fs::path followLinks(const fs::path &file) {
  // The kernel's own bound on links in one lookup.
  constexpr int kMaxLinks = 40;
  fs::path at = file;
  // Allows up to 41 lookups. For example, a -> b -> c, where c is a file, returns c, while a path
  // still a link after the last hop gives an empty path. A read failure returns the link reached
  // so far.
  for (int hops = 0; hops <= kMaxLinks; ++hops) {
    std::error_code ec;
    if (!fs::is_symlink(fs::symlink_status(at, ec))) return at;
    fs::path next = fs::read_symlink(at, ec);
    if (ec) return at;
    // A relative link is relative to the folder that holds it.
    at = next.is_absolute() ? next : at.parent_path() / next;
  }
  return {};
}

bool moveAside(const fs::path &file, fs::path &movedTo, std::string &message) {
  const fs::path target = followLinks(file);
  if (target.empty()) {
    message = "Too many symbolic links";
    return false;
  }
  // rename replaces any earlier ".bad" file of the same name.
  const fs::path bad = fs::path(target.string() + ".bad");
  if (::rename(target.c_str(), bad.c_str()) != 0) {
    message = "Could not move the file aside";
    return false;
  }
  movedTo = bad;
  return true;
}

bool atomicWrite(const fs::path &requested, std::string_view content, std::string &message) {
  // Written where the links lead, so that a link kept by a dotfile manager
  // stays a link, also when it dangles.
  const fs::path target = followLinks(requested);
  if (target.empty()) {
    message = "Could not open file for saving";
    return false;
  }
  const fs::path dir = folderOf(target);
  fs::path temp;
  // The temporary file ".NAME.XXXXXX" sits in the target's own folder, so the rename stays on one
  // filesystem and replaces the target in one step.
  int fd = makeUnique((dir / ("." + target.filename().string() + ".")).string(), temp);
  if (fd < 0) {
    message = "Could not open file for saving";
    return false;
  }
  struct stat st {};
  mode_t mode = 0644;
  // An existing regular file keeps its permission bits; a new file gets 0644.
  if (::stat(target.c_str(), &st) == 0 && S_ISREG(st.st_mode)) mode = st.st_mode & 07777;
  // The content is synced before the rename, so the name never points at a partly written file.
  bool ok = writeAll(fd, content) && ::fchmod(fd, mode) == 0 && ::fsync(fd) == 0;
  ok = (::close(fd) == 0) && ok;
  if (ok) ok = ::rename(temp.c_str(), target.c_str()) == 0;
  if (!ok) {
    ::unlink(temp.c_str());
    message = "Could not write file";
    return false;
  }
  // The rename reaches the disk only with its folder: without this a power
  // cut could bring back the old settings, or none.
  int dirFd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dirFd >= 0) {
    ::fsync(dirFd);
    ::close(dirFd);
  }
  return true;
}

bool readFileBounded(const fs::path &file, std::size_t limit, std::string &out, std::string &message) {
  int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) {
    message = "Could not open file";
    return false;
  }
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    message = "Could not open file";
    return false;
  }
  // The size is taken from the open descriptor, and the loop below checks again because the file
  // can grow while it is read. O_NONBLOCK keeps opening a FIFO from hanging before fstat rejects
  // it.
  if (static_cast<std::size_t>(st.st_size) > limit) {
    ::close(fd);
    message = "File too large";
    return false;
  }
  out.clear();
  char chunk[65536];
  for (;;) {
    ssize_t n = ::read(fd, chunk, sizeof chunk);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      ::close(fd);
      message = "Could not open file";
      return false;
    }
    if (n == 0) break;
    if (out.size() + static_cast<std::size_t>(n) > limit) {
      ::close(fd);
      message = "File too large";
      return false;
    }
    out.append(chunk, static_cast<std::size_t>(n));
  }
  ::close(fd);
  return true;
}

bool isSharedFolder(const fs::path &folder) {
  struct stat st {};
  // A folder that is world-writable or owned by another user counts as shared.
  if (::stat(folder.c_str(), &st) != 0) return true;  // unknown: take no chances
  return (st.st_mode & S_IWOTH) != 0 || st.st_uid != ::geteuid();
}

fs::path createCopyBeside(const fs::path &file, std::string_view content, std::string &message) {
  const fs::path dir = folderOf(file);
  fs::path copy;
  int fd = -1;
  // In a shared folder the copy gets an unpredictable name; elsewhere the fixed name "FILE temp"
  // is reused. O_EXCL and O_NOFOLLOW make the open fail rather than write through anything that
  // appears there in between.
  if (isSharedFolder(dir)) {
    fd = makeUnique(file.string() + " temp.", copy);
  } else {
    copy = fs::path(file.string() + " temp");
    ::unlink(copy.c_str());  // an old copy; a link is removed, not followed
    fd = ::open(copy.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
  }
  if (fd < 0) {
    message = "Could not create the converted copy";
    return {};
  }
  bool ok = writeAll(fd, content);
  ok = (::close(fd) == 0) && ok;
  if (!ok) {
    ::unlink(copy.c_str());
    message = "Could not create the converted copy";
    return {};
  }
  // An empty path on failure; the copy has mode 0600.
  return copy;
}

namespace {

// A missing or oversized list (over 1 MiB) gives no names. Empty lines are skipped, and the loop
// runs to size()+1 so a last line without a newline is kept.
std::vector<std::string> hiddenList(const fs::path &listFile) {
  std::vector<std::string> names;
  std::string text, message;
  if (!readFileBounded(listFile, 1u << 20, text, message)) return names;
  std::size_t start = 0;
  while (start <= text.size()) {
    std::size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    if (end > start) names.push_back(text.substr(start, end - start));
    start = end + 1;
  }
  return names;
}

}  // namespace

// Dot names count as hidden already; other names are appended once, keeping the existing list, and
// the list is saved with atomicWrite.
bool hideFile(const fs::path &file) {
  const std::string name = file.filename().string();
  if (name.empty()) return false;
  if (name.front() == '.') return true;
  const fs::path listFile = folderOf(file) / ".hidden";
  std::vector<std::string> names = hiddenList(listFile);
  for (const auto &n : names) {
    if (n == name) return true;
  }
  std::string text;
  for (const auto &n : names) text += n + "\n";
  text += name + "\n";
  std::string message;
  return atomicWrite(listFile, text, message);
}

bool isHiddenFile(const fs::path &file) {
  const std::string name = file.filename().string();
  if (!name.empty() && name.front() == '.') return true;
  for (const auto &n : hiddenList(folderOf(file) / ".hidden")) {
    if (n == name) return true;
  }
  return false;
}

}  // namespace orvo::plistcore
