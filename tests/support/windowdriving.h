// Driving a started window from a test the way a user would: writing and
// reading files, selecting rows, letting a job run to its end and dropping
// files on the list, reading the menus' access keys. Header only, like windowenv.h: the support library
// itself does not link the window.
#pragma once

#include <QCoreApplication>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QItemSelectionModel>
#include <QKeySequence>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QTest>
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

// The names the list shows, top to bottom, as the user reads them.
inline QStringList rowNames(ArchiveView *v) {
  QStringList out;
  for (int r = 0; r < v->rowCount(); ++r) out << v->cellTextAt(r, 0);
  return out;
}
inline QStringList rowNames(OrvoMain &w) { return rowNames(w.lbViewer); }

inline void selectRows(OrvoMain &w, const QList<int> &rows) {
  QItemSelectionModel *sel = w.lbViewer->selectionModel();
  sel->clearSelection();
  for (int r : rows)
    sel->select(w.lbViewer->model()->index(r, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
}

// Lets the job run, ticking the timer as the window's timer would, until the
// job has ended and the archive has been listed again.
inline bool finishJob(OrvoMain &w, int timeoutMs = 120000) {
  QElapsedTimer t;
  t.start();
  while (t.elapsed() < timeoutMs) {
    QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    w.tmUIupdate_Action();
    if (!w.jobActive() && !w.threadhasended) return true;
  }
  return false;
}

// Waits until the listing the window's session runs in the background (after
// an archive was opened or changed) has ended and its rows are in; at once
// when none runs.
inline bool waitListed(OrvoMain &w, int timeoutMs = 60000) {
  const auto *session = w.findChild<ArchiveSession *>();
  return session && QTest::qWaitFor([session] { return !session->isListing(); }, timeoutMs);
}

// Drops local files on the list the way a file manager does.
inline void dropFiles(OrvoMain &w, const QStringList &paths) {
  QMimeData mime;
  QList<QUrl> urls;
  for (const QString &p : paths) urls << QUrl::fromLocalFile(p);
  mime.setUrls(urls);
  QWidget *vp = w.lbViewer->viewport();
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
inline QStringList menuBarCaptions(OrvoMain &w) {
  QStringList out;
  for (QAction *a : w.MainMenuBar->actions()) out << a->text();
  return out;
}

// Every item of a menu without an access key, or with one another item of
// the same menu has; empty when each item has a key of its own. The recent
// archives, filled at run time, are left to their names, and Qt's own menus
// (the menu bar's overflow) have no object name.
inline QStringList itemsWithoutOwnKey(OrvoMain &w) {
  QStringList faults;
  for (QMenu *m : w.MainMenuBar->findChildren<QMenu *>()) {
    if (m == w.FileOpenRecent || m->objectName().isEmpty()) continue;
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
