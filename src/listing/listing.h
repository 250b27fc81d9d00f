// The listing parser: turns the text of `lha64 -vv ARCHIVE` into the rows of
// the archive list and the totals line of the status label. Pure: no widget,
// no process, so it is tested on recorded listings.
#pragma once

#include <QString>
#include <QStringList>
#include <vector>

namespace listing {

// Column numbers of a row, in heading order.
enum Column { Name, Size, Packed, Ratio, Method, Crc, Date, Permission, Uid, Gid };

inline constexpr int plainColumns = 7;
inline constexpr int detailedColumns = 10;

struct Row {
  // 7 cells (plain) or 10 (detailed). The Name cell is the name exactly as
  // lha64 lists it (blanks kept, control characters in its escaped form), so
  // it can be handed back to lha64 to name that entry; the others are tokens.
  QStringList cells;
  QString tooltip;  // the name, shown over the Name cell
};

struct Listing {
  std::vector<Row> rows;
  bool failed = false;       // the first line reports an error: keep status and title
  bool summarySeen = false;  // the second-to-last line was reached: set status and title
  QString statusText;        // count + "    Size: " + ... (valid when summarySeen)
};

// Parses the tool's whole output. `details` chooses 10 cells per row instead
// of 7. Never fails: malformed lines give rows with the fields they carry.
Listing parse(const QString &text, bool details);

// The number a cell text starts with, as the size, packed and ratio columns
// are sorted by: "40.0%" gives 40.0, "1000" gives 1000, "" or "abc" give 0.
double leadingNumber(QStringView text);

// The list's row comparison: for the Size, Packed and Ratio columns compares
// the leading numbers of the two texts, stores -1, 0 or 1 in `result` and
// returns true; for every other column returns false (text order applies).
bool compareCells(const QString &a, const QString &b, int column, int &result);

}  // namespace listing
