#include "app/findandpreview.h"

#include <QAction>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QScreen>
#include <QTimer>

#include "app/archiveview.h"
#include "app/findbar.h"
#include "app/previewwindow.h"
#include "listing/entryfilter.h"
#include "listing/listing.h"

FindAndPreview::FindAndPreview(QWidget *window, ArchiveView *list, QLabel *status, QWidget *barParent, QMenu *editMenu,
                               QAction *afterInEdit, QMenu *fileMenu, QAction *afterInFile, Hooks hooks)
    : QObject(window),
      window_(window),
      list_(list),
      status_(status),
      bar_(new FindBar(barParent)),
      preview_(new PreviewWindow(window)),
      hooks_(std::move(hooks)) {
  setObjectName(QStringLiteral("findAndPreview"));
  auto place = [](QMenu *menu, QAction *after, QAction *a) {
    const QList<QAction *> items = menu->actions();
    const qsizetype at = items.indexOf(after);
    if (at < 0 || at + 1 >= items.size()) menu->addAction(a);
    else menu->insertAction(items[at + 1], a);
  };
  find_ = new QAction(tr("&Find\u2026"), window);
  find_->setObjectName(QStringLiteral("EditFind"));
  find_->setShortcut(QKeySequence(QKeySequence::Find));
  place(editMenu, afterInEdit, find_);
  previewAction_ = new QAction(tr("Pre&view"), window);
  previewAction_->setObjectName(QStringLiteral("FilePreview"));
  // Space in the list only: in a text field it is typed, and on a focused
  // button it presses the button.
  previewAction_->setShortcut(QKeySequence(Qt::Key_Space));
  previewAction_->setShortcutContext(Qt::WidgetShortcut);
  list_->addAction(previewAction_);
  place(fileMenu, afterInFile, previewAction_);

  connect(find_, &QAction::triggered, this, &FindAndPreview::openFind);
  connect(previewAction_, &QAction::triggered, this, &FindAndPreview::togglePreview);
  connect(bar_, &FindBar::textEdited, this, &FindAndPreview::filterChanged);
  connect(bar_, &FindBar::dismissed, this, [this] {
    list_->setFocus();
    emit findBarToggled();
  });
  connect(bar_, &FindBar::toList, this, [this] {
    list_->setFocus();
    selectCurrentIfNone();
  });
  connect(preview_, &PreviewWindow::closeRequested, this, &FindAndPreview::closePreview);

  // Rows that change under a filter (a new listing, a delete) change the
  // count; the window's own status text for them comes first, so the count
  // follows it.
  QAbstractItemModel *rows = list_->model();
  connect(rows, &QAbstractItemModel::modelReset, this, &FindAndPreview::rowsChanged);
  connect(rows, &QAbstractItemModel::layoutChanged, this, &FindAndPreview::rowsChanged);
  connect(rows, &QAbstractItemModel::rowsRemoved, this, &FindAndPreview::rowsChanged);
  connect(rows, &QAbstractItemModel::rowsInserted, this, &FindAndPreview::rowsChanged);
  connect(list_->selectionModel(), &QItemSelectionModel::currentRowChanged, this, [this] {
    if (isPreviewOpen()) previewCurrent();
  });
  connect(list_->selectionModel(), &QItemSelectionModel::selectionChanged, this, &FindAndPreview::updateActions);
  list_->installEventFilter(this);
  updateActions();
}

bool FindAndPreview::isFiltering() const { return list_->proxy()->isFiltering(); }
bool FindAndPreview::isPreviewOpen() const { return preview_->isVisible(); }

void FindAndPreview::updateActions() {
  const bool open = !hooks_.archive().isEmpty();
  find_->setEnabled(open);
  previewAction_->setEnabled(open && !hooks_.busy() && list_->selectedRowCount() == 1);
}

void FindAndPreview::archiveChanged() {
  const QString now = hooks_.archive();
  if (now == archiveShown_) return;
  archiveShown_ = now;
  closePreview();
  if (bar_->isVisible() || isFiltering()) bar_->dismiss();
  updateActions();
}

bool FindAndPreview::escape() {
  if (isPreviewOpen()) {
    closePreview();
    return true;
  }
  if (bar_->isVisible()) {
    bar_->dismiss();
    return true;
  }
  return false;
}

