// Extract: asks for a folder and extracts the selected rows in one job (one
// run of the tool, and one more with -f for the files the user chose to
// overwrite).
#include "app/orvomain.h"

#include "app/archiveview.h"
#include "app/rowselection.h"
#include "app/startfolder.h"
#include "listing/commands.h"
#include "operations/extractjob.h"

#include <QFileInfo>

void OrvoMain::bbExtract_Pressed() {
  if (jobActive() || archive.isEmpty() || !QFileInfo::exists(archive)) return;
  if (lbViewer->selectedRowCount() == 0) return;
  const QString folder =
      platform.dialogs.chooseFolder(startFolder(remembered().extractpath, platform.folders.desktop()));
  if (folder.isEmpty()) return;
  const QString dest = QFileInfo(folder).absoluteFilePath();
  remembered().extractpath = dest;
  const RowSelection sel = selectedRows(*lbViewer);
  auto *job = new ExtractJob(platform.tools, lha, archive, dest, sel.names, platform.folders.temporary());
  job->setExpectedEntries(sel.entries);
  // Extracting leaves the archive as it was: its list stays.
  runJob(job, tr("Not everything could be extracted."), {}, AfterJob::KeepList);
}
