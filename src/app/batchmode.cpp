/*
 * Runs a batch mode of a parsed Request without the main window. runBatchMode installs the
 * termination handler, asks the questions that --extract and --compress need, then hands the work
 * to runWithWindow, which drives a BatchRun beside a BatchWindow in a local event loop, prints
 * each path it made on standard output and reports failures on standard error and in a dialog. The
 * return value is the exit status: 0 for a run that succeeded, 1 for failure, stop, a cancelled
 * question or a termination signal, 2 for a mode that is not a batch mode. terminate and
 * runWithWindow share runningBatch and terminationRequested.
 */
#include "app/batchmode.h"

#include "app/batchrun.h"
#include "app/batchwindow.h"
#include "app/freename.h"
#include "app/terminationsignals.h"

#include <QCoreApplication>
#include <QDir>
#include <QEventLoop>
#include <QFileInfo>
#include <cstdio>
#include <functional>

namespace {

void printError(const QString &text) { std::fprintf(stderr, "orvo: %s\n", qPrintable(text)); }

// A termination signal (SIGTERM, SIGINT, SIGHUP) ends a batch mode as Stop
// does: the run in progress stops and removes what it had begun, and no
// question is asked after it.
BatchRun *runningBatch = nullptr;
// Stays set once a signal has come, so a question answered afterwards still ends with status 1 and
// a run begun afterwards is stopped at once.
bool terminationRequested = false;

void terminate() {
  terminationRequested = true;
  if (runningBatch) runningBatch->stop();
  else QCoreApplication::exit(1);  // ends a question that is open
}

// Runs `begin` on a fresh BatchRun with its window shown, until it ends.
int runWithWindow(Platform &platform, const BatchSettings &settings, const QString &heading,
                  const std::function<void(BatchRun &)> &begin) {
  BatchRun run(platform.tools, settings.lha, platform.folders.temporary());
  BatchWindow window(run);
  QEventLoop loop;
  QObject::connect(&run, &BatchRun::finished, &loop, &QEventLoop::quit);
  begin(run);  // first, so that the window shows with its title
  runningBatch = &run;
  // Catches a signal that came before runningBatch was set, when terminate could only set the
  // flag.
  if (terminationRequested) run.stop();
  window.show();
  // A run that already ended inside begin has sent finished before the loop could hear it, so the
  // loop is entered only while the run is still going.
  if (run.isRunning()) loop.exec();
  runningBatch = nullptr;
  window.hide();
  // Made paths go out one per line and are flushed before any error text is written to standard
  // error.
  for (const QString &made : run.made()) std::printf("%s\n", qPrintable(made));
  std::fflush(stdout);
  // Failures take precedence: a stopped run that also failed shows the failure report, not
  // "Stopped."
  if (!run.failures().isEmpty()) {
    const QString details = run.failures().join(QStringLiteral("\n\n"));
    printError(heading + u'\n' + details);
    platform.dialogs.reportFailure(heading, details);
  } else if (run.wasStopped()) {
    printError(QCoreApplication::translate("Orvo", "Stopped."));
  }
  return run.succeeded() ? 0 : 1;
}

int extract(const batch::Request &r, Platform &platform, const BatchSettings &settings, const QString &folder) {
  return runWithWindow(platform, settings, QCoreApplication::translate("Orvo", "Not everything could be extracted."),
                       [&](BatchRun &run) { run.extract(r.files, folder); });
}

int add(Platform &platform, const BatchSettings &settings, const QString &archive, const QStringList &files,
        batch::OnExisting existing = batch::OnExisting::Report) {
  return runWithWindow(platform, settings,
                       QCoreApplication::translate("Orvo", "Not everything could be added to the archive."),
                       [&](BatchRun &run) {
                         AddRequest request;
                         request.archive = archive;
                         request.items = files;
                         request.method = settings.method;
                         request.level = settings.level;
                         request.names = settings.names;
                         request.fullPath = settings.fullPath;
                         run.add(request, existing);
                       });
}

}  // namespace

// One file "/d/notes.txt" gives its stem plus ".lzh" in "/d"; a single folder "/d/photos" gives
// "photos.lzh" in "/d"; several files in "/d" give "d.lzh"; files in "/" give an empty name and so
// "Archive.lzh". firstFree then picks a name not yet taken in that folder.
QString suggestedArchive(const QStringList &files) {
  const QFileInfo first(files.value(0));
  const QString folder = first.absolutePath();
  QString name;
  if (files.size() == 1) name = first.isDir() ? first.fileName() : freename::archiveStem(first.filePath());
  else name = QFileInfo(folder).fileName();
  if (name.isEmpty()) name = QStringLiteral("Archive");
  return QDir(folder).filePath(freename::firstFree(folder, name + QStringLiteral(".lzh"), false));
}

int runBatchMode(const batch::Request &r, Platform &platform, const BatchSettings &settings) {
  // Installed before any question is asked, so a signal during a dialog ends it too.
  onTerminationSignals(QCoreApplication::instance(), terminate);
  switch (r.mode) {
    case batch::Mode::ExtractHere: return extract(r, platform, settings, QString());
    case batch::Mode::ExtractTo: return extract(r, platform, settings, r.target);
    case batch::Mode::Extract: {
      // The dialog opens in the first archive's folder; parse has already required at least one
      // archive for this mode.
      const QString folder = platform.dialogs.chooseFolder(QFileInfo(r.files.first()).absolutePath());
      // A cancelled dialog, or a signal that came while it was open, ends with 1 and extracts
      // nothing.
      if (folder.isEmpty() || terminationRequested) return 1;
      return extract(r, platform, settings, QFileInfo(folder).absoluteFilePath());
    }
    case batch::Mode::Compress: {
      QStringList files = r.files;
      if (files.isEmpty())
        files =
            platform.dialogs.openFiles(settings.pickFrom.isEmpty() ? platform.folders.desktop() : settings.pickFrom);
      if (files.isEmpty() || terminationRequested) return 1;
      const QString suggested = suggestedArchive(files);
      const QString archive =
          platform.dialogs.saveArchive(QFileInfo(suggested).absolutePath(), QFileInfo(suggested).fileName());
      if (archive.isEmpty() || terminationRequested) return 1;
      // Compress passes no OnExisting, so it uses Report.
      return add(platform, settings, QFileInfo(archive).absoluteFilePath(), files);
    }
    case batch::Mode::AddTo: return add(platform, settings, r.target, r.files, r.existing);
    case batch::Mode::Window:
    case batch::Mode::Help:
    case batch::Mode::Version: break;
  }
  // Window, Help and Version are not batch modes and give 2.
  return 2;
}
