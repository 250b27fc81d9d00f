#include "entryfilter.h"

#include "listing.h"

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

bool EntryFilter::filterAcceptsRow(int sourceRow, const QModelIndex &sourceParent) const {
  if (filter_.isEmpty()) return true;
  if (auto *m = qobject_cast<const ArchiveListModel *>(sourceModel()))
    return filter_.matches(m->cellText(sourceRow, listing::Name));
  return filter_.matches(sourceModel()->index(sourceRow, listing::Name, sourceParent).data().toString());
}
