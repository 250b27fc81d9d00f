// Opening an archive: the Open button and File > Open, a file handed over by
// the desktop (or a second launch), and the Open Recent items. A file that
// cannot be opened as an archive is refused with a message that says why,
// and whatever archive was open stays open: its title, rows, totals and
// commands.
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>

#include "archivelistmodel.h"
#include "archiveview.h"
#include "commands.h"
#include "lhafiletype.h"
#include "orvomain.h"
#include "records.h"
#include "startfolder.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace {

// Why the file at `path` cannot be opened as an archive: a heading and the
// reason below it; an empty heading when it can be opened.
struct Refusal {
  QString heading;
  QString reason;
  bool missing = false;
};

// What a path that is no regular file names, for the reason of a refusal.
QString nonFileKind(const QString &path, mode_t mode) {
  if (S_ISFIFO(mode)) return OrvoMain::tr("%1 is a named pipe (FIFO).").arg(path);
  if (S_ISSOCK(mode)) return OrvoMain::tr("%1 is a socket.").arg(path);
  if (S_ISCHR(mode) || S_ISBLK(mode)) return OrvoMain::tr("%1 is a device.").arg(path);
  return OrvoMain::tr("Only files can be opened as archives: %1").arg(path);
}

Refusal refusalOf(const QString &path) {
  const QFileInfo info(path);
  const QString notAnArchive = OrvoMain::tr("%1 is not an LHA archive").arg(info.fileName());
  // A missing file is no archive of any kind: where it was looked for is all there is to say.
  if (!info.exists()) return {OrvoMain::tr("There is no file at %1.").arg(path), QString(), true};
  if (info.isDir()) return {notAnArchive, OrvoMain::tr("%1 is a folder.").arg(path)};
  // Opened without waiting: opening a named pipe for reading would block
  // until some writer came, and the window with it. What is not a regular
  // file is refused before the tool ever sees it.
  const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0)
    return {OrvoMain::tr("%1 could not be opened.").arg(info.fileName()),
            QStringLiteral("%1: %2").arg(path, QString::fromLocal8Bit(std::strerror(errno)))};
  struct stat st {};
  const bool regular = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
  ::close(fd);
  if (!regular) return {OrvoMain::tr("%1 is not a regular file").arg(info.fileName()), nonFileKind(path, st.st_mode)};
  if (!lhafile::isLhaArchive(path))
    return {notAnArchive, OrvoMain::tr("%1 does not hold an LHA archive header.").arg(path)};
  return {};
}

}  // namespace

void OrvoMain::bbOpen_Pressed() { openarchive(); }

bool OrvoMain::FileOpen_Action() {
  openarchive();
  return true;
}

void OrvoMain::openarchive() {
  deletetemp();

  // Starts in the folder of the archive opened last. A cancelled dialog
  // changes nothing: the archive open before stays open.
  const QString chosen = platform.dialogs.openArchive(startFolder(archivepath, platform.folders.desktop()));
  if (chosen.isEmpty()) return;
  openArchiveAt(QFileInfo(chosen).absoluteFilePath());
}

bool OrvoMain::openArchiveAt(const QString &path) {
  deletetemp();
  const Refusal refusal = refusalOf(path);
  if (!refusal.heading.isEmpty()) {
    if (refusal.missing) recentRemove(path);  // a recent archive that is gone leaves the menu
    platform.dialogs.reportFailure(refusal.heading, refusal.reason);
    return false;
  }
  archive = path;
  recentAdd(archive);
  archivepath = QFileInfo(archive).absolutePath();
  listOpenedArchive();
  updateCommands();
  lbViewer->setFocus();
  return true;
}

void OrvoMain::documentsOpened(const QStringList &paths) {
  // Several files at once (a selection in the file manager, a command line):
  // the window shows one archive, the first of them, and the status line
  // names the archives left unopened. The files that are no archives are
  // refused after it, so that a message waiting for its answer never holds
  // back the archive handed over with it.
  QStringList refused, archives;
  for (const QString &path : paths) {
    if (path.isEmpty()) continue;
    if (refusalOf(QFileInfo(path).absoluteFilePath()).heading.isEmpty()) archives << path;
    else refused << path;
  }
  if (!archives.isEmpty()) documentOpened(archives.first());
  for (const QString &path : refused) documentOpened(path);
  if (archives.size() > 1) {
    QStringList others;
    for (qsizetype i = 1; i < archives.size(); ++i) others << QFileInfo(archives.at(i)).fileName();
    const QString first = QFileInfo(archives.first()).fileName();
    const QString rest = others.join(QStringLiteral(", "));
    sayAfterListing(
        others.size() == 1
            ? tr("Only %1 was opened (one window shows one archive): %2 was not opened.").arg(first, rest)
            : tr("Only %1 was opened (one window shows one archive): %2 were not opened.").arg(first, rest));
  }
}

void OrvoMain::documentOpened(const QString &path) {
  if (path.isEmpty()) return;
  // While a job runs or a dialog is open the list and the archive stay as
  // they are: the file is opened once the job has ended and the dialog has
  // closed (an answer belongs to the archive it was asked about).
  if (!readyToOpenHandedOver()) {
    handedOver_ << QFileInfo(path).absoluteFilePath();
    return;
  }
  openArchiveAt(QFileInfo(path).absoluteFilePath());
}

void OrvoMain::OpenRecentMenuItem_Action(const QString &path) { openArchiveAt(path); }

JobResult OrvoMain::listArchive() {
  if (archive.isEmpty()) return {};
  // The rows come from standard output alone; a damaged archive is listed
  // up to the damage, which the tool reports on standard error and in its
  // exit status.
  const ToolResult run = platform.tools.runSyncApart(commands::list(lha, archive));
  const QByteArray output = run.output.toUtf8();
  const records::Run listed = records::readRun(output);
  // Entries were listed, or the tool found none and said nothing wrong:
  // otherwise the rows and totals of the archive open before would stay.
  lastListingWhole_ = !listed.entries.empty() || run.exitCode == 0;
  parseList(listed, lastListingWhole_);
  return resultOfRun(run.exitCode, output, run.errors.toUtf8());
}

void OrvoMain::listOpenedArchive() {
  const QString name = QFileInfo(archive).fileName();
  // The title names the archive now open, whatever the listing gives.
  setWindowTitle(QStringLiteral("Orvo - ") + name);
  const JobResult r = listArchive();
  if (r.succeeded()) return;
  const QString heading = tr("%1 is damaged: the list shows what could be read before the damage.").arg(name);
  // Without a totals line of its own, the status line would keep the totals
  // of the archive open before.
  if (!lastListingWhole_) lbStatus->setText(heading);
  platform.dialogs.reportFailure(heading, r.details());
}
