// LHA to ZIP and ZIP to LHA: the window's glue to the two conversion jobs of
// src/conversion, which do all the work and know nothing of the window.
//
// LHA to ZIP: convert2zip hands the list's entry names to thZippit_Run, which
// runs an LhaToZipJob. ZIP to LHA: the Tools menu
// handler asks for the ZIP (zipfolder), thLHAit_Run runs a ZipToLhaJob and
// makes the new archive the open one when it is in place.
//
// A job whose target exists asks through the Replace / Keep Both / Cancel
// dialog; a failed job is told in the status line and in one report with the
// tool's words; a stopped or cancelled one says nothing.
#include "app/orvomain.h"

#include "app/archiveview.h"
#include "conversion/lhatozipjob.h"
#include "conversion/ziptolhajob.h"

#include <QFileInfo>
#include <QLabel>
#include <QPointer>
#include <QTimer>

bool OrvoMain::conversionRefused() {
  const bool busy = jobActive();
  if (busy) lbStatus->setText(tr("Please wait until the running job has finished"));
  return busy;
}

void OrvoMain::conversionFailed(const QString &message) {
  // Shown when the job's end has been dealt with (after a listing it owes).
  sayAfterListing(message);
}

void OrvoMain::runConversion(conversion::ConversionJob *job, const QString &failureHeading,
                             std::function<void(const QString &)> done, AfterJob after) {
  const QPointer<conversion::ConversionJob> guard(job);
  // Asked from the event loop, not from inside the job's first step.
  connect(
      job, &conversion::ConversionJob::targetExists, this,
      [this, guard](const QString &fileName) {
        // A folder of that name cannot be replaced by the file.
        const QFileInfo existing(guard ? guard->target() : QString());
        const bool canReplace = !(existing.isDir() && !existing.isSymLink());
        const ExistingFileAnswer answer = platform.dialogs.askReplace(fileName, canReplace);
        if (guard) guard->answerTarget(answer);
      },
      Qt::QueuedConnection);
  runJob(
      job, QString(),
      [this, guard, failureHeading, done = std::move(done)](const JobResult &r) {
        if (r.stopped || !guard) return;
        if (!r.succeeded()) {
          conversionFailed(guard->failure());
          platform.dialogs.reportFailure(failureHeading, r.details());
          return;
        }
        done(guard->written());
      },
      after);
}

bool OrvoMain::ToolsConverttoZip() {
  convert2zip();
  return true;
}

void OrvoMain::convert2zip() {
  if (archive.isEmpty() || !QFileInfo(archive).isFile()) return;
  if (lbViewer->rowCount() == 0) return;
  if (conversionRefused()) return;
  thZippit_Run();
}

void OrvoMain::thZippit_Run() {
  QStringList names;
  for (int row = 0; row < lbViewer->rowCount(); ++row) names << lbViewer->nameAt(row);
  auto *job = new conversion::LhaToZipJob(platform.tools, lha, archive, names, platform.folders.temporary());
  job->setExpectedEntries(lbViewer->rowCount());
  runConversion(
      job, tr("Converting to ZIP failed."),
      [this](const QString &written) { sayAfterListing(tr("The ZIP file was written to %1").arg(written)); },
      AfterJob::KeepList);
}

bool OrvoMain::ToolsConverttoLHa() {
  setWindowTitle(QStringLiteral("Orvo"));
  if (conversionRefused()) return true;
  // The picker starts where the last ZIP was chosen, while that folder is there.
  const QString lastFolder = zipfolder.isEmpty() ? QString() : QFileInfo(zipfolder).absolutePath();
  const QString chosen =
      platform.dialogs.openZip(QFileInfo(lastFolder).isDir() ? lastFolder : platform.folders.desktop());
  if (chosen.isEmpty() || !QFileInfo(chosen).isFile()) return true;
  zipfolder = chosen;
  thLHAit_Run();
  return true;
}

void OrvoMain::thLHAit_Run() {
  auto *job = new conversion::ZipToLhaJob(platform.tools, lha, zipfolder, platform.folders.temporary());
  runConversion(job, tr("Converting to LHA failed."), [this](const QString &written) {
    // The new archive becomes the open one, listed after the job.
    archive = written;
  });
}
