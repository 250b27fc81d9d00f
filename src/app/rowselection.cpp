#include "rowselection.h"

#include "archiveview.h"

#include <QSet>

namespace {

// What lha64 matches a name by: the name without a folder's trailing "/".
QString keyOf(const QString &name) {
  QString k = name;
  while (k.size() > 1 && k.endsWith(u'/')) k.chop(1);
  return k;
}

// True when `name` is one of `keys` or lies below one: the name itself, or
// any part of it that ends before a "/", is a key.
bool coveredBy(const QString &name, const QSet<QString> &keys) {
  const QString key = keyOf(name);
  if (keys.contains(key)) return true;
  for (qsizetype slash = key.indexOf(u'/', 1); slash > 0; slash = key.indexOf(u'/', slash + 1))
    if (keys.contains(key.left(slash))) return true;
  return false;
}

}  // namespace

QStringList uncoveredNames(const QStringList &chosen) {
  QSet<QString> keys;
  for (const QString &name : chosen) keys.insert(keyOf(name));
  QStringList out;
  QSet<QString> taken;
  for (const QString &name : chosen) {
    const QString key = keyOf(name);
    // Covered by another chosen name above it in the tree (not by itself).
    bool below = false;
    for (qsizetype slash = key.indexOf(u'/', 1); !below && slash > 0; slash = key.indexOf(u'/', slash + 1))
      below = keys.contains(key.left(slash));
    if (!below && !taken.contains(key)) {
      taken.insert(key);
      out << name;
    }
  }
  return out;
}

RowSelection selectedRows(const ArchiveView &view) {
  RowSelection s;
  QStringList chosen;
  for (int row : view.selectedRowIndexes()) {
    chosen << view.cellTextAt(row, 0);
    s.lastRow = row;
  }
  s.names = uncoveredNames(chosen);
  QSet<QString> keys;
  for (const QString &name : s.names) keys.insert(keyOf(name));
  // A row counts when its name, or a folder above it, was chosen.
  const int last = view.lastRowIndex();
  for (int row = 0; row <= last; ++row)
    if (coveredBy(view.cellTextAt(row, 0), keys)) ++s.entries;
  return s;
}
