/*
 * Writes a list of names into a new file in a private folder and unlinks that file when the
 * NamesFile is destroyed. Each name is stored as UTF-8 followed by a NUL byte. The folder must
 * belong to the effective user with no access for others. The file gets a random name and is
 * created exclusively with mode 0600.
 */
#include "operations/namesfile.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QRandomGenerator>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace {

QString tr(const char *text) { return QCoreApplication::translate("Orvo", text); }

QString systemError(int err) { return QString::fromLocal8Bit(std::strerror(err)); }

// Writes all of `bytes`; false with errno set when it cannot.
bool writeAll(int fd, const QByteArray &bytes) {
  const char *p = bytes.constData();
  for (qsizetype left = bytes.size(); left > 0;) {
    const ssize_t n = ::write(fd, p, size_t(left));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      // A write of zero bytes is reported as EIO so the loop cannot spin without progress.
      if (n == 0) errno = EIO;
      return false;
    }
    p += n;
    left -= n;
  }
  return true;
}

}  // namespace

QByteArray namesFileBytes(const QStringList &names) {
  // {"a", "bc"} gives the five bytes a, NUL, b, c, NUL; an empty list gives no bytes.
  QByteArray bytes;
  for (const QString &name : names) {
    bytes += name.toUtf8();
    bytes += '\0';
  }
  return bytes;
}

std::unique_ptr<NamesFile> NamesFile::create(const QString &folder, const QStringList &names, QString *error) {
  auto fail = [error](const QString &text) {
    if (error) *error = text;
    return nullptr;
  };
  // The folder is opened once, without following a link, and checked
  // through that descriptor; the file is made relative to it.
  const int dir = folder.isEmpty()
                      ? -1
                      : ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (dir < 0)
    return fail(
        tr("Cannot use the temporary folder \"%1\": %2").arg(folder, systemError(folder.isEmpty() ? ENOENT : errno)));
  struct stat st {};
  // Fails if fstat fails, the owner is not the effective user, or any group or other permission
  // bit is set (for example mode 0750).
  if (::fstat(dir, &st) != 0 || st.st_uid != ::geteuid() || (st.st_mode & 077) != 0) {
    ::close(dir);
    return fail(tr("Cannot use the temporary folder \"%1\": it is not a private folder of this user").arg(folder));
  }
  int fd = -1;
  QString name;
  for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
    // The low 48 bits are written as 12 hex digits, for example names-00000000001f. A name already
    // taken (EEXIST) draws another, up to 100 tries.
    name = QStringLiteral("names-%1")
               .arg(QRandomGenerator::global()->generate64() & 0xffffffffffffULL, 12, 16, QLatin1Char('0'));
    fd = ::openat(dir, QFile::encodeName(name).constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0 && errno != EEXIST) break;
  }
  const int openError = errno;
  if (fd < 0) {
    ::close(dir);
    return fail(tr("Cannot write the list of names in \"%1\": %2").arg(folder, systemError(openError)));
  }
  std::unique_ptr<NamesFile> f(new NamesFile);
  // path_ is set before writing, so a failed write's file is unlinked when f is dropped on return.
  f->path_ = QDir(folder).filePath(name);
  const bool written = writeAll(fd, namesFileBytes(names));
  const int writeError = errno;
  if (::close(fd) != 0 || !written) {
    ::close(dir);
    return fail(
        tr("Cannot write the list of names in \"%1\": %2").arg(folder, systemError(written ? EIO : writeError)));
  }
  ::close(dir);
  return f;
}

NamesFile::~NamesFile() {
  if (!path_.isEmpty()) ::unlink(QFile::encodeName(path_).constData());
}