void FindAndPreview::openFind() {
  if (!find_->isEnabled()) return;
  const bool wasHidden = bar_->isHidden();
  bar_->open();
  if (wasHidden) emit findBarToggled();
}

void FindAndPreview::filterChanged(const QString &text) {
  list_->proxy()->setFilterText(text);
  showStatus();
  // The first match is where the keyboard continues from.
  if (list_->rowCount() > 0 && !list_->currentIndex().isValid()) {
    list_->selectionModel()->setCurrentIndex(list_->proxy()->index(0, 0), QItemSelectionModel::NoUpdate);
  }
  updateActions();
}

void FindAndPreview::rowsChanged() {
  archiveChanged();
  if (!isFiltering() || statusQueued_) return;
  statusQueued_ = true;
  QTimer::singleShot(0, this, [this] {
    statusQueued_ = false;
    if (isFiltering()) showStatus();
  });
}

void FindAndPreview::showStatus() {
  // The totals of an empty list are the window's to word: its text stays.
  const QString text = isFiltering() ? list_->proxy()->shownText() : hooks_.totals();
  if (!text.isEmpty()) status_->setText(text);
}

void FindAndPreview::selectCurrentIfNone() {
  if (list_->rowCount() == 0 || list_->selectedRowCount() > 0) return;
  // The row the keyboard is on (the first match after typing), else the first.
  const QModelIndex current = list_->currentIndex();
  list_->setSelectedRow(current.isValid() ? current.row() : 0);
}

void FindAndPreview::togglePreview() {
  if (isPreviewOpen()) {
    closePreview();
    return;
  }
  if (!previewAction_->isEnabled()) return;
  previewCurrent();
  if (preview_->entryName().isEmpty()) return;
  // The first time: right of the window when the screen has room for it
  // there, else over the window's right part, leaving the names in view.
  if (!preview_->property("placed").toBool()) {
    const QRect w = window_->frameGeometry();
    const QRect screen = window_->screen() ? window_->screen()->availableGeometry() : QRect();
    const int beside = w.right() + 8;
    const bool fits = screen.isValid() && beside + preview_->width() <= screen.right();
    preview_->move(fits ? beside : w.x() + w.width() / 3, w.y() + 40);
    preview_->setProperty("placed", true);
  }
  preview_->show();
  preview_->raise();
}

void FindAndPreview::closePreview() {
  const bool wasOpen = preview_->isVisible();
  preview_->hide();
  preview_->clear();
  if (wasOpen) {
    window_->activateWindow();
    list_->setFocus();
  }
}

void FindAndPreview::previewCurrent() {
  int row = list_->currentIndex().isValid() ? list_->currentIndex().row() : -1;
  if (!list_->rowSelectedAt(row)) row = list_->selectedRowIndex();
  if (row < 0 || hooks_.archive().isEmpty()) return;
  PreviewWindow::Entry entry;
  entry.name = list_->cellTextAt(row, listing::Name);
  entry.size = list_->cellTextAt(row, listing::Size).trimmed().toLongLong();
  entry.method = list_->cellTextAt(row, listing::Method).trimmed();
  if (entry.name == preview_->entryName() && isPreviewOpen()) return;
  if (hooks_.busy()) return;
  preview_->showEntry(hooks_.tool(), hooks_.archive(), entry);
}

bool FindAndPreview::eventFilter(QObject *watched, QEvent *event) {
  // Escape in the list, when no job took it (Stop is enabled only while one
  // runs, and its key then comes first); Space.
  if (watched == list_ && event->type() == QEvent::KeyPress) {
    auto *key = static_cast<QKeyEvent *>(event);
    const bool plain = (key->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
    if (plain && key->key() == Qt::Key_Escape && escape()) return true;
    // Space that reached the list itself (the preview window had become the
    // active one, so the shortcut was not the list's).
    if (plain && key->key() == Qt::Key_Space) {
      selectCurrentIfNone();
      if (isPreviewOpen() || previewAction_->isEnabled()) {
        togglePreview();
        return true;
      }
    }
  }
  return QObject::eventFilter(watched, event);
}
