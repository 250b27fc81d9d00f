// New archive, Add, and files dropped on the list: each queues one add
// command per existing file or folder and starts the add job.
#include "orvomain.h"

#include "archiveview.h"
#include "busyindicator.h"
#include "listing/commands.h"

#include <QDir>
#include <QFileInfo>
#include <QMimeData>
#include <QUrl>

namespace {

bool fileExists(const QString &path)
{
  return !path.isEmpty() && QFileInfo::exists(path);
}

QString absoluteClean(const QString &path)
{
  return QDir::cleanPath(QFileInfo(path).absoluteFilePath());
}

}  // namespace

// Queues one add command per item that exists, in the order given. The
// archive itself is left out: adding an archive to itself cannot work.
static void queueAdds(OrvoMain &w, const QStringList &items)
{
  const QString self = QFileInfo(w.archive).canonicalFilePath();
  for (const QString &item : items) {
    if (!fileExists(item))
      continue;
    const QString path = absoluteClean(item);
    if (!self.isEmpty() && QFileInfo(path).canonicalFilePath() == self)
      continue;
    w.threadcmd.insert(0, commands::add(w.lha, w.comp, w.headerlevel, w.archive, path));
  }
}

void OrvoMain::bbNew_Pressed()
{
  if (jobActive())
    return;
  setWindowTitle(QStringLiteral("Orvo"));
  QString start = commands::fromShellPath(archivepath.trimmed());
  if (start.isEmpty() || !QFileInfo::exists(start))
    start = platform.folders.desktop();
  const QString chosen = platform.dialogs.saveArchive(start, QStringLiteral("Archive.lha"));
  archive = chosen.isEmpty() ? QString() : absoluteClean(chosen);
  if (archive.isEmpty())
    return;
  setWindowTitle(QStringLiteral("Orvo - ") + QFileInfo(archive).fileName());
  const QStringList files = platform.dialogs.openFiles(platform.folders.desktop());
  recentAdd(archive);
  queueAdds(*this, files);
  thAdd_Run();
}

void OrvoMain::bbAdd_Pressed()
{
  if (jobActive() || !fileExists(archive))
    return;
  const QStringList files = platform.dialogs.openFiles(platform.folders.desktop());
  queueAdds(*this, files);
  pw1->setVisible(true);
  thAdd_Run();
}

void OrvoMain::lbViewer_DropObject(const QMimeData *mime)
{
  if (!fileExists(archive) || dragblock == 1 || jobActive())
    return;
  QStringList items;
  if (mime) {
    for (const QUrl &url : mime->urls())
      if (url.isLocalFile())
        items << url.toLocalFile();
  }
  queueAdds(*this, items);
  thAdd_Run();
}
