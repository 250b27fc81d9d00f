// Opening an archive: the Open button and File > Open, a file handed over by
// the desktop (or a second launch), and the Open Recent items.
#include <QDir>
#include <QFileInfo>

#include "commands.h"
#include "orvomain.h"

namespace {

bool fileExists(const QString &path)
{
  return !path.isEmpty() && QFileInfo(path).isFile();
}

}  // namespace

void OrvoMain::bbOpen_Pressed()
{
  openarchive();
}

bool OrvoMain::FileOpen_Action()
{
  openarchive();
  return true;
}

void OrvoMain::openarchive()
{
  setWindowTitle(QStringLiteral("Orvo"));
  deletetemp();

  // The folder of the archive opened last, when it still exists; else the
  // desktop.
  QString start;
  const QString remembered = commands::fromShellPath(archivepath.trimmed());
  if (!remembered.isEmpty() && QFileInfo(remembered).isDir()) start = remembered;
  if (start.isEmpty()) start = platform.folders.desktop();

  // A cancelled dialog leaves no archive open (the list keeps its rows).
  archive = platform.dialogs.openArchive(start);
  if (!fileExists(archive)) return;
  recentAdd(archive);
  archivepath = commands::shellPath(QFileInfo(archive).absolutePath());
  listArchive();
}

void OrvoMain::openarchiverecent()
{
  deletetemp();
  if (!fileExists(archive)) return;
  recentAdd(archive);
  archivepath = commands::shellPath(QFileInfo(archive).absolutePath());
  listArchive();
}

void OrvoMain::documentOpened(const QString &path)
{
  if (path.isEmpty()) return;
  archive = QFileInfo(path).absoluteFilePath();
  openarchiverecent();
}

void OrvoMain::OpenRecentMenuItem_Action(const QString &path)
{
  archive = path;
  openarchiverecent();
}

void OrvoMain::listArchive()
{
  if (archive.isEmpty()) return;
  parseList(platform.shell.runSync(commands::list(lha, archive)).output);
}
