// Names that never overwrite: what the batch modes call the folder or file
// they put next to an archive, and how they move it there.
#pragma once

#include <QString>
#include <QStringList>

namespace freename {

// The n-th candidate for `name` (n = 1 is the name itself): "NAME (n)" for a
// folder, "STEM (n).EXT" for a file with an extension ("notes (2).txt"); a
// name that starts with its only dot (".profile") has no extension.
QString candidate(const QString &name, int n, bool isFolder);

// Moves `from` into `folder` under the first candidate of `name` that is
// free there and returns the path it now has, or an empty string with the
// reason in *error. The rename itself refuses an existing target, so a file
// that appears meanwhile is never replaced. Both must be on one file system.
QString moveToFreeName(const QString &from, const QString &folder, const QString &name, QString *error);

// The first candidate of `name` that does not exist in `folder`.
QString firstFree(const QString &folder, const QString &name, bool isFolder);

// What an archive's contents are called when they get a folder of their
// own: its name without the extension ("Photos.lzh" gives "Photos").
QString archiveStem(const QString &archivePath);

// The first components of entry names as an archive lists them
// ("docs/a.txt", "docs/b.txt" and "readme" give "docs" and "readme"), each
// once, in the order they first appear.
QStringList topLevelNames(const QStringList &entryNames);

}  // namespace freename
