// Driving a started window from a test the way a user would: finding its
// parts by name, clicking, choosing menu items, selecting, pressing and
// double-clicking rows, letting a job run to its end, dropping files on the
// list, reading the menus' access keys; and writing and reading files. Header only, like windowenv.h: the support
// library itself does not link the window.
#pragma once

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QItemSelectionModel>
#include <QKeySequence>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QTest>
#include <QToolButton>
#include <QUrl>

#include "app/archiveview.h"
#include "app/orvomain.h"
#include "operations/archivesession.h"

namespace windowtest {

inline bool writeFile(const QString &path, const QByteArray &bytes) {
  QDir().mkpath(QFileInfo(path).absolutePath());
  QFile f(path);
  return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

inline QByteArray readFile(const QString &path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

// The window's parts, found by their object names as a user finds them by
// sight: the list, the status line, the toolbar buttons and the menu items.
// A missing part is a broken test, so it stops the test at once.
template <class T>
T *part(const QObject &w, const char *name) {
  T *p = w.findChild<T *>(QString::fromLatin1(name));
  if (!p) qFatal("the window has no %s", name);
  return p;
}
inline ArchiveView *list(const OrvoMain &w) { return part<ArchiveView>(w, "lbViewer"); }
inline QLabel *statusLabel(const OrvoMain &w) { return part<QLabel>(w, "lbStatus"); }
inline QString statusText(const OrvoMain &w) { return statusLabel(w)->text(); }
inline QAction *action(const OrvoMain &w, const char *name) { return part<QAction>(w, name); }
inline QToolButton *button(const OrvoMain &w, const char *name) { return part<QToolButton>(w, name); }
inline QMenu *menu(const OrvoMain &w, const char *name) { return part<QMenu>(w, name); }

// Chooses a menu item as the user would: only when it is enabled (false
// when it was not, and nothing happened).
inline bool trigger(const OrvoMain &w, const char *name) {
  QAction *a = action(w, name);
  if (!a->isEnabled()) return false;
  a->trigger();
  return true;
}

// Clicks a toolbar button as the user would: only when it is enabled.
inline bool click(const OrvoMain &w, const char *name) {
  QToolButton *b = button(w, name);
  if (!b->isEnabled() || !b->isVisible()) return false;
  b->click();
  return true;
}

// The names the list shows, top to bottom, as the user reads them.
inline QStringList rowNames(ArchiveView *v) {
  QStringList out;
  for (int r = 0; r < v->rowCount(); ++r) out << v->cellTextAt(r, 0);
  return out;
}
inline QStringList rowNames(const OrvoMain &w) { return rowNames(list(w)); }

inline void selectRows(const OrvoMain &w, const QList<int> &rows) {
  ArchiveView *v = list(w);
  QItemSelectionModel *sel = v->selectionModel();
  sel->clearSelection();
  for (int r : rows) sel->select(v->model()->index(r, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
}

// Every file below `folder` (hidden ones too), by its path relative to it,
// sorted: what an extraction left on disk.
inline QStringList filesBelow(const QString &folder) {
  QStringList out;
  QDirIterator it(folder, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
  while (it.hasNext()) out << QDir(folder).relativeFilePath(it.next());
  out.sort();
  return out;
}

// Where row `row` is on screen, in the list's viewport.
inline QPoint rowPoint(const OrvoMain &w, int row) {
  ArchiveView *v = list(w);
  v->scrollTo(v->model()->index(row, 0));
  return v->visualRect(v->model()->index(row, 0)).center();
}

// Presses and releases the mouse on a row, as a click before a drag or a
// double-click does.
inline void pressRow(const OrvoMain &w, int row) {
  QTest::mouseClick(list(w)->viewport(), Qt::LeftButton, Qt::NoModifier, rowPoint(w, row));
}

// Double-clicks a row (which opens its entry).
inline void doubleClickRow(const OrvoMain &w, int row) {
  const QPoint at = rowPoint(w, row);
  QWidget *vp = list(w)->viewport();
  QTest::mouseClick(vp, Qt::LeftButton, Qt::NoModifier, at);
  QTest::mouseDClick(vp, Qt::LeftButton, Qt::NoModifier, at);
}

// Lets the running job, and the listing after it, run to their end and the
// outcome reach the screen.
inline bool finishJob(const OrvoMain &w, int timeoutMs = 120000) {
  return QTest::qWaitFor([&w] { return w.idle(); }, timeoutMs);
}

// Waits until the listing the window's session runs in the background (after
// an archive was opened or changed) has ended and its rows are in; at once
// when none runs.
inline bool waitListed(const OrvoMain &w, int timeoutMs = 60000) {
  return QTest::qWaitFor([&w] { return !w.session().isListing(); }, timeoutMs);
}

// Drops local files on the list the way a file manager does.
inline void dropFiles(const OrvoMain &w, const QStringList &paths) {
  QMimeData mime;
  QList<QUrl> urls;
  for (const QString &p : paths) urls << QUrl::fromLocalFile(p);
  mime.setUrls(urls);
  QWidget *vp = list(w)->viewport();
  const QPoint at = vp->rect().center();
  QDragEnterEvent enter(at, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
  QCoreApplication::sendEvent(vp, &enter);
  QDragMoveEvent move(at, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
  QCoreApplication::sendEvent(vp, &move);
  QDropEvent drop(QPointF(at), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
  QCoreApplication::sendEvent(vp, &drop);
}

// The access key of a caption ("&File" gives "F"), upper case; empty when
// the caption has none.
inline QString accessKey(const QString &caption) {
  const QKeySequence k = QKeySequence::mnemonic(caption);
  return k.isEmpty() ? QString() : k.toString().section(QLatin1Char('+'), -1).toUpper();
}

// The menu bar's captions, in order.
inline QStringList menuBarCaptions(const OrvoMain &w) {
  QStringList out;
  for (QAction *a : part<QMenuBar>(w, "MainMenuBar")->actions()) out << a->text();
  return out;
}

// Every item of a menu without an access key, or with one another item of
// the same menu has; empty when each item has a key of its own. The recent
// archives, filled at run time, are left to their names, and Qt's own menus
// (the menu bar's overflow) have no object name.
inline QStringList itemsWithoutOwnKey(const OrvoMain &w) {
  QStringList faults;
  for (QMenu *m : part<QMenuBar>(w, "MainMenuBar")->findChildren<QMenu *>()) {
    if (m->objectName() == QLatin1String("FileOpenRecent") || m->objectName().isEmpty()) continue;
    QStringList seen;
    for (QAction *a : m->actions()) {
      if (a->isSeparator()) continue;
      const QString key = accessKey(a->text());
      if (key.isEmpty()) faults << m->objectName() + QStringLiteral(": ") + a->text() + QStringLiteral(" has no key");
      else if (seen.contains(key)) faults << m->objectName() + QStringLiteral(": ") + key + QStringLiteral(" twice");
      seen << key;
    }
  }
  return faults;
}

}  // namespace windowtest

// ---- Opening an archive the way the desktop hands it over ----------------
namespace windowtest {

// Hands `path` over as the file manager does and waits for its listing; true
// when it has become the open archive.
inline bool openListed(OrvoMain &w, const QString &path, int timeoutMs = 60000) {
  w.documentOpened(path);
  return waitListed(w, timeoutMs) && w.session().archive() == QFileInfo(path).absoluteFilePath();
}

}  // namespace windowtest
