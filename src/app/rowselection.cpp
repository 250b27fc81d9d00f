#include "app/rowselection.h"

#include "app/archiveview.h"

#include <QSet>

namespace {

// What lha64 matches a name by: the name without a folder's trailing "/".
// Views into the names, so that looking up every row of a large list
// allocates nothing.
QStringView keyOf(QStringView name) {
  while (name.size() > 1 && name.endsWith(u'/')) name.chop(1);
  return name;
}

using Keys = QSet<QStringView>;

// True when a folder above `key` (a part of it that ends before a "/") is one
// of `keys`.
bool belowOneOf(QStringView key, const Keys &keys) {
  for (qsizetype slash = key.indexOf(u'/', 1); slash > 0; slash = key.indexOf(u'/', slash + 1))
    if (keys.contains(key.left(slash))) return true;
  return false;
}

}  // namespace

QStringList uncoveredNames(const QStringList &chosen) {
  Keys keys;
  for (const QString &name : chosen) keys.insert(keyOf(name));
  QStringList out;
  Keys taken;
  for (const QString &name : chosen) {
    const QStringView key = keyOf(name);
    // Covered by another chosen name above it in the tree (not by itself).
    if (!belowOneOf(key, keys) && !taken.contains(key)) {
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
    chosen << view.nameAt(row);
    s.lastRow = row;
  }
  s.names = uncoveredNames(chosen);
  Keys keys;
  for (const QString &name : std::as_const(s.names)) keys.insert(keyOf(name));
  // A row counts when its name, or a folder above it, was chosen.
  const int last = view.lastRowIndex();
  for (int row = 0; row <= last; ++row) {
    const QString name = view.nameAt(row);
    const QStringView key = keyOf(name);
    if (keys.contains(key) || belowOneOf(key, keys)) ++s.entries;
  }
  return s;
}
