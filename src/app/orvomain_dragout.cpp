// Dragging one entry out of the list, and opening one by double-click. Both
// work on the row under the pointer at the last press (rrow) and extract the
// entry on its own, without its folders (lha -x -i). The entry's name goes to
// the tool exactly as listed, in a names file, and the file handed on (or
// asked about) is the one the tool's record says it wrote (or left alone).
#include "app/orvomain.h"

#include "app/archiveview.h"
#include "listing/commands.h"
#include "listing/records.h"
#include "operations/jobresult.h"
#include "operations/namesfile.h"

#include <QDesktopServices>
#include <QDrag>
#include <QFileInfo>
#include <QLabel>
#include <QMimeData>
#include <QTemporaryDir>
#include <QUrl>
#include <algorithm>
#include <memory>

namespace {

constexpr qint64 kDragLimit = 50000000;  // bytes of the entry

// The part of an entry's name after its last "/"; empty when that cannot
// name a file of its own (a folder row ends with "/"). Blanks are kept: they
// are part of the file's name.
QString leafName(const QString &entry) {
  const QString leaf = entry.section(QLatin1Char('/'), -1);
  if (leaf == QLatin1String(".") || leaf == QLatin1String("..")) return {};
  return leaf;
}

// The one result of a run that extracted one entry, if the tool gave one.
const records::EntryResult *resultOf(const records::Run &run) {
  return run.results.size() == 1 ? &run.results.front() : nullptr;
}

}  // namespace

OrvoMain::OneEntryRun OrvoMain::extractOneHere(const QString &folder, const QString &entry, bool force) {
  OneEntryRun one;
  QString error;
  const auto names = NamesFile::create(platform.folders.temporary(), {entry}, &error);
  if (!names) {
    one.result.exitStatus = 1;
    one.result.messages << error;
    return one;
  }
  const ToolCommand extract = commands::extractHere(lha, folder, archive, names->path(), force);
  const ToolResult run = platform.tools.runSync(recovering() ? commands::recovering(extract) : extract);
  const QByteArray output = run.output.toUtf8();
  one.records = records::readRun(output);
  one.result = resultOfRun(run.exitCode, output);
  if (recovering()) {
    // The damage met on the way was named when the archive was listed: the
    // run fails only when the entry itself could not be extracted.
    const bool failure = std::any_of(one.records.results.begin(), one.records.results.end(),
                                     [](const records::EntryResult &r) { return reportsFailure(r); }) ||
                         std::any_of(one.records.notices.begin(), one.records.notices.end(),
                                     [](const records::Notice &n) { return n.error; });
    one.result.exitStatus = recoveringExitStatus(run.exitCode, failure);
  }
  return one;
}

std::unique_ptr<QMimeData> OrvoMain::dragOutData() {
  if (jobActive() || archive.isEmpty() || rrow < 0 || rrow > lbViewer->lastRowIndex()) return nullptr;
  const records::Entry *shown = lbViewer->entryAt(rrow);
  if (!shown) return nullptr;
  const QString entry = shown->name;
  if (shown->size > quint64(kDragLimit)) {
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
  const OneEntryRun run = extractOneHere(dir.path(), entry, false);
  const records::EntryResult *done = resultOf(run.records);
  const QString file = done && done->outcome == records::EntryResult::Outcome::Done && !done->path.isEmpty()
                           ? dir.path() + QLatin1Char('/') + done->path
                           : QString();
  if (!run.result.succeeded() || file.isEmpty() || !QFileInfo::exists(file)) {
    // No modal dialog while a drag begins: the status line says why.
    const JobResult &r = run.result;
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
  const QString entry = lbViewer->nameAt(rrow);
  const QString leaf = leafName(entry);
  const QString desktop = platform.folders.desktop();
  if (leaf.isEmpty() || desktop.isEmpty()) return;
  OneEntryRun run = extractOneHere(desktop, entry, false);
  const records::EntryResult *first = resultOf(run.records);
  if (run.result.succeeded() && first && first->outcome == records::EntryResult::Outcome::Skipped &&
      first->code == QLatin1String("exists")) {
    // The question names the file the tool found in the way; one file is
    // asked about, so the "All" answers would mean nothing.
    const QString existing = first->path.isEmpty() ? leaf : first->path;
    const OverwriteAnswer answer = platform.dialogs.askOverwrite(existing, false);
    if (answer != OverwriteAnswer::Overwrite && answer != OverwriteAnswer::OverwriteAll) {
      lbStatus->setText(tr("%1 was not opened: a file of that name is on the Desktop").arg(existing));
      return;
    }
    run = extractOneHere(desktop, entry, true);
  }
  if (!run.result.succeeded()) {
    platform.dialogs.reportFailure(tr("%1 could not be extracted.").arg(entry), run.result.details());
    return;
  }
  const records::EntryResult *done = resultOf(run.records);
  const QString file = desktop + QLatin1Char('/') + (done && !done->path.isEmpty() ? done->path : leaf);
  // With no program for the file the desktop says nothing: the status line
  // tells where the file now is.
  // Either way the outcome replaces what an earlier action said.
  if (QFileInfo::exists(file) && !QDesktopServices::openUrl(QUrl::fromLocalFile(file)))
    lbStatus->setText(tr("%1 was extracted to %2, but no program could open it").arg(leaf, desktop));
  else lbStatus->setText(tr("%1 was extracted to %2 and opened").arg(leaf, desktop));
}
