// The rows of the archive list as a table model: the cell texts exactly as the
// listing parser made them plus the numeric sort keys of the Size, Packed and
// Ratio columns, computed once when the rows arrive. A QSortFilterProxyModel
// sorting by SortKeyRole then orders 100,000 rows without parsing a text per
// comparison.
#pragma once

#include <QAbstractTableModel>
#include <QStringList>
#include <vector>

#include "listing/listing.h"
#include "listing/totals.h"

#include <QSortFilterProxyModel>

class ArchiveListModel : public QAbstractTableModel {
  Q_OBJECT
public:
  // Numbers for the size columns, the cell text for the others.
  static constexpr int SortKeyRole = Qt::UserRole + 1;

  explicit ArchiveListModel(QObject *parent = nullptr);

  // Replaces every row (one model reset).
  void setRows(std::vector<listing::Row> rows);
  void clear();

  // Removes one row for each name given (a name given twice removes two rows
  // of that name, first to last), as the tool reports the entries it
  // deleted. Changes nothing and returns false when a name has no row left:
  // the list no longer matches the archive, and only a new listing can tell.
  bool removeNames(const QStringList &names);

  // The totals of the rows, as the tool's summary line would give them.
  listing::Totals totals() const;

  // Plain (7 columns) or detailed (10). The rows keep their cells: columns a
  // row does not have show empty, as after switching to the detailed view.
  void setDetails(bool details);
  bool details() const { return columns_ == listing::detailedColumns; }

  // The headings of a layout, from column 0.
  static QStringList headings(bool details);

  QString cellText(int row, int column) const;
  // The entry of a row (a row of this model, not of a sorting view); null
  // for a row that is not there.
  const records::Entry *entryAt(int row) const;

  // The list's order of two rows by one column: by number for Size, Packed
  // and Ratio, by text (case-sensitive) for the others. Reads the stored
  // cells directly, so sorting 100,000 rows makes no QVariant.
  bool lessThan(int row1, int row2, int column) const;

  int rowCount(const QModelIndex &parent = {}) const override;
  int columnCount(const QModelIndex &parent = {}) const override;
  QVariant data(const QModelIndex &index, int role) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
  Qt::ItemFlags flags(const QModelIndex &index) const override;

private:
  struct Entry {
    listing::Row row;
    double keys[3];  // Size, Packed, Ratio
  };
  std::vector<Entry> entries_;
  int columns_ = listing::plainColumns;
};

// The list's sorting proxy: orders rows with ArchiveListModel::lessThan when
// its source is one, and by SortKeyRole otherwise.
class ArchiveSortProxy : public QSortFilterProxyModel {
  Q_OBJECT
public:
  explicit ArchiveSortProxy(QObject *parent = nullptr);

protected:
  bool lessThan(const QModelIndex &left, const QModelIndex &right) const override;
};
