// Extract: asks for a folder and queues one extraction per selected row, from
// the top of the list down, for the extraction job.
#include "orvomain.h"

#include "archiveview.h"
#include "busyindicator.h"
#include "listing/commands.h"

#include <QFileInfo>

void OrvoMain::bbExtract_Pressed()
{
  if (jobActive() || archive.isEmpty() || !QFileInfo::exists(archive))
    return;
  if (lbViewer->selectedRowCount() == 0)
    return;
  QString start = commands::fromShellPath(extractpath.trimmed());
  if (start.isEmpty() || !QFileInfo::exists(start))
    start = platform.folders.desktop();
  const QString folder = platform.dialogs.chooseFolder(start);
  if (folder.isEmpty())
    return;
  const QString dest = QFileInfo(folder).absoluteFilePath();
  extractpath = commands::shellPath(dest);
  for (int row = 0; row <= lbViewer->lastRowIndex(); ++row)
    if (lbViewer->rowSelectedAt(row))
      threadcmd.insert(0, commands::extract(lha, dest, archive, lbViewer->cellTextAt(row, 0)));
  pw1->setVisible(true);
  thExtract_Run();
}
