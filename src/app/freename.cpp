/*
 * Picks and claims names that avoid existing entries. candidate() numbers a name, and taken()
 * tests a path, counting dangling links as taken. firstFree() walks the candidates from 1 upward.
 * moveToFreeName() walks them too, but leaves the last check to renameNoReplace(), which is atomic
 * where the kernel supports it, and moves on to the next number when the rename reports that the
 * target exists. archiveStem() and topLevelNames() derive names from an archive's path and from
 * its entry list.
 */
#include "app/freename.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <cerrno>
#include <cstdio>
#include <cstring>

namespace freename {
namespace {

bool taken(const QString &path) {
  const QFileInfo info(path);
  // exists() follows links, so a link to nothing reads as absent; isSymLink() catches it.
  return info.exists() || info.isSymLink();  // a dangling link is taken too
}

// rename(2) without replacing: RENAME_NOREPLACE where the file system has it;
// otherwise a check right before a plain rename (which would replace a file
// created in between, the best such a file system allows).
int renameNoReplace(const QByteArray &from, const QByteArray &to) {
  if (::renameat2(AT_FDCWD, from.constData(), AT_FDCWD, to.constData(), RENAME_NOREPLACE) == 0) return 0;
  // EINVAL or ENOSYS mean the flag or the call is not supported here; any other error, EEXIST
  // included, goes back to the caller as it is.
  if (errno != EINVAL && errno != ENOSYS) return -1;
  struct stat st;
  // lstat rather than stat, so a dangling link at the target also counts as existing.
  if (::lstat(to.constData(), &st) == 0) {
    errno = EEXIST;
    return -1;
  }
  return ::rename(from.constData(), to.constData());
}

}  // namespace

QString candidate(const QString &name, int n, bool isFolder) {
  if (n <= 1) return name;
  const QString number = QStringLiteral(" (%1)").arg(n);
  const qsizetype dot = isFolder ? -1 : name.lastIndexOf(u'.');
  if (dot <= 0) return name + number;
  // "notes.txt" with n = 2: dot = 5, which gives "notes" + " (2)" + ".txt". ".profile" has dot =
  // 0, which gives ".profile (2)". A folder "v1.2" ignores its dot and becomes "v1.2 (2)".
  return name.left(dot) + number + name.mid(dot);
}

QString firstFree(const QString &folder, const QString &name, bool isFolder) {
  const QDir dir(folder);
  // There is no upper bound: the loop ends only at a free candidate.
  for (int n = 1;; ++n) {
    const QString c = candidate(name, n, isFolder);
    if (!taken(dir.filePath(c))) return c;
  }
}

QString moveToFreeName(const QString &from, const QString &folder, const QString &name, QString *error) {
  const QFileInfo source(from);
  const bool isFolder = source.isDir() && !source.isSymLink();
  const QDir dir(folder);
  const QByteArray fromBytes = QFile::encodeName(from);
  for (int n = 1; n < 100000; ++n) {
    const QString target = dir.filePath(candidate(name, n, isFolder));
    if (taken(target)) continue;
    if (renameNoReplace(fromBytes, QFile::encodeName(target)) == 0) return target;
    // EEXIST, or ENOTEMPTY from renaming onto a non-empty folder, means the name was taken
    // meanwhile, so the next number is tried; any other error ends the move.
    if (errno != EEXIST && errno != ENOTEMPTY) {
      if (error)
        *error = QCoreApplication::translate("Orvo", "Cannot move %1 to %2: %3")
                     .arg(from, target, QString::fromLocal8Bit(std::strerror(errno)));
      return {};
    }
  }
  if (error) *error = QCoreApplication::translate("Orvo", "No free name for %1 in %2").arg(name, folder);
  return {};
}

QString archiveStem(const QString &archivePath) {
  const QString name = QFileInfo(archivePath).fileName();
  const qsizetype dot = name.lastIndexOf(u'.');
  // "a.tar.lzh" gives "a.tar"; ".lzh" keeps its whole name, because its only dot is at position 0.
  return dot > 0 ? name.left(dot) : name;
}

QStringList topLevelNames(const QStringList &entryNames) {
  QStringList tops;
  for (const QString &entry : entryNames) {
    // SectionSkipEmpty makes "/docs/a" give "docs"; an entry made only of slashes gives "" and is
    // skipped.
    QString first = entry.section(u'/', 0, 0, QString::SectionSkipEmpty);
    if (first.isEmpty()) continue;
    if (!tops.contains(first)) tops << first;
  }
  return tops;
}

}  // namespace freename
