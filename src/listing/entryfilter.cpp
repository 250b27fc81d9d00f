#include "listing/entryfilter.h"

#include "listing/listing.h"

#include <algorithm>

namespace listing {

NameFilter::NameFilter(const QString &text) : text_(text) {
  wildcards_ = text.contains(u'*') || text.contains(u'?');
  if (!wildcards_) {
    plain_ = QStringMatcher(text, Qt::CaseInsensitive);
    return;
  }
  // Everything but the two wildcards stands for itself; the search is
  // unanchored ("contains"), so leading and trailing stars change nothing
  // and are left out, and a run of stars is one.
  QString re;
  bool star = false;
  for (const QChar c : text) {
    if (c == u'*') {
      star = true;
      continue;
    }
    if (star && !re.isEmpty()) re += QStringLiteral(".*");
    star = false;
    re += c == u'?' ? QStringLiteral(".") : QRegularExpression::escape(QString(c));
  }
  pattern_ = QRegularExpression(
      re, QRegularExpression::CaseInsensitiveOption | QRegularExpression::DotMatchesEverythingOption);
  pattern_.optimize();
}

bool NameFilter::matches(const QString &name) const {
  if (text_.isEmpty()) return true;
  if (!wildcards_) return plain_.indexIn(QStringView(name)) >= 0;
  return pattern_.match(name).hasMatch();
}

}  // namespace listing

EntryFilter::EntryFilter(QObject *parent) : ArchiveSortProxy(parent) {}

void EntryFilter::setSourceModel(QAbstractItemModel *model) {
  if (sourceModel()) sourceModel()->disconnect(this);
  forgetRanks();
  // Any change of the rows or their cells may change their order. Connected
  // before the proxy connects its own handling of the same signals (which
  // may sort), so the ranks are gone by then.
  if (model) {
    auto forget = [this] { forgetRanks(); };
    connect(model, &QAbstractItemModel::modelAboutToBeReset, this, forget);
    connect(model, &QAbstractItemModel::rowsAboutToBeInserted, this, forget);
    connect(model, &QAbstractItemModel::rowsAboutToBeRemoved, this, forget);
    connect(model, &QAbstractItemModel::rowsAboutToBeMoved, this, forget);
    connect(model, &QAbstractItemModel::layoutAboutToBeChanged, this, forget);
    connect(model, &QAbstractItemModel::dataChanged, this, forget);
  }
  ArchiveSortProxy::setSourceModel(model);
}

void EntryFilter::setFilterText(const QString &text) {
  if (text == filter_.text()) return;
  filter_ = listing::NameFilter(text);
  // One new mapping of every row, announced as a layout change: Qt's own
  // filter update removes and inserts each run of rows that changed, which
  // costs a pass over the whole mapping per run and so grows with the square
  // of the rows when matches lie scattered through 100,000 of them.
  invalidate();
}

QString EntryFilter::shownText(qsizetype shown, qsizetype total) {
  return tr("%1 of %2 entries").arg(shown).arg(total);
}

QString EntryFilter::shownText() const { return shownText(rowCount(), sourceModel() ? sourceModel()->rowCount() : 0); }

void EntryFilter::rankRows(int column) const {
  const int rows = sourceModel()->rowCount();
  std::vector<int> order(static_cast<size_t>(rows));
  for (int r = 0; r < rows; ++r) order[size_t(r)] = r;
  const QModelIndex root;
  auto less = [&](int a, int b) {
    return ArchiveSortProxy::lessThan(sourceModel()->index(a, column, root), sourceModel()->index(b, column, root));
  };
  std::stable_sort(order.begin(), order.end(), less);
  rank_.assign(size_t(rows), 0);
  for (size_t i = 1; i < order.size(); ++i)
    rank_[size_t(order[i])] = less(order[i - 1], order[i]) ? int(i) : rank_[size_t(order[i - 1])];
  rankColumn_ = column;
}

bool EntryFilter::lessThan(const QModelIndex &left, const QModelIndex &right) const {
  if (rankColumn_ != left.column() || rank_.size() != size_t(sourceModel()->rowCount())) rankRows(left.column());
  return rank_[size_t(left.row())] < rank_[size_t(right.row())];
}

bool EntryFilter::filterAcceptsRow(int sourceRow, const QModelIndex &sourceParent) const {
  if (filter_.isEmpty()) return true;
  if (auto *m = qobject_cast<const ArchiveListModel *>(sourceModel()))
    return filter_.matches(m->cellText(sourceRow, listing::Name));
  return filter_.matches(sourceModel()->index(sourceRow, listing::Name, sourceParent).data().toString());
}
