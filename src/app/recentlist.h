// The recent-archive list: up to five entries, newest first, each the
// archive's file name, "^", and its path (Data.lzh^/home/u/Data.lzh; an
// entry written by an earlier version may hold the path in the quoted form
// that storedpath.h reads).
// Pure functions, tested without a window.
#pragma once

#include <QString>
#include <QStringList>

namespace recentlist {

inline constexpr int maxEntries = 5;

// The entry for the archive at `path`.
QString entryFor(const QString &path);

struct Parts {
  QString name;  // the caption: the text before the first "^", trimmed
  QString path;  // the absolute path the entry names; empty when unreadable
};

// Splits a (trimmed) entry. The caption ends at the first "^"; the path is the
// first text after a "^" that reads back as an absolute path, so an
// archive whose own name holds a "^" still opens.
Parts split(const QString &entry);

// Puts the archive at the top: inserts its entry at 0, removes older entries
// of the same file name (compared trimmed, without regard to case, whatever
// the folder) and keeps at most five.
void add(QStringList &recents, const QString &path);

// Takes out every entry whose path is `path` (an archive that is gone).
void remove(QStringList &recents, const QString &path);

}  // namespace recentlist
