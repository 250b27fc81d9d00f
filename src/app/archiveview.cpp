#include "app/archiveview.h"

#include <algorithm>

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QSortFilterProxyModel>
#include <QStyledItemDelegate>
#include <QToolTip>

#include "listing/archivelistmodel.h"
#include "listing/entryfilter.h"
#include "platform/qtdialogs.h"

namespace {

// Gives each row the height of rowHeightForFont.
class RowHeightDelegate : public QStyledItemDelegate {
public:
  explicit RowHeightDelegate(ArchiveView *view) : QStyledItemDelegate(view), view_(view) {}
  QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override {
    QSize size = QStyledItemDelegate::sizeHint(option, index);
    size.setHeight(std::max(size.height(), view_->rowHeightForFont()));
    return size;
  }

private:
  ArchiveView *view_;
};

}  // namespace

ArchiveView::ArchiveView(ArchiveListModel *model, QWidget *parent)
    : QTreeView(parent), model_(model), proxy_(new EntryFilter(this)) {
  proxy_->setSourceModel(model_);
  proxy_->setSortRole(ArchiveListModel::SortKeyRole);
  proxy_->setDynamicSortFilter(false);
  setModel(proxy_);

  setRootIsDecorated(false);
  setItemsExpandable(false);
  setUniformRowHeights(true);
  setItemDelegate(new RowHeightDelegate(this));
  setAllColumnsShowFocus(true);
  setSelectionMode(QAbstractItemView::ExtendedSelection);
  setSelectionBehavior(QAbstractItemView::SelectRows);
  setEditTriggers(QAbstractItemView::NoEditTriggers);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  setDragEnabled(true);
  setAcceptDrops(true);
  setDragDropMode(QAbstractItemView::DragDrop);
  setDropIndicatorShown(false);

  // Long names lose their middle, not their end: the extension stays visible.
  setTextElideMode(Qt::ElideMiddle);
  setAccessibleName(tr("Archive entries"));

  header()->setStretchLastSection(false);
  header()->setSectionsMovable(false);
  header()->setSectionResizeMode(QHeaderView::Interactive);
  // No sort column at first: set the indicator before enabling sorting, or
  // the view sorts by column 0 at once.
  header()->setSortIndicator(-1, Qt::AscendingOrder);
  setSortingEnabled(true);
  connect(header(), &QHeaderView::sectionResized, this, &ArchiveView::sectionResizedByUser);
}

int ArchiveView::rowCount() const { return proxy_->rowCount(); }

QString ArchiveView::cellTextAt(int row, int column) const {
  const QModelIndex i = proxy_->index(row, column);
  return i.isValid() ? i.data(Qt::DisplayRole).toString() : QString();
}

const records::Entry *ArchiveView::entryAt(int row) const {
  const QModelIndex i = proxy_->index(row, 0);
  return i.isValid() ? model_->entryAt(proxy_->mapToSource(i).row()) : nullptr;
}

QString ArchiveView::nameAt(int row) const {
  const records::Entry *e = entryAt(row);
  return e ? e->name : QString();
}

bool ArchiveView::rowSelectedAt(int row) const {
  if (row < 0 || row >= rowCount()) return false;
  return selectionModel()->isRowSelected(row, QModelIndex());
}

QList<int> ArchiveView::selectedRowIndexes() const {
  QList<int> rows;
  for (const QItemSelectionRange &range : selectionModel()->selection())
    for (int r = range.top(); r <= range.bottom(); ++r) rows << r;
  std::sort(rows.begin(), rows.end());
  rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
  return rows;
}

// From the selection's ranges, as selectedRowIndexes: QItemSelectionModel's own
// selectedRows() costs tens of milliseconds on a thousand-range selection.
int ArchiveView::selectedRowCount() const { return int(selectedRowIndexes().size()); }

int ArchiveView::selectedRowIndex() const {
  const int n = rowCount();
  for (int r = 0; r < n; ++r)
    if (selectionModel()->isRowSelected(r, QModelIndex())) return r;
  return -1;
}

