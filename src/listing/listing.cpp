#include "listing/listing.h"

#include "listing/totals.h"

#include <QDateTime>
#include <QStringView>
#include <cmath>

namespace listing {

Row rowOf(const records::Entry &e, bool details) {
  Row row;
  row.cells.reserve(details ? detailedColumns : plainColumns);
  const QString date = QDateTime::fromSecsSinceEpoch(e.mtime).toString(QStringLiteral("yyyy-MM-dd"));
  row.cells << e.name << QString::number(e.size) << QString::number(e.packed) << ratioText(e.packed, e.size) << e.method
            << QStringLiteral("%1").arg(e.crc, 4, 16, QLatin1Char('0')) << date;
  if (details) {
    row.cells << e.permissions << (e.uid ? QString::number(*e.uid) : QStringLiteral("-"))
              << (e.gid ? QString::number(*e.gid) : QStringLiteral("-"));
  }
  row.tooltip = e.name;
  row.entry = e;
  return row;
}

Listing fromRun(const records::Run &run, bool details) {
  Listing out;
  out.rows.reserve(run.entries.size());
  Totals totals;
  for (const records::Entry &e : run.entries) {
    out.rows.push_back(rowOf(e, details));
    totals.add(out.rows.back());
  }
  out.complete = run.damage.empty();
  out.statusText = totals.text();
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
