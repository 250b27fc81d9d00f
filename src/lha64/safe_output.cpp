#include "lha64/safe_output.h"

#include "lha64/temp_family.h"
#include "lzh/names.h"
#include "lzh/temp_file.h"

#include <fcntl.h>
#include <linux/openat2.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace lha64 {

SafeTree::~SafeTree() {
  if (root_ >= 0) ::close(root_);
}

bool SafeTree::open(const std::string &root, std::string &error) {
  std::string path = root.empty() ? "." : root;
  // The target itself is the user's choice: its own path may hold links.
  std::string sofar = path[0] == '/' ? "/" : "";
  for (const std::string &p : lzh::splitPath(path)) {
    sofar += p;
    if (::mkdir(sofar.c_str(), 0777) != 0 && errno != EEXIST) {
      error = "cannot create folder " + sofar + ": " + std::strerror(errno);
      return false;
    }
    sofar += '/';
  }
  root_ = ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (root_ < 0) {
    error = "cannot open folder " + path + ": " + std::strerror(errno);
    return false;
  }
  return true;
}

bool SafeTree::isComponent(const std::string &part) {
  return !part.empty() && part != "." && part != ".." &&
         part.find_first_of(std::string_view("/\0", 2)) == std::string::npos;
}

namespace {

// The folder below root in one call that refuses every symbolic link and
// any step out of root; -1 when it fails for any reason (the walk then
// creates what is missing or says exactly what is wrong).
int openBeneath(int root, const std::vector<std::string> &parts) {
#ifdef SYS_openat2
  static bool available = true;
  if (!available || parts.empty()) return -1;
  std::string path;
  for (const std::string &p : parts) path += (path.empty() ? "" : "/") + p;
  struct open_how how {};
  how.flags = O_RDONLY | O_DIRECTORY | O_CLOEXEC;
  how.resolve = RESOLVE_BENEATH | RESOLVE_NO_SYMLINKS | RESOLVE_NO_MAGICLINKS;
  long fd = ::syscall(SYS_openat2, root, path.c_str(), &how, sizeof how);
  if (fd < 0 && (errno == ENOSYS || errno == EPERM || errno == E2BIG)) available = false;  // older kernel, or filtered
  return static_cast<int>(fd);
#else
  (void)root;
  (void)parts;
  return -1;
#endif
}

}  // namespace

int SafeTree::openDir(const std::vector<std::string> &parts, bool create, std::string &error) const {
  for (const std::string &p : parts)
    if (!isComponent(p)) {
      error = "unsafe folder name: not extracted";
      return -1;
    }
  if (int fd = openBeneath(root_, parts); fd >= 0) return fd;
  int fd = ::dup(root_);
  if (fd < 0) {
    error = std::strerror(errno);
    return -1;
  }
  ::fcntl(fd, F_SETFD, FD_CLOEXEC);
  std::string sofar;
  for (const std::string &p : parts) {
    sofar += (sofar.empty() ? "" : "/") + p;
    int next = ::openat(fd, p.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (next < 0 && errno == ENOENT && create) {
      if (::mkdirat(fd, p.c_str(), 0777) != 0 && errno != EEXIST) {
        error = "cannot create folder " + sofar + ": " + std::strerror(errno);
        ::close(fd);
        return -1;
      }
      next = ::openat(fd, p.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    }
    if (next < 0) {
      int e = errno;
      if (e == ELOOP || e == ENOTDIR) {
        struct stat st {};
        bool link = ::fstatat(fd, p.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISLNK(st.st_mode);
        error = sofar + (link ? " is a symbolic link: refusing to write through it" : " is not a folder");
      } else {
        error = "cannot open folder " + sofar + ": " + std::strerror(e);
      }
      ::close(fd);
      return -1;
    }
    ::close(fd);
    fd = next;
  }
  return fd;
}

bool FdSink::write(const std::uint8_t *data, std::size_t n) {
  std::size_t done = 0;
  while (done < n) {
    ssize_t w = ::write(fd_, data + done, n - done);
    if (w < 0 && errno == EINTR) continue;
    if (w <= 0) {
      errno_ = w < 0 ? errno : ENOSPC;
      return false;
    }
    done += static_cast<std::size_t>(w);
  }
  if (progress_) progress_(n);
  return true;
}

int createTempFile(int dirFd, const std::string &near, std::string &tempName) {
  return lzh::createLockedTemp(dirFd, near, 0600, kTempFamily, tempName);
}

bool linkTargetStaysInside(const std::string &target, std::size_t depth) {
  if (target.empty() || target[0] == '/' || target[0] == '\\') return false;
  // ".." is allowed only before the first named component: after a name,
  // which may itself be a link, ".." would climb from wherever it points.
  long d = static_cast<long>(depth);
  bool named = false;
  for (const std::string &part : lzh::splitPath(target)) {
    if (part == "..") {
      if (named || --d < 0) return false;
    } else {
      named = true;
    }
  }
  return true;
}

}  // namespace lha64