void ArchiveView::setSelectedRow(int row) {
  selectionModel()->clearSelection();
  if (row < 0 || row >= rowCount()) return;
  const QModelIndex i = proxy_->index(row, 0);
  selectionModel()->select(i, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
  selectionModel()->setCurrentIndex(i, QItemSelectionModel::NoUpdate);
  scrollTo(i);
}

int ArchiveView::rowFromXY(int x, int y) const {
  const QModelIndex i = indexAt(QPoint(x, y));
  return i.isValid() ? i.row() : -1;
}

void ArchiveView::setColumnPercentages(const QList<double> &percent) {
  percent_ = percent;
  applyPercentages();
}

void ArchiveView::applyPercentages() {
  const int width = viewport()->width();
  if (width <= 0) return;
  applying_ = true;
  for (int c = 0; c < percent_.size() && c < header()->count(); ++c)
    header()->resizeSection(c, qMax(20, int(width * percent_[c] / 100.0)));
  applying_ = false;
}

void ArchiveView::sectionResizedByUser(int logical, int, int newSize) {
  if (applying_ || logical < 0 || logical >= percent_.size()) return;
  const int width = viewport()->width();
  if (width > 0) percent_[logical] = 100.0 * newSize / width;
}

void ArchiveView::resizeEvent(QResizeEvent *event) {
  QTreeView::resizeEvent(event);
  applyPercentages();
}

QString ArchiveView::wrappedToolTip(const QModelIndex &index) const {
  const QString text = index.data(Qt::ToolTipRole).toString();
  if (text.isEmpty()) return {};
  // Rich text, which a tooltip wraps to a readable width; the name itself is
  // escaped, so it is never read as markup.
  return QStringLiteral("<p style=\"white-space:pre-wrap\">") + dialogs::breakable(text).toHtmlEscaped() +
         QStringLiteral("</p>");
}

int ArchiveView::rowHeightForFont() const {
  const QFontMetrics fm(font());
  // A sample of Latin, kana and kanji: the fallback fonts' heights count.
  const int text = fm.boundingRect(QStringLiteral("\u00C5gjy\u3042\u6F22\u5B57")).height();
  return std::max(fm.height(), text) + 4;
}

bool ArchiveView::viewportEvent(QEvent *event) {
  if (event->type() == QEvent::ToolTip) {
    auto *help = static_cast<QHelpEvent *>(event);
    const QModelIndex index = indexAt(help->pos());
    const QString tip = index.isValid() ? wrappedToolTip(index) : QString();
    if (tip.isEmpty()) QToolTip::hideText();
    else QToolTip::showText(help->globalPos(), tip, viewport(), visualRect(index));
    return true;
  }
  return QTreeView::viewportEvent(event);
}

void ArchiveView::changeEvent(QEvent *event) {
  QTreeView::changeEvent(event);
  // Uniform rows keep the height measured first: measure again for a new font.
  if (event->type() == QEvent::FontChange) scheduleDelayedItemsLayout();
}

void ArchiveView::mousePressEvent(QMouseEvent *event) {
  const QPoint p = event->position().toPoint();
  emit pressedAt(p.x(), p.y());
  QTreeView::mousePressEvent(event);
}

void ArchiveView::keyPressEvent(QKeyEvent *event) {
  const int key = event->key();
  const bool plain = (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
  if (plain && (key == Qt::Key_Return || key == Qt::Key_Enter)) {
    // The current row when it is selected, else the first selected one.
    int row = currentIndex().isValid() ? currentIndex().row() : -1;
    if (!rowSelectedAt(row)) row = selectedRowIndex();
    if (row >= 0) emit openKeyPressed(row);
    event->accept();
    return;
  }
  if (plain && key == Qt::Key_Delete) {
    emit deleteKeyPressed();
    event->accept();
    return;
  }
  QTreeView::keyPressEvent(event);
}

void ArchiveView::startDrag(Qt::DropActions) {
  // The window makes the drag itself (it extracts the entry first).
  emit dragRequested(currentIndex().row());
}

void ArchiveView::dragEnterEvent(QDragEnterEvent *event) {
  // Anything from elsewhere (the handler takes the files it carries); a drag
  // that starts in this list is a drag out, never a drop.
  if (event->source() != this) {
    event->setDropAction(Qt::CopyAction);
    event->accept();
  } else {
    event->ignore();
  }
}

void ArchiveView::dragMoveEvent(QDragMoveEvent *event) {
  if (event->source() != this) {
    event->setDropAction(Qt::CopyAction);
    event->accept();
  } else {
    event->ignore();
  }
}

void ArchiveView::dropEvent(QDropEvent *event) {
  if (event->source() == this) {
    event->ignore();
    return;
  }
  event->setDropAction(Qt::CopyAction);
  event->accept();
  emit dropped(event->mimeData());
}
