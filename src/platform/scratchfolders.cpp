#include "platform/scratchfolders.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <ctime>
#include <set>
#include <string>
#include <vector>

namespace scratch {

namespace {

QByteArray local(const QString &path) { return QFile::encodeName(path); }

// The names of a folder's entries (without "." and ".."), read through a
// descriptor of the folder.
std::vector<std::string> entriesOf(int folderFd) {
  std::vector<std::string> names;
  const int copy = ::dup(folderFd);
  if (copy < 0) return names;
  DIR *dir = ::fdopendir(copy);
  if (!dir) {
    ::close(copy);
    return names;
  }
  ::rewinddir(dir);
  while (const dirent *e = ::readdir(dir)) {
    const std::string name = e->d_name;
    if (name != "." && name != "..") names.push_back(name);
  }
  ::closedir(dir);
  return names;
}

// Adds the owner's rights a folder needs to be read and emptied.
void letOwnerEmpty(int parentFd, const std::string &name, const struct stat &st) {
  if ((st.st_mode & 0700) != 0700) ::fchmodat(parentFd, name.c_str(), (st.st_mode | 0700) & 07777, 0);
}

std::time_t ageOf(const struct stat &st) { return std::time(nullptr) - st.st_mtime; }

bool ownedRegularFile(const QString &path) {
  struct stat st {};
  return ::lstat(local(path).constData(), &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == ::geteuid();
}

// The outside scratch a note names, when it is still this user's and has
// the shape Orvo gives it: a batch extraction's folder or a file being
// written beside its final name.
bool isOrvoOutsideScratch(const QString &path) {
  static const QRegularExpression unpackFolder(QStringLiteral("^\\.orvo-[A-Za-z0-9]{6}$"));
  static const QRegularExpression partFile(QStringLiteral("^\\..+\\.part-[0-9a-f]{12}$"));
  if (!path.startsWith(QLatin1Char('/'))) return false;
  const QString name = path.section(QLatin1Char('/'), -1);
  struct stat st {};
  if (::lstat(local(path).constData(), &st) != 0 || st.st_uid != ::geteuid()) return false;
  if (S_ISDIR(st.st_mode)) return unpackFolder.match(name).hasMatch();
  if (S_ISREG(st.st_mode)) return partFile.match(name).hasMatch();
  return false;
}

// Removes the outside scratch that the notes in `folder` name.
void removeNotedScratch(const QString &folder, QStringList &removed) {
  const QStringList notes = QDir(folder).entryList({QStringLiteral("outside-*")}, QDir::Files | QDir::Hidden);
  for (const QString &note : notes) {
    const QString notePath = QDir(folder).filePath(note);
    if (!ownedRegularFile(notePath)) continue;
    QFile f(notePath);
    if (!f.open(QIODevice::ReadOnly)) continue;
    const QString path = QFile::decodeName(f.read(1 << 16));
    if (isOrvoOutsideScratch(path) && removeTree(path)) removed << path;
  }
}

}  // namespace

bool isPrivateFolder(const QString &path) {
  struct stat st {};
  return !path.isEmpty() && ::lstat(local(path).constData(), &st) == 0 && S_ISDIR(st.st_mode) &&
         st.st_uid == ::geteuid() && (st.st_mode & 07777) == 0700;
}

int holdLock(const QString &folder) {
  const QByteArray path = local(QDir(folder).filePath(QString::fromLatin1(kLockName)));
  const int fd = ::open(path.constData(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (fd < 0) return -1;
  if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    ::close(fd);
    return -1;
  }
  return fd;
}

bool removeTree(const QString &path) {
  const QByteArray top = local(path);
  struct stat st {};
  if (::lstat(top.constData(), &st) != 0) return errno == ENOENT;
  if (!S_ISDIR(st.st_mode)) return ::unlink(top.constData()) == 0 || errno == ENOENT;
  if ((st.st_mode & 0700) != 0700) ::chmod(top.constData(), (st.st_mode | 0700) & 07777);
  int fd = ::open(top.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) return false;

  // The folders entered so far: each one's name in its parent, and the
  // parent's identity, checked on the way back up through "..".
  struct Level {
    std::string name;
    dev_t parentDev;
    ino_t parentIno;
  };
  std::vector<Level> entered;
  // Per depth, the folders that could not be entered or removed (so the
  // walk never enters them again).
  std::vector<std::set<std::string>> stuck(1);
  bool whole = true;
  for (;;) {
    std::string next;
    for (const std::string &name : entriesOf(fd)) {
      struct stat es {};
      if (::fstatat(fd, name.c_str(), &es, AT_SYMLINK_NOFOLLOW) != 0) continue;
      if (S_ISDIR(es.st_mode)) {
        if (next.empty() && !stuck.back().count(name)) {
          letOwnerEmpty(fd, name, es);
          next = name;
        }
      } else if (::unlinkat(fd, name.c_str(), 0) != 0 && errno != ENOENT) {
        whole = false;
      }
    }
    if (!next.empty()) {
      struct stat here {};
      const int child = ::openat(fd, next.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
      if (child < 0 || ::fstat(fd, &here) != 0) {
        if (child >= 0) ::close(child);
        stuck.back().insert(next);
        whole = false;
        continue;
      }
      entered.push_back({next, here.st_dev, here.st_ino});
      stuck.emplace_back();
      ::close(fd);
      fd = child;
      continue;
    }
    if (entered.empty()) break;
    // Back up one folder; a parent that is not the one we came from (moved
    // meanwhile) ends the walk rather than remove anything of elsewhere.
    const int parent = ::openat(fd, "..", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    struct stat ps {};
    ::close(fd);
    fd = parent;
    const Level level = entered.back();
    entered.pop_back();
    stuck.pop_back();
    if (fd < 0 || ::fstat(fd, &ps) != 0 || ps.st_dev != level.parentDev || ps.st_ino != level.parentIno) {
      if (fd >= 0) ::close(fd);
      return false;
    }
    if (::unlinkat(fd, level.name.c_str(), AT_REMOVEDIR) != 0 && errno != ENOENT) {
      stuck.back().insert(level.name);
      whole = false;
    }
  }
  ::close(fd);
  return ::rmdir(top.constData()) == 0 && whole;
}

OutsideNote::OutsideNote(const QString &privateFolder, const QString &scratchPath) {
  if (privateFolder.isEmpty() || scratchPath.isEmpty()) return;
  QByteArray templ = local(QDir(privateFolder).filePath(QStringLiteral("outside-XXXXXX")));
  const int fd = ::mkostemp(templ.data(), O_CLOEXEC);
  if (fd < 0) return;
  const QByteArray bytes = local(QDir(scratchPath).absolutePath());
  const bool written = ::write(fd, bytes.constData(), size_t(bytes.size())) == bytes.size();
  ::close(fd);
  if (written) note_ = QFile::decodeName(templ);
  else ::unlink(templ.constData());
}

OutsideNote::~OutsideNote() {
  if (!note_.isEmpty()) ::unlink(local(note_).constData());
}

QStringList sweepStaleScratch(const QString &temporaryRoot, const SweepRules &rules) {
  static const QRegularExpression privateName(QStringLiteral("^orvo-[A-Za-z0-9]{6}$"));
  QStringList removed;
  if (temporaryRoot.isEmpty()) return removed;
  const QStringList names = QDir(temporaryRoot).entryList(QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot);
  for (const QString &name : names) {
    if (!privateName.match(name).hasMatch()) continue;
    const QString folder = QDir(temporaryRoot).filePath(name);
    if (!isPrivateFolder(folder)) continue;  // another user's, a link, or not made by mkdtemp
    const QString lockPath = QDir(folder).filePath(QString::fromLatin1(kLockName));
    struct stat ls {};
    int lock = -1;
    if (::lstat(local(lockPath).constData(), &ls) == 0) {
      if (!S_ISREG(ls.st_mode) || ls.st_uid != ::geteuid() || ageOf(ls) < rules.lockedAge.count()) continue;
      lock = ::open(local(lockPath).constData(), O_RDWR | O_NOFOLLOW | O_CLOEXEC);
      if (lock < 0) continue;
      if (::flock(lock, LOCK_EX | LOCK_NB) != 0) {  // its Orvo is still running
        ::close(lock);
        continue;
      }
    } else {
      struct stat fs {};
      if (::lstat(local(folder).constData(), &fs) != 0 || ageOf(fs) < rules.unlockedAge.count()) continue;
    }
    // Held while removing: a second Orvo starting now leaves it alone.
    removeNotedScratch(folder, removed);
    if (removeTree(folder)) removed << folder;
    if (lock >= 0) ::close(lock);
  }
  return removed;
}

}  // namespace scratch
