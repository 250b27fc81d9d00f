// The names that a selection of list rows hands to the archive tool, and how
// many entries the tool will act on for them (a folder's name also matches
// everything below it).
#pragma once

#include <QString>
#include <QStringList>

class ArchiveView;

struct RowSelection {
  // Name cells of the selected rows, top to bottom, exactly as listed (blanks
  // and escapes kept: the tool matches them byte for byte). A row below a
  // selected folder row is left out: the folder's name already names it, so
  // each entry is named once however the rows were chosen (Ctrl+A included).
  QStringList names;
  int lastRow = -1;    // the lowest selected row in view order
  qint64 entries = 0;  // rows matched by the names, for the progress
};

RowSelection selectedRows(const ArchiveView &view);

// The names of `chosen` (as listed) that no other name of `chosen` covers; a
// name covers itself and everything below it ("docs/" and "docs" both
// cover "docs/readme.txt"). Order is kept; a name given twice is kept once.
QStringList uncoveredNames(const QStringList &chosen);
