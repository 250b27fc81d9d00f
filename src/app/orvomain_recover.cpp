// Damaged archives: the entries after the damage are read back by listing
// the archive with --recover (the tool searches on for the next whole
// header), and from then on every run on that archive (extraction, drag-out,
// double-click, the listing after a job) reads past the damage as well. A
// repaired copy holds every entry that tests good. A damaged archive is
// never changed: adding and deleting would write it anew without the
// entries after the damage.
#include "app/orvomain.h"

#include "app/archiveview.h"
#include "app/freename.h"
#include "app/startfolder.h"
#include "operations/archivesession.h"
#include "operations/repairjob.h"

#include <QAction>
#include <QFileInfo>
#include <QLabel>
#include <QMenu>

void OrvoMain::buildRecoverItems() {
  ArchiveRecover = ArchiveMenu->addAction(tr("&Recover Entries"));
  ArchiveRecover->setObjectName(QStringLiteral("ArchiveRecover"));
  ArchiveSaveRepaired = ArchiveMenu->addAction(tr("Save Re&paired Copy\u2026"));
  ArchiveSaveRepaired->setObjectName(QStringLiteral("ArchiveSaveRepaired"));
  connect(ArchiveRecover, &QAction::triggered, this, [this] { recoverEntries(); });
  connect(ArchiveSaveRepaired, &QAction::triggered, this, [this] { saveRepairedCopy(); });
  updateRecoverItems();
}

bool OrvoMain::damaged() const { return !archive.isEmpty() && session_->archive() == archive && session_->damaged(); }

bool OrvoMain::recovering() const { return damaged() && session_->recovers(); }

void OrvoMain::updateRecoverItems() {
  const bool allowed = !jobActive() && damaged();
  if (ArchiveRecover) ArchiveRecover->setEnabled(allowed && !recovering());
  if (ArchiveSaveRepaired) ArchiveSaveRepaired->setEnabled(allowed);
}

void OrvoMain::recoverEntries() {
  if (session_->isBusy() || !damaged() || recovering()) return;
  session_->setRecover(true);
  recoverListing_ = session_->list();
  if (!recoverListing_) session_->setRecover(false);
  updateCommands();
}

void OrvoMain::recoveredListed(const JobResult &result) {
  const QString name = QFileInfo(archive).fileName();
  const int rows = lbViewer->rowCount();
  // The rows are every entry whose header could be read; the report names
  // each damaged stretch in the tool's words.
  const QString heading =
      tr("%1 is damaged: the list shows every entry that could be found past the damage (%n entries).", nullptr, rows)
          .arg(name);
  if (rows == 0) lbStatus->setText(heading);
  if (!result.succeeded()) platform.dialogs.reportFailure(heading, result.details());
}

bool OrvoMain::refusedAsDamaged(bool adding) {
  if (!damaged()) return false;
  const QString name = QFileInfo(archive).fileName();
  platform.dialogs.reportFailure(
      adding ? tr("Nothing can be added to %1: it is damaged.").arg(name)
             : tr("Nothing can be deleted from %1: it is damaged.").arg(name),
      tr("Writing the archive anew would lose every entry after the damage. Use Archive > Save Repaired Copy "
         "to make a sound copy of it, then open the copy and change that."));
  return true;
}

void OrvoMain::saveRepairedCopy() {
  if (jobActive() || !damaged()) return;
  const QFileInfo info(archive);
  const QString folder = info.absolutePath();
  // Never over an existing file: the suggestion is the first free name.
  const QString suggested = freename::firstFree(folder, tr("%1 (repaired).lzh").arg(info.completeBaseName()), false);
  const QString chosen = platform.dialogs.saveArchive(folder, suggested);
  if (chosen.isEmpty()) return;
  const QString copy = QFileInfo(chosen).absoluteFilePath();
  if (copy == info.absoluteFilePath() || QFileInfo::exists(copy)) {
    platform.dialogs.reportFailure(tr("The repaired copy was not saved."),
                                   tr("%1 exists: choose a new name for the repaired copy.").arg(copy));
    return;
  }
  auto *job = new RepairJob(platform.tools, lha, archive, copy);
  runJob(
      job, tr("The repaired copy was not saved."),
      [this, job](const JobResult &result) {
        if (!result.succeeded()) return;
        if (!QFileInfo::exists(job->copy())) {
          platform.dialogs.reportFailure(tr("The repaired copy was not saved."), result.details());
          return;
        }
        sayAfterListing(tr("Saved a repaired copy with %n entries: %1", nullptr, int(job->copied())).arg(job->copy()));
      },
      AfterJob::KeepList);
}
