// Opening an archive: the Open button and File > Open, a file handed over by
// the desktop (or a second launch), and the Open Recent items. A file that
// cannot be opened as an archive is refused with a message that says why,
// and whatever archive was open stays open: its title, rows, totals and
// commands.
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>

#include "app/archiveview.h"
#include "app/orvomain.h"
#include "app/startfolder.h"
#include "listing/archivelistmodel.h"
#include "listing/commands.h"
#include "listing/lhafiletype.h"
#include "listing/records.h"
#include "operations/archivesession.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <utility>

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
  const QString chosen =
      platform.dialogs.openArchive(startFolder(remembered().archivepath, platform.folders.desktop()));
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
  remembered().archivepath = QFileInfo(archive).absolutePath();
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

bool OrvoMain::listArchive() {
  if (archive.isEmpty()) return false;
  // New and ZIP to LHA make the window's archive: the session takes it on
  // with its first listing.
  if (session_->archive() != archive) return !session_->isBusy() && session_->open(archive);
  return session_->list();
}

void OrvoMain::listOpenedArchive() {
  // The title names the archive now open, whatever the listing gives.
  setWindowTitle(QStringLiteral("Orvo - ") + QFileInfo(archive).fileName());
  openingListing_ = session_->open(archive);
}

void OrvoMain::onListed(const JobResult &result, bool whole) {
  // The rows come from the tool's entry records alone; a damaged archive is
  // listed up to the damage, which the tool reports apart and in its exit
  // status. Entries were listed, or the tool found none and said nothing
  // wrong: otherwise the rows and totals of the archive open before stay.
  lastListingWhole_ = whole;
  records::Run run;
  if (whole) run.entries = session_->entries();
  parseList(run, whole);
  const bool opening = std::exchange(openingListing_, false);
  const bool recovered = std::exchange(recoverListing_, false);
  if (opening && !result.succeeded()) {
    const QString heading =
        tr("%1 is damaged: the list shows what could be read before the damage.").arg(QFileInfo(archive).fileName());
    // Without a totals line of its own, the status line would keep the
    // totals of the archive open before.
    if (!whole) lbStatus->setText(heading);
    // A damaged archive is offered its recovery; anything else that went
    // wrong is only reported.
    if (!session_->damaged()) platform.dialogs.reportFailure(heading, result.details());
    else if (platform.dialogs.reportDamage(heading, result.details())) recoverEntries();
  }
  if (recovered) recoveredListed(result);
  // A text owed to the end of the listing shows over the totals.
  if (!afterListing_.isEmpty()) lbStatus->setText(std::exchange(afterListing_, QString()));
}
