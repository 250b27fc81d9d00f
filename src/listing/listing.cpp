#include "listing.h"

#include "totals.h"

#include <QStringView>
#include <cmath>

namespace listing {
namespace {

// The working fields that each attribute line overwrites in part.
struct Fields {
  QString name, permission, uid, gid, packed, size, ratio, method, crc, date, count;
};

// Cuts a line at single spaces and drops tokens that are blank after
// trimming, so runs of spaces (or a stray tab or CR) count as one separator.
void tokenize(QStringView line, std::vector<QStringView> &tokens) {
  tokens.clear();
  qsizetype start = 0;
  const qsizetype n = line.size();
  for (qsizetype i = 0; i <= n; ++i) {
    if (i == n || line[i] == u' ') {
      QStringView t = line.mid(start, i - start).trimmed();
      if (!t.isEmpty()) tokens.push_back(t);
      start = i + 1;
    }
  }
}

void readAttributes(const std::vector<QStringView> &t, Fields &f) {
  if (t.size() == 8) {  // summary: Total N files PACKED SIZE RATIO DATE TIME
    f.count = t[1].toString() + u' ' + t[2].toString();
    f.packed = t[3].toString();
    f.size = t[4].toString();
    f.ratio = t[5].toString();
    f.date = t[6].toString();
    return;
  }
  // Entry form; a short line overwrites only the fields it carries.
  const size_t n = t.size();
  if (n > 0) f.permission = t[0].toString();
  if (n > 1) {
    const qsizetype slash = t[1].indexOf(u'/');
    if (slash < 0) {
      f.uid = t[1].toString();
      f.gid.clear();
    } else {
      f.uid = t[1].left(slash).toString();
      f.gid = t[1].mid(slash + 1).toString();
    }
  }
  if (n > 2) f.packed = t[2].toString();
  if (n > 3) f.size = t[3].toString();
  if (n > 4) f.ratio = t[4].toString();
  if (n > 5) f.method = t[5].toString();
  if (n > 6) f.crc = t[6].toString();
  if (n > 7) f.date = t[7].toString();
}

}  // namespace

Listing parse(const QString &text, bool details) {
  Listing out;
  const QList<QStringView> lines = QStringView(text).split(u'\n');
  const qsizetype last = lines.size() - 1;  // L
  if (last >= 2 && lines[0].contains(QStringLiteral("error"), Qt::CaseInsensitive)) {
    out.failed = true;
    return out;
  }
  if (last < 2) return out;

  out.rows.reserve(size_t(last / 2));
  Fields f;
  std::vector<QStringView> tokens;
  for (qsizetype i = 2; i <= last; ++i) {
    if (i % 2 == 0) {
      f.name = lines[i].toString();
    } else {
      tokenize(lines[i], tokens);
      readAttributes(tokens, f);
      if (last - i > 2) {
        Row row;
        // The name line holds the name and nothing else, so it is taken
        // whole: blanks at either end belong to the name, and lha64 has
        // already escaped every control character in it.
        const QString &name = f.name;
        row.cells.reserve(details ? detailedColumns : plainColumns);
        row.cells << name << f.size << f.packed << f.ratio << f.method << f.crc << f.date;
        if (details) row.cells << f.permission << f.uid << f.gid;
        row.tooltip = name;
        out.rows.push_back(std::move(row));
      }
    }
    if (i == last - 1) {
      out.summarySeen = true;
      // The tool counts folders as files; the rows tell them apart.
      qsizetype folders = 0;
      for (const Row &row : out.rows) folders += row.cells.value(Name).endsWith(u'/') ? 1 : 0;
      // A summary without a count of its own leaves the count out.
      const QString count = f.count.isEmpty() ? QString() : entriesText(qsizetype(out.rows.size()) - folders, folders);
      out.statusText = totalsText(count, f.size, f.packed, f.ratio, f.date);
    }
  }
  return out;
}

double leadingNumber(QStringView text) {
  text = text.trimmed();
  qsizetype i = 0;
  const qsizetype n = text.size();
  if (i < n && (text[i] == u'+' || text[i] == u'-')) ++i;
  bool digits = false;
  while (i < n && text[i].isDigit() && text[i].unicode() < 128) {
    ++i;
    digits = true;
  }
  if (i < n && text[i] == u'.') {
    ++i;
    while (i < n && text[i].isDigit() && text[i].unicode() < 128) {
      ++i;
      digits = true;
    }
  }
  if (!digits) return 0.0;
  bool ok = false;
  const double v = text.left(i).toDouble(&ok);
  return ok && std::isfinite(v) ? v : 0.0;
}

bool compareCells(const QString &a, const QString &b, int column, int &result) {
  if (column != Size && column != Packed && column != Ratio) return false;
  const double x = leadingNumber(a), y = leadingNumber(b);
  result = x < y ? -1 : (x > y ? 1 : 0);
  return true;
}

}  // namespace listing
