// Delete: removes the selected entries after confirmation in one run of the
// tool, takes the rows the tool reports deleted out of the list (or lists the
// archive again when that report does not match the list) and selects the
// row near where the last deleted one was.
#include "app/orvomain.h"

#include "app/archiveview.h"
#include "app/rowselection.h"
#include "listing/archivelistmodel.h"
#include "listing/commands.h"
#include "operations/deletejob.h"
#include "operations/namesfile.h"

#include <QFileInfo>
#include <QLabel>

#include <algorithm>

void OrvoMain::bbDelete_Pressed() {
  if (jobActive() || archive.isEmpty() || !QFileInfo::exists(archive)) return;
  const int selected = lbViewer->selectedRowCount();
  if (selected == 0 || refusedAsDamaged(false)) return;
  // The question counts what really goes: a folder's name also names every
  // entry below it, selected or not.
  const RowSelection sel = selectedRows(*lbViewer);
  if (!platform.dialogs.confirmDelete(sel.entries, std::max<qint64>(0, sel.entries - selected))) return;
  QString error;
  auto names = NamesFile::create(platform.folders.temporary(), sel.names, &error);
  if (!names) {
    lbStatus->setText(error);
    return;
  }
  auto *job = new DeleteJob(platform.tools, commands::removeNamesFrom(lha, archive, names->path()));
  job->keep(std::move(names));
  job->setExpectedEntries(sel.entries);
  const int remembered = sel.lastRow;
  runJob(
      job, tr("The entries could not be deleted."),
      [this, job, remembered](const JobResult &result) {
        // The rows the tool deleted leave the list; when its report does not
        // match the list, or no row is left (the tool dates an empty archive
        // by its file), the archive is listed again after the job.
        const QString totals =
            result.succeeded() && listModel->removeNames(job->removed()) ? listModel->totals().text() : QString();
        if (totals.isEmpty()) relistOwed_ = true;
        else totals_ = totals;
        const int last = lbViewer->lastRowIndex();
        lbViewer->setSelectedRow(last < remembered ? last : remembered);
      },
      AfterJob::KeepList);
}
