// Delete: removes the selected entries after confirmation, lists the archive
// again and selects the row near where the last deleted one was.
#include "orvomain.h"

#include "archiveview.h"
#include "listing/commands.h"

#include <QFileInfo>

void OrvoMain::bbDelete_Pressed()
{
  if (jobActive() || archive.isEmpty() || !QFileInfo::exists(archive))
    return;
  if (lbViewer->selectedRowCount() == 0)
    return;
  if (!platform.dialogs.confirmDelete())
    return;
  // The names are read before the first command: each delete changes the
  // archive, not the list, until the listing below.
  QStringList names;
  int remembered = 0;
  for (int row = 0; row <= lbViewer->lastRowIndex(); ++row) {
    if (!lbViewer->rowSelectedAt(row))
      continue;
    names << lbViewer->cellTextAt(row, 0);
    remembered = row;
  }
  for (const QString &name : names)
    platform.shell.runSync(commands::remove(lha, archive, name));
  listArchive();
  const int last = lbViewer->lastRowIndex();
  lbViewer->setSelectedRow(last < remembered ? last : remembered);
}
