// The rows of the archive list and the totals line of the status label, made
// from the entry records of `lha64 --json -vv ARCHIVE` (records.h). Pure: no
// widget, no process, so it is tested on recorded output.
#pragma once

#include <QString>
#include <QStringList>
#include <vector>

#include "listing/records.h"

namespace listing {

// Column numbers of a row, in heading order.
enum Column { Name, Size, Packed, Ratio, Method, Crc, Date, Permission, Uid, Gid };

inline constexpr int plainColumns = 7;
inline constexpr int detailedColumns = 10;

struct Row {
  // 7 cells (plain) or 10 (detailed). The Name cell is the name exactly as
  // lha64 lists it (blanks kept, control characters in its escaped form), so
  // it can be handed back to lha64 to name that entry.
  QStringList cells;
  QString tooltip;  // the name, shown over the Name cell
  // The entry the row shows, as the tool listed it: what the window reads
  // names and sizes from (the cells are for display).
  records::Entry entry;
};

struct Listing {
  std::vector<Row> rows;
  bool complete = false;  // no damage cut the listing short
  QString statusText;     // count + "    Size: " + ... (empty without rows)
};

// The row of one entry: `details` chooses 10 cells instead of 7. Size and
// Packed in bytes, Ratio as the tool prints it, CRC in four hex digits, the
// date (local time) as YYYY-MM-DD, uid and gid as numbers or "-".
Row rowOf(const records::Entry &entry, bool details);

// The rows and totals of a run's entries.
Listing fromRun(const records::Run &run, bool details);

// The number a cell text starts with, as the size, packed and ratio columns
// are sorted by: "40.0%" gives 40.0, "1000" gives 1000, "" or "abc" give 0.
double leadingNumber(QStringView text);

// The list's row comparison: for the Size, Packed and Ratio columns compares
// the leading numbers of the two texts, stores -1, 0 or 1 in `result` and
// returns true; for every other column returns false (text order applies).
bool compareCells(const QString &a, const QString &b, int column, int &result);

}  // namespace listing
