#include "listing/archivelistmodel.h"

#include <QHash>

ArchiveListModel::ArchiveListModel(QObject *parent) : QAbstractTableModel(parent) {}

void ArchiveListModel::setRows(std::vector<listing::Row> rows) {
  beginResetModel();
  entries_.clear();
  entries_.reserve(rows.size());
  for (listing::Row &r : rows) {
    Entry e{std::move(r), {0, 0, 0}};
    for (int k = 0; k < 3; ++k) {
      const int col = listing::Size + k;
      e.keys[k] = col < e.row.cells.size() ? listing::leadingNumber(e.row.cells[col]) : 0.0;
    }
    entries_.push_back(std::move(e));
  }
  endResetModel();
}

void ArchiveListModel::clear() { setRows({}); }

bool ArchiveListModel::removeNames(const QStringList &names) {
  QHash<QString, int> wanted;
  for (const QString &n : names) ++wanted[n];
  std::vector<bool> doomed(entries_.size(), false);
  qsizetype left = names.size();
  for (size_t i = 0; i < entries_.size() && left > 0; ++i) {
    auto it = wanted.find(entries_[i].row.entry.name);
    if (it == wanted.end() || *it == 0) continue;
    --*it;
    --left;
    doomed[i] = true;
  }
  if (left > 0) return false;

  // Contiguous runs, last first so the earlier row numbers stay valid. Each
  // run costs the view and its sorting proxy a pass over the rows, so many
  // scattered runs are cheaper as one reset.
  std::vector<std::pair<int, int>> runs;  // first, last
  for (int i = int(entries_.size()) - 1; i >= 0; --i) {
    if (!doomed[size_t(i)]) continue;
    if (!runs.empty() && runs.back().first == i + 1) runs.back().first = i;
    else runs.emplace_back(i, i);
  }
  constexpr size_t kMostRuns = 16;
  if (runs.size() <= kMostRuns) {
    // Few runs: removed one by one, so the view keeps its place.
    for (const auto &[first, last] : runs) {
      beginRemoveRows({}, first, last);
      entries_.erase(entries_.begin() + first, entries_.begin() + last + 1);
      endRemoveRows();
    }
    return true;
  }
  beginResetModel();
  std::vector<Entry> remaining;
  remaining.reserve(entries_.size() - size_t(names.size()));
  for (size_t i = 0; i < entries_.size(); ++i)
    if (!doomed[i]) remaining.push_back(std::move(entries_[i]));
  entries_ = std::move(remaining);
  endResetModel();
  return true;
}

listing::Totals ArchiveListModel::totals() const {
  listing::Totals t;
  for (const Entry &e : entries_) t.add(e.row);
  return t;
}

void ArchiveListModel::setDetails(bool details) {
  const int wanted = details ? listing::detailedColumns : listing::plainColumns;
  if (wanted == columns_) return;
  if (wanted > columns_) {
    beginInsertColumns({}, columns_, wanted - 1);
    columns_ = wanted;
    endInsertColumns();
  } else {
    beginRemoveColumns({}, wanted, columns_ - 1);
    columns_ = wanted;
    endRemoveColumns();
  }
}

QStringList ArchiveListModel::headings(bool details) {
  QStringList h{tr("Name"), tr("Size"), tr("Packed"), tr("Ratio"), tr("Method"), tr("CRC"), tr("Date")};
  if (details) h << tr("Permission") << tr("UID") << tr("GID");
  return h;
}

QString ArchiveListModel::cellText(int row, int column) const {
  if (row < 0 || size_t(row) >= entries_.size()) return {};
  const QStringList &cells = entries_[size_t(row)].row.cells;
  return column >= 0 && column < cells.size() ? cells[column] : QString();
}

int ArchiveListModel::rowCount(const QModelIndex &parent) const { return parent.isValid() ? 0 : int(entries_.size()); }

int ArchiveListModel::columnCount(const QModelIndex &parent) const { return parent.isValid() ? 0 : columns_; }

QVariant ArchiveListModel::data(const QModelIndex &index, int role) const {
  if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid)) return {};
  const Entry &e = entries_[size_t(index.row())];
  const int col = index.column();
  switch (role) {
    case Qt::DisplayRole: return col < e.row.cells.size() ? e.row.cells[col] : QString();
    case Qt::ToolTipRole: return col == listing::Name ? QVariant(e.row.tooltip) : QVariant();
    case Qt::TextAlignmentRole:
      if (col >= listing::Size && col <= listing::Ratio) return QVariant::fromValue(Qt::AlignRight | Qt::AlignVCenter);
      return {};
    case SortKeyRole:
      if (col >= listing::Size && col <= listing::Ratio) return e.keys[col - listing::Size];
      return col < e.row.cells.size() ? e.row.cells[col] : QString();
    default: return {};
  }
}

QVariant ArchiveListModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (orientation != Qt::Horizontal) return {};
  // The headings of the number columns sit over their right-aligned numbers.
  if (role == Qt::TextAlignmentRole)
    return QVariant::fromValue(
        (section >= listing::Size && section <= listing::Ratio ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter);
  if (role != Qt::DisplayRole) return {};
  const QStringList h = headings(details());
  return section >= 0 && section < h.size() ? QVariant(h[section]) : QVariant();
}

Qt::ItemFlags ArchiveListModel::flags(const QModelIndex &index) const {
  if (!index.isValid()) return Qt::NoItemFlags;
  return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsDragEnabled;
}

bool ArchiveListModel::lessThan(int row1, int row2, int column) const {
  const Entry &a = entries_[size_t(row1)];
  const Entry &b = entries_[size_t(row2)];
  if (column >= listing::Size && column <= listing::Ratio)
    return a.keys[column - listing::Size] < b.keys[column - listing::Size];
  static const QString empty;
  const QString &x = column < a.row.cells.size() ? a.row.cells[column] : empty;
  const QString &y = column < b.row.cells.size() ? b.row.cells[column] : empty;
  return QString::compare(x, y, Qt::CaseSensitive) < 0;
}

ArchiveSortProxy::ArchiveSortProxy(QObject *parent) : QSortFilterProxyModel(parent) {
  setSortRole(ArchiveListModel::SortKeyRole);
}

bool ArchiveSortProxy::lessThan(const QModelIndex &left, const QModelIndex &right) const {
  if (auto *m = qobject_cast<const ArchiveListModel *>(sourceModel()))
    return m->lessThan(left.row(), right.row(), left.column());
  return QSortFilterProxyModel::lessThan(left, right);
}

const records::Entry *ArchiveListModel::entryAt(int row) const {
  return row >= 0 && size_t(row) < entries_.size() ? &entries_[size_t(row)].row.entry : nullptr;
}
