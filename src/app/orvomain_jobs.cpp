// The job side of the window: starting the one running job through the
// session, showing what it reports as it reports it (its lines, its
// progress, its question, its end), the clean-up of files registered for
// removal, and stopping the job when the window closes.
#include "app/orvomain.h"

#include "app/archiveview.h"
#include "app/busyindicator.h"
#include "app/findandpreview.h"
#include "app/toolline.h"
#include "listing/archivelistmodel.h"
#include "listing/commands.h"
#include "operations/archivesession.h"
#include "operations/extractjob.h"
#include "operations/tooljob.h"
#include "platform/counttext.h"

#include <QCoreApplication>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QMenu>
#include <QProgressBar>
#include <QResizeEvent>
#include <QTimer>
#include <QToolButton>

const ArchiveSession &OrvoMain::session() const { return *session_; }

bool OrvoMain::idle() const { return !session_->isBusy() && handedOver_.isEmpty(); }

bool OrvoMain::jobActive() const { return session_->isBusy(); }

bool OrvoMain::runJob(ToolJob *job, const QString &failureHeading, std::function<void(const JobResult &)> done,
                      AfterJob after) {
  if (session_->isBusy()) {
    delete job;
    return false;
  }
  failureHeading_ = failureHeading;
  progress_ = -1;
  jobLine_.clear();
  lastToolLine_.clear();
  session_->run(job, [this, job, done = std::move(done), after](const JobResult &r) { jobEnded(job, r, done, after); });
  showBusy();
  return true;
}

void OrvoMain::jobEnded(ToolJob *job, const JobResult &result, const std::function<void(const JobResult &)> &done,
                        AfterJob after) {
  progress_ = -1;
  jobLine_.clear();
  linePace_->stop();
  if (result.stopped) sayAfterListing(stoppedText(job));
  if (done) done(result);
  // The archive is listed again before anyone hears of the end, so the
  // window never looks idle between the job and the listing after it; the
  // outcome shows when the rows are in.
  const bool owed = std::exchange(relistOwed_, false);
  const bool relist = after == AfterJob::Relist || owed;
  const bool listing = relist && listArchive();
  // The job's last line goes: while the archive is listed again the totals
  // it had stay, and the outcome follows with the new rows.
  if (listing) lbStatus->setText(totals_);
  else showOutcome();
  showBusy();
  if (!result.succeeded() && !result.stopped && !failureHeading_.isEmpty())
    platform.dialogs.reportFailure(failureHeading_, result.details());
  openHandedOverWhenIdle();
}

void OrvoMain::showOutcome() {
  if (!afterListing_.isEmpty()) lbStatus->setText(std::exchange(afterListing_, QString()));
  else if (!totals_.isEmpty() && !archive.isEmpty()) {
    lbStatus->setText(totals_);
    if (look) look->showStatus();  // a filtered list says what it shows
  }
}

void OrvoMain::showJobLine(const QString &line) {
  jobLine_ = line;
  lastToolLine_ = line;
  // A large extraction says a line per entry: the label takes the latest
  // one at a painting pace rather than thousands of times a second.
  if (!linePace_->isActive()) {
    lbStatus->setText(jobLine_);
    linePace_->start();
  }
}

void OrvoMain::showBusy() {
  const bool busy = session_->isBusy();
  ToolJob *job = session_->job();
  pw1->setVisible(busy);
  updateCommands();
  bbStop->setVisible(job != nullptr);
  if (ArchiveStop) ArchiveStop->setEnabled(job != nullptr && !job->isStopping());
  showProgress();
}

void OrvoMain::askOverwrite() {
  // One question at a time: the tool waits for its answer before it asks
  // about the next file.
  ToolJob *job = session_->job();
  if (asking_ || !job || !job->isWaitingForAnswer()) return;
  // The status line says what the job waits for while the question is open.
  lbStatus->setText(jobLine_);
  asking_ = true;
  const OverwriteAnswer answer = platform.dialogs.askOverwrite(overwriteName_, overwriteMore_);
  asking_ = false;
  session_->answer(answer);
  // The job says at once what the answer starts ("Overwriting ...").
  if (!jobLine_.isEmpty()) lbStatus->setText(jobLine_);
  openHandedOverWhenIdle();
}

void OrvoMain::showProgress() {
  const bool showBar = session_->job() != nullptr && progress_ >= 0;
  if (progress_ >= 0) pbProgress->setValue(progress_);
  if (pbProgress->isVisible() != showBar) {
    pbProgress->setVisible(showBar);
    // The status line gives the bar its right end, or takes it back.
    QResizeEvent relayout(centralWidget()->size(), centralWidget()->size());
    QCoreApplication::sendEvent(centralWidget(), &relayout);
  }
  if (progressLog_.isEmpty()) return;
  const QString state = showBar ? QStringLiteral("shown %1").arg(pbProgress->value()) : QStringLiteral("hidden");
  if (state == lastProgressState_) return;
  lastProgressState_ = state;
  QFile log(progressLog_);
  if (log.open(QIODevice::Append)) log.write(state.toUtf8() + '\n');
}

