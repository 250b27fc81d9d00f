// New archive, Add Files, Add Folder, and files dropped on the list: the
// chosen items go to the archive in one run of the tool per parent folder
// (the tool changes into that folder and stores each item under its bare
// name). With "Save full path to files" checked there is one run from the
// root folder instead, and each item is stored under its whole path below
// it, without the leading "/" (operations/addjob.h).
#include "app/orvomain.h"
#include "listing/records.h"

#include "app/archiveview.h"
#include "app/busyindicator.h"
#include "app/startfolder.h"
#include "listing/commands.h"
#include "listing/listing.h"
#include "operations/addjob.h"
#include "operations/tooljob.h"

#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QMimeData>
#include <QUrl>

namespace {

bool fileExists(const QString &path) { return !path.isEmpty() && QFileInfo::exists(path); }

QString absoluteClean(const QString &path) { return QDir::cleanPath(QFileInfo(path).absoluteFilePath()); }

}  // namespace

// The Add and New pickers start in the folder the last picked items came
// from (addpath).
QString OrvoMain::addStart() const { return startFolder(remembered().addpath, platform.folders.desktop()); }

// Remembers the folder the user picked from: the parent of the first item.
void OrvoMain::rememberAddFolder(const QStringList &picked) {
  if (!picked.isEmpty() && fileExists(picked.first()))
    remembered().addpath = QFileInfo(absoluteClean(picked.first())).path();
}

// The names of the entries in `archive`: the list's rows when the list
// shows it, else the tool's listing of it (empty when there is no archive
// yet).
QStringList OrvoMain::entryNames(bool listShowsArchive) const {
  QStringList names;
  if (listShowsArchive) {
    const int last = lbViewer->lastRowIndex();
    names.reserve(last + 1);
    for (int row = 0; row <= last; ++row) names << lbViewer->nameAt(row);
    return names;
  }
  if (!QFileInfo(archive).isFile()) return names;
  const ToolResult run = platform.tools.runSyncApart(commands::list(lha, archive));
  for (const records::Entry &e : records::readRun(run.output.toUtf8()).entries) names << e.name;
  return names;
}

// Starts one add job for the items given (see makeAddJob). Items stored
// under names the archive already holds are asked about first: replaced,
// left out, or nothing added at all. With nothing to add the job still runs
// (and ends at once), so the archive is listed again as after any add.
void OrvoMain::startAdd(const QStringList &items, std::function<void(const JobResult &)> done, bool listShowsArchive) {
  AddRequest request;
  request.lha = lha;
  request.archive = archive;
  request.items = items;
  request.method = remembered().comp;
  request.level = remembered().headerlevel;
  request.names = remembered().nameencoding;
  request.fullPath = remembered().fullpath;
  request.privateFolder = platform.folders.temporary();
  const QStringList existing = existingEntries(request, archiveEntries(entryNames(listShowsArchive)));
  if (!existing.isEmpty()) {
    switch (platform.dialogs.askExistingEntries(existing)) {
      case ExistingEntriesAnswer::Replace: break;
      case ExistingEntriesAnswer::SkipExisting: request.skip = QSet<QString>(existing.begin(), existing.end()); break;
      case ExistingEntriesAnswer::Cancel:
        if (done) done(JobResult{1, true, {}});
        // A new archive's name may be an existing archive, which the list
        // does not show yet: whatever is open now is listed.
        sayAfterListing(tr("Nothing was added."));
        if (listShowsArchive || !listArchive()) showOutcome();
        return;
    }
  }
  QString error;
  std::unique_ptr<CommandsJob> job = makeAddJob(platform.tools, request, &error);
  if (!job) {
    lbStatus->setText(error);
    return;
  }
  runJob(job.release(), tr("Not everything could be added to the archive."), std::move(done));
}

void OrvoMain::bbNew_Pressed() {
  if (jobActive()) return;
  const QString start = startFolder(remembered().archivepath, platform.folders.desktop());
  // A cancel of either dialog changes nothing: the archive open before stays
  // open, under its own title, and no recent entry is made.
  const QString chosen = platform.dialogs.saveArchive(start, QStringLiteral("Archive.lha"));
  if (chosen.isEmpty()) return;
  const QString titleBefore = windowTitle();
  setWindowTitle(QStringLiteral("Orvo - ") + QFileInfo(chosen).fileName());
  const QStringList files = platform.dialogs.openFiles(addStart());
  if (files.isEmpty()) {
    setWindowTitle(titleBefore);
    return;
  }
  rememberAddFolder(files);
  const QString before = archive;
  archive = absoluteClean(chosen);
  recentAdd(archive);
  updateCommands();
  startAdd(
      files,
      [this, before](const JobResult &) {
        if (QFileInfo::exists(archive)) return;
        // Nothing was written (the add failed or had nothing to add): the new
        // archive does not exist, so it is neither open nor recent.
        recentRemove(archive);
        if (before.isEmpty() || !QFileInfo::exists(before)) {
          showNothingOpen();
        } else {
          archive = before;
          setWindowTitle(QStringLiteral("Orvo - ") + QFileInfo(archive).fileName());
          updateCommands();
        }
      },
      false);
}

void OrvoMain::bbAdd_Pressed() {
  if (jobActive() || !fileExists(archive) || refusedAsDamaged(true)) return;
  const QStringList files = platform.dialogs.openFiles(addStart());
  rememberAddFolder(files);
  startAdd(files);
}

void OrvoMain::ArchiveAddFolder_Action() {
  if (jobActive() || !fileExists(archive) || refusedAsDamaged(true)) return;
  const QString folder = platform.dialogs.openFolder(addStart());
  if (folder.isEmpty()) return;
  rememberAddFolder({folder});
  startAdd({folder});
}

void OrvoMain::lbViewer_DropObject(const QMimeData *mime) {
  if (dragblock == 1 || jobActive()) return;
  if (!fileExists(archive)) {
    // The files have nowhere to go: say what to do rather than nothing.
    lbStatus->setText(tr("No archive is open: open an archive or make a new one, then drop the files on its list."));
    return;
  }
  if (refusedAsDamaged(true)) return;
  QStringList items;
  if (mime) {
    for (const QUrl &url : mime->urls())
      if (url.isLocalFile()) items << url.toLocalFile();
  }
  startAdd(items);
}
