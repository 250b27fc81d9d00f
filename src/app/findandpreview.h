// Finding and looking in the list: Edit > Find (Ctrl+F) shows the search
// field over the list and narrows the rows as the user types, with "N of M
// entries" in the status line; File > Preview (Space) shows the selected
// entry in the preview window, which follows the list's current row as the
// arrow keys move it. Escape, when no job claims it, closes the preview
// first, then clears and hides the search field.
//
// The window hands over its list, status line, menus and a few questions
// (is a job running, which archive is open, where the tool is, what the
// totals say); everything else lives here.
#pragma once

#include <QObject>
#include <QPointer>

#include <functional>

class ArchiveView;
class FindBar;
class PreviewWindow;
class QAction;
class QLabel;
class QMenu;
class QWidget;

class FindAndPreview : public QObject {
  Q_OBJECT
public:
  struct Hooks {
    std::function<bool()> busy;        // a job runs: the tool is not run beside it
    std::function<QString()> archive;  // the open archive's path; empty: none
    std::function<QString()> tool;     // the archive tool's path
    std::function<QString()> totals;   // the status line's totals of the whole list
  };

  // The search field goes into `barParent` (the window lays it out over the
  // list); Find goes into `editMenu` and Preview into `fileMenu`, each
  // after the item `after` of its menu (at the end when there is none).
  FindAndPreview(QWidget *window, ArchiveView *list, QLabel *status, QWidget *barParent, QMenu *editMenu,
                 QAction *afterInEdit, QMenu *fileMenu, QAction *afterInFile, Hooks hooks);

  FindBar *findBar() const { return bar_; }
  PreviewWindow *previewWindow() const { return preview_; }
  QAction *findAction() const { return find_; }
  QAction *previewAction() const { return previewAction_; }
  bool isFiltering() const;
  bool isPreviewOpen() const;

  // Enables Find while an archive is open and Preview while one row is
  // selected and no job runs.
  void updateActions();
  // Another archive is open (or none): the search ends and the preview closes.
  void archiveChanged();
  // Escape that no job took: closes the preview, else ends the search.
  // False when neither was open.
  bool escape();

  void openFind();
  void togglePreview();
  void closePreview();
  // The status line's count: "N of M entries" while filtering, else the
  // totals of the whole list.
  void showStatus();

signals:
  // The search field was shown or hidden: the window lays out the list again.
  void findBarToggled();

protected:
  bool eventFilter(QObject *watched, QEvent *event) override;

private:
  void filterChanged(const QString &text);
  void rowsChanged();
  void previewCurrent();
  // Nothing selected: selects the current row, so that the keyboard acts on
  // the row it is on.
  void selectCurrentIfNone();

  QWidget *window_;
  ArchiveView *list_;
  QLabel *status_;
  FindBar *bar_;
  PreviewWindow *preview_;
  QAction *find_;
  QAction *previewAction_;
  Hooks hooks_;
  QString archiveShown_;  // the archive the filter and the preview belong to
  bool statusQueued_ = false;
};
