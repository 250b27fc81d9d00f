// The recent-archive list and its File > Open Recent submenu.
#include <QAction>
#include <QFileInfo>
#include <QMenu>

#include "app/orvomain.h"
#include "app/recentlist.h"

QAction *OrvoMain::addRecentItem(const QString &caption, const QString &path) {
  QAction *a = FileOpenRecent->addAction(caption);
  a->setObjectName(QStringLiteral("OpenRecentMenuItem"));
  a->setData(path);
  a->setToolTip(path);
  connect(a, &QAction::triggered, this, [this, path] { OpenRecentMenuItem_Action(path); });
  return a;
}

// The menu offers the recent archives whose files exist.
void OrvoMain::rebuildRecentMenu() {
  const QList<QAction *> old = FileOpenRecent->actions();
  for (qsizetype i = old.size() - 1; i >= 0; --i) {
    FileOpenRecent->removeAction(old[i]);
    old[i]->deleteLater();
  }
  for (const QString &entry : std::as_const(remembered().recents)) {
    const recentlist::Parts p = recentlist::split(entry);
    if (!p.path.isEmpty() && QFileInfo::exists(p.path)) addRecentItem(p.name, p.path);
  }
}

void OrvoMain::recentAdd(const QString &archivePath) {
  recentlist::add(remembered().recents, archivePath);
  rebuildRecentMenu();
  updateCommands();  // Open Recent is off while the list is empty
}

void OrvoMain::recentRemove(const QString &archivePath) {
  recentlist::remove(remembered().recents, archivePath);
  rebuildRecentMenu();
  updateCommands();
}

void OrvoMain::loadRecentEntries(const QStringList &stored) {
  for (const QString &entry : stored) {
    const recentlist::Parts p = recentlist::split(entry);
    if (p.path.isEmpty()) continue;  // a blank or unreadable path part
    remembered().recents.append(entry);
    addRecentItem(p.name, p.path);  // listed at start-up even if missing
  }
}
