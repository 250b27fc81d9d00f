// The totals line of the status label, in one place: from the fields of the
// tool's summary line when the archive is listed, and from the rows left in
// the list when entries are removed without listing the archive again. Both
// give the same text for the same archive.
#pragma once

#include <QString>
#include <QtGlobal>

namespace listing {

struct Row;

// The text the status label shows: "N files    Size: S  Packed: P   R%
//   Modified: DATE", each field as the tool's summary line spells it.
QString totalsText(const QString &count, const QString &size, const QString &packed, const QString &ratio,
                   const QString &date);

// How many files and folders the rows hold: "33 files, 3 folders" ("1 file",
// and no folders part when there are none).
QString entriesText(qsizetype files, qsizetype folders);

// What the tool's summary would say of these rows, the count split into
// files and folders.
struct Totals {
  qsizetype count = 0;
  qsizetype folders = 0;  // of count: rows whose name ends with "/"
  quint64 size = 0;
  quint64 packed = 0;
  QString newestDate;  // the latest Date cell ("YYYY-MM-DD" sorts as text)

  void add(const Row &row);
  // Empty when there are no rows: the tool then dates the archive file
  // itself, which only a new listing can tell.
  QString text() const;
};

// Packed as a share of size in tenths of a percent, rounded half up, as the
// tool prints it: "40.0%"; "0.0%" for an empty size.
QString ratioText(quint64 packed, quint64 size);

}  // namespace listing
