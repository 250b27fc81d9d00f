// The list's filter: the rows whose names contain a text typed by the user,
// ignoring case, where "*" stands for any run of characters (none included)
// and "?" for exactly one. The filter lives in the list's sorting proxy, so
// typing a letter re-maps the rows the proxy shows and never rebuilds or
// copies the rows themselves.
#pragma once

#include <QRegularExpression>
#include <QString>
#include <QStringMatcher>

#include <vector>

#include "listing/archivelistmodel.h"

namespace listing {

// Whether a name matches a filter text. An empty text matches every name.
class NameFilter {
public:
  explicit NameFilter(const QString &text = {});

  const QString &text() const { return text_; }
  bool isEmpty() const { return text_.isEmpty(); }
  bool matches(const QString &name) const;

private:
  QString text_;
  bool wildcards_ = false;
  QStringMatcher plain_;        // a text without wildcards: a plain search
  QRegularExpression pattern_;  // a text with them, unanchored
};

}  // namespace listing

// The list's proxy: sorts as ArchiveSortProxy does and shows only the rows
// whose Name cell matches the filter text.
//
// Each change of the text maps the rows anew, and the proxy sorts the rows
// it shows each time. So that a keystroke does not compare 100,000 names
// again, the order of every row by the sort column is worked out once (when
// the sort or the rows change) as a rank per row, and the proxy then sorts
// by comparing ranks.
class EntryFilter : public ArchiveSortProxy {
  Q_OBJECT
public:
  explicit EntryFilter(QObject *parent = nullptr);
  void setSourceModel(QAbstractItemModel *model) override;

  // Shows the rows matching `text` (every row for an empty text). The rows
  // shown keep their order and their selection.
  void setFilterText(const QString &text);
  QString filterText() const { return filter_.text(); }
  bool isFiltering() const { return !filter_.isEmpty(); }

  // The status line while a filter is set: "N of M entries".
  static QString shownText(qsizetype shown, qsizetype total);
  // That text for this proxy's rows and its source's.
  QString shownText() const;

protected:
  bool filterAcceptsRow(int sourceRow, const QModelIndex &sourceParent) const override;
  bool lessThan(const QModelIndex &left, const QModelIndex &right) const override;

private:
  void forgetRanks() const { rankColumn_ = -1; }
  void rankRows(int column) const;

  listing::NameFilter filter_;
  // rank_[source row]: the row's place in the order by rankColumn_, rows
  // that compare equal sharing one (so ties keep the order they had).
  mutable std::vector<int> rank_;
  mutable int rankColumn_ = -1;
};
