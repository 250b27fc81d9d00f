#include "app/recentlist.h"

#include "app/storedpath.h"

namespace recentlist {
namespace {

QString fileNameOf(const QString &path) { return path.mid(path.lastIndexOf(u'/') + 1); }

}  // namespace

QString entryFor(const QString &path) { return fileNameOf(path) + u'^' + path; }

Parts split(const QString &raw) {
  const QString entry = raw.trimmed();
  Parts parts;
  qsizetype caret = entry.indexOf(u'^');
  if (caret < 0) return parts;
  parts.name = entry.left(caret).trimmed();
  for (; caret >= 0; caret = entry.indexOf(u'^', caret + 1)) {
    const QString path = storedpath::read(entry.mid(caret + 1).trimmed());
    if (path.startsWith(u'/')) {
      parts.path = path;
      break;
    }
  }
  return parts;
}

void add(QStringList &recents, const QString &path) {
  recents.insert(0, entryFor(path));
  const QString name = fileNameOf(path).trimmed();
  for (qsizetype i = recents.size() - 1; i >= 1; --i) {
    const Parts p = split(recents[i]);
    // The file name the entry stands for: that of its path, or its caption
    // when the path cannot be read.
    const QString other = p.path.isEmpty() ? p.name : fileNameOf(p.path).trimmed();
    if (other.compare(name, Qt::CaseInsensitive) == 0) recents.removeAt(i);
  }
  while (recents.size() > maxEntries) recents.removeLast();
}

void remove(QStringList &recents, const QString &path) {
  recents.removeIf([&](const QString &entry) { return split(entry).path == path; });
}

}  // namespace recentlist
