// Dragging one entry out of the list, and opening one by double-click. Both
// work on the row under the pointer at the last press (rrow) and extract the
// entry on its own, without its folders (lha -x -i). The entry's name goes to
// the tool exactly as listed, and the file it writes carries the last part of
// that name (lha64 writes a name with control characters in its listed,
// escaped form), so the file to hand on is known before the run.
#include "orvomain.h"

#include "archiveview.h"
#include "jobresult.h"
#include "listing/commands.h"
#include "statusline.h"

#include <QDesktopServices>
#include <QDrag>
#include <QFileInfo>
#include <QLabel>
#include <QMimeData>
#include <QTemporaryDir>
#include <QUrl>
#include <memory>

namespace {

constexpr qint64 kDragLimit = 50000000;  // bytes, as the Size cell shows them

// The part of an entry's name after its last "/"; empty when that cannot
// name a file of its own (a folder row ends with "/"). Blanks are kept: they
// are part of the file's name.
QString leafName(const QString &entry) {
  const QString leaf = entry.section(QLatin1Char('/'), -1);
  if (leaf == QLatin1String(".") || leaf == QLatin1String("..")) return {};
  return leaf;
}

}  // namespace

std::unique_ptr<QMimeData> OrvoMain::dragOutData() {
  if (jobActive() || archive.isEmpty() || rrow < 0 || rrow > lbViewer->lastRowIndex()) return nullptr;
  bool ok = false;
  const qint64 size = lbViewer->cellTextAt(rrow, 1).trimmed().toLongLong(&ok);
  const QString entry = lbViewer->cellTextAt(rrow, 0);
  if (ok && size > kDragLimit) {
    lbStatus->setText(tr("%1 is too large to drag out (over %2 bytes): use Extract").arg(entry).arg(kDragLimit));
    return nullptr;
  }
  const QString leaf = leafName(entry);
  const QString temp = platform.folders.temporary();
  if (leaf.isEmpty() || temp.isEmpty()) return nullptr;
  // A fresh folder for each drag inside Orvo's private temporary folder: no
  // earlier file of the same name is dragged by mistake, and nobody else can
  // place a file there. The copy stays until the next archive is opened or
  // Orvo quits (deletetemp), since the target copies it after the drop.
  QTemporaryDir dir(temp + QStringLiteral("/drag-XXXXXX"));
  if (!dir.isValid()) return nullptr;
  dir.setAutoRemove(false);
  fdelete << dir.path();
  const ShellResult run = platform.shell.runSync(commands::extractHere(lha, dir.path(), archive, entry));
  const QString file = dir.path() + QLatin1Char('/') + leaf;
  if (run.exitCode != 0 || !QFileInfo::exists(file)) {
    // No modal dialog while a drag begins: the status line says why.
    const JobResult r = resultOfRun(run.exitCode, run.output);
    lbStatus->setText(r.messages.isEmpty() ? tr("%1 could not be extracted").arg(entry) : r.messages.first());
    return nullptr;
  }
  auto mime = std::make_unique<QMimeData>();
  mime->setUrls({QUrl::fromLocalFile(file)});
  return mime;
}

bool OrvoMain::lbViewer_DragRow(int) {
  dragblock = 1;
  std::unique_ptr<QMimeData> mime = dragOutData();
  if (mime) {
    auto *drag = new QDrag(lbViewer);
    drag->setMimeData(mime.release());
    if (cLogo2) drag->setPixmap(cLogo2->pixmap());
    drag->exec(Qt::CopyAction, Qt::CopyAction);
  }
  dragblock = 0;
  return false;
}

// Extracts the entry onto the Desktop and opens it. A file of that name
// already there is not opened in its place: the tool leaves it alone and says
// so, the user is asked as for any extraction, and "Skip" keeps the old file
// and opens nothing, so what opens is always the entry's own content.
void OrvoMain::lbViewer_DoublePressed() {
  if (jobActive() || archive.isEmpty() || !QFileInfo::exists(archive)) return;
  if (lbViewer->selectedRowCount() == 0 || rrow < 0 || rrow > lbViewer->lastRowIndex()) return;
  const QString entry = lbViewer->cellTextAt(rrow, 0);
  const QString leaf = leafName(entry);
  const QString desktop = platform.folders.desktop();
  if (leaf.isEmpty() || desktop.isEmpty()) return;
  const QString file = desktop + QLatin1Char('/') + leaf;
  ShellResult run = platform.shell.runSync(commands::extractHere(lha, desktop, archive, entry));
  if (run.exitCode == 0 && status::isSkipWarning(run.output)) {
    // One file is asked about: the "All" answers would mean nothing.
    const OverwriteAnswer answer = platform.dialogs.askOverwrite(leaf, false);
    if (answer != OverwriteAnswer::Overwrite && answer != OverwriteAnswer::OverwriteAll) {
      lbStatus->setText(tr("%1 was not opened: a file of that name is on the Desktop").arg(leaf));
      return;
    }
    run = platform.shell.runSync(commands::extractHere(lha, desktop, archive, entry, true));
  }
  if (run.exitCode != 0) {
    platform.dialogs.reportFailure(tr("%1 could not be extracted.").arg(entry),
                                   resultOfRun(run.exitCode, run.output).details());
    return;
  }
  // With no program for the file the desktop says nothing: the status line
  // tells where the file now is.
  // Either way the outcome replaces what an earlier action said.
  if (QFileInfo::exists(file) && !QDesktopServices::openUrl(QUrl::fromLocalFile(file)))
    lbStatus->setText(tr("%1 was extracted to %2, but no program could open it").arg(leaf, desktop));
  else lbStatus->setText(tr("%1 was extracted to %2 and opened").arg(leaf, desktop));
}
