/*
 * Builds the status label's totals text: Totals gathers the count, folders, sizes and newest date
 * row by row through add(), and text() formats them with entriesText, ratioText and totalsText,
 * the same pieces that format the fields of the tool's own summary line.
 */
#include "listing/totals.h"

#include "listing/listing.h"

namespace listing {

QString totalsText(const QString &count, const QString &size, const QString &packed, const QString &ratio,
                   const QString &date) {
  // Each field is trimmed, so padded summary fields give the same spacing as numbers built here.
  return count.trimmed() + QStringLiteral("    Size: ") + size.trimmed() + QStringLiteral("  Packed: ") +
         packed.trimmed() + QStringLiteral("   ") + ratio.trimmed() + QStringLiteral("    Modified: ") + date.trimmed();
}

QString ratioText(quint64 packed, quint64 size) {
  if (size == 0) return QStringLiteral("0.0%");
  // long double keeps 64-bit sizes exact enough for the tenths the tool prints.
  const auto tenths = static_cast<unsigned long long>(
      static_cast<long double>(packed) * 1000.0L / static_cast<long double>(size) + 0.5L);
  // For example, packed 1 and size 3 give 1000/3 + 0.5, which is 333 tenths, printed as "33.3%".
  return QStringLiteral("%1.%2%").arg(tenths / 10).arg(tenths % 10);
}

QString entriesText(qsizetype files, qsizetype folders) {
  QString text = QString::number(files) + (files == 1 ? QStringLiteral(" file") : QStringLiteral(" files"));
  if (folders > 0)
    text += QStringLiteral(", ") + QString::number(folders) +
            (folders == 1 ? QStringLiteral(" folder") : QStringLiteral(" folders"));
  return text;
}

void Totals::add(const Row &row) {
  ++count;
  if (!row.cells.isEmpty() && row.cells[Name].endsWith(u'/')) ++folders;
  // A missing or non-numeric cell adds 0, since toULongLong returns 0 when it fails.
  if (row.cells.size() > Size) size += row.cells[Size].toULongLong();
  if (row.cells.size() > Packed) packed += row.cells[Packed].toULongLong();
  if (row.cells.size() > Date && row.cells[Date] > newestDate) newestDate = row.cells[Date];
}

QString Totals::text() const {
  if (count == 0) return {};
  return totalsText(entriesText(count - folders, folders), QString::number(size), QString::number(packed),
                    ratioText(packed, size), newestDate);
}

}  // namespace listing
