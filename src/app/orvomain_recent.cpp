// The recent-archive list and its File > Open Recent submenu.
#include <QAction>
#include <QFileInfo>
#include <QMenu>

#include "app/orvomain.h"
#include "app/recentlist.h"

namespace {

QAction *addRecentItem(OrvoMain *w, const QString &caption, const QString &path) {
  QAction *a = w->FileOpenRecent->addAction(caption);
  a->setObjectName(QStringLiteral("OpenRecentMenuItem"));
  a->setData(path);
  a->setToolTip(path);
  QObject::connect(a, &QAction::triggered, w, [w, path] { w->OpenRecentMenuItem_Action(path); });
  return a;
}

}  // namespace

// The menu offers the recent archives whose files exist.
static void rebuildRecentMenu(OrvoMain &w) {
  const QList<QAction *> old = w.FileOpenRecent->actions();
  for (qsizetype i = old.size() - 1; i >= 0; --i) {
    w.FileOpenRecent->removeAction(old[i]);
    old[i]->deleteLater();
  }
  for (const QString &entry : std::as_const(w.recents)) {
    const recentlist::Parts p = recentlist::split(entry);
    if (!p.path.isEmpty() && QFileInfo::exists(p.path)) addRecentItem(&w, p.name, p.path);
  }
}

void OrvoMain::recentAdd(const QString &archivePath) {
  recentlist::add(recents, archivePath);
  rebuildRecentMenu(*this);
  updateCommands();  // Open Recent is off while the list is empty
}

void OrvoMain::recentRemove(const QString &archivePath) {
  recentlist::remove(recents, archivePath);
  rebuildRecentMenu(*this);
  updateCommands();
}

void OrvoMain::loadRecentEntries(const QStringList &stored) {
  for (const QString &entry : stored) {
    const recentlist::Parts p = recentlist::split(entry);
    if (p.path.isEmpty()) continue;  // a blank or unreadable path part
    recents.append(entry);
    addRecentItem(this, p.name, p.path);  // listed at start-up even if missing
  }
}
