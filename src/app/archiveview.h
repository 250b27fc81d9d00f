// The archive list lbViewer: a QTreeView over the rows of ArchiveListModel,
// sorted through a proxy by the numeric keys of the size columns and
// filtered by it while the user searches. It offers the few list operations
// the handlers use, in view order (the order the user sees after sorting and
// filtering), and reports presses, row drags and file drops to the window
// instead of acting on them itself.
#pragma once

#include <QList>
#include <QTreeView>

#include <QMimeData>

#include "listing/entryfilter.h"

class ArchiveListModel;
namespace records {
struct Entry;
}

class ArchiveView : public QTreeView {
  Q_OBJECT
public:
  ArchiveView(ArchiveListModel *model, QWidget *parent = nullptr);

  ArchiveListModel *sourceModel() const { return model_; }
  // The entry shown in `row` of the view (as sorted and filtered); null
  // when there is no such row.
  const records::Entry *entryAt(int row) const;
  // Its name exactly as the tool listed it; empty when there is no such row.
  QString nameAt(int row) const;
  // Sorts the rows and, while a filter text is set, shows the matching ones
  // only: every row index of this view counts the rows shown.
  EntryFilter *proxy() const { return proxy_; }

  // Rows in view order; -1 where a row index is asked for and there is none.
  int rowCount() const;
  int lastRowIndex() const { return rowCount() - 1; }
  QString cellTextAt(int row, int column) const;
  bool rowSelectedAt(int row) const;
  int selectedRowCount() const;
  // The selected rows, top to bottom; read from the selection's ranges, so a
  // selection of thousands of rows costs no more than walking it once.
  QList<int> selectedRowIndexes() const;
  int selectedRowIndex() const;       // the first selected row, or -1
  void setSelectedRow(int row);       // selects only this row (-1: none)
  int rowFromXY(int x, int y) const;  // viewport coordinates

  // The tooltip shown for a cell: its text, with a line break allowed
  // anywhere in a long name so that it wraps instead of running off the
  // screen; empty for a cell without one.
  QString wrappedToolTip(const QModelIndex &index) const;
  // The height every row gets: enough for the tallest script the font falls
  // back to (Japanese glyphs are taller than Latin ones in most fonts).
  int rowHeightForFont() const;

  // Column widths as percentages of the list's width, in column order. They
  // are applied now and again whenever the list is resized; a column the
  // user drags keeps its new share.
  void setColumnPercentages(const QList<double> &percent);
  QList<double> columnPercentages() const { return percent_; }

signals:
  // Each is emitted before the list's own handling.
  void pressedAt(int x, int y);         // a mouse press, viewport coordinates
  void dragRequested(int row);          // replaces Qt's drag: the window makes it
  void dropped(const QMimeData *data);  // files dropped from elsewhere
  // Keyboard forms of the list's gestures: Return or Enter opens the current
  // entry as a double-click would, Delete asks to delete the selection.
  void openKeyPressed(int row);
  void deleteKeyPressed();

protected:
  void mousePressEvent(QMouseEvent *event) override;
  void keyPressEvent(QKeyEvent *event) override;
  void startDrag(Qt::DropActions supportedActions) override;
  void dragEnterEvent(QDragEnterEvent *event) override;
  void dragMoveEvent(QDragMoveEvent *event) override;
  void dropEvent(QDropEvent *event) override;
  void resizeEvent(QResizeEvent *event) override;
  bool viewportEvent(QEvent *event) override;
  void changeEvent(QEvent *event) override;

private:
  void applyPercentages();
  void sectionResizedByUser(int logical, int oldSize, int newSize);

  ArchiveListModel *model_;
  EntryFilter *proxy_;
  QList<double> percent_;
  bool applying_ = false;
};