QString OrvoMain::stoppedText(const ToolJob *job) const {
  if (const auto *extraction = qobject_cast<const ExtractJob *>(job))
    return tr("Stopped: %1 of %2 files were extracted to %3.")
        .arg(countText(extraction->extracted()), countText(extraction->expectedEntries()), extraction->destination());
  if (const auto *commands = qobject_cast<const CommandsJob *>(job); commands && commands->runsEnded() > 0)
    return tr("Stopped: the archive holds what was added before the stop.");
  return tr("Stopped: the archive was not changed.");
}

void OrvoMain::updateCommands() {
  // A listing holds the commands back as a job does: the tool never runs
  // twice on one archive.
  const bool allowed = !session_->isBusy();
  const bool open = !archive.isEmpty();
  // Extract and Delete act on the selected rows: with none there is nothing
  // for them to do, and they say so by being off.
  const bool chosen = open && lbViewer->selectedRowCount() > 0;
  for (QToolButton *b : {bbNew, bbOpen}) b->setEnabled(allowed);
  bbAdd->setEnabled(allowed && open);
  for (QToolButton *b : {bbDelete, bbExtract}) b->setEnabled(allowed && chosen);
  // The menu commands that start a job or open an archive wait as well.
  for (QAction *a : {FileNew, FileOpen, ToolsConverttoLHaItem})
    if (a) a->setEnabled(allowed);
  for (QAction *a : {ArchiveAdd, ArchiveAddFolder, ArchiveTest, ToolsConverttoZipItem})
    if (a) a->setEnabled(allowed && open);
  for (QAction *a : {ArchiveExtract, ArchiveDelete})
    if (a) a->setEnabled(allowed && chosen);
  // An empty recent list has nothing to offer.
  if (FileOpenRecent) FileOpenRecent->menuAction()->setEnabled(allowed && !FileOpenRecent->actions().isEmpty());
  updateRecoverItems();
  if (look) look->updateActions();
}

void OrvoMain::showNothingOpen() {
  archive.clear();
  session_->close();
  listModel->clear();
  setWindowTitle(QStringLiteral("Orvo"));
  lbStatus->setText(tr("No archive is open."));
  updateCommands();
}

bool OrvoMain::readyToOpenHandedOver() const { return !jobActive() && !asking_ && !watchedDialogs_.anyOpen(); }

void OrvoMain::openHandedOverWhenIdle() {
  if (handedOver_.isEmpty() || !readyToOpenHandedOver()) return;
  // Only the latest file handed over is opened: each would replace the one
  // before it anyway.
  const QString path = handedOver_.last();
  handedOver_.clear();
  documentOpened(path);
}

void OrvoMain::bbStop_Pressed() {
  ToolJob *job = session_->job();
  if (!job || job->isStopping()) return;
  job->stop();
  jobLine_ = tr("Stopping...");
  lbStatus->setText(jobLine_);
  showBusy();
}

void OrvoMain::stopJobAndWait() {
  ToolJob *job = session_->job();
  if (!job) return;
  QEventLoop loop;
  connect(session_, &ArchiveSession::finished, &loop, &QEventLoop::quit, Qt::QueuedConnection);
  QTimer::singleShot(ToolJob::kStopGraceMs + 3000, &loop, &QEventLoop::quit);
  session_->stop();
  if (session_->job() && session_->job()->isRunning()) loop.exec();
  stopJobs();  // whatever did not end in time goes now
}

void OrvoMain::closeStoppingJob() {
  quitWithoutAsking_ = true;
  close();
}

bool OrvoMain::ArchiveTest_Action() {
  if (jobActive() || archive.isEmpty() || !QFileInfo::exists(archive)) return true;
  runJob(
      new CommandsJob(platform.tools, {commands::test(lha, archive)}), tr("The archive test found problems."),
      [this](const JobResult &r) {
        // Testing changes nothing: no listing, the result stays in view.
        QString text = r.succeeded() ? tr("All entries tested OK") : lastToolLine_;
        if (!r.succeeded() && !r.messages.isEmpty()) text = r.messages.join(QLatin1Char(' '));
        sayAfterListing(text);
      },
      AfterJob::KeepList);
  return true;
}

void OrvoMain::deletetemp() {
  for (qsizetype i = fdelete.size() - 1; i >= 0; --i) {
    const QString path = fdelete.at(i);
    const QFileInfo info(path);
    if (path.isEmpty() || (!info.exists() && !info.isSymLink())) continue;
    const bool removed = info.isDir() && !info.isSymLink() ? QDir(path).removeRecursively() : QFile::remove(path);
    if (removed) fdelete.removeAt(i);
  }
}

void OrvoMain::stopJobs() { session_->abandon(); }
